#include "RandomStuff.h"

#include <atomic>
#include <cmath>
#include <cstdint>
#include <limits>
#include <random>

namespace {

// The engine of the next thread that draws: seeded from defaultSeed and the
// thread's place among the threads that drew before it.
std::mt19937_64 nextThreadEngine()
{
    static std::atomic<std::uint64_t> threads{0};
    const std::uint64_t place = threads.fetch_add(1, std::memory_order_relaxed);
    std::seed_seq seeds{std::uint32_t(randomStuff::defaultSeed), std::uint32_t(randomStuff::defaultSeed >> 32),
                        std::uint32_t(place), std::uint32_t(place >> 32)};
    return std::mt19937_64(seeds);
}

struct Generator
{
    std::mt19937_64 engine{nextThreadEngine()};
    bool hasSpareNormal = false;
    double spareNormal = 0.0;
};

Generator& generator()
{
    thread_local Generator g;
    return g;
}

// Uniform in the open interval (0, 1), 53 random bits.
double uniform()
{
    const std::uint64_t bits = generator().engine() >> 11;
    return (static_cast<double>(bits) + 0.5) * (1.0 / 9007199254740992.0);
}

// Standard normal draw, polar method; the second value of a pair is kept.
double standardNormal()
{
    Generator& g = generator();
    if (g.hasSpareNormal) {
        g.hasSpareNormal = false;
        return g.spareNormal;
    }
    double u, v, s;
    do {
        u = 2.0 * uniform() - 1.0;
        v = 2.0 * uniform() - 1.0;
        s = u * u + v * v;
    } while (s >= 1.0 || s == 0.0);
    const double factor = std::sqrt(-2.0 * std::log(s) / s);
    g.spareNormal = v * factor;
    g.hasSpareNormal = true;
    return u * factor;
}

// Gamma draw of shape a >= 1 and scale 1 (Marsaglia and Tsang, 2000).
double standardGammaAtLeastOne(double a)
{
    const double d = a - 1.0 / 3.0;
    const double c = 1.0 / std::sqrt(9.0 * d);
    for (;;) {
        double x, v;
        do {
            x = standardNormal();
            v = 1.0 + c * x;
        } while (v <= 0.0);
        v = v * v * v;
        const double u = uniform();
        const double x2 = x * x;
        if (u < 1.0 - 0.0331 * x2 * x2)
            return d * v;
        if (std::log(u) < 0.5 * x2 + d * (1.0 - v + std::log(v)))
            return d * v;
    }
}

} // namespace

namespace randomStuff {

void set_seed(int seed)
{
    Generator& g = generator();
    g.engine.seed(seed == -1 ? defaultSeed : static_cast<std::uint64_t>(static_cast<std::int64_t>(seed)));
    g.hasSpareNormal = false;
}

double normal_distribution_by_rejection(double const& mean, double const& sd)
{
    return mean + sd * standardNormal();
}

double gamma_distribution_unknown(double const& shape, double const& scale)
{
    if (std::isnan(shape) || std::isnan(scale))
        return std::numeric_limits<double>::quiet_NaN();
    if (shape <= 0.0 || scale <= 0.0)
        return 0.0;
    if (shape >= 1.0)
        return scale * standardGammaAtLeastOne(shape);
    // G(a) = G(a + 1) U^(1/a) for a < 1.
    return scale * standardGammaAtLeastOne(shape + 1.0) * std::exp(std::log(uniform()) / shape);
}

} // namespace randomStuff
