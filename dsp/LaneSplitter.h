#pragma once

#include "dsp/LaneEnvelope.h"
#include "params/SanitisedSnapshot.h"

#include <array>
#include <cstdint>

/** Turns the hard and soft masks into three per-sample lane gains that always sum to one (once
    any lane is open), and keeps the lanes' mute/solo fades. The envelopes live across blocks,
    bypass and re-preparation; reset() only restores the fades. */
class LaneSplitter
{
public:
    /** Recomputes the rate-dependent settings; envelope and fade state are kept. */
    void prepare (double sampleRate);

    /** Makes every lane audible at once. */
    void reset() { laneFade = {1.0f, 1.0f, 1.0f}; }

    /** Writes numSamples gains for lanes 1–3 into gains[0..2]. Samples from maskLength on were not
        classified and go to lane 3. */
    void computeGains (const uint8_t* hardMask, const uint8_t* softMask, int maskLength, int numSamples,
                       float* const* gains);

    /** Moves each lane's fade one block toward audible or silent by its mute and solo switches. */
    void updateFades (const SanitisedSnapshot& snapshot, int numSamples);

    /** Whether lane 1–3 plays: LANE_n_MUTE is an on switch, and solo on any lane silences the others. */
    static bool isLaneAudible (const SanitisedSnapshot& snapshot, int lane);

    std::array<LaneEnvelope, 3> laneEnvelopes{};
    LaneEnvelopeSettings settings;
    std::array<float, 3> laneFade{1.0f, 1.0f, 1.0f};
    float laneFadeStep = 0.0f;
};
