#pragma once

// The per-sample step every mode of TransientDetector takes before it classifies: the difference
// envelope and the noise floor. Inline, so that the Percussive lookahead loop, which runs in its
// own source file, takes it in without a call per sample.
#include "dsp/DetectorMath.h"
#include "dsp/TransientDetector.h"

#include <algorithm>

inline void TransientDetector::analyseSample (int j)
{
    if (env.adaptCounter >= env.adaptPeriod)
    {
        updateAdaptiveTimeConstants();
        env.adaptCounter = 0;
    }
    ++env.adaptCounter;

    const auto k = (size_t)j;
    const float d = upStepChunk[k];
    const float c = d > env.diff ? env.diffAttackCoeff : env.diffReleaseCoeff;
    env.diff = detector_math::flushTiny ((env.diff - d) * c + d);

    trackFloor (j);

    if (lookaheadSamples > 0)
        levelRing[(size_t)ringPos] = std::max (env.fast, env.diff);
}

inline void TransientDetector::trackFloor (int j)
{
    // The input-only part of the tracking ran ahead over the chunk (trackInputEnvelopes); the
    // floor itself pauses during events, so it follows here, sample by sample.
    const auto k = (size_t)j;
    env.fast = envFastChunk[k];
    env.slow = envSlowChunk[k];
    env.valley = valleyChunk[k];
    env.peak = peakChunk[k];
    env.floorMinimum = floorMinimumChunk[k];
    env.fastSlowRatio = fastSlowRatioChunk[k];

    const float r = floorRatioChunk[k];
    float f = env.noiseFloor;
    if (f > env.slow)
        f = (f - env.slow) * env.floorFallCoeff + env.slow;
    else if (!perc.event.active && r >= 0.95f && r <= 1.05f && perc.event.retriggerBlock == 0 &&
             !sus.event.active)
        f = (f - env.slow) * env.floorRiseCoeff + env.slow;
    f = detector_math::flushTiny (f);
    f = std::max (env.floorMinimum, f);
    f = std::min (0.7f * env.peak, f);
    env.noiseFloor = f;

    if (0.5f * env.noiseFloor + 0.0005f > env.slow)
    {
        if (++env.floorSnapCount >= (int)(0.1f * sampleRate))
        {
            env.noiseFloor = env.slow;
            env.floorSnapCount = 0;
        }
    }
    else
    {
        env.floorSnapCount = 0;
    }
}
