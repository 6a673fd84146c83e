#pragma once

#include <QFrame>
#include <QString>

class QShowEvent;
class velorinComposerTab;
class velorinHJBTabPrivate;
class velorinRunTarget;
class velorinHJBView;
class velorinPortfolioTab;
class velorinSpotTab;

// The "Hamilton-Jacobi-Bellman analyse" page: the time scheme, time steps,
// policy iteration, linear solver and (emission, spot) grid of the
// value-function solve, the refresh rate of its surfaces and the optional
// value-function file; the allowed size of the indifference-price run and the
// surface, axes and values of the isolines run. The three run buttons check
// their values and emit parameterless signals; the composer tab reads the
// values back through the getters and fills the result view. The HJB run
// overwrites a value-function file that a run did not write (a project may
// name any file) only when the user answers Yes, and empties it then.
class velorinHJBTab : public QFrame
{
    Q_OBJECT

public:
    explicit velorinHJBTab(QWidget *parent = nullptr);
    ~velorinHJBTab() override;

    // Mirrors the market tab's reference period and derives the default
    // number of time steps from it; the time steps then follow the default.
    void setSpotTab(velorinSpotTab *spotTab);
    // The portfolio whose numbers and elasticity the runs check.
    void setPortfolioTab(velorinPortfolioTab *portfolioTab);
    void setComposerTab(velorinComposerTab *composerTab);
    velorinHJBView *hjbView() const;

    // Numbers read from the field text by the tabs' one rule (velorinTabForm):
    // text that is none reads 0, an empty real NaN.
    double cfl() const;
    void setCFL(const double &value);
    // The weight of the explicit part; 0 is the implicit scheme.
    double theta() const;
    void setTheta(const double &value);
    // 0 "Yes": the maximum is typed; 1 "No": it follows the reference period.
    int numberOfTimeStepsImposed() const;
    void setNumberOfTimeStepsImposed(const int &id);
    long long maximumNumberOfTimeSteps() const;
    void setMaximumNumberOfTimeSteps(const long long &steps);
    double tolerance() const;
    void setTolerance(const double &value);
    int numberOfPolicyIterations() const;
    void setNumberOfPolicyIterations(const int &count);
    // 0 "BGSTAB", 1 "GMRES", 2 "CG", 3 "Jacobi", 4 "Gauss-Seidel".
    int linearSolver() const;
    void setLinearSolver(const int &index);
    // Always 1 ("2"): the grid is two-dimensional.
    int gridDimension() const;
    void setGridDimension(const int &index);
    double emissionMinValue() const;
    void setEmissionMinValue(const double &value);
    double emissionMaxValue() const;
    void setEmissionMaxValue(const double &value);
    int emissionNumberOfValues() const;
    void setEmissionNumberOfValues(const int &count);
    double spotMinValue() const;
    void setSpotMinValue(const double &value);
    double spotMaxValue() const;
    void setSpotMaxValue(const double &value);
    int spotNumberOfValues() const;
    void setSpotNumberOfValues(const int &count);
    int viewRefreshTimeStep() const;
    void setViewRefreshTimeStep(const int &steps);
    // 0 "Yes", 1 "No".
    int writeValueFunctionHJBFile() const;
    void setWriteValueFunctionHJBFile(const int &id);
    // The full path; the "File name" button shows its base name.
    QString valueFunctionHJBFileName() const;
    // The file resolved (velorinRunTarget): as the Run question resolved it
    // while the run it starts is handed on (hjbClicked()), else now.
    velorinRunTarget valueFunctionHJBTarget() const;
    void setValueFunctionHJBFileName(const QString &path);
    double allowedSize() const;
    void setAllowedSize(const double &value);
    // "Value function" or "Indifference price".
    QString isolinesGraph() const;
    void setIsolinesGraph(const QString &graph);
    // 0 X, 1 Y, 2 Z axis of the surface plot.
    int isolinesXaxis() const;
    void setIsolinesXaxis(const int &index);
    int isolinesYaxis() const;
    void setIsolinesYaxis(const int &index);
    // The iso values separated by spaces.
    QString isolinesZvalues() const;
    void setIsolinesZvalues(const QString &values);

    // Writes the HJB graphs data to path.
    bool exportGraphsData(const QString &path);
    // The HJB run check: the first failure shows its message and gives false.
    // Beyond the numbers it refuses a period that does not end after it
    // starts or that lies outside the times the program holds, a CFL number
    // outside (0, 1] when theta is not 0, fewer than 1 policy iteration, an
    // allowed size not above 0, an imposed maximum below the time steps the
    // run takes, and a period of more time steps than a run can take.
    bool checkData();
    // False, with a message, while the value-function surface holds no points.
    bool checkView();
    // Empties the result view, the surfaces included; the form keeps its data.
    void clean();

public slots:
    // Shows the number of time steps the run takes next to the maximum; the
    // form follows its own fields and the reference period, the tab
    // container calls it once a project has set every tab.
    void updateRunTimeSteps();

signals:
    void hjbClicked();
    void hjbIndifferencePriceClicked();
    void hjbIsolinesClicked();

protected slots:
    void onSchemeChanged(const int &index);
    void onNumberOfTimeStepsImposedClicked(int id);
    void updateDefaultMaximumNumberOfTimeSteps();
    void onGridDimensionChanged(const int &index);
    void onWriteValueFunctionHJBFileClicked(int id);
    void onValueFunctionHJBFile();
    void onHJBRunClicked();
    void onHJBIndifferencePriceRunClicked();
    void onHJBIsolinesRunClicked();
    void onShowAreaData(bool hide);
    void addGraphsData();
    void exportGraphsData();
    void addGraphsData(const QString &path);

protected:
    void showEvent(QShowEvent *event) override;

private:
    velorinHJBTabPrivate *d;
};
