/*
 * Tests the detection EQ editor for threshold A, and the EqGraph helpers that map frequency and
 * level to pixels. Each fixture test writes parameters through the EqFixture, calls
 * syncFromParameters so the editor reads them, then drives nodes with a MouseDriver and reads the
 * parameters back. Node 1 is the low cut and node 2 the high cut, and nodeAt returns 0 for a point
 * that hits no node. The editor is placed at 525 × 247 and marked showing before each test; the
 * bottom-row rectangles in the layout test depend on both.
 */
#include "EqTestSupport.h"

#include "ui/eq/EqGraph.h"
#include "ui/eq/VisualEQ.h"

#include <gtest/gtest.h>

namespace
{
struct DetectionEditor : ::testing::Test, EqFixture
{
    // The editor edits the *_A parameters of the fixture's state manager sm.
    VisualEQ eq{&sm, VisualEQ::Threshold::A};

    DetectionEditor()
    {
        // 525 × 247 is the rectangle the visualizer panel gives its editors, so the row positions
        // checked below are the ones the panel shows.
        place (eq, {0, 0, 525, 247});
        // Marked showing so the bottom-row controls are visible; the layout test turns this off to
        // check that they hide.
        eq.setShowing (true);
    }

    /** Presses the node of cut 1 or 2, drags it to `to` and releases it there. */
    void dragNode (int node, juce::Point<int> to)
    {
        const auto from = eq.nodeCentre (node, 6.0f).toInt();
        // The centre is rounded to whole pixels before the press, so this checks that the rounded
        // point still hits the intended node and the drag does not start on empty space or on the
        // other node.
        ASSERT_EQ (eq.nodeAt ((float)from.x, (float)from.y), node);
        MouseDriver m{eq};
        m.press (from);
        m.drag (to);
        m.release (to);
        // The release has changed parameters; syncing again lets later nodeCentre calls see the
        // node where the drag left it.
        eq.syncFromParameters();
    }

    // Points near the top corners, mirrored from the left and right edges; the toggle test clicks
    // lowBox to switch the low cut off.
    juce::Point<int> lowBox() const { return {20, 12}; }
    juce::Point<int> highBox() const { return {eq.getWidth() - 20, 12}; }
};
} // namespace

TEST_F (DetectionEditor, CutNodesKeepFivePercentApartAndCollapseWhenTheBoundsCross)
{
    set (pidx::TD_EQ_LOWCUT_A, 1.0f);
    set (pidx::TD_EQ_HIGHCUT_A, 1.0f);
    set (pidx::TD_EQ_LOWCUT_FREQ_A, 100.0f);
    set (pidx::TD_EQ_HIGHCUT_FREQ_A, 2000.0f);
    eq.syncFromParameters();

    // Five pixels from the right edge asks for far more than 2000 Hz, so the low cut stops at 95 %
    // of the high cut: 1900 Hz.
    dragNode (1, {eq.getWidth() - 5, 120});
    EXPECT_FLOAT_EQ (value (pidx::TD_EQ_LOWCUT_FREQ_A), 0.95f * 2000.0f);
    set (pidx::TD_EQ_LOWCUT_FREQ_A, 1000.0f);
    eq.syncFromParameters();
    // Likewise, the high cut dragged to x = 2 stops at 105 % of the 1000 Hz low cut: 1050 Hz.
    dragNode (2, {2, 120});
    EXPECT_FLOAT_EQ (value (pidx::TD_EQ_HIGHCUT_FREQ_A), 1.05f * 1000.0f);

    // A high cut at 20 Hz leaves the low cut no room (20 … 19 Hz): it lands on a bound.
    set (pidx::TD_EQ_HIGHCUT_FREQ_A, 20.0f);
    set (pidx::TD_EQ_LOWCUT_FREQ_A, 2000.0f);
    eq.syncFromParameters();
    // x = 300 asks for a frequency inside the empty range, so either bound passes; balanced() then
    // checks the gesture bookkeeping over all three drags.
    dragNode (1, {300, 120});
    const float f = value (pidx::TD_EQ_LOWCUT_FREQ_A);
    EXPECT_TRUE (f == 20.0f || f == 19.0f) << f;
    EXPECT_TRUE (gestures.balanced());
}

TEST_F (DetectionEditor, SixDecibelAndBrickwallSlopesLeaveQAloneOnTheMiddleLine)
{
    for (int slope : {0, 9})
    {
        SCOPED_TRACE (slope);
        set (pidx::TD_EQ_LOWCUT_A, 1.0f);
        set (pidx::TD_EQ_LOWCUT_SLOPE_A, (float)slope);
        set (pidx::TD_EQ_LOWCUT_Q_A, 3.0f);
        eq.syncFromParameters();
        // At these slopes the node's height ignores Q: with Q at 3 it still sits at exactly half
        // the component height.
        EXPECT_FLOAT_EQ (eq.nodeCentre (1, 9.0f).y, 0.5f * (float)eq.getHeight());
        EXPECT_FALSE (eq.getQSlider (false).isVisible());
        EXPECT_TRUE (eq.getFrequencySlider (false).isVisible());

        // The drag moves the node up and across; only the frequency may change, and Q stays at 3.
        dragNode (1, {200, 20});
        EXPECT_FLOAT_EQ (value (pidx::TD_EQ_LOWCUT_Q_A), 3.0f);
    }

    set (pidx::TD_EQ_LOWCUT_SLOPE_A, 3.0f);
    set (pidx::TD_EQ_LOWCUT_Q_A, 0.707f);
    eq.syncFromParameters();
    EXPECT_TRUE (eq.getQSlider (false).isVisible());
    const auto from = eq.nodeCentre (1, 6.0f).toInt();
    // Integer division: at 247 px the rise is 61 px, not 61.75, so the expectation uses the actual
    // ratio rise / height.
    const int rise = eq.getHeight() / 4;
    dragNode (1, {from.x, from.y - rise});
    // Up by a quarter of the height multiplies Q by 1600^(1/4), about 6.3.
    EXPECT_NEAR (value (pidx::TD_EQ_LOWCUT_Q_A),
                 0.707f * std::pow (1600.0f, (float)rise / (float)eq.getHeight()), 0.001f);
}

TEST_F (DetectionEditor, TogglingOffTheOnlyCutDimsAndTheGreyNodeBringsBothBack)
{
    set (pidx::TD_EQ_LOWCUT_A, 1.0f);
    set (pidx::TD_EQ_HIGHCUT_A, 0.0f);
    eq.syncFromParameters();
    // Clearing the history means the two undos below step back exactly through the drag and then
    // the toggle click.
    sm.undo_manager.clearUndoHistory();

    MouseDriver{eq}.click (lowBox());
    EXPECT_EQ (value (pidx::TD_EQ_LOWCUT_A), 0.0f);
    EXPECT_EQ (eq.getRememberedStates(), std::make_pair (true, false));
    eq.setDimmed (true); // the panel's dimming update
    EXPECT_NE (eq.nodeAt (eq.nodeCentre (1, 6.0f).x, eq.nodeCentre (1, 6.0f).y), 0) << "still drawn in grey";
    EXPECT_EQ (eq.nodeAt (eq.nodeCentre (2, 6.0f).x, eq.nodeCentre (2, 6.0f).y), 0);

    // A drag that ends on the node's own centre is enough: pressing the grey node turns on both
    // cuts, including the high cut that was already off before the toggle.
    dragNode (1, eq.nodeCentre (1, 6.0f).toInt());
    EXPECT_EQ (value (pidx::TD_EQ_LOWCUT_A), 1.0f);
    EXPECT_EQ (value (pidx::TD_EQ_HIGHCUT_A), 1.0f);

    // The toggle click was an undo step of its own.
    sm.undo_manager.undo();
    // The first undo takes back the drag that switched both cuts on, leaving both off; the second
    // takes back the toggle, leaving low on and high off.
    sm.undo_manager.undo();
    EXPECT_EQ (value (pidx::TD_EQ_LOWCUT_A), 1.0f);
    EXPECT_EQ (value (pidx::TD_EQ_HIGHCUT_A), 0.0f);
}

TEST_F (DetectionEditor, PressingTheHighCutSlopeSwitchesTheHighCutOn)
{
    set (pidx::TD_EQ_LOWCUT_A, 1.0f);
    set (pidx::TD_EQ_HIGHCUT_A, 0.0f);
    eq.syncFromParameters();
    // What the dropdown runs first on a press or a wheel step (its menu is its own business).
    eq.getSlopeDropdown (true).onInteraction();
    EXPECT_EQ (value (pidx::TD_EQ_HIGHCUT_A), 1.0f);
}

TEST_F (DetectionEditor, SmallChangesFromElsewhereWaitForALargerOne)
{
    set (pidx::TD_EQ_LOWCUT_A, 1.0f);
    set (pidx::TD_EQ_LOWCUT_FREQ_A, 100.0f);
    eq.syncFromParameters();
    const float x = eq.nodeCentre (1, 9.0f).x;
    // A 1 Hz move and a Q change of 0.01 arriving through the parameters count as small: after the
    // sync the node's x is unchanged.
    set (pidx::TD_EQ_LOWCUT_FREQ_A, 101.0f);
    set (pidx::TD_EQ_LOWCUT_Q_A, 0.717f);
    eq.syncFromParameters();
    EXPECT_EQ (eq.nodeCentre (1, 9.0f).x, x);
    // 150 Hz is a large enough change; the node moves right, because higher frequencies map to
    // larger x.
    set (pidx::TD_EQ_LOWCUT_FREQ_A, 150.0f);
    eq.syncFromParameters();
    EXPECT_GT (eq.nodeCentre (1, 9.0f).x, x);
}

TEST_F (DetectionEditor, HostileStoredValuesDrawOnTheGrid)
{
    const float nan = std::numeric_limits<float>::quiet_NaN();
    // The values go straight into the stored parameter values instead of through set(), so nothing
    // snaps or clamps them before the editor reads them.
    for (auto index : {pidx::TD_EQ_LOWCUT_FREQ_A, pidx::TD_EQ_HIGHCUT_Q_A})
        sm.param_values[index]->store (nan);
    sm.param_values[pidx::TD_EQ_LOWCUT_SLOPE_A]->store (7.0e9f);
    sm.param_values[pidx::TD_EQ_HIGHCUT_SLOPE_A]->store (-3.0f);
    sm.param_values[pidx::TD_EQ_LOWCUT_A]->store (1.0f);
    sm.param_values[pidx::TD_EQ_HIGHCUT_A]->store (1.0f);
    eq.syncFromParameters();

    // The snapshot forces a full paint with the NaN and out-of-range values; it must yield a valid
    // image, and the node centres and the curve level at 1000 Hz must be finite.
    const auto image = eq.createComponentSnapshot (eq.getLocalBounds());
    EXPECT_TRUE (image.isValid());
    for (int node = 1; node <= 2; ++node)
    {
        const auto c = eq.nodeCentre (node, 9.0f);
        EXPECT_TRUE (std::isfinite (c.x) && std::isfinite (c.y));
    }
    EXPECT_TRUE (std::isfinite (eq.magnitudeAt (1000.0f)));
}

TEST (EqGraphMapping, DisplaySpansThreeDecadesAndFortyEightDecibels)
{
    EXPECT_FLOAT_EQ (EqGraph::frequencyToX (20.0f, 600.0f), 0.0f);
    EXPECT_NEAR (EqGraph::frequencyToX (20000.0f, 600.0f), 600.0f, 0.01f);
    // 632.456 Hz is the geometric mean of 20 Hz and 20 kHz, sqrt(20 × 20000), so a logarithmic
    // axis puts it at the middle, x = 300 of 600; a NaN frequency maps to x = 0.
    EXPECT_NEAR (EqGraph::frequencyToX (632.456f, 600.0f), 300.0f, 0.01f);
    EXPECT_FLOAT_EQ (EqGraph::frequencyToX (std::numeric_limits<float>::quiet_NaN(), 600.0f), 0.0f);
    EXPECT_NEAR (EqGraph::xToFrequency (300.0f, 600.0f), 632.456f, 0.01f);
    // +24 dB maps to the top (y = 0) and a magnitude of 10^(−24/20), i.e. −24 dB, to the bottom (y
    // = 480), which gives the 48 dB span.
    EXPECT_NEAR (EqGraph::decibelsToY (24.0f, 480.0f), 0.0f, 0.001f);
    EXPECT_NEAR (EqGraph::magnitudeToY (std::pow (10.0, -24.0 / 20.0), 480.0f), 480.0f, 0.01f);
    // With crossed bounds (20 above 19), a value above both gives 20 and a value below both gives
    // 19, the two outcomes the collapsing drag test accepts.
    EXPECT_FLOAT_EQ (EqGraph::clampCollapsing (50.0f, 20.0f, 19.0f), 20.0f);
    EXPECT_FLOAT_EQ (EqGraph::clampCollapsing (10.0f, 20.0f, 19.0f), 19.0f);
}

TEST_F (DetectionEditor, BottomRowSitsAlongTheLowerEdgeWithTheHighCutFromTheRight)
{
    using Rect = juce::Rectangle<int>;
    // Every control sits at y = 221, so its 20 px height ends 6 px above the 247 px bottom edge;
    // the low-cut row starts 6 px from the left, and the high-cut Q slider ends at 519, 6 px from
    // the 525 px right edge.
    const struct
    {
        juce::Component& control;
        Rect bounds;
    } cases[] = {
        {eq.getSlopeDropdown (false), {6, 221, 78, 20}},
        {eq.getFrequencySlider (false), {96, 221, 62, 20}},
        {eq.getQSlider (false), {164, 221, 32, 20}},
        {eq.getSlopeDropdown (true), {329, 221, 78, 20}},
        {eq.getFrequencySlider (true), {419, 221, 62, 20}},
        {eq.getQSlider (true), {487, 221, 32, 20}},
    };
    for (const auto& c : cases)
    {
        EXPECT_TRUE (c.control.isVisible()) << c.bounds.toString();
        EXPECT_EQ (c.control.getBounds(), c.bounds);
    }

    // Only the editor of the shown tab has its row.
    eq.setShowing (false);
    for (const auto& c : cases)
        EXPECT_FALSE (c.control.isVisible()) << c.bounds.toString();
}
