/*
 * Shows a bound parameter as text, optionally prefixed with its label, and edits it by dragging,
 * clicking or double-clicking. format_value chooses between a choice name, On/Off for a 0…1 range,
 * and a number whose decimals follow the interval or the span. A press opens the gesture and
 * records the starting value. Drags accumulate a private normalised position and write it to the
 * StateManager. On release, a click's toggle or step is applied only if nothing moved and it was
 * not a right click, and then the gesture is closed.
 */
#include "ui/controls/TextParamSlider.h"

#include "params/ParameterTable.h"
#include "state/StateManager.h"
#include "ui/theme/Typefaces.h"

#include <cmath>

namespace
{
// std::round rounds halves away from zero: 2.5 gives 3 and −2.5 gives −3.
int roundHalfAway (float v)
{
    return (int)std::round (v);
}

// A switch is a plain 0…1 range that has no choice names.
bool isSwitchRange (ParameterIndex index)
{
    const auto& range = param_ranges[index];
    return param_choices[index].empty() && range.start == 0.0f && range.end == 1.0f;
}
} // namespace

TextParamSlider::TextParamSlider (StateManager* manager, ParameterIndex index)
    : ParameterControl (manager, index)
{
}

juce::String TextParamSlider::format_value (float v) const
{
    const auto index = parameterIndex;
    const auto& choices = param_choices[index];
    const auto& unit = param_units[index];
    const auto& range = param_ranges[index];

    // A rounded value outside the choice list falls through to the formatting below.
    if (!choices.empty())
    {
        const auto r = roundHalfAway (v);
        if (r >= 0 && r < (int)choices.size())
            return choices[(size_t)r] + unit;
    }

    if (range.start == 0.0f && range.end == 1.0f)
        return v >= 0.5f ? "On" : "Off";

    // A fractional step sets the decimals (0.01 or finer gives 2, otherwise 1); without one, the
    // span decides. Example: a −60…0 range with no step spans 60, which gives 0 decimals, so −6.4
    // shows as −6 followed by the unit.
    int decimals = 0;
    if (range.interval > 0.0f && range.interval < 1.0f)
        decimals = range.interval <= 0.01f ? 2 : 1;
    else
    {
        const auto span = range.end - range.start;
        decimals = span >= 10.0f ? 0 : (span >= 1.0f ? 1 : 2);
    }

    const auto number = decimals == 0 ? juce::String (roundHalfAway (v)) : juce::String (v, decimals);
    return number + unit;
}

juce::String TextParamSlider::getDisplayText() const
{
    // While a press is held, the text follows the drag's value instead of the stored one.
    const auto value = format_value (showDragValue ? dragValue : currentValue());
    return showLabel ? param_labels[parameterIndex] + ": " + value : value;
}

int TextParamSlider::get_ideal_width() const
{
    // Measured at a fixed height of 20 × fontScale, so it matches paint only for a control 20 px
    // tall.
    return (int)std::ceil (Typefaces::monoFont (20.0f * fontScale).getStringWidthFloat (getDisplayText()));
}

void TextParamSlider::paint (juce::Graphics& g)
{
    const int w = getWidth();
    const int h = getHeight();
    // A zero-size control would get a zero-height font.
    if (w == 0 || h == 0)
        return;

    const auto font = Typefaces::monoFont (fontScale * (float)h);
    const auto text = getDisplayText();
    g.setFont (font);
    g.setColour (juce::Colours::white);
    g.drawText (text, getLocalBounds(),
                centred ? juce::Justification::centred : juce::Justification::centredLeft, true);

    if (hovered)
    {
        // The underline spans the drawn text, capped at the control's width, and sits 0.45 × the
        // font height below the middle.
        const auto textWidth = juce::jmin (font.getStringWidthFloat (text), (float)w);
        const auto x0 = centred ? ((float)w - textWidth) / 2.0f : 0.0f;
        const auto y = (float)h / 2.0f + 0.45f * fontScale * (float)h;
        g.setColour (juce::Colours::white.withAlpha ((juce::uint8)0xa6));
        g.fillRect (x0, y, textWidth, 1.0f);
    }
}

void TextParamSlider::mouseDown (const juce::MouseEvent& e)
{
    beginPress();
    rightPress = e.mods.isRightButtonDown();
    // A right click resets at once, inside the gesture the press has just opened; mouseUp then
    // skips the click action.
    if (rightPress && stateManager != nullptr)
        stateManager->reset_parameter (parameterIndex);

    lastMousePosition = e.getPosition();
    moved = false;
    showDragValue = true;
    // The shown value and the accumulated position both start from the stored value, so the first
    // step moves relative to it.
    dragValue = currentValue();
    dragPosition = currentNormalised();
}

void TextParamSlider::mouseDrag (const juce::MouseEvent& e)
{
    // Movement under the threshold counts as jitter; once set, moved stays true until the next
    // press.
    const auto step = dragStep (e, lastMousePosition, dragSensitivity);
    if (std::abs (step) > 0.0001f)
        moved = true;

    // The press keeps its own position: a stepped host parameter snaps what it stores, and
    // starting every event from the stored value would swallow each step smaller than the interval.
    dragPosition = juce::jlimit (0.0f, 1.0f, dragPosition + step);
    // The shown value is converted from the same coupled result that is written, so the text
    // matches what was sent.
    const auto p = coupleThresholds (dragPosition);
    if (stateManager != nullptr)
        stateManager->set_parameter_normalised (parameterIndex, p);
    dragValue = param_ranges[parameterIndex].convertFrom0to1 (p);
    repaint();
}

bool TextParamSlider::clickValue (float& newValue) const
{
    const auto& choices = param_choices[parameterIndex];
    if (choices.empty())
    {
        if (!isSwitchRange (parameterIndex))
            return false;
        // A switch flips across 0.5.
        newValue = currentValue() >= 0.5f ? 0.0f : 1.0f;
        return true;
    }
    const auto n = (int)choices.size();
    // Choices wrap around: with 3 choices, value 2 steps to (2 + 1) % 3 = 0.
    newValue = (float)((roundHalfAway (currentValue()) + 1) % n);
    return true;
}

void TextParamSlider::mouseUp (const juce::MouseEvent& e)
{
    float newValue = 0.0f;
    // Only a plain left click, with the gesture still open and a click value available, applies a
    // value here.
    if (!moved && !rightPress && stateManager != nullptr && isGestureOpen() && clickValue (newValue))
    {
        stateManager->set_parameter_value (parameterIndex, newValue);
        repaint();
        if (onValueChange)
            onValueChange (newValue);
    }

    // This cleanup runs on every release, drags and right clicks included, so the next press
    // starts fresh.
    showDragValue = false;
    rightPress = false;
    closeGesture();
    repaint();
    reshowDescriptionAfterRelease (e);
}

void TextParamSlider::mouseDoubleClick (const juce::MouseEvent& e)
{
    // The reset runs in a gesture of its own and drops the drag read-out; the mouse position is
    // refreshed so that a drag after the second click starts from here.
    resetInOwnGesture();
    showDragValue = false;
    repaint();
    lastMousePosition = e.getPosition();
}

void TextParamSlider::mouseEnter (const juce::MouseEvent& e)
{
    hovered = true;
    repaint();
    // Hover is tracked here for the underline, and the base class still receives the event.
    ParameterControl::mouseEnter (e);
}

void TextParamSlider::mouseExit (const juce::MouseEvent& e)
{
    hovered = false;
    repaint();
    ParameterControl::mouseExit (e);
}
