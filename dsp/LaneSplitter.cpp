/*
 * prepare derives the envelope settings and the fade step from the sample rate, so it must run
 * before computeGains and updateFades are used. computeGains steps three envelopes per sample from
 * the hard and soft masks and scales their levels so they sum to one. It skips stepping across
 * unflagged runs while lane 3 is fully open. updateFades ramps each lane's fade toward audible or
 * silent once per block.
 */
#include "dsp/LaneSplitter.h"

#include "dsp/LaneGainStage.h"
#include "params/ParameterTable.h"

#include <algorithm>
#include <cstring>

void LaneSplitter::prepare (double sampleRate)
{
    settings = LaneEnvelopeSettings::forSampleRate (sampleRate);
    // A full fade from 0 to 1 takes sampleRate / 40 samples, which is 25 ms. At 48 kHz that is
    // 1200 samples of about 0.00083 each.
    laneFadeStep = (float)(40.0 / sampleRate);
}

namespace
{
/** Lanes 1 and 2 closed and lane 3 fully open: an unflagged sample then leaves every envelope as
    it was and gives the gains 0, 0 and 1 exactly (their sum is 1, so the norm is 1). */
bool restsOnLaneThree (const std::array<LaneEnvelope, 3>& envelopes) noexcept
{
    return envelopes[0].state == LaneEnvelope::idle && envelopes[0].level == 0.0f &&
           envelopes[1].state == LaneEnvelope::idle && envelopes[1].level == 0.0f &&
           envelopes[2].state == LaneEnvelope::hold && envelopes[2].level == 1.0f;
}
} // namespace

void LaneSplitter::computeGains (const uint8_t* hardMask, const uint8_t* softMask, int maskLength,
                                 int numSamples, float* const* gains)
{
    // Local copies keep the envelopes in registers: the gain arrays could alias them.
    auto envelopes = laneEnvelopes;
    const auto envelopeSettings = settings;
    int i = 0;
    while (i < numSamples)
    {
        // Most of a signal lies between events: such a run is filled without stepping.
        if (restsOnLaneThree (envelopes))
        {
            const int classifiedEnd = std::min (maskLength, numSamples);
            int end = i;
            // Checks eight flags per 64-bit load; memcpy avoids alignment requirements. The scan
            // stops at the first word with any flag, and the byte loop below finds the exact
            // sample.
            for (; end + 8 <= classifiedEnd; end += 8)
            {
                uint64_t hard, soft;
                std::memcpy (&hard, hardMask + end, sizeof (hard));
                std::memcpy (&soft, softMask + end, sizeof (soft));
                if ((hard | soft) != 0)
                    break;
            }
            while (end < classifiedEnd && (hardMask[end] | softMask[end]) == 0)
                ++end;
            // Reaching the end of the classified part means the rest of the block is unflagged
            // too, so the run extends to numSamples.
            if (end >= classifiedEnd)
                end = std::max (end, numSamples); // unclassified samples carry no flag
            // If sample i itself is flagged, end equals i and the code falls through to stepping.
            if (end > i)
            {
                std::fill (gains[0] + i, gains[0] + end, 0.0f);
                std::fill (gains[1] + i, gains[1] + end, 0.0f);
                std::fill (gains[2] + i, gains[2] + end, 1.0f);
                // Matches what stepping with lane 3's flag on would do: in hold an on flag reloads
                // holdRemaining.
                envelopes[2].holdRemaining = envelopeSettings.holdSamples;
                i = end;
                continue;
            }
        }

        // Samples at or past maskLength count as neither hard nor soft, so they drive lane 3.
        const bool classified = i < maskLength;
        const bool hard = classified && hardMask[i] != 0;
        const bool soft = classified && softMask[i] != 0;
        envelopes[0].step (hard, envelopeSettings);
        envelopes[1].step (soft, envelopeSettings);
        envelopes[2].step (!hard && !soft, envelopeSettings);

        const float sum = envelopes[0].level + envelopes[1].level + envelopes[2].level;
        // For example, hard level 0.36 with lane 3 releasing at 0.8 gives a sum of 1.16 and gains
        // of 0.31 and 0.69. When all levels are near zero, norm 1 keeps the raw levels.
        const float norm = sum > 0.0001f ? 1.0f / sum : 1.0f;
        for (int k = 0; k < 3; ++k)
            gains[k][i] = envelopes[(size_t)k].level * norm;
        ++i;
    }
    laneEnvelopes = envelopes;
}

bool LaneSplitter::isLaneAudible (const SanitisedSnapshot& snapshot, int lane)
{
    const auto on = [&snapshot] (int n, ParameterIndex field)
    { return snapshot[pidx::lane (n, field)] > 0.5f; };
    const bool anySolo = on (1, pidx::LANE_SOLO) || on (2, pidx::LANE_SOLO) || on (3, pidx::LANE_SOLO);
    // For example, with lane 1 solo on and lane 2 mute on, lane 2 is not audible because it has no
    // solo.
    return on (lane, pidx::LANE_MUTE) && (!anySolo || on (lane, pidx::LANE_SOLO));
}

void LaneSplitter::updateFades (const SanitisedSnapshot& snapshot, int numSamples)
{
    // Lane n uses laneFade[n - 1].
    for (int n = 1; n <= 3; ++n)
        rampGain (laneFade[(size_t)(n - 1)], isLaneAudible (snapshot, n), numSamples, laneFadeStep);
}
