/*
 * Paints a knob caption in black, centred, at a font size of 0.9 × its height, so an 20 px label
 * gets an 18 pt font.
 */
#include "ui/fx/FXKnobLabel.h"

#include "ui/theme/Typefaces.h"

FXKnobLabel::FXKnobLabel (juce::String captionText) : text (std::move (captionText))
{
    setInterceptsMouseClicks (false, false);
}

void FXKnobLabel::paint (juce::Graphics& g)
{
    g.setColour (juce::Colours::black);
    g.setFont (Typefaces::lightFont (0.9f * (float)getHeight()));
    g.drawText (text, getLocalBounds(), juce::Justification::centred, false);
}
