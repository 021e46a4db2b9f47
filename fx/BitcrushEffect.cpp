#include "fx/BitcrushEffect.h"

#include "fx/FxMath.h"

#include <cmath>

void BitcrushEffect::setParameters (const FxSlotParams::Bitcrush& params) noexcept
{
    rate = fxmath::clampFinite (params.rate, 20.0f, 40000.0f, 40000.0f);
    bits = (int32_t)fxmath::clampFinite (params.bits + 0.5f, 1.0f, 16.0f, 16.0f);
    wander = fxmath::finiteOr (params.wander, 0.0f) * 0.01f;
    dryWet = fxmath::finiteOr (params.dryWet, 0.0f) * 0.01f;
}

int BitcrushEffect::currentHoldLength() const noexcept
{
    const float effectiveRate =
        fxmath::clampFinite (rate * (1.0f + 0.5f * wander * wanderValue), 20.0f, 40000.0f, 40000.0f);
    const int length = (int)(sampleRate / effectiveRate);
    return length < 1 ? 1 : length;
}

float BitcrushEffect::quantise (float h, int depth) noexcept
{
    if (depth >= 16)
        return h;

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
    inLeft = fxmath::finiteOr (inLeft, 0.0f);
    inRight = fxmath::finiteOr (inRight, 0.0f);

    wanderValue += (wanderTarget - wanderValue) * 3.0f / sampleRate;
    if (std::abs (wanderTarget - wanderValue) < 0.01f)
    {
        randomState ^= randomState << 13;
        randomState ^= randomState >> 17;
        randomState ^= randomState << 5;
        wanderTarget = (float)randomState * (1.0f / 2147483648.0f) - 1.0f;
    }

    const int holdLength = currentHoldLength();

    if (holdCountLeft <= 0)
    {
        heldLeft = inLeft;
        holdCountLeft = holdLength;
    }
    const float quantisedLeft = quantise (heldLeft, bits);
    --holdCountLeft;
    outLeft = inLeft + dryWet * (quantisedLeft - inLeft);

    if (holdCountRight <= 0)
    {
        heldRight = inRight;
        holdCountRight = holdLength;
    }
    const float quantisedRight = quantise (heldRight, bits);
    --holdCountRight;
    outRight = inRight + dryWet * (quantisedRight - inRight);
}
