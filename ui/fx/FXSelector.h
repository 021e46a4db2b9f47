#pragma once

#include "ui/controls/ParameterControl.h"

/** Chooses one slot's effect: shows the current effect as one frame of the nine-frame selector
    strip (a column of LEDs with the current row lit) and changes it by a click on one of nine
    rows, a vertical drag that wraps around, or the wheel; a right click resets it. */
class FXSelector : public ParameterControl
{
public:
    /** Pointer movement up to this many pixels between press and release still counts as a click. */
    static constexpr int kClickSlopPx = 5;

    FXSelector (StateManager* manager, ParameterIndex effectIndex);

    /** Where the strip frame is drawn, in the selector's own coordinates; an empty area means
        the whole selector. */
    void setStripArea (juce::Rectangle<int> area);
    juce::Rectangle<int> getStripArea() const noexcept { return stripArea; }

    /** The frame shown now, 0 … 8: the current value's position in the range, times 8, rounded. */
    int currentFrame() const;

    /** The height of one click row: height / 9, at least 1. */
    int rowHeight() const noexcept;

    void paint (juce::Graphics& g) override;
    void mouseDown (const juce::MouseEvent& e) override;
    void mouseDrag (const juce::MouseEvent& e) override;
    void mouseUp (const juce::MouseEvent& e) override;
    void mouseWheelMove (const juce::MouseEvent& e, const juce::MouseWheelDetails& wheel) override;

private:
    void writeFrame (int frame);

    juce::Rectangle<int> stripArea;
    int dragStartY = 0;
    int dragStartFrame = 0;
    bool dragged = false;
    // The release of a right-button press never selects a row, whatever buttons it reports.
    bool rightPress = false;
};
