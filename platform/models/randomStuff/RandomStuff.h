#pragma once

// Random numbers of the market models.
//
// Each thread owns one std::mt19937_64 generator (thread-local state). The
// first time a thread draws, its generator is seeded from one source: the
// fixed seed 20130101 and how many threads drew before it. Every thread thus
// draws numbers of its own: a run on a thread a pool has just started does
// not repeat the draws of an earlier thread, and a process whose threads
// begin drawing in the same order draws the same numbers. set_seed() reseeds
// the generator of the calling thread only.
// All the draws of one composition run happen on its evaluation thread and
// therefore share one generator.
namespace randomStuff {

// The seed that set_seed(-1) selects, and the source of the threads' seeds.
constexpr unsigned long long defaultSeed = 20130101ULL;

// Reseeds the calling thread's generator: -1 selects defaultSeed, any other
// value is used as the seed itself. Forgets a cached normal draw.
void set_seed(int seed);

// One draw of the normal law of the given mean and standard deviation
// (Marsaglia's polar rejection method). A negative sd gives N(mean, |sd|).
double normal_distribution_by_rejection(double const& mean, double const& sd);

// One draw of the gamma law of the given shape and scale (mean shape*scale,
// variance shape*scale^2), for any positive shape: Marsaglia-Tsang squeeze
// for shape >= 1, boosted by U^(1/shape) for shape < 1. A shape or a scale
// that is zero or negative gives 0.0 (the law degenerates at 0); NaN gives NaN.
double gamma_distribution_unknown(double const& shape, double const& scale);

} // namespace randomStuff
