#pragma once

#include <random>
#include <vector>

/** Test signals that more than one test folder (and the benchmarks) use. */
namespace test_signals
{
/** `numSamples` samples of white noise uniform in [lo, hi), from a Mersenne Twister seeded with
    `seed`: the same samples on every machine and run. */
inline std::vector<float> uniformNoise (int numSamples, float lo, float hi, unsigned seed)
{
    std::mt19937 rng (seed);
    std::uniform_real_distribution<float> dist (lo, hi);
    std::vector<float> v ((size_t)numSamples);
    for (auto& x : v)
        x = dist (rng);
    return v;
}
} // namespace test_signals
