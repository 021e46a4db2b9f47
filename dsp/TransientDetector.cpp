/*
 * Decides for each sample of a block whether it lies in a hard transient, a soft transient or
 * neither, and writes the two byte masks. processBlock runs beginBlock first (warm-up count,
 * seeding from the first block's level, threshold glide, lookahead), then the level source, then
 * selectMode. Each chunk of up to kChunkSize samples then forms the mono input, onset values,
 * detection levels and envelopes before the per-sample classifier of the current mode runs. With
 * lookahead, decisions pass through rings that delay them by lookaheadSamples. Finally applyHold
 * stretches the masks. Rings, thresholds, warm-up and hold counters persist across blocks.
 */
#include "dsp/TransientDetector.h"

#include "dsp/DetectorMath.h"
#include "dsp/TransientDetectorStep.h"
#include "params/ParameterTable.h"

#include <algorithm>
#include <cmath>

using namespace detector_math;

namespace
{
/** The rate a detector runs at: a meaningless one falls back to 44.1 kHz. */
float usableRate (double rate)
{
    // A NaN, infinite, zero or negative rate falls back, so rate 0 gives 44100.
    return (float)(std::isfinite (rate) && rate > 0.0 ? rate : 44100.0);
}

/** The largest lookahead, 100 ms, in samples at a detector's rate. */
int maxLookaheadAt (float rate)
{
    // At 48000 Hz this gives 4800 samples.
    return (int)std::lround (0.1 * (double)rate);
}
} // namespace

TransientDetector::TransientDetector (double rate) : sampleRate (usableRate (rate))
{
    // Room for the largest lookahead (100 ms) at this rate, so no lookahead change allocates.
    maxLookaheadSamples = maxLookaheadAt (sampleRate);
    // Reserving at least maxLookaheadSamples + 1 means later assign calls in setLookahead stay
    // within capacity.
    const int ringCapacity = std::max (20000, maxLookaheadSamples + 1);
    hardRing.reserve ((size_t)ringCapacity);
    softRing.reserve ((size_t)ringCapacity);
    levelRing.reserve ((size_t)ringCapacity);
    window.reserve (std::max (20001, maxLookaheadSamples + 1));

    // A 3 ms time constant (1 / 333.333 s); at 48000 Hz exp(-0.006944) ≈ 0.99308. The cap keeps
    // the coefficient below 1. The diff attack starts from this same 3 ms value, matching the
    // initial attackMs of 3.
    thresholdCoeff = std::min (std::exp (-333.333f / sampleRate), 0.999999f);
    env.diffAttackCoeff = thresholdCoeff;
    // 66.6667 per second is a 15 ms time constant, matching the initial releaseMs.
    env.diffReleaseCoeff = std::min (std::exp (-66.6667f / sampleRate), 0.999999f);
    env.fastCoeff = coefficientForMs (2.0f);
    env.slowCoeff = coefficientForMs (50.0f);
    env.followFastCoeff = coefficientForMs (20.0f);
    env.followSlowCoeff = coefficientForMs (100.0f);
    env.floorRiseCoeff = coefficientForMs (1200.0f);
    env.floorFallCoeff = coefficientForMs (80.0f);
    percTiming.riseCoeff = coefficientForMs (3.0f);
    percTiming.fallCoeff = coefficientForMs (3.0f);
    // 0.375 ms in samples, at least 1; at 48000 Hz this is 18.
    env.adaptPeriod = std::max ((int)std::lround (0.000375 * (double)sampleRate), 1);

    // ms is samples per millisecond. At 48000 Hz (48) the lengths come out as ratioHold 240, arm
    // 144, proximity 336, minLow 96, refractory 480, minHard 240, minEvent 720, retrigger 1200 and
    // end 384.
    const float ms = 0.001f * sampleRate;
    percTiming.ratioHoldLength = (int)(5.0f * ms);
    percTiming.armLength = std::max ((int)(0.003f * sampleRate), 1);
    percTiming.proximityLength = std::max ((int)(0.007f * sampleRate), 1);
    percTiming.minLowLength = std::max ((int)(0.002f * sampleRate), 1);
    percTiming.refractoryLength = std::max ((int)(10.0f * ms), 1);
    percTiming.minHardLength = (int)(5.0f * ms);
    percTiming.minEventLength = (int)(15.0f * ms);
    percTiming.retriggerLength = (int)(25.0f * ms);
    percTiming.endLength = std::max ((int)(0.008f * sampleRate), 2);

    // lookaheadSamples is still 0 here, so this always takes the non-zero branch and fills the
    // rings (480 slots at 48000 Hz).
    setLookahead (10.0f);
    prepare();

    // 150 ms of slow-envelope history, clamped to 32…1024 entries: at 44100 Hz 6615 becomes 1024,
    // and at 100 Hz 15 becomes 32.
    env.slowHistory.assign ((size_t)std::clamp ((int)std::lround (0.15 * (double)sampleRate), 32, 1024),
                            0.0f);
    onset.prepare (sampleRate);
}

float TransientDetector::coefficientForMs (float ms) const
{
    // Times under 0.2 ms, negatives included, use 0.2 ms, and times over 2000 ms use 2000. For
    // example, 2 ms at 48000 Hz gives exp(-1/96) ≈ 0.98964.
    const float s = ms < 0.2f ? 0.0002f : std::min (ms, 2000.0f) * 0.001f;
    return std::min (std::exp (-1.0f / (s * sampleRate)), 0.999999f);
}

void TransientDetector::setDetectionLevelSource (std::unique_ptr<DetectionLevelSource> source)
{
    levelSource = std::move (source);
}

int TransientDetector::lookaheadSamplesFor (float ms, double rate)
{
    // The same rate fallback as the constructor, so the latency reported before a detector exists
    // matches the one it will use.
    const float sr = usableRate (rate);
    // A non-finite time means no lookahead; otherwise 0…100 ms, so 10 ms at 44100 Hz gives 441.
    const float m = std::isfinite (ms) ? std::clamp (ms, 0.0f, 100.0f) : 0.0f;
    return std::min ((int)std::lround ((double)m * 0.001 * (double)sr), maxLookaheadAt (sr));
}

void TransientDetector::setLookahead (float ms)
{
    const int newL = lookaheadSamplesFor (ms, sampleRate);
    // An unchanged sample count returns early, so a repeated call does not discard decisions still
    // in the rings.
    if (newL == lookaheadSamples)
        return;

    const int previous = lookaheadSamples;
    lookaheadSamples = newL;
    lastReleasedHard = lastReleasedSoft = 0;

    if (newL <= 0)
    {
        hardRing.clear();
        softRing.clear();
        levelRing.clear();
        // Leaving a lookahead scales the retrigger block count to 60%, so 1000 becomes 600.
        if (previous > 0)
            perc.event.retriggerBlock = (int)(0.6f * (float)perc.event.retriggerBlock);
        ringPos = 0;
        latencySamples = 0;
        minCandidateRun = 1;
        perc.event.candidateStart = -1;
        return;
    }

    // Decisions still in flight are dropped: for the first newL samples after a change, the ring
    // releases zeros.
    hardRing.assign ((size_t)newL, 0);
    softRing.assign ((size_t)newL, 0);
    levelRing.assign ((size_t)newL, 0.0f);
    // The window is sized to one less than the lookahead, but never below 2 (newL 1 gives 2, newL
    // 480 gives 479).
    window.reset (std::max (newL, 3) - 1);
    levelDelay1 = levelDelay2 = 0.0f;
    ringPos = 0;
    minCandidateRun = 1;
    latencySamples = newL;
    perc.event.candidateStart = -1;
}

void TransientDetector::prepare()
{
    // At 48000 Hz: minEventLength 24000, confirm 480, release 2400, switch 960, decisionPeriod 960
    // and scoreHold 24000.
    const float ms = 0.001f * sampleRate;
    susTiming.msCoeff = coefficientForMs (30.0f);
    susTiming.shortCoeff = coefficientForMs (80.0f);
    susTiming.longCoeff = coefficientForMs (800.0f);
    susTiming.minEventLength = (int)(500.0f * ms);
    susTiming.confirmLength = (int)(0.01f * sampleRate);
    susTiming.releaseLength = (int)(50.0f * ms);
    susTiming.riseCoeff = coefficientForMs (10.0f);
    susTiming.fallCoeff = coefficientForMs (50.0f);
    susTiming.switchCoeff = coefficientForMs (3.0f);
    susTiming.switchLength = (int)(0.02f * sampleRate);
    adaptTiming.decisionPeriod = std::max ((int)(0.02f * sampleRate), 1);
    // 300 ms capped at 16384 entries: 14400 at 48000 Hz, but 16384 at 96000 Hz. resize fills only
    // new entries with zero.
    absHistory.resize ((size_t)std::min ((int)(300.0f * ms), 16384), 0.0f);
    adaptTiming.scoreHoldLength = (int)(0.5f * sampleRate);
    // 10 ms between feature updates, limited to 1…512; 960 at 96000 Hz becomes 512.
    adaptTiming.featurePeriod = std::clamp ((int)(0.01f * sampleRate), 1, 512);
    adaptTiming.sampleRate = sampleRate;
}

float TransientDetector::readParameter (const float* snapshot, size_t index)
{
    return sanitiseParameterValue (index, snapshot[index]);
}

void TransientDetector::seed (float s)
{
    // Every level is preset relative to s; with s = 0.1, fast is 0.05, slow 0.15, the floor 0.03,
    // peak 0.2 and the mean squares 0.01.
    env.fast = 0.5f * s;
    env.slow = 1.5f * s;
    env.previousSample = 0.0f;
    env.noiseFloor = 0.3f * s;
    std::fill (env.slowHistory.begin(), env.slowHistory.end(), 0.3f * s);
    env.floorMinimum = 0.3f * s;
    env.diff = 0.1f * s;
    env.valley = 0.1f * s;
    env.peak = 2.0f * s;
    onset.seed (s);
    adapt.peakEnv = s;
    adapt.rmsLevel = 0.7f * s;
    std::fill (absHistory.begin(), absHistory.end(), s);
    sus.msA = sus.msB = sus.msMax = s * s;
    sus.shortLevel = 0.5f * s;
    sus.longLevel = 1.5f * s;
}

TransientDetector::BlockLevels TransientDetector::beginBlock (const float* snapshot,
                                                              const float* const* channels, int numChannels,
                                                              int numSamples)
{
    // -1 means not yet set; the first block sets warmupMs of count, which is 24000 samples at
    // 48000 Hz.
    if (warmupRemaining < 0)
        warmupRemaining = (int)(warmupMs * 0.001f * sampleRate);
    // The count as it stands before this block's samples use it up, so a whole block of warm-up
    // snaps the thresholds.
    const int w0 = warmupRemaining;

    // Seeding runs only while the noise floor is not positive. A block must have samples, which
    // avoids dividing by zero, and its RMS must be above 0.001, otherwise no seed is taken from
    // it.
    if (numChannels > 0 && numSamples > 0 && env.noiseFloor <= 0.0f)
    {
        // The mean square is taken of the same sanitised mono signal the analysis sees, so a
        // stray non-finite sample can neither seed the envelopes with inf nor the floor with NaN.
        double sumOfSquares = 0.0;
        for (int i = 0; i < numSamples; ++i)
        {
            const double x = monoSample (channels, numChannels, i);
            sumOfSquares += x * x;
        }
        const double r = std::sqrt (sumOfSquares / numSamples);
        if (std::isfinite (r) && r > 0.001)
            seed (std::max (0.001f, (float)r));
    }

    const float targetA = decibelGainUnclamped (readParameter (snapshot, pidx::TD_THRESHOLD_A));
    const float targetB = decibelGainUnclamped (readParameter (snapshot, pidx::TD_THRESHOLD_B));
    // A sensitivity parameter p gives the factor 0.0008·p + 0.04 (p = 50 gives 0.08), which is
    // then applied to the threshold as a level.
    const float sensA = 0.0008f * readParameter (snapshot, pidx::TD_SENSITIVITY_A) + 0.04f;
    const float sensB = 0.0008f * readParameter (snapshot, pidx::TD_SENSITIVITY_B) + 0.04f;

    if (numSamples != lastBlockLength)
    {
        lastBlockLength = numSamples;
        // The per-sample coefficient raised to the block length, recomputed only when the length
        // changes. An empty block uses the single-sample coefficient.
        thresholdBlockCoeff = std::pow (thresholdCoeff, (float)std::max (numSamples, 1));
    }

    if (w0 > 0)
    {
        thresholdA = targetA;
        thresholdB = targetB;
    }
    else
    {
        thresholdA = glide (thresholdA, targetA, thresholdBlockCoeff);
        thresholdB = glide (thresholdB, targetB, thresholdBlockCoeff);
    }

    // Read raw and sanitised here: a non-finite value takes the table default, and a finite one is
    // clamped to 0…100 ms.
    const float rawLookahead = snapshot[pidx::TD_LOOKAHEAD];
    const float lookaheadMs = std::isfinite (rawLookahead) ? std::clamp (rawLookahead, 0.0f, 100.0f)
                                                           : param_defaults[pidx::TD_LOOKAHEAD];
    // Comparing sample counts first avoids calling setLookahead, and clearing the rings, when only
    // the milliseconds moved.
    if (lookaheadSamplesFor (lookaheadMs, sampleRate) != lookaheadSamples)
        setLookahead (lookaheadMs);

    return {thresholdA, thresholdB, thresholdA * sensA, thresholdB * sensB};
}

void TransientDetector::selectMode (const float* snapshot)
{
    // Clamped, then truncated, so 1.7 selects mode 1.
    const int m = (int)std::clamp (readParameter (snapshot, pidx::TD_DETECTION_MODE), 0.0f, 2.0f);
    if (m == mode)
        return;

    // Decisions of the old mode still in the rings are zeroed so they are not released under the
    // new mode.
    if (lookaheadSamples > 0)
    {
        std::fill (hardRing.begin(), hardRing.end(), (uint8_t)0);
        std::fill (softRing.begin(), softRing.end(), (uint8_t)0);
        lastReleasedHard = lastReleasedSoft = 0;
    }

    // Entering Sustained resets Percussive and sets the blend to 1, entering Adaptive resets all
    // three classifiers, and entering Percussive resets Sustained and sets the blend to 0. The
    // input envelopes are kept in every case.
    if (m == 1)
    {
        resetPercussiveState (false);
        adaptiveBlend = 1.0f;
    }
    else if (m == 2)
    {
        resetPercussiveState (false);
        resetSustainedState();
        resetAdaptiveState();
    }
    else
    {
        resetSustainedState();
        adaptiveBlend = 0.0f;
    }
    mode = m;
}

void TransientDetector::resetPercussiveState (bool keepClassValues)
{
    // true keeps the smoothed hard and soft values and clears only the event.
    if (keepClassValues)
        perc.event = {};
    else
        perc = {};
}

void TransientDetector::processBlock (const float* snapshot, const float* const* channels, int numChannels,
                                      int numSamples, uint8_t* hardMask, uint8_t* softMask)
{
    // A negative count becomes 0; beginBlock and selectMode still run for the empty block.
    numSamples = std::max (numSamples, 0);
    const BlockLevels lv = beginBlock (snapshot, channels, numChannels, numSamples);
    if (levelSource != nullptr)
        levelSource->update (snapshot, sampleRate);
    selectMode (snapshot);

    for (int start = 0; start < numSamples; start += kChunkSize)
    {
        // A block of 600 samples runs as chunks of 256, 256 and 88.
        const int len = std::min (kChunkSize, numSamples - start);
        formMonoChunk (channels, numChannels, start, len);
        onset.processBlock (monoChunk.data(), onsetFluxChunk.data(), onsetRatioChunk.data(), len);

        if (levelSource != nullptr)
        {
            levelSource->process (monoChunk.data(), levelAChunk.data(), levelBChunk.data(), len);
            for (int j = 0; j < len; ++j)
            {
                // The source's levels are rectified, and any non-finite value becomes 0.
                levelAChunk[(size_t)j] = finiteOr (std::abs (levelAChunk[(size_t)j]), 0.0f);
                levelBChunk[(size_t)j] = finiteOr (std::abs (levelBChunk[(size_t)j]), 0.0f);
            }
        }
        else
        {
            for (int j = 0; j < len; ++j)
                levelAChunk[(size_t)j] = levelBChunk[(size_t)j] = std::abs (monoChunk[(size_t)j]);
        }
        // The envelope pass over the whole chunk must run before the per-sample decisions that
        // read its arrays.
        trackInputEnvelopes (len);

        if (mode == 0 && lookaheadSamples > 0)
        {
            // Percussive with lookahead handles the whole chunk in its own path and skips the
            // per-sample loop.
            runPercussiveLookahead (start, len, lv, hardMask, softMask);
            continue;
        }

        for (int j = 0; j < len; ++j)
        {
            const int i = start + j;
            const float x = monoChunk[(size_t)j];
            const float la = levelAChunk[(size_t)j];
            const float lb = levelBChunk[(size_t)j];
            onset.onsetFlux = onsetFluxChunk[(size_t)j];
            onset.onsetRatio = onsetRatioChunk[(size_t)j];
            analyseSample (j);

            const bool withLookahead = lookaheadSamples > 0;
            // In Sustained with lookahead, warmupRemaining is not counted down.
            if (mode == 1 && withLookahead)
            {
                classifySustained (i, la, lb, lv, hardMask, softMask);
                releaseThroughRing (i, hardMask, softMask);
                continue;
            }

            const int w = warmupRemaining;
            if (w > 0)
                warmupRemaining = w - 1;
            // Warm holds on every sample taken while the count was still positive; a count of 2
            // makes the next two samples warm.
            const bool warm = w > 0;

            if (mode == 0)
                runPercussiveDirect (i, warm, la, lb, lv, hardMask, softMask);
            else if (mode == 1)
                classifySustained (i, la, lb, lv, hardMask, softMask);
            else
            {
                classifyAdaptive (i, warm, x, la, lb, lv, hardMask, softMask);
                // Adaptive output is delayed through the rings, while direct Percussive and
                // Sustained write their masks undelayed.
                if (withLookahead)
                    releaseThroughRing (i, hardMask, softMask);
            }
        }
    }

    // Hold stretches the masks only after every chunk, so it acts on the delayed decisions.
    applyHold (snapshot, hardMask, softMask, numSamples);
}

void TransientDetector::updateAdaptiveTimeConstants()
{
    const float r = env.slow > 0.001f ? env.fast / env.slow : 1.0f;
    // The held ratios change only when the new value moves beyond a margin (0.05 here), so small
    // wobbles do not retarget the times.
    if (std::abs (r - env.heldFastSlowRatio) > 0.05f)
        env.heldFastSlowRatio = r;

    const float q = env.noiseFloor + 0.001f > 0.0f ? env.slow / (env.noiseFloor + 0.001f) : 1.0f;
    if (std::abs (q - env.heldFloorRatio) > 0.1f)
        env.heldFloorRatio = q;

    // A fast/slow ratio above 1.5 targets 1 ms, above 1.2 targets 2 ms, and otherwise 5 ms. A low
    // floor ratio doubles the target (up to 15), and a peak–valley swing over 0.1 scales it by 0.7
    // (at least 1). So ratio 1.3, floor ratio 1.5 and swing 0.2 give 2, then 4, then 2.8.
    float attackTarget = env.heldFastSlowRatio > 1.5f ? 1.0f : (env.heldFastSlowRatio > 1.2f ? 2.0f : 5.0f);
    if (env.heldFloorRatio < 2.0f)
        attackTarget = std::min (2.0f * attackTarget, 15.0f);
    if (env.peak - env.valley > 0.1f)
        attackTarget = std::max (1.0f, 0.7f * attackTarget);
    // Each call moves the time 5% toward the target when msSmoothing is 0.95.
    env.attackMs = (env.attackMs - attackTarget) * env.msSmoothing + attackTarget;
    if (env.attackMs != env.attackMsOfCoeff) // the exponential only when the time moved
    {
        env.attackMsOfCoeff = env.attackMs;
        env.diffAttackCoeff = coefficientForMs (env.attackMs);
    }

    const float t = env.fast > 0.001f ? (env.fast - env.slow) / env.fast : 0.0f;
    if (std::abs (t - env.heldDecayRatio) > 0.05f)
        env.heldDecayRatio = t;

    // Decay below -0.1 targets 8 ms, above 0.05 targets 25 ms, and otherwise 15 ms. An active
    // event caps it at 20, or else it is at least 10. A peak ratio over 0.7 scales by 0.6 (at
    // least 5), and one under 0.2 scales by 1.5 (at most 50); 25 ms with ratio 0.8 and no event
    // gives 15.
    float releaseTarget = env.heldDecayRatio < -0.1f ? 8.0f : (env.heldDecayRatio > 0.05f ? 25.0f : 15.0f);
    releaseTarget = perc.event.active ? std::min (releaseTarget, 20.0f) : std::max (releaseTarget, 10.0f);

    const float u = env.slow / (env.peak + 0.001f);
    if (std::abs (u - env.heldPeakRatio) > 0.1f)
        env.heldPeakRatio = u;
    if (env.heldPeakRatio > 0.7f)
        releaseTarget = std::max (5.0f, 0.6f * releaseTarget);
    else if (env.heldPeakRatio < 0.2f)
        releaseTarget = std::min (50.0f, 1.5f * releaseTarget);

    env.releaseMs = (env.releaseMs - releaseTarget) * env.msSmoothing + releaseTarget;
    if (env.releaseMs != env.releaseMsOfCoeff)
    {
        env.releaseMsOfCoeff = env.releaseMs;
        env.diffReleaseCoeff = coefficientForMs (env.releaseMs);
    }
}

void TransientDetector::releaseThroughRing (int i, uint8_t* hard, uint8_t* soft)
{
    // Callers reach here only with lookaheadSamples > 0, so the slot exists. The slot holds the
    // decision from lookaheadSamples samples ago; with a lookahead of 3, sample i's decision comes
    // out at i + 3.
    const auto pos = (size_t)ringPos;
    const uint8_t dh = hardRing[pos];
    const uint8_t ds = softRing[pos];
    hardRing[pos] = hard[i] != 0 ? 1 : 0;
    // Soft is stored only without hard, so the released masks never both hold 1.
    softRing[pos] = (soft[i] != 0 && hard[i] == 0) ? 1 : 0;
    hard[i] = dh != 0 ? 1 : 0;
    soft[i] = (ds != 0 && dh == 0) ? 1 : 0;

    // Levels leave levelRing and pass two more single-sample delays before entering the window.
    window.push (levelDelay2);
    levelDelay2 = levelDelay1;
    levelDelay1 = levelRing[pos];
    if (++ringPos >= lookaheadSamples)
        ringPos = 0;
}

void TransientDetector::applyHold (const float* snapshot, uint8_t* hardMask, uint8_t* softMask,
                                   int numSamples)
{
    // Hold times in samples: 20 ms at 48000 Hz holds 960.
    const int holdA = (int)(readParameter (snapshot, pidx::TD_HOLD_A) * 0.001f * sampleRate);
    const int holdB = (int)(readParameter (snapshot, pidx::TD_HOLD_B) * 0.001f * sampleRate);
    // With both holds zero or negative, the masks and the counters are left untouched.
    if ((holdA <= 0 && holdB <= 0) || numSamples <= 0)
        return;

    for (int i = 0; i < numSamples; ++i)
    {
        // A set sample reloads its counter; the clear samples after it are set until the counter
        // reaches zero, continuing across blocks.
        if (hardMask[i] != 0)
            hardHoldRemaining = holdA;
        else if (hardHoldRemaining > 0)
        {
            hardMask[i] = 1;
            --hardHoldRemaining;
        }

        if (softMask[i] != 0)
            softHoldRemaining = holdB;
        else if (softHoldRemaining > 0)
        {
            softMask[i] = 1;
            --softHoldRemaining;
        }

        // Where both masks are set, hard wins.
        if (hardMask[i] != 0 && softMask[i] != 0)
            softMask[i] = 0;
    }
}

float TransientDetector::monoSample (const float* const* channels, int numChannels, int i)
{
    if (numChannels <= 0)
        return 0.0f;
    float sum = 0.0f;
    for (int c = 0; c < numChannels; ++c)
        sum += channels[c][i];
    // Every channel must have at least i + 1 samples. An inf or NaN in any channel makes the mean
    // non-finite, so the sample becomes 0.
    const float x = sum / (float)numChannels;
    if (!std::isfinite (x))
        return 0.0f;
    // Finite garbage (1e30) would square to inf in the mean-square levels and never leave them.
    return std::clamp (x, -kInputLimit, kInputLimit);
}
