/*
 * Gives every plug-in parameter a fixed position 0–363 in one flat numbering: detection rows, then
 * three lanes, three effect slots, two flow switches and the globals. Repeated blocks are reached
 * as base + stride · block number + field offset, so a LANE_, BAND_ or FX_ constant is only an
 * offset and must go through lane, laneSend, laneBand or slot to become an index.
 * ParameterSnapshot holds one block's values in this same numbering, and the parameter table adds
 * its rows in this order. The static_asserts at the end check that the blocks meet end to end, so
 * a base or stride that drifts fails at compile time.
 */
#pragma once

#include <cstddef>

/** The one handle on a parameter everywhere in the plug-in: 0 … 363. */
using ParameterIndex = size_t;

/** The real values of all parameters for one audio block, indexed by ParameterIndex. */
using ParameterSnapshot = float[364];

/** Named parameter indices. The lane and slot blocks repeat with a fixed stride, so
    the rows of lanes 2–3 and slots B–C are reached through the helpers below. */
namespace pidx
{
// Must equal the length of ParameterSnapshot; the parameter table asserts that it adds exactly
// this many rows.
constexpr ParameterIndex kNumParameters = 364;

// Detection, 0–31
constexpr ParameterIndex TD_THRESHOLD_A = 0;
constexpr ParameterIndex TD_THRESHOLD_B = 1;
constexpr ParameterIndex TD_THRESHOLD_C = 2;
constexpr ParameterIndex TD_THRESHOLD_FLOOR = 3;
constexpr ParameterIndex TD_SENSITIVITY_A = 4;
constexpr ParameterIndex TD_SENSITIVITY_B = 5;
constexpr ParameterIndex TD_HOLD_A = 6;
constexpr ParameterIndex TD_HOLD_B = 7;
constexpr ParameterIndex TD_EQ_LOWCUT_A = 8;
constexpr ParameterIndex TD_EQ_HIGHCUT_A = 9;
constexpr ParameterIndex TD_EQ_LOWCUT_FREQ_A = 10;
constexpr ParameterIndex TD_EQ_LOWCUT_Q_A = 11;
constexpr ParameterIndex TD_EQ_HIGHCUT_FREQ_A = 12;
constexpr ParameterIndex TD_EQ_HIGHCUT_Q_A = 13;
constexpr ParameterIndex TD_EQ_LOWCUT_SLOPE_A = 14;
constexpr ParameterIndex TD_EQ_HIGHCUT_SLOPE_A = 15;
constexpr ParameterIndex TD_EQ_SOLO_A = 16;
constexpr ParameterIndex TD_EQ_LOWCUT_B = 17;
constexpr ParameterIndex TD_EQ_HIGHCUT_B = 18;
constexpr ParameterIndex TD_EQ_LOWCUT_FREQ_B = 19;
constexpr ParameterIndex TD_EQ_LOWCUT_Q_B = 20;
constexpr ParameterIndex TD_EQ_HIGHCUT_FREQ_B = 21;
constexpr ParameterIndex TD_EQ_HIGHCUT_Q_B = 22;
constexpr ParameterIndex TD_EQ_LOWCUT_SLOPE_B = 23;
constexpr ParameterIndex TD_EQ_HIGHCUT_SLOPE_B = 24;
constexpr ParameterIndex TD_EQ_SOLO_B = 25;
constexpr ParameterIndex TD_LOOKAHEAD = 26;
constexpr ParameterIndex TD_ADAPTIVE_ZOOM = 27;
constexpr ParameterIndex TD_AMPLITUDE_SCOPE = 28;
constexpr ParameterIndex TD_DETECTION_MODE = 29;
constexpr ParameterIndex TD_UI_ACTIVE_LANE = 30;
// Last detection row; lane 1 starts right after it, at kLaneBase 32.
constexpr ParameterIndex TD_UI_EQ_MODE = 31;

/** Offset between the detection filter rows of threshold A (8–16) and threshold B (17–25). */
constexpr ParameterIndex kDetectionFilterStride = 9;

// Lanes: lane n (1–3) starts at 32 + 55·(n − 1)
constexpr ParameterIndex kLaneBase = 32;
// 55 is the 7 lane rows plus 8 bands of 6 rows, so lane 2 starts at 87 and lane 3 at 142.
constexpr ParameterIndex kLaneStride = 55;
constexpr ParameterIndex LANE_MUTE = 0;
constexpr ParameterIndex LANE_SOLO = 1;
constexpr ParameterIndex LANE_GAIN = 2;
constexpr ParameterIndex LANE_FX_A = 3;
constexpr ParameterIndex LANE_FX_B = 4;
constexpr ParameterIndex LANE_FX_C = 5;
constexpr ParameterIndex LANE_OUT_EQ_ENABLE = 6;
// Bands start at field 7 of a lane, so field f of band b sits at 7 + 6 · (b − 1) + f within that
// lane.
constexpr ParameterIndex LANE_OUT_EQ_FIRST_BAND = 7;
constexpr ParameterIndex kBandStride = 6;
constexpr ParameterIndex BAND_ON = 0;
constexpr ParameterIndex BAND_TYPE = 1;
constexpr ParameterIndex BAND_FREQ = 2;
constexpr ParameterIndex BAND_GAIN = 3;
constexpr ParameterIndex BAND_Q = 4;
constexpr ParameterIndex BAND_SLOPE = 5;

/** Row `field` of lane `lane` (1–3), field one of the LANE_ offsets. */
constexpr ParameterIndex lane (int lane, ParameterIndex field)
{
    // lane is 1-based and must be 1–3, and field is added unchecked, so a field beyond 54 lands in
    // the next block. Example: lane (2, LANE_GAIN) = 32 + 55 + 2 = 89.
    return kLaneBase + kLaneStride * (ParameterIndex) (lane - 1) + field;
}

/** The send of lane `lane` (1–3) to slot `slot` (0 = A, 1 = B, 2 = C). */
constexpr ParameterIndex laneSend (int lane, int slot)
{
    // Qualified with pidx:: because the parameter named lane hides the function. Adding slot to
    // LANE_FX_A works only while FX_A, FX_B and FX_C stay consecutive.
    return pidx::lane (lane, LANE_FX_A + (ParameterIndex) slot);
}

/** Row `field` (BAND_ offset) of EQ band `band` (1–8) of lane `lane` (1–3). */
constexpr ParameterIndex laneBand (int lane, int band, ParameterIndex field)
{
    // Example: laneBand (1, 8, BAND_SLOPE) = 32 + 7 + 6 · 7 + 5 = 86, the value the last
    // static_assert pins.
    return pidx::lane (lane, LANE_OUT_EQ_FIRST_BAND + kBandStride * (ParameterIndex) (band - 1) + field);
}

// Effect slots: slot s (0 = A, 1 = B, 2 = C) starts at 197 + 52·s
constexpr ParameterIndex kSlotBase = 197;
// 52 covers FX_EFFECT through FX_FLANGER_DRYWET, so slot B starts at 249 and slot C at 301.
constexpr ParameterIndex kSlotStride = 52;
constexpr ParameterIndex FX_EFFECT = 0;
constexpr ParameterIndex FX_SYNC = 1;
constexpr ParameterIndex FX_DRYWET = 2;
constexpr ParameterIndex FX_PITCH_FREQ_SHIFT = 3;
constexpr ParameterIndex FX_PITCH_HZ_MODE = 4;
constexpr ParameterIndex FX_PITCH_HZ_FREQ = 5;
constexpr ParameterIndex FX_PITCH_STEREO_DETUNE = 6;
constexpr ParameterIndex FX_PITCH_STEREO_DETUNE_HZ = 7;
constexpr ParameterIndex FX_PITCH_RANDOM_PITCH = 8;
constexpr ParameterIndex FX_PITCH_DRYWET = 9;
constexpr ParameterIndex FX_WAVESHAPER_GAIN = 10;
constexpr ParameterIndex FX_WAVESHAPER_FOLD = 11;
constexpr ParameterIndex FX_WAVESHAPER_ASYM = 12;
constexpr ParameterIndex FX_WAVESHAPER_DRYWET = 13;
constexpr ParameterIndex FX_OVERDRIVE_DRIVE = 14;
constexpr ParameterIndex FX_OVERDRIVE_FREQ = 15;
constexpr ParameterIndex FX_OVERDRIVE_TONE = 16;
constexpr ParameterIndex FX_OVERDRIVE_DRYWET = 17;
constexpr ParameterIndex FX_BITCRUSH_RATE = 18;
constexpr ParameterIndex FX_BITCRUSH_BITS = 19;
constexpr ParameterIndex FX_BITCRUSH_WANDER = 20;
constexpr ParameterIndex FX_BITCRUSH_DRYWET = 21;
constexpr ParameterIndex FX_DELAY_FEEDBACK = 22;
constexpr ParameterIndex FX_DELAY_DIFF = 23;
constexpr ParameterIndex FX_DELAY_TIME = 24;
constexpr ParameterIndex FX_DELAY_TIME_SYNC = 25;
constexpr ParameterIndex FX_DELAY_WIDTH = 26;
constexpr ParameterIndex FX_DELAY_DRYWET = 27;
constexpr ParameterIndex FX_GRAIN_SPRAY = 28;
constexpr ParameterIndex FX_GRAIN_RATE = 29;
constexpr ParameterIndex FX_GRAIN_RATE_SYNC = 30;
constexpr ParameterIndex FX_GRAIN_PITCH = 31;
constexpr ParameterIndex FX_GRAIN_SHAPE = 32;
constexpr ParameterIndex FX_GRAIN_DRYWET = 33;
constexpr ParameterIndex FX_REVERB_PREDELAY = 34;
constexpr ParameterIndex FX_REVERB_PREDELAY_SYNC = 35;
constexpr ParameterIndex FX_REVERB_SIZE = 36;
constexpr ParameterIndex FX_REVERB_DECAY = 37;
constexpr ParameterIndex FX_REVERB_FEEDBACK = 38;
constexpr ParameterIndex FX_REVERB_WIDTH = 39;
constexpr ParameterIndex FX_REVERB_DRYWET = 40;
constexpr ParameterIndex FX_CHOP_RATE = 41;
constexpr ParameterIndex FX_CHOP_RATE_SYNC = 42;
constexpr ParameterIndex FX_CHOP_NUMBER_OF_REPEATS = 43;
constexpr ParameterIndex FX_CHOP_JITTER = 44;
constexpr ParameterIndex FX_CHOP_VOLUME_DECAY = 45;
constexpr ParameterIndex FX_FLANGER_RATE = 46;
constexpr ParameterIndex FX_FLANGER_RATE_SYNC = 47;
constexpr ParameterIndex FX_FLANGER_FEEDBACK = 48;
constexpr ParameterIndex FX_FLANGER_AMOUNT = 49;
constexpr ParameterIndex FX_FLANGER_WIDTH = 50;
constexpr ParameterIndex FX_FLANGER_DRYWET = 51;

/** Row `field` (FX_ offset) of effect slot `slot` (0 = A, 1 = B, 2 = C). */
constexpr ParameterIndex slot (int slot, ParameterIndex field)
{
    // slot is zero-based, unlike lane, so there is no − 1. Example: slot (1, FX_DRYWET) = 197 + 52
    // + 2 = 251.
    return kSlotBase + kSlotStride * (ParameterIndex) slot + field;
}

// The two flow switches follow slot C's last row, 352, and belong to no slot block.
constexpr ParameterIndex FX_FLOW_FLOW_AB = 353;
constexpr ParameterIndex FX_FLOW_FLOW_BC = 354;

// Globals, 355–363
constexpr ParameterIndex GLOBAL_INPUT_GAIN = 355;
constexpr ParameterIndex GLOBAL_OUTPUT_GAIN = 356;
constexpr ParameterIndex GLOBAL_MIX = 357;
constexpr ParameterIndex GLOBAL_BYPASS = 358;
constexpr ParameterIndex GLOBAL_PERFORMANCE_MODE = 359;
constexpr ParameterIndex GLOBAL_SC_MASTER = 360;
constexpr ParameterIndex GLOBAL_SC_RATIO = 361;
constexpr ParameterIndex GLOBAL_SC_ATTACK = 362;
constexpr ParameterIndex GLOBAL_SC_RELEASE = 363;

// Field 7 + 8 · 6 is one past lane 3's last band row, and it must be the index where slot A
// starts.
static_assert (lane (3, LANE_OUT_EQ_FIRST_BAND + 8 * kBandStride) == 197);
static_assert (slot (2, FX_FLANGER_DRYWET) == 352);
// These are worked values of the send and band helpers, so a change to an offset inside a lane
// shows up at compile time too.
static_assert (laneSend (2, 0) == 90 && laneSend (3, 2) == 147);
static_assert (laneBand (1, 8, BAND_SLOPE) == 86);
} // namespace pidx
