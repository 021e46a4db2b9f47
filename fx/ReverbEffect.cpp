#include "fx/ReverbEffect.h"

#include <juce_audio_basics/juce_audio_basics.h>

#include <algorithm>
#include <cmath>

namespace
{
constexpr float kPi = 3.14159265358979323846f;
constexpr float kTwoPi = 2.0f * kPi;

/** Line base lengths and line allpass lengths at 48 kHz. */
constexpr int kBaseLengths[16] = {1493, 1559, 1657, 1777, 1901, 2039, 2179, 2333,
                                  2503, 2677, 2857, 3061, 3253, 3469, 3691, 3947};
constexpr int kAllpassLengths[16] = {23, 29, 31, 37, 41, 43, 47, 53, 59, 61, 67, 71, 73, 79, 83, 89};

/** Signs of each line's ±0.25 injection, left-output and right-output weights. */
constexpr float kInjectionSigns[16] = {1, 1, -1, 1, -1, -1, 1, -1, 1, -1, 1, -1, -1, 1, -1, 1};
constexpr float kLeftSigns[16] = {1, -1, 1, -1, -1, 1, -1, 1, 1, -1, 1, -1, -1, 1, -1, 1};
constexpr float kRightSigns[16] = {1, 1, -1, -1, 1, 1, -1, -1, -1, -1, 1, 1, -1, -1, 1, 1};

/** Extra output taps inside three lines per side: line, fraction of its delay, gain. */
struct ExtraTap
{
    int line;
    float fraction;
    float gain;
};
constexpr ExtraTap kLeftTaps[3] = {{2, 0.33f, 0.13f}, {7, 0.5f, 0.15f}, {12, 0.67f, 0.11f}};
constexpr ExtraTap kRightTaps[3] = {{4, 0.33f, 0.13f}, {9, 0.5f, 0.15f}, {14, 0.67f, 0.11f}};

constexpr int kEarlyTapTimes[8] = {337, 625, 911, 1393, 1777, 2257, 2833, 3407};
constexpr float kEarlyTapGains[8] = {0.8f, 0.7f, 0.6f, 0.5f, 0.42f, 0.35f, 0.28f, 0.22f};

/** The ten fixed allpasses: six input diffusers, then two per output side. */
struct FixedAllpass
{
    int length;
    float gain, modulationScale, modulationMultiplier;
    int bufferSize;
};
constexpr FixedAllpass kFixedAllpasses[10] = {{31, 0.62f, 0.22f, 1.0f, 64},  {47, 0.62f, 0.22f, 1.0f, 64},
                                              {43, 0.60f, 0.22f, 0.7f, 64},  {59, 0.58f, 0.22f, 1.3f, 64},
                                              {67, 0.56f, 0.22f, 0.9f, 128}, {71, 0.55f, 0.22f, 1.1f, 128},
                                              {31, 0.54f, 0.11f, 0.8f, 64},  {43, 0.52f, 0.11f, 1.2f, 64},
                                              {37, 0.54f, 0.11f, 1.1f, 64},  {47, 0.52f, 0.11f, 0.9f, 64}};

/** Predelay note divisions for the choices "1/64" … "1/1" (index 1–11); 0 is no predelay. */
constexpr float kPredelayDivisions[12] = {64, 64, 32, 24, 16, 12, 8, 6, 4, 3, 2, 1};

/** A fixed pseudo-random fraction in [0, 1) per line, from a multiplicative hash. */
float lineHash (int line, uint32_t multiplier)
{
    return (float)((double)((uint32_t)line * multiplier) / 4294967296.0);
}

/** Fast sine: wrap into [0, 2π), fold the second half, then the Bhaskara rational approximation. */
float fastSin (float& phase) noexcept
{
    if (!std::isfinite (phase))
        phase = 0.0f;
    while (phase < 0.0f)
        phase += kTwoPi;
    while (phase >= kTwoPi)
        phase -= kTwoPi;
    float x = phase;
    float sign = 1.0f;
    if (x > kPi)
    {
        x -= kPi;
        sign = -1.0f;
    }
    const float p = x * (kPi - x);
    return sign * 16.0f * p / (5.0f * kPi * kPi - 4.0f * p);
}

float finiteOrZero (float v) noexcept
{
    return std::isfinite (v) ? v : 0.0f;
}

/** Output row i of the network mix uses Hadamard row i with its two lowest bits exchanged. */
constexpr int swapLowBits (int i)
{
    return (i & ~3) | ((i & 1) << 1) | ((i & 2) >> 1);
}
} // namespace

ReverbEffect::ReverbEffect (float newSampleRate)
    : sampleRate (std::isfinite (newSampleRate) && newSampleRate >= 1.0f ? std::min (newSampleRate, 1.0e6f)
                                                                         : 44100.0f)
{
    const auto atThisRate = [this] (int samplesAt48k)
    { return (int)(sampleRate * (float)samplesAt48k / 48000.0f); };

    predelay.assign ((size_t)nextPowerOfTwoAtLeast ((int)(0.5f * sampleRate)), 0.0f);
    predelayMask = (int)predelay.size() - 1;
    for (int j = 0; j < 8; ++j)
        earlyTaps[(size_t)j] = atThisRate (kEarlyTapTimes[j]);

    longestBuffer = (int)predelay.size();
    for (int i = 0; i < numLines; ++i)
    {
        auto& line = lines[(size_t)i];
        line.baseLength = atThisRate (kBaseLengths[i]);
        line.buffer.assign ((size_t)nextPowerOfTwoAtLeast (3 * line.baseLength + 3 * i + 10), 0.0f);
        line.mask = (int)line.buffer.size() - 1;
        longestBuffer = std::max (longestBuffer, (int)line.buffer.size());

        const float cutoff = std::clamp (35.0f + 35.0f * lineHash (i, 0x6ED58F6Bu), 35.0f, 70.0f);
        const float e = std::exp (-kTwoPi * cutoff / sampleRate);
        auto& hp = highPasses[(size_t)i];
        hp.a0 = (1.0f + e) / 2.0f;
        hp.a1 = -(1.0f + e) / 2.0f;
        hp.b1 = e;

        int apLength = atThisRate (kAllpassLengths[i]);
        if (apLength < 5)
            apLength = 4;
        lineAllpasses[(size_t)i].allocate (apLength + 4, apLength, 0.6f);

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
    for (auto& shifter : octaveShifters)
        shifter.allocate (sampleRate);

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

    const float dampingPole = std::exp (-kTwoPi * 7500.0f / sampleRate);
    for (int i = 0; i < numLines; ++i)
    {
        auto& hp = highPasses[(size_t)i];
        hp.previousInput = hp.previousOutput = 0.0f;
        decayFilters[(size_t)i] = {0.0f, 0.5f, 0.0f, dampingPole, 0.0f};
        lineAllpasses[(size_t)i].clear();
        modulation[(size_t)i] = {};
        allpassPhases[(size_t)i] = (float)i * kPi / 8.0f;
        lineOffsets[(size_t)i] = 1.5f + 5.0f * lineHash (i, 0x84286075u);
    }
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
}

void ReverbEffect::advanceClearing() noexcept
{
    int budget = 8192;
    for (int side = 0; side < 2 && budget > 0; ++side)
    {
        auto& buffer = octaveShifters[(size_t)side].buffer;
        auto& pos = clearPositions[(size_t)side];
        const int count = std::min (budget, (int)buffer.size() - pos);
        std::fill (buffer.begin() + pos, buffer.begin() + pos + count, 0.0f);
        pos += count;
        budget -= count;
    }
    if (clearPositions[0] >= (int)octaveShifters[0].buffer.size() &&
        clearPositions[1] >= (int)octaveShifters[1].buffer.size())
    {
        for (auto& shifter : octaveShifters)
            shifter.restart();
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
    return (float)lines[(size_t)line].baseLength * lengthScale + 3.0f * (float)line +
           lineOffsets[(size_t)line];
}

float ReverbEffect::readLine (int lineNumber, float delay) const noexcept
{
    const auto& line = lines[(size_t)lineNumber];
    if (!primed && delay + 2.0f > (float)primingCount)
        return 0.0f;
    const int n = (int)delay;
    const float f = delay - (float)n;
    const float r0 = line.buffer[(size_t)((line.writeIndex - n) & line.mask)];
    const float r1 = line.buffer[(size_t)((line.writeIndex - n - 1) & line.mask)];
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
        lastSize = smoothedSize;
        lastPredelay = smoothedPredelayMs;
        if (std::abs (smoothedDecay - lastDecay) > 0.001f)
        {
            earlyMix = 0.5f - 0.25f * smoothedDecay;
            lfoRateFactor = 1.8f - 0.8f * smoothedDecay;
            lastDecay = smoothedDecay;
        }
    }

    const float t60 = 0.1f + 19.9f * smoothedDecay * smoothedDecay;
    const float cutoff = clampForIndex (2500.0f + 9000.0f * smoothedFeedback, 500.0f, 20000.0f);
    const float dampingPole = std::exp (-kTwoPi * cutoff / sampleRate);
    for (int i = 0; i < numLines; ++i)
    {
        const float limit = (float)lines[(size_t)i].buffer.size() - 4.0f;
        const float nominal = nominalLineLength (i);
        const float d = nominal < 24.0f ? 24.0f : std::min (nominal, limit);
        const float gLow = std::exp (-6.908f * d / (sampleRate * t60));
        const float gHigh = std::exp (-6.908f * d / (sampleRate * t60 * smoothedFeedback));
        auto& filter = decayFilters[(size_t)i];
        filter.gain = gLow;
        filter.pole = (gLow - gHigh) / (gLow + gHigh + 1.0e-12f);
        filter.dampingPole = dampingPole;
    }
    wetGain = smoothedDecay < 0.5f
                  ? 24.0f + 96.0f * (1.0f - 2.0f * smoothedDecay) * (1.0f - 2.0f * smoothedDecay)
                  : 24.0f;
}

float ReverbEffect::readPredelay (int distance) const noexcept
{
    if (!primed && distance > primingCount)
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
    const float dryWet = clampForIndex (finiteOrZero (params.dryWet), 0.0f, 100.0f);
    targetWet = std::pow (dryWet / 100.0f, 0.9f);
    targetFeedback = 0.2f + 0.007f * finiteOrZero (params.feedback);
    targetSize = finiteOrZero (params.size) / 100.0f;
    targetDecay = finiteOrZero (params.decay) / 10000.0f;
    targetWidth = finiteOrZero (params.width) / 100.0f;
    if (sync)
    {
        const int division = (int)clampForIndex (finiteOrZero (params.predelaySync), 0.0f, 12.0f);
        const double tempo = std::isfinite (bpm) ? std::max (bpm, 1.0) : 1.0;
        targetPredelayMs =
            division == 0 ? 0.0f
                          : (float)(240000.0 / (tempo * (double)kPredelayDivisions[std::min (division, 11)]));
        if (division >= 12)
            targetPredelayMs = (float)(240000.0 / (tempo * 64.0));
    }
    else
    {
        targetPredelayMs = finiteOrZero (params.predelay);
    }
    mainLfoIncrement = kTwoPi * 0.3f / sampleRate;

    if (targetWet < 0.001f && smoothedWet < 0.001f)
    {
        // Fully dry: pass the input through untouched and let the reverb's state rest.
        for (int i = 0; i < numSamples; ++i)
        {
            const float l = inLeft[i];
            const float r = inRight[i];
            outLeft[i] = finiteOrZero (l);
            outRight[i] = finiteOrZero (r);
        }
        smoothedWet = 0.0f;
        return;
    }

    for (int i = 0; i < numSamples; ++i)
    {
        // Both inputs are read before either output is written: the pointers may be the same buffer.
        // A non-finite input sample counts as silence so that it cannot poison the network.
        const float xl = finiteOrZero (inLeft[i]);
        const float xr = finiteOrZero (inRight[i]);
        float right = 0.0f;
        const float left = processSample ((xl + xr) * 0.5f, right);

        const float yl = xl * (1.0f - smoothedWet) + smoothedWet * wetGain * left;
        const float yr = xr * (1.0f - smoothedWet) + smoothedWet * wetGain * right;
        outLeft[i] = finiteOrZero (yl);
        outRight[i] = finiteOrZero (yr);
    }
}

float ReverbEffect::processSample (float mono, float& rightOut) noexcept
{
    // Only multiples of 16 and 64 matter, so the counter wraps at a power of two instead of overflowing.
    sampleCounter = (sampleCounter + 1) & 0x3fffffff;

    smoothedSize += (targetSize - smoothedSize) * 0.002f;
    smoothedPredelayMs += (targetPredelayMs - smoothedPredelayMs) * 0.05f;
    smoothedDecay += (targetDecay - smoothedDecay) * 0.01f;
    smoothedWidth += (targetWidth - smoothedWidth) * 0.005f;
    smoothedWet += (targetWet - smoothedWet) * 0.005f;
    smoothedFeedback += (targetFeedback - smoothedFeedback) * 0.01f;

    if (sampleCounter % 64 == 0)
        refresh();

    // Predelay and early reflections.
    const int delay =
        (int)clampForIndex (smoothedPredelayMs * 0.001f * sampleRate, 0.0f, (float)predelayMask);
    const float predelayed = delay < 1 ? mono : readPredelay (delay);
    predelay[(size_t)predelayWrite] = mono;
    predelayWrite = (predelayWrite + 1) & predelayMask;

    float early = 0.0f;
    for (int j = 0; j < 8; ++j)
    {
        const float distance =
            clampForIndex ((float)earlyTaps[(size_t)j] * earlyScale, 1.0f, (float)predelayMask);
        early += kEarlyTapGains[j] * readPredelay ((int)distance);
    }

    mainPhase += lfoRateFactor * mainLfoIncrement;
    const float m = fastSin (mainPhase) * modulationAmount;
    const auto fixedMod = [m] (int j)
    { return kFixedAllpasses[j].modulationScale * kFixedAllpasses[j].modulationMultiplier * m; };

    // Branching input diffusion.
    const float a1 = fixedAllpasses[0].process (predelayed, fixedMod (0));
    const float a2 = fixedAllpasses[1].process (a1, fixedMod (1));
    const float a3 = fixedAllpasses[2].process (a1, fixedMod (2));
    const float a4 = fixedAllpasses[3].process (a2, fixedMod (3));
    const float a5 = fixedAllpasses[4].process (a3, fixedMod (4));
    const float a6 = fixedAllpasses[5].process ((a4 + a5) * 0.5f, fixedMod (5));

    const float mixed = a6 + (early - a6) * earlyMix;
    const float previous8 = injectionRing[(size_t)((injectionIndex - 8) & 15)];
    injectionRing[(size_t)injectionIndex] = mixed;
    injectionIndex = (injectionIndex + 1) & 15;
    const float injection = 0.55f * mixed - 0.2f * previous8;

    if (sampleCounter % 16 == 0)
    {
        for (int i = 0; i < numLines; ++i)
        {
            auto& mod = modulation[(size_t)i];
            mod.timeToNext -= 16.0f / sampleRate;
            if (mod.timeToNext <= 0.0f)
            {
                uint32_t second = 0;
                const uint32_t first = nextRandomPair (second);
                const float u = (float)(first >> 8) / 16777216.0f;
                const float u2 = (float)(second >> 8) / 16777216.0f;
                mod.target = (2.0f * u - 1.0f) * modulationRange * modulationScales[(size_t)i];
                mod.timeToNext = 0.03f + 0.09f * u2;
            }
        }
    }

    std::array<float, numLines> outs;
    std::array<float, numLines> mix;
    for (int i = 0; i < numLines; ++i)
    {
        auto& mod = modulation[(size_t)i];
        mod.offset += (mod.target - mod.offset) * modulationSmoothing;
        const float limit = (float)lines[(size_t)i].buffer.size() - 4.0f;
        const float length = nominalLineLength (i) + mod.offset;
        const float readLength = length < 24.0f ? 24.0f : clampForIndex (length, 24.0f, limit);
        outs[(size_t)i] = readLine (i, readLength);
        mix[(size_t)i] = outs[(size_t)i] + kInjectionSigns[i] * 0.25f * injection;
    }

    const int previousCountdown = polarityCountdown--;
    if (previousCountdown <= 1)
    {
        uint32_t second = 0;
        const uint32_t first = nextRandomPair (second);
        polarityCountdown = countdownLow + (int)(first % (uint32_t)(countdownHigh - countdownLow + 1));
        polarities[second % 16] = -polarities[second % 16];
    }
    for (int i = 0; i < numLines; ++i)
        mix[(size_t)i] *= polarities[(size_t)i];

    // Fast Walsh-Hadamard transform, natural order.
    for (int span = 1; span < numLines; span <<= 1)
        for (int start = 0; start < numLines; start += 2 * span)
            for (int k = start; k < start + span; ++k)
            {
                const float a = mix[(size_t)k];
                const float b = mix[(size_t)(k + span)];
                mix[(size_t)k] = a + b;
                mix[(size_t)(k + span)] = a - b;
            }

    const float saturation = 0.08f * (1.0f - smoothedDecay);
    for (int i = 0; i < numLines; ++i)
    {
        const float v = 0.25f * mix[(size_t)swapLowBits (i)];
        const float h = highPasses[(size_t)i].process (v);
        auto& filter = decayFilters[(size_t)i];
        filter.state1 = h + (filter.state1 - h) * filter.pole;
        const float gs = filter.gain * filter.state1;
        filter.state2 = gs + (filter.state2 - gs) * filter.dampingPole;

        auto& phase = allpassPhases[(size_t)i];
        float a = lineAllpasses[(size_t)i].process (filter.state2, 3.0f * fastSin (phase));
        phase += allpassPhaseIncrement;
        if (phase >= kTwoPi)
            phase -= kTwoPi;

        if (saturation >= 0.001f)
        {
            const float clipped = a > 1.0f ? 1.0f : (a < -1.0f ? -1.0f : a - a * a * a / 3.0f);
            a += (clipped - a) * saturation;
        }
        auto& line = lines[(size_t)i];
        line.buffer[(size_t)line.writeIndex] = a;
        line.writeIndex = (line.writeIndex + 1) & line.mask;
    }

    float left = 0.0f;
    float right = 0.0f;
    for (int i = 0; i < numLines; ++i)
    {
        left += kLeftSigns[i] * outs[(size_t)i];
        right += kRightSigns[i] * outs[(size_t)i];
    }
    left *= 0.25f;
    right *= 0.25f;

    const auto extraTap = [this] (const ExtraTap& tap)
    {
        const float limit = (float)lines[(size_t)tap.line].buffer.size() - 4.0f;
        const float nominal = nominalLineLength (tap.line);
        const float length =
            nominal < 24.0f ? 24.0f * tap.fraction : tap.fraction * std::min (limit, nominal);
        return tap.gain * readLine (tap.line, clampForIndex (length, 0.0f, limit));
    };
    for (int t = 0; t < 3; ++t)
    {
        left += extraTap (kLeftTaps[t]);
        right += extraTap (kRightTaps[t]);
    }

    const float c = 0.5f - 0.5f * smoothedWidth;
    const float wideLeft = left + (right - left) * c;
    const float wideRight = right + (left - right) * c;

    const auto knee = [] (float v)
    { return v > 0.98f ? 0.882f + 0.1f * v : (v < -0.98f ? -0.882f + 0.1f * v : v); };
    left =
        fixedAllpasses[7].process (fixedAllpasses[6].process (knee (wideLeft), fixedMod (6)), fixedMod (7));
    right =
        fixedAllpasses[9].process (fixedAllpasses[8].process (knee (wideRight), fixedMod (8)), fixedMod (9));

    auto& toneL = tone[0];
    toneL.state = toneL.inputCoef * left + toneL.stateCoef * toneL.state;
    left = 0.98f * toneL.state + 0.02f * left;
    auto& toneR = tone[1];
    toneR.state = toneR.inputCoef * right + toneR.stateCoef * toneR.state;
    right = 0.98f * toneR.state + 0.02f * right;

    left = dcBlockers[0].process (left);
    right = dcBlockers[1].process (right);

    const float shimmerTarget = !clearing && smoothedSize > 0.5f ? 0.3f * smoothedSize - 0.15f : 0.0f;
    shimmer += (shimmerTarget - shimmer) * 0.01f;
    const bool shimmerOn = shimmer > 0.001f;
    const float octaveLeft = octaveShifters[0].process (left, shimmerOn);
    const float octaveRight = octaveShifters[1].process (right, shimmerOn);
    if (shimmerOn)
    {
        left += (octaveLeft - left) * shimmer;
        right += (octaveRight - right) * shimmer;
    }

    if (!primed && ++primingCount >= longestBuffer)
        primed = true;

    rightOut = right;
    return left;
}
