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
/** Event start or re-trigger of the Sustained state: class values jump to the new class. */
struct SustainedStart
{
    static void apply (TransientDetector& t, bool asHard, bool prevClass, float rms)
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
};

/** The larger class value wins when both pass 0.25. */
inline void writeSustainedBytes (float hardValue, float softValue, int i, uint8_t* hard, uint8_t* soft)
{
    bool h = hardValue > 0.25f;
    bool s = softValue > 0.25f;
    if (h && s)
    {
        if (softValue > hardValue)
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
    const float ta = lv.thresholdA, tb = lv.thresholdB;

    susMsA = smoothToward (susMsA, la * la, susMsCoeff);
    susMsB = smoothToward (susMsB, lb * lb, susMsCoeff);
    susMsMax = flushTiny (std::max (susMsB, susMsA));
    const float m = std::max (la, lb);
    susShortLevel = smoothToward (susShortLevel, m, susShortCoeff);
    susLongLevel = smoothToward (susLongLevel, m, susLongCoeff);
    const float rms = std::sqrt (susMsMax);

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
        const float base = susRiseBase;
        const bool fails = m <= tb || m <= 3.0f * noiseFloor || early || base <= 1.0e-10f ||
                           m / base <= 2.0f || m / std::max (rms, 1.0e-10f) <= 2.5f;
        bool retrigger = false;
        if (!fails)
        {
            if (susRetriggerRun++ >= 1)
            {
                retrigger = true;
                susRetriggerRun = susRiseRun = 0;
            }
        }
        else
        {
            susRetriggerRun = 0;
        }

        const bool prevClass = susHard;
        bool ended = false;
        if (susMinRemaining > 0)
        {
            --susMinRemaining;
        }
        else
        {
            const float rel = std::max (1.0e-8f, std::min (0.5f * noiseFloor, 0.01f * susPeakRms));
            if (rms < rel)
            {
                if (++susReleaseRun >= susReleaseLength)
                {
                    susActive = susHard = false;
                    susReleaseRun = 0;
                    ended = true;
                }
            }
            else
            {
                susReleaseRun = 0;
            }
        }

        if (!ended)
        {
            if (retrigger)
                SustainedStart::apply (*this, la > ta, prevClass, rms);
            else
                susPeakRms = std::max (susPeakRms, rms);
        }
    }
    else
    {
        const bool prevClass = susHard;
        const bool ok =
            envFast / std::max (envSlow, 1.0e-10f) > 1.3f ||
            (susLongLevel < susShortLevel && susShortLevel / std::max (susLongLevel, 1.0e-10f) > 1.15f);
        const bool above = std::sqrt (susMsB) > 0.7f * tb || std::sqrt (susMsA) > 0.7f * ta;
        if (above && rms > susStartFactor * noiseFloor && ok)
        {
            if (++susConfirmRun >= susConfirmLength)
            {
                susConfirmRun = 0;
                susActive = true;
                susReleaseRun = 0;
                SustainedStart::apply (*this, la > ta, prevClass, rms);
            }
        }
        else
        {
            susConfirmRun = std::max (susConfirmRun - 2, 0);
        }
    }

    if (susSwitchRemaining > 0)
        --susSwitchRemaining;
    else
        susSwitching = false;

    const float targetHard = (susActive && susHard) ? 1.0f : 0.0f;
    const float targetSoft = (susActive && !susHard) ? 1.0f : 0.0f;
    const float up = susSwitching ? susSwitchCoeff : susRiseCoeff;
    const float down = susSwitching ? susSwitchCoeff : susFallCoeff;
    susHardValue = smoothToward (susHardValue, targetHard, susHardValue < targetHard ? up : down);
    susSoftValue = smoothToward (susSoftValue, targetSoft, susSoftValue < targetSoft ? up : down);
    writeSustainedBytes (susHardValue, susSoftValue, i, hard, soft);
}

void TransientDetector::classifyMixed (int i, float h, float la, float lb, const BlockLevels& lv,
                                       uint8_t* hard, uint8_t* soft)
{
    const float ta = lv.thresholdA, tb = lv.thresholdB;

    susMsA = smoothToward (susMsA, la * la, susMsCoeff);
    susMsB = smoothToward (susMsB, lb * lb, susMsCoeff);
    susMsMax = flushTiny (std::max (susMsB, susMsA));
    const float m = std::max (la, lb);
    susShortLevel = smoothToward (susShortLevel, m, susShortCoeff);
    susLongLevel = smoothToward (susLongLevel, m, susLongCoeff);
    const float rms = std::sqrt (susMsMax);

    const float g = 1.05f * noiseFloor + 0.00105f;
    const bool onsetHit = envSlow > 1.3f * g && diffEnvelope > 0.5f * lv.sensitivityA &&
                          std::max ({envFast, diffEnvelope, la}) > std::max (g, ta) &&
                          envFast / std::max (envSlow, 0.001f) > 1.15f;
    const bool rise = envFast - envSlow > 0.15f * noiseFloor + 0.00015f;

    if (susActive)
    {
        bool retrigger = onsetHit && rise;
        if (m > tb && m / std::max (rms, 1.0e-10f) > 3.0f && diffEnvelope > 8.0f * noiseFloor)
            retrigger = retrigger || m > 2.0f * rms;

        const bool prevClass = susHard;
        bool ended = false;
        if (susMinRemaining > 0)
        {
            --susMinRemaining;
        }
        else
        {
            const float rel = std::max (1.0e-8f, std::min (0.5f * noiseFloor, 0.01f * susPeakRms));
            if (rms < rel)
            {
                if (++susReleaseRun >= susReleaseLength)
                {
                    susActive = susHard = false;
                    susReleaseRun = 0;
                    ended = true;
                }
            }
            else
            {
                susReleaseRun = 0;
            }
        }

        if (!ended)
        {
            if (retrigger)
                SustainedStart::apply (*this, la > ta, prevClass, rms);
            else
                susPeakRms = std::max (susPeakRms, rms);
        }
    }
    else
    {
        const bool prevClass = susHard;
        if (onsetHit && rise)
        {
            susConfirmRun = 0;
            susActive = true;
            susReleaseRun = 0;
            SustainedStart::apply (*this, true, prevClass, rms);
        }
        else
        {
            const bool ok =
                envFast / std::max (envSlow, 1.0e-10f) > 1.3f ||
                (susLongLevel < susShortLevel && susShortLevel / std::max (susLongLevel, 1.0e-10f) > 1.15f);
            const bool above = std::sqrt (susMsB) > 0.7f * tb || std::sqrt (susMsA) > 0.7f * ta;
            if (above && rms > susStartFactor * noiseFloor && ok)
            {
                if (++susConfirmRun >= susConfirmLength)
                {
                    susConfirmRun = 0;
                    susActive = true;
                    susReleaseRun = 0;
                    SustainedStart::apply (*this, la > ta, prevClass, rms);
                }
            }
            else
            {
                susConfirmRun = std::max (susConfirmRun - 2, 0);
            }
        }
    }

    if (susSwitchRemaining > 0)
        --susSwitchRemaining;
    else
        susSwitching = false;

    const float targetHard = (susActive && susHard) ? 1.0f : 0.0f;
    const float targetSoft = (susActive && !susHard) ? 1.0f : 0.0f;
    const float up = susSwitching ? susSwitchCoeff : (1.0f - h) * percRiseCoeff + h * susRiseCoeff;
    const float down = susSwitching ? susSwitchCoeff : (1.0f - h) * percFallCoeff + h * susFallCoeff;
    susHardValue = smoothToward (susHardValue, targetHard, susHardValue < targetHard ? up : down);
    susSoftValue = smoothToward (susSoftValue, targetSoft, susSoftValue < targetSoft ? up : down);
    writeSustainedBytes (susHardValue, susSoftValue, i, hard, soft);
}
