/*
 * Follows the level of the key's channel mean with a one-pole envelope that switches between an
 * attack and a release coefficient, and maps that envelope to a gain of at most 1 above a −24 dB
 * threshold. The constructor falls back to 44100 Hz for a rate that is not positive and finite,
 * and it starts with 10 ms attack, 100 ms release and ratio 4. applySettings updates these per
 * block, and process then scales the ducked channels in place.
 */
#include "dsp/SidechainCompressor.h"

#include "params/ParameterTable.h"

#include <algorithm>
#include <cmath>

SidechainCompressor::SidechainCompressor (float rate) noexcept
    : sampleRate (rate > 0.0f && std::isfinite (rate) ? rate : 44100.0f),
      thresholdLinear (std::pow (10.0f, thresholdDb / 20.0f)),
      attackCoeff (std::exp (-1.0f / (0.01f * sampleRate))),
      releaseCoeff (std::exp (-1.0f / (0.1f * sampleRate)))
{
}

void SidechainCompressor::applySettings (float newRatio, float attackMs, float releaseMs) noexcept
{
    ratio = std::max (sanitiseParameterValue (pidx::GLOBAL_SC_RATIO, newRatio), 1.0f);
    attackMs = sanitiseParameterValue (pidx::GLOBAL_SC_ATTACK, attackMs);
    releaseMs = sanitiseParameterValue (pidx::GLOBAL_SC_RELEASE, releaseMs);

    if (attackMs != lastAttackMs)
    {
        lastAttackMs = attackMs;
        // The floors of 0.1 ms for attack and 1 ms for release keep the divisor above zero. For
        // example, 10 ms at 48 kHz gives exp(−1/480) ≈ 0.9979.
        attackCoeff = std::exp (-1.0f / (std::max (attackMs * 0.001f, 0.0001f) * sampleRate));
    }
    if (releaseMs != lastReleaseMs)
    {
        lastReleaseMs = releaseMs;
        releaseCoeff = std::exp (-1.0f / (std::max (releaseMs * 0.001f, 0.001f) * sampleRate));
    }
}

float SidechainCompressor::gainForLevel (float level) const noexcept
{
    // The test is negated so that a NaN level also yields unity gain.
    if (!(level > thresholdLinear))
        return 1.0f;
    // 10^(0.05·(level dB − threshold dB)·(1/ratio − 1)), as one logarithm and one exponential.
    constexpr float ln10Over20 = 0.11512925f;
    const float overDb = 20.0f * std::log10 (level) - thresholdDb;
    // For example, with ratio 4 and a 0 dB level, overDb is 24, so the exponent is 0.1151 · 24 ·
    // (−0.75) ≈ −2.07 and the gain is ≈ 0.126.
    const float gain = std::exp (ln10Over20 * overDb * (1.0f / ratio - 1.0f));
    return std::clamp (gain, 0.0f, 1.0f);
}

float SidechainCompressor::process (const float* const* key, float* const* ducked, int numChannels,
                                    int numSamples) noexcept
{
    float lowest = 1.0f;
    if (numChannels <= 0)
        return lowest;

    const float channelScale = 1.0f / (float)numChannels;
    for (int i = 0; i < numSamples; ++i)
    {
        float sum = 0.0f;
        for (int c = 0; c < numChannels; ++c)
            sum += key[c][i];
        float level = std::abs (sum * channelScale);
        // A non-finite key would poison the envelope for good; it counts as silence.
        if (!std::isfinite (level))
            level = 0.0f;

        // A rising level uses the attack coefficient and a falling one the release coefficient,
        // checked sample by sample.
        const float coeff = level > envelope ? attackCoeff : releaseCoeff;
        envelope = (envelope - level) * coeff + level;

        const float gain = gainForLevel (envelope);
        lowest = std::min (lowest, gain);
        for (int c = 0; c < numChannels; ++c)
            ducked[c][i] *= gain;
    }
    return lowest;
}
