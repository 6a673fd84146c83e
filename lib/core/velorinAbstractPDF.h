#pragma once

#include <jnxAbstractProcess.h>

#include <QVector>

class velorinData;
class velorinReferencePeriod;

class velorinAbstractPDF;

// Private record of velorinAbstractPDF: no state of its own; the records of the
// implementations derive from it.
class velorinAbstractPDFPrivate : public jnxAbstractProcessPrivate
{
public:
    explicit velorinAbstractPDFPrivate(velorinAbstractPDF *q = nullptr);
    velorinAbstractPDFPrivate(const velorinAbstractPDFPrivate &other);
    ~velorinAbstractPDFPrivate() override;
};

// Interface of the Monte-Carlo distributions of spot price, emission,
// production, wealth, utility and penalty.
// Created by identifier through the process factory; the setters keep what
// they are given (pointers stay owned by the caller).
class velorinAbstractPDF : public jnxAbstractProcess
{
    Q_OBJECT

public:
    explicit velorinAbstractPDF(jnxAbstractProcess *parent);
    velorinAbstractPDF(const velorinAbstractPDF &other);
    ~velorinAbstractPDF() override;

    velorinAbstractPDF &operator=(const velorinAbstractPDF &other);

    QString identifier() const override;

    virtual void setData(const velorinData *data) = 0;
    virtual void setReferencePeriod(const velorinReferencePeriod *period) = 0;
    // Does nothing unless overridden.
    virtual void setSimulationTimeStep(const double &step);
    virtual void setInitialSpotPrice(const double &price) = 0;
    virtual void setNumberOfBins(const int &bins) = 0;
    virtual void setNumberOfMonteCarloSimulations(const int &count) = 0;
    // Does nothing unless overridden.
    virtual void setNumberOfMonteCarloSimulationsPreStep(const int &count);

    virtual QVector<double> *spotX() const = 0;
    virtual QVector<double> *spotY() const = 0;
    virtual QVector<double> *totalEmissionX() const = 0;
    virtual QVector<double> *totalEmissionY() const = 0;
    virtual QVector<double> *totalProductionX() const = 0;
    virtual QVector<double> *totalProductionY() const = 0;
    virtual QVector<double> *wealthX() const = 0;
    virtual QVector<double> *wealthY() const = 0;
    virtual QVector<double> *utilityX() const = 0;
    virtual QVector<double> *utilityY() const = 0;
    virtual QVector<double> *penalityX() const = 0;
    virtual QVector<double> *penalityY() const = 0;
    virtual QVector<double> *powerPlantsTotalEmission() const = 0;
    virtual QVector<double> *powerPlantsTotalProduction() const = 0;

    // The paths of the last update() whose value fell outside the range of
    // a density and that it does not count, one count per density in the
    // order of the getters above (spot, emission, production, wealth,
    // utility, penalty). Null unless overridden.
    virtual QVector<double> *pathsOutsideRange() const;
    // The paths the last update() drew in all; 0 unless overridden.
    virtual int numberOfPathsDrawn() const;

protected:
    velorinAbstractPDF(velorinAbstractPDFPrivate &dd, QObject *parent);
    velorinAbstractPDF(velorinAbstractPDFPrivate &dd, const velorinAbstractPDF &other);

private:
    JNX_DECLARE_PRIVATE(velorinAbstractPDF)
};
