#pragma once

#include "ui/controls/SmallButton.h"

#include <functional>

class StateManager;

/** The performance-mode switch: "GATE MODE" while the lane sends act as momentary gates,
    "LATCH MODE" while they are plain toggles. */
class TapModeButton : public SmallButton
{
public:
    explicit TapModeButton (StateManager* manager);

    /** Mirrors performance mode: set by this button's press and by `refreshFromParameter`. */
    bool performanceOn = false;

    /** Called after `performanceOn` changed, by this button's own press or by a refresh. */
    std::function<void()> onModeChanged;

    /** Re-reads performance mode (sanitised); true, a repaint and `onModeChanged` when the flag changed. */
    bool refreshFromParameter();

    juce::String getCaption() const { return performanceOn ? "GATE MODE" : "LATCH MODE"; }

    void paint (juce::Graphics& g) override;
    void mouseDown (const juce::MouseEvent& e) override;

private:
    bool readParameter() const;

    StateManager* stateManager;
};
