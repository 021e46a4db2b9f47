#pragma once

#include <juce_graphics/juce_graphics.h>

#include <array>

/** The window's geometry as pure functions of its size: every child's bounds, the slot panels'
    inner layout and the painted meter bed. The editor places its children from these numbers and
    the art generator prints the background from the same ones, so the two cannot drift apart. */
namespace EditorLayout
{
using Rect = juce::Rectangle<int>;

/** The window's design size; the background art is drawn at twice this. */
constexpr int kDesignWidth = 1000;
constexpr int kDesignHeight = 750;

/** The single-precision product f·v rounded to the nearest integer, ties to even. */
int roundedProduct (float f, int v) noexcept;

/** The single-precision product f·v truncated toward zero. */
int truncatedProduct (float f, int v) noexcept;

/** One lane's row of controls. */
struct Lane
{
    Rect solo, mute, gain;
    std::array<Rect, 3> sends; ///< effect sends A, B, C
};

/** What an effect slot panel places inside the rectangle the editor gives it. */
struct SlotPanel
{
    Rect selector;                    ///< the effect selector, in the parent's coordinates
    Rect selectorStrip;               ///< where the selector draws its strip, in its own coordinates
    int selectorRowHeight = 1;        ///< the selector's click rows (height / 9, at least 1)
    Rect syncToggle, syncCaption;     ///< the sync switch (also the pitch st/hz switch) and its caption
    std::array<Rect, 4> knobs;        ///< the 2 × 2 grid: cells (1,1), (2,1), (1,2), (2,2)
    std::array<Rect, 4> knobCaptions; ///< the caption above each knob
};

/** Lays out one slot panel from its position and size, the header offset and the knob size. */
SlotPanel slotPanel (juce::Point<int> position, juce::Point<int> size, int offset, int knobSize) noexcept;

/** Every bound of the editor window at one size. */
struct Editor
{
    int headerHeight = 0;
    Rect presetHeader, logo, help, undoRedo, tapMode;
    std::array<Lane, 3> lanes;
    int laneKnobSize = 0;
    Rect visualizer, paramsPanel;
    std::array<Rect, 3> slotAreas; ///< position and size handed to slot panels A, B, C
    int slotOffset = 0;            ///< the offset value handed to every slot panel
    std::array<SlotPanel, 3> slots;
    Rect flowABPanels, flowBCPanels;   ///< the flow toggles in the gaps between the panels
    Rect flowABDiagram, flowBCDiagram; ///< the flow toggles on the routing diagram's junctions
    Rect inputKnob, outputKnob, mixKnob;
    Rect meter, globalPanel;
    Rect meterBed; ///< the dark bed the editor paints under the meter and the global panel
};

/** Computes every bound for a window of width × height. */
Editor compute (int width, int height) noexcept;
} // namespace EditorLayout
