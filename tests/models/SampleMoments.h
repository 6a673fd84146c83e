#pragma once

#include <cmath>
#include <vector>

// Mean, variance and fourth central moment of a sample, for tolerances
// derived from the sample size.
struct SampleMoments
{
    double mean = 0.0;
    double variance = 0.0;
    double fourth = 0.0;
    double count = 0.0;

    explicit SampleMoments(const std::vector<double>& x)
        : count(static_cast<double>(x.size()))
    {
        for (double v : x)
            mean += v;
        mean /= count;
        for (double v : x) {
            const double c = (v - mean) * (v - mean);
            variance += c;
            fourth += c * c;
        }
        variance /= count - 1.0;
        fourth /= count;
    }

    // Standard errors of the mean and of the variance of an independent sample.
    double meanError() const { return std::sqrt(variance / count); }
    double varianceError() const { return std::sqrt((fourth - variance * variance) / count); }
};
