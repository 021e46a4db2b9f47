#pragma once

#include "ui/controls/SmallButton.h"

class StateManager;

/** The performance-mode switch: "GATE MODE" while the lane sends act as momentary gates,
    "LATCH MODE" while they are plain toggles. */
class TapModeButton : public SmallButton
{
public:
    explicit TapModeButton (StateManager* manager);

    /** Mirrors performance mode; the editor keeps it current and repaints on a change. */
    bool performanceOn = false;

    /** Re-reads performance mode; true (and a repaint) when the flag changed. */
    bool refreshFromParameter();

    juce::String getCaption() const { return performanceOn ? "GATE MODE" : "LATCH MODE"; }

    void paint (juce::Graphics& g) override;
    void mouseDown (const juce::MouseEvent& e) override;

private:
    bool readParameter() const;

    StateManager* stateManager;
};
