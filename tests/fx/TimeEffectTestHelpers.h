#pragma once

#include "support/TestSignals.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <functional>
#include <vector>

namespace timefx
{
/** Output of an effect run, one vector per channel. */
struct StereoSignal
{
    std::vector<float> left, right;
};

/** Input of an effect run: sample index to left and right value. */
using StereoInput = std::function<void (int, float&, float&)>;

/** Runs `numSamples` samples through any effect with the sample-effect calling convention. */
template <typename Effect, typename Group>
StereoSignal run (Effect& effect, const Group& group, bool sync, double bpm, int numSamples,
                  const StereoInput& input)
{
    StereoSignal out;
    out.left.resize ((size_t)numSamples);
    out.right.resize ((size_t)numSamples);
    for (int i = 0; i < numSamples; ++i)
    {
        float l = 0.0f, r = 0.0f;
        if (input)
            input (i, l, r);
        effect.processSample (l, r, group, sync, bpm, out.left[(size_t)i], out.right[(size_t)i]);
    }
    return out;
}

/** Deterministic white noise in −1…1. */
using Noise = test_signals::XorShiftNoise;

inline StereoInput silence()
{
    return {};
}

inline StereoInput sine (double frequency, double sampleRate, float amplitude)
{
    return [=] (int i, float& l, float& r)
    { l = r = amplitude * (float)std::sin (2.0 * 3.14159265358979323846 * frequency * i / sampleRate); };
}

inline float maxAbs (const std::vector<float>& v, size_t from = 0, size_t to = SIZE_MAX)
{
    float m = 0.0f;
    for (size_t i = from; i < std::min (to, v.size()); ++i)
        m = std::max (m, std::abs (v[i]));
    return m;
}
} // namespace timefx
