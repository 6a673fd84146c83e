#pragma once

#include <QFrame>
#include <QList>
#include <QString>

#include <atomic>

class QDate;
class QTime;
class velorinComposerTab;
class velorinSpotTabPrivate;
class velorinSpotView;

// The "Electricity market" page: the reference period shared by every
// analysis, the spot-price model (one model, or a day and a night model) with
// its parameters, and the calibration of the model on an hourly Epex spot
// file. Every value lives as the text of its field; the getters read it by
// the tabs' one rule (velorinTabForm: text that is none reads 0, an empty
// real NaN) and the setters write numbers as printf's %g. The run buttons emit parameterless signals that the tab
// container routes to the composer tab, which fills the tab's result view.
class velorinSpotTab : public QFrame
{
    Q_OBJECT

public:
    enum SpotType { Simple = 0, DayNight = 1 };

    explicit velorinSpotTab(QWidget *parent = nullptr);
    ~velorinSpotTab() override;

    double initialSpotPrice() const;
    void setInitialSpotPrice(const double &value);
    double spotScale() const;
    void setSpotScale(const double &value);
    double volatility() const;
    void setVolatility(const double &value);
    double meanParameter() const;
    void setMeanParameter(const double &value);
    double meanReversion() const;
    void setMeanReversion(const double &value);
    double vgAdditionalDriftM() const;
    void setVgAdditionalDriftM(const double &value);
    double vgGammaShapeKappa() const;
    void setVgGammaShapeKappa(const double &value);
    double vgBrownianDriftCoefTheta() const;
    void setVgBrownianDriftCoefTheta(const double &value);

    double initialSpotPriceNight() const;
    void setInitialSpotPriceNight(const double &value);
    double spotScaleNight() const;
    void setSpotScaleNight(const double &value);
    double volatilityNight() const;
    void setVolatilityNight(const double &value);
    double meanParameterNight() const;
    void setMeanParameterNight(const double &value);
    double meanReversionNight() const;
    void setMeanReversionNight(const double &value);
    double vgAdditionalDriftMNight() const;
    void setVgAdditionalDriftMNight(const double &value);
    double vgGammaShapeKappaNight() const;
    void setVgGammaShapeKappaNight(const double &value);
    double vgBrownianDriftCoefThetaNight() const;
    void setVgBrownianDriftCoefThetaNight(const double &value);

    double calibrationInitialVolatility() const;
    void setCalibrationInitialVolatility(const double &value);
    double calibrationMinVolatility() const;
    void setCalibrationMinVolatility(const double &value);
    double calibrationMaxVolatility() const;
    void setCalibrationMaxVolatility(const double &value);
    double calibrationInitialMeanParameter() const;
    void setCalibrationInitialMeanParameter(const double &value);
    double calibrationMinMeanParameter() const;
    void setCalibrationMinMeanParameter(const double &value);
    double calibrationMaxMeanParameter() const;
    void setCalibrationMaxMeanParameter(const double &value);
    double calibrationInitialMeanReversion() const;
    void setCalibrationInitialMeanReversion(const double &value);
    double calibrationMinMeanReversion() const;
    void setCalibrationMinMeanReversion(const double &value);
    double calibrationMaxMeanReversion() const;
    void setCalibrationMaxMeanReversion(const double &value);
    double calibrationInitialVgAdditionalDriftM() const;
    void setCalibrationInitialVgAdditionalDriftM(const double &value);
    double calibrationMinVgAdditionalDriftM() const;
    void setCalibrationMinVgAdditionalDriftM(const double &value);
    double calibrationMaxVgAdditionalDriftM() const;
    void setCalibrationMaxVgAdditionalDriftM(const double &value);
    double calibrationInitialVgGammaShapeKappa() const;
    void setCalibrationInitialVgGammaShapeKappa(const double &value);
    double calibrationMinVgGammaShapeKappa() const;
    void setCalibrationMinVgGammaShapeKappa(const double &value);
    double calibrationMaxVgGammaShapeKappa() const;
    void setCalibrationMaxVgGammaShapeKappa(const double &value);
    double calibrationInitialVgBrownianDriftCoefTheta() const;
    void setCalibrationInitialVgBrownianDriftCoefTheta(const double &value);
    double calibrationMinVgBrownianDriftCoefTheta() const;
    void setCalibrationMinVgBrownianDriftCoefTheta(const double &value);
    double calibrationMaxVgBrownianDriftCoefTheta() const;
    void setCalibrationMaxVgBrownianDriftCoefTheta(const double &value);

    double optimizerTolerance() const;
    void setOptimizerTolerance(const double &value);
    int optimizerMaxNumberOfIte() const;
    void setOptimizerMaxNumberOfIte(const int &value);
    double optimizerStep() const;
    void setOptimizerStep(const double &value);
    int optimizerPopulationSize() const;
    void setOptimizerPopulationSize(const int &value);

    // Dates and hours as velorinWallClock texts; the setters emit the change signal.
    QString startDate() const;
    void setStartDate(const QString &date);
    QString startHour() const;
    void setStartHour(const QString &time);
    QString endDate() const;
    void setEndDate(const QString &date);
    QString endHour() const;
    void setEndHour(const QString &time);
    QString unitOfTime() const;
    void setUnitOfTime(const QString &unit);
    // In hours; the field keeps whole hours from 1 to 24.
    double simulationTimeStep() const;
    void setSimulationTimeStep(const double &hours);

    // 1 "Black Scholes" to 7 "Exponential O-U V-G"; 0 when no model is selected.
    int spotModel() const;
    void setSpotModel(const int &model);
    SpotType spotType() const;
    void setSpotType(SpotType type);

    int startHourDay() const;
    void setStartHourDay(const int &hour);
    int startHourNight() const;
    void setStartHourNight(const int &hour);
    // The day ends when the night starts, and the other way round.
    int endHourDay() const;
    void setEndHourDay(const int &hour);
    int endHourNight() const;
    void setEndHourNight(const int &hour);
    // The initial price of the period (day or night) the start hour falls in.
    double initialSpotPriceDayNight() const;

    // 0 "Yes", 1 "No".
    int calibrationState() const;
    void setCalibrationState(const int &state);
    // 0 "S0", 1 "Mean".
    int spotScaleType() const;
    void setSpotScaleType(const int &type);
    // 0 "ES", 1 "ES-CMA".
    int optimizerType() const;
    void setOptimizerType(const int &type);

    // The full path of the Epex spot file; the button shows its base name.
    QString epexSpotFileName() const;
    void setEpexSpotFileName(const QString &path);
    // The spot price text file written by the last successful conversion.
    QString spotFileName() const;
    // The hours of its prices (velorinEpexSpotFile::hours()), written next to it.
    QString hourFileName() const;

    velorinSpotView *spotView() const;
    void setComposerTab(velorinComposerTab *composerTab);
    // Empties the result view.
    void clean();

    // Converts the Epex spot file over the reference period into the spot
    // price text file and the hours text file of its prices, and sets both
    // initial spot prices to the earliest price. The file is read on a pool
    // thread, under a progress dialog should it take a while; its Cancel
    // returns false and changes nothing.
    bool writeSpotFileFromEpexSpotFile();
    // False, telling the user, when a price of the period lies below 0, which
    // no calibration model takes; the earliest is named by its date and the
    // hour of the day of its hour (see velorinEpexSpotFile).
    bool acceptPricesForCalibration(const QList<double> &prices, const QList<int> &hours, const QList<QDate> &dates);
    // Writes the spot price text file: the count, then one price a line;
    // false, the file untouched, once cancelled is set (see velorinEpexSpotFile).
    static bool writePrices(const QString &path, const QList<double> &prices,
                            const std::atomic<bool> *cancelled = nullptr);
    // Writes the prices of the spot-price plot; false when it shows none.
    bool writeSpotViewPrices(const QString &path);
    // The parameters of the chosen model, day and night, hold numbers; the
    // first that does not is named in a message.
    bool checkSpotParameters() const;
    // The reference period ends after it starts; otherwise a message names its end date.
    bool checkReferencePeriod() const;
    // Whether the spot-price plot shows a path over the reference period set,
    // at its time step; when it shows another, a message names both periods,
    // and the hours it lies off when it is the period moved a whole number of
    // them (at most 14). True when the plot shows no path.
    bool checkSpotViewPeriod() const;
    // Writes the market graphs data to path.
    bool exportGraphsData(const QString &path);

signals:
    void spotClicked();
    void spotDayNightClicked();
    void calibrationClicked();
    void calibrationDayNightClicked();
    void onStartDateChanged(const QDate &date);
    void onStartHourChanged(const QTime &time);
    void onEndDateChanged(const QDate &date);
    void onEndHourChanged(const QTime &time);
    void onUnitOfTimeChanged(const QString &unit);
    void onSimulationTimeStepChanged(const QString &step);

public slots:
    // Writes the spot model of the loaded calibration into the parameter fields.
    void readComposerSpotParameters();
    // Titles the parameter boxes as holding an earlier calibration's fit
    // after a calibration that ran and failed or was stopped, until the next
    // one is read or the calibration state is set back to No.
    void markSpotParametersFromEarlierCalibration();

protected slots:
    void onModelChanged(const QString &model);
    void onTypeChanged(const QString &type);
    void onOptimizerTypeChanged(const QString &type);
    void onCalibrationStateClicked(int id);
    void onSpotFile();
    void onCalibrationRunClicked();
    void onSpotRunClicked();
    void onShowAreaData(bool hide);
    void addGraphsData();
    void exportGraphsData();
    void addGraphsData(const QString &path);

private:
    velorinSpotTabPrivate *d;
};
