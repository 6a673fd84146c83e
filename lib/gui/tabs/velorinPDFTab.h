#pragma once

#include <QFrame>
#include <QString>

class velorinComposerTab;
class velorinPDFTabPrivate;
class velorinPDFView;
class velorinPortfolioTab;
class velorinSpotTab;

// The "Probability density function analyse" page: the counts of a
// Monte-Carlo distribution run and whether the graphs are cleared before it,
// beside the distribution result view. The reference period of the market
// tab is shown read-only. The Run button checks the counts and emits
// pdfClicked(); the composer tab reads the values back through the getters.
class velorinPDFTab : public QFrame
{
    Q_OBJECT

public:
    explicit velorinPDFTab(QWidget *parent = nullptr);
    ~velorinPDFTab() override;

    void setSpotTab(velorinSpotTab *spotTab);
    void setPortfolioTab(velorinPortfolioTab *portfolioTab);
    void setComposerTab(velorinComposerTab *composerTab);
    velorinPDFView *pdfView() const;

    // Counts read by the tabs' one rule (velorinTabForm); text that is none reads 0.
    int numberOfBins() const;
    void setNumberOfBins(const int &count);
    int numberOfMonteCarloSimulations() const;
    void setNumberOfMonteCarloSimulations(const int &count);
    int numberOfMonteCarloSimulationsPreStep() const;
    void setNumberOfMonteCarloSimulationsPreStep(const int &count);
    // 0 "Yes", 1 "No".
    int resetGraphsBeforeSimulation() const;
    void setResetGraphsBeforeSimulation(const int &id);

    // Writes the distribution graphs data to path.
    bool exportGraphsData(const QString &path);
    // The run check: the first failure shows its message and gives false.
    bool checkData();
    // Empties the result view; the form keeps its values.
    void clean();

signals:
    void pdfClicked();

protected slots:
    void onPDFRunClicked();
    void onShowAreaData(bool hide);
    void addGraphsData();
    void exportGraphsData();
    void addGraphsData(const QString &path);

private:
    velorinPDFTabPrivate *d;
};
