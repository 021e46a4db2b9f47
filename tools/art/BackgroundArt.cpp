#include "Art.h"

#include "params/ParameterIndex.h"
#include "params/ParameterTable.h"
#include "ui/editor/EditorLayout.h"
#include "ui/theme/Typefaces.h"

namespace Art
{
namespace
{
using juce::Rectangle;
using Layout = EditorLayout::Editor;

Rectangle<float> toFloat (Rectangle<int> r)
{
    return r.toFloat();
}

void label (juce::Graphics& g, const juce::String& text, Rectangle<float> area, juce::Colour colour,
            juce::Justification justification = juce::Justification::centred, float height = 8.5f)
{
    g.setColour (colour);
    drawSpacedText (g, text, Typefaces::monoFont (height), 0.12f, area, justification);
}

void hairline (juce::Graphics& g, float x0, float x1, float y, juce::Colour colour)
{
    g.setColour (colour);
    g.fillRect (Rectangle<float>::leftTopRightBottom (x0, y, x1, y + 1.0f));
}

/** A rounded panel with a soft shadow and a one-pixel edge. */
void drawPanel (juce::Graphics& g, Rectangle<float> r, juce::Colour top, juce::Colour bottom,
                juce::Colour edge)
{
    g.setColour (juce::Colours::black.withAlpha (0.35f));
    g.fillRoundedRectangle (r.translated (0, 2.0f), 6.0f);
    g.setGradientFill ({top, 0, r.getY(), bottom, 0, r.getBottom(), false});
    g.fillRoundedRectangle (r, 6.0f);
    g.setColour (edge);
    g.drawRoundedRectangle (r.reduced (0.5f), 5.5f, 1.0f);
}

/** Scale ticks just outside a knob, over the 270° its pointer travels. */
void drawTicks (juce::Graphics& g, Rectangle<int> knob, float gap, float length, int count)
{
    const auto c = knob.toFloat().getCentre();
    const float r0 = 0.5f * (float)knob.getWidth() + gap;
    const float pi = juce::MathConstants<float>::pi;
    g.setColour (Palette::textDim);
    for (int i = 0; i < count; ++i)
    {
        const float angle = -0.75f * pi + 1.5f * pi * (float)i / (float)(count - 1);
        const bool major = i == 0 || i == count - 1 || i == count / 2;
        const float r1 = r0 + (major ? length * 1.6f : length);
        g.drawLine ({c.getPointOnCircumference (r0, angle), c.getPointOnCircumference (r1, angle)}, 1.0f);
    }
}

void drawChassis (juce::Graphics& g)
{
    const float w = EditorLayout::kDesignWidth, h = EditorLayout::kDesignHeight;
    g.setGradientFill ({Palette::chassisTop, 0, 0, Palette::chassisBottom, 0, h, false});
    g.fillRect (0.0f, 0.0f, w, h);
    g.setColour (juce::Colour (0xff131518));
    g.fillRect (0.0f, 0.0f, w, 70.0f);
    hairline (g, 0, w, 70.0f, juce::Colour (0xff2c3036));
    hairline (g, 0, w, 71.0f, juce::Colours::black.withAlpha (0.5f));
}

void drawBrand (juce::Graphics& g, const Layout& L)
{
    // The maker's mark: a transient spike in a ring, then the name.
    const auto logo = toFloat (L.logo);
    const float d = logo.getHeight() - 6.0f;
    const Rectangle<float> ring (logo.getX() + 1.0f, logo.getCentreY() - 0.5f * d, d, d);
    g.setColour (Palette::text);
    g.drawEllipse (ring.reduced (1.0f), 1.6f);
    const auto c = ring.getCentre();
    const float u = d / 16.0f;
    juce::Path spike;
    spike.startNewSubPath (c.x - 6.5f * u, c.y);
    spike.lineTo (c.x - 2.5f * u, c.y);
    spike.lineTo (c.x - 0.5f * u, c.y - 5.5f * u);
    spike.lineTo (c.x + 1.5f * u, c.y + 4.0f * u);
    spike.lineTo (c.x + 3.0f * u, c.y);
    spike.lineTo (c.x + 6.5f * u, c.y);
    g.setColour (Palette::accent);
    g.strokePath (spike, {1.6f, juce::PathStrokeType::mitered, juce::PathStrokeType::rounded});

    g.setColour (Palette::text);
    drawSpacedText (g, "HALVORN", Typefaces::lightFont (17.0f).boldened(), 0.18f,
                    logo.withTrimmedLeft (d + 8.0f), juce::Justification::centredLeft);

    // The product's name, on the right of the top bar over the lane section.
    const auto right = (float)L.lanes[0].sends[2].getRight() + 16.0f;
    g.setColour (Palette::text);
    drawSpacedText (
        g, "VORTELL", Typefaces::lightFont (30.0f), 0.42f,
        Rectangle<float>::leftTopRightBottom (600.0f, logo.getY() - 6.0f, right, logo.getBottom() - 6.0f),
        juce::Justification::centredRight);
    label (g, "TRANSIENT LANE PROCESSOR",
           Rectangle<float>::leftTopRightBottom (600.0f, logo.getBottom() - 8.0f, right - 3.0f,
                                                 logo.getBottom() + 4.0f),
           Palette::textDim, juce::Justification::centredRight, 8.0f);
}

void drawVisualizerBed (juce::Graphics& g, const Layout& L)
{
    g.setColour (juce::Colours::black.withAlpha (0.6f));
    g.fillRect (toFloat (L.visualizer).expanded (1.0f));
}

Rectangle<float> lanePanelBounds (const Layout& L)
{
    const auto& first = L.lanes[0];
    const float left = (float)first.solo.getX() - 20.0f, right = (float)first.sends[2].getRight() + 16.0f;
    const float bottom = (float)L.lanes[2].sends[0].getBottom() + 14.0f;
    return Rectangle<float>::leftTopRightBottom (left, (float)L.presetHeader.getY(), right, bottom);
}

void drawLanePanel (juce::Graphics& g, const Layout& L)
{
    const auto panel = lanePanelBounds (L);
    drawPanel (g, panel, Palette::panel.brighter (0.05f), Palette::panel, Palette::panelEdge);
    label (g, "LANES", {panel.getX() + 10.0f, panel.getY() + 5.0f, 80.0f, 14.0f}, Palette::textDim,
           juce::Justification::centredLeft, 9.0f);

    const auto& first = L.lanes[0];
    const float labelTop = (float)first.sends[0].getY() - 19.0f;
    const auto columnLabel = [&] (const juce::String& text, Rectangle<int> column)
    {
        label (g, text, {(float)column.getX() - 6.0f, labelTop, (float)column.getWidth() + 12.0f, 12.0f},
               Palette::textDim);
    };
    columnLabel ("GAIN", first.gain);
    const char* sendNames[] = {"SEND A", "SEND B", "SEND C"};
    for (size_t j = 0; j < 3; ++j)
        columnLabel (sendNames[j], first.sends[j]);
    hairline (g, panel.getX() + 8.0f, panel.getRight() - 8.0f, labelTop - 4.0f, Palette::hairline);

    const juce::Colour laneColours[] = {juce::Colour (0xff66ff44), juce::Colour (0xff2d8a4e),
                                        juce::Colour (0xffd8d8d8)};
    for (size_t n = 0; n < 3; ++n)
    {
        const auto& lane = L.lanes[n];
        const float top = (float)juce::jmin (lane.solo.getY(), lane.sends[0].getY());
        const float bottom = (float)juce::jmax (lane.mute.getBottom(), lane.sends[0].getBottom());
        g.setColour (laneColours[n]);
        g.fillRoundedRectangle (panel.getX() + 4.0f, top + 2.0f, 3.0f, bottom - top - 4.0f, 1.5f);
        label (g, juce::String ((int)n + 1),
               {panel.getX() + 7.0f, top, (float)lane.solo.getX() - panel.getX() - 7.0f, bottom - top},
               Palette::text, juce::Justification::centred, 11.0f);
        if (n < 2)
        {
            const float next = (float)juce::jmin (L.lanes[n + 1].solo.getY(), L.lanes[n + 1].sends[0].getY());
            hairline (g, panel.getX() + 8.0f, panel.getRight() - 8.0f, std::floor (0.5f * (bottom + next)),
                      Palette::hairline);
        }
    }
}

Rectangle<float> slotCardBounds (const Layout& L, size_t slot)
{
    const auto& area = L.slotAreas[slot];
    const auto& p = L.slots[slot];
    const int margin = p.knobs[0].getX() - area.getX();
    return Rectangle<int>::leftTopRightBottom (area.getX(), p.selector.getY() - 24,
                                               p.knobs[1].getRight() + margin, p.knobs[3].getBottom() + 10)
        .toFloat();
}

void drawSlotCards (juce::Graphics& g, const Layout& L)
{
    const auto& effects = param_choices[pidx::slot (0, pidx::FX_EFFECT)];
    const char* letters[] = {"A", "B", "C"};
    for (size_t i = 0; i < 3; ++i)
    {
        const auto card = slotCardBounds (L, i);
        drawPanel (g, card, Palette::card.brighter (0.06f), Palette::card.darker (0.06f), Palette::cardEdge);
        const auto& p = L.slots[i];

        label (g, "FX SLOT", {card.getX() + 10.0f, card.getY() + 6.0f, 70.0f, 12.0f}, Palette::cardTextDim,
               juce::Justification::centredLeft, 8.0f);
        g.setColour (Palette::cardText);
        g.setFont (Typefaces::lightFont (54.0f));
        g.drawText (letters[i], Rectangle<float> (card.getX() + 8.0f, (float)p.selector.getY(), 40.0f, 60.0f),
                    juce::Justification::centredLeft, false);

        // The effect list, one name per selector row, right-aligned against the LED column.
        const float stripX = (float)(p.selector.getX() + p.selectorStrip.getX());
        const float rowHeight = (float)p.selectorRowHeight;
        for (size_t k = 0; k < effects.size() && k < 9; ++k)
        {
            const Rectangle<float> row (stripX - 62.0f, (float)p.selector.getY() + (float)k * rowHeight,
                                        57.0f, rowHeight);
            label (g, effects[k], row, Palette::cardText, juce::Justification::centredRight, 8.0f);
        }
    }
}

/** An unlit LED under a flow toggle, which draws only its lit state. */
void drawLedSocket (juce::Graphics& g, Rectangle<int> toggle)
{
    drawLed (g, toggle.toFloat(), false);
}

void drawArrow (juce::Graphics& g, float x0, float x1, float y)
{
    g.setColour (Palette::textDim);
    g.fillRect (Rectangle<float>::leftTopRightBottom (x0, y - 0.5f, x1 - 3.0f, y + 0.5f));
    juce::Path head;
    head.addTriangle (x1, y, x1 - 4.0f, y - 3.0f, x1 - 4.0f, y + 3.0f);
    g.fillPath (head);
}

void drawChainToggles (juce::Graphics& g, const Layout& L)
{
    const Rectangle<int> toggles[] = {L.flowABPanels, L.flowBCPanels};
    const char* names[] = {"A\xe2\x86\x92"
                           "B",
                           "B\xe2\x86\x92"
                           "C"};
    for (size_t i = 0; i < 2; ++i)
    {
        const auto t = toggles[i].toFloat();
        const auto from = slotCardBounds (L, i), to = slotCardBounds (L, i + 1);
        drawArrow (g, from.getRight() + 3.0f, t.getX() - 1.0f, t.getCentreY());
        drawArrow (g, t.getRight() + 1.0f, to.getX() - 3.0f, t.getCentreY());
        drawLedSocket (g, toggles[i]);
        label (g, juce::String::fromUTF8 (names[i]),
               {t.getX() - 8.0f, t.getY() - 16.0f, t.getWidth() + 16.0f, 12.0f}, Palette::textDim,
               juce::Justification::centred, 8.0f);
    }
}

void drawRouting (juce::Graphics& g, const Layout& L)
{
    // Three effect boxes with the two switchable junctions between them.
    const auto ab = L.flowABDiagram.toFloat(), bc = L.flowBCDiagram.toFloat();
    const float pitch = bc.getCentreX() - ab.getCentreX();
    const float y = ab.getCentreY();
    const float centres[] = {ab.getCentreX() - 0.5f * pitch, 0.5f * (ab.getCentreX() + bc.getCentreX()),
                             bc.getCentreX() + 0.5f * pitch};
    const char* letters[] = {"A", "B", "C"};
    const float boxW = 24.0f, boxH = 16.0f;
    for (size_t i = 0; i < 3; ++i)
    {
        const Rectangle<float> box (centres[i] - 0.5f * boxW, y - 0.5f * boxH, boxW, boxH);
        g.setColour (Palette::panel);
        g.fillRoundedRectangle (box, 3.0f);
        g.setColour (Palette::textDim);
        g.drawRoundedRectangle (box.reduced (0.5f), 2.5f, 1.0f);
        label (g, letters[i], box, Palette::text, juce::Justification::centred, 9.0f);
    }
    const Rectangle<float> dots[] = {ab, bc};
    for (size_t i = 0; i < 2; ++i)
    {
        const float left = centres[i] + 0.5f * boxW, right = centres[i + 1] - 0.5f * boxW;
        g.setColour (Palette::textDim);
        g.fillRect (Rectangle<float>::leftTopRightBottom (left, y - 0.5f, right, y + 0.5f));
        drawLed (g, dots[i], false);
    }
    label (g, "FX CHAIN",
           Rectangle<float>::leftTopRightBottom (centres[0] - 0.5f * boxW - 90.0f, y - 6.0f,
                                                 centres[0] - 0.5f * boxW - 10.0f, y + 6.0f),
           Palette::textDim, juce::Justification::centredRight);
}

void drawGlobalSection (juce::Graphics& g, const Layout& L)
{
    drawTicks (g, L.inputKnob, 3.0f, 4.0f, 11);
    drawTicks (g, L.outputKnob, 3.0f, 4.0f, 11);
    drawTicks (g, L.mixKnob, 3.0f, 3.0f, 11);

    const auto under = [] (Rectangle<int> knob)
    {
        return Rectangle<float> ((float)knob.getX(), (float)knob.getBottom() + 3.0f, (float)knob.getWidth(),
                                 12.0f);
    };
    label (g, "INPUT", under (L.inputKnob), Palette::text, juce::Justification::centred, 9.0f);
    label (g, "OUTPUT", under (L.outputKnob), Palette::text, juce::Justification::centred, 9.0f);
    const auto mix = L.mixKnob.toFloat();
    label (g, "MIX", {mix.getX(), mix.getY() - 19.0f, mix.getWidth(), 12.0f}, Palette::text,
           juce::Justification::centred, 9.0f);

    // A seat for the meter bed the editor paints.
    g.setColour (juce::Colour (0xff2c3036));
    g.drawRoundedRectangle (L.meterBed.toFloat().expanded (2.5f), 8.0f, 1.0f);
}
} // namespace

juce::Image background()
{
    constexpr int scale = 2;
    const auto L = EditorLayout::compute (EditorLayout::kDesignWidth, EditorLayout::kDesignHeight);
    auto image =
        makeImage (scale * EditorLayout::kDesignWidth, scale * EditorLayout::kDesignHeight, juce::Image::RGB);
    juce::Graphics g (image);
    g.addTransform (juce::AffineTransform::scale ((float)scale));
    drawChassis (g);
    drawBrand (g, L);
    drawVisualizerBed (g, L);
    drawLanePanel (g, L);
    drawSlotCards (g, L);
    drawChainToggles (g, L);
    drawRouting (g, L);
    drawGlobalSection (g, L);
    return image;
}

juce::Image backgroundOverlay (const juce::Image& background)
{
    const auto L = EditorLayout::compute (EditorLayout::kDesignWidth, EditorLayout::kDesignHeight);
    auto image = background.createCopy();
    juce::Graphics g (image);
    g.addTransform (juce::AffineTransform::scale ((float)background.getWidth() / EditorLayout::kDesignWidth));

    const auto mark = [&g] (Rectangle<int> r, juce::Colour colour)
    {
        g.setColour (colour.withAlpha (0.18f));
        g.fillRect (r);
        g.setColour (colour);
        g.drawRect (r.toFloat(), 0.5f);
    };
    const juce::Colour child (0xffff3060), inner (0xff30c0ff), bed (0xffffe030);
    for (const auto& r : {L.presetHeader, L.logo, L.help, L.undoRedo, L.tapMode, L.visualizer, L.paramsPanel,
                          L.flowABPanels, L.flowBCPanels, L.flowABDiagram, L.flowBCDiagram, L.inputKnob,
                          L.outputKnob, L.mixKnob, L.meter, L.globalPanel})
        mark (r, child);
    for (const auto& lane : L.lanes)
        for (const auto& r : {lane.solo, lane.mute, lane.gain, lane.sends[0], lane.sends[1], lane.sends[2]})
            mark (r, child);
    for (const auto& p : L.slots)
    {
        mark (p.selector, child);
        mark (p.selectorStrip + p.selector.getPosition(), inner);
        mark (p.syncToggle, inner);
        mark (p.syncCaption, inner);
        for (size_t i = 0; i < 4; ++i)
        {
            mark (p.knobs[i], inner);
            mark (p.knobCaptions[i], inner);
        }
    }
    mark (L.meterBed, bed);
    return image;
}
} // namespace Art
