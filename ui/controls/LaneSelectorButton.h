#pragma once

#include "ui/controls/SmallButton.h"

#include <functional>

/** One of the three lane tabs; its owner decides what a click does and which tab is selected. */
class LaneSelectorButton : public SmallButton
{
public:
    explicit LaneSelectorButton (int lane);

    /** Called with the lane number on a press. */
    std::function<void (int)> onClick;
    /** Set by the owner, who then repaints. */
    bool selected = false;

    int getLane() const noexcept { return lane; }

    /** The lane colours shared by every control that shows a lane. */
    static juce::Colour laneColour (int lane);

    void paint (juce::Graphics& g) override;
    void mouseDown (const juce::MouseEvent& e) override;

private:
    int lane;
};
