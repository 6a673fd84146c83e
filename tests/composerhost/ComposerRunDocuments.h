#pragma once

// Composition documents of the program's real node kinds, for runs with the
// plug-ins: a spot simulation and a small HJB composition.

#include <QDateTime>
#include <QString>

// A simulated spot path over the period from start, hours long, one point an
// hour, fed to a curves node titled "spotCurves".
QString spotSimulationDocument(const QDateTime &start, int hours, double initialPrice);
// The same path as a histogram titled "spotHistogram".
QString spotHistogramDocument(const QDateTime &start, int hours, double initialPrice);

struct HJBSettings
{
    int points = 11; // per grid dimension
    QString tolerance = "0.01";
    int policyIterations = 20;
    int maximumTimeSteps = 3;
    QString valueFunctionFile;
};

// The HJB composition as the program shapes it, without its views: market
// and portfolio models, the grid, the discrete schemes, the time-step loop
// ("WhileIteLowNumbOfTimeStep") with the policy-iteration loop
// ("WhileIteLowNumbOfPolicyIteration") in its Body, the solver, the stop
// criterion and the value-function writers.
QString hjbDocument(const HJBSettings &settings);
