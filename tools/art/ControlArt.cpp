/*
 * Draws the control pictures as sprite strips: two-frame off/on strips for buttons, switches, mute
 * and solo, a nine-frame strip for the effect selector's LEDs, and a 128-frame knob strip, plus
 * single knob and LED images. twoFrameStrip is the shared frame loop; it hands each frame's
 * rectangle and on-state to a drawing lambda. drawPad is the shared pad body for the letter and
 * button frames, and drawKnob draws one knob at a value for both knobStrip and knob. Sizes are in
 * image pixels, and most radii and strokes are fractions of the frame so they scale with it.
 */
#include "Art.h"

#include "ui/theme/Typefaces.h"

namespace Art
{
namespace
{
// The knob travels 270°, from -0.75π to +0.75π, with 0 pointing up, so a value of 0.5 points
// straight up.
constexpr float kStartAngle = -0.75f * juce::MathConstants<float>::pi;
constexpr float kSweep = 1.5f * juce::MathConstants<float>::pi;

/** A square pad: a soft drop shadow, the face, a one-line top highlight and a dark outline. */
void drawPad (juce::Graphics& g, juce::Rectangle<float> frame, juce::Colour top, juce::Colour bottom,
              float inset, float corner)
{
    const auto face = frame.reduced (inset);
    g.setColour (juce::Colours::black.withAlpha (0.45f));
    // The shadow is moved down by 3% of the face height and grown by 1% of its width.
    g.fillRoundedRectangle (face.translated (0, 0.03f * face.getHeight()).expanded (0.01f * face.getWidth()),
                            corner);
    g.setGradientFill ({top, face.getX(), face.getY(), bottom, face.getX(), face.getBottom(), false});
    g.fillRoundedRectangle (face, corner);
    // Line widths scale with the face: a 100-pixel frame with inset 7 gives an 86-pixel face and a
    // 1.72-pixel line.
    const float line = 0.02f * face.getWidth();
    g.setColour (juce::Colours::white.withAlpha (0.22f));
    // The highlight is inset by one and a half lines, and its radius is cut by one line so it
    // follows the corner inside the outline.
    g.drawRoundedRectangle (face.reduced (1.5f * line), corner - line, line);
    g.setColour (juce::Colours::black.withAlpha (0.7f));
    g.drawRoundedRectangle (face, corner, line);
}

/** A two-frame strip: off on the left, on on the right. */
template <typename DrawFrame> juce::Image twoFrameStrip (int frameWidth, int frameHeight, DrawFrame drawFrame)
{
    // The off frame is at x = 0 and the on frame at x = frameWidth.
    auto image = makeImage (2 * frameWidth, frameHeight);
    juce::Graphics g (image);
    for (int on = 0; on < 2; ++on)
        drawFrame (
            g, juce::Rectangle<float> ((float)(on * frameWidth), 0.0f, (float)frameWidth, (float)frameHeight),
            on == 1);
    return image;
}

/** Mute and solo: a pad carrying its letter, dark when off, coloured when on. */
juce::Image letterStrip (const juce::String& letter, juce::Colour colour)
{
    return twoFrameStrip (
        100, 100,
        [&] (juce::Graphics& g, juce::Rectangle<float> frame, bool on)
        {
            if (on)
                drawPad (g, frame, colour.brighter (0.25f), colour.darker (0.35f), 7.0f, 14.0f);
            else
                drawPad (g, frame, juce::Colour (0xff3b3f46), juce::Colour (0xff26292e), 7.0f, 14.0f);
            // The colours swap between frames: off is a coloured letter on a dark pad, on is a
            // dark letter on a coloured pad.
            g.setColour (on ? juce::Colour (0xff16171a) : colour.withAlpha (0.9f));
            g.setFont (Typefaces::monoFont (54.0f).boldened());
            // The letter is raised one pixel from centre.
            g.drawText (letter, frame.translated (0, -1.0f), juce::Justification::centred, false);
        });
}
} // namespace

juce::Image buttonStrip()
{
    return twoFrameStrip (
        240, 240,
        [] (juce::Graphics& g, juce::Rectangle<float> frame, bool on)
        {
            if (on)
            {
                // The lit pad glows a little beyond its face.
                const auto c = frame.getCentre();
                // The glow is a radial fade from 45% accent at the centre to nothing at half the
                // frame's width, painted before the pad so it shows around it.
                g.setGradientFill ({Palette::accent.withAlpha (0.45f), c.x, c.y,
                                    Palette::accent.withAlpha (0.0f), c.x + 0.5f * frame.getWidth(), c.y,
                                    true});
                g.fillRoundedRectangle (frame.reduced (2.0f), 40.0f);
                drawPad (g, frame, juce::Colour (0xffffb062), Palette::accentDeep, 18.0f, 30.0f);
                // A white sheen fading out over 0.36 of the frame width is laid over the lit face.
                g.setGradientFill ({juce::Colours::white.withAlpha (0.35f), c.x, c.y,
                                    juce::Colours::white.withAlpha (0.0f), c.x + 0.36f * frame.getWidth(),
                                    c.y, true});
                g.fillRoundedRectangle (frame.reduced (24.0f), 26.0f);
            }
            else
            {
                drawPad (g, frame, juce::Colour (0xff41454d), juce::Colour (0xff2a2d32), 18.0f, 30.0f);
            }
        });
}

juce::Image switchStrip()
{
    return twoFrameStrip (200, 100,
                          [] (juce::Graphics& g, juce::Rectangle<float> frame, bool on)
                          {
                              // A 200 × 100 frame gives a 184 × 72 track, which a radius of half
                              // its height turns into a pill.
                              const auto track = frame.reduced (8.0f, 14.0f);
                              const float r = 0.5f * track.getHeight();
                              g.setColour (juce::Colours::black.withAlpha (0.35f));
                              g.fillRoundedRectangle (track.translated (0, 2.0f), r);
                              g.setColour (on ? Palette::accent : juce::Colour (0xff3a3e45));
                              g.fillRoundedRectangle (track, r);
                              g.setColour (juce::Colours::black.withAlpha (0.6f));
                              g.drawRoundedRectangle (track, r, 2.5f);

                              // The thumb is 12 pixels less than the track's height (60 here) and
                              // sits 6 pixels inside the track, against the left end when off and
                              // the right end when on.
                              const float d = track.getHeight() - 12.0f;
                              const float x = on ? track.getRight() - 6.0f - d : track.getX() + 6.0f;
                              const juce::Rectangle<float> thumb (x, track.getY() + 6.0f, d, d);
                              g.setColour (juce::Colours::black.withAlpha (0.35f));
                              g.fillEllipse (thumb.translated (0, 2.0f));
                              g.setGradientFill ({juce::Colour (0xfff4f4f2), 0, thumb.getY(),
                                                  juce::Colour (0xffc4c6c9), 0, thumb.getBottom(), false});
                              g.fillEllipse (thumb);
                          });
}

juce::Image muteStrip()
{
    return letterStrip ("M", Palette::mute);
}

juce::Image soloStrip()
{
    return letterStrip ("S", Palette::solo);
}

juce::Image fxSelectStrip()
{
    // Nine frames of 52 × 378, drawn by the selector into a 15 × 115 column whose click rows are
    // 12 pixels high: the LEDs sit on those rows, so a lit LED marks the row that selects it.
    constexpr int frameWidth = 52, frameHeight = 378, rows = 9;
    constexpr float shownHeight = 115.0f, rowHeight = 12.0f;
    // Pixels per shown pixel: 378 / 115, about 3.29.
    const float scale = (float)frameHeight / shownHeight;
    auto image = makeImage (rows * frameWidth, frameHeight);
    juce::Graphics g (image);
    for (int frame = 0; frame < rows; ++frame)
    {
        const float x = (float)(frame * frameWidth);
        // The recess covers the nine rows: 108 shown pixels, about 355 in the image, less 2.
        const juce::Rectangle<float> slot (x + 2.0f, 1.0f, frameWidth - 4.0f,
                                           rows * rowHeight * scale - 2.0f);
        g.setColour (Palette::recess);
        g.fillRoundedRectangle (slot, 0.5f * slot.getWidth());
        g.setColour (juce::Colours::black);
        g.drawRoundedRectangle (slot, 0.5f * slot.getWidth(), 2.0f);
        for (int row = 0; row < rows; ++row)
        {
            // Row centres match the selector's click rows: row 0 is centred at 6 × 3.29, about
            // 19.7 pixels down.
            const float cy = (row * rowHeight + 0.5f * rowHeight) * scale;
            const float d = 36.0f;
            // Frame k lights only row k; every LED is 36 pixels and centred in its 52-pixel frame.
            drawLed (g, {x + 0.5f * frameWidth - 0.5f * d, cy - 0.5f * d, d, d}, row == frame);
        }
    }
    return image;
}

void drawKnob (juce::Graphics& g, juce::Rectangle<float> area, float value, juce::Colour arc)
{
    const auto c = area.getCentre();
    // Sizes come from the shorter side, so the knob stays round in a non-square area.
    const float s = juce::jmin (area.getWidth(), area.getHeight());
    const auto circle = [c] (float r) { return juce::Rectangle<float> (c.x - r, c.y - r, 2 * r, 2 * r); };
    const float angle = kStartAngle + kSweep * value;

    // Track and value arc around the body.
    const float arcRadius = 0.435f * s, arcWidth = 0.055f * s;
    const juce::PathStrokeType stroke (arcWidth, juce::PathStrokeType::curved, juce::PathStrokeType::rounded);
    juce::Path track;
    track.addCentredArc (c.x, c.y, arcRadius, arcRadius, 0, kStartAngle, kStartAngle + kSweep, true);
    g.setColour (juce::Colour (0xff4a4e56));
    g.strokePath (track, stroke);
    // The lit arc is skipped at value 0, where it would have no length.
    if (value > 0.0f)
    {
        juce::Path lit;
        lit.addCentredArc (c.x, c.y, arcRadius, arcRadius, 0, kStartAngle, angle, true);
        g.setColour (arc);
        g.strokePath (lit, stroke);
    }

    // Body: shadow, a gradient lit from above, a faint rim, and a slightly dished face.
    g.setColour (juce::Colours::black.withAlpha (0.5f));
    g.fillEllipse (circle (0.35f * s).translated (0, 0.02f * s));
    g.setGradientFill ({juce::Colour (0xff565b64), c.x, c.y - 0.34f * s, juce::Colour (0xff1b1d21), c.x,
                        c.y + 0.34f * s, false});
    g.fillEllipse (circle (0.34f * s));
    // The inner face's gradient runs the opposite way to the body's, dark at the top, which gives
    // the dished look.
    g.setGradientFill ({juce::Colour (0xff25282d), c.x, c.y - 0.28f * s, juce::Colour (0xff393d44), c.x,
                        c.y + 0.28f * s, false});
    g.fillEllipse (circle (0.28f * s));
    g.setColour (juce::Colours::black.withAlpha (0.6f));
    g.drawEllipse (circle (0.34f * s), 0.008f * s);

    // Pointer.
    const auto tip = c.getPointOnCircumference (0.30f * s, angle);
    const auto base = c.getPointOnCircumference (0.11f * s, angle);
    g.setColour (juce::Colour (0xfff2f2f0));
    g.drawLine ({base, tip}, 0.05f * s);
    g.fillEllipse (circle (0.025f * s).withCentre (tip));
    g.fillEllipse (circle (0.025f * s).withCentre (base));
}

juce::Image knobStrip (int cell, juce::Colour arc)
{
    // 128 frames in 4 rows of 32, minimum to maximum in reading order.
    auto image = makeImage (32 * cell, 4 * cell);
    juce::Graphics g (image);
    for (int i = 0; i < 128; ++i)
    {
        // Frame i sits at column i % 32, row i / 32: i = 40 is column 8, row 1.
        const juce::Rectangle<float> area ((float)((i % 32) * cell), (float)((i / 32) * cell), (float)cell,
                                           (float)cell);
        // Dividing by 127 makes frame 0 exactly the minimum and frame 127 exactly the maximum.
        drawKnob (g, area, (float)i / 127.0f, arc);
    }
    return image;
}

juce::Image knob()
{
    auto image = makeImage (200, 200);
    juce::Graphics g (image);
    // A single knob at 0.5, pointer up.
    drawKnob (g, {0, 0, 200, 200}, 0.5f, knobArcColour());
    return image;
}

juce::Image ledOn()
{
    auto image = makeImage (100, 100);
    juce::Graphics g (image);
    drawLed (g, {0, 0, 100, 100}, true);
    return image;
}
} // namespace Art
