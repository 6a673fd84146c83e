#pragma once

#include <cstdlib>
#include <random>
#include <string>

// The seed of a test's random draws: a fresh one on each run, so that runs
// go through many sequences, or the one VELORIN_TEST_SEED gives, to replay a
// failed run. Trace it, so that a failure prints it:
//     const unsigned seed = velorinTestSeed();
//     SCOPED_TRACE(velorinSeedTrace(seed));
inline unsigned velorinTestSeed()
{
    if (const char *given = std::getenv("VELORIN_TEST_SEED")) {
        char *end = nullptr;
        const unsigned long seed = std::strtoul(given, &end, 10);
        if (*given != '\0' && *end == '\0')
            return static_cast<unsigned>(seed);
    }
    return std::random_device()();
}

inline std::string velorinSeedTrace(unsigned seed)
{
    return "seed " + std::to_string(seed) + " (VELORIN_TEST_SEED=" + std::to_string(seed) + " replays it)";
}
