#pragma once

#include "plugin/EditorView.h"
#include "ui/controls/ParameterControl.h"

#include <cstdint>
#include <limits>

/** The generic on/off control, drawn from a two-frame strip. The nine lane send buttons are
    gate-capable: in performance mode a press holds the send on only while the button is down, a
    quick second press latches it, and the engine's MIDI-driven gates light them up too. */
class ParameterButton : public ParameterControl
{
public:
    /** Two presses closer than this latch a gate (149 ms counts, 150 ms does not). */
    static constexpr int64_t kLatchWindowMs = 149;

    ParameterButton (StateManager* manager, ParameterIndex index);
    ~ParameterButton() override;

    /** Set by the editor on the nine lane send buttons. */
    bool gateCapable = false;
    /** Draw with the lever switch strip instead of the pad strip. */
    bool useSwitchStrip = false;
    /** The processor as the editor sees it: its performance gates light a gate-capable button. */
    EditorView processorView;

    /** Whether the button shows its on frame. */
    bool isOn() const;

    bool isPressed() const noexcept { return pressed; }
    bool isGateHeld() const noexcept { return gateHeld; }
    bool isLatched() const noexcept { return latched; }

    void paint (juce::Graphics& g) override;
    bool hitTest (int x, int y) override;
    void mouseDown (const juce::MouseEvent& e) override;
    void mouseUp (const juce::MouseEvent& e) override;
    void mouseDoubleClick (const juce::MouseEvent&) override {}
    void visibilityChanged() override;

private:
    bool performanceMode() const;
    /** The gate byte of the bound lane send, or −1 when the index is not a lane send. */
    int gateSlot() const;
    void setSend (float position);
    /** Closes the momentary gate the open press opened (send to 0), in any mode; clears the held state. */
    void releaseHeldGate();

    bool pressed = false;
    bool gateHeld = false;
    bool latched = false;
    int64_t lastPressTimeMs = std::numeric_limits<int64_t>::min() / 2;
};
