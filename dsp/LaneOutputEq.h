#pragma once

#include "dsp/EqBandFilter.h"

/** The 8-band output EQ of one lane, with state for two channels. Coefficients are recomputed
    once per block and only for bands whose values changed. */
struct LaneOutputEq
{
    static constexpr int numBands = 8;

    EqBandFilter bands[numBands];
    float cachedBands[numBands][6] = {};
    float cachedEnable = -1.0f;
    float sampleRate = 44100.0f;
};

/** Brings every band up to date with the lane's parameter block (the snapshot from the lane's
    first row on). The lane's enable re-applies all bands when it changes; otherwise a band is
    recomputed when any of its six values differs bitwise from what was last applied. */
void updateLaneEq (LaneOutputEq& eq, const float* laneParams) noexcept;

/** Runs one channel (0 or 1) of a block in place through the bands that are on, band 1 first. */
void processLaneEq (LaneOutputEq& eq, int channel, float* samples, int numSamples) noexcept;

/** Runs both channels of a block in place through the bands that are on; bit-identical to
    processLaneEq on channel 0 and then channel 1, and faster. */
void processLaneEqStereo (LaneOutputEq& eq, float* left, float* right, int numSamples) noexcept;

/** Whether any band is on, so that processing would change the samples or any state. */
bool laneEqHasBandOn (const LaneOutputEq& eq) noexcept;

/** Zeroes every filter state of all bands on both channels. */
void resetLaneEq (LaneOutputEq& eq) noexcept;

/** Moves the EQ to a new sample rate: every band is recomputed at the next update, from rest. */
void setLaneEqSampleRate (LaneOutputEq& eq, float sampleRate) noexcept;
