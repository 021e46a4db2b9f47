/*
 * Builds a reproducible stereo signal from back-to-back random segments, drawing every value from
 * one juce::Random with a fixed seed. Each segment gets a kind, a level, a frequency and four
 * detector settings. The constructor fills the left, right and per-sample settings vectors in a
 * single pass. applySettings copies the settings for one sample index into a parameter snapshot,
 * so a test steps the same index through both. Reordering any random draw changes every segment
 * after it.
 */
#pragma once

#include "params/ParameterIndex.h"

#include <juce_core/juce_core.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <vector>

namespace test_signals
{
/** Varied material for the detector alone: noise, hits, tones, swells, silence and DC at random
    levels, each segment with its own thresholds and sensitivities, from a fixed seed. */
struct DetectorMaterial
{
    std::vector<float> left, right;
    std::vector<std::array<float, 4>> settings; // thresholds A, B and sensitivities A, B per sample

    DetectorMaterial (int numSamples, double sampleRate)
    {
        juce::Random random (2312);
        left.resize ((size_t)numSamples);
        right.resize ((size_t)numSamples);
        settings.resize ((size_t)numSamples);
        int i = 0;
        while (i < numSamples)
        {
            // nextInt(30000) gives 0 to 29999, so segments last 200 to 30199 samples, and the last
            // one is cut to fit.
            const int length = std::min (numSamples - i, 200 + random.nextInt (30000));
            const int kind = random.nextInt (6);
            // The level is drawn uniformly in decibels from −80 to 0 and then turned into gain;
            // for example, a draw of 0.5 gives −40 dB, a gain of 0.01.
            const float level = std::pow (10.0f, (-80.0f + 80.0f * random.nextFloat()) / 20.0f);
            const float frequency = 40.0f + 4000.0f * random.nextFloat();
            // The first threshold lies in −40…0, the second in −50…0, and both sensitivities in
            // 0…100.
            const std::array<float, 4> segment{-40.0f + 40.0f * random.nextFloat(),
                                               -50.0f + 50.0f * random.nextFloat(),
                                               100.0f * random.nextFloat(), 100.0f * random.nextFloat()};
            for (int k = 0; k < length; ++k, ++i)
            {
                // Noise is drawn for every sample, even for kinds that ignore it, so the random
                // sequence does not depend on the kind.
                const float noise = 2.0f * random.nextFloat() - 1.0f;
                const float t = (float)k / (float)sampleRate;
                float x = 0.0f;
                switch (kind)
                {
                case 0:
                    x = level * noise;
                    break;
                case 1:
                    // Decaying noise with a 30 ms time constant from the segment start, at full
                    // level for 4000 of every 9000 samples and at 0.2 for the rest.
                    x = level * noise * std::exp (-t / 0.03f) * (k % 9000 < 4000 ? 1.0f : 0.2f);
                    break;
                case 2:
                    x = level * std::sin (6.2831853f * frequency * t);
                    break;
                case 3:
                    x = level * std::min (t / 0.4f, 1.0f) * std::sin (6.2831853f * frequency * t);
                    break;
                case 4:
                    x = 0.0f;
                    break;
                default:
                    // Kind 5: a 20-sample pulse at full level every 4800 samples, over noise at 5%
                    // of the level.
                    x = level * (k % 4800 < 20 ? 1.0f : 0.05f * noise);
                    break;
                }
                left[(size_t)i] = x;
                // Kind 5's right channel is the inverted left; other kinds add noise at 1% of the
                // level, so the channels differ slightly.
                right[(size_t)i] = kind == 5 ? -x : x + 0.01f * level * noise;
                settings[(size_t)i] = segment;
            }
        }
    }

    /** Writes the thresholds and sensitivities in force at `sample` into a parameter snapshot. */
    void applySettings (float* snapshot, int sample) const
    {
        const auto& segment = settings[(size_t)sample];
        snapshot[pidx::TD_THRESHOLD_A] = segment[0];
        snapshot[pidx::TD_THRESHOLD_B] = segment[1];
        snapshot[pidx::TD_SENSITIVITY_A] = segment[2];
        snapshot[pidx::TD_SENSITIVITY_B] = segment[3];
    }
};
} // namespace test_signals
