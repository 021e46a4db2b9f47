#pragma once

#include "ui/controls/ParameterControl.h"

/** The on/off control of an effect-chaining switch (A into B, B into C). It flips on mouse-down
    and shows a lit LED while its parameter is on; while off it draws nothing, so the unlit LED of
    the background art shows through. */
class FlowToggle : public ParameterControl
{
public:
    FlowToggle (StateManager* manager, ParameterIndex flowIndex);

    /** Whether the switch is on (the LED is lit). */
    bool isOn() const;

    /** Where the LED image lands: centred, scaled to fit the component as far as its aspect allows. */
    static juce::Rectangle<float> ledArea (juce::Rectangle<int> bounds, juce::Rectangle<int> image);

    void paint (juce::Graphics& g) override;
    void mouseDown (const juce::MouseEvent& e) override;
    void mouseUp (const juce::MouseEvent& e) override;
    void mouseEnter (const juce::MouseEvent& e) override;
    void mouseExit (const juce::MouseEvent& e) override;
    void mouseDoubleClick (const juce::MouseEvent&) override {}
};
