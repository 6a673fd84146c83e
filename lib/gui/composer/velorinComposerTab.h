#pragma once

#include <jnxComposerWriter.h>

#include <QFrame>

class jnxComposerSceneNode;
class velorinComposerTabPrivate;
class velorinHJBTab;
class velorinPDFTab;
class velorinPortfolioTab;
class velorinSpotTab;

// The "Composer" page: builds the compositions that the analysis tabs
// request, runs them and saves and opens project and graphs-data files.
// Without a composer host nothing can be loaded or run yet: the runs only
// log, the files are neither written nor read, and the scene is empty.
class velorinComposerTab : public QFrame
{
    Q_OBJECT

public:
    enum CompositionType {
        DataOnlyComposition = 0,
        SimulateSpotComposition = 1,
        SpotDayNightComposition = 2,
        CalibrationComposition = 3,
        CalibrationDayNightComposition = 4,
        SpotGraphsDataComposition = 5,
        ControlPathComposition = 6,
        ControlPathGraphsDataComposition = 7,
        PDFComposition = 8,
        PDFGraphsDataComposition = 9,
        HJBComposition = 10,
        HJBIndifferencePriceComposition = 11,
        HJBIsolinesComposition = 12,
        HJBGraphsDataComposition = 13,
        GraphsComposition = 14
    };

    explicit velorinComposerTab(QWidget *parent = nullptr);
    ~velorinComposerTab() override;

    // The tabs are linked once by the tab container; they are not owned.
    void setSpotTab(velorinSpotTab *tab);
    void setPortfolioTab(velorinPortfolioTab *tab);
    void setPDFTab(velorinPDFTab *tab);
    void setHJBTab(velorinHJBTab *tab);

    // Runs the loaded composition of that kind; the label names the run.
    void runProcess(CompositionType type, const QString &name);

    // Builds the composition of that kind from the tabs and writes it.
    bool compositionSave(const QString &path, jnxComposerWriter::Type type, CompositionType kind);
    // Writes the loaded composition.
    bool save(const QString &path, jnxComposerWriter::Type type);
    // Loads the file as the composition.
    bool open(const QString &path);
    // Loads a project, restores the tabs from it and redraws their plots.
    bool compositionOpen(const QString &path);
    // Loads a graphs-data file and runs it into the views of that kind.
    void compositionAddGraphs(const QString &path, CompositionType kind);

    bool isComposerModified() const;

    // The first top-level node of the loaded composition with that title, or null.
    jnxComposerSceneNode *getSceneNode(const QString &title) const;

signals:
    void updatePlotTitles();

public slots:
    void setModified(bool modified);
    void onSpotClicked();
    void onSpotDayNightClicked();
    void onCalibrationClicked();
    void onCalibrationDayNightClicked();
    void onControlPathClicked();
    void onPDFClicked();
    void onHJBClicked();
    void onHJBIndifferencePriceClicked();
    void onHJBIsolinesClicked();
    void switchToCompo();
    void switchToDstrb();

protected:
    void mousePressEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;

private:
    velorinComposerTabPrivate *d;
};
