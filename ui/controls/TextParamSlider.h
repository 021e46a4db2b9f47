#pragma once

#include "ui/controls/ParameterControl.h"

/** A parameter shown as a line of text ("Thresh 1: -6.0dB"): drag on it to change the value, click
    it to toggle a switch or step through choices, double-click it to reset. */
class TextParamSlider : public ParameterControl
{
public:
    TextParamSlider (StateManager* manager, ParameterIndex index);

    /** Fired with the new real value when a click (a press without drag) toggles or steps it. */
    std::function<void (float)> onValueChange;

    float dragSensitivity = 100.0f;
    /** Text centred; otherwise left-aligned. */
    bool centred = false;
    /** Prefix the parameter's label and ": ". */
    bool showLabel = true;
    /** Font height as a fraction of the control's height. */
    float fontScale = 0.7f;

    /** Width of the current display text at height 20 × fontScale, whole pixels. */
    int get_ideal_width() const;

    /** A real value of the bound parameter as text, with its unit. */
    juce::String format_value (float value) const;

    /** What the control shows now. */
    juce::String getDisplayText() const;

    bool isHovered() const noexcept { return hovered; }
    bool isShowingDragValue() const noexcept { return showDragValue; }

    void paint (juce::Graphics& g) override;
    void mouseDown (const juce::MouseEvent& e) override;
    void mouseDrag (const juce::MouseEvent& e) override;
    void mouseUp (const juce::MouseEvent& e) override;
    void mouseDoubleClick (const juce::MouseEvent& e) override;
    void mouseEnter (const juce::MouseEvent& e) override;
    void mouseExit (const juce::MouseEvent& e) override;

private:
    void parameterBound() override { repaint(); }

    /** The value a click moves to: a switch toggles, a choice steps on; nothing for the rest. */
    bool clickValue (float& newValue) const;

    juce::Point<int> lastMousePosition;
    /** The position the current press has dragged to, accumulated from the press's start. */
    float dragPosition = 0.0f;
    bool moved = false;
    bool rightPress = false;
    bool showDragValue = false;
    float dragValue = 0.0f;
    bool hovered = false;
};
