/*
 * Draws the editor's static background at twice the design size: the chassis, the printed panels
 * and captions, tick scales, unlit LEDs and the routing diagram. Everything is placed from
 * EditorLayout::compute at the design size, so the printed art lines up with the editor's own
 * child bounds. sections derives the panel rectangles from the layout once, and each draw step
 * takes that result along with the layout. background paints these steps in a fixed order, later
 * ones over earlier ones. backgroundOverlay recomputes the same layout over a finished background
 * and tints every child rectangle, so any mismatch shows.
 */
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

// Every printed caption goes through here, so all of them share the monospaced face and the same
// spacing argument, 0.12, given to drawSpacedText. height is the font size in design units, not
// pixels.
void label (juce::Graphics& g, const juce::String& text, Rectangle<float> area, juce::Colour colour,
            juce::Justification justification = juce::Justification::centred, float height = 9.0f)
{
    g.setColour (colour);
    drawSpacedText (g, text, Typefaces::monoFont (height), 0.12f, area, justification);
}

// Fills a rectangle one design unit tall rather than stroking a line. With a whole-numbered y its
// edges fall on whole units, which is two image pixels at the 2× scale.
void hairline (juce::Graphics& g, float x0, float x1, float y, juce::Colour colour)
{
    g.setColour (colour);
    g.fillRect (Rectangle<float>::leftTopRightBottom (x0, y, x1, y + 1.0f));
}

/** A rounded panel with a soft shadow and a one-pixel edge. */
void drawPanel (juce::Graphics& g, Rectangle<float> r, juce::Colour top, juce::Colour bottom,
                juce::Colour edge)
{
    // The shadow is the same rounded shape moved 2 units down and painted first, so only a 2-unit
    // strip of it shows below the panel and around its lower corners.
    g.setColour (juce::Colours::black.withAlpha (0.35f));
    g.fillRoundedRectangle (r.translated (0, 2.0f), 6.0f);
    // The gradient runs only vertically, from r's top to its bottom, so both x coordinates can be
    // 0.
    g.setGradientFill ({top, 0, r.getY(), bottom, 0, r.getBottom(), false});
    g.fillRoundedRectangle (r, 6.0f);
    g.setColour (edge);
    // Insetting by half a unit with the radius cut to 5.5 centres the 1-unit stroke half a unit
    // inside the edge, so it stays within the fill and follows its corners.
    g.drawRoundedRectangle (r.reduced (0.5f), 5.5f, 1.0f);
}

/** Scale ticks just outside a knob, over the 270° its pointer travels. */
void drawTicks (juce::Graphics& g, Rectangle<int> knob, float gap, float length, int count)
{
    const auto c = knob.toFloat().getCentre();
    // The ticks start gap units outside the knob's half-width; a knob 40 wide with gap 3 gives r0
    // = 23.
    const float r0 = 0.5f * (float)knob.getWidth() + gap;
    const float pi = juce::MathConstants<float>::pi;
    g.setColour (Palette::textDim);
    for (int i = 0; i < count; ++i)
    {
        // Angles run from -0.75π to +0.75π, with 0 pointing up. For count 11, i = 0, 5 and 10 give
        // -0.75π, 0 and +0.75π. count must be at least 2, or this divides by zero.
        const float angle = -0.75f * pi + 1.5f * pi * (float)i / (float)(count - 1);
        // The two ends and the middle tick are major and are 1.6 times longer; with length 4 and
        // r0 23, a minor tick ends at 27 and a major one at 29.4.
        const bool major = i == 0 || i == count - 1 || i == count / 2;
        const float r1 = r0 + (major ? length * 1.6f : length);
        g.drawLine ({c.getPointOnCircumference (r0, angle), c.getPointOnCircumference (r1, angle)}, 1.0f);
    }
}

/** The printed panels that group the controls, derived from the layout. */
struct Sections
{
    Rectangle<float> screen;               ///< the bezel around the header row and the visualizer
    Rectangle<float> lanes;                ///< the lane grid with the effect chain below it
    std::array<Rectangle<float>, 3> cards; ///< the three effect slots
    float chainTop = 0;                    ///< where the effect chain's row starts inside the lane panel
};

// Builds every panel rectangle from the layout's control bounds, so the printed panels move with
// the layout.
Sections sections (const Layout& L)
{
    Sections s;
    const float bezel = 6.0f;
    const auto vis = toFloat (L.visualizer);
    // The screen bezel starts at slot A's left edge and 5 units above the preset header, and
    // reaches 6 units past the visualizer's right and bottom edges.
    s.screen = Rectangle<float>::leftTopRightBottom ((float)L.slotAreas[0].getX(),
                                                     (float)L.presetHeader.getY() - 5.0f,
                                                     vis.getRight() + bezel, vis.getBottom() + bezel);
    // Cards share the bezel's outer edges; every card has the same width and knob margins.
    const float rightMargin = s.screen.getRight() - (float)L.slots[2].knobs[1].getRight();
    for (size_t i = 0; i < 3; ++i)
    {
        const auto& p = L.slots[i];
        // Each card starts 10 units above its selector and runs down to the meter bed's bottom, so
        // all three cards share one top and one bottom.
        s.cards[i] = Rectangle<float>::leftTopRightBottom (
            (float)L.slotAreas[i].getX(), (float)p.selector.getY() - 10.0f,
            (float)p.knobs[1].getRight() + rightMargin, (float)L.meterBed.getBottom());
    }
    // The lane panel sits 12 units right of the bezel, shares its top, ends at the meter bed's
    // right edge and stops where the cards begin.
    s.lanes = Rectangle<float>::leftTopRightBottom (s.screen.getRight() + 12.0f, s.screen.getY(),
                                                    (float)L.meterBed.getRight(), s.cards[0].getY());
    // The chain row starts level with the bezel's lower edge; drawLanePanel draws a hairline
    // there.
    s.chainTop = s.screen.getBottom();
    return s;
}

void drawChassis (juce::Graphics& g)
{
    const float w = EditorLayout::kDesignWidth, h = EditorLayout::kDesignHeight;
    // The image has no alpha channel, so this full-size fill sets every pixel before the panels
    // are drawn.
    g.setGradientFill ({Palette::chassisTop, 0, 0, Palette::chassisBottom, 0, h, false});
    g.fillRect (0.0f, 0.0f, w, h);
}

void drawBrand (juce::Graphics& g, const Layout& L, const Sections& s)
{
    // The maker's mark: a transient spike in a ring, then the name.
    const auto logo = toFloat (L.logo);
    // The ring is a square of side d at the logo's left, centred vertically; a logo 40 units tall
    // gives d = 32.
    const float d = logo.getHeight() - 8.0f;
    const Rectangle<float> ring (logo.getX() + 1.0f, logo.getCentreY() - 0.5f * d, d, d);
    g.setColour (Palette::text);
    g.drawEllipse (ring.reduced (0.8f), 1.6f);
    const auto c = ring.getCentre();
    // The spike is built in sixteenths of the ring's diameter and spans -6u to +6u, three quarters
    // of it. With d = 32, u = 2 and the spike is 24 units wide.
    const float u = d / 16.0f;
    juce::Path spike;
    spike.startNewSubPath (c.x - 6.0f * u, c.y + 0.5f * u);
    spike.lineTo (c.x - 2.5f * u, c.y + 0.5f * u);
    spike.lineTo (c.x - 0.5f * u, c.y - 5.0f * u);
    spike.lineTo (c.x + 1.5f * u, c.y + 4.0f * u);
    spike.lineTo (c.x + 3.0f * u, c.y + 0.5f * u);
    spike.lineTo (c.x + 6.0f * u, c.y + 0.5f * u);
    g.setColour (Palette::accent);
    // Mitered joins keep the peaks pointed, while rounded caps soften the two flat ends.
    g.strokePath (spike, {1.6f, juce::PathStrokeType::mitered, juce::PathStrokeType::rounded});

    g.setColour (Palette::text);
    // The name starts 7 units past the ring.
    drawSpacedText (g, "HALVORN", Typefaces::lightFont (15.0f).boldened(), 0.1f,
                    logo.withTrimmedLeft (d + 7.0f), juce::Justification::centredLeft);

    // The product's name, right-aligned over the lane panel.
    const float right = s.lanes.getRight() - 2.0f;
    g.setColour (Palette::text);
    // The title's left edge is fixed at x = 600 and its right edge sits 12 units past the
    // subtitle's, with both right-justified.
    drawSpacedText (g, "VORTELL", Typefaces::lightFont (30.0f), 0.42f,
                    Rectangle<float>::leftTopRightBottom (600.0f, logo.getY() - 10.0f, right + 12.0f,
                                                          logo.getBottom() - 12.0f),
                    juce::Justification::centredRight);
    label (g, "TRANSIENT LANE PROCESSOR",
           Rectangle<float>::leftTopRightBottom (600.0f, logo.getBottom() - 13.0f, right,
                                                 logo.getBottom() - 3.0f),
           Palette::textDim, juce::Justification::centredRight, 8.5f);
}

void drawScreen (juce::Graphics& g, const Layout& L, const Sections& s)
{
    drawPanel (g, s.screen, Palette::panel.brighter (0.05f), Palette::panel, Palette::panelEdge);
    g.setColour (juce::Colours::black.withAlpha (0.6f));
    // A 60% black rectangle one unit larger than the visualizer all round darkens the recess the
    // visualizer component sits in.
    g.fillRect (toFloat (L.visualizer).expanded (1.0f));
}

void drawLanePanel (juce::Graphics& g, const Layout& L, const Sections& s)
{
    const auto panel = s.lanes;
    drawPanel (g, panel, Palette::panel.brighter (0.05f), Palette::panel, Palette::panelEdge);
    const auto& first = L.lanes[0];
    const float titleY = (float)L.presetHeader.getY();
    label (g, "LANES", {panel.getX() + 10.0f, titleY, 80.0f, 14.0f}, Palette::textDim,
           juce::Justification::centredLeft, 10.0f);

    // Column captions sit 19 units above the first lane's sends, and the rule under them sits 5
    // units higher still.
    const float labelTop = (float)first.sends[0].getY() - 19.0f;
    const auto columnLabel = [&] (const juce::String& text, float x, float w) {
        // Each caption box reaches 6 units past its column on both sides, so a word wider than its
        // control is still centred over it.
        label (g, text, {x - 6.0f, labelTop, w + 12.0f, 12.0f}, Palette::textDim);
    };
    // Only this rectangle's x span is used: the lane number column runs from 4 units past the
    // third send to 4 units inside the panel. Its y and height are replaced for each row.
    const auto numbers = Rectangle<float>::leftTopRightBottom ((float)first.sends[2].getRight() + 4.0f, 0,
                                                               panel.getRight() - 4.0f, 1.0f);
    columnLabel ("GAIN", (float)first.gain.getX(), (float)first.gain.getWidth());
    const char* sendNames[] = {"SEND A", "SEND B", "SEND C"};
    for (size_t j = 0; j < 3; ++j)
        columnLabel (sendNames[j], (float)first.sends[j].getX(), (float)first.sends[j].getWidth());
    columnLabel ("LANE", numbers.getX(), numbers.getWidth());
    hairline (g, panel.getX() + 8.0f, panel.getRight() - 8.0f, labelTop - 5.0f, Palette::hairline);

    const juce::Colour laneColours[] = {juce::Colour (0xff66ff44), juce::Colour (0xff2d8a4e),
                                        juce::Colour (0xffd8d8d8)};
    const char* laneKinds[] = {"HARD", "SOFT", "REST"};
    for (size_t n = 0; n < 3; ++n)
    {
        const auto& lane = L.lanes[n];
        // A lane row spans from the higher of its solo and first send to the lower of its mute and
        // first send.
        const float top = (float)juce::jmin (lane.solo.getY(), lane.sends[0].getY());
        const float bottom = (float)juce::jmax (lane.mute.getBottom(), lane.sends[0].getBottom());
        g.setColour (laneColours[n]);
        // A 3-unit colour bar at the panel's left edge, inset 2 units from the row's top and
        // bottom.
        g.fillRoundedRectangle (panel.getX() + 4.0f, top + 2.0f, 3.0f, bottom - top - 4.0f, 1.5f);
        g.setColour (Palette::text);
        g.setFont (Typefaces::lightFont (24.0f));
        const auto cell = numbers.withY (top).withHeight (bottom - top);
        // The number fills the cell minus a 12-unit strip at the bottom; the 10-unit kind caption
        // sits in that strip, starting 17 units above the cell's bottom.
        g.drawText (juce::String ((int)n + 1), cell.withTrimmedBottom (12.0f),
                    juce::Justification::centredBottom, false);
        label (g, laneKinds[n], cell.withTrimmedTop (cell.getHeight() - 17.0f).withHeight (10.0f),
               Palette::textDim, juce::Justification::centred, 8.0f);
        if (n < 2)
        {
            const float next = (float)juce::jmin (L.lanes[n + 1].solo.getY(), L.lanes[n + 1].sends[0].getY());
            // The separator sits halfway between this row's bottom and the next row's top, floored
            // so it lands on a whole unit.
            hairline (g, panel.getX() + 8.0f, panel.getRight() - 8.0f, std::floor (0.5f * (bottom + next)),
                      Palette::hairline);
        }
    }
    hairline (g, panel.getX() + 8.0f, panel.getRight() - 8.0f, s.chainTop, Palette::hairline);
    label (g, "FX CHAIN", {panel.getX() + 10.0f, L.flowABDiagram.toFloat().getCentreY() - 7.0f, 80.0f, 14.0f},
           Palette::textDim, juce::Justification::centredLeft, 10.0f);
}

void drawSlotCards (juce::Graphics& g, const Layout& L, const Sections& s)
{
    // Every card lists the effect names of slot 0's effect parameter.
    const auto& effects = param_choices[pidx::slot (0, pidx::FX_EFFECT)];
    const char* letters[] = {"A", "B", "C"};
    for (size_t i = 0; i < 3; ++i)
    {
        const auto card = s.cards[i];
        drawPanel (g, card, Palette::card.brighter (0.06f), Palette::card.darker (0.06f), Palette::cardEdge);
        const auto& p = L.slots[i];

        g.setColour (Palette::cardText);
        g.setFont (Typefaces::lightFont (54.0f));
        g.drawText (letters[i],
                    Rectangle<float> (card.getX() + 9.0f, (float)p.selector.getY() - 6.0f, 40.0f, 60.0f),
                    juce::Justification::centredLeft, false);
        label (g, "FX SLOT", {card.getX() + 11.0f, (float)p.selector.getY() + 50.0f, 50.0f, 10.0f},
               Palette::cardTextDim, juce::Justification::centredLeft, 8.0f);

        // The effect list, one name per selector row, right-aligned against the LED column.
        const float stripX = (float)(p.selector.getX() + p.selectorStrip.getX());
        const float rowHeight = (float)p.selectorRowHeight;
        // At most 9 names are listed, one per selector row.
        for (size_t k = 0; k < effects.size() && k < 9; ++k)
        {
            // Each name box is 64 wide and ends 5 units left of the LED column; row k starts k row
            // heights below the selector's top, level with the row that selects it.
            const Rectangle<float> row (stripX - 69.0f, (float)p.selector.getY() + (float)k * rowHeight,
                                        64.0f, rowHeight);
            label (g, effects[k], row, Palette::cardText, juce::Justification::centredRight, 8.5f);
        }
    }
}

void drawArrow (juce::Graphics& g, float x0, float x1, float y)
{
    g.setColour (Palette::textDim);
    // The shaft stops 3 units short of x1 and the head's base is at x1 - 4, so the two overlap by
    // a unit and leave no gap.
    g.fillRect (Rectangle<float>::leftTopRightBottom (x0, y - 0.5f, x1 - 3.0f, y + 0.5f));
    juce::Path head;
    head.addTriangle (x1, y, x1 - 4.0f, y - 3.0f, x1 - 4.0f, y + 3.0f);
    g.fillPath (head);
}

/** Unlit LEDs under the flow toggles between the slots, which draw only their lit state. */
void drawChainToggles (juce::Graphics& g, const Layout& L, const Sections& s)
{
    const Rectangle<int> toggles[] = {L.flowABPanels, L.flowBCPanels};
    const char* names[] = {"A\xe2\x86\x92"
                           "B",
                           "B\xe2\x86\x92"
                           "C"};
    for (size_t i = 0; i < 2; ++i)
    {
        const auto t = toggles[i].toFloat();
        // One arrow runs from card i to the toggle and one from the toggle to card i + 1, with 3
        // units of clearance at each card and 1 at the toggle.
        drawArrow (g, s.cards[i].getRight() + 3.0f, t.getX() - 1.0f, t.getCentreY());
        drawArrow (g, t.getRight() + 1.0f, s.cards[i + 1].getX() - 3.0f, t.getCentreY());
        drawLed (g, t, false);
        // The caption box sits 16 units above the toggle and reaches 8 units past it on each side.
        label (g, juce::String::fromUTF8 (names[i]),
               {t.getX() - 8.0f, t.getY() - 16.0f, t.getWidth() + 16.0f, 12.0f}, Palette::textDim,
               juce::Justification::centred, 8.5f);
    }
}

void drawRouting (juce::Graphics& g, const Layout& L)
{
    // Three effect boxes with the two switchable junctions between them.
    const auto ab = L.flowABDiagram.toFloat(), bc = L.flowBCDiagram.toFloat();
    // The pitch is the distance between the two junctions. Boxes are centred half a pitch outside
    // each junction and midway between them: junctions at 100 and 140 give boxes at 80, 120 and
    // 160.
    const float pitch = bc.getCentreX() - ab.getCentreX();
    const float y = ab.getCentreY();
    const float centres[] = {ab.getCentreX() - 0.5f * pitch, 0.5f * (ab.getCentreX() + bc.getCentreX()),
                             bc.getCentreX() + 0.5f * pitch};
    const char* letters[] = {"A", "B", "C"};
    const float boxW = 24.0f, boxH = 16.0f;
    for (size_t i = 0; i < 3; ++i)
    {
        const Rectangle<float> box (centres[i] - 0.5f * boxW, y - 0.5f * boxH, boxW, boxH);
        g.setColour (Palette::recess);
        g.fillRoundedRectangle (box, 3.0f);
        g.setColour (Palette::textDim);
        g.drawRoundedRectangle (box.reduced (0.5f), 2.5f, 1.0f);
        label (g, letters[i], box, Palette::text, juce::Justification::centred, 9.0f);
    }
    const Rectangle<float> dots[] = {ab, bc};
    for (size_t i = 0; i < 2; ++i)
    {
        // The connector runs from one box's right edge to the next box's left edge; the unlit LED
        // is drawn over it at the junction.
        const float left = centres[i] + 0.5f * boxW, right = centres[i + 1] - 0.5f * boxW;
        g.setColour (Palette::textDim);
        g.fillRect (Rectangle<float>::leftTopRightBottom (left, y - 0.5f, right, y + 0.5f));
        drawLed (g, dots[i], false);
    }
}

void drawGlobalSection (juce::Graphics& g, const Layout& L)
{
    // Eleven ticks per knob make the ends and tick 5, straight up, the major ones.
    drawTicks (g, L.inputKnob, 3.0f, 4.0f, 11);
    drawTicks (g, L.outputKnob, 3.0f, 4.0f, 11);

    const auto under = [] (Rectangle<int> knob)
    {
        return Rectangle<float> ((float)knob.getX(), (float)knob.getBottom() + 3.0f, (float)knob.getWidth(),
                                 12.0f);
    };
    label (g, "INPUT", under (L.inputKnob), Palette::text, juce::Justification::centred, 9.0f);
    label (g, "OUTPUT", under (L.outputKnob), Palette::text, juce::Justification::centred, 9.0f);
    const auto mix = L.mixKnob.toFloat();
    label (g, "MIX", {mix.getX(), mix.getY() - 16.0f, mix.getWidth(), 12.0f}, Palette::text,
           juce::Justification::centred, 9.0f);

    // A seat for the meter bed the editor paints.
    g.setColour (juce::Colour (0xff2c3036));
    // The seat is 2.5 units larger than the meter bed all round.
    g.drawRoundedRectangle (L.meterBed.toFloat().expanded (2.5f), 8.0f, 1.0f);
}
} // namespace

juce::Image background()
{
    // The image is drawn at twice the design size; the scale transform lets every draw step work
    // in design units.
    constexpr int scale = 2;
    const auto L = EditorLayout::compute (EditorLayout::kDesignWidth, EditorLayout::kDesignHeight);
    auto image =
        makeImage (scale * EditorLayout::kDesignWidth, scale * EditorLayout::kDesignHeight, juce::Image::RGB);
    juce::Graphics g (image);
    g.addTransform (juce::AffineTransform::scale ((float)scale));
    // The order matters where shapes overlap: the chassis is the base, and each panel is painted
    // before the captions, lines and LEDs placed on it.
    const auto s = sections (L);
    drawChassis (g);
    drawBrand (g, L, s);
    drawScreen (g, L, s);
    drawLanePanel (g, L, s);
    drawSlotCards (g, L, s);
    drawChainToggles (g, L, s);
    drawRouting (g, L);
    drawGlobalSection (g, L);
    return image;
}

juce::Image backgroundOverlay (const juce::Image& background)
{
    const auto L = EditorLayout::compute (EditorLayout::kDesignWidth, EditorLayout::kDesignHeight);
    auto image = background.createCopy();
    juce::Graphics g (image);
    // The scale comes from the background's own width, so a background drawn at 2× is marked at
    // 2×. The 0.5-unit outlines then come out one pixel wide.
    g.addTransform (juce::AffineTransform::scale ((float)background.getWidth() / EditorLayout::kDesignWidth));

    const auto mark = [&g] (Rectangle<int> r, juce::Colour colour)
    {
        // Each mark is an 18% tint with a solid outline, so the art stays visible under it.
        g.setColour (colour.withAlpha (0.18f));
        g.fillRect (r);
        g.setColour (colour);
        g.drawRect (r.toFloat(), 0.5f);
    };
    // Top-level child bounds, the bounds inside a slot, and the meter bed are each marked in their
    // own colour.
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
        // The strip is stored relative to the selector, so it is shifted by the selector's
        // position, as drawSlotCards does.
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
