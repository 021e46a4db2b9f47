/*
 * Implements the slot's effect selector: a parameter control whose value maps onto nine frames of
 * a strip image, frame k sitting at normalised value k / 8. A left press records a drag origin;
 * dragging moves whole rows with wraparound, while a release that barely moved picks the row under
 * the pointer. A right press resets the parameter and makes its release select nothing. The wheel
 * steps one frame per notch as a single gesture. Every write goes through writeFrame, which
 * converts the frame to the parameter's range.
 */
#include "ui/fx/FXSelector.h"

#include "params/ParameterTable.h"
#include "state/StateManager.h"
#include "ui/theme/StripImages.h"

#include <cstdlib>

namespace
{
constexpr int kFrames = 9;
const juce::Colour kMissingStripFill{0xff555555};

// Wraps any integer into 0 … 8, including negatives: -1 % 9 is -1 in C++, so it becomes 8; 10
// becomes 1.
int wrapFrame (int k)
{
    k %= kFrames;
    return k < 0 ? k + kFrames : k;
}
} // namespace

FXSelector::FXSelector (StateManager* manager, ParameterIndex effectIndex)
    : ParameterControl (manager, effectIndex)
{
    StripImages::get (StripImages::Strip::fxSelector);
}

void FXSelector::setStripArea (juce::Rectangle<int> area)
{
    stripArea = area;
    repaint();
}

int FXSelector::currentFrame() const
{
    // Rounds the normalised value to the nearest eighth: 0.5 gives frame 4, 0.56 gives round(4.48)
    // = 4, and out-of-range values are clamped to 0 … 8.
    return juce::jlimit (0, kFrames - 1, juce::roundToInt (currentNormalised() * (float)(kFrames - 1)));
}

int FXSelector::rowHeight() const noexcept
{
    // With a 90 px selector a row is 10 px; under 9 px the row height stays 1, so the divisions
    // below never divide by zero.
    return juce::jmax (1, getHeight() / kFrames);
}

void FXSelector::writeFrame (int frame)
{
    if (stateManager == nullptr)
        return;
    // frame × 0.125 is the inverse of currentFrame's scaling: frame 4 gives 0.5, which the range
    // then converts to the plain value that is stored.
    const float value = param_ranges[parameterIndex].convertFrom0to1 ((float)frame * 0.125f);
    stateManager->set_parameter_value (parameterIndex, value);
}

void FXSelector::paint (juce::Graphics& g)
{
    const auto strip = StripImages::get (StripImages::Strip::fxSelector);
    if (getWidth() <= 0 || getHeight() <= 0)
        return;

    if (!strip.isValid())
    {
        g.setColour (kMissingStripFill);
        // Without the strip, the control draws a grey pill whose corner radius is half its height.
        g.fillRoundedRectangle (getLocalBounds().toFloat(), 0.5f * (float)getHeight());
        return;
    }

    const auto area = stripArea.isEmpty() ? getLocalBounds() : stripArea;
    // The strip holds nine frames side by side, and the source rectangle picks the current frame's
    // column.
    const int frameWidth = strip.getWidth() / kFrames;
    g.setImageResamplingQuality (juce::Graphics::highResamplingQuality);
    g.drawImage (strip, area.getX(), area.getY(), area.getWidth(), area.getHeight(),
                 currentFrame() * frameWidth, 0, frameWidth, strip.getHeight());
}

void FXSelector::mouseDown (const juce::MouseEvent& e)
{
    beginPress();
    rightPress = e.mods.isRightButtonDown();
    // A right press resets the parameter immediately and never records a drag origin.
    if (rightPress)
    {
        if (stateManager != nullptr)
            stateManager->reset_parameter (parameterIndex);
    }
    else
    {
        dragStartY = e.y;
        dragStartFrame = currentFrame();
        dragged = false;
    }
    repaint();
}

void FXSelector::mouseDrag (const juce::MouseEvent& e)
{
    if (rightPress)
        return;
    const int dy = e.y - dragStartY;
    if (std::abs (dy) > kClickSlopPx)
        dragged = true;

    // Moves whole rows from the frame held at the press, with wraparound. With 10 px rows and a
    // start at frame 7, a 25 px drag down gives 7 + 2 = 9, which wraps to 0. Integer division
    // truncates towards zero, so -5 px moves no rows.
    const int k = wrapFrame (dy / rowHeight() + dragStartFrame);
    if (k != currentFrame())
    {
        writeFrame (k);
        repaint();
    }
}

void FXSelector::mouseUp (const juce::MouseEvent& e)
{
    // Only a release that stayed within the click slop selects the row under the pointer: y 45
    // with 10 px rows picks frame 4, and points outside the control are clamped to 0 … 8.
    if (!dragged && !rightPress && !e.mods.isRightButtonDown())
    {
        const int k = juce::jlimit (0, kFrames - 1, e.y / rowHeight());
        if (k != currentFrame())
        {
            writeFrame (k);
            repaint();
        }
    }
    // Cleared here so the next press starts fresh.
    rightPress = false;
    closeGesture();
    reshowDescriptionAfterRelease (e);
}

void FXSelector::mouseWheelMove (const juce::MouseEvent&, const juce::MouseWheelDetails& wheel)
{
    if (wheel.deltaY == 0.0f)
        return;
    if (onInteraction)
        onInteraction();
    openGesture();
    // Wheel up (positive deltaY) steps to the previous frame and wheel down to the next one,
    // wrapping: from frame 0 wheel up reaches 8.
    writeFrame (wrapFrame (currentFrame() + (wheel.deltaY > 0.0f ? -1 : 1)));
    closeGesture();
}
