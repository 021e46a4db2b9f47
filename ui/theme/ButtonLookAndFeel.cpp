/*
 * Draws text buttons as a rounded fill with a faint outline and a centred monospaced label. A
 * disabled button has its fill, outline and label faded to the same alpha. drawButtonBackground
 * picks the fill from the pressed and hovered state, and drawButtonText sizes the label from the
 * button's height.
 */
#include "ui/theme/ButtonLookAndFeel.h"

#include "ui/theme/Typefaces.h"

namespace
{
constexpr float kDisabledAlpha = 0.35f;
}

ButtonLookAndFeel::ButtonLookAndFeel() : typeface (Typefaces::mono()) {}

void ButtonLookAndFeel::drawButtonBackground (juce::Graphics& g, juce::Button& button,
                                              const juce::Colour& backgroundColour, bool highlighted,
                                              bool down)
{
    // Pressed takes precedence over hovered, so a button that is both is brightened by 0.2, not by
    // 0.3.
    auto colour = down          ? backgroundColour.brighter (0.2f)
                  : highlighted ? backgroundColour.brighter (0.1f)
                                : backgroundColour;
    auto outline = juce::Colour (0x33ffffff);
    if (!button.isEnabled())
    {
        colour = colour.withMultipliedAlpha (kDisabledAlpha);
        outline = outline.withMultipliedAlpha (kDisabledAlpha);
    }

    // The half-pixel inset lets the 1-pixel outline cover whole pixels. The size is clamped at
    // zero, so a button under one pixel wide gives an empty rectangle, never a negative one.
    const auto r = juce::Rectangle<float> (0.5f, 0.5f, std::max ((float)button.getWidth() - 1.0f, 0.0f),
                                           std::max ((float)button.getHeight() - 1.0f, 0.0f));
    g.setColour (colour);
    g.fillRoundedRectangle (r, 4.0f);
    g.setColour (outline);
    g.drawRoundedRectangle (r, 4.0f, 1.0f);
}

void ButtonLookAndFeel::drawButtonText (juce::Graphics& g, juce::TextButton& button, bool highlighted, bool)
{
    // The label is half the button's height, so a 24-pixel button gets 12-pixel text. Without the
    // typeface, the default font is used at that height.
    const float height = 0.5f * (float)button.getHeight();
    g.setFont (typeface != nullptr ? juce::Font (typeface).withHeight (height) : juce::Font (height));
    const float alpha = !button.isEnabled() ? kDisabledAlpha : highlighted ? 1.0f : 0.8f;
    g.setColour (button.findColour (juce::TextButton::textColourOffId).withAlpha (alpha));
    g.drawText (button.getButtonText(), button.getLocalBounds(), juce::Justification::centred, true);
}
