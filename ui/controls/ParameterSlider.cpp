/*
 * Draws a knob for one parameter and changes its value by dragging. While a drag is under way,
 * dragValue holds the pointer's position 0 … 1, and the picture and read-out use it; at −1 they
 * follow the stored value. A press opens the gesture, each drag event writes dragValue through
 * coupleThresholds, and release clears dragValue and closes the gesture. The picture comes from a
 * rendered cache frame, then a strip cell, then a vector knob.
 */
#include "ui/controls/ParameterSlider.h"

#include "params/ParameterTable.h"
#include "state/StateManager.h"

#include <cmath>

ParameterSlider::ParameterSlider (StateManager* manager, ParameterIndex index)
    : ParameterControl (manager, index)
{
    setColour (1, juce::Colours::black);
    load_frame_cache();
}

void ParameterSlider::load_frame_cache()
{
    KnobFrameCache::load();
}

juce::Image ParameterSlider::render_frame (int index, bool large)
{
    return KnobFrameCache::renderFrame (index, large);
}

bool ParameterSlider::start_prerender_thread()
{
    return KnobFrameCache::startPrerenderer();
}

int ParameterSlider::getFrameIndex() const
{
    return KnobFrameCache::frameIndexFor (dragValue >= 0.0f ? dragValue : currentNormalised());
}

void ParameterSlider::paint (juce::Graphics& g)
{
    load_frame_cache();
    const float v = dragValue >= 0.0f ? dragValue : currentNormalised();
    const int frameIndex = KnobFrameCache::frameIndexFor (v);
    const auto bounds = getLocalBounds().toFloat();

    // The fallbacks run in order: a rendered frame, then the strip cell, then the vector knob when
    // neither image is valid.
    if (auto frame = render_frame (frameIndex, largeFrames); frame.isValid())
    {
        g.setImageResamplingQuality (juce::Graphics::mediumResamplingQuality);
        g.drawImage (frame, bounds);
    }
    else if (auto cell = KnobFrameCache::stripCell (frameIndex); cell.isValid())
    {
        g.setImageResamplingQuality (juce::Graphics::highResamplingQuality);
        g.drawImage (cell, bounds);
    }
    else
        drawVectorKnob (g, v);
}

void ParameterSlider::drawVectorKnob (juce::Graphics& g, float v)
{
    const auto centre = getLocalBounds().toFloat().getCentre();
    const float r = (float)juce::jmin (getWidth(), getHeight()) / 2.0f - 2.0f;
    if (r <= 0.0f)
        return;
    // The pointer sweeps from −2.356 rad at v = 0 to +2.356 rad at v = 1, so v = 0.5 points
    // straight up.
    const auto rotation = juce::AffineTransform::rotation (v * 4.712389f - 2.3561945f, centre.x, centre.y);

    juce::Path ring;
    ring.addEllipse (centre.x - r, centre.y - r, 2.0f * r, 2.0f * r);
    juce::Path pointer;
    // The pointer runs from the centre to the top of the ring, 0.1 r wide, and is turned by the
    // same rotation as the ring.
    pointer.addRectangle (centre.x - 0.05f * r, centre.y - r, 0.1f * r, r);

    g.setColour (findColour (1));
    g.strokePath (ring, juce::PathStrokeType (0.1f * r), rotation);
    g.fillPath (pointer, rotation);
}

bool ParameterSlider::hitTest (int x, int y)
{
    return x >= 0 && y >= 0 && x < getWidth() && y < getHeight();
}

juce::String ParameterSlider::getReadoutText() const
{
    if (stateManager == nullptr)
        return {};
    // During a drag the text is formatted from dragValue by the parameter itself (at most 20
    // characters), because the written value can differ from it through threshold coupling.
    if (dragValue >= 0.0f && stateManager->apvts != nullptr)
        if (auto* parameter = stateManager->apvts->getParameter (param_ids[parameterIndex]))
            return parameter->getText (dragValue, 20);
    return stateManager->get_parameter_text (parameterIndex);
}

void ParameterSlider::show_value_popup()
{
    // The read-out sits 5 px to the right of the knob, near its vertical middle.
    showReadout (getReadoutText(), {getWidth() + 5, getHeight() / 2 - 10});
}

void ParameterSlider::mouseDown (const juce::MouseEvent& e)
{
    beginPress();
    if (e.mods.isRightButtonDown())
    {
        if (stateManager != nullptr)
            stateManager->reset_parameter (parameterIndex);
        // A right press resets and sets no drag value, so a drag that follows starts from the
        // reset value.
        dragValue = -1.0f;
    }
    else
        dragValue = currentNormalised();

    show_value_popup();
    // This position is where the first drag step is measured from.
    lastMousePosition = e.getPosition();
}

void ParameterSlider::mouseDrag (const juce::MouseEvent& e)
{
    const auto step = dragStep (e, lastMousePosition, dragSensitivity);
    const auto base = dragValue >= 0.0f ? dragValue : currentNormalised();
    // Positions clamp at the ends: 0.98 plus a step of 0.05 gives 1.0.
    dragValue = juce::jlimit (0.0f, 1.0f, base + step);
    // The picture and the read-out follow the pointer; only the written value is held back.
    if (stateManager != nullptr)
        stateManager->set_parameter_normalised (parameterIndex, coupleThresholds (dragValue));
    show_value_popup();
    repaint();
}

void ParameterSlider::mouseUp (const juce::MouseEvent& e)
{
    // Once dragValue is −1, the knob shows the stored value again.
    dragValue = -1.0f;
    closeGesture();
    repaint();
    hideTooltip();
    reshowDescriptionAfterRelease (e);
}

void ParameterSlider::mouseDoubleClick (const juce::MouseEvent& e)
{
    // The reset happens inside a gesture the press left open, or else in one of its own, and the
    // read-out then shows the new value.
    resetInOwnGesture();
    dragValue = -1.0f;
    lastMousePosition = e.getPosition();
    show_value_popup();
}
