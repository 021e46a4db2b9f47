/*
 * Renders a flat preview of the editor from the background art. It copies the art and scales all
 * drawing so that design coordinates from EditorLayout::compute land on the image's pixels. Onto
 * that it draws frames cut from the control strips, knobs, captions, outlined placeholder buttons
 * and dark panels, each at the rectangle the layout gives it. drawFrame, caption and smallButton
 * are the drawing helpers; the strips, drawKnob and knobArcColour come from Art.h.
 */
#include "Art.h"

#include "ui/editor/EditorLayout.h"
#include "ui/theme/Typefaces.h"

namespace Art
{
namespace
{
/** Draws frame `index` of a strip of equal frames side by side into a rectangle. */
void drawFrame (juce::Graphics& g, const juce::Image& strip, int frames, int index, juce::Rectangle<int> r)
{
    // Each frame is the strip width divided by the frame count. For a 200-pixel strip of 2 frames,
    // index 1 reads source x 100 to 199. Any remainder pixels at the right are never drawn, and
    // frames must not be zero.
    const int w = strip.getWidth() / frames;
    g.drawImage (strip, r.getX(), r.getY(), r.getWidth(), r.getHeight(), index * w, 0, w, strip.getHeight());
}

void caption (juce::Graphics& g, const juce::String& text, juce::Rectangle<int> r)
{
    g.setColour (juce::Colours::black);
    // The font is 90% of the row height, so a 20-pixel caption row gets an 18-pixel font.
    g.setFont (Typefaces::lightFont (0.9f * (float)r.getHeight()));
    g.drawText (text, r, juce::Justification::centred, false);
}

void smallButton (juce::Graphics& g, juce::Rectangle<int> r, const juce::String& text)
{
    // The rectangle is inset by one pixel so that the 1-pixel outline stays inside r.
    const auto f = r.toFloat().reduced (1.0f);
    g.setColour (juce::Colours::white.withAlpha (0.05f));
    g.fillRoundedRectangle (f, 4.0f);
    g.setColour (juce::Colours::white.withAlpha (0.65f));
    g.drawRoundedRectangle (f, 4.0f, 1.0f);
    // The font is half of the height left after the inset. A 22-pixel button gets a 10-pixel font.
    g.setFont (Typefaces::monoFont (0.5f * (float)(r.getHeight() - 2)));
    g.drawText (text, f, juce::Justification::centred, false);
}
} // namespace

juce::Image preview (const juce::Image& background)
{
    // A stand-in for the finished window: the art with the controls' own pictures drawn where the
    // layout puts them, so the whole can be judged before the editor exists.
    const auto L = EditorLayout::compute (EditorLayout::kDesignWidth, EditorLayout::kDesignHeight);
    // All drawing goes onto a copy, so the caller's background is left unchanged.
    auto image = background.createCopy();
    juce::Graphics g (image);
    // One uniform factor, the image width over kDesignWidth, maps every layout rectangle onto the
    // image. At twice the design width, a 10-unit rectangle covers 20 pixels.
    g.addTransform (juce::AffineTransform::scale ((float)background.getWidth() / EditorLayout::kDesignWidth));
    // The strips are drawn scaled, so high-quality resampling keeps their edges smooth.
    g.setImageResamplingQuality (juce::Graphics::highResamplingQuality);

    const auto button = buttonStrip(), sw = switchStrip(), muteImg = muteStrip(), soloImg = soloStrip();
    const auto selector = fxSelectStrip(), led = ledOn();

    smallButton (g, L.help, "?");
    // The undo/redo rectangle is split into left and right halves, each drawn as an unlabelled
    // button.
    smallButton (g, L.undoRedo.withWidth (L.undoRedo.getWidth() / 2), "");
    smallButton (g, L.undoRedo.withTrimmedLeft (L.undoRedo.getWidth() / 2), "");
    smallButton (g, L.tapMode, "LATCH MODE");
    smallButton (g, L.presetHeader, "Init");
    g.setColour (juce::Colour (0xff0b0c0e));
    g.fillRect (L.visualizer);

    // Each of the three lanes shows a different state. Lane 2 has solo lit, lane 3 has mute lit,
    // and the gains sit at 0.3, 0.5 and 0.7. A send shows frame 1 when n + j is even.
    for (size_t n = 0; n < 3; ++n)
    {
        const auto& lane = L.lanes[n];
        drawFrame (g, soloImg, 2, n == 1 ? 1 : 0, lane.solo);
        drawFrame (g, muteImg, 2, n == 2 ? 1 : 0, lane.mute);
        drawKnob (g, lane.gain.toFloat(), 0.3f + 0.2f * (float)n, knobArcColour());
        for (size_t j = 0; j < 3; ++j)
            drawFrame (g, button, 2, (n + j) % 2 == 0 ? 1 : 0, lane.sends[j]);
    }

    const char* names[3][4] = {
        {"fdbk", "time", "width", "mix"}, {"rate", "bits", "wander", "mix"}, {"pre", "size", "decay", "mix"}};
    // These are frame indices into the 9-frame selector strip, one per slot.
    const int effects[] = {1, 0, 6};
    for (size_t i = 0; i < 3; ++i)
    {
        const auto& p = L.slots[i];
        // The selector strip is placed at selectorStrip shifted by the selector's own position.
        drawFrame (g, selector, 9, effects[i], p.selectorStrip + p.selector.getPosition());
        for (size_t k = 0; k < 4; ++k)
        {
            // Knob values step by 0.23 from 0.15: 0.15, 0.38, 0.61 and 0.84.
            drawKnob (g, p.knobs[k].toFloat(), 0.15f + 0.23f * (float)k, knobArcColour());
            caption (g, names[i][k], p.knobCaptions[k]);
        }
        // A slot showing frame 0 gets no sync switch. Slots 1 and 3 qualify, and (int)i % 2 is 0
        // for both, so both switches draw frame 0.
        if (effects[i] != 0)
        {
            drawFrame (g, sw, 2, (int)i % 2, p.syncToggle);
            caption (g, "sync", p.syncCaption);
        }
    }
    // The same LED image is drawn at the flow toggle between the cards and at its place on the
    // diagram.
    for (const auto& r : {L.flowABPanels, L.flowABDiagram})
        g.drawImage (led, r.toFloat());

    drawKnob (g, L.inputKnob.toFloat(), 0.5f, knobArcColour());
    drawKnob (g, L.outputKnob.toFloat(), 0.5f, knobArcColour());
    drawKnob (g, L.mixKnob.toFloat(), 1.0f, knobArcColour());

    // The meter bed is a filled rounded rectangle with a 1-pixel outline inset by half a pixel.
    // The meter and the global panel are filled over it.
    const auto bed = L.meterBed.toFloat();
    g.setColour (juce::Colour (0xff0a0a0a));
    g.fillRoundedRectangle (bed, 6.0f);
    g.setColour (juce::Colour (0xff2a2a2a));
    g.drawRoundedRectangle (bed.reduced (0.5f), 6.0f, 1.0f);
    g.setColour (juce::Colour (0xff080808));
    g.fillRoundedRectangle (L.meter.toFloat(), 4.0f);
    g.setColour (juce::Colour (0x40000000));
    g.fillRoundedRectangle (L.globalPanel.toFloat(), 4.0f);
    return image;
}
} // namespace Art
