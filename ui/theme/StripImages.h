#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

/** An embedded image rescaled to half its stored size (width div 2 × height div 2) with medium
    quality; empty when it does not decode. */
juce::Image load_half_size_image (const void* data, int size);

/** The strips of the toggle buttons (off frame left, on frame right), the effect selector's
    nine-frame strip and the flow toggles' lit LED, decoded once per process on first use and
    released by the last instance's teardown. */
namespace StripImages
{
enum class Strip
{
    button,      ///< the lane send pad, loaded at half size
    switchLever, ///< the lever switch, loaded at half size
    mute,        ///< the mute pad
    solo,        ///< the solo pad
    fxSelector,  ///< the effect selector's nine frames, loaded at half size
    ledOn,       ///< the flow toggles' lit LED, loaded at half size
};

/** The strip, loaded on first use (and again after a teardown); empty when it does not decode,
    which is tried once until the teardown. */
juce::Image get (Strip strip);

/** Whether the strip is loaded now. */
bool isLoaded (Strip strip);

/** Draws the on or off half of `strip` scaled into `area`, lightened while `pressed`. */
void drawFrame (juce::Graphics& g, const juce::Image& strip, bool on, bool pressed,
                juce::Rectangle<int> area);

/** The translucent white laid over a control while it is pressed. */
inline const juce::Colour pressHighlight{0x40ffffff};
} // namespace StripImages
