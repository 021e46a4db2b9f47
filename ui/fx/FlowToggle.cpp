/*
 * Draws and toggles one on/off parameter through ParameterControl. A left press flips the
 * normalised value between 0 and 1, and a right press resets it. paint draws the lit LED strip
 * image, centred and scaled to fit, only while the value is above 0.5. Hover, exit and release
 * just repaint and hand on to the base class.
 */
#include "ui/fx/FlowToggle.h"

#include "state/StateManager.h"
#include "ui/theme/StripImages.h"

FlowToggle::FlowToggle (StateManager* manager, ParameterIndex flowIndex)
    : ParameterControl (manager, flowIndex)
{
    // The returned image is discarded; the strip is only requested here, ahead of the first paint.
    StripImages::get (StripImages::Strip::ledOn);
}

bool FlowToggle::isOn() const
{
    return currentValue() > 0.5f;
}

juce::Rectangle<float> FlowToggle::ledArea (juce::Rectangle<int> bounds, juce::Rectangle<int> image)
{
    const float w = (float)bounds.getWidth(), h = (float)bounds.getHeight();
    const float iw = (float)image.getWidth(), ih = (float)image.getHeight();
    if (iw <= 0.0f || ih <= 0.0f)
        return {};
    // One scale fits both axes. For a 40×20 component and a 10×10 image, s = min(4, 2) = 2, which
    // gives a 20×20 area at (10, 0).
    const float s = juce::jmin (w / iw, h / ih);
    return {(w - iw * s) / 2.0f, (h - ih * s) / 2.0f, iw * s, ih * s};
}

void FlowToggle::paint (juce::Graphics& g)
{
    const auto led = StripImages::get (StripImages::Strip::ledOn);
    if (getWidth() < 1 || getHeight() < 1 || !isOn() || !led.isValid())
        return;

    const auto area = ledArea (getLocalBounds(), led.getBounds());
    // The scale is recovered from the fitted width, so the transform maps the whole image exactly
    // onto area.
    const float s = area.getWidth() / (float)led.getWidth();
    g.setImageResamplingQuality (juce::Graphics::highResamplingQuality);
    g.drawImageTransformed (led, juce::AffineTransform::scale (s).translated (area.getX(), area.getY()));
}

void FlowToggle::mouseDown (const juce::MouseEvent& e)
{
    beginPress();
    if (stateManager != nullptr)
    {
        // isOn is read before the write, so a left press always sets the opposite of the state
        // shown.
        if (e.mods.isLeftButtonDown())
            stateManager->set_parameter_normalised (parameterIndex, isOn() ? 0.0f : 1.0f);
        else if (e.mods.isRightButtonDown())
            stateManager->reset_parameter (parameterIndex);
    }
    repaint();
}

void FlowToggle::mouseUp (const juce::MouseEvent& e)
{
    closeGesture();
    repaint();
    reshowDescriptionAfterRelease (e);
}

void FlowToggle::mouseEnter (const juce::MouseEvent& e)
{
    repaint();
    ParameterControl::mouseEnter (e);
}

void FlowToggle::mouseExit (const juce::MouseEvent& e)
{
    repaint();
    ParameterControl::mouseExit (e);
}
