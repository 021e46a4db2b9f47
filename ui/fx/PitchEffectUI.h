#pragma once

#include "ui/controls/ParameterButton.h"
#include "ui/fx/EffectUIBase.h"
#include "ui/fx/SlotParameterIndices.h"

/** The frequency shifter's controls. Its "st/hz" switch sits in the middle of the grid and decides
    what the "pitch" and "detune" knobs edit: the shift in semitones and the detune in cents, or
    the shift and the detune in Hz. */
class PitchEffectUI : public EffectUIBase
{
public:
    PitchEffectUI (StateManager* manager, const SlotParameterIndices& slot);

    void addToParent (juce::Component& parent) override;
    void layout (juce::Point<int> position, juce::Point<int> size, int knobSize) override;
    void setVisible (bool shouldBeVisible) override;
    /** Wraps `fn` for the mode switch: a click first re-binds the two knobs to the mode it switches to. */
    void setCallback (std::function<void()> fn) override;
    /** Re-binds the two mode-dependent knobs from the mode switch's current value (the argument is not used).
     */
    void setSynced (bool synced) override;

    ParameterButton& getModeSwitch() const { return *modeSwitch; }
    FXKnobLabel& getModeCaption() const { return *modeCaption; }

private:
    /** Binds the "pitch" and "detune" knobs to the Hz parameters or to the semitone/cent ones. */
    void bindForMode (bool hz);

    ParameterIndex modeIndex;
    ParameterIndex freqShift, hzFreq, stereoDetune, stereoDetuneHz;
    std::unique_ptr<ParameterButton> modeSwitch;
    std::unique_ptr<FXKnobLabel> modeCaption;
};
