/*
 * Mute and solo buttons, each bound to one parameter through ParameterControl. LaneToggleButton
 * draws a frame from the strip image when that image is valid, and otherwise a rounded box with a
 * letter. Each press is wrapped in beginPress and closeGesture. The subclasses decide when the
 * button is lit and what a left press writes: mute is lit at or below 0.5, solo above 0.5.
 * Switching on one of the three lane solos first turns the other two off.
 */
#include "ui/controls/LaneToggleButtons.h"

#include "state/StateManager.h"

LaneToggleButton::LaneToggleButton (StateManager* manager, ParameterIndex index,
                                    StripImages::Strip stripToUse, juce::Colour litColour,
                                    const char* letterToDraw)
    : ParameterControl (manager, index), strip (stripToUse), litFallback (litColour), letter (letterToDraw)
{
    StripImages::get (strip);
}

void LaneToggleButton::paint (juce::Graphics& g)
{
    const auto image = StripImages::get (strip);
    // A zero-sized button draws nothing.
    if (getWidth() < 1 || getHeight() < 1)
        return;

    const auto bounds = getLocalBounds().toFloat();
    if (image.isValid())
    {
        // With a valid strip the fallback colour and letter are never used.
        StripImages::drawFrame (g, image, isLit(), pressed, getLocalBounds());
        return;
    }

    g.setColour (isLit() ? litFallback : juce::Colour (0xff808080));
    g.fillRoundedRectangle (bounds, 3.0f);
    g.setColour (juce::Colours::black);
    g.drawRoundedRectangle (bounds, 3.0f, 1.5f);
    g.setFont (juce::Font (0.6f * bounds.getHeight(), juce::Font::bold));
    g.drawText (letter, getLocalBounds(), juce::Justification::centred, false);
    // The press highlight is laid over the finished fallback box.
    if (pressed)
    {
        g.setColour (StripImages::pressHighlight);
        g.fillRoundedRectangle (bounds, 3.0f);
    }
}

void LaneToggleButton::mouseDown (const juce::MouseEvent& e)
{
    beginPress();
    // A right press resets the parameter to its default instead of toggling it; either way the
    // gesture begun here is closed in mouseUp.
    if (e.mods.isRightButtonDown())
    {
        if (stateManager != nullptr)
            stateManager->reset_parameter (parameterIndex);
    }
    else if (stateManager != nullptr)
        leftPress();
    // Set even without a state manager, so the press highlight still shows.
    pressed = true;
    repaint();
}

void LaneToggleButton::mouseUp (const juce::MouseEvent& e)
{
    closeGesture();
    pressed = false;
    repaint();
    reshowDescriptionAfterRelease (e);
}

MuteButton::MuteButton (StateManager* manager, ParameterIndex index)
    : LaneToggleButton (manager, index, StripImages::Strip::mute, juce::Colour (0xffff0000), "M")
{
}

bool MuteButton::isLit() const
{
    // Lit follows the inverse of the value: 0 lights the button and 1 puts it out.
    return currentValue() <= 0.5f;
}

void MuteButton::leftPress()
{
    // Writes 1 when lit and 0 when not, so each left press flips the lit state.
    stateManager->set_parameter_normalised (parameterIndex, isLit() ? 1.0f : 0.0f);
}

SoloButton::SoloButton (StateManager* manager, ParameterIndex index)
    : LaneToggleButton (manager, index, StripImages::Strip::solo, juce::Colour (0xff4a9eff), "S")
{
}

bool SoloButton::isLit() const
{
    return currentValue() > 0.5f;
}

void SoloButton::leftPress()
{
    const float newValue = isLit() ? 0.0f : 1.0f;
    const ParameterIndex laneSolos[] = {pidx::lane (1, pidx::LANE_SOLO), pidx::lane (2, pidx::LANE_SOLO),
                                        pidx::lane (3, pidx::LANE_SOLO)};
    // Only the three lane solo indices clear one another; a solo button bound to any other index
    // just toggles itself.
    const bool isLaneSolo =
        std::find (std::begin (laneSolos), std::end (laneSolos), parameterIndex) != std::end (laneSolos);

    // The other lanes' solos change in host gestures of their own but in this press's undo step:
    // begin_gesture would open a step for each of them.
    if (newValue > 0.5f && isLaneSolo)
        for (auto other : laneSolos)
            if (other != parameterIndex)
            {
                auto* host = stateManager->apvts->getParameter (param_ids[other]);
                host->beginChangeGesture();
                stateManager->set_parameter_normalised (other, 0.0f);
                host->endChangeGesture();
            }

    // Written after the others are cleared: switching lane 2 on sets lanes 1 and 3 to 0, each in
    // its own gesture, and then sets lane 2 to 1, while switching off touches only this parameter.
    stateManager->set_parameter_normalised (parameterIndex, newValue);
}
