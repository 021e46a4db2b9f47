/*
 * Exercises ParameterDropdown, which offers a parameter's choices through a popup menu and the
 * mouse wheel. Each test builds a dropdown on the fixture's `sm` with `make` and drives it with
 * apply_menu_result, build_menu or a synthetic wheel event. Results are read back through `value`,
 * the undo manager and the gesture log. Menu results count from 1 for the first entry, and 0
 * stands for a dismissed menu.
 */
#include "ui/ControlTestSupport.h"
#include "ui/controls/ParameterDropdown.h"

#include <gtest/gtest.h>

namespace
{
struct Dropdown : ::testing::Test, ControlFixture
{
    // Binds a fresh dropdown to `sm` and the given parameter, with a fixed 120 × 22 size.
    std::unique_ptr<ParameterDropdown> make (ParameterIndex index)
    {
        auto d = std::make_unique<ParameterDropdown> (&sm, index);
        d->setSize (120, 22);
        return d;
    }

    // Walks the menu's entries in order and records each label with its tick state, so tests can
    // compare entries by position.
    static std::vector<std::pair<juce::String, bool>> itemsOf (juce::PopupMenu& menu)
    {
        std::vector<std::pair<juce::String, bool>> items;
        for (juce::PopupMenu::MenuItemIterator it (menu); it.next();)
            items.push_back ({it.getItem().text, it.getItem().isTicked});
        return items;
    }

    // Calls mouseWheelMove directly with an event at (5, 5) inside the component, carrying only
    // the given vertical delta.
    static void wheel (juce::Component& c, float deltaY)
    {
        juce::MouseWheelDetails details{};
        details.deltaY = deltaY;
        c.mouseWheelMove (mouseEventAt (c, {5, 5}, {}), details);
    }
};
} // namespace

TEST_F (Dropdown, BandTypesMapByTheirPositionInTheRange)
{
    // Band 1 stores its two types as 2 and 3, band 8 as 4 and 5. In both, the lower stored value
    // shows as the first entry, and result 2 (the second entry) stores the higher value.
    for (const auto& [band, first, second, low, high] :
         {std::tuple{1, "Low Cut", "Low Shelf", 2.0f, 3.0f}, {8, "High Cut", "High Shelf", 4.0f, 5.0f}})
    {
        const auto index = pidx::laneBand (1, band, pidx::BAND_TYPE);
        sm.set_parameter_value (index, low);
        auto d = make (index);
        EXPECT_EQ (d->getChoiceText (d->getChoiceIndex()), first);
        d->apply_menu_result (2);
        EXPECT_FLOAT_EQ (value (index), high);
        EXPECT_EQ (d->getChoiceText (d->getChoiceIndex()), second);
    }
}

TEST_F (Dropdown, TheMenuListsEveryChoiceWithUnitsAndTicksTheCurrentOne)
{
    const auto slope = pidx::TD_EQ_LOWCUT_SLOPE_A;
    sm.set_parameter_value (slope, 3.0f);
    auto d = make (slope);
    auto menu = d->build_menu();
    const auto items = itemsOf (menu);
    // With the slope stored as 3, the fourth of the ten entries (index 3) is the one ticked, and
    // the labels carry their units.
    ASSERT_EQ (items.size(), 10u);
    EXPECT_EQ (items[3], std::make_pair (juce::String ("24 dB/oct"), true));
    EXPECT_EQ (items[0], std::make_pair (juce::String ("6 dB/oct"), false));
    EXPECT_EQ (items[9], std::make_pair (juce::String ("Brickwall"), false));
}

TEST_F (Dropdown, TheWheelStepsOnceEnoughHasAccumulatedAndStopsAtTheEnds)
{
    const auto slope = pidx::TD_EQ_LOWCUT_SLOPE_A;
    sm.set_parameter_value (slope, 1.0f);
    auto d = make (slope);
    int interactions = 0;
    d->onInteraction = [&interactions] { ++interactions; };

    // The first 0.1 of wheel travel is not enough to step. The second brings the total to 0.2,
    // which steps one entry up, from 1 to 0, and fires onInteraction once.
    wheel (*d, 0.1f);
    EXPECT_FLOAT_EQ (value (slope), 1.0f);
    wheel (*d, 0.1f); // wheel up: the previous entry
    EXPECT_FLOAT_EQ (value (slope), 0.0f);
    EXPECT_EQ (interactions, 1);

    // At the first entry an upward step has nowhere to go: the value stays 0, the accumulator is
    // emptied rather than kept, and no interaction is reported.
    wheel (*d, 0.2f);
    EXPECT_FLOAT_EQ (value (slope), 0.0f);
    EXPECT_FLOAT_EQ (d->getWheelAccumulator(), 0.0f);
    EXPECT_EQ (interactions, 1);

    // From an empty accumulator, −0.3 steps one entry down, back to 1, with gestures still
    // balanced.
    wheel (*d, -0.3f);
    EXPECT_FLOAT_EQ (value (slope), 1.0f);
    EXPECT_TRUE (gestures.balanced());
}

TEST_F (Dropdown, AParameterWithoutChoicesShowsNAAndIgnoresTheWheel)
{
    const auto sens = pidx::TD_SENSITIVITY_A;
    sm.set_parameter_value (sens, 50.0f);
    auto d = make (sens);
    // With zero choices the wheel leaves 50 untouched and the menu comes out empty.
    EXPECT_EQ (d->getNumChoices(), 0);
    wheel (*d, 1.0f);
    EXPECT_FLOAT_EQ (value (sens), 50.0f);
    auto menu = d->build_menu();
    EXPECT_EQ (itemsOf (menu).size(), 0u);
}

TEST_F (Dropdown, AChoiceFromTheMenuIsAGestureOfItsOwnAndADismissalChangesNothing)
{
    const auto slope = pidx::TD_EQ_LOWCUT_SLOPE_A;
    sm.set_parameter_value (slope, 1.0f);
    // Clearing the history first makes canUndo report only what the dropdown itself does.
    sm.undo_manager.clearUndoHistory();
    auto d = make (slope);
    // Result 0, a dismissed menu, leaves both the value and the undo history untouched.
    d->apply_menu_result (0);
    EXPECT_FLOAT_EQ (value (slope), 1.0f);
    EXPECT_FALSE (sm.undo_manager.canUndo());
    // Result 10 picks the last slope entry, stored as 9, in a gesture already closed when the call
    // returns.
    d->apply_menu_result (10);
    EXPECT_FLOAT_EQ (value (slope), 9.0f);
    EXPECT_FALSE (d->isGestureOpen());
    EXPECT_TRUE (sm.undo_manager.canUndo());
}

TEST_F (Dropdown, TheRoundedCornersShowWhatLiesBehind)
{
    // The parent paints one solid colour, so any pixel the dropdown leaves unpainted shows it.
    const juce::Colour bed (0xff3366cc);
    struct Bed : juce::Component
    {
        juce::Colour colour;
        void paint (juce::Graphics& g) override { g.fillAll (colour); }
    } parent;
    parent.colour = bed;
    parent.setSize (140, 42);
    auto d = make (pidx::TD_EQ_LOWCUT_SLOPE_A);
    d->setColour (ParameterDropdown::backgroundColourId, juce::Colour (0xff2a2a2a));
    parent.addAndMakeVisible (*d);
    d->setTopLeftPosition (10, 10);

    // Only a non-opaque component lets its parent paint beneath its transparent corners.
    EXPECT_FALSE (d->isOpaque());
    for (const auto scale : {1.0f, 2.0f})
    {
        const auto image = parent.createComponentSnapshot (parent.getLocalBounds(), true, scale);
        // Maps component coordinates to snapshot pixels, so the same points are checked at 1× and
        // 2×.
        const auto at = [&] (int x, int y) { return image.getPixelAt ((int)(x * scale), (int)(y * scale)); };
        const auto r = d->getBounds();
        // The last pixel inside the right and bottom edges is one less than getRight or getBottom,
        // hence the offsets.
        for (const auto corner :
             {r.getTopLeft(), r.getTopRight() - juce::Point<int> (1, 0),
              r.getBottomLeft() - juce::Point<int> (0, 1), r.getBottomRight() - juce::Point<int> (1, 1)})
            EXPECT_EQ (at (corner.x, corner.y), bed) << scale << " " << corner.toString();
        // Three pixels in from the left at mid-height lies inside the rounded body, which shows
        // the background colour set above.
        EXPECT_EQ (at (r.getX() + 3, r.getCentreY()), juce::Colour (0xff2a2a2a)) << scale;
    }
}
