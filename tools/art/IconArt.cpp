#include "Art.h"

namespace Art
{
namespace
{
/** A circular arrow turning counter-clockwise, dark on the current (white) ground. */
void drawUndoArrow (juce::Graphics& g, juce::Rectangle<float> area)
{
    const auto c = area.getCentre().translated (0, 0.06f * area.getHeight());
    const float r = 0.30f * area.getWidth(), thickness = 0.13f * area.getWidth();
    const float pi = juce::MathConstants<float>::pi;

    // The arc ends at the top, where the arrowhead points left (counter-clockwise).
    juce::Path arc;
    arc.addCentredArc (c.x, c.y, r, r, 0, 0.02f * pi, 1.42f * pi, true);
    g.setColour (juce::Colours::black);
    g.strokePath (arc, {thickness, juce::PathStrokeType::curved, juce::PathStrokeType::rounded});

    const float head = 0.30f * area.getWidth();
    const juce::Point<float> top (c.x + 0.06f * r, c.y - r);
    juce::Path arrow;
    arrow.addTriangle (top.x - head, top.y, top.x + 0.05f * head, top.y - 0.62f * head, top.x + 0.05f * head,
                       top.y + 0.62f * head);
    g.fillPath (arrow);
}
} // namespace

juce::Image undoRedo()
{
    // Undo in columns 0-897, redo (its mirror) from column 898.
    constexpr int width = 1797, height = 980, half = width / 2;
    auto image = makeImage (width, height, juce::Image::RGB);
    juce::Graphics g (image);
    g.fillAll (juce::Colours::white);
    const juce::Rectangle<float> undoArea (0, 0, (float)half, (float)height);
    drawUndoArrow (g, undoArea);
    {
        juce::Graphics::ScopedSaveState state (g);
        g.addTransform (juce::AffineTransform::scale (-1.0f, 1.0f).translated ((float)width, 0.0f));
        drawUndoArrow (g, undoArea);
    }
    return image;
}

juce::Image headphone()
{
    constexpr int width = 750, height = 500;
    auto image = makeImage (width, height, juce::Image::RGB);
    juce::Graphics g (image);
    g.fillAll (juce::Colours::white);
    g.setColour (juce::Colours::black);

    // A headband over two ear cups, centred, with strokes heavy enough to survive a 14-pixel icon.
    const float cx = 0.5f * width, band = 170.0f, thickness = 44.0f;
    juce::Path headband;
    headband.addCentredArc (cx, 270.0f, band, band, 0, -0.5f * juce::MathConstants<float>::pi,
                            0.5f * juce::MathConstants<float>::pi, true);
    g.strokePath (headband, {thickness, juce::PathStrokeType::curved, juce::PathStrokeType::rounded});
    for (const float side : {-1.0f, 1.0f})
    {
        const float x = cx + side * band;
        g.fillRoundedRectangle (x - 50.0f, 250.0f, 100.0f, 200.0f, 34.0f);
    }
    return image;
}
} // namespace Art
