/*
 * Tests EditorLayout::compute, which turns an editor size into the rectangle of every child, and
 * the helpers roundedProduct and truncatedProduct. At the 1000 × 750 design size every rectangle
 * is checked against fixed numbers. Other heights check the header, which grows with the height
 * but never drops below 24 pixels.
 */
#include "ui/editor/EditorLayout.h"

#include <gtest/gtest.h>

namespace
{
using EditorLayout::Rect;

// Pairs a computed rectangle with its expected value and a name for the failure message.
struct NamedBounds
{
    const char* name;
    Rect actual, expected;
};

TEST (EditorLayout, EveryChildAtTheDesignSize)
{
    const auto e = EditorLayout::compute (1000, 750);
    const NamedBounds table[] = {
        {"preset header", e.presetHeader, {111, 79, 400, 24}},
        {"logo", e.logo, {60, 32, 120, 38}},
        {"help", e.help, {41, 83, 16, 16}},
        {"undo/redo", e.undoRedo, {62, 83, 32, 16}},
        {"tap mode", e.tapMode, {517, 83, 65, 18}},
        {"solo 1", e.lanes[0].solo, {612, 128, 26, 26}},
        {"mute 1", e.lanes[0].mute, {612, 154, 26, 26}},
        {"solo 2", e.lanes[1].solo, {612, 209, 26, 26}},
        {"mute 2", e.lanes[1].mute, {612, 235, 26, 26}},
        {"solo 3", e.lanes[2].solo, {612, 290, 26, 26}},
        {"mute 3", e.lanes[2].mute, {612, 316, 26, 26}},
        {"gain 1", e.lanes[0].gain, {651, 129, 52, 52}},
        {"gain 2", e.lanes[1].gain, {651, 208, 52, 52}},
        {"gain 3", e.lanes[2].gain, {651, 289, 52, 52}},
        {"send 1A", e.lanes[0].sends[0], {718, 128, 55, 55}},
        {"send 1C", e.lanes[0].sends[2], {890, 128, 55, 55}},
        {"send 2B", e.lanes[1].sends[1], {804, 207, 55, 55}},
        {"send 3C", e.lanes[2].sends[2], {890, 288, 55, 55}},
        {"visualizer", e.visualizer, {41, 104, 541, 293}},
        {"params panel", e.paramsPanel, {41, 377, 541, 20}},
        {"slot A", e.slotAreas[0], {35, 512, 142, 130}},
        {"slot B", e.slotAreas[1], {238, 512, 142, 130}},
        {"slot C", e.slotAreas[2], {442, 512, 142, 130}},
        {"flow A>B panels", e.flowABPanels, {199, 573, 24, 24}},
        {"flow B>C panels", e.flowBCPanels, {404, 573, 24, 24}},
        {"flow A>B diagram", e.flowABDiagram, {769, 417, 12, 12}},
        {"flow B>C diagram", e.flowBCDiagram, {819, 417, 12, 12}},
        {"input knob", e.inputKnob, {638, 462, 123, 123}},
        {"output knob", e.outputKnob, {835, 462, 123, 123}},
        {"mix knob", e.mixKnob, {760, 554, 75, 75}},
        {"meter", e.meter, {621, 650, 352, 44}},
        {"global panel", e.globalPanel, {617, 697, 356, 21}},
        {"meter bed", e.meterBed, {615, 642, 365, 79}},
    };
    // Each row fails on its own with its name, so one mismatch does not hide the rest.
    for (const auto& row : table)
        EXPECT_EQ (row.actual, row.expected) << row.name;

    // 22 matches roundedProduct (0.03, 750): 22.5, rounded to even.
    EXPECT_EQ (e.slotOffset, 22);
    EXPECT_EQ (e.laneKnobSize, 52);
}

TEST (EditorLayout, SlotPanelAtTheDesignSize)
{
    // The first slot's panel; its knobs form a 2 × 2 grid, 67 pixels apart across and 70 down.
    const auto p = EditorLayout::compute (1000, 750).slots[0];
    EXPECT_EQ (p.selector, Rect (64, 455, 113, 115));
    EXPECT_EQ (p.selectorStrip, Rect (88, 0, 15, 115));
    EXPECT_EQ (p.selectorRowHeight, 12);
    EXPECT_EQ (p.syncToggle, Rect (96, 638, 30, 15));
    EXPECT_EQ (p.syncCaption, Rect (96, 627, 30, 11));
    const Rect knobs[] = {{52, 584, 52, 52}, {119, 584, 52, 52}, {52, 654, 52, 52}, {119, 654, 52, 52}};
    for (size_t i = 0; i < 4; ++i)
    {
        EXPECT_EQ (p.knobs[i], knobs[i]) << i;
        // Each knob's caption is 52 × 11 and starts 17 pixels above its knob.
        EXPECT_EQ (p.knobCaptions[i], Rect (knobs[i].getX(), knobs[i].getY() - 17, 52, 11)) << i;
    }
}

TEST (EditorLayout, HeaderRowNeverBelow24Pixels)
{
    // 0.03 · 816 = 24.48 rounds to 24, still below 25; 0.03 · 817 = 24.51 rounds to 25 and stays.
    const struct
    {
        int height, header;
    } cases[] = {{100, 24}, {750, 24}, {816, 24}, {817, 25}, {850, 26}, {1500, 45}};
    // Heights from 100 to 816 all give 24. 850 gives 25.5 in float, rounded to the even 26, and
    // 1500 gives 45.
    for (const auto& c : cases)
    {
        const auto e = EditorLayout::compute (1000, c.height);
        EXPECT_EQ (e.headerHeight, c.header) << c.height;
        EXPECT_EQ (e.presetHeader.getHeight(), c.header) << c.height;
        // The help button's width is 0.7 of the header, truncated: 16 for a 24-pixel header.
        EXPECT_EQ (e.help.getWidth(), (int)(0.7f * (float)c.header)) << c.height;
    }
}

TEST (EditorLayout, ProductsRoundInSinglePrecisionWithTiesToEven)
{
    EXPECT_EQ (EditorLayout::roundedProduct (0.03f, 750), 22);   // 22.5 → 22
    EXPECT_EQ (EditorLayout::roundedProduct (0.138f, 750), 104); // 103.5 in float → 104
    // 2.5 and 3.5 both go to their even neighbour, 2 and 4.
    EXPECT_EQ (EditorLayout::roundedProduct (0.5f, 5), 2);
    EXPECT_EQ (EditorLayout::roundedProduct (0.5f, 7), 4);
    // truncatedProduct cuts toward zero: 0.7 · 24 = 16.8 gives 16, and 0.5 · −3 = −1.5 gives −1.
    EXPECT_EQ (EditorLayout::truncatedProduct (0.7f, 24), 16);
    EXPECT_EQ (EditorLayout::truncatedProduct (0.5f, -3), -1);
}

} // namespace
