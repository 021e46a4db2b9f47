/*
 * Turns a window size into every child's bounds, using fixed fractions of the width and height.
 * Each fraction goes through roundedProduct or truncatedProduct, whose float arithmetic and
 * rounding decide the exact pixels. compute lays out the header, three lane strips, the
 * visualizer, three slot panels with their flow toggles, and the global knobs and meter, and it
 * hands each slot panel to slotPanel for its inner grid. Both functions read only their arguments.
 */
#include "ui/editor/EditorLayout.h"

#include <cmath>

namespace EditorLayout
{
int roundedProduct (float f, int v) noexcept
{
    // The product is rounded to float first, exactly as the layout's numbers were derived, and
    // nearbyint keeps the default rounding mode's ties-to-even.
    const float product = f * (float)v;
    // Example: 0.0085 × 750 = 6.375 gives 6, and a product of exactly 12.5 gives 12.
    return (int)std::nearbyint (product);
}

int truncatedProduct (float f, int v) noexcept
{
    const float product = f * (float)v;
    // The fraction is dropped toward zero: 0.8 × 142 = 113.6 gives 113.
    return (int)product;
}

SlotPanel slotPanel (juce::Point<int> position, juce::Point<int> size, int offset, int knobSize) noexcept
{
    const int x = position.x, y = position.y, w = size.x, h = size.y;
    SlotPanel p;

    // The selector takes the right 80% of the panel and sits above it by a quarter of the offset
    // plus 52 px; its strip starts 25 px in from its right edge.
    const int f = truncatedProduct (0.8f, w);
    p.selector = {x + w - f, y - offset / 4 - 52, f, 115};
    p.selectorStrip = {f - 25, 0, 15, 115};
    // With the height fixed at 115, each of the nine rows is 12 px (115 / 9 truncates).
    p.selectorRowHeight = juce::jmax (1, p.selector.getHeight() / 9);

    const int e = truncatedProduct (0.1267f, w), t = truncatedProduct (0.1605f, w);
    const int u = truncatedProduct (0.32f, w), s = truncatedProduct (0.0605f, h);
    const int v = truncatedProduct (0.194f, h), o = truncatedProduct (0.09f, h);
    const int q = truncatedProduct (0.05f, h), g = truncatedProduct (0.11f, w);

    // The toggle is 2g by g and centred in the gap the four knobs leave between the grid's columns
    // and rows.
    p.syncToggle = {x + e + knobSize + (t + u - knobSize) / 2 - g,
                    y + h / 2 + s + knobSize + (u + v - knobSize) / 2 - g / 2, 2 * g, g};
    p.syncCaption = {p.syncToggle.getX(), p.syncToggle.getY() - o, 2 * g, o};

    const int column1 = x + e, column2 = column1 + t + u;
    const int row1 = y + h / 2 + s, row2 = row1 + u + v;
    // Cells go row by row (top-left, top-right, bottom-left, bottom-right), and each caption ends
    // q above its knob.
    const std::array<juce::Point<int>, 4> cells{
        {{column1, row1}, {column2, row1}, {column1, row2}, {column2, row2}}};
    for (size_t i = 0; i < cells.size(); ++i)
    {
        p.knobs[i] = {cells[i].x, cells[i].y, knobSize, knobSize};
        p.knobCaptions[i] = {cells[i].x, cells[i].y - o - q, knobSize, o};
    }
    return p;
}

Editor compute (int W, int H) noexcept
{
    const auto RW = [W] (float f) { return roundedProduct (f, W); };
    const auto RH = [H] (float f) { return roundedProduct (f, H); };
    Editor e;

    // At height 750 the product is about 22.5, which is below 25, so the header is 24 tall.
    int hh = RH (0.03f);
    if (hh < 25)
        hh = 24;
    // Icons are 70% of the header and centred in it: with hh 24, s is 16 (16.8 truncated), and the
    // icons sit 4 px down.
    const int s = truncatedProduct (0.7f, hh);
    const int yHeader = RH (0.138f) - hh - RH (0.001f);
    const int yIcon = yHeader + (hh - s) / 2;
    e.headerHeight = hh;

    e.presetHeader = {RW (0.041f) + (RW (0.541f) - RW (0.4f)) / 2, yHeader, RW (0.4f), hh};
    e.logo = {RW (0.06f), RH (0.042f), RW (0.12f), RH (0.05f)};
    e.help = {RW (0.041f), yIcon, s, s};
    e.undoRedo = {RW (0.005f) + RW (0.041f) + s, yIcon, 2 * s, s};
    e.tapMode = {RW (0.541f) + RW (0.041f) - RW (0.065f), yIcon, RW (0.065f), hh - RH (0.0085f)};

    // Lane strips.
    const int g = RW (0.055f), k = RW (0.052f), m = truncatedProduct (0.5f, k);
    const int y1 = RH (0.17f), y2 = y1 + g + RH (0.032f), y3 = y2 + g + RH (0.034f);
    // c centres the stacked solo and mute squares, with their hair gap, within the row's g height.
    const int c = (g - (RH (0.0005f) + 2 * m)) / 2;
    const int xMS = RW (0.612f), xKnob = xMS + m + RW (0.0134f), xSend = xKnob + k + RW (0.015f);
    const int pitch = g + RW (0.031f);
    const std::array<int, 3> rowY{y1, y2, y3};
    // The first lane's solo is shifted up and the other two are shifted down by the same small
    // amount.
    const std::array<int, 3> soloShift{-RH (0.001f), RH (0.001f), RH (0.001f)};
    e.laneKnobSize = k;
    for (size_t n = 0; n < 3; ++n)
    {
        auto& lane = e.lanes[n];
        lane.solo = {xMS, rowY[n] + c + soloShift[n], m, m};
        lane.mute = {xMS, lane.solo.getY() + RH (0.0005f) + m, m, m};
        lane.gain = {xKnob, rowY[n] + (g - k) / 2, k, k};
        for (int j = 0; j < 3; ++j)
            lane.sends[(size_t)j] = {xSend + j * pitch, rowY[n], g, g};
    }

    // Visualizer and its panel.
    const int yV = RH (0.138f);
    const int a = RH (0.311f) + RH (0.01f) + 3 * RH (0.022f);
    e.visualizer = {RW (0.041f), yV, RW (0.541f), a + 4};
    // The params panel starts 16 px above yV + a and is 20 tall, so it ends on the visualizer's
    // bottom edge.
    e.paramsPanel = {RW (0.041f), yV + a - 16, RW (0.541f), 20};

    // Slot panels and the flow toggles between them.
    const int xA = RW (0.035f), xB = xA + RW (0.2034f), xC = xB + RW (0.2035f);
    // Slot height is derived from the width, like the slot width, so the panels keep their shape
    // when only the height changes.
    const int yF = RH (0.683f), wF = RW (0.142f), hF = RW (0.13f), n = RW (0.0241f);
    const int yT = hF / 2 + yF + RH (0.011f) - n / 2;
    e.slotOffset = RH (0.03f);
    const std::array<int, 3> slotX{xA, xB, xC};
    for (size_t i = 0; i < 3; ++i)
    {
        e.slotAreas[i] = {slotX[i], yF, wF, hF};
        e.slots[i] = slotPanel ({slotX[i], yF}, {wF, hF}, e.slotOffset, k);
    }
    // (xA + xB + wF) / 2 is the middle of the gap between panel A's right edge and panel B's left
    // edge, nudged slightly right.
    e.flowABPanels = {(xA + xB + wF) / 2 - n / 2 + RW (0.004f), yT, n, n};
    e.flowBCPanels = {(xB + wF + xC) / 2 - n / 2 + RW (0.005f), yT, n, n};
    e.flowABDiagram = {RW (0.7687f), RH (0.5562f), RW (0.012f), RW (0.012f)};
    e.flowBCDiagram = {RW (0.0496f) + RW (0.7687f), RH (0.5562f), RW (0.012f), RW (0.012f)};

    // Global knobs, meter and global panel.
    const int u = RW (0.123f), xIn = RW (0.6385f), yK = RH (0.6157f);
    const int xOut = xIn + u / 2 + RW (0.13551f), v = RH (0.1f);
    e.inputKnob = {xIn, yK, u, u};
    e.outputKnob = {xOut, yK, u, u};
    // The mix knob is centred in the gap between the input and output knobs, and its centre sits
    // RH (0.09f) below theirs.
    e.mixKnob = {(xIn + 2 * (u / 2) + xOut) / 2 - v / 2, yK + u / 2 + RH (0.09f) - v / 2, v, v};
    e.meter = {RW (0.621f), RH (0.866f), RW (0.352f), RH (0.058f)};
    // The panel starts 4 px left of the meter and is 4 px wider, so both share a right edge; it
    // sits just below the meter.
    e.globalPanel = {RW (0.621f) - 4, RH (0.866f) + RH (0.058f) + RH (0.004f), RW (0.352f) + 4, RH (0.028f)};
    // The bed reaches roughly from 0.615 to 0.98 of the width and from 0.856 to 0.961 of the
    // height, enclosing both the meter and the panel.
    e.meterBed = {RW (0.615f), RH (0.856f), RW (0.365f), RH (0.105f)};
    return e;
}
} // namespace EditorLayout
