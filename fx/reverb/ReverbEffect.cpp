#include "fx/reverb/ReverbEffect.h"

#include "dsp/DspMath.h"
#include "fx/reverb/ReverbTables.h"

#include <juce_audio_basics/juce_audio_basics.h>

#include <algorithm>
#include <cmath>
#include <cstring>

using namespace reverb_tables;

ReverbEffect::ReverbEffect (float newSampleRate, bool allowWideVectors)
    : sampleRate (std::isfinite (newSampleRate) && newSampleRate >= 1.0f ? std::min (newSampleRate, 1.0e6f)
                                                                         : 44100.0f),
      wideVectors (allowWideVectors && wideVectorsSupported())
{
    const auto atThisRate = [this] (int samplesAt48k)
    { return (int)(sampleRate * (float)samplesAt48k / 48000.0f); };

    predelay.assign ((size_t)nextPowerOfTwoAtLeast ((int)(0.5f * sampleRate)), 0.0f);
    predelayMask = (int)predelay.size() - 1;
    for (int j = 0; j < 8; ++j)
        earlyTaps[(size_t)j] = atThisRate (kEarlyTapTimes[j]);

    // Each line's samples follow one guard sample that mirrors the line's last sample, so that the
    // two neighbours of an interpolated read always sit next to each other in memory.
    longestBuffer = (int)predelay.size();
    int longestAllpass = 1;
    size_t lineTotal = 0;
    for (int i = 0; i < numLines; ++i)
    {
        baseLengths[(size_t)i] = atThisRate (kBaseLengths[i]);
        const int size = nextPowerOfTwoAtLeast (3 * baseLengths[(size_t)i] + 3 * i + 10);
        lineStarts[(size_t)i] = (int32_t)lineTotal + 1;
        lineTotal += (size_t)size + 1;
        lineMasks[(size_t)i] = size - 1;
        lineLimits[(size_t)i] = (float)size - 4.0f;
        longestBuffer = std::max (longestBuffer, size);
        lineClockMask = std::max (lineClockMask, size - 1);

        int apLength = atThisRate (kAllpassLengths[i]);
        if (apLength < 5)
            apLength = 4;
        allpassLengths[(size_t)i] = (float)apLength;
        longestAllpass = std::max (longestAllpass, nextPowerOfTwoAtLeast (apLength + 4));
    }
    lineStorage.assign (lineTotal, 0.0f);
    // A modulated allpass delay is at least its length less 3 (a hair more after rounding), so its
    // whole part reaches past a chunk of 16 from a length of 20.
    allpassesReachPastChunk = true;
    for (const float length : allpassLengths)
        allpassesReachPastChunk = allpassesReachPastChunk && length >= 20.0f;
    // The line allpasses move together, so they share one ring of rows of 16 samples (one per
    // line), as long as the longest of them needs, after one guard row mirroring the last row.
    allpassRowMask = longestAllpass - 1;
    allpassStorage.assign ((size_t)(longestAllpass + 1) * numLines, 0.0f);
    for (int i = 0; i < numLines; ++i)
    {
        const float cutoff = std::clamp (35.0f + 35.0f * lineHash (i, 0x6ED58F6Bu), 35.0f, 70.0f);
        const float e = std::exp (-kTwoPi * cutoff / sampleRate);
        highPassA0[(size_t)i] = (1.0f + e) / 2.0f;
        highPassA1[(size_t)i] = -(1.0f + e) / 2.0f;
        highPassB1[(size_t)i] = e;

        modulationScales[(size_t)i] = 0.5f + 0.7f * lineHash (i, 0x5498BE5Du);
    }
    allpassPhaseIncrement = kTwoPi * 0.7f / sampleRate;

    for (int j = 0; j < 10; ++j)
        fixedAllpasses[(size_t)j].allocate (kFixedAllpasses[j].bufferSize, kFixedAllpasses[j].length,
                                            kFixedAllpasses[j].gain);

    const float toneE = std::exp (-kTwoPi * 2000.0f / sampleRate);
    for (auto& t : tone)
    {
        t.inputCoef = 1.0f - toneE;
        t.stateCoef = toneE;
    }
    modulationSmoothing = 1.0f - std::exp (-kTwoPi * 2.5f / sampleRate);

    countdownLow = (int)(0.08f * sampleRate);
    countdownHigh = (int)(0.2f * sampleRate);

    const float dcE = std::exp (-kTwoPi * 5.0f / sampleRate);
    for (auto& dc : dcBlockers)
    {
        dc.a0 = 0.5f + 0.5f * dcE;
        dc.a1 = -0.5f - 0.5f * dcE;
        dc.b1 = dcE;
    }
    octaveShifter.allocate (sampleRate);

    resetRunningState();
    // A new reverb's buffers are all zeros, so it needs neither priming nor clearing.
    primed = true;
    primingCount = longestBuffer;
    clearing = false;
}

void ReverbEffect::reset() noexcept
{
    resetRunningState();
    primingCount = 0;
    primed = false;
    clearing = true;
    clearPositions = {0, 0};
}

void ReverbEffect::resetRunningState() noexcept
{
    injectionRing.fill (0.0f);
    injectionIndex = 0;
    randomState = 0xC0FFEEu;
    polarities.fill (1.0f);

    const float restingDampingPole = std::exp (-kTwoPi * 7500.0f / sampleRate);
    for (int i = 0; i < numLines; ++i)
    {
        highPassInput[(size_t)i] = highPassOutput[(size_t)i] = 0.0f;
        decayPole[(size_t)i] = 0.0f;
        decayGain[(size_t)i] = 0.5f;
        decayState1[(size_t)i] = 0.0f;
        dampingPole[(size_t)i] = restingDampingPole;
        decayState2[(size_t)i] = 0.0f;
        modulationOffsets[(size_t)i] = modulationTargets[(size_t)i] = modulationTimeToNext[(size_t)i] = 0.0f;
        allpassPhases[(size_t)i] = (float)i * kPi / 8.0f;
        lineOffsets[(size_t)i] = 1.5f + 5.0f * lineHash (i, 0x84286075u);
    }
    std::fill (allpassStorage.begin(), allpassStorage.end(), 0.0f);
    allpassClock = 0;
    for (auto& ap : fixedAllpasses)
        ap.clear();
    for (auto& t : tone)
        t.state = 0.0f;
    for (auto& dc : dcBlockers)
        dc.previousInput = dc.previousOutput = 0.0f;

    mainPhase = 0.0f;
    polarityCountdown = countdownLow;
    smoothedDecay = 0.5f;
    smoothedSize = 1.0f;
    smoothedPredelayMs = 0.0f;
    smoothedWet = 1.0f;
    smoothedFeedback = 0.55f;
    smoothedWidth = 0.5f;
    shimmer = 0.0f;
    sampleCounter = 0;

    lengthScale = 1.0f;
    earlyScale = 0.5f;
    modulationAmount = 1.0f;
    modulationRange = 1.0f;
    wetGain = 24.0f;
    mainLfoIncrement = kTwoPi * 0.3f / sampleRate;
    earlyMix = 0.3f;
    lfoRateFactor = 1.0f;
    lastSize = lastDecay = lastPredelay = -1.0f;
    decayFiltersCurrent = false;
    updateLengths();
}

void ReverbEffect::advanceClearing() noexcept
{
    int budget = 8192;
    for (int side = 0; side < 2 && budget > 0; ++side)
    {
        auto& buffer = octaveShifter.buffers[(size_t)side];
        auto& pos = clearPositions[(size_t)side];
        const int count = std::min (budget, (int)buffer.size() - pos);
        std::fill (buffer.begin() + pos, buffer.begin() + pos + count, 0.0f);
        pos += count;
        budget -= count;
    }
    if (clearPositions[0] >= (int)octaveShifter.buffers[0].size() &&
        clearPositions[1] >= (int)octaveShifter.buffers[1].size())
    {
        octaveShifter.restart();
        clearing = false;
    }
}

uint32_t ReverbEffect::nextRandomPair (uint32_t& second) noexcept
{
    const uint32_t first = randomState * 1664525u + 1013904223u;
    second = first * 1664525u + 1013904223u;
    randomState = second;
    return first;
}

float ReverbEffect::nominalLineLength (int line) const noexcept
{
    return (float)baseLengths[(size_t)line] * lengthScale + 3.0f * (float)line + lineOffsets[(size_t)line];
}

void ReverbEffect::updateLengths() noexcept
{
    for (int i = 0; i < numLines; ++i)
        nominalLengths[(size_t)i] = nominalLineLength (i);

    int t = 0;
    for (const auto* taps : {kLeftTaps, kRightTaps})
        for (int k = 0; k < 3; ++k)
        {
            const auto& tap = taps[k];
            const float limit = lineLimits[(size_t)tap.line];
            const float nominal = nominalLengths[(size_t)tap.line];
            const float length =
                nominal < 24.0f ? 24.0f * tap.fraction : tap.fraction * std::min (limit, nominal);
            extraTapDelays[(size_t)t++] = clampForIndex (length, 0.0f, limit);
        }

    for (int j = 0; j < 8; ++j)
        earlyDistances[(size_t)j] =
            (int)clampForIndex ((float)earlyTaps[(size_t)j] * earlyScale, 1.0f, (float)predelayMask);
}

float ReverbEffect::readLine (int lineNumber, float delay, int written) const noexcept
{
    if (!primed && delay + 2.0f > (float)written)
        return 0.0f;
    const int n = (int)delay;
    const float f = delay - (float)n;
    const float* data = lineStorage.data() + lineStarts[(size_t)lineNumber];
    const int mask = lineMasks[(size_t)lineNumber];
    const float r0 = data[(lineClock - n) & mask];
    const float r1 = data[(lineClock - n - 1) & mask];
    return r0 + (r1 - r0) * f;
}

void ReverbEffect::refresh() noexcept
{
    if (std::abs (smoothedSize - lastSize) > 0.001f || std::abs (smoothedDecay - lastDecay) > 0.001f ||
        std::abs (smoothedPredelayMs - lastPredelay) > 1.0f)
    {
        lengthScale = 0.4f * std::exp (2.5f * smoothedSize);
        earlyScale = 0.15f + 1.295f * smoothedSize + 0.00111f * smoothedPredelayMs;
        modulationAmount = 0.3f + 1.5f * smoothedSize;
        modulationRange = 0.3f + 0.5f * smoothedSize;
        updateLengths();
        decayFiltersCurrent = false;
        lastSize = smoothedSize;
        lastPredelay = smoothedPredelayMs;
        if (std::abs (smoothedDecay - lastDecay) > 0.001f)
        {
            earlyMix = 0.5f - 0.25f * smoothedDecay;
            lfoRateFactor = 1.8f - 0.8f * smoothedDecay;
            lastDecay = smoothedDecay;
        }
    }

    // The decay filters depend only on the line lengths, the decay and the feedback: once those rest,
    // their exponentials would give the same values again.
    if (decayFiltersCurrent && smoothedDecay == decayFiltersDecay && smoothedFeedback == decayFiltersFeedback)
        return;
    decayFiltersCurrent = true;
    decayFiltersDecay = smoothedDecay;
    decayFiltersFeedback = smoothedFeedback;

    const float t60 = 0.1f + 19.9f * smoothedDecay * smoothedDecay;
    const float cutoff = clampForIndex (2500.0f + 9000.0f * smoothedFeedback, 500.0f, 20000.0f);
    const float newDampingPole = std::exp (-kTwoPi * cutoff / sampleRate);
    for (int i = 0; i < numLines; ++i)
    {
        const float limit = lineLimits[(size_t)i];
        const float nominal = nominalLengths[(size_t)i];
        const float d = nominal < 24.0f ? 24.0f : std::min (nominal, limit);
        const float gLow = std::exp (-6.908f * d / (sampleRate * t60));
        const float gHigh = std::exp (-6.908f * d / (sampleRate * t60 * smoothedFeedback));
        decayGain[(size_t)i] = gLow;
        decayPole[(size_t)i] = (gLow - gHigh) / (gLow + gHigh + 1.0e-12f);
        dampingPole[(size_t)i] = newDampingPole;
    }
    wetGain = smoothedDecay < 0.5f
                  ? 24.0f + 96.0f * (1.0f - 2.0f * smoothedDecay) * (1.0f - 2.0f * smoothedDecay)
                  : 24.0f;
}

float ReverbEffect::readPredelay (int distance, int written) const noexcept
{
    if (!primed && distance > written)
        return 0.0f;
    return predelay[(size_t)((predelayWrite - distance) & predelayMask)];
}

void ReverbEffect::process (const float* inLeft, const float* inRight, float* outLeft, float* outRight,
                            int numSamples, double bpm, const FxSlotParams::Reverb& params,
                            bool sync) noexcept
{
    if (numSamples <= 0)
        return;

    juce::ScopedNoDenormals noDenormals;

    if (clearing)
        advanceClearing();

    // Parameters arrive sanitised from the snapshot; a stray NaN here would otherwise stay in the
    // smoothed values for good.
    const float dryWet = clampForIndex (dspmath::finiteOr (params.dryWet, 0.0f), 0.0f, 100.0f);
    targetWet = std::pow (dryWet / 100.0f, 0.9f);
    targetFeedback = 0.2f + 0.007f * dspmath::finiteOr (params.feedback, 0.0f);
    targetSize = dspmath::finiteOr (params.size, 0.0f) / 100.0f;
    targetDecay = dspmath::finiteOr (params.decay, 0.0f) / 10000.0f;
    targetWidth = dspmath::finiteOr (params.width, 0.0f) / 100.0f;
    if (sync)
    {
        const int division = (int)clampForIndex (dspmath::finiteOr (params.predelaySync, 0.0f), 0.0f, 12.0f);
        const double tempo = std::isfinite (bpm) ? std::max (bpm, 1.0) : 1.0;
        targetPredelayMs =
            division == 0 ? 0.0f
                          : (float)(240000.0 / (tempo * (double)kPredelayDivisions[std::min (division, 11)]));
        if (division >= 12)
            targetPredelayMs = (float)(240000.0 / (tempo * 64.0));
    }
    else
    {
        targetPredelayMs = dspmath::finiteOr (params.predelay, 0.0f);
    }
    mainLfoIncrement = kTwoPi * 0.3f / sampleRate;

    if (targetWet < 0.001f && smoothedWet < 0.001f)
    {
        // Fully dry: pass the input through untouched and let the reverb's state rest.
        for (int i = 0; i < numSamples; ++i)
        {
            const float l = inLeft[i];
            const float r = inRight[i];
            outLeft[i] = dspmath::finiteOr (l, 0.0f);
            outRight[i] = dspmath::finiteOr (r, 0.0f);
        }
        smoothedWet = 0.0f;
        return;
    }

    // Chunks end before every sample whose counter is a multiple of 16, so that the refresh and the
    // new modulation targets can only fall on a chunk's first sample.
    for (int start = 0; start < numSamples;)
    {
        const int firstCounter = (sampleCounter + 1) & 0x3fffffff;
        const int n = std::min (numSamples - start, 16 - (firstCounter & 15));
        processChunk (inLeft + start, inRight + start, outLeft + start, outRight + start, n);
        start += n;
    }
}

void ReverbEffect::updateModulationTargets() noexcept
{
    for (int i = 0; i < numLines; ++i)
    {
        auto& timeToNext = modulationTimeToNext[(size_t)i];
        timeToNext -= 16.0f / sampleRate;
        if (timeToNext <= 0.0f)
        {
            uint32_t second = 0;
            const uint32_t first = nextRandomPair (second);
            const float u = (float)(first >> 8) / 16777216.0f;
            const float u2 = (float)(second >> 8) / 16777216.0f;
            modulationTargets[(size_t)i] = (2.0f * u - 1.0f) * modulationRange * modulationScales[(size_t)i];
            timeToNext = 0.03f + 0.09f * u2;
        }
    }
}

void ReverbEffect::wrappedPhasesToSines (float* values, float amount, int n) noexcept
{
    // fastSin of phases already in [0, 2π), four at a time with the same arithmetic.
    using namespace reverb_simd;
    const Float4 pi = Float4::broadcast (kPi), scale = Float4::broadcast (amount);
    const Float4 denominator = Float4::broadcast (5.0f * kPi * kPi), four = Float4::broadcast (4.0f);
    int k = 0;
    for (; k + 4 <= n; k += 4)
    {
        const Float4 phase = Float4::load (values + k);
        const Mask4 secondHalf = greater (phase, pi);
        const Float4 x = phase - keepWhere (secondHalf, pi);
        const Float4 p = x * (pi - x);
        const Float4 sine =
            negateWhere (secondHalf, Float4::broadcast (16.0f)) * p / (denominator - four * p);
        (sine * scale).store (values + k);
    }
    for (; k < n; ++k)
        values[k] = fastSin (values[k]) * amount;
}

void ReverbEffect::sumEarlyReflections (float* early, int firstWrite, int n) const noexcept
{
    // The taps stay put through a chunk and reach at least one sample back from the sample just
    // written (and not round to the chunk's later samples), so once the chunk's input is in the
    // predelay, each tap's reads over the chunk are consecutive samples; the sums keep their order.
    using namespace reverb_simd;
    std::fill (early, early + n, 0.0f);
    const float* const buffer = predelay.data();
    for (int j = 0; j < 8; ++j)
    {
        const float gain = kEarlyTapGains[j];
        const int first = (firstWrite + 1 - earlyDistances[(size_t)j]) & predelayMask;
        int k = 0;
        if (first + n <= predelayMask + 1)
            for (; k + 4 <= n; k += 4)
                (Float4::load (early + k) + Float4::broadcast (gain) * loadUnaligned (buffer + first + k))
                    .store (early + k);
        for (; k < n; ++k)
            early[k] += gain * buffer[(first + k) & predelayMask];
    }
}

void ReverbEffect::processChunk (const float* inLeft, const float* inRight, float* outLeft, float* outRight,
                                 int n) noexcept
{
    // The chunk is processed stage by stage (control, input diffusion, network, output), each stage
    // over all its samples, so that within a stage no sample waits on the one before. The result is
    // that of processing sample by sample: the stages only exchange per-sample values, the delay
    // lines are read at least 24 samples back while a chunk is at most 16 samples long, and the
    // refresh and new modulation targets can only fall on a chunk's first sample.
    alignas (16) float dryLeft[16], dryRight[16], injection[16], lfo[16], wetLeft[16], wetRight[16];
    float saturation[16], widthMix[16], wet[16], size[16];
    int predelaySamples[16];

    // Both inputs are read before any output is written: the pointers may be the same buffer. A
    // non-finite input sample counts as silence so that it cannot poison the network.
    for (int k = 0; k < n; ++k)
    {
        dryLeft[k] = dspmath::finiteOr (inLeft[k], 0.0f);
        dryRight[k] = dspmath::finiteOr (inRight[k], 0.0f);
    }

    // Only multiples of 16 and 64 matter, so the counter wraps at a power of two instead of
    // overflowing. Only the chunk's first sample can fall on a multiple of 16 (see process), so the
    // smoothing runs in locals, handed over just before a refresh or new modulation targets.
    const int firstCounter = (sampleCounter + 1) & 0x3fffffff;
    sampleCounter = (sampleCounter + n) & 0x3fffffff;
    float sizeNow = smoothedSize, predelayNow = smoothedPredelayMs, decayNow = smoothedDecay;
    float widthNow = smoothedWidth, wetNow = smoothedWet, feedbackNow = smoothedFeedback;
    const auto handOver = [&]
    {
        smoothedSize = sizeNow;
        smoothedPredelayMs = predelayNow;
        smoothedDecay = decayNow;
        smoothedWidth = widthNow;
        smoothedWet = wetNow;
        smoothedFeedback = feedbackNow;
    };
    // Once a step moves none of the smoothed values (they rest on their targets, to the last bit),
    // every sample of the chunk gets the first sample's values.
    const auto rests = [] (float now, float target, float coefficient)
    {
        const float next = now + (target - now) * coefficient;
        return std::memcmp (&next, &now, sizeof (float)) == 0;
    };
    const bool resting = rests (sizeNow, targetSize, 0.002f) &&
                         rests (predelayNow, targetPredelayMs, 0.05f) &&
                         rests (decayNow, targetDecay, 0.01f) && rests (widthNow, targetWidth, 0.005f) &&
                         rests (wetNow, targetWet, 0.005f) && rests (feedbackNow, targetFeedback, 0.01f);
    const int stepped = resting ? 1 : n;
    for (int k = 0; k < stepped; ++k)
    {
        sizeNow += (targetSize - sizeNow) * 0.002f;
        predelayNow += (targetPredelayMs - predelayNow) * 0.05f;
        decayNow += (targetDecay - decayNow) * 0.01f;
        widthNow += (targetWidth - widthNow) * 0.005f;
        wetNow += (targetWet - wetNow) * 0.005f;
        feedbackNow += (targetFeedback - feedbackNow) * 0.01f;

        if (k == 0 && firstCounter % 16 == 0)
        {
            handOver();
            if (firstCounter % 64 == 0)
                refresh();
            updateModulationTargets();
        }

        predelaySamples[k] =
            (int)clampForIndex (predelayNow * 0.001f * sampleRate, 0.0f, (float)predelayMask);
        saturation[k] = 0.08f * (1.0f - decayNow);
        widthMix[k] = 0.5f - 0.5f * widthNow;
        wet[k] = wetNow;
        size[k] = sizeNow;
    }
    std::fill (predelaySamples + stepped, predelaySamples + n, predelaySamples[0]);
    for (float* values : {saturation, widthMix, wet, size})
        std::fill (values + stepped, values + n, values[0]);
    handOver();

    const auto fixedMod = [] (int j)
    { return kFixedAllpasses[j].modulationScale * kFixedAllpasses[j].modulationMultiplier; };

    // Predelay, early reflections and the main modulation.
    alignas (16) float predelayed[16], early[16];
    const float* const earlyGains = kEarlyTapGains;
    const int firstPredelayWrite = predelayWrite;
    // The early reflections wait for the whole chunk's input unless a tap reaches so far back that
    // it would meet the chunk's later samples around the ring.
    bool earlyAfterwards = primed;
    for (const int distance : earlyDistances)
        earlyAfterwards = earlyAfterwards && distance <= predelayMask + 2 - n;
    // The phase stays in a register: the predelay's writes could otherwise alias it.
    float phase = mainPhase;
    const float phaseStep = lfoRateFactor * mainLfoIncrement;
    for (int k = 0; k < n; ++k)
    {
        const float mono = (dryLeft[k] + dryRight[k]) * 0.5f;
        const int written = primingCount + k;
        predelayed[k] = predelaySamples[k] < 1 ? mono : readPredelay (predelaySamples[k], written);
        predelay[(size_t)predelayWrite] = mono;
        predelayWrite = (predelayWrite + 1) & predelayMask;

        if (!earlyAfterwards)
        {
            float sum = 0.0f;
            for (int j = 0; j < 8; ++j)
                sum += earlyGains[j] * readPredelay (earlyDistances[(size_t)j], written);
            early[k] = sum;
        }

        phase += phaseStep;
        wrapPhase (phase);
        lfo[k] = phase;
    }
    mainPhase = phase;
    wrappedPhasesToSines (lfo, modulationAmount, n);
    if (earlyAfterwards)
        sumEarlyReflections (early, firstPredelayWrite, n);

    // The branching input diffusion, one allpass at a time over the chunk: an allpass reads only its
    // own past, so its samples do not wait on the other allpasses' samples.
    alignas (16) float diffused[16], upper[16], lower[16], joined[16];
    std::copy (predelayed, predelayed + n, diffused);
    fixedAllpasses[0].processRun (diffused, lfo, fixedMod (0), n);
    std::copy (diffused, diffused + n, upper);
    std::copy (diffused, diffused + n, lower);
    fixedAllpasses[1].processRun (upper, lfo, fixedMod (1), n);
    fixedAllpasses[2].processRun (lower, lfo, fixedMod (2), n);
    fixedAllpasses[3].processRun (upper, lfo, fixedMod (3), n);
    fixedAllpasses[4].processRun (lower, lfo, fixedMod (4), n);
    for (int k = 0; k < n; ++k)
        joined[k] = (upper[k] + lower[k]) * 0.5f;
    fixedAllpasses[5].processRun (joined, lfo, fixedMod (5), n);

    for (int k = 0; k < n; ++k)
    {
        const float mixed = joined[k] + (early[k] - joined[k]) * earlyMix;
        const float previous8 = injectionRing[(size_t)((injectionIndex - 8) & 15)];
        injectionRing[(size_t)injectionIndex] = mixed;
        injectionIndex = (injectionIndex + 1) & 15;
        injection[k] = 0.55f * mixed - 0.2f * previous8;
    }

    wrapAllpassPhases();

    runNetwork (injection, saturation, wetLeft, wetRight, n);

    // Width, output diffusion, tone, DC blocking, shimmer and the dry/wet mix.
    const auto knee = [] (float v)
    { return v > 0.98f ? 0.882f + 0.1f * v : (v < -0.98f ? -0.882f + 0.1f * v : v); };
    for (int k = 0; k < n; ++k)
    {
        const float c = widthMix[k];
        const float wideLeft = wetLeft[k] + (wetRight[k] - wetLeft[k]) * c;
        const float wideRight = wetRight[k] + (wetLeft[k] - wetRight[k]) * c;
        wetLeft[k] = knee (wideLeft);
        wetRight[k] = knee (wideRight);
    }
    fixedAllpasses[6].processRun (wetLeft, lfo, fixedMod (6), n);
    fixedAllpasses[7].processRun (wetLeft, lfo, fixedMod (7), n);
    fixedAllpasses[8].processRun (wetRight, lfo, fixedMod (8), n);
    fixedAllpasses[9].processRun (wetRight, lfo, fixedMod (9), n);

    // Tone and DC blocking, then the shimmer's level, then its voice, then the mix: each stage is a
    // loop of its own, so that the short recursions of one do not wait behind another's.
    for (int k = 0; k < n; ++k)
    {
        float left = wetLeft[k];
        float right = wetRight[k];

        auto& toneL = tone[0];
        toneL.state = toneL.inputCoef * left + toneL.stateCoef * toneL.state;
        left = 0.98f * toneL.state + 0.02f * left;
        auto& toneR = tone[1];
        toneR.state = toneR.inputCoef * right + toneR.stateCoef * toneR.state;
        right = 0.98f * toneR.state + 0.02f * right;

        wetLeft[k] = dcBlockers[0].process (left);
        wetRight[k] = dcBlockers[1].process (right);
    }

    float shimmerLevels[16];
    bool shimmerOn[16];
    for (int k = 0; k < n; ++k)
    {
        const float shimmerTarget = !clearing && size[k] > 0.5f ? 0.3f * size[k] - 0.15f : 0.0f;
        shimmer += (shimmerTarget - shimmer) * 0.01f;
        shimmerLevels[k] = shimmer;
        shimmerOn[k] = shimmer > 0.001f;
    }

    float octaveLeft[16], octaveRight[16];
    octaveShifter.processRun (wetLeft, wetRight, octaveLeft, octaveRight, shimmerOn, n);

    for (int k = 0; k < n; ++k)
    {
        float left = wetLeft[k];
        float right = wetRight[k];
        if (shimmerOn[k])
        {
            left += (octaveLeft[k] - left) * shimmerLevels[k];
            right += (octaveRight[k] - right) * shimmerLevels[k];
        }

        const float yl = dryLeft[k] * (1.0f - wet[k]) + wet[k] * wetGain * left;
        const float yr = dryRight[k] * (1.0f - wet[k]) + wet[k] * wetGain * right;
        outLeft[k] = dspmath::finiteOr (yl, 0.0f);
        outRight[k] = dspmath::finiteOr (yr, 0.0f);
    }

    // Each sample counts towards priming until the longest buffer has been written once; no read
    // reaches that far, so a count past it changes nothing within the chunk.
    if (!primed)
    {
        primingCount = std::min (primingCount + n, longestBuffer);
        primed = primingCount >= longestBuffer;
    }
}
