#pragma once

#include <cmath>
#include <cstdint>

/** The reverb's fixed tables and small helpers, shared by its source files. */
namespace reverb_tables
{
constexpr float kPi = 3.14159265358979323846f;
constexpr float kTwoPi = 2.0f * kPi;

/** Line base lengths and line allpass lengths at 48 kHz. */
constexpr int kBaseLengths[16] = {1493, 1559, 1657, 1777, 1901, 2039, 2179, 2333,
                                  2503, 2677, 2857, 3061, 3253, 3469, 3691, 3947};
constexpr int kAllpassLengths[16] = {23, 29, 31, 37, 41, 43, 47, 53, 59, 61, 67, 71, 73, 79, 83, 89};

/** Signs of each line's ±0.25 injection, left-output and right-output weights. */
constexpr float kInjectionSigns[16] = {1, 1, -1, 1, -1, -1, 1, -1, 1, -1, 1, -1, -1, 1, -1, 1};
constexpr float kLeftSigns[16] = {1, -1, 1, -1, -1, 1, -1, 1, 1, -1, 1, -1, -1, 1, -1, 1};
constexpr float kRightSigns[16] = {1, 1, -1, -1, 1, 1, -1, -1, -1, -1, 1, 1, -1, -1, 1, 1};

/** Extra output taps inside three lines per side: line, fraction of its delay, gain. */
struct ExtraTap
{
    int line;
    float fraction;
    float gain;
};
constexpr ExtraTap kLeftTaps[3] = {{2, 0.33f, 0.13f}, {7, 0.5f, 0.15f}, {12, 0.67f, 0.11f}};
constexpr ExtraTap kRightTaps[3] = {{4, 0.33f, 0.13f}, {9, 0.5f, 0.15f}, {14, 0.67f, 0.11f}};

constexpr int kEarlyTapTimes[8] = {337, 625, 911, 1393, 1777, 2257, 2833, 3407};
constexpr float kEarlyTapGains[8] = {0.8f, 0.7f, 0.6f, 0.5f, 0.42f, 0.35f, 0.28f, 0.22f};

/** The ten fixed allpasses: six input diffusers, then two per output side. */
struct FixedAllpass
{
    int length;
    float gain, modulationScale, modulationMultiplier;
    int bufferSize;
};
constexpr FixedAllpass kFixedAllpasses[10] = {{31, 0.62f, 0.22f, 1.0f, 64},  {47, 0.62f, 0.22f, 1.0f, 64},
                                              {43, 0.60f, 0.22f, 0.7f, 64},  {59, 0.58f, 0.22f, 1.3f, 64},
                                              {67, 0.56f, 0.22f, 0.9f, 128}, {71, 0.55f, 0.22f, 1.1f, 128},
                                              {31, 0.54f, 0.11f, 0.8f, 64},  {43, 0.52f, 0.11f, 1.2f, 64},
                                              {37, 0.54f, 0.11f, 1.1f, 64},  {47, 0.52f, 0.11f, 0.9f, 64}};

/** Predelay note divisions for the choices "1/64" … "1/1" (index 1–11); 0 is no predelay. */
constexpr float kPredelayDivisions[12] = {64, 64, 32, 24, 16, 12, 8, 6, 4, 3, 2, 1};

/** A fixed pseudo-random fraction in [0, 1) per line, from a multiplicative hash. */
inline float lineHash (int line, uint32_t multiplier)
{
    return (float)((double)((uint32_t)line * multiplier) / 4294967296.0);
}

/** Brings a phase into [0, 2π); a non-finite one restarts at 0. */
inline void wrapPhase (float& phase) noexcept
{
    if (!std::isfinite (phase))
        phase = 0.0f;
    while (phase < 0.0f)
        phase += kTwoPi;
    while (phase >= kTwoPi)
        phase -= kTwoPi;
}

/** Fast sine: wrap into [0, 2π), fold the second half, then the Bhaskara rational approximation. */
inline float fastSin (float& phase) noexcept
{
    wrapPhase (phase);
    float x = phase;
    float sign = 1.0f;
    if (x > kPi)
    {
        x -= kPi;
        sign = -1.0f;
    }
    const float p = x * (kPi - x);
    return sign * 16.0f * p / (5.0f * kPi * kPi - 4.0f * p);
}

/** The network's per-line weights as vectors load them (aligned for eight lanes): injection gains,
    left/right output signs, lane numbers. */
alignas (32) inline constexpr float kInjectionWeights[16] = {
    kInjectionSigns[0] * 0.25f,  kInjectionSigns[1] * 0.25f,  kInjectionSigns[2] * 0.25f,
    kInjectionSigns[3] * 0.25f,  kInjectionSigns[4] * 0.25f,  kInjectionSigns[5] * 0.25f,
    kInjectionSigns[6] * 0.25f,  kInjectionSigns[7] * 0.25f,  kInjectionSigns[8] * 0.25f,
    kInjectionSigns[9] * 0.25f,  kInjectionSigns[10] * 0.25f, kInjectionSigns[11] * 0.25f,
    kInjectionSigns[12] * 0.25f, kInjectionSigns[13] * 0.25f, kInjectionSigns[14] * 0.25f,
    kInjectionSigns[15] * 0.25f};
alignas (32) inline constexpr float kOutputSigns[2][16] = {
    {kLeftSigns[0], kLeftSigns[1], kLeftSigns[2], kLeftSigns[3], kLeftSigns[4], kLeftSigns[5], kLeftSigns[6],
     kLeftSigns[7], kLeftSigns[8], kLeftSigns[9], kLeftSigns[10], kLeftSigns[11], kLeftSigns[12],
     kLeftSigns[13], kLeftSigns[14], kLeftSigns[15]},
    {kRightSigns[0], kRightSigns[1], kRightSigns[2], kRightSigns[3], kRightSigns[4], kRightSigns[5],
     kRightSigns[6], kRightSigns[7], kRightSigns[8], kRightSigns[9], kRightSigns[10], kRightSigns[11],
     kRightSigns[12], kRightSigns[13], kRightSigns[14], kRightSigns[15]}};
alignas (32) inline constexpr int32_t kLaneNumbers[16] = {0, 1, 2,  3,  4,  5,  6,  7,
                                                          8, 9, 10, 11, 12, 13, 14, 15};

} // namespace reverb_tables
