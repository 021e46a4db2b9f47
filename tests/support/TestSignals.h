#pragma once

#include <cstdint>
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

/** The 32-bit linear congruential generator (multiplier 1664525, increment 1013904223) that the
    effect tests and benchmarks draw cheap, allocation-free noise from. */
struct LcgNoise
{
    uint32_t state = 1u;

    uint32_t next() noexcept
    {
        state = state * 1664525u + 1013904223u;
        return state;
    }

    /** Uniform in [0, 1), from the top 24 bits. */
    float unit() noexcept { return (float)(next() >> 8) / 16777216.0f; }

    /** Uniform in [−1, 1), from the top 24 bits. */
    float bipolar() noexcept { return (float)(next() >> 8) / 8388608.0f - 1.0f; }
};

/** Xorshift32 white noise in −1…1, for the time-effect tests. */
class XorShiftNoise
{
public:
    explicit XorShiftNoise (uint32_t seed = 0x9e3779b9u) : state (seed) {}

    float next() noexcept
    {
        state ^= state << 13;
        state ^= state >> 17;
        state ^= state << 5;
        return (float)state * (2.0f / 4294967296.0f) - 1.0f;
    }

private:
    uint32_t state;
};
} // namespace test_signals
