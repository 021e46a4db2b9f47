#pragma once

#include "dsp/TransientDetector.h"
#include "params/ParameterTable.h"
#include "support/Snapshots.h"
#include "support/TestSignals.h"

#include <array>
#include <cmath>
#include <cstdint>
#include <random>
#include <vector>

/** Lets a test put the detector into a state that is slow to reach with a signal. */
struct TransientDetectorTestAccess
{
    static TransientDetector::PercussiveState& percussive (TransientDetector& d) { return d.perc; }
    static TransientDetector::AdaptiveState& adaptive (TransientDetector& d) { return d.adapt; }
    static float& adaptiveBlend (TransientDetector& d) { return d.adaptiveBlend; }
    static int& levelHold (TransientDetector& d) { return d.levelHold; }
    static int& hardHoldRemaining (TransientDetector& d) { return d.hardHoldRemaining; }
    static void setPercussiveShortcuts (TransientDetector& d, bool on) { d.percussiveShortcuts = on; }
};

/** Deterministic test signals and a small runner for the transient detector. */
namespace detector_test
{
using Snapshot = std::array<float, pidx::kNumParameters>;

inline float dbToGain (float dB)
{
    return std::pow (10.0f, dB / 20.0f);
}

/** Uniform white noise whose RMS is `dB` below full scale, fixed seed. */
inline void addNoise (std::vector<float>& x, size_t from, size_t to, float dB, unsigned seed = 1)
{
    const auto end = std::min (to, x.size());
    if (end <= from)
        return;
    const auto noise = test_signals::uniformNoise ((int)(end - from), -1.0f, 1.0f, seed);
    const float amplitude = dbToGain (dB) * std::sqrt (3.0f);
    for (size_t i = from; i < end; ++i)
        x[i] += amplitude * noise[i - from];
}

/** A click: a few samples of a decaying full-scale spike at `at`. */
inline void addClick (std::vector<float>& x, size_t at, float peak = 0.95f)
{
    const float shape[] = {1.0f, -0.7f, 0.45f, -0.25f, 0.1f};
    for (size_t k = 0; k < 5 && at + k < x.size(); ++k)
        x[at + k] += peak * shape[k];
}

/** A synthetic kick: a sine sweeping 150 → 50 Hz with a 60 ms decay. */
inline void addKick (std::vector<float>& x, size_t at, double sampleRate, float peak = 0.9f)
{
    double phase = 0.0;
    for (size_t k = 0; at + k < x.size() && k < (size_t)(0.3 * sampleRate); ++k)
    {
        const double t = (double)k / sampleRate;
        const double freq = 50.0 + 100.0 * std::exp (-t / 0.03);
        phase += 2.0 * M_PI * freq / sampleRate;
        x[at + k] += peak * (float)(std::exp (-t / 0.06) * std::sin (phase));
    }
}

/** A synthetic snare: a decaying noise burst over a 180 Hz body. */
inline void addSnare (std::vector<float>& x, size_t at, double sampleRate, float peak = 0.7f,
                      unsigned seed = 7)
{
    std::mt19937 rng (seed);
    std::uniform_real_distribution<float> dist (-1.0f, 1.0f);
    for (size_t k = 0; at + k < x.size() && k < (size_t)(0.2 * sampleRate); ++k)
    {
        const double t = (double)k / sampleRate;
        const float body = (float)(0.5 * std::sin (2.0 * M_PI * 180.0 * t) * std::exp (-t / 0.04));
        x[at + k] += peak * (float)std::exp (-t / 0.05) * (dist (rng) + body);
    }
}

/** A pad: a 220 Hz sine with a linear fade-in to `dB` over `fadeSeconds`, held until `to`. */
inline void addPad (std::vector<float>& x, size_t from, size_t to, double sampleRate, float dB,
                    double fadeSeconds)
{
    const float amplitude = dbToGain (dB);
    for (size_t i = from; i < std::min (to, x.size()); ++i)
    {
        const double t = (double)(i - from) / sampleRate;
        const double ramp = std::min (1.0, t / fadeSeconds);
        x[i] += amplitude * (float)(ramp * std::sin (2.0 * M_PI * 220.0 * t));
    }
}

struct Masks
{
    std::vector<uint8_t> hard, soft;
};

/** Runs a mono signal through the detector in blocks of `blockSize` (the first block may be
    given its own length, so that seeding does not depend on the block size under test). */
inline Masks runDetector (TransientDetector& detector, const Snapshot& snapshot, const std::vector<float>& x,
                          int blockSize, int firstBlock = 0)
{
    Masks m;
    m.hard.assign (x.size(), 0);
    m.soft.assign (x.size(), 0);
    size_t pos = 0;
    while (pos < x.size())
    {
        int n = (pos == 0 && firstBlock > 0) ? firstBlock : blockSize;
        n = (int)std::min ((size_t)n, x.size() - pos);
        const float* channels[] = {x.data() + pos};
        detector.processBlock (snapshot.data(), channels, 1, n, m.hard.data() + pos, m.soft.data() + pos);
        pos += (size_t)n;
    }
    return m;
}

/** Index of the first set byte at or after `from`, or -1. */
inline long firstSet (const std::vector<uint8_t>& v, size_t from = 0)
{
    for (size_t i = from; i < v.size(); ++i)
        if (v[i] != 0)
            return (long)i;
    return -1;
}

/** Length of the run of set bytes starting at `from`. */
inline long runLength (const std::vector<uint8_t>& v, size_t from)
{
    size_t i = from;
    while (i < v.size() && v[i] != 0)
        ++i;
    return (long)(i - from);
}

inline bool neverBoth (const Masks& m)
{
    for (size_t i = 0; i < m.hard.size(); ++i)
        if (m.hard[i] != 0 && m.soft[i] != 0)
            return false;
    return true;
}
} // namespace detector_test
