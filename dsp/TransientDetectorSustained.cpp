// The Sustained and Adaptive classifiers of TransientDetector. Sustained works on mean-square
// levels and slow envelopes, so it follows swells rather than clicks; Adaptive measures how
// percussive the input is and runs the Percussive, the Sustained or a blended classifier.
#include "dsp/DetectorMath.h"
#include "dsp/TransientDetector.h"

#include <algorithm>
#include <cmath>

using namespace detector_math;

void TransientDetector::resetSustainedEventState()
{
    sus.event = {};
}

void TransientDetector::resetSustainedState()
{
    sus = {};
}

void TransientDetector::resetAdaptiveState()
{
    std::fill (absHistory.begin(), absHistory.end(), 0.0f);
    adapt = {};
}

namespace
{
using InputEnvelopes = TransientDetector::InputEnvelopes;
using SustainedState = TransientDetector::SustainedState;
using SustainedTiming = TransientDetector::SustainedTiming;

/** Event start or re-trigger: the class values jump to the new class. */
void startSustainedClass (SustainedState& s, const SustainedTiming& k, bool asHard, bool prevClass, float rms)
{
    s.event.hard = asHard;
    s.hardValue = asHard ? 1.0f : 0.0f;
    s.softValue = asHard ? 0.0f : 1.0f;
    s.event.peakRms = rms;
    s.event.minRemaining = k.minEventLength;
    if (asHard != prevClass)
    {
        s.event.switching = true;
        s.event.switchRemaining = k.switchLength;
    }
}

/** Mean squares and level envelopes of the detection levels; returns the rms. */
float updateSustainedLevels (SustainedState& s, const SustainedTiming& k, float la, float lb)
{
    s.msA = smoothToward (s.msA, la * la, k.msCoeff);
    s.msB = smoothToward (s.msB, lb * lb, k.msCoeff);
    s.msMax = flushTiny (std::max (s.msB, s.msA));
    const float m = std::max (la, lb);
    s.shortLevel = smoothToward (s.shortLevel, m, k.shortCoeff);
    s.longLevel = smoothToward (s.longLevel, m, k.longCoeff);
    return std::sqrt (s.msMax);
}

/** Inside an event: the release test, then a re-trigger or the peak update. */
void stepActiveSustained (SustainedState& s, const SustainedTiming& k, const InputEnvelopes& e,
                          bool retrigger, bool asHard, float rms)
{
    const bool prevClass = s.event.hard;
    if (s.event.minRemaining > 0)
    {
        --s.event.minRemaining;
    }
    else
    {
        const float rel = std::max (1.0e-8f, std::min (0.5f * e.noiseFloor, 0.01f * s.event.peakRms));
        if (rms < rel)
        {
            if (++s.event.releaseRun >= k.releaseLength)
            {
                s.event.active = s.event.hard = false;
                s.event.releaseRun = 0;
                return;
            }
        }
        else
        {
            s.event.releaseRun = 0;
        }
    }

    if (retrigger)
        startSustainedClass (s, k, asHard, prevClass, rms);
    else
        s.event.peakRms = std::max (s.event.peakRms, rms);
}

/** Idle: counts confirmation while the level is above 70 % of a threshold, above the floor and
    rising; starts an event once confirmed. */
void stepIdleSustained (SustainedState& s, const SustainedTiming& k, const InputEnvelopes& e, bool asHard,
                        bool prevClass, float rms, const TransientDetector::BlockLevels& lv)
{
    const bool ok = e.fast / std::max (e.slow, 1.0e-10f) > 1.3f ||
                    (s.longLevel < s.shortLevel && s.shortLevel / std::max (s.longLevel, 1.0e-10f) > 1.15f);
    const bool above = std::sqrt (s.msB) > 0.7f * lv.thresholdB || std::sqrt (s.msA) > 0.7f * lv.thresholdA;
    if (above && rms > k.startFactor * e.noiseFloor && ok)
    {
        if (++s.event.confirmRun >= k.confirmLength)
        {
            s.event.confirmRun = 0;
            s.event.active = true;
            s.event.releaseRun = 0;
            startSustainedClass (s, k, asHard, prevClass, rms);
        }
    }
    else
    {
        s.event.confirmRun = std::max (s.event.confirmRun - 2, 0);
    }
}

/** Class-value smoothing and the bytes; the larger value wins when both pass 0.25. */
void writeSustainedOutput (SustainedState& s, const SustainedTiming& k, float up, float down, int i,
                           uint8_t* hard, uint8_t* soft)
{
    if (s.event.switchRemaining > 0)
        --s.event.switchRemaining;
    else
        s.event.switching = false;
    if (s.event.switching)
        up = down = k.switchCoeff;

    const float targetHard = (s.event.active && s.event.hard) ? 1.0f : 0.0f;
    const float targetSoft = (s.event.active && !s.event.hard) ? 1.0f : 0.0f;
    s.hardValue = smoothToward (s.hardValue, targetHard, s.hardValue < targetHard ? up : down);
    s.softValue = smoothToward (s.softValue, targetSoft, s.softValue < targetSoft ? up : down);

    bool h = s.hardValue > 0.25f;
    bool sft = s.softValue > 0.25f;
    if (h && sft)
    {
        if (s.softValue > s.hardValue)
            h = false;
        else
            sft = false;
    }
    hard[i] = h ? 1 : 0;
    soft[i] = sft ? 1 : 0;
}
} // namespace

void TransientDetector::classifySustained (int i, float la, float lb, const BlockLevels& lv, uint8_t* hard,
                                           uint8_t* soft)
{
    const float rms = updateSustainedLevels (sus, susTiming, la, lb);
    const float m = std::max (la, lb);

    bool early;
    if (rms > sus.event.prevRms)
    {
        if (sus.event.riseRun == 0)
            sus.event.riseBase = sus.event.prevRms;
        early = sus.event.riseRun < 2;
        ++sus.event.riseRun;
    }
    else
    {
        sus.event.riseRun = 0;
        early = true;
    }
    sus.event.prevRms = rms;

    if (sus.event.active)
    {
        // A re-trigger needs a level more than twice the rms where the rise began and 2.5 times
        // the current rms, after three rising samples, on two samples in a row.
        const float base = sus.event.riseBase;
        const bool fails = m <= lv.thresholdB || m <= 3.0f * env.noiseFloor || early || base <= 1.0e-10f ||
                           m / base <= 2.0f || m / std::max (rms, 1.0e-10f) <= 2.5f;
        bool retrigger = false;
        if (fails)
            sus.event.retriggerRun = 0;
        else if (sus.event.retriggerRun++ >= 1)
        {
            retrigger = true;
            sus.event.retriggerRun = sus.event.riseRun = 0;
        }
        stepActiveSustained (sus, susTiming, env, retrigger, la > lv.thresholdA, rms);
    }
    else
    {
        stepIdleSustained (sus, susTiming, env, la > lv.thresholdA, sus.event.hard, rms, lv);
    }

    writeSustainedOutput (sus, susTiming, susTiming.riseCoeff, susTiming.fallCoeff, i, hard, soft);
}

void TransientDetector::classifyMixed (int i, float h, float la, float lb, const BlockLevels& lv,
                                       uint8_t* hard, uint8_t* soft)
{
    const float rms = updateSustainedLevels (sus, susTiming, la, lb);
    const float m = std::max (la, lb);

    const float g = 1.05f * env.noiseFloor + 0.00105f;
    const bool onsetHit = env.slow > 1.3f * g && env.diff > 0.5f * lv.sensitivityA &&
                          std::max ({env.fast, env.diff, la}) > std::max (g, lv.thresholdA) &&
                          env.fast / std::max (env.slow, 0.001f) > 1.15f;
    const bool rise = env.fast - env.slow > 0.15f * env.noiseFloor + 0.00015f;

    if (sus.event.active)
    {
        bool retrigger = onsetHit && rise;
        if (m > lv.thresholdB && m / std::max (rms, 1.0e-10f) > 3.0f && env.diff > 8.0f * env.noiseFloor)
            retrigger = retrigger || m > 2.0f * rms;
        stepActiveSustained (sus, susTiming, env, retrigger, la > lv.thresholdA, rms);
    }
    else if (onsetHit && rise)
    {
        // A percussive onset starts a hard event at once, without confirmation.
        const bool prevClass = sus.event.hard;
        sus.event.confirmRun = 0;
        sus.event.active = true;
        sus.event.releaseRun = 0;
        startSustainedClass (sus, susTiming, true, prevClass, rms);
    }
    else
    {
        stepIdleSustained (sus, susTiming, env, la > lv.thresholdA, sus.event.hard, rms, lv);
    }

    writeSustainedOutput (sus, susTiming, (1.0f - h) * percTiming.riseCoeff + h * susTiming.riseCoeff,
                          (1.0f - h) * percTiming.fallCoeff + h * susTiming.fallCoeff, i, hard, soft);
}
