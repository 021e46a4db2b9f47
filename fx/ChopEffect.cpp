#include "fx/ChopEffect.h"

#include <juce_audio_basics/juce_audio_basics.h>

#include <algorithm>
#include <cmath>

namespace
{
/** Segment fractions of a whole note for the synced choices "1/1" … "1/32". */
constexpr double kSyncFractions[] = {1.0,     1.0 / 2,  1.0 / 3,  1.0 / 4,  1.0 / 6,
                                     1.0 / 8, 1.0 / 12, 1.0 / 16, 1.0 / 24, 1.0 / 32};

/** Samples of a length in [1, limit]: truncates like an int cast, but only after clamping in floating
    point, so an infinite or NaN length can never reach the conversion. */
int lengthInSamples (double length, int limit) noexcept
{
    if (!(length < (double)limit))
        length = (double)limit;
    return std::max (length > 0.0 ? (int)length : 0, 1);
}

/** The repeat count as a float in [0, 1000]: NaN and negative values mean no repeats. */
float sanitiseRepeats (float repeats) noexcept
{
    return repeats > 0.0f ? std::min (repeats, 1000.0f) : 0.0f;
}
} // namespace

ChopEffect::ChopEffect (int channelCount, float newSampleRate)
{
    // A sample rate that is not a positive finite number leaves a zero-length capture buffer, and
    // process() then passes the signal through untouched.
    sampleRate =
        std::isfinite (newSampleRate) && newSampleRate > 0.0f ? std::min (newSampleRate, 1.0e6f) : 0.0f;
    numChannels = std::clamp (channelCount, 0, 2);
    captureLength = (int)(2.0f * sampleRate);
    capture.assign ((size_t)numChannels, std::vector<float> ((size_t)captureLength, 0.0f));

    // sr/200 and sr/250 are exact in double, so a length of x.5 rounds away from zero as intended.
    fadeLength = std::max ((int)std::lround ((double)sampleRate / 200.0), 64);
    crossfadeMax = std::max ((int)std::lround ((double)sampleRate / 250.0), 64);
    attackCoef = sampleRate > 0.0f ? 1.0f - std::exp (-333.33f / sampleRate) : 1.0f;
    releaseCoef = sampleRate > 0.0f ? 1.0f - std::exp (-12.5f / sampleRate) : 1.0f;
    reset();
}

void ChopEffect::reset() noexcept
{
    state = idle;
    position = captureEnd = crossfadeReadPos = crossfadeRemaining = 0;
    repeatIndex = decaySteps = fadeInCounter = fadeOutCounter = 0;
    crossfadeLength = 1;
    previousGain = gain = 1.0f;
    fadingIn = stopping = gateOpen = false;
    envelope = 0.0f;
}

double ChopEffect::segmentLengthFor (const FxSlotParams::Repeater& params, bool sync,
                                     double bpm) const noexcept
{
    if (sync)
    {
        const float choice = params.rateSync > 0.0f ? std::min (params.rateSync, 9.0f) : 0.0f;
        const double wholeNote = std::isfinite (bpm) && bpm > 0.0 ? 240.0 / bpm : 2.0;
        return (double)sampleRate * kSyncFractions[(int)choice] * wholeNote;
    }
    const double rate = params.rate > 0.0f ? (double)params.rate : 1.0; // NaN too
    return (double)sampleRate / rate;
}

bool ChopEffect::fallbackTrigger (const float* const* channels, int i) noexcept
{
    float level = 0.0f;
    for (int ch = 0; ch < numChannels; ++ch)
        level += std::abs (channels[ch][i]);
    level /= (float)numChannels;

    envelope += (level - envelope) * (level > envelope ? attackCoef : releaseCoef);
    if (std::abs (envelope) < 1.0e-20f)
        envelope = 0.0f;

    const bool wasOpen = gateOpen;
    if (envelope > 0.02f)
        gateOpen = true;
    else if (envelope < 0.01f)
        gateOpen = false;
    return level > 0.005f || (gateOpen && !wasOpen);
}

void ChopEffect::startStopping() noexcept
{
    stopping = true;
    fadeOutCounter = 0;
}

void ChopEffect::process (float* const* channels, int numSamples, const FxSlotParams::Repeater& params,
                          bool sync, const std::vector<uint8_t>* triggerFlags, double bpm) noexcept
{
    // Without room for one segment plus its crossfade tail nothing could be captured.
    if (numChannels <= 0 || numSamples <= 0 || captureLength <= crossfadeMax)
        return;

    juce::ScopedNoDenormals noDenormals;

    const float repeats = sanitiseRepeats (params.numberOfRepeats);
    const double length = segmentLengthFor (params, sync, bpm);
    const int numFlags =
        triggerFlags != nullptr ? (int)std::min (triggerFlags->size(), (size_t)INT32_MAX) : 0;

    for (int i = 0; i < numSamples; ++i)
    {
        if (state == idle)
        {
            if (repeats == 0.0f)
                continue;

            const bool triggered =
                i < numFlags ? (*triggerFlags)[(size_t)i] != 0 : fallbackTrigger (channels, i);
            if (!triggered)
                continue;

            segmentLength = lengthInSamples (length, captureLength - crossfadeMax);
            captureEnd = std::min (segmentLength + crossfadeMax, captureLength);
            repeatCount = (int)repeats;
            repeatIndex = 0;
            gain = 1.0f;
            decaySteps = 0;
            position = 0;
            stopping = false;
            state = capturing;
        }

        if (state == capturing)
        {
            for (int ch = 0; ch < numChannels; ++ch)
                capture[(size_t)ch][(size_t)position] = channels[ch][i];

            if (++position >= captureEnd)
            {
                state = repeating;
                position = 0;
                repeatIndex = 0;
                fadingIn = true;
                fadeInCounter = 0;
                crossfadeRemaining = 0;
            }
            continue;
        }

        // Repeating.
        if (repeats == 0.0f && !stopping)
        {
            startStopping();
            fadingIn = false;
        }
        else if (repeats != 0.0f && !stopping)
        {
            repeatCount = (int)repeats;
        }

        // The live length follows the rate, but never beyond the segment fixed at the trigger: the
        // samples after it are the crossfade tail, and running into them would leave no tail.
        int live = std::min (lengthInSamples (length, captureEnd), segmentLength);
        if (params.jitter > 0.0f)
        {
            float f = 1.0f + 0.0075f * params.jitter * std::sin (0.001f * (float)position);
            f = std::max (0.1f, std::min (f, 2.0f));
            live = std::min (std::max ((int)((float)live * f), 2 * fadeLength), segmentLength);
        }

        const int readPos = std::min (position, captureEnd - 1);
        for (int ch = 0; ch < numChannels; ++ch)
        {
            const float x = channels[ch][i];
            const auto& segment = capture[(size_t)ch];
            float y = gain * segment[(size_t)readPos];
            if (crossfadeRemaining > 0)
                y += (previousGain * segment[(size_t)crossfadeReadPos] - y) * (float)crossfadeRemaining /
                     (float)crossfadeLength;

            if (stopping)
                channels[ch][i] = y + (x - y) * (float)fadeOutCounter / (float)fadeLength;
            else if (fadingIn)
                channels[ch][i] = x + (y - x) * (float)fadeInCounter / (float)fadeLength;
            else
                channels[ch][i] = y;
        }

        if (crossfadeRemaining > 0)
        {
            ++crossfadeReadPos;
            --crossfadeRemaining;
        }
        ++position;
        if (fadingIn && ++fadeInCounter >= fadeLength)
            fadingIn = false;

        if (stopping)
        {
            if (++fadeOutCounter >= fadeLength)
            {
                state = idle;
                stopping = false;
            }
        }
        else if (position >= live)
        {
            crossfadeReadPos = position;
            previousGain = gain;
            const int fade = std::min ({live / 4, crossfadeMax, captureEnd - position});
            crossfadeLength = std::max (fade, 1);
            crossfadeRemaining = std::max (fade, 0);
            ++repeatIndex;
            ++decaySteps;
            gain = params.volumeDecay > 0.0f
                       ? std::pow (10.0f, -0.0015f * params.volumeDecay * (float)decaySteps)
                       : 1.0f;
            if (repeatIndex >= repeatCount)
                startStopping();
            position = 0;
        }
    }
}
