/*
 * Draws a numbered lane tab, filled with its lane colour when selected and in translucent white
 * otherwise, and reports presses through onClick without changing its own selected state.
 */
#include "ui/controls/LaneSelectorButton.h"

#include "ui/theme/Typefaces.h"

LaneSelectorButton::LaneSelectorButton (int laneNumber) : lane (laneNumber) {}

juce::Colour LaneSelectorButton::laneColour (int laneNumber)
{
    // Lanes 1 and 2 have their own colours; lane 3 and any other number get the light grey.
    switch (laneNumber)
    {
    case 1:
        return juce::Colour (0xff66ff44);
    case 2:
        return juce::Colour (0xff2d8a4e);
    default:
        return juce::Colour (0xffd8d8d8);
    }
}

void LaneSelectorButton::paint (juce::Graphics& g)
{
    const auto r = insetArea();
    if (selected)
    {
        const auto colour = laneColour (lane);
        // Each channel keeps only 1/1.3 of its distance from 255: 0x2d (45) becomes 255 − 210 /
        // 1.3 ≈ 93, which gives a lighter outline.
        const auto brighten = [] (juce::uint8 c)
        { return (juce::uint8) (255.0f - (255.0f - (float)c) / 1.3f); };
        const auto outline = juce::Colour (brighten (colour.getRed()), brighten (colour.getGreen()),
                                           brighten (colour.getBlue()), colour.getAlpha());
        drawBox (g, r, colour, outline);
        // White would vanish on the light lane colours; those take a dark number instead.
        g.setColour (colour.getPerceivedBrightness() > 0.6f ? juce::Colour (0xff1e1e1e)
                                                            : juce::Colours::white);
    }
    else
    {
        drawBox (g, r, white (hovered ? 0x26 : 0x0d), white (hovered ? 0xd9 : 0xa6));
        g.setColour (white (0xb2));
    }

    // The number is 60% of the height less 2, e.g. 12 for a tab 22 pixels tall.
    g.setFont (Typefaces::monoFont (0.6f * (float)(getHeight() - 2)));
    g.drawText (juce::String (lane), r, juce::Justification::centred, true);
}

void LaneSelectorButton::mouseDown (const juce::MouseEvent&)
{
    // Without an onClick a press does nothing, and the tab never selects itself.
    if (onClick)
        onClick (lane);
}
