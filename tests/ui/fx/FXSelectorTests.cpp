#include "ui/ControlTestSupport.h"
#include "ui/fx/FXSelector.h"

#include <gtest/gtest.h>

namespace
{
/** Slot B's selector at the size the slot panel gives it: 113 × 115, rows of 12 px. */
struct Selector : ::testing::Test, ControlFixture
{
    const ParameterIndex effect = pidx::slot (1, pidx::FX_EFFECT);
    FXSelector selector{&sm, effect};
    MouseDriver mouse{selector};

    Selector()
    {
        selector.setBounds (64, 455, 113, 115);
        selector.setStripArea ({88, 0, 15, 115});
        host.addAndMakeVisible (selector);
    }

    void setEffect (int type) { sm.set_parameter_value (effect, (float)type); }
    int effectNow() const { return (int)value (effect); }
    static juce::Point<int> row (int k, int dy = 6) { return {40, 12 * k + dy}; }

    void wheel (float deltaY)
    {
        juce::MouseWheelDetails details{};
        details.deltaY = deltaY;
        selector.mouseWheelMove (mouseEventAt (selector, {40, 40}, {}), details);
    }
};
} // namespace

TEST_F (Selector, AClickOnARowSelectsThatEffectInOneGesture)
{
    ASSERT_EQ (selector.rowHeight(), 12);
    for (int k : {3, 0, 8, 5})
    {
        mouse.click (row (k));
        EXPECT_EQ (effectNow(), k);
        EXPECT_EQ (selector.currentFrame(), k);
    }
    // Below the ninth row (115 px tall, rows end at 108) still means the last one.
    mouse.click ({40, 113});
    EXPECT_EQ (effectNow(), 8);
    EXPECT_TRUE (gestures.balanced());
    EXPECT_EQ (gestures.of (effect), std::make_pair (5, 5));
}

TEST_F (Selector, MovementUpToFivePixelsIsAClickAndMoreIsADrag)
{
    const struct
    {
        int start, from, to, expected;
    } cases[] = {
        {0, 35, 40, 3},          // 5 px down across a row edge: the row under the release
        {0, 40, 35, 2},          // 5 px up
        {0, 35, 41, 0},          // 6 px: a drag of less than a row changes nothing
        {7, 6, 42, 1},           // three rows down from 7 wraps to 1
        {0, 30, 17, 8},          // 13 px up: one row up from 0 wraps to 8
        {4, 60, 60 + 12 * 9, 4}, // nine rows: all the way round
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (juce::String (c.start) + ": " + juce::String (c.from) + " -> " + juce::String (c.to));
        setEffect (c.start);
        mouse.press ({40, c.from});
        mouse.drag ({40, c.to});
        mouse.release ({40, c.to});
        EXPECT_EQ (effectNow(), c.expected);
    }
    EXPECT_TRUE (gestures.balanced());
}

TEST_F (Selector, TheWheelStepsOneEffectAndWrapsAtBothEnds)
{
    const struct
    {
        int start;
        float deltaY;
        int expected;
    } cases[] = {
        {8, -0.1f, 0}, {0, 0.1f, 8}, {4, 5.0f, 3}, {4, -5.0f, 5}, {4, 0.0f, 4},
    };
    for (const auto& c : cases)
    {
        setEffect (c.start);
        wheel (c.deltaY);
        EXPECT_EQ (effectNow(), c.expected) << c.start << " " << c.deltaY;
    }
    EXPECT_EQ (gestures.of (effect), std::make_pair (4, 4)); // the zero delta opened none
}

TEST_F (Selector, ARightClickResetsAndItsReleaseSelectsNoRow)
{
    setEffect (2);
    sm.apvts->copyState();
    sm.undo_manager.clearUndoHistory();
    mouse.press (row (7), rightButton);
    mouse.release (row (7)); // whatever buttons the release reports
    sm.apvts->copyState();
    EXPECT_EQ (effectNow(), (int)param_defaults[effect]); // slot B: bitcrush
    EXPECT_EQ (undoName(), "Reset Parameter");
    EXPECT_TRUE (gestures.balanced());

    // The press after it is an ordinary click again.
    mouse.click (row (6));
    EXPECT_EQ (effectNow(), 6);
}

TEST_F (Selector, ADoubleClickActsAsTwoClicks)
{
    setEffect (1);
    mouse.doubleClick (row (4));
    EXPECT_EQ (effectNow(), 4);
    EXPECT_TRUE (gestures.balanced());
}

TEST_F (Selector, ATinySelectorHasOnePixelRows)
{
    selector.setBounds (0, 0, 20, 8);
    EXPECT_EQ (selector.rowHeight(), 1);
    mouse.click ({5, 6});
    EXPECT_EQ (effectNow(), 6);
    mouse.click ({5, 7});
    EXPECT_EQ (effectNow(), 7);
}

TEST_F (Selector, DrawsOnlyTheCurrentFrameInsideItsStripArea)
{
    setEffect (0);
    const auto shot = [this]
    { return selector.createComponentSnapshot (selector.getLocalBounds(), true, 1.0f); };
    const auto first = shot();
    setEffect (8);
    const auto last = shot();

    int changedInside = 0;
    for (int y = 0; y < 115; ++y)
        for (int x = 0; x < 113; ++x)
        {
            const bool inside = x >= 88 && x < 103;
            if (!inside)
                ASSERT_EQ (first.getPixelAt (x, y).getAlpha(), 0) << x << "," << y;
            else if (first.getPixelAt (x, y) != last.getPixelAt (x, y))
                ++changedInside;
        }
    // The lit LED moved from the top row to the bottom one.
    EXPECT_GT (changedInside, 20);
}
