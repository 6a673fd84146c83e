#pragma once

#include "velorinPlotCurveSamples.h"

#include <qwt_series_data.h>

// The series a plot curve draws: the samples as Qwt's point series, with the
// bounding rectangle and the extremes gathered where they were made.
class velorinPlotCurveSeries : public QwtPointSeriesData
{
public:
    explicit velorinPlotCurveSeries(const velorinPlotCurveSamples &samples);

    const velorinPlotCurveSamples &curveSamples() const;

private:
    velorinPlotCurveSamples m_samples;
};
