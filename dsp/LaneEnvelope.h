#pragma once

#include <cstdint>

/** The attack, hold and release settings shared by the three lane envelopes. */
struct LaneEnvelopeSettings
{
    float attackCoeff = 0.0f;
    float releaseCoeff = 0.0f;
    int holdSamples = 0;

    /** Attack 5 ms, hold 0 ms, release 10 ms at this rate. */
    static LaneEnvelopeSettings forSampleRate (double sampleRate);
};

/** Follows one lane's per-sample on/off flag with a short attack and release, so a lane opens
    and closes as a crossfade rather than a switch. */
struct LaneEnvelope
{
    enum State
    {
        idle = 0,
        attack = 1,
        hold = 2,
        release = 3
    };

    int state = idle;
    float level = 0.0f;
    int holdRemaining = 0;

    /** Advances by one sample with the lane's flag for that sample. */
    void step (bool on, const LaneEnvelopeSettings& settings);
};

// Inline: it runs three times per sample inside the lane split's loop.
inline void LaneEnvelope::step (bool on, const LaneEnvelopeSettings& settings)
{
    const auto attackStep = [this, &settings]
    {
        level = level * settings.attackCoeff + (1.0f - settings.attackCoeff);
        if (level > 0.99f)
        {
            state = hold;
            level = 1.0f;
            holdRemaining = settings.holdSamples;
        }
    };
    const auto releaseStep = [this, &settings]
    {
        level *= settings.releaseCoeff;
        if (level < 0.001f)
        {
            state = idle;
            level = 0.0f;
        }
    };

    switch (state)
    {
    case idle:
        if (on)
        {
            state = attack;
            attackStep();
        }
        break;
    case attack:
    case hold:
        if (on)
        {
            if (state == attack)
                attackStep();
            else
                holdRemaining = settings.holdSamples;
        }
        else if (holdRemaining > 0)
        {
            state = hold;
            --holdRemaining;
        }
        else
        {
            state = release;
            releaseStep();
        }
        break;
    case release:
    default:
        if (on)
        {
            state = attack;
            attackStep();
        }
        else
        {
            releaseStep();
        }
        break;
    }
}
