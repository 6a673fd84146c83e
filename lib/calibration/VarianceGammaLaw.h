#ifndef VELORIN_VARIANCEGAMMALAW_H
#define VELORIN_VARIANCEGAMMALAW_H

#include <functional>
#include <vector>

// The law of one variance-gamma increment over a step dt:
// X = M dt + theta g + sigma sqrt(g) z, g a gamma draw of shape k dt and
// scale 1/k, z standard normal. Its cumulants per unit of time are
// M + theta, sigma^2 + theta^2 / k, 3 sigma^2 theta / k + 2 theta^3 / k^2 and
// 3 sigma^4 / k + 12 sigma^2 theta^2 / k^2 + 6 theta^4 / k^3.
class VarianceGammaLaw
{
public:
    struct Parameters
    {
        double theta = 0.0;
        double sigma = 0.0;
        double k = 0.0;
        double drift = 0.0;
    };

    // The one law whose first four cumulants are c[0..3] over a step dt:
    // false when none has them (a variance not positive, or a fourth
    // cumulant not above 3/2 of the squared third over the variance).
    static bool matchCumulants(const double c[4], double dt, Parameters& parameters);

    // Regularised lower incomplete gamma function P(a, x), a > 0, x >= 0.
    static double lowerGammaRatio(double a, double x);

    // Distribution function of X at the points, by quadrature of the gamma
    // law: the gamma time is cut into cells of a common ratio, narrow beside
    // the law's spread, whose exact masses weigh the normal distribution
    // function at each cell's mean. Where the gamma shape k dt is small,
    // most of the mass lies at gamma times so short that theta g is
    // negligible: that part is integrated exactly, so the value holds at
    // points however close to M dt. Where the normal part is narrow beside
    // the range of theta g over a cell (sigma small beside |theta|, down to
    // 0), the cell is cut where the gamma law's own distribution places x,
    // or split into parts that the normal part smooths. The error stays
    // below 1e-4; a law normal to within 1e-6 (a large shape) is taken as
    // the normal one of its mean and variance. stop is polled before each
    // point: once it holds, the points left are not a number.
    static std::vector<double> distribution(const Parameters& parameters, double dt, const std::vector<double>& points,
                                            const std::function<bool()>& stop = std::function<bool()>());
};

#endif // VELORIN_VARIANCEGAMMALAW_H
