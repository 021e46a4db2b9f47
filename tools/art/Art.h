#pragma once

#include <juce_graphics/juce_graphics.h>

#include <vector>

/** Shared pieces of the art generator: the one palette, the drawing helpers every picture uses and
    the pictures themselves. Every picture is drawn in its own design units and scaled, so 1× and
    2× images come from the same geometry. */
namespace Art
{
namespace Palette
{
const juce::Colour chassisTop{0xff1f2226};
const juce::Colour chassisBottom{0xff16181b};
const juce::Colour panel{0xff23262b};
const juce::Colour panelEdge{0xff33373e};
const juce::Colour recess{0xff0d0e10};
const juce::Colour hairline{0xff3a3f47};
const juce::Colour text{0xffd9dce1};
const juce::Colour textDim{0xff858c96};
const juce::Colour card{0xffd8d5cd};
const juce::Colour cardEdge{0xffaeaaa0};
const juce::Colour cardText{0xff1c1d20};
const juce::Colour cardTextDim{0xff6a665e};
const juce::Colour accent{0xffff8a2b};
const juce::Colour accentDeep{0xffd9600f};
const juce::Colour led{0xff66ff44};
const juce::Colour ledDark{0xff16351a};
const juce::Colour mute{0xffe5483b};
const juce::Colour solo{0xfff2b632};
const juce::Colour knobBody{0xff2b2e34};
const juce::Colour white{0xffffffff};
} // namespace Palette

/** A cleared image of the given size, in the pixel format asked for. */
juce::Image makeImage (int width, int height, juce::Image::PixelFormat format = juce::Image::ARGB);

/** Writes an image as PNG, replacing the file; false when it could not be written. */
bool writePng (const juce::Image& image, const juce::File& file);

/** Text in one of the interface's typefaces, with extra letter spacing (in units of the height). */
void drawSpacedText (juce::Graphics& g, const juce::String& text, juce::Font font, float tracking,
                     juce::Rectangle<float> area, juce::Justification justification);

/** A round LED in a square area: its bezel, and a dark or a lit lens. The lit lens fully covers
    the dark one, so a lit LED drawn over a printed dark one shows no dark rim. */
void drawLed (juce::Graphics& g, juce::Rectangle<float> area, bool lit);

// The pictures, each at its stored pixel size.
juce::Image background();
juce::Image backgroundOverlay (const juce::Image& background);
juce::Image preview (const juce::Image& background);
juce::Image buttonStrip();
juce::Image switchStrip();
juce::Image muteStrip();
juce::Image soloStrip();
juce::Image fxSelectStrip();
juce::Image knob();
juce::Image knobStrip (int cell, juce::Colour arc);
juce::Image ledOn();
juce::Image undoRedo();
juce::Image headphone();

/** One image of the resources folder and the function that draws it. */
struct Picture
{
    const char* fileName;
    juce::Image (*draw)();
};

/** Every image the generator draws, in the order of the embedded resource list. */
const std::vector<Picture>& pictures();

/** The knob's value arc colour in the main strip and in the green variant. */
inline juce::Colour knobArcColour()
{
    return Palette::accent;
}
inline juce::Colour knobGreenArcColour()
{
    return Palette::led;
}

/** Draws one knob frame for a normalised value into a square area. */
void drawKnob (juce::Graphics& g, juce::Rectangle<float> area, float value, juce::Colour arc);
} // namespace Art
