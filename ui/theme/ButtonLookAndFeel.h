#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

/** The look of the help panel's text buttons: a rounded fill in the button's colour, brighter when
    hovered or pressed, a faint white outline and the monospaced interface font. A disabled button
    is drawn faded, so that a link without an address never looks clickable. */
class ButtonLookAndFeel : public juce::LookAndFeel_V4
{
public:
    ButtonLookAndFeel();

    void drawButtonBackground (juce::Graphics& g, juce::Button& button, const juce::Colour& backgroundColour,
                               bool highlighted, bool down) override;
    void drawButtonText (juce::Graphics& g, juce::TextButton& button, bool highlighted, bool down) override;

private:
    juce::Typeface::Ptr typeface;
};
