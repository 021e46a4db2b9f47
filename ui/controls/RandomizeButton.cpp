/*
 * Draws a die face on a rounded box that lightens on hover. A press asks the StateManager to
 * randomise parameters, sends or both according to scope, and then renames the preset.
 */
#include "ui/controls/RandomizeButton.h"

#include "params/ParameterTable.h"
#include "state/StateManager.h"

RandomizeButton::RandomizeButton (StateManager* manager, int scopeToUse)
    : stateManager (manager), scope (scopeToUse)
{
}

void RandomizeButton::paint (juce::Graphics& g)
{
    const auto w = (float)juce::jmax (getWidth() - 4, 0);
    const auto h = (float)juce::jmax (getHeight() - 4, 0);
    const juce::Rectangle<float> area (2.0f, 2.0f, w, h);

    g.setColour (juce::Colour (hovered ? 0xff505050 : 0xff323232));
    g.fillRoundedRectangle (area, 4.0f);
    g.setColour (white (0x4c));
    g.drawRoundedRectangle (area, 4.0f, 1.0f);

    // The die is sized from the shorter side: a 24×20 button gives w 20 and h 16, so m = 16 and
    // the face is 10.4 px square, centred in the 2-px inset.
    const float m = juce::jmin (w, h);
    const float s = 0.65f * m;
    const float x0 = (w - s) / 2.0f + 2.0f;
    const float y0 = (h - s) / 2.0f + 2.0f;
    g.setColour (juce::Colours::white);
    g.fillRoundedRectangle (x0, y0, s, s, 0.0975f * m);

    const float d = 0.13f * m;
    // Offsets are fractions of m from the face's corner: the centre pip plus the four corners.
    const float pips[5][2] = {
        {0.26f, 0.26f}, {0.078f, 0.078f}, {0.442f, 0.078f}, {0.078f, 0.442f}, {0.442f, 0.442f}};
    g.setColour (juce::Colour (0xff323232));
    for (const auto& pip : pips)
        g.fillEllipse (x0 + pip[0] * m, y0 + pip[1] * m, d, d);
}

void RandomizeButton::mouseDown (const juce::MouseEvent&)
{
    if (stateManager != nullptr)
    {
        // Scope 2 runs both calls; any other value runs neither, but the preset is still renamed.
        if (scope == 0 || scope == 2)
            stateManager->randomize_parameters();
        if (scope == 1 || scope == 2)
            stateManager->randomize_sends();
        stateManager->set_preset_name ("RANDOM");
    }
    repaint();
}
