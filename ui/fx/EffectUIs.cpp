/*
 * Defines the knob sets of the effects with fixed layouts, each as four cells in row-by-row order
 * naming a free parameter, an optional synced twin and a caption, all taken from the slot's
 * parameter record. The sets whose cells include a synced twin derive from TempoSyncedEffectUI, so
 * the slot's sync switch decides which knob of the pair is shown. The sets with no twin derive
 * from EffectUIBase, whose setSynced does nothing. A twin placed in a set built on EffectUIBase
 * would therefore never be shown.
 */
#include "ui/fx/EffectUIs.h"

namespace
{
// Marks a cell with no synced twin; such a cell's knob follows the set's visibility directly.
constexpr auto kNone = ParameterControl::kUnbound;
}

BitcrushEffectUI::BitcrushEffectUI (StateManager* manager, const SlotParameterIndices& s)
    : EffectUIBase (manager, {{{s.bitcrushRate, kNone, "rate"},
                               {s.bitcrushBits, kNone, "bits"},
                               {s.bitcrushWander, kNone, "wander"},
                               {s.dryWet, kNone, "mix"}}})
{
}

// Only the time cell (index 1, top row right) is paired, with its tempo-synced counterpart.
DelayEffectUI::DelayEffectUI (StateManager* manager, const SlotParameterIndices& s)
    : TempoSyncedEffectUI (manager, {{{s.delayFeedback, kNone, "fdbk"},
                                      {s.delayTime, s.delayTimeSync, "time"},
                                      {s.delayWidth, kNone, "width"},
                                      {s.dryWet, kNone, "mix"}}})
{
}

// The rate in cell 0 is the flanger's only paired knob.
FlangerEffectUI::FlangerEffectUI (StateManager* manager, const SlotParameterIndices& s)
    : TempoSyncedEffectUI (manager, {{{s.flangerRate, s.flangerRateSync, "rate"},
                                      {s.flangerFeedback, kNone, "fdbk"},
                                      {s.flangerAmount, kNone, "depth"},
                                      {s.dryWet, kNone, "mix"}}})
{
}

// The grain rate in cell 1 switches between free and synced.
GrainEffectUI::GrainEffectUI (StateManager* manager, const SlotParameterIndices& s)
    : TempoSyncedEffectUI (manager, {{{s.grainSpray, kNone, "spray"},
                                      {s.grainRate, s.grainRateSync, "rate"},
                                      {s.grainPitch, kNone, "pitch"},
                                      {s.dryWet, kNone, "mix"}}})
{
}

OverdriveEffectUI::OverdriveEffectUI (StateManager* manager, const SlotParameterIndices& s)
    : EffectUIBase (manager, {{{s.overdriveDrive, kNone, "drive"},
                               {s.overdriveFreq, kNone, "freq"},
                               {s.overdriveTone, kNone, "tone"},
                               {s.dryWet, kNone, "mix"}}})
{
}

// Only the predelay in cell 0 is paired.
ReverbEffectUI::ReverbEffectUI (StateManager* manager, const SlotParameterIndices& s)
    : TempoSyncedEffectUI (manager, {{{s.reverbPredelay, s.reverbPredelaySync, "pre"},
                                      {s.reverbSize, kNone, "size"},
                                      {s.reverbDecay, kNone, "decay"},
                                      {s.dryWet, kNone, "mix"}}})
{
}

// The fourth cell takes the volume decay where the other sets put dry/wet; the rate in cell 0 is
// paired.
ChopEffectUI::ChopEffectUI (StateManager* manager, const SlotParameterIndices& s)
    : TempoSyncedEffectUI (manager, {{{s.chopRate, s.chopRateSync, "rate"},
                                      {s.chopNumberOfRepeats, kNone, "reps"},
                                      {s.chopJitter, kNone, "jitter"},
                                      {s.chopVolumeDecay, kNone, "decay"}}})
{
}

// No cell is paired, so the slot's sync switch has no effect on this set.
WaveshaperEffectUI::WaveshaperEffectUI (StateManager* manager, const SlotParameterIndices& s)
    : EffectUIBase (manager, {{{s.waveshaperGain, kNone, "drive"},
                               {s.waveshaperFold, kNone, "fold"},
                               {s.waveshaperAsym, kNone, "asym"},
                               {s.dryWet, kNone, "mix"}}})
{
}
