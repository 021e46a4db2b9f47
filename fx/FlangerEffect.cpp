/*
 * Flanges a stereo signal by reading two 2048-sample circular lines at an LFO-swept fractional
 * delay of 1 to 10 ms. It feeds the soft-saturated sum of the input and the previous tap back in,
 * and blends dry and wet with an equal-power mix. Width sets both the phase gap between the left
 * and right LFOs and how far each line hears its own side rather than the mono sum.
 */
#include "fx/FlangerEffect.h"

#include "dsp/DspMath.h"
#include "fx/SoftSaturate.h"

#include <cmath>

using dspmath::clampToRange;

namespace
{
constexpr float pi = 3.14159265358979f;
constexpr float twoPi = 2.0f * pi;

/** LFO cycles per whole note for the choices "4/1" … "1/32". */
constexpr float kCyclesPerWholeNote[] = {0.25f, 0.333333f, 0.5f,  1.0f,  2.0f,  3.0f, 4.0f,
                                         6.0f,  8.0f,      12.0f, 16.0f, 24.0f, 32.0f};
constexpr int kNumRates = (int)(sizeof (kCyclesPerWholeNote) / sizeof (kCyclesPerWholeNote[0]));

/** The entry at the integer part of a choice value, tested in floating point first; the first
    entry for anything out of range or not finite. */
inline float cyclesPerWholeNote (float choice) noexcept
{
    // Written as a negated in-range test so that NaN also falls back to entry 0; 3.7 selects index
    // 3, which is 1.0 cycle per whole note.
    if (!(choice >= 0.0f && choice < (float)kNumRates))
        return kCyclesPerWholeNote[0];
    return kCyclesPerWholeNote[(int)choice];
}

// Steps back offset samples from writeIndex and wraps by masking, which needs lineSize to be a
// power of two: writeIndex 5 with offset 10 gives -5 & 2047 = 2043.
inline int readIndex (int writeIndex, int offset) noexcept
{
    return (writeIndex - offset) & (FlangerEffect::lineSize - 1);
}
} // namespace

FlangerEffect::FlangerEffect (float sr)
    : sampleRate (sr), lineLeft ((size_t)lineSize, 0.0f), lineRight ((size_t)lineSize, 0.0f),
      rateCoef (1.0f - std::exp (-50.0f / sr)), paramCoef (1.0f - std::exp (-200.0f / sr))
{
}

float FlangerEffect::fastSine (float a) noexcept
{
    // Folds a into 0…2π, then maps the upper half onto 0…π with a sign flip, because the fraction
    // below is only shaped for 0…π. At a = π/2, b = π²/4 ≈ 2.467, which gives 39.48 / (49.348 −
    // 9.870) ≈ 1.
    if (a < 0.0f || a > twoPi)
        a -= twoPi * std::floor (a / twoPi);
    float sign = 1.0f;
    if (a > pi)
    {
        a -= pi;
        sign = -1.0f;
    }
    const float b = a * (pi - a);
    return sign * 16.0f * b / (49.348026f - 4.0f * b);
}

void FlangerEffect::processSample (float inLeft, float inRight, const FxSlotParams::Flanger& params,
                                   bool sync, double bpm, float& outLeft, float& outRight) noexcept
{
    // The lines are never cleared, so a non-finite sample must never enter them.
    if (!std::isfinite (inLeft))
        inLeft = 0.0f;
    if (!std::isfinite (inRight))
        inRight = 0.0f;

    // bpm/240 is whole notes per second, so at 120 bpm with 1 cycle per whole note the LFO runs at
    // 0.5 Hz. A bpm below 1 counts as 1.
    const float rate =
        sync ? (float)(std::fmax (bpm, 1.0) / 240.0 * cyclesPerWholeNote (params.rateSync)) : params.rate;
    dspmath::clampThenSmooth (rateSmoothed, rate, 0.01f, 20.0f, rateCoef);
    dspmath::clampThenSmooth (amountSmoothed, params.amount * 0.01f, 0.0f, 1.0f, paramCoef);
    dspmath::clampThenSmooth (widthSmoothed, params.width * 0.01f, 0.0f, 1.0f, paramCoef);
    dspmath::clampThenSmooth (feedbackSmoothed, params.feedback * 0.01f, 0.0f, 0.95f, paramCoef);
    dspmath::clampThenSmooth (dryWetSmoothed, params.dryWet * 0.01f, 0.0f, 1.0f, paramCoef);

    phase += rateSmoothed / sampleRate;
    if (phase >= 1.0f)
        phase -= 1.0f;
    // Width 1 puts the right LFO half a cycle ahead of the left; width 0 keeps the two in step.
    float phaseRight = phase + 0.5f * widthSmoothed;
    if (phaseRight >= 1.0f)
        phaseRight -= 1.0f;
    const float lfoLeft = 0.5f + 0.5f * fastSine (twoPi * phase);
    const float lfoRight = 0.5f + 0.5f * fastSine (twoPi * phaseRight);

    // The delay is 1 ms plus up to 9 ms of sweep scaled by amount, which is 48 to 480 samples at
    // 48 kHz. The clamp keeps the older interpolation neighbour, one sample further back, away
    // from the slot that is about to be written.
    const float base = 0.001f * sampleRate;
    const float depth = 0.009f * sampleRate * amountSmoothed;
    const float maxDelay = (float)(lineSize - 2);
    const float dLeft = clampToRange (base + depth * lfoLeft, 1.0f, maxDelay);
    const float dRight = clampToRange (base + depth * lfoRight, 1.0f, maxDelay);

    const int iLeft = (int)dLeft, iRight = (int)dRight;
    const float fLeft = dLeft - (float)iLeft, fRight = dRight - (float)iRight;
    const int pLeft = readIndex (writeLeft, iLeft), pRight = readIndex (writeRight, iRight);
    const int qLeft = readIndex (pLeft, 1), qRight = readIndex (pRight, 1);
    const float yLeft = lineLeft[(size_t)pLeft] + (lineLeft[(size_t)qLeft] - lineLeft[(size_t)pLeft]) * fLeft;
    const float yRight =
        lineRight[(size_t)pRight] + (lineRight[(size_t)qRight] - lineRight[(size_t)pRight]) * fRight;

    const float w = widthSmoothed;
    const float mono = 0.5f * (inLeft + inRight);
    // The lines are written after both reads, so a tap never sees the current input, and the last
    // values feed back the previous sample's taps. At width 0 both lines receive the mono sum.
    lineLeft[(size_t)writeLeft] = softSaturate (w * inLeft + (1.0f - w) * mono + feedbackSmoothed * lastLeft);
    lineRight[(size_t)writeRight] =
        softSaturate (w * inRight + (1.0f - w) * mono + feedbackSmoothed * lastRight);
    lastLeft = yLeft;
    lastRight = yRight;
    writeLeft = (writeLeft + 1) & (lineSize - 1);
    writeRight = (writeRight + 1) & (lineSize - 1);

    const float wetLeft = yLeft;
    const float wetRight = (1.0f - w) * yLeft + w * yRight;

    mix.follow (dryWetSmoothed);
    outLeft = mix.dry * inLeft + mix.wet * wetLeft;
    outRight = mix.dry * inRight + mix.wet * wetRight;
}
