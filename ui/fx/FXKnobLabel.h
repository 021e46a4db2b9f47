#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

/** The caption above an effect knob or switch: black text in the light caption font, centred and
    never shortened. It takes no clicks, so a press on it reaches whatever lies beneath. */
class FXKnobLabel : public juce::Component
{
public:
    explicit FXKnobLabel (juce::String captionText);

    const juce::String& getText() const noexcept { return text; }

    void paint (juce::Graphics& g) override;

private:
    juce::String text;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (FXKnobLabel)
};
