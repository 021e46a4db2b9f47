#pragma once

#include "ui/controls/SmallButton.h"

class StateManager;

/** The die of the preset bar: randomises the effect parameters and/or the lane sends as one
    undo step and names the preset "RANDOM". */
class RandomizeButton : public SmallButton
{
public:
    /** `scope`: 0 effect parameters, 1 lane sends, 2 both. A null manager disables the button. */
    RandomizeButton (StateManager* manager, int scope);

    void paint (juce::Graphics& g) override;
    void mouseDown (const juce::MouseEvent& e) override;

private:
    StateManager* stateManager;
    int scope;
};
