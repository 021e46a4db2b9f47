/*
 * Builds the ids, ranges, defaults, choice lists and flags of all parameters from compact row
 * tables. Rows written for lane 1, band 1, slot A and threshold A are expanded into their copies
 * by text replacement. Table adds rows through one cursor in ParameterIndex order, so each array
 * slot lines up with the pidx constants, and a row inserted or dropped here shifts every later
 * parameter. The table is built once, on first use, and from it come the exported param_ arrays
 * and a compact bounds table. sanitiseParameterValue clamps with those bounds and swaps non-finite
 * values for defaults, while findParameterIndex and snapToRange look values up in the same arrays.
 */
#include "params/ParameterTable.h"

#include <cmath>

namespace
{
using Choices = std::vector<juce::String>;

// Ten choices, so the slope rows span 0–9; their default 1 selects "12".
const Choices kCutSlopes {"6", "12", "18", "24", "30", "36", "48", "72", "96", "Brickwall"};
// Six entries for the 0–5 amplitude-scope row, whose default 5 selects "64".
const Choices kAmplitudeRanges {"6", "12", "18", "32", "48", "64"};
const Choices kDetectionModes {"Percussive", "Sustained", "Adaptive"};
const Choices kLowBandTypes {"Low Cut", "Low Shelf"};
const Choices kBellBandTypes {"Bell", "Notch"};
const Choices kHighBandTypes {"High Cut", "High Shelf"};
// Nine effects, indexed 0–8 by FX_EFFECT. kSlotEffectDefaults picks from this order, so reordering
// it changes each slot's default effect.
const Choices kEffectTypes {"bitcrush", "delay", "flanger", "grain", "overdrive",
                            "pitch", "reverb", "repeater", "waveshaper"};
// The delay's sync default 3 selects "1/4" and the chop's sync default 7 selects "1/16".
const Choices kTenDivisions {"1/1", "1/2", "1/3", "1/4", "1/6", "1/8", "1/12", "1/16", "1/24", "1/32"};
const Choices kElevenDivisions {"1/1", "1/2", "1/3", "1/4", "1/6", "1/8", "1/12", "1/16", "1/24", "1/32", "1/64"};
const Choices kGrainShapes {"rectangle", "triangle", "round", "slopeup", "slopedown"};
// Index 0 means no predelay and 1–11 run from "1/64" to "1/1", the same indexing as the reverb's
// kPredelayDivisions. The sync row's default 1 selects "1/64".
const Choices kPredelayDivisions {"0", "1/64", "1/32", "1/24", "1/16", "1/12", "1/8", "1/6", "1/4", "1/3", "1/2", "1/1"};
// Thirteen entries for the 0–12 flanger sync row; its default 3 selects "1/1".
const Choices kFlangerDivisions {"4/1", "3/1", "2/1", "1/1", "1/2", "1/3", "1/4", "1/6",
                                 "1/8", "1/12", "1/16", "1/24", "1/32"};
const Choices kSidechainMasters {"Off", "Lane 1", "Lane 2", "Lane 3"};
// Rows that name no choice list point here and so receive an empty vector.
const Choices kNone {};

/** One row of the table as written in the source. Flags: H host, P preset, R randomize, S sends. */
struct Row
{
    // For lane, band, slot and threshold-A rows this is template text that the constructor
    // rewrites for each copy.
    const char* id;
    // Each letter is tested with containsChar, so the order of letters does not matter and any
    // other letter has no effect.
    const char* flags;
    // start, end, interval and skew go straight into juce::NormalisableRange, where interval 0
    // leaves the value continuous. def is in real units and also becomes the sanitising fallback.
    float start, end, interval, skew, def;
    const char* unit;
    const char* label;
    // Rewritten for lanes, bands and slots, but threshold B's rows reuse A's host names unchanged.
    const char* hostName;
    const char* description;
    const Choices* choices = &kNone;
};

// clang-format off
const Row kDetectionRows[] = {
    {"TD_THRESHOLD_A", "H", -70, 6, 0.2f, 1, -6, "dB", "Thresh 1", "TD Thresh 1", "Threshold 1 Parameter"},
    {"TD_THRESHOLD_B", "H", -70, 6, 0.2f, 1, -15, "dB", "Thresh 2", "TD Thresh 2", "Threshold 2 Parameter"},
    {"TD_THRESHOLD_C", "H", -70, 6, 0.2f, 1, -30, "dB", "Thresh 3", "TD Thresh 3", "Threshold 3 Parameter"},
    {"TD_THRESHOLD_FLOOR", "H", -70, 6, 1, 1, -60, "dB", "Threshold Floor", "TD Threshold Floor", "Threshold Floor Parameter"},
    {"TD_SENSITIVITY_A", "", 0, 100, 1, 1, 50, "", "Sens", "TD Sens", "Threshold 1 Sensitivity Parameter"},
    {"TD_SENSITIVITY_B", "", 0, 100, 1, 1, 50, "", "Sens", "TD Sens", "Threshold 2 Sensitivity Parameter"},
    {"TD_HOLD_A", "", 0, 500, 1, 0.5f, 0, "ms", "Hold", "TD Hold", "Minimum hold time for Threshold 1 detection flags"},
    {"TD_HOLD_B", "", 0, 500, 1, 0.5f, 0, "ms", "Hold", "TD Hold", "Minimum hold time for Threshold 2 detection flags"},
};

/** The nine detection-filter rows of threshold A; threshold B repeats them with "_B" and "Threshold 2". */
const Row kDetectionFilterRows[] = {
    {"TD_EQ_LOWCUT_A", "", 0, 1, 0, 1, 0, "", "LC", "TD LC", "Enable low cut (highpass) filter for Threshold 1 detection"},
    {"TD_EQ_HIGHCUT_A", "", 0, 1, 0, 1, 0, "", "HC", "TD HC", "Enable high cut (lowpass) filter for Threshold 1 detection"},
    {"TD_EQ_LOWCUT_FREQ_A", "", 20, 20000, 1, 0.3f, 80, "Hz", "LC Freq", "TD LC Freq", "Low cut frequency for Threshold 1"},
    {"TD_EQ_LOWCUT_Q_A", "", 0.025f, 40, 0.01f, 0.35f, 0.707f, "", "Q", "TD Q", "Low cut resonance for Threshold 1"},
    {"TD_EQ_HIGHCUT_FREQ_A", "", 20, 20000, 1, 0.3f, 12000, "Hz", "HC Freq", "TD HC Freq", "High cut frequency for Threshold 1"},
    {"TD_EQ_HIGHCUT_Q_A", "", 0.025f, 40, 0.01f, 0.35f, 0.707f, "", "Q", "TD Q", "High cut resonance for Threshold 1"},
    {"TD_EQ_LOWCUT_SLOPE_A", "", 0, 9, 1, 1, 1, "dB/oct", "LC Slope", "TD LC Slope", "Low cut filter slope for Threshold 1", &kCutSlopes},
    {"TD_EQ_HIGHCUT_SLOPE_A", "", 0, 9, 1, 1, 1, "dB/oct", "HC Slope", "TD HC Slope", "High cut filter slope for Threshold 1", &kCutSlopes},
    {"TD_EQ_SOLO_A", "", 0, 1, 0, 1, 0, "", "EQ Mon", "TD EQ Mon", "Solo EQ-filtered signal for Threshold 1"},
};

// Indices 26–31, added after both detection-filter blocks.
const Row kDetectionTailRows[] = {
    {"TD_LOOKAHEAD", "", 0, 20, 1, 1, 10, "ms", "Lookahead", "TD Lookahead", "Lookahead Parameter"},
    {"TD_ADAPTIVE_ZOOM", "", 0, 1, 0, 1, 0, "", "AutoZoom", "TD AutoZoom", "Adaptive Zoom Toggle Parameter"},
    {"TD_AMPLITUDE_SCOPE", "", 0, 5, 0, 1, 5, "dB", "AmpRange", "TD AmpRange", "Amplitude Scope Parameter", &kAmplitudeRanges},
    {"TD_DETECTION_MODE", "H", 0, 2, 1, 1, 0, "", "Mode", "TD Mode",
     "Detection mode: Percussive for drums/hits, Sustained for pads/strings, Adaptive for automatic selection", &kDetectionModes},
    {"TD_UI_ACTIVE_LANE", "", 1, 3, 1, 1, 1, "", "Active Lane", "TD Active Lane", "Currently selected lane in the UI"},
    {"TD_UI_EQ_MODE", "", 0, 1, 1, 1, 1, "", "EQ Mode", "TD EQ Mode", "EQ display mode: 0=Output, 1=Input"},
};

// Lane 1's seven rows; lanes 2 and 3 get "LANE_1_" and "Lane 1" rewritten and keep these
// descriptions. Only the three sends carry the P and S flags.
const Row kLaneRows[] = {
    {"LANE_1_MUTE", "H", 0, 1, 0, 1, 1, "", "Mute", "Lane 1 Mute", "Lane Mute Parameter"},
    {"LANE_1_SOLO", "H", 0, 1, 0, 1, 0, "", "Solo", "Lane 1 Solo", "Lane Solo Parameter"},
    {"LANE_1_GAIN", "H", -15, 15, 0.1f, 1, 0, "dB", "Gain", "Lane 1 Gain", "Lane Gain Parameter"},
    {"LANE_1_FX_A", "HPS", 0, 1, 0, 1, 0, "", "FX A", "Lane 1 FX Send A", "Send Lane signal to FX A"},
    {"LANE_1_FX_B", "HPS", 0, 1, 0, 1, 0, "", "FX B", "Lane 1 FX Send B", "Send Lane signal to FX B"},
    {"LANE_1_FX_C", "HPS", 0, 1, 0, 1, 0, "", "FX C", "Lane 1 FX Send C", "Send Lane signal to FX C"},
    {"LANE_1_OUT_EQ_ENABLE", "", 0, 1, 0, 1, 0, "", "EQ", "Lane 1 EQ", "Enable the lane output EQ"},
};

/** Band 1 of lane 1; the other bands take their exceptions from kBandExceptions. */
const Row kBandRows[] = {
    {"LANE_1_OUT_EQ_1_ON", "", 0, 1, 0, 1, 1, "", "On", "Lane 1 Out Eq 1 On", "Enable this EQ band"},
    {"LANE_1_OUT_EQ_1_TYPE", "", 2, 3, 1, 1, 2, "", "Type", "Lane 1 Out Eq 1 Type", "Band filter type", &kLowBandTypes},
    {"LANE_1_OUT_EQ_1_FREQ", "", 20, 20000, 1, 0.3f, 30, "Hz", "Freq", "Lane 1 Out Eq 1 Freq", "Band center / cutoff frequency"},
    {"LANE_1_OUT_EQ_1_GAIN", "", -24, 24, 0.1f, 1, 0, "dB", "Gain", "Lane 1 Out Eq 1 Gain", "Band gain (Bell and Shelf types)"},
    {"LANE_1_OUT_EQ_1_Q", "", 0.025f, 40, 0.01f, 0.35f, 0.707f, "", "Q", "Lane 1 Out Eq 1 Q", "Band width / resonance"},
    {"LANE_1_OUT_EQ_1_SLOPE", "", 0, 9, 1, 1, 1, "dB/oct", "Slope", "Lane 1 Out Eq 1 Slope", "Cut filter slope (Low Cut and High Cut types)", &kCutSlopes},
};

// What differs from band to band: the ON default, the TYPE range, default and choices, and the
// FREQ default. GAIN, Q and SLOPE rows are used as written.
struct BandException
{
    float onDefault, typeStart, typeEnd, typeDefault;
    const Choices* typeChoices;
    float freqDefault;
};

// Band 1 is on with type values 2–3, bands 2–7 are off with 0–1 and band 8 is on with 4–5. All
// bands thus share one 0–5 type numbering, each limited to its own pair of choices. Frequency
// defaults rise from 30 Hz to 16 kHz.
const BandException kBandExceptions[8] = {
    {1, 2, 3, 2, &kLowBandTypes, 30},   {0, 0, 1, 0, &kBellBandTypes, 100},
    {0, 0, 1, 0, &kBellBandTypes, 250}, {0, 0, 1, 0, &kBellBandTypes, 500},
    {0, 0, 1, 0, &kBellBandTypes, 1000}, {0, 0, 1, 0, &kBellBandTypes, 3000},
    {0, 0, 1, 0, &kBellBandTypes, 8000}, {1, 4, 5, 4, &kHighBandTypes, 16000},
};

// Slot A's 52 rows in FX_ offset order; slots B and C copy them with "FX_A_" and "FX A" rewritten.
// The per-effect drywet rows carry no flags, while the slot's shared FX_DRYWET is HPR.
const Row kSlotRows[] = {
    {"FX_A_EFFECT", "HPR", 0, 8, 1, 1, 5, "", "FX", "FX A Effect", "Click and drag to scroll the available effects!", &kEffectTypes},
    {"FX_A_SYNC", "HP", 0, 1, 1, 1, 0, "", "sync", "FX A Sync", "FX Sync Toggle"},
    {"FX_A_DRYWET", "HPR", 0, 100, 1, 1, 100, "", "drywet", "FX A Dry/Wet", "Shared drywet for all effects in this slot"},
    {"FX_A_PITCH_FREQ_SHIFT", "HPR", -24, 24, 1, 1, 0, "st", "Transpose", "FX A Pitch Transpose", "Pitch shift in semitones (st mode) or Hz (hz mode)"},
    {"FX_A_PITCH_HZ_MODE", "P", 0, 1, 1, 1, 0, "", "Hz", "FX A Pitch Hz", "Toggle between semitones and free Hz mode"},
    {"FX_A_PITCH_HZ_FREQ", "HPR", -500, 500, 0.1f, 1, 0, "Hz", "Freq", "FX A Pitch Freq", "Frequency shift in Hz (hz mode)"},
    {"FX_A_PITCH_STEREO_DETUNE", "HPR", 0, 100, 0.1f, 1, 0, "ct", "Detune", "FX A Pitch Detune", "Stereo detune in cents (st mode)"},
    {"FX_A_PITCH_STEREO_DETUNE_HZ", "HPR", 0, 100, 0.1f, 1, 0, "Hz", "Detune", "FX A Pitch Detune", "Stereo detune in Hz (hz mode)"},
    {"FX_A_PITCH_RANDOM_PITCH", "HPR", 0, 24, 0.1f, 1, 0, "st", "Random", "FX A Pitch Random", "Random pitch variation range per transient"},
    {"FX_A_PITCH_DRYWET", "", 0, 100, 1, 1, 100, "", "drywet", "FX A Pitch drywet", "drywet Parameter"},
    {"FX_A_WAVESHAPER_GAIN", "HPR", 0, 100, 0, 1, 50, "", "Drive", "FX A Waveshaper Drive", "Gain Parameter"},
    {"FX_A_WAVESHAPER_FOLD", "HPR", 0, 100, 1, 1, 1, "", "Fold", "FX A Waveshaper Fold", "Fold Parameter"},
    {"FX_A_WAVESHAPER_ASYM", "HPR", 0, 1, 0.01f, 1, 1, "", "Asym", "FX A Waveshaper Asym", "Asym Parameter"},
    {"FX_A_WAVESHAPER_DRYWET", "", 0, 100, 1, 1, 0, "", "drywet", "FX A Waveshaper drywet", "drywet Parameter"},
    {"FX_A_OVERDRIVE_DRIVE", "HPR", 0, 100, 1, 1, 50, "", "Drive", "FX A Overdrive Drive", "Drive Parameter"},
    {"FX_A_OVERDRIVE_FREQ", "HPR", 20, 20000, 1, 0.25f, 1000, "", "Freq", "FX A Overdrive Freq", "Freq Parameter"},
    {"FX_A_OVERDRIVE_TONE", "HPR", 0, 100, 1, 1, 50, "", "Tone", "FX A Overdrive Tone", "Tone Parameter"},
    {"FX_A_OVERDRIVE_DRYWET", "", 0, 100, 1, 1, 0, "", "drywet", "FX A Overdrive drywet", "drywet Parameter"},
    {"FX_A_BITCRUSH_RATE", "HPR", 20, 20000, 1, 0.25f, 20000, "hz", "Rate", "FX A Bitcrush Rate", "Rate Parameter"},
    {"FX_A_BITCRUSH_BITS", "HPR", 1, 16, 1, 1, 16, "", "Bits", "FX A Bitcrush Bits", "Bits Parameter"},
    {"FX_A_BITCRUSH_WANDER", "HPR", 0, 100, 1, 1, 0, "%", "Wander", "FX A Bitcrush Wander", "Slowly modulate sample rate for wobbly tape/dying sampler effect"},
    {"FX_A_BITCRUSH_DRYWET", "", 0, 100, 1, 1, 100, "", "drywet", "FX A Bitcrush drywet", "drywet Parameter"},
    {"FX_A_DELAY_FEEDBACK", "HPR", 0, 100, 1, 1, 50, "", "feedback", "FX A Delay feedback", "feedback Parameter"},
    {"FX_A_DELAY_DIFF", "HPR", 0, 100, 1, 1, 0, "", "diff", "FX A Delay diff", "diff Parameter"},
    {"FX_A_DELAY_TIME", "HPR", 0, 1000, 1, 1, 200, "ms", "time", "FX A Delay time", "time (ms) Parameter"},
    {"FX_A_DELAY_TIME_SYNC", "HPR", 0, 9, 0, 1, 3, "", "time", "FX A Delay time", "time (sync) Parameter", &kTenDivisions},
    {"FX_A_DELAY_WIDTH", "HPR", 0, 100, 1, 1, 0, "%", "width", "FX A Delay width", "Stereo width (0=mono, 100=ping-pong)"},
    {"FX_A_DELAY_DRYWET", "", 0, 100, 1, 1, 0, "", "drywet", "FX A Delay drywet", "drywet Parameter"},
    {"FX_A_GRAIN_SPRAY", "HPR", 0, 100, 1, 1, 50, "%", "spray", "FX A Grain spray", "spray Parameter"},
    {"FX_A_GRAIN_RATE", "HPR", 0.1f, 100, 0.01f, 0.3f, 10, "Hz", "rate", "FX A Grain rate", "rate Parameter"},
    {"FX_A_GRAIN_RATE_SYNC", "HPR", 0, 10, 1, 1, 7, "", "rate", "FX A Grain rate", "rate sync Parameter", &kElevenDivisions},
    {"FX_A_GRAIN_PITCH", "HPR", -24, 24, 0.01f, 1, 0, "st", "pitch", "FX A Grain pitch", "pitch Parameter"},
    {"FX_A_GRAIN_SHAPE", "H", 0, 4, 1, 1, 2, "", "shape", "FX A Grain shape", "envelope shape", &kGrainShapes},
    {"FX_A_GRAIN_DRYWET", "", 0, 100, 1, 1, 0, "", "drywet", "FX A Grain drywet", "drywet Parameter"},
    {"FX_A_REVERB_PREDELAY", "HPR", 0, 500, 1, 1, 20, "ms", "predelay", "FX A Reverb predelay", "predelay Parameter"},
    {"FX_A_REVERB_PREDELAY_SYNC", "HPR", 0, 11, 1, 1, 1, "", "predelay", "FX A Reverb predelay", "predelay sync Parameter", &kPredelayDivisions},
    {"FX_A_REVERB_SIZE", "HPR", 0, 100, 1, 1, 50, "", "size", "FX A Reverb size", "size Parameter"},
    {"FX_A_REVERB_DECAY", "HPR", 0, 10000, 1, 1, 4000, "ms", "decay", "FX A Reverb decay", "decay Parameter"},
    {"FX_A_REVERB_FEEDBACK", "HPR", 0, 100, 1, 1, 50, "", "feedback", "FX A Reverb feedback", "feedback Parameter"},
    {"FX_A_REVERB_WIDTH", "HPR", 0, 100, 1, 1, 100, "", "width", "FX A Reverb width", "width Parameter"},
    {"FX_A_REVERB_DRYWET", "", 0, 100, 1, 1, 0, "", "drywet", "FX A Reverb drywet", "drywet Parameter"},
    {"FX_A_CHOP_RATE", "HPR", 0.5f, 50, 0.1f, 0.4f, 8, "Hz", "Rate", "FX A Chop Rate", "Repeat rate in Hz (free mode)"},
    {"FX_A_CHOP_RATE_SYNC", "HPR", 0, 9, 1, 1, 7, "", "Rate", "FX A Chop Rate", "Repeat rate synced to tempo", &kTenDivisions},
    {"FX_A_CHOP_NUMBER_OF_REPEATS", "HPR", 0, 16, 1, 1, 4, "", "Repeats", "FX A Chop Repeats", "Repeats Parameter"},
    {"FX_A_CHOP_JITTER", "HPR", 0, 100, 1, 1, 0, "%", "Jitter", "FX A Chop Jitter", "Randomize timing of each repeat (0=none, 100=full random)"},
    {"FX_A_CHOP_VOLUME_DECAY", "HPR", 0, 100, 1, 1, 0, "", "Vol Decay", "FX A Chop Vol Decay", "Volume Decay Parameter"},
    {"FX_A_FLANGER_RATE", "HPR", 0.05f, 5, 0.01f, 0.4f, 0.5f, "Hz", "Rate", "FX A Flanger Rate", "LFO Rate (free mode)"},
    {"FX_A_FLANGER_RATE_SYNC", "HPR", 0, 12, 1, 1, 3, "", "Rate", "FX A Flanger Rate", "LFO Rate (sync mode)", &kFlangerDivisions},
    {"FX_A_FLANGER_FEEDBACK", "HPR", 0, 100, 1, 1, 50, "", "Feedback", "FX A Flanger Feedback", "Feedback Amount"},
    {"FX_A_FLANGER_AMOUNT", "HPR", 0, 100, 1, 1, 50, "%", "Amount", "FX A Flanger Amount", "Modulation Depth"},
    {"FX_A_FLANGER_WIDTH", "HPR", 0, 100, 1, 1, 100, "%", "Width", "FX A Flanger Width", "Stereo Width (0=mono, 100=full stereo)"},
    {"FX_A_FLANGER_DRYWET", "", 0, 100, 1, 1, 50, "", "drywet", "FX A Flanger drywet", "Dry/Wet Mix"},
};

// FX_EFFECT default for each slot as an index into kEffectTypes: A pitch, B bitcrush, C reverb.
const float kSlotEffectDefaults[3] = {5, 0, 6};

// Indices 353–363, added last: the two flow switches and the globals.
const Row kTailRows[] = {
    {"FX_FLOW_FLOW_AB", "HPR", 0, 1, 1, 1, 0, "", "A>B", "FX Flow A>B", "Route FX A output into FX B input"},
    {"FX_FLOW_FLOW_BC", "HPR", 0, 1, 1, 1, 0, "", "B>C", "FX Flow B>C", "Route FX B output into FX C input"},
    {"GLOBAL_INPUT_GAIN", "H", -15, 15, 0.1f, 1, 0, "dB", "In", "Global In", "Input Gain Parameter"},
    {"GLOBAL_OUTPUT_GAIN", "H", -15, 15, 0.1f, 1, 0, "dB", "Out", "Global Out", "Output Gain Parameter"},
    {"GLOBAL_MIX", "H", 0, 100, 1, 1, 100, "%", "Mix", "Global Mix", "Global dry/wet mix (0% = fully dry, 100% = fully wet)"},
    {"GLOBAL_BYPASS", "H", 0, 1, 1, 1, 0, "", "Bypass", "Global Bypass", "Bypass all plugin processing"},
    {"GLOBAL_PERFORMANCE_MODE", "", 0, 1, 0, 1, 0, "", "Perf", "Global Perf", "Performance Mode: FX send buttons act as momentary gates (hold to send)"},
    {"GLOBAL_SC_MASTER", "", 0, 3, 1, 1, 0, "", "SC Master", "Global SC Master", "Sidechain master lane selector (Off, Lane 1, Lane 2, Lane 3)", &kSidechainMasters},
    {"GLOBAL_SC_RATIO", "", 1, 64, 1, 0.5f, 64, ":1", "Ratio", "Global Ratio", "Sidechain compression ratio (64 = inf)"},
    {"GLOBAL_SC_ATTACK", "", 0.1f, 100, 0.1f, 0.5f, 10, "ms", "Atk", "Global Atk", "Sidechain compression attack time"},
    {"GLOBAL_SC_RELEASE", "", 10, 1000, 1, 0.5f, 150, "ms", "Rel", "Global Rel", "Sidechain compression release time"},
};
// clang-format on

/** The table as one struct of arrays, built by following the copy rules once. */
struct Table
{
    // Every array is indexed by ParameterIndex and filled in step by add.
    ParameterArray<juce::String> ids, units, labels, names, descriptions;
    ParameterArray<juce::Identifier> identifiers;
    ParameterArray<juce::NormalisableRange<float>> ranges;
    // Value-initialised, so any slot that add never reaches stays 0.
    ParameterArray<float> defaults {};
    ParameterArray<std::vector<juce::String>> choices;
    ParameterArray<uint8_t> isHost {}, inPreset {}, randomizeFx {}, randomizeSends {};
    // Index that the next add writes to, so call order alone gives each row its ParameterIndex.
    size_t next = 0;

    // Fills slot next from the row. The id, host name and description come from the arguments so
    // that copies can be renamed, while range, default, unit, label, choices and flags always come
    // from the row.
    void add (const Row& row, const juce::String& id, const juce::String& hostName, const juce::String& description)
    {
        // Checked only in debug builds.
        jassert (next < pidx::kNumParameters);
        const juce::String flags (row.flags);
        ids[next] = id;
        identifiers[next] = juce::Identifier (id);
        ranges[next] = juce::NormalisableRange<float> (row.start, row.end, row.interval, row.skew);
        defaults[next] = row.def;
        units[next] = row.unit;
        labels[next] = row.label;
        names[next] = hostName;
        descriptions[next] = description;
        // Each parameter gets its own copy of the list, even though many rows point at the same
        // Choices object.
        choices[next] = *row.choices;
        // Each flag is stored as 0 or 1.
        isHost[next] = flags.containsChar ('H');
        inPreset[next] = flags.containsChar ('P');
        randomizeFx[next] = flags.containsChar ('R');
        randomizeSends[next] = flags.containsChar ('S');
        ++next;
    }

    // Overload for rows used exactly as written.
    void add (const Row& row) { add (row, row.id, row.hostName, row.description); }

    // Add order is the ParameterIndex order: detection 0–31, three lanes of 55, three slots of 52,
    // then the tail rows.
    Table()
    {
        for (const auto& row : kDetectionRows)
            add (row);
        for (const auto& row : kDetectionFilterRows)
            add (row);
        // Threshold B drops the final "A" of each id and appends "B", so TD_EQ_LOWCUT_A becomes
        // TD_EQ_LOWCUT_B. Its descriptions say "Threshold 2", and its host names stay the same as
        // A's.
        for (const auto& row : kDetectionFilterRows)
            add (row, juce::String (row.id).dropLastCharacters (1) + "B", row.hostName,
                 juce::String (row.description).replace ("Threshold 1", "Threshold 2"));
        for (const auto& row : kDetectionTailRows)
            add (row);

        // Each pass adds 7 lane rows and 8 × 6 band rows, the 55 of kLaneStride.
        for (int lane = 1; lane <= 3; ++lane)
        {
            // Example for lane 2: "LANE_1_FX_A" becomes "LANE_2_FX_A".
            const auto laneId = [lane] (const char* text)
            { return juce::String (text).replace ("LANE_1_", "LANE_" + juce::String (lane) + "_"); };
            const auto laneName = [lane] (const char* text)
            { return juce::String (text).replace ("Lane 1", "Lane " + juce::String (lane)); };

            for (const auto& row : kLaneRows)
                add (row, laneId (row.id), laneName (row.hostName), row.description);

            for (int band = 1; band <= 8; ++band)
            {
                const auto& exception = kBandExceptions[band - 1];
                for (const auto& bandRow : kBandRows)
                {
                    Row row = bandRow;
                    // row.id is still the lane-1, band-1 text here, so the part after its last
                    // "_1_" is the field: "LANE_1_OUT_EQ_1_TYPE" gives "TYPE".
                    const juce::String field = juce::String (row.id).fromLastOccurrenceOf ("_1_", false, false);
                    // Only ON, TYPE and FREQ take band values; the other three fields keep band
                    // 1's row.
                    if (field == "ON")
                        row.def = exception.onDefault;
                    if (field == "TYPE")
                    {
                        row.start = exception.typeStart;
                        row.end = exception.typeEnd;
                        row.def = exception.typeDefault;
                        row.choices = exception.typeChoices;
                    }
                    if (field == "FREQ")
                        row.def = exception.freqDefault;

                    const auto bandText = juce::String (band);
                    // Example for lane 2, band 3: "LANE_1_OUT_EQ_1_Q" becomes "LANE_2_OUT_EQ_1_Q"
                    // and then "LANE_2_OUT_EQ_3_Q". laneId changes only "LANE_1_", so the band's
                    // "_1_" is left for the second replacement.
                    const auto id = laneId (row.id).replace ("_OUT_EQ_1_", "_OUT_EQ_" + bandText + "_");
                    // Host names go the same way: "Lane 1 Out Eq 1 Freq" becomes "Lane 2 Out Eq 3
                    // Freq".
                    const auto name = laneName (row.hostName).replace ("Out Eq 1", "Out Eq " + bandText);
                    // Descriptions are the same for every lane and band.
                    add (row, id, name, row.description);
                }
            }
        }

        const char* slotLetters[3] = {"A", "B", "C"};
        // Slot order A, B, C matches pidx::slot, at 52 rows per slot.
        for (int slot = 0; slot < 3; ++slot)
        {
            const juce::String letter (slotLetters[slot]);
            for (const auto& slotRow : kSlotRows)
            {
                Row row = slotRow;
                // FX_EFFECT is the only row whose default differs between slots.
                if (juce::String (row.id) == "FX_A_EFFECT")
                    row.def = kSlotEffectDefaults[slot];
                add (row, juce::String (row.id).replace ("FX_A_", "FX_" + letter + "_"),
                     juce::String (row.hostName).replace ("FX A", "FX " + letter), row.description);
            }
        }

        for (const auto& row : kTailRows)
            add (row);

        // Every parameter must have been added; a different count means this table and pidx no
        // longer agree.
        jassert (next == pidx::kNumParameters);
    }
};

// Function-local static built on its first call, so each namespace-scope initialiser below gets
// the finished table whenever it runs.
const Table& table()
{
    static const Table instance;
    return instance;
}
} // namespace

// Filled from the table during static initialisation; each array is indexed by ParameterIndex.
const ParameterArray<juce::String> param_ids = table().ids;
const ParameterArray<juce::Identifier> param_identifiers = table().identifiers;
const ParameterArray<juce::NormalisableRange<float>> param_ranges = table().ranges;
const ParameterArray<float> param_defaults = table().defaults;
const ParameterArray<juce::String> param_units = table().units;
const ParameterArray<juce::String> param_labels = table().labels;
const ParameterArray<juce::String> param_names = table().names;
const ParameterArray<juce::String> param_descriptions = table().descriptions;
const ParameterArray<std::vector<juce::String>> param_choices = table().choices;
const ParameterArray<uint8_t> param_is_host = table().isHost;
const ParameterArray<uint8_t> param_in_preset = table().inPreset;
const ParameterArray<uint8_t> param_randomize_fx = table().randomizeFx;
const ParameterArray<uint8_t> param_randomize_sends = table().randomizeSends;

namespace StateIds
{
const juce::Identifier PARAMETERS ("PARAMETERS");
const juce::Identifier PROPERTIES ("PROPERTIES");
const juce::Identifier PRESET ("PRESET");
const juce::Identifier PRESET_NAME ("PRESET_NAME");
const juce::Identifier PRESET_FOLDER ("PRESET_FOLDER");
const juce::Identifier PRESET_MODIFIED ("PRESET_MODIFIED");
const juce::Identifier STATE ("STATE");
const juce::Identifier stateVersion ("stateVersion");
} // namespace StateIds

// Linear scan over all ids with an exact, case-sensitive match; returns -1 when no id matches,
// including for an empty string.
int findParameterIndex (const juce::String& id)
{
    for (size_t i = 0; i < pidx::kNumParameters; ++i)
        if (param_ids[i] == id)
            return (int) i;
    return -1;
}

float snapToRange (ParameterIndex index, float value)
{
    return param_ranges[index].snapToLegalValue (value);
}

namespace
{
// The range ends, and the default to return when the value is not finite.
struct Bounds
{
    float lowest, highest, fallback;
};

// The audio thread sanitises every parameter every block: a compact table keeps that walk in a
// few cache lines instead of striding through the ranges and their conversion functions.
const ParameterArray<Bounds> parameterBounds = []
{
    ParameterArray<Bounds> bounds{};
    for (size_t i = 0; i < pidx::kNumParameters; ++i)
        bounds[i] = {table().ranges[i].start, table().ranges[i].end, table().defaults[i]};
    return bounds;
}();
} // namespace

// Unlike snapToRange, this clamps without rounding to the interval, so a threshold of -6.13 passes
// through unchanged.
float sanitiseParameterValue (ParameterIndex index, float value)
{
    // index must be below kNumParameters; it is not checked.
    const auto& b = parameterBounds[index];
    // NaN and both infinities return the default, so a NaN GLOBAL_MIX becomes 100.
    if (! std::isfinite (value))
        return b.fallback;
    // Examples: GLOBAL_MIX at 150 becomes 100, and LANE_1_GAIN at -20 dB becomes -15.
    return juce::jlimit (b.lowest, b.highest, value);
}
