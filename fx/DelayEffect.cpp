/*
 * Stereo feedback delay: each channel writes its input plus damped, width-crossed feedback into a
 * two-second circular line and reads it back with linear interpolation. The delay time glides
 * toward its target, but a jump of more than 5 ms instead crossfades between the old and new taps
 * over 40 ms. Feedback, width and dry/wet are smoothed on every sample. reset clears the counters
 * but not the line memory, and tap covers that through the filled count.
 */
#include "fx/DelayEffect.h"

#include "dsp/DspMath.h"
#include "fx/SoftSaturate.h"

#include <algorithm>
#include <cmath>

using dspmath::clampToRange;

namespace
{
constexpr float pi = 3.14159265358979f;

/** Note values "1/1" … "1/32" as divisions of a whole note. */
constexpr float kTimeDivisions[] = {1.0f, 2.0f, 3.0f, 4.0f, 6.0f, 8.0f, 12.0f, 16.0f, 24.0f, 32.0f};
constexpr int kNumTimeDivisions = (int)(sizeof (kTimeDivisions) / sizeof (kTimeDivisions[0]));

/** The table entry at the integer part of a continuous choice value; the first entry for anything
    out of range or not finite, tested in floating point before the integer conversion. */
inline float timeDivision (float choice) noexcept
{
    // The negated test also rejects NaN, since every comparison with NaN is false.
    if (!(choice >= 0.0f && choice < (float)kNumTimeDivisions))
        return kTimeDivisions[0];
    return kTimeDivisions[(int)choice];
}
} // namespace

DelayEffect::DelayEffect (float sr)
    : sampleRate (sr), lineLength ((int32_t)(2.0f * sr)),
      crossfadeLength (std::max (1, (int32_t)(0.04f * sr))), dampPole (std::exp (-2.0f * pi * 8000.0f / sr)),
      timeCoef (1.0f - std::exp (-66.66667f / sr)), paramCoef (1.0f - std::exp (-125.0f / sr))
{
    dampGain = 1.0f - dampPole;
    lineLeft.assign ((size_t)lineLength, 0.0f);
    lineRight.assign ((size_t)lineLength, 0.0f);
}

void DelayEffect::reset() noexcept
{
    filled = 0;
    started = false;
    crossfading = false;
    currentMs = 0.0f;
    feedbackSmoothed = 0.0f;
    widthSmoothed = 0.0f;
    previousMs = 0.0f;
    crossfadePos = 0;
    dampStateLeft = dampStateRight = 0.0f;
    dryWetSmoothed = 1.0f;
}

float DelayEffect::tap (const std::vector<float>& line, float ms) const noexcept
{
    // The delay in samples, kept within [1, lineLength - 2]. For example, 10 ms at 48 kHz is 480
    // samples, read between p and the older q with fraction f.
    const float d = clampToRange (ms * sampleRate / 1000.0f, 1.0f, (float)(lineLength - 2));
    const int i = (int)d;
    const float f = d - (float)i;

    // Samples older than the last reset count as silence: the line memory is not cleared, so the
    // newer sample p may already be valid while its older neighbour q is not.
    int p = writePos - i;
    if (p < 0)
        p += lineLength;
    const int q = p == 0 ? lineLength - 1 : p - 1;
    const float a = filled >= i ? line[(size_t)p] : 0.0f;
    const float b = filled >= i + 1 ? line[(size_t)q] : 0.0f;
    return a + (b - a) * f;
}

void DelayEffect::processSample (float inLeft, float inRight, const FxSlotParams::Delay& params, bool sync,
                                 double bpm, float& outLeft, float& outRight) noexcept
{
    if (!std::isfinite (inLeft))
        inLeft = 0.0f;
    if (!std::isfinite (inRight))
        inRight = 0.0f;

    const float maxMs = (float)lineLength * 1000.0f / sampleRate;
    // Synced time is a whole note of 240000 ms divided by the bpm and the note division, so 120
    // bpm at 1/4 gives 500 ms.
    const float timeMs =
        sync ? (float)(240000.0 / (std::fmax (bpm, 1.0) * timeDivision (params.timeSync))) : params.time;
    const float targetMs = clampToRange (timeMs, 0.0f, maxMs);
    dspmath::clampThenSmooth (feedbackSmoothed, params.feedback * 0.01f, 0.0f, 0.95f, paramCoef);
    dspmath::clampThenSmooth (dryWetSmoothed, params.dryWet * 0.01f, 0.0f, 0.98f, paramCoef);
    dspmath::clampThenSmooth (widthSmoothed, params.width * 0.01f, 0.0f, 1.0f, paramCoef);

    if (!started)
    {
        currentMs = targetMs;
        started = true;
    }

    // A new jump is only taken when no crossfade is running, so a target that changes during one
    // waits until it ends.
    if (!crossfading && std::abs (targetMs - currentMs) > 5.0f)
    {
        previousMs = currentMs;
        currentMs = targetMs;
        crossfadePos = 0;
        crossfading = true;
    }

    float yLeft, yRight;
    if (crossfading)
    {
        // Equal-power fade: cos² + sin² stays 1 as theta goes from 0 to π/2.
        const float theta = (float)crossfadePos * (0.5f * pi) / (float)crossfadeLength;
        const float fadeOut = std::cos (theta), fadeIn = std::sin (theta);
        yLeft = tap (lineLeft, previousMs) * fadeOut + tap (lineLeft, currentMs) * fadeIn;
        yRight = tap (lineRight, previousMs) * fadeOut + tap (lineRight, currentMs) * fadeIn;
        if (++crossfadePos >= crossfadeLength)
            crossfading = false;
    }
    else
    {
        currentMs += (targetMs - currentMs) * timeCoef;
        yLeft = tap (lineLeft, currentMs);
        yRight = tap (lineRight, currentMs);
    }

    // One-pole lowpass near 8 kHz on the taps. Only the feedback path is damped; the output uses
    // the undamped taps.
    dampStateLeft = dampGain * yLeft + dampPole * dampStateLeft;
    dampStateRight = dampGain * yRight + dampPole * dampStateRight;
    const float sLeft = dampStateLeft, sRight = dampStateRight;

    const float fb = feedbackSmoothed, w = widthSmoothed;
    // Width crosses the feedback between channels. At full width the right line takes no input,
    // only the left feedback, so echoes alternate sides.
    lineLeft[(size_t)writePos] = softSaturate (inLeft + fb * ((1.0f - w) * sLeft + w * sRight));
    lineRight[(size_t)writePos] =
        softSaturate ((1.0f - w) * inRight + fb * (w * sLeft + (1.0f - w) * sRight));
    // filled stops at lineLength and tells tap how far back the written samples reach.
    filled = std::min (filled + 1, lineLength);
    if (++writePos >= lineLength)
        writePos = 0;

    mix.follow (dryWetSmoothed);
    outLeft = mix.dry * inLeft + mix.wet * yLeft;
    outRight = mix.dry * inRight + mix.wet * yRight;
}
