/*
 * Reduces the sample rate by holding each channel's input for a number of samples, then quantises
 * the held value to the bit depth and blends it with the input by dry/wet. The hold length comes
 * from the rate, pushed up or down by a wander value that glides toward random targets drawn from
 * a xorshift generator. setParameters supplies the values that processSample and currentHoldLength
 * read.
 */
#include "fx/BitcrushEffect.h"

#include "dsp/DspMath.h"

#include <cmath>

void BitcrushEffect::setParameters (const FxSlotParams::Bitcrush& params) noexcept
{
    rate = dspmath::clampFinite (params.rate, 20.0f, 40000.0f, 40000.0f);
    // Adding 0.5 before the integer cast rounds to the nearest depth, so 7.6 becomes 8.
    bits = (int32_t)dspmath::clampFinite (params.bits + 0.5f, 1.0f, 16.0f, 16.0f);
    wander = dspmath::finiteOr (params.wander, 0.0f) * 0.01f;
    dryWet = dspmath::finiteOr (params.dryWet, 0.0f) * 0.01f;
}

int BitcrushEffect::currentHoldLength() const noexcept
{
    // At full wander the rate swings by up to half either way: 1000 Hz with wanderValue 0.5 gives
    // 1250 Hz, which is a hold of 38 samples at 48 kHz.
    const float effectiveRate =
        dspmath::clampFinite (rate * (1.0f + 0.5f * wander * wanderValue), 20.0f, 40000.0f, 40000.0f);
    const int length = (int)(sampleRate / effectiveRate);
    return length < 1 ? 1 : length;
}

float BitcrushEffect::quantise (float h, int depth) noexcept
{
    if (depth >= 16)
        return h;

    // The steps are 2^-(depth-2): at depth 4, s is 4, so 0.3 becomes 1.2, rounds to 1 and returns
    // 0.25.
    const float s = std::ldexp (1.0f, depth - 2);
    float y = h * s;
    y = y >= 0.0f ? y + 0.5f : y - 0.5f;
    // Clamp before truncating so that huge held values never reach the integer conversion range.
    y = y > 65536.0f ? 65536.0f : (y < -65536.0f ? -65536.0f : y);
    const float q = std::trunc (y) / s;
    return q > 1.0f ? 1.0f : (q < -1.0f ? -1.0f : q);
}

void BitcrushEffect::processSample (float& outLeft, float& outRight, float inLeft, float inRight) noexcept
{
    const float in[2] = {dspmath::finiteOr (inLeft, 0.0f), dspmath::finiteOr (inRight, 0.0f)};
    float* out[2] = {&outLeft, &outRight};

    wanderValue += (wanderTarget - wanderValue) * 3.0f / sampleRate;
    if (std::abs (wanderTarget - wanderValue) < 0.01f)
    {
        randomState ^= randomState << 13;
        randomState ^= randomState >> 17;
        randomState ^= randomState << 5;
        // Scales the 32-bit state into [-1, 1).
        wanderTarget = (float)randomState * (1.0f / 2147483648.0f) - 1.0f;
    }

    const int holdLength = currentHoldLength();

    // Each channel keeps its own hold, started by its own first sample; both share the length.
    for (int c = 0; c < 2; ++c)
    {
        if (holdCount[c] <= 0)
        {
            held[c] = in[c];
            holdCount[c] = holdLength;
        }
        const float quantised = quantise (held[c], bits);
        --holdCount[c];
        *out[c] = in[c] + dryWet * (quantised - in[c]);
    }
}
