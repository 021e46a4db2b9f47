#pragma once

#include "params/ParameterIndex.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <array>
#include <cstdint>
#include <vector>

/** The constant parameter table, one entry per ParameterIndex. Built once, on first use of
    any of the arrays (they are plain globals filled during static initialisation of this
    library), and only read afterwards, from any thread. */
template <typename T>
using ParameterArray = std::array<T, pidx::kNumParameters>;

extern const ParameterArray<juce::String> param_ids;
extern const ParameterArray<juce::Identifier> param_identifiers;
extern const ParameterArray<juce::NormalisableRange<float>> param_ranges;
extern const ParameterArray<float> param_defaults;
extern const ParameterArray<juce::String> param_units;
extern const ParameterArray<juce::String> param_labels;
extern const ParameterArray<juce::String> param_names;
extern const ParameterArray<juce::String> param_descriptions;
extern const ParameterArray<std::vector<juce::String>> param_choices;
extern const ParameterArray<uint8_t> param_is_host;
extern const ParameterArray<uint8_t> param_in_preset;
extern const ParameterArray<uint8_t> param_randomize_fx;
extern const ParameterArray<uint8_t> param_randomize_sends;

/** Names of the state trees and their properties. */
namespace StateIds
{
extern const juce::Identifier PARAMETERS;
extern const juce::Identifier PROPERTIES;
extern const juce::Identifier PRESET;
extern const juce::Identifier PRESET_NAME;
extern const juce::Identifier PRESET_FOLDER;
extern const juce::Identifier PRESET_MODIFIED;
extern const juce::Identifier STATE;
extern const juce::Identifier stateVersion;
} // namespace StateIds

/** The cut slopes shared by the detection filters, the lane EQ and the EQ displays. */
enum class CutSlope
{
    dB6, dB12, dB18, dB24, dB30, dB36, dB48, dB72, dB96, brickwall
};

/** Second-order sections of each cut slope. */
constexpr int kCutSlopeSections[10] = {0, 1, 1, 2, 2, 3, 4, 6, 8, 16};

/** Whether each cut slope adds one first-order section. */
constexpr bool kCutSlopeFirstOrder[10] = {true, false, true, false, true, false, false, false, false, false};

/** Lane EQ band types, stored as the value of a band's TYPE row. */
enum class EqBandType
{
    bell = 0, notch = 1, lowCut = 2, lowShelf = 3, highCut = 4, highShelf = 5
};

/** Effect types, the value of FX_x_EFFECT. */
enum class EffectType
{
    bitcrush = 0, delay, flanger, grain, overdrive, pitch, reverb, repeater, waveshaper
};

/** The index of a parameter ID, or -1 when no row has it. */
int findParameterIndex (const juce::String& id);

/** Snaps a value onto its row's interval and clamps it to the range, as a host parameter does. */
float snapToRange (ParameterIndex index, float value);

/** A value that may come from outside (a stored state, a preset): its row's default when it is
    not finite, otherwise clamped to the row's range. Used wherever stored values meet DSP. */
float sanitiseParameterValue (ParameterIndex index, float value);
