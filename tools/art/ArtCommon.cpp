/*
 * Holds the helpers that the art generator's pictures share, and the list of pictures it writes.
 * makeImage makes software images, and writePng writes to a temporary file before moving it into
 * place. drawSpacedText sets the kerning before drawing. drawLed builds an LED from a bezel ring,
 * a lens and a highlight, all sized from the shorter side of its area. pictures() pairs each
 * resource file name with its drawing function.
 */
#include "Art.h"

namespace Art
{
juce::Image makeImage (int width, int height, juce::Image::PixelFormat format)
{
    // Software images: the generator must give the same pixels on every machine.
    return juce::Image (format, width, height, true, juce::SoftwareImageType());
}

bool writePng (const juce::Image& image, const juce::File& file)
{
    // Writing goes to name.part first, so a failed write returns false without touching the
    // existing file; any leftover .part file is deleted beforehand.
    const auto temp = file.getSiblingFile (file.getFileName() + ".part");
    temp.deleteFile();
    {
        juce::FileOutputStream out (temp);
        juce::PNGImageFormat png;
        if (!out.openedOk() || !png.writeImageToStream (image, out))
            return false;
        out.flush();
        if (out.getStatus().failed())
            return false;
    }
    return temp.moveFileTo (file);
}

void drawSpacedText (juce::Graphics& g, const juce::String& text, juce::Font font, float tracking,
                     juce::Rectangle<float> area, juce::Justification justification)
{
    g.setFont (font.withExtraKerningFactor (tracking));
    g.drawText (text, area, justification, false);
}

void drawLed (juce::Graphics& g, juce::Rectangle<float> area, bool lit)
{
    const auto c = area.getCentre();
    // Every size is a fraction of the shorter side d: for d = 20 the bezel radius is 9.2, the
    // inner disc 8.2 and the lens 6.8, leaving a 1-pixel gradient ring.
    const float d = juce::jmin (area.getWidth(), area.getHeight());
    const auto circle = [c] (float r) { return juce::Rectangle<float> (c.x - r, c.y - r, 2 * r, 2 * r); };

    // Bezel: a dark ring lit from below, so the lens reads as sunk into the panel.
    const float bezel = 0.46f * d, lens = 0.34f * d;
    g.setGradientFill (
        {juce::Colour (0xff050607), c.x, c.y - bezel, juce::Colour (0xff3a3f47), c.x, c.y + bezel, false});
    g.fillEllipse (circle (bezel));
    g.setColour (juce::Colour (0xff0a0b0d));
    g.fillEllipse (circle (bezel - 0.05f * d));

    if (lit)
    {
        // A radial glow out to 0.5 × d fades to transparent, filling the area's inscribed circle
        // around the bezel.
        juce::ColourGradient glow (Palette::led.withAlpha (0.55f), c.x, c.y, Palette::led.withAlpha (0.0f),
                                   c.x + 0.5f * d, c.y, true);
        g.setGradientFill (glow);
        g.fillEllipse (circle (0.5f * d));
        juce::ColourGradient body (juce::Colour (0xffeaffe0), c.x, c.y - 0.1f * d, juce::Colour (0xff2fae22),
                                   c.x, c.y + lens, true);
        body.addColour (0.45, Palette::led);
        g.setGradientFill (body);
    }
    else
    {
        g.setGradientFill ({juce::Colour (0xff1e3a21), c.x, c.y - lens, Palette::ledDark.darker (0.6f), c.x,
                            c.y + lens, false});
    }
    // Both states fill the same lens circle, which is why the lit lens covers the dark one
    // exactly.
    g.fillEllipse (circle (lens));

    // A small specular highlight near the top of the lens.
    g.setColour (juce::Colours::white.withAlpha (lit ? 0.7f : 0.18f));
    // For d = 20 the highlight is 3.2 × 2 pixels, with its top-left corner 2.8 left of and 5 above
    // the centre.
    g.fillEllipse (c.x - 0.14f * d, c.y - 0.25f * d, 0.16f * d, 0.1f * d);
}
const std::vector<Picture>& pictures()
{
    // The list is built once, on the first call; the capture-free lambdas convert to plain
    // function pointers and give the knob strips their cell count and arc colour.
    static const std::vector<Picture> all{
        {"bg.png", background},
        {"button_strip.png", buttonStrip},
        {"switch_strip.png", switchStrip},
        {"mute_strip.png", muteStrip},
        {"solo_strip.png", soloStrip},
        {"fxselect_strip.png", fxSelectStrip},
        {"knob.png", knob},
        {"fs_knob_strip.png", [] { return knobStrip (256, knobArcColour()); }},
        {"fs_knobGREEN_strip.png", [] { return knobStrip (16, knobGreenArcColour()); }},
        {"led_ON.png", ledOn},
        {"undoredo.png", undoRedo},
        {"hp-sym.png", headphone},
    };
    return all;
}
} // namespace Art
