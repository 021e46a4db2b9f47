// The Percussive classifier of TransientDetector: hard and soft events for drums and hits,
// decided from the envelopes, the onset measure and the detection levels, in a direct variant
// and in a lookahead variant that marks an onset's pre-roll before it leaves the delay.
#include "dsp/DetectorMath.h"
#include "dsp/TransientDetector.h"
#include "dsp/TransientDetectorStep.h"

#include <algorithm>
#include <cmath>

using namespace detector_math;

// Decides per sample whether a percussive event starts, upgrades, continues or ends, and returns
// the hard and soft targets. The lookahead variant also marks ring slots, and the shortcuts
// variant skips onset tests when `strong` is false.
template <bool lookahead, bool shortcuts>
TransientDetector::PercTargets TransientDetector::percussiveCore (bool warm, float x, float la, float lb,
                                                                  const BlockLevels& lv)
{
    const float e = env.fast, s = env.slow, d = env.diff, f = env.noiseFloor;
    const float ta = lv.thresholdA, tb = lv.thresholdB, sa = lv.sensitivityA, sb = lv.sensitivityB;

    const float r = env.fastSlowRatio;
    // The ratio hold starts only when none is running, and recentRatio is already true on the
    // sample that starts it.
    if (perc.event.ratioHold == 0 && r > 1.15f)
        perc.event.ratioHold = percTiming.ratioHoldLength;
    const bool recentRatio = perc.event.ratioHold > 0;
    if (perc.event.ratioHold > 0)
        --perc.event.ratioHold;

    // The gate sits 5% above the noise floor plus a small offset; a floor of 0 gives 0.00105.
    const float g = 1.05f * f + 0.00105f;
    const float mA = std::max ({e, d, la});
    const float mB = std::max ({e, d, lb});
    const float gA = std::max (g, ta);
    const float gB = std::max (g, tb);
    const bool strong = s > 1.3f * g || (recentRatio && std::max (mA, mB) > 1.6f * g);
    const bool rise = e - s > 0.15f * f + 0.00015f;
    const bool risingOnset = s > g && r > 1.15f && rise;

    // Every trigger needs `strong` (the warm-up's own triggers below excepted); on most samples of
    // real material it is false, and the onset tests can be skipped.
    bool onsetHit = false, strongOnset = false, hardCand = false, softCand = false;
    if (!shortcuts || strong)
    {
        // Every use of these four flags is combined with `strong`, so skipping them when it is
        // false changes no result outside the warm-up override.
        const bool fluxOK = onset.onsetFlux > (f + 0.001f) * onsetFluxFactor;
        const bool sharpOnset = s > g && rise && r > 1.35f;
        onsetHit = (onset.onsetRatio > 0.1f && fluxOK) || risingOnset;
        strongOnset = (onset.onsetRatio > 0.15f && fluxOK) || sharpOnset;
        hardCand = mA > gA && d > sa && strong;
        softCand = mB > gB && d > sb && strong;
    }

    if (!lookahead && warm)
    {
        // During warm-up the direct variant triggers on half the thresholds, with hard taking
        // precedence.
        if (la > 0.5f * ta)
        {
            onsetHit = true;
            hardCand = true;
        }
        else if (lb > 0.5f * tb && !hardCand)
        {
            softCand = true;
            strongOnset = true;
        }
    }

    bool windowTrig = false, isCand = false, pending = false;
    if (lookahead)
    {
        const int L = lookaheadSamples;
        const float level = levelRing[(size_t)ringPos];
        smoothedAbs = 0.95f * smoothedAbs + 0.05f * std::abs (x);

        float recent;
        if (L >= 3)
        {
            // For L ≥ 3, recent is the larger of the level one sample back and a window maximum
            // fed through a two-sample delay. For shorter L it is the next ring slot, the oldest
            // stored level.
            window.push (levelDelay2);
            recent = std::max (levelDelay1, window.maximum());
            levelDelay2 = levelDelay1;
            levelDelay1 = level;
        }
        else
        {
            recent = levelRing[(size_t)((ringPos + 1) % L)];
        }

        const bool candidate = level > 1.2f * smoothedAbs ||
                               level > env.valley + std::max (0.1f * (env.peak - env.valley), 0.3f) ||
                               (s > 0.001f && r > 1.15f);
        if (candidate)
        {
            // A candidate counts only if the recent level is at least 60% of the current one.
            isCand = recent > 0.6f * level;
            windowTrig = mA > gA && strong && isCand;
            perc.event.candidateRun = isCand ? perc.event.candidateRun + 1 : 0;
        }
        else
        {
            perc.event.candidateRun = 0;
        }

        // A candidate is pending for at most the smaller of 7 ms (336 samples at 48 kHz) and
        // minCandidateRun samples of its run.
        pending = isCand && perc.event.candidateRun <= std::min ((int)(0.007f * sampleRate), minCandidateRun);
        if (perc.event.candidateStart != -1)
            ++candidateAge;
        if (isCand && perc.event.candidateStart == -1)
        {
            perc.event.candidateStart = ringPos;
            candidateAge = 0;
        }

        // A strong pending candidate or a window trigger marks the candidate's already delayed
        // slots as hard.
        if (((pending && mA > gA && strong) || windowTrig) && perc.event.candidateStart != -1)
            backfillCandidate();
    }

    const bool hardTrig = hardCand || (mA > gA && strong && onsetHit) || windowTrig;

    // The arm hold starts only when none is running. While it lasts, a soft trigger is dropped if
    // a hard trigger fires on the same sample.
    if ((risingOnset || la > 0.7f * ta || d > sa || hardTrig) && perc.event.armHold == 0)
        perc.event.armHold = percTiming.armLength;

    bool softTrig = softCand || (!hardCand && strongOnset && strong && mB > gB);
    if (perc.event.armHold > 0)
    {
        --perc.event.armHold;
        softTrig = softTrig && !hardTrig;
    }

    // A level above threshold A, or a diff above sa, refreshes the hard-proximity window, which
    // suppresses soft triggers that coincide with hard ones.
    if (la > ta || d > sa)
    {
        perc.event.hardProximity = percTiming.proximityLength;
        softTrig = softTrig && !hardTrig;
    }
    else if (perc.event.hardProximity > 0)
    {
        if (--perc.event.hardProximity > 0)
            softTrig = softTrig && !hardTrig;
    }

    bool softMayStart = true;
    // In the refractory period after a hard event, soft needs a rising onset and a slow envelope
    // above 1.6 times the gate. Otherwise no soft event may start.
    if (perc.event.refractory > 0)
    {
        if (r > 1.15f && rise && s > g && s < e && softTrig)
            softTrig = s > 1.6f * g;
        else
            softMayStart = false;
    }

    if (perc.event.retriggerBlock > 0)
        --perc.event.retriggerBlock;
    if (perc.event.refractory > 0)
        --perc.event.refractory;

    if (!perc.event.active)
    {
        const bool softStarts = softTrig && softMayStart;
        // The retrigger block is overridden by a window trigger when looking ahead, or by warm-up
        // when running direct.
        const bool startAllowed = perc.event.retriggerBlock == 0 || (lookahead ? windowTrig : warm);
        if ((hardTrig || softStarts) && startAllowed)
        {
            // If both fire, the event is hard when threshold B is at least threshold A.
            const bool asHard = (hardTrig && softStarts) ? tb >= ta : hardTrig;
            if (lookahead && asHard && perc.event.candidateStart != -1)
                backfillCandidate();
            perc.event.active = true;
            perc.event.hard = asHard;
            perc.event.minHardRemaining = percTiming.minHardLength;
            perc.event.minEventRemaining = percTiming.minEventLength;
            perc.event.retriggerBlock = percTiming.retriggerLength;
            perc.event.minLowRemaining = percTiming.minLowLength;
            return asHard ? PercTargets{1.0f, 0.0f} : PercTargets{0.0f, 1.0f};
        }
        // Without a candidate on this sample, the lookahead variant forgets the candidate's start.
        if (lookahead && !isCand)
            perc.event.candidateStart = -1;
        return {0.0f, 0.0f};
    }

    // The upgrade lock lasts 5 ms, at least one sample (240 samples at 48 kHz), so a soft event
    // becomes hard at most once per lock.
    if (perc.event.upgradeLockRemaining > 0 && --perc.event.upgradeLockRemaining == 0)
        perc.event.upgradeLock = false;

    if (hardTrig && !perc.event.hard && !perc.event.upgradeLock)
    {
        if (lookahead && perc.event.candidateStart != -1)
            backfillCandidate();
        perc.event.hard = true;
        perc.event.upgradeLockRemaining = std::max ((int)(5.0f * 0.001f * sampleRate), 1);
        perc.event.upgradeLock = true;
        perc.event.minHardRemaining = percTiming.minHardLength;
    }

    if (perc.event.minHardRemaining > 0)
        --perc.event.minHardRemaining;
    if (perc.event.minLowRemaining > 0)
        --perc.event.minLowRemaining;
    const bool lowExpired = perc.event.minLowRemaining <= 0;

    // The end test compares diff with 80% of the sensitivity of the event's own class.
    const bool low = perc.event.hard ? d < 0.8f * sa : d < 0.8f * sb;
    if (perc.event.minEventRemaining > 0)
        --perc.event.minEventRemaining;
    perc.event.lowRun = low ? perc.event.lowRun + 1 : 0;

    // An event ends only after endLength low samples, once all minimum lengths have run out and,
    // when looking ahead, no candidate is pending.
    if (perc.event.lowRun >= percTiming.endLength && perc.event.minHardRemaining == 0 &&
        perc.event.minEventRemaining == 0 && lowExpired && !(lookahead && pending))
    {
        const bool wasHard = perc.event.hard;
        perc.event.active = perc.event.hard = false;
        // Only hard events start a refractory period.
        if (wasHard)
            perc.event.refractory = percTiming.refractoryLength;
        if (lookahead)
        {
            perc.event.candidateStart = -1;
            perc.event.candidateRun = 0;
        }
        return {0.0f, 0.0f};
    }

    return perc.event.hard ? PercTargets{1.0f, 0.0f} : PercTargets{0.0f, 1.0f};
}

void TransientDetector::backfillCandidate()
{
    // Only the candidate's own, not yet released slots: the slot at ringPos is released on this
    // very sample and belongs to the sample L earlier; this sample's own slot is written after.
    const int L = lookaheadSamples;
    // With L 64 and candidateAge 10, slots ringPos−1 through ringPos−10 are marked. The cap of L−1
    // keeps the released slot at ringPos out of the loop.
    const int count = std::min (candidateAge, L - 1);
    for (int j = 1; j <= count; ++j)
    {
        const auto pos = (size_t)((ringPos - j + L) % L);
        hardRing[pos] = 1;
        softRing[pos] = 0;
    }
    perc.event.candidateStart = -1;
}

void TransientDetector::runPercussiveDirect (int i, bool warm, float la, float lb, const BlockLevels& lv,
                                             uint8_t* hard, uint8_t* soft)
{
    // x is passed as 0 because only the lookahead variant reads it.
    const auto t = percussiveShortcuts ? percussiveCore<false, true> (warm, 0.0f, la, lb, lv)
                                       : percussiveCore<false, false> (warm, 0.0f, la, lb, lv);
    perc.hardValue = smoothToward (perc.hardValue, t.hard,
                                   perc.hardValue < t.hard ? percTiming.riseCoeff : percTiming.fallCoeff);
    perc.softValue = smoothToward (perc.softValue, t.soft,
                                   perc.softValue < t.soft ? percTiming.riseCoeff : percTiming.fallCoeff);

    bool h, sft;
    // During warm-up the masks come straight from the detection levels instead of the smoothed
    // class values.
    if (warm)
    {
        h = la > lv.thresholdA;
        sft = lb > lv.thresholdB && !h;
    }
    else
    {
        h = perc.hardValue > 0.25f;
        sft = perc.softValue > 0.25f && !h;
    }
    hard[i] = h ? 1 : 0;
    soft[i] = sft ? 1 : 0;
}

template <bool shortcuts>
void TransientDetector::stepPercussiveLookahead (int i, float x, float la, float lb, const BlockLevels& lv,
                                                 uint8_t* hard, uint8_t* soft)
{
    // The returned targets are unused here. The released mask comes from the ring, and the event
    // state is written into the ring below.
    percussiveCore<true, shortcuts> (false, x, la, lb, lv);

    // This slot holds the state written L samples ago. It is read before being overwritten, which
    // makes the delay exactly L samples.
    const auto pos = (size_t)ringPos;
    const uint8_t dh = hardRing[pos];
    const uint8_t ds = softRing[pos];

    // Nothing released now or on the last sample and both class values at rest: they stay zero.
    const bool atRest = shortcuts && (dh | ds | lastReleasedHard | lastReleasedSoft) == 0 &&
                        perc.hardValue == 0.0f && perc.softValue == 0.0f;
    if (!atRest)
    {
        // A released event jumps to full value on its first byte, so the mask starts on the
        // aligned sample instead of lagging it by the smoothing time.
        const float th = dh != 0 ? 1.0f : 0.0f;
        const float ts = ds != 0 ? 1.0f : 0.0f;
        if (dh != 0 && lastReleasedHard == 0)
            perc.hardValue = 1.0f;
        else
            perc.hardValue = smoothToward (perc.hardValue, th,
                                           perc.hardValue < th ? percTiming.riseCoeff : percTiming.fallCoeff);
        if (ds != 0 && lastReleasedSoft == 0)
            perc.softValue = 1.0f;
        else
            perc.softValue = smoothToward (perc.softValue, ts,
                                           perc.softValue < ts ? percTiming.riseCoeff : percTiming.fallCoeff);
        lastReleasedHard = dh;
        lastReleasedSoft = ds;
    }

    const bool h = perc.hardValue > 0.25f;
    hard[i] = h ? 1 : 0;
    soft[i] = (perc.softValue > 0.25f && !h) ? 1 : 0;

    // Written after the read, this state is released L samples later unless backfillCandidate
    // rewrites it first.
    hardRing[pos] = (perc.event.active && perc.event.hard) ? 1 : 0;
    softRing[pos] = (perc.event.active && !perc.event.hard) ? 1 : 0;
    if (++ringPos >= lookaheadSamples)
        ringPos = 0;
}

template <bool shortcuts>
void TransientDetector::runPercussiveLookaheadChunk (int start, int len, const BlockLevels& lv, uint8_t* hard,
                                                     uint8_t* soft)
{
    for (int j = 0; j < len; ++j)
    {
        const auto k = (size_t)j;
        // The onset values for sample j are loaded into `onset` before analyseSample(j) and the
        // step read them.
        onset.onsetFlux = onsetFluxChunk[k];
        onset.onsetRatio = onsetRatioChunk[k];
        analyseSample (j);
        stepPercussiveLookahead<shortcuts> (start + j, monoChunk[k], levelAChunk[k], levelBChunk[k], lv, hard,
                                            soft);
    }
}

// The shortcut choice is made once per chunk rather than once per sample.
void TransientDetector::runPercussiveLookahead (int start, int len, const BlockLevels& lv, uint8_t* hard,
                                                uint8_t* soft)
{
    // One loop over the chunk in this file, so the whole per-sample step inlines into it.
    if (percussiveShortcuts)
        runPercussiveLookaheadChunk<true> (start, len, lv, hard, soft);
    else
        runPercussiveLookaheadChunk<false> (start, len, lv, hard, soft);
}
