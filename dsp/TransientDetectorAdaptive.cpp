// The Adaptive classifier of TransientDetector: percussiveness features (crest factor, attack
// time, energy decay, zero-crossing rate) drive a blend between the Percussive classifier,
// the Sustained classifier and a mixed one.
#include "dsp/TransientDetector.h"

#include <algorithm>
#include <cmath>

void TransientDetector::classifyAdaptive (int i, bool warm, float x, float la, float lb,
                                          const BlockLevels& lv, uint8_t* hard, uint8_t* soft)
{
    const float a = std::abs (x);

    // Statistics, every sample.
    if (!absHistory.empty())
    {
        absHistory[(size_t)absHistoryPos] = a;
        absHistoryPos = (absHistoryPos + 1) % (int)absHistory.size();
    }
    peakEnv = a > peakEnv ? 0.9f * peakEnv + 0.1f * a : 0.9999f * peakEnv;
    sumSquares += x * x;
    ++sumCount;
    if ((x > 0.0f && lastSample <= 0.0f) || (x < 0.0f && lastSample >= 0.0f))
        ++zeroCrossings;
    lastSample = x;

    const float p = a > fastPeak ? (fastPeak + a) * 0.5f : 0.99f * fastPeak;
    const float q = 1.05f * fastPeak;
    fastPeak = p;

    if (!attackActive && p > q && a > 1.5f * rmsLevel)
    {
        attackActive = true;
        attackStartLevel = a;
        attackStartSample = statCount;
    }
    else if (attackActive)
    {
        const int64_t n = statCount - attackStartSample;
        if (a >= 4.0f * rmsLevel || (p <= q && n >= 3) || n > (int64_t)(0.05f * adaptiveSampleRate))
        {
            if (n > 0)
                lastAttackMs = std::clamp ((float)n * 1000.0f / adaptiveSampleRate, 0.5f, 50.0f);
            attackActive = false;
        }
        else if (a < 0.3f * attackStartLevel)
        {
            attackActive = false;
        }
    }
    ++statCount;

    // Feature update, every featurePeriod samples.
    if (statCount % featurePeriod == 0)
    {
        const int count = sumCount;
        const float rms = count > 0 ? std::sqrt (sumSquares / (float)count) : 0.0f;
        rmsLevel = 0.1f * rms + 0.9f * rmsLevel;
        if (rmsLevel > 1.0e-10f)
        {
            const float crest = peakEnv / rmsLevel;
            crestScore = 0.95f * crestScore + (crest < 1.0f ? 0.05f : 0.05f * std::min (crest, 20.0f));
        }
        const float seconds = (float)count / adaptiveSampleRate;
        if (seconds > 0.0f)
            zeroCrossRate = 0.9f * zeroCrossRate + 0.1f * (float)zeroCrossings / seconds;
        sumSquares = 0.0f;
        sumCount = 0;
        zeroCrossings = 0;

        attackAvgMs = 0.95f * attackAvgMs + 0.05f * lastAttackMs;

        const int len = (int)absHistory.size();
        if (len >= 11)
        {
            const int fifth = len / 5;
            const int newestFrom = (4 * len) / 5;
            float e1 = 0.0f, e2 = 0.0f;
            for (int k = 0; k < fifth; ++k)
            {
                const float v = absHistory[(size_t)((absHistoryPos + k) % len)];
                e1 += v * v;
            }
            for (int k = newestFrom; k < len; ++k)
            {
                const float v = absHistory[(size_t)((absHistoryPos + k) % len)];
                e2 += v * v;
            }
            if (e1 > 1.0e-10f)
                tailRatio = 0.9f * tailRatio + 0.1f * std::clamp (e2 / e1, 0.0f, 2.0f);
        }

        const float s1 = 0.4f * std::clamp (0.2f * crestScore - 0.6f, 0.0f, 1.0f);
        const float s2 = 0.35f * std::clamp (1.25f - attackAvgMs / 12.0f, 0.0f, 1.0f);
        const float s3 = 0.15f * (1.0f - std::min (1.0f, 1.5f * tailRatio));
        const float s4 = 0.1f * std::min (1.0f, 0.000125f * zeroCrossRate);
        float score = s1 + s2 + s3 + s4;

        const float jump = crestScore - prevCrest;
        prevCrest = crestScore;
        if (crestScore > 6.0f && jump > 2.0f && lastAttackMs < 10.0f)
        {
            scoreHoldRemaining = scoreHoldLength;
            percScore = std::max (0.7f, percScore);
        }
        if (scoreHoldRemaining > 0)
        {
            scoreHoldRemaining = std::max (scoreHoldRemaining - featurePeriod, 0);
            if (scoreHoldRemaining > 0)
                score = std::max (0.6f, score);
        }
        if (rmsLevel >= 0.002f)
        {
            const float c = score > percScore ? scoreRiseCoeff : scoreFallCoeff;
            percScore = (percScore - score) * c + score;
        }
    }

    // Blend decision, every decisionPeriod samples.
    if (++decisionCount >= decisionPeriod)
    {
        decisionCount = 0;
        const float v = (1.0f - 0.4f * biasWeight) * percScore + 0.2f * biasWeight;
        const float target = v > 0.55f ? 0.0f : (v < 0.45f ? 1.0f : (percScore < 0.5f ? 0.6f : 0.4f));
        const float c = adaptiveBlend <= target ? blendTowardSusCoeff : blendTowardPercCoeff;
        adaptiveBlend = (adaptiveBlend - target) * c + target;
    }

    // A detection level above threshold B holds the percussive sub-state for 300 ms.
    if (levelHold > 0)
        --levelHold;
    if (std::max (la, lb) > lv.thresholdB)
    {
        levelHold = (int)(0.3f * adaptiveSampleRate);
        adaptiveBlend = 0.0f;
        percScore = 1.0f;
        scoreHoldRemaining = scoreHoldLength;
    }
    float h = adaptiveBlend;
    if (levelHold > 0)
    {
        adaptiveBlend = 0.0f;
        h = 0.0f;
    }

    const int next = h < 0.3f ? 0 : (h > 0.7f ? 1 : 2);
    if (next != subState && subState >= 0)
    {
        if (subState == 0)
        {
            if (percHardValue > percSoftValue)
                susHardValue = 1.0f, susSoftValue = 0.0f;
            else if (percHardValue < percSoftValue)
                susHardValue = 0.0f, susSoftValue = 1.0f;
            else
                susHardValue = percHardValue, susSoftValue = percSoftValue;
            resetPercussiveState (true);
        }
        else if (next == 0)
        {
            if (susHardValue > susSoftValue)
                percHardValue = 1.0f, percSoftValue = 0.0f;
            else if (susHardValue < susSoftValue)
                percHardValue = 0.0f, percSoftValue = 1.0f;
            else
                percHardValue = susHardValue, percSoftValue = susSoftValue;
            resetSustainedEventState();
        }
    }
    subState = next;

    if (next == 0)
        runPercussiveDirect (i, warm, la, lb, lv, hard, soft);
    else if (next == 1)
        classifySustained (i, la, lb, lv, hard, soft);
    else
        classifyMixed (i, h, la, lb, lv, hard, soft);
}
