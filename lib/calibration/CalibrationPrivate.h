#ifndef VELORIN_CALIBRATIONPRIVATE_H
#define VELORIN_CALIBRATIONPRIVATE_H

#include <functional>
#include <map>
#include <string>
#include <vector>

// State of Calibration; the private class of CalibrationEXP_OU_VG derives from it.
class CalibrationPrivate
{
public:
    explicit CalibrationPrivate(double shiftValue)
        : shift(shiftValue)
    {
    }
    virtual ~CalibrationPrivate() = default;

    std::vector<double> spot_obs;
    std::vector<double> rentability_obs;
    std::vector<double> model_param;
    std::vector<double> best_model_param;
    std::vector<double> lowerBoundModelParam;
    std::vector<double> upperBoundModelParam;
    double dt = 0.0;
    double spot_scale = 0.0;
    double shift = 0.0;

    // The model that messages name; empty: modelTitle().
    std::string title;
    // Parameters that the bound notice names; 0: all.
    std::size_t noticedParameters = 0;
    // Regime whose transitions are fitted (empty: all) and the map naming them.
    std::string regime;
    std::map<int, std::string> regimes;
    // The hour of each observation, newest first; empty: every transition
    // of the series is one between consecutive hours.
    std::vector<int> clock;
    // Per log price, oldest first: true when it ends a fitted transition;
    // empty when every transition is fitted.
    std::vector<bool> fitted;

    // Why the prepared series cannot be calibrated; empty when it can.
    std::string seriesError;
    // Why the preparation or the last run failed; empty when nothing failed.
    std::string errorMessage;
    // The fitted parameters that lie on a bound, said for the user.
    std::string boundNotice;
    // True when the last search ended at a point that its local check could not improve.
    bool localMaximum = false;
    // Polled before each objective evaluation of a generation; none: never stop.
    std::function<bool()> stopCondition;
};

#endif // VELORIN_CALIBRATIONPRIVATE_H
