#pragma once

#include "ui/controls/ParameterControl.h"
#include "ui/theme/KnobFrameCache.h"

/** The rotary knob of the lanes, the global area and the effect panels: drawn as one of 128 frames
    of the shared knob film strip, dragged up or right to raise the value, reset by a right click
    or a double-click, and showing its value next to itself while it is being used. */
class ParameterSlider : public ParameterControl
{
public:
    using FramePrerenderer = KnobFrameCache::Prerenderer;

    ParameterSlider (StateManager* manager, ParameterIndex index);

    /** Pixels of drag that move the whole range. */
    float dragSensitivity = 100.0f;

    /** Draw from the 256-pixel frames instead of the 128-pixel ones (the editor's global knobs). */
    bool largeFrames = false;

    /** Loads the shared strip and sets up the frame cache when needed. */
    static void load_frame_cache();

    /** A frame of the strip at the small or large size; empty when it cannot be made. Any thread. */
    static juce::Image render_frame (int index, bool large);

    /** Starts the process-wide "KnobFramePrerender" thread when none exists and the strip has
        loaded; the editor calls it once its knobs exist. Returns whether it started one. */
    static bool start_prerender_thread();

    /** The position being dragged (0 … 1), or −1 when none is held. */
    float getDragValue() const noexcept { return dragValue; }

    /** The frame the knob shows now. */
    int getFrameIndex() const;

    /** The read-out text: the drag position's text while one is held, else the current value's. */
    juce::String getReadoutText() const;

    /** Shows the read-out just right of the knob at once. */
    void show_value_popup();

    void paint (juce::Graphics& g) override;
    bool hitTest (int x, int y) override;
    void mouseDown (const juce::MouseEvent& e) override;
    void mouseDrag (const juce::MouseEvent& e) override;
    void mouseUp (const juce::MouseEvent& e) override;
    void mouseDoubleClick (const juce::MouseEvent& e) override;

private:
    void drawVectorKnob (juce::Graphics& g, float v);

    juce::Point<int> lastMousePosition;
    float dragValue = -1.0f;
};
