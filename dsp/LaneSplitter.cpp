#include "dsp/LaneSplitter.h"

#include "dsp/LaneGainStage.h"
#include "params/ParameterTable.h"

void LaneSplitter::prepare (double sampleRate)
{
    settings = LaneEnvelopeSettings::forSampleRate (sampleRate);
    laneFadeStep = (float)(40.0 / sampleRate);
}

void LaneSplitter::computeGains (const uint8_t* hardMask, const uint8_t* softMask, int maskLength,
                                 int numSamples, float* const* gains)
{
    // Local copies keep the envelopes in registers: the gain arrays could alias them.
    auto envelopes = laneEnvelopes;
    const auto envelopeSettings = settings;
    for (int i = 0; i < numSamples; ++i)
    {
        const bool classified = i < maskLength;
        const bool hard = classified && hardMask[i] != 0;
        const bool soft = classified && softMask[i] != 0;
        envelopes[0].step (hard, envelopeSettings);
        envelopes[1].step (soft, envelopeSettings);
        envelopes[2].step (!hard && !soft, envelopeSettings);

        const float sum = envelopes[0].level + envelopes[1].level + envelopes[2].level;
        const float norm = sum > 0.0001f ? 1.0f / sum : 1.0f;
        for (int k = 0; k < 3; ++k)
            gains[k][i] = envelopes[(size_t)k].level * norm;
    }
    laneEnvelopes = envelopes;
}

bool LaneSplitter::isLaneAudible (const SanitisedSnapshot& snapshot, int lane)
{
    const auto on = [&snapshot] (int n, ParameterIndex field)
    { return snapshot[pidx::lane (n, field)] > 0.5f; };
    const bool anySolo = on (1, pidx::LANE_SOLO) || on (2, pidx::LANE_SOLO) || on (3, pidx::LANE_SOLO);
    return on (lane, pidx::LANE_MUTE) && (!anySolo || on (lane, pidx::LANE_SOLO));
}

void LaneSplitter::updateFades (const SanitisedSnapshot& snapshot, int numSamples)
{
    for (int n = 1; n <= 3; ++n)
        rampGain (laneFade[(size_t)(n - 1)], isLaneAudible (snapshot, n), numSamples, laneFadeStep);
}
