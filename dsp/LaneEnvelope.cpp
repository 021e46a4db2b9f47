#include "dsp/LaneEnvelope.h"

#include <algorithm>
#include <cmath>

LaneEnvelopeSettings LaneEnvelopeSettings::forSampleRate (double sampleRate)
{
    const auto samples = [sampleRate] (double ms) { return ms * 0.001 * sampleRate; };
    LaneEnvelopeSettings s;
    s.attackCoeff = (float)std::exp (-2.2 / std::max (samples (5.0), 1.0));
    s.releaseCoeff = (float)std::exp (-2.2 / std::max (samples (10.0), 1.0));
    s.holdSamples = (int)samples (0.0);
    return s;
}

void LaneEnvelope::step (bool on, const LaneEnvelopeSettings& settings)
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
