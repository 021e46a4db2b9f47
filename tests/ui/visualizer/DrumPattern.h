#pragma once

#include <juce_core/juce_core.h>

#include <cmath>
#include <cstdint>
#include <vector>

/** A known drum pattern as the visualizer receives it, one display refresh (1/60 s) at a time: a
    kick every half second flagged as a hard transient, a hat every eighth of a second flagged as a
    soft one, over quiet noise. */
struct DrumPattern
{
    explicit DrumPattern (double sampleRate)
        : rate (sampleRate), perFrame ((int)std::lround (sampleRate / 60.0))
    {
        samples.resize ((size_t)perFrame);
        hard.resize ((size_t)perFrame);
        soft.resize ((size_t)perFrame);
    }

    /** Fills the buffers with the next refresh's samples. */
    void next()
    {
        const auto kickPeriod = (int64_t)(rate * 0.5), hatPeriod = (int64_t)(rate * 0.125);
        for (int i = 0; i < perFrame; ++i, ++position)
        {
            const auto t = (double)(position % kickPeriod) / rate;
            const auto h = (double)(position % hatPeriod) / rate;
            const auto kick =
                std::exp (-t * 12.0) * std::sin (2.0 * juce::MathConstants<double>::pi * 55.0 * t);
            const auto hat = 0.25 * std::exp (-h * 60.0) * (random.nextFloat() * 2.0 - 1.0);
            samples[(size_t)i] = (float)(0.9 * kick + hat + 0.003 * (random.nextFloat() - 0.5));
            hard[(size_t)i] = t < 0.01 ? 1 : 0;
            soft[(size_t)i] = h < 0.006 && t >= 0.01 ? 1 : 0;
        }
    }

    double rate;
    int perFrame;
    int64_t position = 0;
    juce::Random random{11};
    std::vector<float> samples;
    std::vector<uint8_t> hard, soft;
};
