/*
 * Tests the collapsible visualizer panel, which holds the detection and lane EQ editors behind
 * three tabs and an input/output mode pair. Each test stores parameters through the shared fixture
 * and rebuilds the panel with make(), so the panel reads them when it is built. The test then
 * checks visibility, parameter writes, undo steps and layout. The fixture's onExpandChanged
 * handler does the parent's job, resizing the panel between the 20 px strip and the 293 px area. A
 * separate component stands in for the rest of the window, so a press outside the panel can be
 * tested.
 */
#include "EqTestSupport.h"

#include "ui/eq/VisualizerParamsPanel.h"

#include <gtest/gtest.h>

namespace
{
// Both rectangles end at y = 397 (377 + 20, 104 + 293) and are 541 px wide, so expanding grows the
// panel upward from the strip.
const juce::Rectangle<int> kStrip{41, 377, 541, 20}, kArea{41, 104, 541, 293};

struct Panel : ::testing::Test, EqFixture
{
    juce::Component elsewhere; // stands for the rest of the window
    std::unique_ptr<VisualizerParamsPanel> panel;

    Panel() { make(); }

    void make()
    {
        // The old panel is destroyed before the new one is built, so the two never exist at once.
        panel.reset();
        panel = std::make_unique<VisualizerParamsPanel> (&sm, view());
        // Placed at (600, 500), outside kArea, as the target of the outside press in the collapse
        // test.
        place (elsewhere, {600, 500, 100, 100});
        place (*panel, kStrip);
        // The handler resizes the panel in reply to the panel's own expand changes, as the window
        // would.
        panel->onExpandChanged = [this] (bool expanded) { panel->setBounds (expanded ? kArea : kStrip); };
    }

    void expand()
    {
        panel->setEqExpanded (true);
        settle();
    }

    // Only mouseDown is sent, at (5, 5) inside the button, so just the press's action runs, with
    // no release.
    void press (VisualizerParamsPanel::EqModeButton& b) { b.mouseDown (mouseEventAt (b, {5, 5})); }
};
} // namespace

TEST_F (Panel, TabThreeForcesTheOutputEqAndTabOneKeepsIt)
{
    set (pidx::TD_UI_EQ_MODE, 1.0f);
    make();
    expand();
    ASSERT_TRUE (panel->getDetectionEditor (0).isVisible());

    // Tab 3 has no input EQ: selecting it writes mode 0 (output) and stores 3 as the active lane;
    // lane editors count from 0, so tab 3 shows lane editor 2.
    panel->selectTab (3);
    EXPECT_EQ (value (pidx::TD_UI_EQ_MODE), 0.0f);
    EXPECT_EQ (value (pidx::TD_UI_ACTIVE_LANE), 3.0f);
    EXPECT_FALSE (panel->getModeButton (true).isVisible());
    EXPECT_TRUE (panel->getModeButton (false).isSelected());
    EXPECT_TRUE (panel->getLaneEditor (2).isVisible());

    // Back on tab 1, output mode stays, so lane editor 0 shows instead of detection editor 0; the
    // input button returns, and only the first threshold slider is visible.
    panel->selectTab (1);
    EXPECT_TRUE (panel->getLaneEditor (0).isVisible());
    EXPECT_FALSE (panel->getDetectionEditor (0).isVisible());
    EXPECT_TRUE (panel->getModeButton (true).isVisible());
    EXPECT_TRUE (panel->getThresholdSlider (0).isVisible());
    EXPECT_FALSE (panel->getThresholdSlider (1).isVisible());
}

TEST_F (Panel, StoredTabsOutsideOneToThreeOpenTabOne)
{
    const struct
    {
        float stored;
        int tab;
    } cases[] = {{2.0f, 2}, {3.0f, 3},  {7.0f, 1},
                 {0.0f, 1}, {-2.0f, 1}, {std::numeric_limits<float>::quiet_NaN(), 1}};
    // Each case builds a new panel, checks the tab and mode it opens with, then expands it and
    // paints it to confirm the snapshot is valid.
    for (const auto& c : cases)
    {
        sm.param_values[pidx::TD_UI_ACTIVE_LANE]->store (c.stored);
        // A NaN mode is stored in every case, and every case expects output mode, so a NaN mode is
        // read as output.
        sm.param_values[pidx::TD_UI_EQ_MODE]->store (std::numeric_limits<float>::quiet_NaN());
        make();
        EXPECT_EQ (panel->getActiveTab(), c.tab) << c.stored;
        EXPECT_TRUE (panel->getTabButton (c.tab).selected);
        EXPECT_FALSE (panel->isInputMode());
        expand();
        EXPECT_TRUE (panel->createComponentSnapshot (panel->getLocalBounds()).isValid());
    }
}

TEST_F (Panel, ThePowerActionRemembersWhichCutsWereOn)
{
    set (pidx::TD_UI_EQ_MODE, 1.0f);
    set (pidx::TD_EQ_LOWCUT_A, 0.0f);
    set (pidx::TD_EQ_HIGHCUT_A, 0.0f);
    make();
    expand();
    auto& input = panel->getModeButton (true);
    ASSERT_TRUE (input.isSelected());

    press (input); // nothing remembered: both come on
    EXPECT_EQ (value (pidx::TD_EQ_LOWCUT_A), 1.0f);
    EXPECT_EQ (value (pidx::TD_EQ_HIGHCUT_A), 1.0f);

    set (pidx::TD_EQ_LOWCUT_A, 0.0f);
    press (input); // only the high cut was on
    EXPECT_EQ (value (pidx::TD_EQ_HIGHCUT_A), 0.0f);
    // After settle() the editor reports dimmed and the button unpowered, since both cuts are now
    // off.
    settle();
    EXPECT_TRUE (panel->getDetectionEditor (0).isDimmed());
    EXPECT_FALSE (input.isPowered());
    // The next press restores the remembered pair: low off, high on.
    press (input);
    EXPECT_EQ (value (pidx::TD_EQ_LOWCUT_A), 0.0f);
    EXPECT_EQ (value (pidx::TD_EQ_HIGHCUT_A), 1.0f);

    // The other mode's button only changes the mode.
    press (panel->getModeButton (false));
    EXPECT_FALSE (panel->isInputMode());
    EXPECT_EQ (value (pidx::TD_EQ_HIGHCUT_A), 1.0f);
    // The output button's press switched modes without touching lane 1's output EQ switch.
    EXPECT_EQ (value (pidx::lane (1, pidx::LANE_OUT_EQ_ENABLE)), 0.0f);
}

TEST_F (Panel, OutputPowerNeedsTheLaneEnabledAndABandOn)
{
    set (pidx::TD_UI_EQ_MODE, 0.0f);
    make();
    expand();
    auto& output = panel->getModeButton (false);
    EXPECT_FALSE (output.isPowered());
    // The output button is already selected in mode 0, so this press acts as its power action and
    // writes lane 1's enable switch to 1.
    press (output);
    settle();
    EXPECT_EQ (value (pidx::lane (1, pidx::LANE_OUT_EQ_ENABLE)), 1.0f);
    EXPECT_TRUE (output.isPowered());
    // The lane switch is still 1, yet turning off all eight bands is enough to clear the power
    // state.
    for (int k = 1; k <= 8; ++k)
        set (band (1, k, pidx::BAND_ON), 0.0f);
    settle();
    EXPECT_FALSE (output.isPowered());
}

TEST_F (Panel, InitEqRestoresTheShownEqAsOneUndoStep)
{
    set (pidx::TD_UI_EQ_MODE, 1.0f);
    make();
    expand();
    set (pidx::TD_EQ_LOWCUT_A, 0.0f);
    for (auto [index, v] : {std::pair{pidx::TD_EQ_LOWCUT_FREQ_A, 300.0f},
                            {pidx::TD_EQ_HIGHCUT_Q_A, 3.0f},
                            {pidx::TD_EQ_HIGHCUT_SLOPE_A, 8.0f}})
        set (index, v);
    // A knob edit just before, in its own gesture.
    sm.begin_gesture (pidx::TD_SENSITIVITY_A);
    set (pidx::TD_SENSITIVITY_A, 0.25f);
    sm.end_gesture (pidx::TD_SENSITIVITY_A);

    auto& reset = panel->getResetButton();
    // A press on the reset button runs Init EQ for the mode shown, here the input detection EQ.
    reset.mouseDown (mouseEventAt (reset, {5, 5}));
    EXPECT_EQ (value (pidx::TD_EQ_LOWCUT_FREQ_A), 80.0f);
    EXPECT_EQ (value (pidx::TD_EQ_HIGHCUT_Q_A), 0.707f);
    EXPECT_EQ (value (pidx::TD_EQ_HIGHCUT_SLOPE_A), 1.0f);
    EXPECT_EQ (value (pidx::TD_EQ_LOWCUT_A), 0.0f) << "on-states stay";
    EXPECT_EQ (undoName(), "Init EQ");
    // One undo takes back all three restored values together, so the reset was a single step, and
    // the sensitivity edit before it survives.
    sm.undo_manager.undo();
    EXPECT_EQ (value (pidx::TD_EQ_LOWCUT_FREQ_A), 300.0f);
    EXPECT_EQ (value (pidx::TD_EQ_HIGHCUT_SLOPE_A), 8.0f);
    EXPECT_NEAR (value (pidx::TD_SENSITIVITY_A), 0.25f, 0.01f) << "the knob edit before is its own step";

    // Output mode: the 48 band values of the lane, the lane switch left alone.
    press (panel->getModeButton (false));
    set (pidx::lane (1, pidx::LANE_OUT_EQ_ENABLE), 1.0f);
    set (band (1, 3, pidx::BAND_ON), 1.0f);
    set (band (1, 8, pidx::BAND_ON), 0.0f);
    set (band (1, 8, pidx::BAND_FREQ), 500.0f);
    // In output mode the same press resets lane 1's bands: bands 1 and 8 come back on at 30 Hz and
    // 16 kHz, and the six between go off, whatever they held before.
    reset.mouseDown (mouseEventAt (reset, {5, 5}));
    for (int k = 1; k <= 8; ++k)
        EXPECT_EQ (value (band (1, k, pidx::BAND_ON)), k == 1 || k == 8 ? 1.0f : 0.0f) << k;
    EXPECT_EQ (value (band (1, 1, pidx::BAND_FREQ)), 30.0f);
    EXPECT_EQ (value (band (1, 8, pidx::BAND_FREQ)), 16000.0f);
    EXPECT_EQ (value (pidx::lane (1, pidx::LANE_OUT_EQ_ENABLE)), 1.0f);
}

TEST_F (Panel, CollapsedOnlyTheArrowTakesPressesAndExpandedAPressOutsideCollapses)
{
    // When collapsed, (10, 10) lies inside the 20 px strip but off the arrow, so the panel must
    // not take a press there.
    EXPECT_FALSE (panel->hitTest (10, 10));
    const auto arrow = panel->getArrowButton().getBounds().getCentre();
    EXPECT_TRUE (panel->hitTest (arrow.x, arrow.y));

    click (panel->getArrowButton());
    EXPECT_TRUE (panel->isExpanded());
    EXPECT_EQ (panel->getBounds(), kArea);
    EXPECT_EQ (panel->getMouseHome(), &host);
    EXPECT_TRUE (panel->hitTest (10, 10));

    // A press on an empty spot inside stays open; a press on another component collapses.
    panel->mouseDown (mouseEventAt (*panel, {5, 34}));
    EXPECT_TRUE (panel->isExpanded());
    // The event's component is elsewhere, outside the panel; that press collapses it back to
    // kStrip and hides the tabs and the detection editor.
    panel->mouseDown (mouseEventAt (elsewhere, {10, 10}));
    EXPECT_FALSE (panel->isExpanded());
    EXPECT_EQ (panel->getBounds(), kStrip);
    EXPECT_FALSE (panel->getTabButton (1).isVisible());
    EXPECT_FALSE (panel->getDetectionEditor (0).isShowing());
}

TEST_F (Panel, ControlsOfALaneSelectItsTab)
{
    expand();
    panel->selectTab (1);
    auto& hold = panel->getHoldSlider (1);
    // Hold slider 1 belongs to tab 2 and is hidden on tab 1, so it is made visible by hand; a
    // press and release on it switch the panel to tab 2.
    hold.setVisible (true);
    hold.mouseDown (mouseEventAt (hold, {5, 5}));
    hold.mouseUp (mouseEventAt (hold, {5, 5}, {}));
    EXPECT_EQ (panel->getActiveTab(), 2);

    // In output mode, lane editor 2 is shown by hand and its first node is pressed; that selects
    // tab 3.
    set (pidx::TD_UI_EQ_MODE, 0.0f);
    auto& lane3 = panel->getLaneEditor (2);
    lane3.setVisible (true);
    lane3.mouseDown (mouseEventAt (lane3, lane3.nodeCentre (0).toInt()));
    lane3.mouseUp (mouseEventAt (lane3, lane3.nodeCentre (0).toInt(), {}));
    EXPECT_EQ (panel->getActiveTab(), 3);

    panel->selectTab (1);
    auto& detectionB = panel->getDetectionEditor (1);
    detectionB.setVisible (true);
    // Detection editor 1 edits the B parameters; its low cut is switched on and synced so that
    // node 1 exists to be pressed.
    set (pidx::TD_EQ_LOWCUT_B, 1.0f);
    detectionB.syncFromParameters();
    const auto node = detectionB.nodeCentre (1, 6.0f).toInt();
    detectionB.mouseDown (mouseEventAt (detectionB, node));
    detectionB.mouseUp (mouseEventAt (detectionB, node, {}));
    EXPECT_EQ (panel->getActiveTab(), 2);
    EXPECT_TRUE (gestures.balanced());
}

TEST_F (Panel, TheMonitorButtonPulsesWhileItsParameterIsOn)
{
    expand();
    auto& monitor = panel->getMonitorButton (0);
    // Monitor button 0 writes the A solo parameter; after settle() it pulses, and a second click
    // clears both.
    click (monitor);
    EXPECT_EQ (value (pidx::TD_EQ_SOLO_A), 1.0f);
    settle();
    EXPECT_TRUE (monitor.isPulsing());
    click (monitor);
    settle();
    EXPECT_FALSE (monitor.isPulsing());
    EXPECT_EQ (gestures.of (pidx::TD_EQ_SOLO_A), std::make_pair (0, 0)) << "a stored switch: no host gesture";
}

TEST_F (Panel, EditorsFollowThePublishedSampleRate)
{
    rate = 96000.0;
    make();
    EXPECT_EQ (panel->getLaneEditor (1).getSampleRate(), 96000.0f);
    expand();
    rate = 44100.0;
    // refreshSampleRate reads the fixture's rate again and passes 44100 to both the detection and
    // the lane editors.
    panel->refreshSampleRate();
    EXPECT_EQ (panel->getDetectionEditor (1).getSampleRate(), 44100.0f);
    EXPECT_EQ (panel->getLaneEditor (2).getSampleRate(), 44100.0f);
}

TEST_F (Panel, HeaderRowEqAreaAndArrowAtTheVisualizersSize)
{
    using Rect = juce::Rectangle<int>;
    // The 60 × 20 arrow is centred on the 541 px width (240 + 30 = 270) at the top of the strip;
    // expanded, it moves to y 273, the bottom 20 px of the 293 px area.
    const auto arrowCollapsed = Rect (240, 0, 60, 20);
    EXPECT_EQ (panel->getArrowButton().getBounds(), arrowCollapsed);
    expand();
    ASSERT_EQ (panel->getBounds(), kArea);

    // At 541 pixels the three sliders share what the tabs and the two 60-pixel mode buttons leave.
    std::vector<std::pair<juce::Component*, Rect>> cases{
        {&panel->getTabButton (1), {8, 8, 22, 22}},        {&panel->getTabButton (2), {34, 8, 22, 22}},
        {&panel->getTabButton (3), {60, 8, 22, 22}},       {&panel->getModeButton (true), {319, 8, 60, 22}},
        {&panel->getModeButton (false), {383, 8, 60, 22}}, {&panel->getResetButton(), {473, 8, 60, 22}},
        {&panel->getArrowButton(), {240, 273, 60, 20}},
    };
    // Both tabs' controls share the same rectangles, one set per tab; all five editors fill 525 ×
    // 247 at (8, 38), which leaves 8 px on each side of the 541 px width.
    for (int t = 0; t < 2; ++t)
    {
        cases.push_back ({&panel->getThresholdSlider (t), {86, 8, 102, 22}});
        cases.push_back ({&panel->getHoldSlider (t), {192, 8, 59, 22}});
        cases.push_back ({&panel->getSensitivitySlider (t), {263, 8, 51, 22}});
        cases.push_back ({&panel->getMonitorButton (t), {447, 8, 22, 22}});
        cases.push_back ({&panel->getDetectionEditor (t), {8, 38, 525, 247}});
    }
    for (int lane = 0; lane < 3; ++lane)
        cases.push_back ({&panel->getLaneEditor (lane), {8, 38, 525, 247}});

    for (const auto& [component, bounds] : cases)
        EXPECT_EQ (component->getBounds(), bounds) << bounds.toString();

    panel->setEqExpanded (false);
    EXPECT_EQ (panel->getArrowButton().getBounds(), arrowCollapsed);
}
