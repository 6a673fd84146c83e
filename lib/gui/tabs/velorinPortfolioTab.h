#pragma once

#include <QFrame>
#include <QString>

class velorinComposerTab;
class velorinPortfolioTabPrivate;
class velorinPortfolioView;
class velorinSpotTab;

// The "Producer portfolio" page: the power plants of a producer, its
// financial position, the CO2 regulation it is subject to, its contractual
// (OTC) share and the kind of control path to simulate. Every number lives
// as the text of its field; the getters read text that is not a number as 0
// and the setters write numbers with six significant digits. The Run button
// checks the form and emits controlPathClicked(), which the tab container
// routes to the composer tab. A plant is addressed by its position in the
// plant list; the index is not checked.
class velorinPortfolioTab : public QFrame
{
    Q_OBJECT

public:
    // The most plants the tab holds, and so a project: far more than a
    // producer's portfolio, few enough for their boxes (a dozen widgets
    // each) to be made in a second or so and for a control-path composition
    // (four data nodes and a series per step for each plant) to stay well
    // within what a composition document holds.
    static constexpr unsigned int maximumPowerPlants = 1000;
    // The longest name a plant's field holds: a field lays its whole text
    // out, at tens of bytes a character.
    static constexpr int maximumNameLength = 4096;

    explicit velorinPortfolioTab(QWidget *parent = nullptr);
    ~velorinPortfolioTab() override;

    // Shows the market tab's reference period in the disabled fields of the form.
    void setSpotTab(velorinSpotTab *spotTab);
    void setComposerTab(velorinComposerTab *composerTab);
    velorinPortfolioView *portfolioView() const;

    double wealth() const;
    void setWealth(const double &value);
    double utility() const;
    void setUtility(const double &value);
    double emission() const;
    void setEmission(const double &value);
    // 0 "Yes", 1 "No".
    int taxState() const;
    void setTaxState(const int &state);
    // 0 "Tax", 1 "Quota with market".
    int taxType() const;
    void setTaxType(const int &type);
    double taxRate() const;
    void setTaxRate(const double &value);
    double allocation() const;
    void setAllocation(const double &value);
    double otcElectricityProduction() const;
    void setOtcElectricityProduction(const double &value);
    double otcPrice() const;
    void setOtcPrice(const double &value);
    // 0 "Conditional marginal cost", 1 "Marginal cost", 2 "Optimal HJB".
    int controlPathType() const;
    void setControlPathType(const int &type);
    // The full path; the "Browse..." button shows its base name.
    QString valueFunctionHJBFileName() const;
    void setValueFunctionHJBFileName(const QString &path);
    // 0 "Yes", 1 "No".
    int resetGraphsBeforeSimulation() const;
    void setResetGraphsBeforeSimulation(const int &reset);
    // The spot price text file of control-path runs, relative to the working directory.
    QString spotFileName() const;

    unsigned int numberOfPowerPlants() const;
    QString powerPlantName(const unsigned int &i) const;
    // A name longer than maximumNameLength keeps its first characters, never half a surrogate pair.
    void setPowerPlantName(const unsigned int &i, const QString &name);
    double powerPlantEmission(const unsigned int &i) const;
    void setPowerPlantEmission(const unsigned int &i, const double &value);
    double powerPlantCost(const unsigned int &i) const;
    void setPowerPlantCost(const unsigned int &i, const double &value);
    double powerPlantCapacity(const unsigned int &i) const;
    void setPowerPlantCapacity(const unsigned int &i, const double &value);

    // Empties the result view and removes every plant box; the form keeps its values.
    void clean();
    // Writes the market view's prices to the spot price text file and checks
    // the form; shows the first failure in a message box. The file is written
    // off the GUI thread, under a dialog should it take a while: cancelled
    // there, it returns false with no message.
    bool checkData();
    // Every number of the form and of the plants holds a number; the first
    // that does not is named in a message.
    bool checkNumbers() const;
    // The elasticity of the utility function is a number above 0, as the
    // exponential utility needs; otherwise a message names the field.
    bool checkElasticity() const;
    // Writes the control-path graphs data to path.
    bool exportGraphsData(const QString &path);

signals:
    void controlPathClicked();

public slots:
    // Appends a plant box; none while the tab holds maximumPowerPlants (its
    // "Add" button is disabled then).
    void powerAdded();

protected slots:
    void onTaxStateClicked(int state);
    void onTaxTypeChanged(int index = 0);
    void onControlPathTypeChanged(int index = 0);
    void onValueFunctionHJBFile();
    void powerRemoved(QWidget *plant);
    void onControlPathRunClicked();
    void onShowAreaData(bool hide);
    void addGraphsData();
    void exportGraphsData();
    void addGraphsData(const QString &path);

private:
    velorinPortfolioTabPrivate *d;
};
