/*
 * Builds the frequency shifter panel from EffectUIBase's four knobs plus a mode switch and its
 * caption. It keeps the first two knobs bound either to the semitone/cent parameters or to the Hz
 * ones. The mode comes from the switch's normalised value, where above 0.5 means Hz. The
 * constructor binds once through setSynced, and afterwards setCallback's wrapper rebinds on each
 * switch interaction before the caller's callback runs.
 */
#include "ui/fx/PitchEffectUI.h"

#include "state/StateManager.h"
#include "ui/editor/EditorLayout.h"

namespace
{
constexpr auto kNone = ParameterControl::kUnbound;
// These are the grid cells of the "pitch" and "detune" knobs, matching the first two entries
// handed to EffectUIBase.
constexpr int kPitchCell = 0, kDetuneCell = 1;
} // namespace

PitchEffectUI::PitchEffectUI (StateManager* manager, const SlotParameterIndices& s)
    : EffectUIBase (manager, {{{s.pitchFreqShift, kNone, "pitch"},
                               {s.pitchStereoDetune, kNone, "detune"},
                               {s.pitchRandomPitch, kNone, "rand"},
                               {s.dryWet, kNone, "mix"}}}),
      modeIndex (s.pitchHzMode), freqShift (s.pitchFreqShift), hzFreq (s.pitchHzFreq),
      stereoDetune (s.pitchStereoDetune), stereoDetuneHz (s.pitchStereoDetuneHz)
{
    modeSwitch = std::make_unique<ParameterButton> (manager, modeIndex);
    modeSwitch->useSwitchStrip = true;
    modeCaption = std::make_unique<FXKnobLabel> ("st/hz");
    setSynced (false);
}

void PitchEffectUI::bindForMode (bool hz)
{
    getKnob (kPitchCell).bind_parameter (hz ? hzFreq : freqShift);
    getKnob (kDetuneCell).bind_parameter (hz ? stereoDetuneHz : stereoDetune);
    getKnob (kPitchCell).repaint();
    getKnob (kDetuneCell).repaint();
}

void PitchEffectUI::addToParent (juce::Component& parent)
{
    addKnobsTo (parent);
    parent.addChildComponent (*modeSwitch);
    addCaptionsTo (parent);
    parent.addChildComponent (*modeCaption);
}

void PitchEffectUI::layout (juce::Point<int> position, juce::Point<int> size, int knobSize)
{
    EffectUIBase::layout (position, size, knobSize);
    // The mode switch and caption take the grid's sync-toggle and sync-caption slots.
    const auto grid = EditorLayout::slotPanel (position, size, 0, knobSize);
    modeSwitch->setBounds (grid.syncToggle);
    modeCaption->setBounds (grid.syncCaption);
}

void PitchEffectUI::setVisible (bool shouldBeVisible)
{
    EffectUIBase::setVisible (shouldBeVisible);
    modeSwitch->setVisible (shouldBeVisible);
    modeCaption->setVisible (shouldBeVisible);
}

void PitchEffectUI::setCallback (std::function<void()> fn)
{
    EffectUIBase::setCallback (fn);
    modeSwitch->onInteraction = [this, fn = std::move (fn)]
    {
        // Called before the switch flips: the knobs follow the mode it is about to show.
        bindForMode (modeSwitch->currentValue() <= 0.5f);
        if (fn)
            fn();
    };
}

void PitchEffectUI::setSynced (bool)
{
    bindForMode (modeSwitch->currentValue() > 0.5f);
}
