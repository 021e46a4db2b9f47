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
    susActive = susHard = susSwitching = false;
    susSwitchRemaining = susConfirmRun = susRetriggerRun = susRiseRun = 0;
    susPrevRms = susRiseBase = 0.0f;
    susMinRemaining = 0;
    susPeakRms = 0.0f;
    susReleaseRun = 0;
}

void TransientDetector::resetSustainedState()
{
    resetSustainedEventState();
    susMsA = susMsB = susMsMax = 0.0f;
    susShortLevel = susLongLevel = 0.0f;
    susHardValue = susSoftValue = 0.0f;
}

void TransientDetector::resetAdaptiveState()
{
    std::fill (absHistory.begin(), absHistory.end(), 0.0f);
    absHistoryPos = 0;
    statCount = 0;
    crestScore = 4.0f;
    attackAvgMs = 8.0f;
    tailRatio = 0.3f;
    zeroCrossRate = 0.0f;
    percScore = 0.6f;
    peakEnv = rmsLevel = sumSquares = 0.0f;
    sumCount = 0;
    lastSample = 0.0f;
    zeroCrossings = 0;
    attackStartLevel = 0.0f;
    attackStartSample = 0;
    attackActive = false;
    lastAttackMs = 8.0f;
    fastPeak = 0.0f;
    scoreHoldRemaining = 0;
    prevCrest = 0.0f;
    decisionCount = 0;
    subState = -1;
}

namespace
{
/** Event start or re-trigger: the class values jump to the new class. */
void startSustainedClass (TransientDetector& t, bool asHard, bool prevClass, float rms)
{
    t.susHard = asHard;
    t.susHardValue = asHard ? 1.0f : 0.0f;
    t.susSoftValue = asHard ? 0.0f : 1.0f;
    t.susPeakRms = rms;
    t.susMinRemaining = t.susMinEventLength;
    if (asHard != prevClass)
    {
        t.susSwitching = true;
        t.susSwitchRemaining = t.susSwitchLength;
    }
}

/** Mean squares and level envelopes of the detection levels; returns the rms. */
float updateSustainedLevels (TransientDetector& t, float la, float lb)
{
    t.susMsA = smoothToward (t.susMsA, la * la, t.susMsCoeff);
    t.susMsB = smoothToward (t.susMsB, lb * lb, t.susMsCoeff);
    t.susMsMax = flushTiny (std::max (t.susMsB, t.susMsA));
    const float m = std::max (la, lb);
    t.susShortLevel = smoothToward (t.susShortLevel, m, t.susShortCoeff);
    t.susLongLevel = smoothToward (t.susLongLevel, m, t.susLongCoeff);
    return std::sqrt (t.susMsMax);
}

/** Inside an event: the release test, then a re-trigger or the peak update. */
void stepActiveSustained (TransientDetector& t, bool retrigger, bool asHard, float rms)
{
    const bool prevClass = t.susHard;
    if (t.susMinRemaining > 0)
    {
        --t.susMinRemaining;
    }
    else
    {
        const float rel = std::max (1.0e-8f, std::min (0.5f * t.noiseFloor, 0.01f * t.susPeakRms));
        if (rms < rel)
        {
            if (++t.susReleaseRun >= t.susReleaseLength)
            {
                t.susActive = t.susHard = false;
                t.susReleaseRun = 0;
                return;
            }
        }
        else
        {
            t.susReleaseRun = 0;
        }
    }

    if (retrigger)
        startSustainedClass (t, asHard, prevClass, rms);
    else
        t.susPeakRms = std::max (t.susPeakRms, rms);
}

/** Idle: counts confirmation while the level is above 70 % of a threshold, above the floor and
    rising; starts an event once confirmed. */
void stepIdleSustained (TransientDetector& t, bool asHard, bool prevClass, float rms,
                        const TransientDetector::BlockLevels& lv)
{
    const bool ok =
        t.envFast / std::max (t.envSlow, 1.0e-10f) > 1.3f ||
        (t.susLongLevel < t.susShortLevel && t.susShortLevel / std::max (t.susLongLevel, 1.0e-10f) > 1.15f);
    const bool above =
        std::sqrt (t.susMsB) > 0.7f * lv.thresholdB || std::sqrt (t.susMsA) > 0.7f * lv.thresholdA;
    if (above && rms > t.susStartFactor * t.noiseFloor && ok)
    {
        if (++t.susConfirmRun >= t.susConfirmLength)
        {
            t.susConfirmRun = 0;
            t.susActive = true;
            t.susReleaseRun = 0;
            startSustainedClass (t, asHard, prevClass, rms);
        }
    }
    else
    {
        t.susConfirmRun = std::max (t.susConfirmRun - 2, 0);
    }
}

/** Class-value smoothing and the bytes; the larger value wins when both pass 0.25. */
void writeSustainedOutput (TransientDetector& t, float up, float down, int i, uint8_t* hard, uint8_t* soft)
{
    if (t.susSwitchRemaining > 0)
        --t.susSwitchRemaining;
    else
        t.susSwitching = false;
    if (t.susSwitching)
        up = down = t.susSwitchCoeff;

    const float targetHard = (t.susActive && t.susHard) ? 1.0f : 0.0f;
    const float targetSoft = (t.susActive && !t.susHard) ? 1.0f : 0.0f;
    t.susHardValue = smoothToward (t.susHardValue, targetHard, t.susHardValue < targetHard ? up : down);
    t.susSoftValue = smoothToward (t.susSoftValue, targetSoft, t.susSoftValue < targetSoft ? up : down);

    bool h = t.susHardValue > 0.25f;
    bool s = t.susSoftValue > 0.25f;
    if (h && s)
    {
        if (t.susSoftValue > t.susHardValue)
            h = false;
        else
            s = false;
    }
    hard[i] = h ? 1 : 0;
    soft[i] = s ? 1 : 0;
}
} // namespace

void TransientDetector::classifySustained (int i, float la, float lb, const BlockLevels& lv, uint8_t* hard,
                                           uint8_t* soft)
{
    const float rms = updateSustainedLevels (*this, la, lb);
    const float m = std::max (la, lb);

    bool early;
    if (rms > susPrevRms)
    {
        if (susRiseRun == 0)
            susRiseBase = susPrevRms;
        early = susRiseRun < 2;
        ++susRiseRun;
    }
    else
    {
        susRiseRun = 0;
        early = true;
    }
    susPrevRms = rms;

    if (susActive)
    {
        // A re-trigger needs a level more than twice the rms where the rise began and 2.5 times
        // the current rms, after three rising samples, on two samples in a row.
        const float base = susRiseBase;
        const bool fails = m <= lv.thresholdB || m <= 3.0f * noiseFloor || early || base <= 1.0e-10f ||
                           m / base <= 2.0f || m / std::max (rms, 1.0e-10f) <= 2.5f;
        bool retrigger = false;
        if (fails)
            susRetriggerRun = 0;
        else if (susRetriggerRun++ >= 1)
        {
            retrigger = true;
            susRetriggerRun = susRiseRun = 0;
        }
        stepActiveSustained (*this, retrigger, la > lv.thresholdA, rms);
    }
    else
    {
        stepIdleSustained (*this, la > lv.thresholdA, susHard, rms, lv);
    }

    writeSustainedOutput (*this, susRiseCoeff, susFallCoeff, i, hard, soft);
}

void TransientDetector::classifyMixed (int i, float h, float la, float lb, const BlockLevels& lv,
                                       uint8_t* hard, uint8_t* soft)
{
    const float rms = updateSustainedLevels (*this, la, lb);
    const float m = std::max (la, lb);

    const float g = 1.05f * noiseFloor + 0.00105f;
    const bool onsetHit = envSlow > 1.3f * g && diffEnvelope > 0.5f * lv.sensitivityA &&
                          std::max ({envFast, diffEnvelope, la}) > std::max (g, lv.thresholdA) &&
                          envFast / std::max (envSlow, 0.001f) > 1.15f;
    const bool rise = envFast - envSlow > 0.15f * noiseFloor + 0.00015f;

    if (susActive)
    {
        bool retrigger = onsetHit && rise;
        if (m > lv.thresholdB && m / std::max (rms, 1.0e-10f) > 3.0f && diffEnvelope > 8.0f * noiseFloor)
            retrigger = retrigger || m > 2.0f * rms;
        stepActiveSustained (*this, retrigger, la > lv.thresholdA, rms);
    }
    else if (onsetHit && rise)
    {
        // A percussive onset starts a hard event at once, without confirmation.
        const bool prevClass = susHard;
        susConfirmRun = 0;
        susActive = true;
        susReleaseRun = 0;
        startSustainedClass (*this, true, prevClass, rms);
    }
    else
    {
        stepIdleSustained (*this, la > lv.thresholdA, susHard, rms, lv);
    }

    writeSustainedOutput (*this, (1.0f - h) * percRiseCoeff + h * susRiseCoeff,
                          (1.0f - h) * percFallCoeff + h * susFallCoeff, i, hard, soft);
}
