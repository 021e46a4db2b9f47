/*
 * setParameters() turns the block's overdrive parameters into coefficients, and processSample()
 * applies them per channel, with each side keeping its own low-cut and tone state.
 */
#include "fx/OverdriveEffect.h"

#include "dsp/DspMath.h"

#include <cmath>

void OverdriveEffect::setParameters (const FxSlotParams::Overdrive& params) noexcept
{
    constexpr float twoPi = 6.283185307179586f;
    constexpr float pi = 3.141592653589793f;

    const float drive = dspmath::clampFinite (params.drive, 0.0f, 100.0f, 0.0f);
    if (dspmath::movedPast (lastDrive, drive, 0.5f))
    {
        const float d = drive * 0.01f;
        // gain = 1 + 999·d⁷: drive 50 gives about 8.8 and drive 100 gives 1000. makeup =
        // gain^−exponent, with exponent 0.7 below 50 and 0.7 − 0.0045·drive from 60 (0.25 at 100).
        // A join in between runs from 0.7 at 50 to 0.43 at 60.
        gain = 1.0f + 999.0f * std::pow (d, 7.0f);
        float exponent = 0.7f;
        if (d >= 0.6f)
            exponent = 0.7f - 0.0045f * drive;
        else if (d >= 0.5f)
            exponent = 0.7f - 0.0045f * drive * (0.1f * drive - 5.0f);
        makeup = std::pow (gain, -exponent);
    }

    const float freq = dspmath::finiteOr (params.freq, 20.0f);
    if (dspmath::movedPast (lastFreq, freq, 1.0f))
    {
        const float f = freq < 20.0f ? 20.0f : (freq > 20000.0f ? 20000.0f : freq);
        freqCoef = std::min (twoPi * f / sampleRate, 0.99f);
    }

    const float tone = dspmath::clampFinite (params.tone, 0.0f, 100.0f, 0.0f);
    if (dspmath::movedPast (lastTone, tone, 0.5f))
    {
        toneCoef = std::min ((150.0f * pi * tone + 1000.0f * pi) / sampleRate, 0.99f);
    }

    dryWet = dspmath::finiteOr (params.dryWet, 0.0f) * 0.01f;
}

float OverdriveEffect::processChannel (float in, float& low, float& tone) const noexcept
{
    // Input minus its one-pole low-pass, taken before the update, is the low-cut signal.
    float x = in - low;
    low += freqCoef * (in - low);

    x *= gain;
    x = x > 1.0f ? 2.0f / 3.0f : (x < -1.0f ? -2.0f / 3.0f : x - x * x * x / 3.0f);

    tone += toneCoef * (x * makeup - tone);
    return in + dryWet * (tone - in);
}

void OverdriveEffect::processSample (float& outLeft, float& outRight, float inLeft, float inRight) noexcept
{
    outLeft = processChannel (dspmath::finiteOr (inLeft, 0.0f), lowLeft, toneLeft);
    outRight = processChannel (dspmath::finiteOr (inRight, 0.0f), lowRight, toneRight);
}
