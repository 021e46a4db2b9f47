/*
 * Builds test signals and measures them: a sine generator, seeded noise, a Hann-windowed amplitude
 * probe for a single frequency, and a conversion from gain to decibels, all free inline functions
 * with no shared state.
 */
#pragma once

#include "support/TestSignals.h"

#include <cmath>
#include <complex>
#include <cstdint>
#include <vector>

namespace fxtest
{
constexpr double twoPi = 6.283185307179586476925;

inline std::vector<float> sine (double frequency, double sampleRate, int numSamples, float amplitude = 1.0f)
{
    std::vector<float> v ((size_t)numSamples);
    for (int n = 0; n < numSamples; ++n)
        v[(size_t)n] = amplitude * (float)std::sin (twoPi * frequency * n / sampleRate);
    return v;
}

/** Deterministic white noise in [-amplitude, amplitude). */
inline std::vector<float> noise (int numSamples, float amplitude = 0.5f, uint32_t seed = 12345u)
{
    test_signals::LcgNoise rng{seed};
    std::vector<float> v ((size_t)numSamples);
    for (auto& s : v)
        s = amplitude * rng.bipolar();
    return v;
}

/** Amplitude of the component at `frequency` in x[start, start + length), Hann-windowed. */
inline double amplitudeAt (const std::vector<float>& x, int start, int length, double frequency,
                           double sampleRate)
{
    std::complex<double> sum;
    double windowSum = 0.0;
    for (int n = 0; n < length; ++n)
    {
        // The window spans the whole length, so length must be above 1.
        const double w = 0.5 - 0.5 * std::cos (twoPi * n / (length - 1));
        sum += w * (double)x[(size_t)(start + n)] * std::polar (1.0, -twoPi * frequency * n / sampleRate);
        windowSum += w;
    }
    // Doubling and dividing by the window sum gives a sine's peak amplitude, about 0.5 for a sine
    // of amplitude 0.5 at that frequency.
    return 2.0 * std::abs (sum) / windowSum;
}

inline double toDb (double gain)
{
    // A gain of 0.5 gives about −6.02 dB, and a gain of 0 gives −infinity.
    return 20.0 * std::log10 (gain);
}
} // namespace fxtest
