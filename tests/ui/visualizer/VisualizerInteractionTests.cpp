#include "VisualizerTestSupport.h"

#include "../ControlTestSupport.h"
#include "ui/visualizer/AmpRangePopup.h"
#include "ui/visualizer/SidechainSettings.h"
#include "ui/visualizer/VisualizerSettingsPopup.h"

#include <gtest/gtest.h>

namespace
{
/** A 541 × 304 visualizer over −70 … +6 dB: 4 pixels per dB, 0 dB on row 24. */
struct InteractionFixture : ::testing::Test
{
    VisualizerSource source{48000.0};
    std::unique_ptr<TransientVisualizer> v = source.make (541, 304);
    MouseDriver mouse{*v};
    GestureCounter gestures{source.processor};

    int rowOf (float dB) const { return AmplitudeRange::rowOf (dB, v->getDisplayedRange(), v->getHeight()); }
    float value (ParameterIndex index) const { return valueOf (source.sm, index); }

    /** Brings both lines to `dB` by a drag, as a user would, and forgets its gestures and undo step. */
    void mergeAt (float dB)
    {
        auto& sm = source.sm;
        sm.set_parameter_value (pidx::TD_THRESHOLD_A, 6.0f);
        sm.set_parameter_value (pidx::TD_THRESHOLD_B, dB < 6.0f ? dB : -15.0f);
        v->pumpFrame();
        // Threshold 1 from the top down onto threshold 2, or at the top threshold 2 up onto it.
        const auto from = dB < 6.0f ? 0 : rowOf (-15.0f), to = dB < 6.0f ? 5000 : -5000;
        mouse.press ({300, from});
        mouse.drag ({300, to});
        mouse.release ({300, to});
        v->pumpFrame();
        ASSERT_FLOAT_EQ (value (pidx::TD_THRESHOLD_A), dB);
        ASSERT_FLOAT_EQ (value (pidx::TD_THRESHOLD_B), dB);
        gestures.perParameter.clear();
        gestures.log.clear();
        sm.undo_manager.clearUndoHistory();
    }

    void undo()
    {
        const StateLock lock (&source.sm, true);
        source.sm.undo_manager.undo();
    }
};
} // namespace

TEST_F (InteractionFixture, DraggingAThresholdStopsAtTheOtherAndBracketsOneGesture)
{
    // Threshold 2 (−15 dB) dragged far above threshold 1 (−6 dB) stops at threshold 1.
    mouse.press ({300, rowOf (-15.0f)});
    EXPECT_TRUE (v->isDragging());
    mouse.drag ({300, rowOf (-30.0f)});
    EXPECT_NEAR (value (pidx::TD_THRESHOLD_B), -30.0f, 0.2f);
    mouse.drag ({300, 0});
    EXPECT_FLOAT_EQ (value (pidx::TD_THRESHOLD_B), value (pidx::TD_THRESHOLD_A));
    mouse.release ({300, 0});
    EXPECT_EQ (gestures.of (pidx::TD_THRESHOLD_B), std::make_pair (1, 1));

    // Threshold 1 dragged below threshold 2 stops at threshold 2; beyond the bottom edge is the floor.
    source.sm.set_parameter_value (pidx::TD_THRESHOLD_B, -40.0f);
    v->pumpFrame();
    mouse.press ({300, rowOf (-6.0f)});
    mouse.drag ({300, 5000});
    EXPECT_FLOAT_EQ (value (pidx::TD_THRESHOLD_A), -40.0f);
    mouse.release ({300, 5000});
    EXPECT_EQ (gestures.of (pidx::TD_THRESHOLD_A), std::make_pair (1, 1));
}

TEST_F (InteractionFixture, GrabbingPrefersThresholdTwoAndIgnoresFarClicks)
{
    std::vector<bool> grabbed;
    v->onThresholdGrabbed = [&] (bool first) { grabbed.push_back (first); };

    // Lines at −6 (row 48) and −14.8 (row 83): a click on row 66 is 17.5 pixels from both.
    source.sm.set_parameter_value (pidx::TD_THRESHOLD_B, -14.8f);
    v->pumpFrame();
    ASSERT_EQ (rowOf (v->getThresholdBDb()), 83);
    mouse.press ({300, 66});
    mouse.release ({300, 66});
    mouse.press ({300, rowOf (-6.0f) - 10});
    mouse.release ({300, rowOf (-6.0f) - 10});
    mouse.press ({300, 250}); // 20+ pixels from both: nothing
    EXPECT_FALSE (v->isDragging());
    EXPECT_EQ (grabbed, (std::vector<bool>{false, true}));
}

TEST_F (InteractionFixture, LinesOnOneRowPartByTheDragsDirection)
{
    std::vector<bool> grabbed;
    v->onThresholdGrabbed = [&] (bool first) { grabbed.push_back (first); };

    // Up takes threshold 1, down threshold 2, from the line or a point of its handle off the line;
    // at the ends of the range the line that would leave it stays.
    struct Case
    {
        float both;
        int pressOffset, to;
        bool up;
        float moved;
    };
    for (auto c : {Case{-15.0f, 0, 44, true, -5.0f}, Case{-15.0f, 5, 44, true, -5.0f},
                   Case{-15.0f, 0, 124, false, -25.0f}, Case{-15.0f, -5, 124, false, -25.0f},
                   Case{-70.0f, -1, 224, true, -50.0f}, Case{-70.0f, -1, 5000, false, -70.0f},
                   Case{6.0f, 0, -50, true, 6.0f}, Case{6.0f, 0, 104, false, -20.0f}})
    {
        SCOPED_TRACE (juce::String (c.both) + (c.up ? " up to " : " down to ") + juce::String (c.to));
        mergeAt (c.both);
        grabbed.clear();
        const auto own = c.up ? pidx::TD_THRESHOLD_A : pidx::TD_THRESHOLD_B;
        const auto other = c.up ? pidx::TD_THRESHOLD_B : pidx::TD_THRESHOLD_A;

        const juce::Point<int> at{300, rowOf (c.both) + c.pressOffset};
        mouse.press (at);
        mouse.drag ({300, c.to});
        mouse.release ({300, c.to});
        EXPECT_FLOAT_EQ (value (own), c.moved);
        EXPECT_FLOAT_EQ (value (other), c.both);
        EXPECT_EQ (grabbed, std::vector<bool>{c.up});
        EXPECT_EQ (gestures.of (own), std::make_pair (1, 1));
        EXPECT_EQ (gestures.of (other), std::make_pair (0, 0));

        // One undo step, of the line that moved.
        EXPECT_EQ (source.sm.undo_manager.canUndo(), c.moved != c.both);
        undo();
        EXPECT_FLOAT_EQ (value (own), c.both);
        EXPECT_FLOAT_EQ (value (other), c.both);
        EXPECT_FALSE (source.sm.undo_manager.canUndo());
    }
}

TEST_F (InteractionFixture, LinesBeyondANarrowedRangeNeverMoveAgainstTheDrag)
{
    // The 6 dB range, -6.5625 ... +0.5625 dB over 304 rows. Lines above it are drawn on row 0, lines
    // below it on row 304, of which the last row, 303, shows the top half.
    source.sm.set_parameter_value (pidx::TD_AMPLITUDE_SCOPE, 0.0f);
    for (int i = 0; i < 15; ++i)
        v->pumpFrame();
    const auto range = v->getDisplayedRange();
    ASSERT_FLOAT_EQ (range.top, 0.5625f);
    const auto at = [&] (int y) { return range.top - (range.top - range.bottom) * (float)y / 304.0f; };

    // Threshold 2 alone above the range (or threshold 1 alone below it) cannot be: the other line
    // would be there too. Values snap to 0.2 dB, so a line following the pointer lies within 0.1 dB.
    struct Step
    {
        int y;
        float a, b;
    };
    struct Case
    {
        const char* what;
        float a, b;
        int press;
        std::vector<Step> steps;
    };
    // clang-format off
    const Case cases[] = {
        {"1 above, apart, out and back in", 5.0f, -3.0f, 0, {{-30, 5.0f, -3.0f}, {-10, 5.0f, -3.0f}, {20, at (20), -3.0f}}},
        {"1 above, apart, from its handle", 5.0f, -3.0f, 5, {{2, 5.0f, -3.0f}, {4, at (4), -3.0f}}},
        {"2 below, apart, out and back in", -3.0f, -30.0f, 303, {{330, -3.0f, -30.0f}, {310, -3.0f, -30.0f}, {290, -3.0f, at (290)}}},
        {"2 below, apart, from its handle", -3.0f, -30.0f, 299, {{302, -3.0f, -30.0f}, {301, -3.0f, at (301)}}},
        // Back inside, the line that stayed meets the other one, which holds it.
        {"together above, up takes 1", 5.0f, 3.0f, 0, {{-20, 5.0f, 3.0f}, {-5, 5.0f, 3.0f}, {15, 3.0f, 3.0f}}},
        {"together above, from the handle, up takes 1", 5.0f, 3.0f, 5, {{3, 5.0f, 3.0f}}},
        {"together above, down takes 2", 5.0f, 3.0f, 0, {{10, 5.0f, at (10)}, {-20, 5.0f, range.top}}},
        {"together below, down takes 2", -20.0f, -30.0f, 303, {{330, -20.0f, -30.0f}, {310, -20.0f, -30.0f}, {280, -20.0f, -20.0f}}},
        {"together below, from the handle, down takes 2", -20.0f, -30.0f, 299, {{302, -20.0f, -30.0f}}},
        {"together below, up takes 1", -20.0f, -30.0f, 303, {{280, at (280), -30.0f}, {330, range.bottom, -30.0f}}},
    };
    // clang-format on
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        source.sm.set_parameter_value (pidx::TD_THRESHOLD_A, c.a);
        source.sm.set_parameter_value (pidx::TD_THRESHOLD_B, c.b);
        v->pumpFrame();

        mouse.press ({300, c.press});
        ASSERT_TRUE (v->isDragging());
        EXPECT_FLOAT_EQ (value (pidx::TD_THRESHOLD_A), c.a);
        EXPECT_FLOAT_EQ (value (pidx::TD_THRESHOLD_B), c.b);
        for (auto step : c.steps)
        {
            SCOPED_TRACE ("to row " + juce::String (step.y));
            mouse.drag ({300, step.y});
            EXPECT_NEAR (value (pidx::TD_THRESHOLD_A), step.a, 0.101f);
            EXPECT_NEAR (value (pidx::TD_THRESHOLD_B), step.b, 0.101f);
        }
        mouse.release ({300, c.steps.back().y});
    }
}

TEST_F (InteractionFixture, APressOnLinesOnOneRowThatNeverGoesUpOrDownTouchesNeither)
{
    mergeAt (-15.0f);
    int grabbed = 0;
    v->onThresholdGrabbed = [&] (bool) { ++grabbed; };
    const auto row = rowOf (-15.0f);

    mouse.press ({300, row + 3});
    mouse.drag ({350, row + 3});
    mouse.release ({350, row + 3});
    EXPECT_FALSE (v->isDragging());

    // Still undecided when the window closes.
    mouse.press ({300, row});
    v->shutdown();
    EXPECT_FALSE (v->isDragging());

    EXPECT_FLOAT_EQ (value (pidx::TD_THRESHOLD_A), -15.0f);
    EXPECT_FLOAT_EQ (value (pidx::TD_THRESHOLD_B), -15.0f);
    EXPECT_TRUE (gestures.log.empty());
    EXPECT_EQ (grabbed, 0);
    EXPECT_FALSE (source.sm.undo_manager.canUndo());
}

TEST_F (InteractionFixture, ADragStillOpenWhenTheWindowClosesEndsItsGesture)
{
    mouse.press ({300, rowOf (-6.0f)});
    mouse.drag ({300, rowOf (-3.0f)});
    v->shutdown();
    EXPECT_EQ (gestures.of (pidx::TD_THRESHOLD_A), std::make_pair (1, 1));
    v.reset();
    EXPECT_EQ (gestures.of (pidx::TD_THRESHOLD_A), std::make_pair (1, 1));
}

TEST_F (InteractionFixture, TheScaleStripOpensTheAmpRangePopupInsideTheComponent)
{
    auto& popup = *v->getAmpRangePopup();
    int opened = 0;
    v->onAmpRangePopupOpened = [&] { ++opened; };

    struct Case
    {
        juce::Point<int> click;
        juce::Rectangle<int> bounds;
    };
    for (auto c : {Case{{20, 150}, {32, 69, 70, 162}}, Case{{20, 40}, {32, 0, 70, 162}},
                   Case{{54, 300}, {66, 142, 70, 162}}})
    {
        popup.setVisible (false);
        mouse.press (c.click);
        EXPECT_TRUE (popup.isVisible());
        EXPECT_EQ (popup.getBounds(), c.bounds);
    }
    EXPECT_EQ (opened, 3);

    // Near the right edge of a narrow visualizer it stays inside.
    v->setSize (60, 100);
    popup.setVisible (false);
    mouse.press ({50, 90});
    EXPECT_EQ (popup.getBounds().getX(), 60 - 70);
    EXPECT_EQ (popup.getBounds().getY(), 100 - 162);
}

TEST_F (InteractionFixture, ClicksOutsideOpenPopupsOnlyCloseThem)
{
    auto& settings = *v->getSettingsPopup();
    auto& amp = *v->getAmpRangePopup();

    // Strip click with the settings popup open: closes it and opens the amplitude range.
    v->getSettingsButton()->onClick();
    ASSERT_TRUE (settings.isVisible());
    mouse.press ({20, 150});
    EXPECT_FALSE (settings.isVisible());
    EXPECT_TRUE (amp.isVisible());

    // Strip click with the amplitude range open: only closes it.
    mouse.press ({20, 150});
    EXPECT_FALSE (amp.isVisible());

    // A click on a line with a popup open closes the popup and grabs nothing.
    v->getSCButton()->onClick();
    mouse.press ({300, rowOf (-6.0f)});
    EXPECT_FALSE (v->getSidechainPopup()->isVisible());
    EXPECT_FALSE (v->isDragging());
}

TEST_F (InteractionFixture, OpeningOnePopupHidesTheOthersAndTheButtonsToggle)
{
    int settingsOpened = 0, sidechainOpened = 0;
    v->onSettingsPopupOpened = [&] { ++settingsOpened; };
    v->onSidechainPopupOpened = [&] { ++sidechainOpened; };
    mouse.press ({20, 150});
    ASSERT_TRUE (v->getAmpRangePopup()->isVisible());

    v->getSCButton()->onClick();
    EXPECT_TRUE (v->getSidechainPopup()->isVisible());
    EXPECT_FALSE (v->getAmpRangePopup()->isVisible());
    v->getSettingsButton()->onClick();
    EXPECT_TRUE (v->getSettingsPopup()->isVisible());
    EXPECT_FALSE (v->getSidechainPopup()->isVisible());
    v->getSettingsButton()->onClick();
    EXPECT_FALSE (v->getSettingsPopup()->isVisible());
    EXPECT_EQ (settingsOpened, 1);
    EXPECT_EQ (sidechainOpened, 1);
}

TEST_F (InteractionFixture, ChildrenAreLaidOutInTheBottomRightCorner)
{
    EXPECT_EQ (v->getSettingsButton()->getBounds(), juce::Rectangle<int> (517, 280, 24, 24));
    EXPECT_EQ (v->getSCButton()->getBounds(), juce::Rectangle<int> (489, 280, 24, 24));
    EXPECT_EQ (v->getSettingsPopup()->getBounds(), juce::Rectangle<int> (411, 189, 130, 89));
    EXPECT_EQ (v->getSidechainPopup()->getBounds(), juce::Rectangle<int> (333, 183, 180, 95));
}
