#pragma once

#include "velorinAbstractPDF.h"

#include <array>
#include <vector>

class velorinPDF;

class velorinPDFPrivate : public velorinAbstractPDFPrivate
{
public:
    explicit velorinPDFPrivate(velorinPDF *q = nullptr);
    // Copies the framework part only; the process's own fields start at
    // their defaults.
    velorinPDFPrivate(const velorinPDFPrivate &other);
    // Deletes the result vectors and gives back what they reserved.
    ~velorinPDFPrivate() override;

    const velorinData *data = nullptr;
    // Length of the period in hours and units of time per hour, copied from
    // the reference period.
    double duration = 0.0;
    double scaleHour = 1.0;
    // In hours.
    double simulationTimeStep = 1.0;
    int numberOfBins = 10;
    int numberOfMonteCarloSimulations = 1000;
    int numberOfMonteCarloSimulationsPreStep = 100;
    double initialSpotPrice = 0.0;
    int numberOfSteps = 0;
    int numberOfPlants = 0;
    // x and y of each density, in the order of velorinPDF::Series.
    std::array<QVector<double> *, 12> results{};
    // Per-plant results: never filled.
    QVector<double> *powerPlantsTotalEmission = nullptr;
    QVector<double> *powerPlantsTotalProduction = nullptr;
    // Per series, the paths drawn after the pre-step whose value fell
    // outside its histogram's range; the paths drawn in all.
    QVector<double> *outside = nullptr;
    int pathsDrawn = 0;
};

// Monte-Carlo densities of six end-of-period quantities under the
// conditional marginal-cost dispatch: spot price, cumulated emission, total
// production, wealth, utility of the wealth net of the penalty, and penalty.
// A pre-step of paths fixes each histogram's range; the remaining paths are
// counted as they are drawn, those whose value falls outside the range apart
// (pathsOutsideRange()). Each density is a step curve of two points per
// bin (left and right edge) and has area 1; a quantity that takes a single
// value in the pre-step is published as a spike of area 1 centred on it.
class velorinPDF : public velorinAbstractPDF
{
    Q_OBJECT
    JNX_CLONEABLE(velorinPDF)

public:
    enum Series
    {
        SpotSeries,
        EmissionSeries,
        ProductionSeries,
        WealthSeries,
        UtilitySeries,
        PenaltySeries
    };
    static const int numberOfSeries = 6;
    // Pre-step paths are drawn again until they hold finite values only, at
    // most this many times.
    static const int maximumPreStepAttempts = 50;

    typedef std::array<double, numberOfSeries> Values;
    typedef std::array<std::vector<double>, numberOfSeries> SeriesValues;

    // Range and counts of one series.
    struct Histogram
    {
        double minimum = 0.0;
        double width = 0.0;
        std::vector<double> counts;
    };
    typedef std::array<Histogram, numberOfSeries> Histograms;

    velorinPDF();
    velorinPDF(const velorinPDF &other);
    ~velorinPDF() override;

    velorinPDF &operator=(const velorinPDF &other);

    QString identifier() const override;

    static bool registered();

    void setData(const velorinData *data) override;
    void setReferencePeriod(const velorinReferencePeriod *period) override;
    void setSimulationTimeStep(const double &step) override;
    void setInitialSpotPrice(const double &price) override;
    void setNumberOfBins(const int &bins) override;
    void setNumberOfMonteCarloSimulations(const int &count) override;
    void setNumberOfMonteCarloSimulationsPreStep(const int &count) override;

    QVector<double> *spotX() const override;
    QVector<double> *spotY() const override;
    QVector<double> *totalEmissionX() const override;
    QVector<double> *totalEmissionY() const override;
    QVector<double> *totalProductionX() const override;
    QVector<double> *totalProductionY() const override;
    QVector<double> *wealthX() const override;
    QVector<double> *wealthY() const override;
    QVector<double> *utilityX() const override;
    QVector<double> *utilityY() const override;
    QVector<double> *penalityX() const override;
    QVector<double> *penalityY() const override;
    QVector<double> *powerPlantsTotalEmission() const override;
    QVector<double> *powerPlantsTotalProduction() const override;
    QVector<double> *pathsOutsideRange() const override;
    int numberOfPathsDrawn() const override;

    // One path: its six end values and, per plant, its production and its
    // emission. The spot path is drawn with the step in the period's unit of
    // time; production, emission and wealth advance by explicit Euler steps
    // of the step in hours. False, the values left partial, when a stop
    // was requested meanwhile (looked at every few thousand steps).
    bool simulateConditionalMarginalCostPath(Values &values, std::vector<double> &plantProduction,
                                             std::vector<double> &plantEmission) const;
    // Draws the pre-step paths and stores their values by series, and the
    // per-plant values (production of each plant, then emission of each).
    // A stop request ends the draws early.
    void preProcess(SeriesValues &series, std::vector<std::vector<double>> &plantSeries) const;
    // True when no value is NaN or infinite.
    bool checkResult(const std::vector<double> &series) const;
    // Minimum, bin width and counts of a series of finite values.
    Histogram buildScalarHistogramInteger(std::vector<double> series) const;
    // The pre-step phase: the six histograms from finite pre-step paths;
    // false when the paths still hold non-finite values after the last attempt,
    // or on a stop request.
    bool initHistogram(Histograms &histograms) const;

public slots:
    // 0 on success; 1, with empty results and a level-17 message, when an
    // input is missing or invalid or the pre-step paths stay non-finite; 1,
    // with empty results and the budget's message, when the bins and paths
    // would pass the run's memory budget (reserved before they are built);
    // 1, with empty results and no message, on a stop request.
    int update() override;

private:
    JNX_DECLARE_PRIVATE(velorinPDF)
};

jnxAbstractProcess *createVelorinPDF();
