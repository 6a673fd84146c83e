/*
 * Feeds curve samples to Qwt as a point series, presetting the bounds to spare a rescan.
 */
#include "velorinPlotCurveSeries.h"

velorinPlotCurveSeries::velorinPlotCurveSeries(const velorinPlotCurveSamples &samples)
    : QwtPointSeriesData(samples.samples()), m_samples(samples)
{
    d_boundingRect = samples.boundingRect();
}

const velorinPlotCurveSamples &velorinPlotCurveSeries::curveSamples() const
{
    return m_samples;
}
