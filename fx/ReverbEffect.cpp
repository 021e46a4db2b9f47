/*
 * Implements a stereo reverb built on sixteen feedback delay lines. process() turns the parameters
 * into targets and cuts each block into chunks of up to 16 samples, aligned so that every multiple
 * of 16 on the sample counter starts a chunk; processChunk() then runs each chunk stage by stage.
 * In the first stages the input is averaged to mono, delayed, given eight early-reflection taps
 * and sent through six input allpasses before it is injected into the lines. For each sample, the
 * lines are read, sign-flipped, mixed through a 16-point Hadamard matrix, filtered, allpassed and
 * written back. The outputs then pass through width, two allpasses per side, tone, DC blocking and
 * an optional octave shimmer before the dry/wet mix. reset() keeps the old buffer contents and
 * treats any read older than the samples written since as silence, until the largest buffer has
 * been filled once.
 */
#include "fx/ReverbEffect.h"
#include "fx/ReverbVec4.h"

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
// The constructor scales these to the running rate and raises any result below 5 to 4; mixLines
// adds up to ±3 samples of sine modulation to each.
constexpr int kAllpassLengths[16] = {23, 29, 31, 37, 41, 43, 47, 53, 59, 61, 67, 71, 73, 79, 83, 89};

/** Signs of each line's ±0.25 injection, left-output and right-output weights. */
constexpr float kInjectionSigns[16] = {1, 1, -1, 1, -1, -1, 1, -1, 1, -1, 1, -1, -1, 1, -1, 1};
constexpr float kLeftSigns[16] = {1, -1, 1, -1, -1, 1, -1, 1, 1, -1, 1, -1, -1, 1, -1, 1};
constexpr float kRightSigns[16] = {1, 1, -1, -1, 1, 1, -1, -1, -1, -1, 1, 1, -1, -1, 1, 1};
// The injection signs multiplied by 0.25, laid out in line order so that readLines can load four
// lines' weights at once.
alignas (16) constexpr float kInjectionWeights[16] = {
    kInjectionSigns[0] * 0.25f,  kInjectionSigns[1] * 0.25f,  kInjectionSigns[2] * 0.25f,
    kInjectionSigns[3] * 0.25f,  kInjectionSigns[4] * 0.25f,  kInjectionSigns[5] * 0.25f,
    kInjectionSigns[6] * 0.25f,  kInjectionSigns[7] * 0.25f,  kInjectionSigns[8] * 0.25f,
    kInjectionSigns[9] * 0.25f,  kInjectionSigns[10] * 0.25f, kInjectionSigns[11] * 0.25f,
    kInjectionSigns[12] * 0.25f, kInjectionSigns[13] * 0.25f, kInjectionSigns[14] * 0.25f,
    kInjectionSigns[15] * 0.25f};

/** Extra output taps inside three lines per side: line, fraction of its delay, gain. */
struct ExtraTap
{
    int line;
    float fraction;
    float gain;
};
// Each extra tap reads its line at the given fraction of that line's current delay (see
// updateLengths) and adds gain times that sample to its side.
constexpr ExtraTap kLeftTaps[3] = {{2, 0.33f, 0.13f}, {7, 0.5f, 0.15f}, {12, 0.67f, 0.11f}};
constexpr ExtraTap kRightTaps[3] = {{4, 0.33f, 0.13f}, {9, 0.5f, 0.15f}, {14, 0.67f, 0.11f}};

// Early-reflection distances in samples at 48 kHz; the constructor scales them to the rate and
// updateLengths scales them by earlyScale.
constexpr int kEarlyTapTimes[8] = {337, 625, 911, 1393, 1777, 2257, 2833, 3407};
constexpr float kEarlyTapGains[8] = {0.8f, 0.7f, 0.6f, 0.5f, 0.42f, 0.35f, 0.28f, 0.22f};

/** The ten fixed allpasses: six input diffusers, then two per output side. */
struct FixedAllpass
{
    int length;
    float gain, modulationScale, modulationMultiplier;
    int bufferSize;
};
// Entries 0–5 are the input diffusers, 6–7 the left output pair and 8–9 the right. processChunk
// passes each one a depth of modulationScale × modulationMultiplier along with the main LFO; for
// entry 3 that is 0.22 × 1.3 = 0.286.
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
    // The phase is taken by reference and left wrapped, so the caller's running phase stays in [0,
    // 2π) and a non-finite phase restarts at 0.
    if (!std::isfinite (phase))
        phase = 0.0f;
    while (phase < 0.0f)
        phase += kTwoPi;
    while (phase >= kTwoPi)
        phase -= kTwoPi;
    float x = phase;
    float sign = 1.0f;
    // For x in (π, 2π), sin x = −sin(x − π), so the approximation is only needed on [0, π].
    if (x > kPi)
    {
        x -= kPi;
        sign = -1.0f;
    }
    // Bhaskara: sin x ≈ 16p / (5π² − 4p) with p = x(π − x). At x = π/2, p = π²/4, which gives 4π²
    // / 4π² = 1.
    const float p = x * (kPi - x);
    return sign * 16.0f * p / (5.0f * kPi * kPi - 4.0f * p);
}

float finiteOrZero (float v) noexcept
{
    return std::isfinite (v) ? v : 0.0f;
}

// Column offsets within a 16-wide allpass row, one per line.
alignas (16) constexpr int32_t kLaneNumbers[16] = {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15};
} // namespace

// A non-finite rate or one below 1 falls back to 44100, and higher rates are capped at 1 MHz, so
// every size derived below stays finite and positive.
ReverbEffect::ReverbEffect (float newSampleRate)
    : sampleRate (std::isfinite (newSampleRate) && newSampleRate >= 1.0f ? std::min (newSampleRate, 1.0e6f)
                                                                         : 44100.0f)
{
    // Truncates: at 44.1 kHz, 1493 samples become (int)(44100 × 1493 / 48000) = 1371.
    const auto atThisRate = [this] (int samplesAt48k)
    { return (int)(sampleRate * (float)samplesAt48k / 48000.0f); };

    // Half a second rounded up to a power of two: at 48 kHz, 24000 becomes 32768 with mask 32767.
    // The early taps read the same ring.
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
        // Offset 1 skips this line's guard sample; the next line's guard follows this line's last
        // sample.
        lineStarts[(size_t)i] = (int32_t)lineTotal + 1;
        lineTotal += (size_t)size + 1;
        lineMasks[(size_t)i] = size - 1;
        lineLimits[(size_t)i] = (float)size - 4.0f;
        longestBuffer = std::max (longestBuffer, size);
        // Every size is a power of two, so one clock that wraps at the largest size, masked by
        // each line's own mask, still steps every line by exactly one slot per tick, even across
        // the wrap.
        lineClockMask = std::max (lineClockMask, size - 1);

        int apLength = atThisRate (kAllpassLengths[i]);
        // This keeps length − 3 at 1 or more, so the ±3-sample modulation in mixLines never asks
        // for less than one sample.
        if (apLength < 5)
            apLength = 4;
        allpassLengths[(size_t)i] = (float)apLength;
        // The shared ring must hold the longest delay (length + 3) plus one interpolation
        // neighbour: at 48 kHz, 89 + 4 = 93 rounds up to 128 rows.
        longestAllpass = std::max (longestAllpass, nextPowerOfTwoAtLeast (apLength + 4));
    }
    lineStorage.assign (lineTotal, 0.0f);
    // The line allpasses move together, so they share one ring of rows of 16 samples (one per
    // line), as long as the longest of them needs, after one guard row mirroring the last row.
    allpassRowMask = longestAllpass - 1;
    // Row 0 is the guard, so logical row r of line i lives at 16 × (r + 1) + i.
    allpassStorage.assign ((size_t)(longestAllpass + 1) * numLines, 0.0f);
    for (int i = 0; i < numLines; ++i)
    {
        // A one-pole high-pass per line between 35 and 70 Hz: y = a0·x + a1·x[−1] + b1·y[−1].
        // Because a1 = −a0, its gain at DC is zero.
        const float cutoff = std::clamp (35.0f + 35.0f * lineHash (i, 0x6ED58F6Bu), 35.0f, 70.0f);
        const float e = std::exp (-kTwoPi * cutoff / sampleRate);
        highPassA0[(size_t)i] = (1.0f + e) / 2.0f;
        highPassA1[(size_t)i] = -(1.0f + e) / 2.0f;
        highPassB1[(size_t)i] = e;

        // Scales each line's random modulation target, from 0.5 to 1.2.
        modulationScales[(size_t)i] = 0.5f + 0.7f * lineHash (i, 0x5498BE5Du);
    }
    // The line allpasses' sine modulation runs at 0.7 Hz.
    allpassPhaseIncrement = kTwoPi * 0.7f / sampleRate;

    for (int j = 0; j < 10; ++j)
        fixedAllpasses[(size_t)j].allocate (kFixedAllpasses[j].bufferSize, kFixedAllpasses[j].length,
                                            kFixedAllpasses[j].gain);

    // A 2 kHz one-pole low-pass per output side, used in processChunk's last stage.
    const float toneE = std::exp (-kTwoPi * 2000.0f / sampleRate);
    for (auto& t : tone)
    {
        t.inputCoef = 1.0f - toneE;
        t.stateCoef = toneE;
    }
    // One-pole coefficient for a 2.5 Hz glide of each line's modulation offset toward its target,
    // applied every sample in readLines.
    modulationSmoothing = 1.0f - std::exp (-kTwoPi * 2.5f / sampleRate);

    // A random line flips polarity every 80 to 200 ms: at 48 kHz, between 3840 and 9600 samples.
    countdownLow = (int)(0.08f * sampleRate);
    countdownHigh = (int)(0.2f * sampleRate);

    // 5 Hz DC blockers on the final wet signal, in the same one-pole high-pass form as the lines'.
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
    // Leaving the count at its cap, as primed says, means no read is ever gated.
    primingCount = longestBuffer;
    clearing = false;
}

void ReverbEffect::reset() noexcept
{
    // Running state is cleared at once, but the lines and predelay keep their old samples. With
    // primed false, readLine, readPredelay and readLines return silence for any delay that reaches
    // past the samples written since, so nothing here needs zeroing.
    resetRunningState();
    primingCount = 0;
    primed = false;
    // The octave shifter's buffers are zeroed by advanceClearing over the following blocks, from
    // position 0 of each side; shimmer stays off until that finishes.
    clearing = true;
    clearPositions = {0, 0};
}

void ReverbEffect::resetRunningState() noexcept
{
    injectionRing.fill (0.0f);
    injectionIndex = 0;
    // A fixed seed, so polarity flips and modulation targets repeat the same sequence after every
    // reset.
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
        // Phases are spaced π/8 apart, so the sixteen allpass modulations start out of step.
        allpassPhases[(size_t)i] = (float)i * kPi / 8.0f;
        // A per-line extra length of 1.5 to 6.5 samples, added in nominalLineLength.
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
    // −1 lies more than the thresholds away from the smoothed size (1.0), decay (0.5) and predelay
    // (0), so the first refresh() recomputes the geometry and the decay-dependent values.
    lastSize = lastDecay = lastPredelay = -1.0f;
    updateLengths();
}

void ReverbEffect::advanceClearing() noexcept
{
    // Bounds the work per block. The left buffer is finished before the right is started: for
    // buffers of 20000 samples, the third call finishes the left with 3616 samples and spends the
    // remaining 4576 on the right.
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
    // The shifter is restarted, and shimmer allowed back, only once both sides are fully zeroed.
    if (clearPositions[0] >= (int)octaveShifter.buffers[0].size() &&
        clearPositions[1] >= (int)octaveShifter.buffers[1].size())
    {
        octaveShifter.restart();
        clearing = false;
    }
}

uint32_t ReverbEffect::nextRandomPair (uint32_t& second) noexcept
{
    // Two successive linear congruential steps modulo 2^32; the state keeps the second, so the
    // next call continues the sequence.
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
            // Below 24, the tap uses 24, the shortest delay readLines reads, so each tap stays at
            // its fraction of the delay actually in use: fraction 0.5 of a 3000-sample line taps
            // 1500 back.
            const float length =
                nominal < 24.0f ? 24.0f * tap.fraction : tap.fraction * std::min (limit, nominal);
            extraTapDelays[(size_t)t++] = clampForIndex (length, 0.0f, limit);
        }

    // Scaled by earlyScale and held within 1 … predelayMask so that each distance indexes the
    // predelay ring: 337 samples at 48 kHz with earlyScale 0.5 gives 168.
    for (int j = 0; j < 8; ++j)
        earlyDistances[(size_t)j] =
            (int)clampForIndex ((float)earlyTaps[(size_t)j] * earlyScale, 1.0f, (float)predelayMask);
}

float ReverbEffect::readLine (int lineNumber, float delay, int written) const noexcept
{
    // Before priming, a read whose two neighbours reach past the samples written since reset()
    // would return old contents, so it counts as silence.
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
    // Geometry is recomputed only when size or decay has moved by more than 0.001, or predelay by
    // more than 1 ms, since the last recompute. Predelay matters because it stretches the early
    // taps through earlyScale.
    if (std::abs (smoothedSize - lastSize) > 0.001f || std::abs (smoothedDecay - lastDecay) > 0.001f ||
        std::abs (smoothedPredelayMs - lastPredelay) > 1.0f)
    {
        // Size 0 gives 0.4 and size 1 gives 0.4·e^2.5 ≈ 4.87 times the base lengths; readLines
        // still clamps each delay to its line's limit.
        lengthScale = 0.4f * std::exp (2.5f * smoothedSize);
        earlyScale = 0.15f + 1.295f * smoothedSize + 0.00111f * smoothedPredelayMs;
        modulationAmount = 0.3f + 1.5f * smoothedSize;
        modulationRange = 0.3f + 0.5f * smoothedSize;
        updateLengths();
        lastSize = smoothedSize;
        lastPredelay = smoothedPredelayMs;
        // The decay-dependent values change only when decay itself moved, even if size or predelay
        // triggered the recompute.
        if (std::abs (smoothedDecay - lastDecay) > 0.001f)
        {
            earlyMix = 0.5f - 0.25f * smoothedDecay;
            lfoRateFactor = 1.8f - 0.8f * smoothedDecay;
            lastDecay = smoothedDecay;
        }
    }

    // Reverb time in seconds: decay 0 gives 0.1 s, decay 0.5 gives 5.075 s and decay 1 gives 20 s.
    const float t60 = 0.1f + 19.9f * smoothedDecay * smoothedDecay;
    // Damping cutoff: feedback 0.55, the reset value, gives 7450 Hz.
    const float cutoff = clampForIndex (2500.0f + 9000.0f * smoothedFeedback, 500.0f, 20000.0f);
    const float newDampingPole = std::exp (-kTwoPi * cutoff / sampleRate);
    for (int i = 0; i < numLines; ++i)
    {
        const float limit = lineLimits[(size_t)i];
        const float nominal = nominalLengths[(size_t)i];
        const float d = nominal < 24.0f ? 24.0f : std::min (nominal, limit);
        // Per-pass gain, so that a signal circulating for t60 seconds falls by 60 dB (6.908 ≈ ln
        // 1000). For d = 1493 at 48 kHz and t60 = 5.075 s, gLow ≈ 0.9585; with feedback 0.55 the
        // high-frequency time is shorter and gHigh ≈ 0.9259.
        const float gLow = std::exp (-6.908f * d / (sampleRate * t60));
        const float gHigh = std::exp (-6.908f * d / (sampleRate * t60 * smoothedFeedback));
        decayGain[(size_t)i] = gLow;
        // Pole p of mixLines' first low-pass: its gain is 1 at DC and (1 − p)/(1 + p) = gHigh/gLow
        // at Nyquist. After multiplying by gLow, one pass therefore keeps gLow at DC and gHigh at
        // Nyquist. The example gives p ≈ 0.0173; the 1e−12 keeps the division defined.
        decayPole[(size_t)i] = (gLow - gHigh) / (gLow + gHigh + 1.0e-12f);
        dampingPole[(size_t)i] = newDampingPole;
    }
    // Short tails get more make-up gain: decay 0 gives 120, decay 0.25 gives 48, and from 0.5
    // upward the gain stays at 24.
    wetGain = smoothedDecay < 0.5f
                  ? 24.0f + 96.0f * (1.0f - 2.0f * smoothedDecay) * (1.0f - 2.0f * smoothedDecay)
                  : 24.0f;
}

float ReverbEffect::readPredelay (int distance, int written) const noexcept
{
    // The same priming gate as readLine, for the predelay ring.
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

    // Sets denormal flushing for this call, so the decaying filter and line states cannot sink
    // into denormal values.
    juce::ScopedNoDenormals noDenormals;

    // One slice of octave-buffer clearing per call, whatever the block length.
    if (clearing)
        advanceClearing();

    // Parameters arrive sanitised from the snapshot; a stray NaN here would otherwise stay in the
    // smoothed values for good.
    const float dryWet = clampForIndex (finiteOrZero (params.dryWet), 0.0f, 100.0f);
    // An exponent below 1 lifts small settings slightly: 50 % gives 0.5^0.9 ≈ 0.536.
    targetWet = std::pow (dryWet / 100.0f, 0.9f);
    // A feedback setting of 50 gives 0.55, the reset value.
    targetFeedback = 0.2f + 0.007f * finiteOrZero (params.feedback);
    targetSize = finiteOrZero (params.size) / 100.0f;
    // Decay arrives in units of 1/10000, so 5000 gives 0.5.
    targetDecay = finiteOrZero (params.decay) / 10000.0f;
    targetWidth = finiteOrZero (params.width) / 100.0f;
    if (sync)
    {
        // The choice is truncated to 0 … 12; 12 falls back below to a 1/64 note, the same as index
        // 1.
        const int division = (int)clampForIndex (finiteOrZero (params.predelaySync), 0.0f, 12.0f);
        // A non-finite tempo, or one below 1 bpm, counts as 1 bpm, so the divisor stays positive.
        const double tempo = std::isfinite (bpm) ? std::max (bpm, 1.0) : 1.0;
        // 240000 ms is a whole note at 1 bpm, so a note lasts 240000 / (bpm × division) ms.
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

    // The bypass applies only once the smoothed wet has also fallen below 0.001, so turning wet
    // off still fades the tail out. After that, the smoothing, clocks and buffers stand still
    // until wet returns.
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
        // Snapping to 0 makes a later increase fade in from silence.
        smoothedWet = 0.0f;
        return;
    }

    // Chunks end before every sample whose counter is a multiple of 16, so that the refresh and the
    // new modulation targets can only fall on a chunk's first sample.
    for (int start = 0; start < numSamples;)
    {
        // The counter value of the chunk's first sample, wrapped as processChunk wraps it. With
        // sampleCounter at 37, firstCounter is 38, so n is at most 10 (38 … 47) and the next chunk
        // begins at 48.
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
        // Called every 16 samples, so each call takes 16 samples' worth of seconds off every
        // line's timer.
        timeToNext -= 16.0f / sampleRate;
        if (timeToNext <= 0.0f)
        {
            uint32_t second = 0;
            const uint32_t first = nextRandomPair (second);
            // The top 24 bits divided by 2^24, a uniform value in [0, 1).
            const float u = (float)(first >> 8) / 16777216.0f;
            const float u2 = (float)(second >> 8) / 16777216.0f;
            modulationTargets[(size_t)i] = (2.0f * u - 1.0f) * modulationRange * modulationScales[(size_t)i];
            // The next draw comes 30 to 120 ms later. Every timer is 0 after a reset, so all lines
            // draw on the first call.
            timeToNext = 0.03f + 0.09f * u2;
        }
    }
}

// Reads all sixteen lines for one sample, four at a time. Each line's modulation offset glides
// toward its target, nominal length plus offset is clamped to 24 … the line's limit, and the line
// is interpolated there. Raw outputs go to outs; the outputs plus ±0.25 × injection go to mix for
// mixLines.
void ReverbEffect::readLines (float injection, int written) noexcept
{
    using namespace reverb_simd;
    const Float4 smoothing = Float4::broadcast (modulationSmoothing);
    const Float4 shortest = Float4::broadcast (24.0f);
    const Float4 injected = Float4::broadcast (injection);
    const Int4 clock = Int4::broadcast (lineClock);
    const float* lines = lineStorage.data();
    alignas (16) int32_t at[4];
    for (int g = 0; g < numLines; g += 4)
    {
        Float4 offset = Float4::load (&modulationOffsets[(size_t)g]);
        offset = offset + (Float4::load (&modulationTargets[(size_t)g]) - offset) * smoothing;
        offset.store (&modulationOffsets[(size_t)g]);

        const Float4 length = Float4::load (&nominalLengths[(size_t)g]) + offset;
        // The 24-sample floor keeps every read older than the at most 16 samples a chunk writes.
        const Float4 delay = max (min (Float4::load (&lineLimits[(size_t)g]), length), shortest);
        const Int4 n = truncate (delay);
        const Float4 f = delay - toFloat (n);
        (((clock - n) & Int4::load (&lineMasks[(size_t)g])) + Int4::load (&lineStarts[(size_t)g])).store (at);
        Float4 second, first;
        loadNeighbours (lines, at, second, first);
        Float4 out = first + (second - first) * f;
        // The same priming gate as readLine, applied to all four lanes.
        if (!primed)
            out = select (greater (delay + Float4::broadcast (2.0f), Float4::broadcast ((float)written)),
                          Float4::broadcast (0.0f), out);
        out.store (&outs[(size_t)g]);
        (out + Float4::load (&kInjectionWeights[g]) * injected).store (&mix[(size_t)g]);
    }
}

void ReverbEffect::wrapAllpassPhases() noexcept
{
    // The phases start in [0, 2π) and each step adds less than 2π and wraps once, so they never
    // leave it; the scalar wrap is kept for a phase that ever did.
    using namespace reverb_simd;
    const Float4 zero = Float4::broadcast (0.0f), twoPi = Float4::broadcast (kTwoPi);
    bool outOfRange = false;
    for (size_t g = 0; g < (size_t)numLines; g += 4)
        outOfRange = outOfRange || outside (Float4::load (&allpassPhases[g]), zero, twoPi).any();
    if (!outOfRange)
        return;
    for (auto& phase : allpassPhases)
    {
        if (!std::isfinite (phase))
            phase = 0.0f;
        while (phase < 0.0f)
            phase += kTwoPi;
        while (phase >= kTwoPi)
            phase -= kTwoPi;
    }
}

// One step of the feedback matrix and the per-line processing. The polarity-signed mix goes
// through an unnormalised 16-point Hadamard transform, then each line gets a high-pass, the decay
// and damping low-passes, a sine-modulated allpass and optional soft saturation; the result is
// left in mix for the write-back.
void ReverbEffect::mixLines (float saturation) noexcept
{
    using namespace reverb_simd;
    Float4 v[4];
    for (int g = 0; g < 4; ++g)
    {
        const Float4 x = Float4::load (&mix[(size_t)(4 * g)]) * Float4::load (&polarities[(size_t)(4 * g)]);
        // Fast Walsh-Hadamard transform, natural order: spans 1 and 2 inside each group of four,
        // then spans 4 and 8 across the groups.
        v[g] = butterflyHalves (butterflyPairs (x));
    }
    for (int g = 0; g < 4; g += 2)
    {
        const Float4 a = v[g], b = v[g + 1];
        v[g] = a + b;
        v[g + 1] = a - b;
    }
    for (int g = 0; g < 2; ++g)
    {
        const Float4 a = v[g], b = v[g + 2];
        v[g] = a + b;
        v[g + 2] = a - b;
    }

    const Float4 pi = Float4::broadcast (kPi), twoPi = Float4::broadcast (kTwoPi);
    const Float4 sinDenominator = Float4::broadcast (5.0f * kPi * kPi);
    const Float4 phaseIncrement = Float4::broadcast (allpassPhaseIncrement);
    const Float4 allpassGain = Float4::broadcast (0.6f);
    const Float4 unit = Float4::broadcast (1.0f), minusUnit = Float4::broadcast (-1.0f);
    const Int4 one = Int4::broadcast (1);
    float* const allpassRing = allpassStorage.data();
    float* const allpassRow = allpassRing + (allpassClock + 1) * numLines;
    alignas (16) int32_t at[4];
    for (int g = 0; g < 4; ++g)
    {
        // The Hadamard matrix H satisfies H·Hᵀ = 16·I, so the 0.25 scaling below makes the mix
        // orthogonal and leaves the energy circulating in the lines unchanged.
        const size_t o = (size_t)(4 * g);
        // Output row i uses Hadamard row i with its two lowest bits exchanged.
        const Float4 x = Float4::broadcast (0.25f) * swapMiddle (v[g]);

        const Float4 previousInput = Float4::load (&highPassInput[o]);
        const Float4 previousOutput = Float4::load (&highPassOutput[o]);
        const Float4 h = Float4::load (&highPassA0[o]) * x + Float4::load (&highPassA1[o]) * previousInput +
                         Float4::load (&highPassB1[o]) * previousOutput;
        x.store (&highPassInput[o]);
        h.store (&highPassOutput[o]);

        // state1 follows h with pole decayPole and is then scaled by decayGain, which is the
        // per-pass loss refresh() set; state2 low-passes the result again at the damping cutoff.
        const Float4 state1 = h + (Float4::load (&decayState1[o]) - h) * Float4::load (&decayPole[o]);
        state1.store (&decayState1[o]);
        const Float4 gs = Float4::load (&decayGain[o]) * state1;
        const Float4 state2 = gs + (Float4::load (&decayState2[o]) - gs) * Float4::load (&dampingPole[o]);
        state2.store (&decayState2[o]);

        // Bhaskara sine of the allpass phases, as fastSin.
        Float4 phase = Float4::load (&allpassPhases[o]);
        const Mask4 secondHalf = greater (phase, pi);
        const Float4 folded = phase - keepWhere (secondHalf, pi);
        const Float4 scale = negateWhere (secondHalf, Float4::broadcast (16.0f));
        const Float4 p = folded * (pi - folded);
        // A ±3-sample sine modulation of each line allpass's delay.
        const Float4 modulation =
            Float4::broadcast (3.0f) * (scale * p / (sinDenominator - Float4::broadcast (4.0f) * p));
        phase = phase + phaseIncrement;
        // A single subtraction is enough because the increment is far below 2π; wrapAllpassPhases
        // catches anything else once per chunk.
        phase = phase - keepWhere (greaterOrEqual (phase, twoPi), twoPi);
        phase.store (&allpassPhases[o]);

        // Modulated allpass: delay limited to 1 … length + 3, linearly interpolated.
        const Float4 length = Float4::load (&allpassLengths[o]);
        // Length 23 with a modulation of −2.4 gives d = 20.6, so n = 20 and f = 0.6.
        const Float4 d = max (min (length + Float4::broadcast (3.0f), length + modulation), unit);
        const Int4 n = truncate (d);
        const Float4 f = d - toFloat (n);
        // Row r of the shared allpass ring is stored at row r + 1, after the guard row.
        const Int4 row = (Int4::broadcast (allpassClock) - n) & Int4::broadcast (allpassRowMask);
        (times16 (row + one) + Int4::load (&kLaneNumbers[o])).store (at);
        // r0 is the row n back, and r1 is the row before it in memory, one sample further back.
        // For logical row 0, that is the guard row, which holds the last row.
        alignas (16) float r0[4], r1[4];
        for (int k = 0; k < 4; ++k)
        {
            r0[k] = allpassRing[at[k]];
            r1[k] = allpassRing[at[k] - numLines];
        }
        const Float4 first = Float4::load (r0);
        const Float4 y = first + (Float4::load (r1) - first) * f;
        // A Schroeder allpass with gain 0.6: w enters the ring and 0.6·w + y leaves.
        const Float4 w = state2 - allpassGain * y;
        storeUnaligned (allpassRow + o, w);
        // Writing the last row also refreshes the guard, so that reads before row 0 find it.
        if (allpassClock == allpassRowMask)
            storeUnaligned (allpassRing + o, w);
        Float4 a = allpassGain * w + y;

        // saturation is 0.08 × (1 − decay), so this is skipped near full decay. Otherwise a moves
        // that fraction of the way toward a cubic curve that is limited to ±1.
        if (saturation >= 0.001f)
        {
            const Float4 cubic = a - a * a * a / Float4::broadcast (3.0f);
            const Float4 clipped =
                select (greater (a, unit), unit, select (less (a, minusUnit), minusUnit, cubic));
            a = a + (clipped - a) * Float4::broadcast (saturation);
        }
        a.store (&mix[o]);
    }
    // The clock advances once per sample, after all four groups have written row allpassClock.
    allpassClock = (allpassClock + 1) & allpassRowMask;
}

// Writes each line's new sample at the shared clock, copies any sample that lands on a line's last
// slot into that line's guard, then advances the clock. processChunk uses it when some line's
// writes reach its last slot within the chunk.
void ReverbEffect::writeLines() noexcept
{
    using namespace reverb_simd;
    float* const lines = lineStorage.data();
    alignas (16) int32_t at[4];
    for (size_t o = 0; o < (size_t)numLines; o += 4)
    {
        (Int4::broadcast (lineClock) & Int4::load (&lineMasks[o])).store (at);
        for (size_t k = 0; k < 4; ++k)
            lines[lineStarts[o + k] + at[k]] = mix[o + k];
        // A line's last sample is also kept in its guard, just before its first.
        if (equal (Int4::load (at), Int4::load (&lineMasks[o])).any())
            for (size_t k = 0; k < 4; ++k)
                if (at[k] == lineMasks[o + k])
                    lines[lineStarts[o + k] - 1] = mix[o + k];
    }
    lineClock = (lineClock + 1) & lineClockMask;
}

void ReverbEffect::processChunk (const float* inLeft, const float* inRight, float* outLeft, float* outRight,
                                 int n) noexcept
{
    // The chunk is processed stage by stage (control, input diffusion, network, output), each stage
    // over all its samples: within a stage no sample waits on the one before, which keeps the
    // processor busy. This is the per-sample order of operations: the delay lines are read at least
    // 24 samples back and a chunk is at most 16 samples long, so the network never reads what this
    // chunk writes, and every stage reads the same values it would have read sample by sample.
    alignas (16) float dryLeft[16], dryRight[16], injection[16], lfo[16], wetLeft[16], wetRight[16];
    // Per-sample copies of the smoothed controls, so later stages see each sample's own value.
    float saturation[16], widthMix[16], wet[16], size[16];
    int predelaySamples[16];

    // Both inputs are read before any output is written: the pointers may be the same buffer. A
    // non-finite input sample counts as silence so that it cannot poison the network.
    for (int k = 0; k < n; ++k)
    {
        dryLeft[k] = finiteOrZero (inLeft[k]);
        dryRight[k] = finiteOrZero (inRight[k]);
    }

    for (int k = 0; k < n; ++k)
    {
        // Only multiples of 16 and 64 matter, so the counter wraps at a power of two instead of
        // overflowing.
        sampleCounter = (sampleCounter + 1) & 0x3fffffff;

        // One-pole smoothing per sample: size moves 0.2 % of the remaining distance each sample (a
        // time constant of about 500 samples), while predelay moves 5 % (about 20 samples).
        smoothedSize += (targetSize - smoothedSize) * 0.002f;
        smoothedPredelayMs += (targetPredelayMs - smoothedPredelayMs) * 0.05f;
        smoothedDecay += (targetDecay - smoothedDecay) * 0.01f;
        smoothedWidth += (targetWidth - smoothedWidth) * 0.005f;
        smoothedWet += (targetWet - smoothedWet) * 0.005f;
        smoothedFeedback += (targetFeedback - smoothedFeedback) * 0.01f;

        // 2^30 is a multiple of 64, so the counter's wrap keeps the 16- and 64-sample cadence
        // unbroken. On a sample that is a multiple of both, refresh runs before the new modulation
        // targets are drawn.
        if (sampleCounter % 64 == 0)
            refresh();
        if (sampleCounter % 16 == 0)
            updateModulationTargets();

        // Predelay in whole samples, kept within the ring: 20 ms at 48 kHz is 960.
        predelaySamples[k] =
            (int)clampForIndex (smoothedPredelayMs * 0.001f * sampleRate, 0.0f, (float)predelayMask);
        saturation[k] = 0.08f * (1.0f - smoothedDecay);
        // Width 1 gives 0 (sides kept as they are); width 0 gives 0.5 (both sides become the mid).
        widthMix[k] = 0.5f - 0.5f * smoothedWidth;
        wet[k] = smoothedWet;
        size[k] = smoothedSize;
    }

    // The modulation depth passed to each fixed allpass's processRun.
    const auto fixedMod = [] (int j)
    { return kFixedAllpasses[j].modulationScale * kFixedAllpasses[j].modulationMultiplier; };

    // Predelay, early reflections and the main modulation.
    alignas (16) float predelayed[16], early[16];
    const float* const earlyGains = kEarlyTapGains;
    for (int k = 0; k < n; ++k)
    {
        const float mono = (dryLeft[k] + dryRight[k]) * 0.5f;
        // The samples written since reset() before this one, for the priming gates.
        const int written = primingCount + k;
        // Below one sample, the predelay is bypassed. Otherwise it is read before this sample is
        // stored, so distance d gives the input from d samples earlier.
        predelayed[k] = predelaySamples[k] < 1 ? mono : readPredelay (predelaySamples[k], written);
        predelay[(size_t)predelayWrite] = mono;
        predelayWrite = (predelayWrite + 1) & predelayMask;

        float sum = 0.0f;
        // The early taps read after the store, so distance 1 is this sample's own input.
        if (primed)
            for (int j = 0; j < 8; ++j)
                sum += earlyGains[j] *
                       predelay[(size_t)((predelayWrite - earlyDistances[(size_t)j]) & predelayMask)];
        else
            for (int j = 0; j < 8; ++j)
                sum += earlyGains[j] * readPredelay (earlyDistances[(size_t)j], written);
        early[k] = sum;

        // The main LFO runs at 0.3 Hz times lfoRateFactor (1.8 at decay 0, down to 1 at decay 1);
        // modulationAmount sets its depth.
        mainPhase += lfoRateFactor * mainLfoIncrement;
        lfo[k] = fastSin (mainPhase) * modulationAmount;
    }

    // The branching input diffusion, one allpass at a time over the chunk: an allpass reads only its
    // own past, so its samples do not wait on the other allpasses' samples.
    alignas (16) float a1[16], a2[16], a3[16], a4[16];
    // Diffuser 0 feeds two branches, 1 then 3 and 2 then 4; their average goes through 5.
    std::copy (predelayed, predelayed + n, a1);
    fixedAllpasses[0].processRun (a1, lfo, fixedMod (0), n);
    std::copy (a1, a1 + n, a2);
    std::copy (a1, a1 + n, a3);
    fixedAllpasses[1].processRun (a2, lfo, fixedMod (1), n);
    fixedAllpasses[2].processRun (a3, lfo, fixedMod (2), n);
    fixedAllpasses[3].processRun (a2, lfo, fixedMod (3), n);
    fixedAllpasses[4].processRun (a3, lfo, fixedMod (4), n);
    for (int k = 0; k < n; ++k)
        a4[k] = (a2[k] + a3[k]) * 0.5f;
    fixedAllpasses[5].processRun (a4, lfo, fixedMod (5), n);

    for (int k = 0; k < n; ++k)
    {
        const float a6 = a4[k];
        // earlyMix runs from 0.5 at decay 0 down to 0.25 at decay 1.
        const float mixed = a6 + (early[k] - a6) * earlyMix;
        // A 16-entry ring, read 8 samples back before the current value is stored.
        const float previous8 = injectionRing[(size_t)((injectionIndex - 8) & 15)];
        injectionRing[(size_t)injectionIndex] = mixed;
        injectionIndex = (injectionIndex + 1) & 15;
        // Subtracting a weighted copy 8 samples old shapes the injected spectrum with a
        // feed-forward comb.
        injection[k] = 0.55f * mixed - 0.2f * previous8;
    }

    // Once per chunk, before mixLines advances the phases sample by sample.
    wrapAllpassPhases();

    // The line network. The extra output taps keep their delays through the chunk (they change
    // only on a refresh, which falls on its first sample).
    struct Tap
    {
        int start, mask, whole;
        float fraction, gain;
        float read (const float* lines, int clock) const noexcept
        {
            // The guard before each line makes index - 1 the wrapped neighbour.
            const int index = start + ((clock - whole) & mask);
            const float r0 = lines[index];
            const float r1 = lines[index - 1];
            return r0 + (r1 - r0) * fraction;
        }
    };
    Tap taps[6];
    // refresh() has already run for any sample of this chunk that needs it, so these taps stay
    // valid for the whole chunk.
    for (int t = 0; t < 6; ++t)
    {
        const auto& tap = t < 3 ? kLeftTaps[t] : kRightTaps[t - 3];
        const float delay = extraTapDelays[(size_t)t];
        const int whole = (int)delay;
        taps[t] = {lineStarts[(size_t)tap.line], lineMasks[(size_t)tap.line], whole, delay - (float)whole,
                   tap.gain};
    }
    float* const lines = lineStorage.data();
    // The fast path needs every line's writes for the whole chunk to stay below its last slot: a
    // write there would need a guard copy, and a write past it would wrap.
    bool wrapFree = true;
    float* chunkWrites[numLines];
    for (size_t i = 0; i < (size_t)numLines; ++i)
    {
        const int first = lineClock & lineMasks[i];
        wrapFree = wrapFree && first + n - 1 < lineMasks[i];
        chunkWrites[i] = lines + lineStarts[i] + first;
    }
    for (int k = 0; k < n; ++k)
    {
        const int written = primingCount + k;
        readLines (injection[k], written);

        // Post-decrement: the flip happens when the counter was 1 or less before this sample. A
        // new wait of countdownLow … countdownHigh samples is then drawn, and one of the 16 lines,
        // picked by the second random value, changes sign.
        const int previousCountdown = polarityCountdown--;
        if (previousCountdown <= 1)
        {
            uint32_t second = 0;
            const uint32_t first = nextRandomPair (second);
            polarityCountdown = countdownLow + (int)(first % (uint32_t)(countdownHigh - countdownLow + 1));
            polarities[second % 16] = -polarities[second % 16];
        }
        mixLines (saturation[k]);
        if (wrapFree)
        {
            // No line wraps within the chunk: each line's k-th sample goes k after its first.
            for (size_t i = 0; i < (size_t)numLines; ++i)
                chunkWrites[i][k] = mix[i];
            // The same clock step as in writeLines.
            lineClock = (lineClock + 1) & lineClockMask;
        }
        else
        {
            writeLines();
        }

        float left = 0.0f;
        float right = 0.0f;
        for (int i = 0; i < numLines; ++i)
        {
            left += kLeftSigns[i] * outs[(size_t)i];
            right += kRightSigns[i] * outs[(size_t)i];
        }
        // Sixteen lines summed with ±1 signs and scaled by 0.25.
        left *= 0.25f;
        right *= 0.25f;

        // Once primed, the precomputed taps skip the gate; before that, readLine silences any tap
        // that reaches past what has been written since reset().
        if (primed)
        {
            for (int t = 0; t < 3; ++t)
            {
                left += taps[t].gain * taps[t].read (lines, lineClock);
                right += taps[t + 3].gain * taps[t + 3].read (lines, lineClock);
            }
        }
        else
        {
            for (int t = 0; t < 3; ++t)
            {
                left += kLeftTaps[t].gain * readLine (kLeftTaps[t].line, extraTapDelays[(size_t)t], written);
                right += kRightTaps[t].gain *
                         readLine (kRightTaps[t].line, extraTapDelays[(size_t)t + 3], written);
            }
        }
        wetLeft[k] = left;
        wetRight[k] = right;
    }

    // Width, output diffusion, tone, DC blocking, shimmer and the dry/wet mix.
    const auto knee = [] (float v)
    { return v > 0.98f ? 0.882f + 0.1f * v : (v < -0.98f ? -0.882f + 0.1f * v : v); };
    // knee is linear inside ±0.98 and has slope 0.1 outside, continuous at the edge: 2.0 becomes
    // 0.882 + 0.2 = 1.082.
    for (int k = 0; k < n; ++k)
    {
        const float c = widthMix[k];
        // A crossfade toward the other side: with c = 0.5, both sides become (L + R)/2.
        const float wideLeft = wetLeft[k] + (wetRight[k] - wetLeft[k]) * c;
        const float wideRight = wetRight[k] + (wetLeft[k] - wetRight[k]) * c;
        wetLeft[k] = knee (wideLeft);
        wetRight[k] = knee (wideRight);
    }
    // The two output allpasses per side: 6 and 7 on the left, 8 and 9 on the right.
    fixedAllpasses[6].processRun (wetLeft, lfo, fixedMod (6), n);
    fixedAllpasses[7].processRun (wetLeft, lfo, fixedMod (7), n);
    fixedAllpasses[8].processRun (wetRight, lfo, fixedMod (8), n);
    fixedAllpasses[9].processRun (wetRight, lfo, fixedMod (9), n);

    for (int k = 0; k < n; ++k)
    {
        float left = wetLeft[k];
        float right = wetRight[k];

        auto& toneL = tone[0];
        // A 2 kHz low-pass, with 2 % of the unfiltered signal kept.
        toneL.state = toneL.inputCoef * left + toneL.stateCoef * toneL.state;
        left = 0.98f * toneL.state + 0.02f * left;
        auto& toneR = tone[1];
        toneR.state = toneR.inputCoef * right + toneR.stateCoef * toneR.state;
        right = 0.98f * toneR.state + 0.02f * right;

        left = dcBlockers[0].process (left);
        right = dcBlockers[1].process (right);

        // Shimmer starts above size 0.5 and reaches 0.15 at size 1. It stays off while the octave
        // buffers are still being zeroed, and it glides 1 % of the way per sample.
        const float shimmerTarget = !clearing && size[k] > 0.5f ? 0.3f * size[k] - 0.15f : 0.0f;
        shimmer += (shimmerTarget - shimmer) * 0.01f;
        const bool shimmerOn = shimmer > 0.001f;
        float octaveLeft = 0.0f, octaveRight = 0.0f;
        // Called every sample, whether or not shimmer is on.
        octaveShifter.process (left, right, octaveLeft, octaveRight, shimmerOn);
        if (shimmerOn)
        {
            left += (octaveLeft - left) * shimmer;
            right += (octaveRight - right) * shimmer;
        }

        // wetGain lifts the wet path: at decay 0 it is 120, so a wet sample of 0.01 contributes
        // 1.2 at full wet.
        const float yl = dryLeft[k] * (1.0f - wet[k]) + wet[k] * wetGain * left;
        const float yr = dryRight[k] * (1.0f - wet[k]) + wet[k] * wetGain * right;
        // A non-finite result becomes silence.
        outLeft[k] = finiteOrZero (yl);
        outRight[k] = finiteOrZero (yr);
    }

    // Each sample counts towards priming until the longest buffer has been written once; no read
    // reaches that far, so a count past it changes nothing within the chunk.
    if (!primed)
    {
        // Capped at longestBuffer, so the count cannot overflow, and primed is set once the
        // largest buffer has been filled since reset().
        primingCount = std::min (primingCount + n, longestBuffer);
        primed = primingCount >= longestBuffer;
    }
}
