// The Adaptive classifier of TransientDetector: percussiveness features (crest factor, attack
// time, energy decay, zero-crossing rate) drive a blend between the Percussive classifier,
// the Sustained classifier and a mixed one.
#include "dsp/TransientDetector.h"

#include <algorithm>
#include <cmath>

// Runs once per sample in four stages: it updates the running statistics, recomputes the features
// and the percussiveness score every featurePeriod samples, moves adaptiveBlend every
// decisionPeriod samples, and then picks a sub-state and hands the sample to the percussive,
// sustained or mixed classifier.
void TransientDetector::classifyAdaptive (int i, bool warm, float x, float la, float lb,
                                          const BlockLevels& lv, uint8_t* hard, uint8_t* soft)
{
    const float a = std::abs (x);

    // Statistics, every sample.
    if (!absHistory.empty())
    {
        absHistory[(size_t)adapt.absHistoryPos] = a;
        // After the write, absHistoryPos points at the oldest entry of the ring, and the decay
        // measure below relies on that.
        adapt.absHistoryPos = (adapt.absHistoryPos + 1) % (int)absHistory.size();
    }
    // The peak envelope moves 10% of the way toward a louder sample and otherwise decays by 0.9999
    // per sample.
    adapt.peakEnv = a > adapt.peakEnv ? 0.9f * adapt.peakEnv + 0.1f * a : 0.9999f * adapt.peakEnv;
    adapt.sumSquares += x * x;
    ++adapt.sumCount;
    // A sign change counts as a crossing. A sample of exactly zero is not counted, but the next
    // nonzero sample after it is.
    if ((x > 0.0f && adapt.lastSample <= 0.0f) || (x < 0.0f && adapt.lastSample >= 0.0f))
        ++adapt.zeroCrossings;
    adapt.lastSample = x;

    // When a exceeds the old fastPeak, p is their average, so p > q (5% above the old peak) needs
    // a > 1.1 times the old peak. For example, old 1.0 and a 1.2 give p 1.1 and q 1.05.
    const float p = a > adapt.fastPeak ? (adapt.fastPeak + a) * 0.5f : 0.99f * adapt.fastPeak;
    const float q = 1.05f * adapt.fastPeak;
    adapt.fastPeak = p;

    // An attack starts on a rising peak that is also 1.5 times the smoothed RMS.
    if (!adapt.attackActive && p > q && a > 1.5f * adapt.rmsLevel)
    {
        adapt.attackActive = true;
        adapt.attackStartLevel = a;
        adapt.attackStartSample = adapt.statCount;
    }
    else if (adapt.attackActive)
    {
        const int64_t n = adapt.statCount - adapt.attackStartSample;
        // An attack ends when the level reaches four times the RMS, when the peak stops rising
        // after at least 3 samples, or after 50 ms (2400 samples at 48 kHz).
        if (a >= 4.0f * adapt.rmsLevel || (p <= q && n >= 3) || n > (int64_t)(0.05f * adaptTiming.sampleRate))
        {
            if (n > 0)
                adapt.lastAttackMs = std::clamp ((float)n * 1000.0f / adaptTiming.sampleRate, 0.5f, 50.0f);
            adapt.attackActive = false;
        }
        else if (a < 0.3f * adapt.attackStartLevel)
        {
            adapt.attackActive = false;
        }
    }
    // The counter advances after the attack logic, so attackStartSample is the index of the sample
    // that started the attack.
    ++adapt.statCount;

    // Feature update, every adaptTiming.featurePeriod samples.
    if (adapt.statCount % adaptTiming.featurePeriod == 0)
    {
        const int count = adapt.sumCount;
        const float rms = count > 0 ? std::sqrt (adapt.sumSquares / (float)count) : 0.0f;
        adapt.rmsLevel = 0.1f * rms + 0.9f * adapt.rmsLevel;
        if (adapt.rmsLevel > 1.0e-10f)
        {
            // crestScore moves 5% toward the crest factor clamped to at most 20. A crest below 1
            // counts as 1.
            const float crest = adapt.peakEnv / adapt.rmsLevel;
            adapt.crestScore =
                0.95f * adapt.crestScore + (crest < 1.0f ? 0.05f : 0.05f * std::min (crest, 20.0f));
        }
        const float seconds = (float)count / adaptTiming.sampleRate;
        if (seconds > 0.0f)
            adapt.zeroCrossRate = 0.9f * adapt.zeroCrossRate + 0.1f * (float)adapt.zeroCrossings / seconds;
        adapt.sumSquares = 0.0f;
        adapt.sumCount = 0;
        adapt.zeroCrossings = 0;

        adapt.attackAvgMs = 0.95f * adapt.attackAvgMs + 0.05f * adapt.lastAttackMs;

        const int len = (int)absHistory.size();
        // After the ring write, k = 0 is the oldest entry, so e1 is the energy of the oldest fifth
        // and e2 that of the newest fifth. With len 100 these are entries 0–19 and 80–99. A low
        // ratio means the signal decayed.
        if (len >= 11)
        {
            const int fifth = len / 5;
            const int newestFrom = (4 * len) / 5;
            float e1 = 0.0f, e2 = 0.0f;
            for (int k = 0; k < fifth; ++k)
            {
                const float v = absHistory[(size_t)((adapt.absHistoryPos + k) % len)];
                e1 += v * v;
            }
            for (int k = newestFrom; k < len; ++k)
            {
                const float v = absHistory[(size_t)((adapt.absHistoryPos + k) % len)];
                e2 += v * v;
            }
            if (e1 > 1.0e-10f)
                adapt.tailRatio = 0.9f * adapt.tailRatio + 0.1f * std::clamp (e2 / e1, 0.0f, 2.0f);
        }

        // The weights sum to 1. Crest gives full weight at crestScore 8 and none at 3, attack full
        // at 3 ms and none at 15 ms, decay full at tailRatio 0 and none from 2/3 up, and
        // zero-crossing rate full at 8000 crossings per second.
        const float s1 = 0.4f * std::clamp (0.2f * adapt.crestScore - 0.6f, 0.0f, 1.0f);
        const float s2 = 0.35f * std::clamp (1.25f - adapt.attackAvgMs / 12.0f, 0.0f, 1.0f);
        const float s3 = 0.15f * (1.0f - std::min (1.0f, 1.5f * adapt.tailRatio));
        const float s4 = 0.1f * std::min (1.0f, 0.000125f * adapt.zeroCrossRate);
        float score = s1 + s2 + s3 + s4;

        const float jump = adapt.crestScore - adapt.prevCrest;
        adapt.prevCrest = adapt.crestScore;
        // A sudden crest jump with a short last attack starts a score hold and lifts percScore to
        // at least 0.7.
        if (adapt.crestScore > 6.0f && jump > 2.0f && adapt.lastAttackMs < 10.0f)
        {
            adapt.scoreHoldRemaining = adaptTiming.scoreHoldLength;
            adapt.percScore = std::max (0.7f, adapt.percScore);
        }
        if (adapt.scoreHoldRemaining > 0)
        {
            // The hold counts down in samples, one featurePeriod per update, and floors the score
            // at 0.6 while any of it remains.
            adapt.scoreHoldRemaining = std::max (adapt.scoreHoldRemaining - adaptTiming.featurePeriod, 0);
            if (adapt.scoreHoldRemaining > 0)
                score = std::max (0.6f, score);
        }
        // Below an RMS of 0.002 the score is frozen, so quiet passages keep the last
        // classification.
        if (adapt.rmsLevel >= 0.002f)
        {
            const float c = score > adapt.percScore ? adaptTiming.scoreRiseCoeff : adaptTiming.scoreFallCoeff;
            adapt.percScore = (adapt.percScore - score) * c + score;
        }
    }

    // Blend decision, every adaptTiming.decisionPeriod samples.
    if (++adapt.decisionCount >= adaptTiming.decisionPeriod)
    {
        adapt.decisionCount = 0;
        // With biasWeight 0, v equals percScore. With biasWeight 1, v is 0.6·percScore + 0.2.
        const float v =
            (1.0f - 0.4f * adaptTiming.biasWeight) * adapt.percScore + 0.2f * adaptTiming.biasWeight;
        // Target 0 is percussive and 1 is sustained. Between 0.45 and 0.55 the target is mixed, at
        // 0.4 or 0.6 depending on which side of 0.5 percScore is.
        const float target = v > 0.55f ? 0.0f : (v < 0.45f ? 1.0f : (adapt.percScore < 0.5f ? 0.6f : 0.4f));
        const float c =
            adaptiveBlend <= target ? adaptTiming.blendTowardSusCoeff : adaptTiming.blendTowardPercCoeff;
        adaptiveBlend = (adaptiveBlend - target) * c + target;
    }

    // A detection level above threshold B holds the percussive sub-state for 300 ms.
    if (levelHold > 0)
        --levelHold;
    if (std::max (la, lb) > lv.thresholdB)
    {
        // At 48 kHz the hold is 14400 samples. The level also resets the blend and the score to
        // fully percussive.
        levelHold = (int)(0.3f * adaptTiming.sampleRate);
        adaptiveBlend = 0.0f;
        adapt.percScore = 1.0f;
        adapt.scoreHoldRemaining = adaptTiming.scoreHoldLength;
    }
    float h = adaptiveBlend;
    if (levelHold > 0)
    {
        adaptiveBlend = 0.0f;
        h = 0.0f;
    }

    // A blend below 0.3 selects percussive, above 0.7 sustained, and anything between selects
    // mixed.
    const int next = h < 0.3f ? 0 : (h > 0.7f ? 1 : 2);
    // A negative subState skips the hand-over. Only changes out of or into the percussive
    // sub-state transfer values, and a change between sustained and mixed transfers nothing.
    if (next != adapt.subState && adapt.subState >= 0)
    {
        if (adapt.subState == 0)
        {
            // The larger of the two class values becomes a full value in the new classifier, so an
            // event in progress continues across the switch.
            if (perc.hardValue > perc.softValue)
                sus.hardValue = 1.0f, sus.softValue = 0.0f;
            else if (perc.hardValue < perc.softValue)
                sus.hardValue = 0.0f, sus.softValue = 1.0f;
            else
                sus.hardValue = perc.hardValue, sus.softValue = perc.softValue;
            resetPercussiveState (true);
        }
        else if (next == 0)
        {
            if (sus.hardValue > sus.softValue)
                perc.hardValue = 1.0f, perc.softValue = 0.0f;
            else if (sus.hardValue < sus.softValue)
                perc.hardValue = 0.0f, perc.softValue = 1.0f;
            else
                perc.hardValue = sus.hardValue, perc.softValue = sus.softValue;
            resetSustainedEventState();
        }
    }
    adapt.subState = next;

    if (next == 0)
        runPercussiveDirect (i, warm, la, lb, lv, hard, soft);
    else if (next == 1)
        classifySustained (i, la, lb, lv, hard, soft);
    else
        classifyMixed (i, h, la, lb, lv, hard, soft);
}
