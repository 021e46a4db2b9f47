#include "EqTestSupport.h"
#include "HeadlessWindow.h"

#include "plugin/PluginProcessor.h"
#include "ui/editor/PluginEditor.h"
#include "ui/visualizer/AmpRangePopup.h"
#include "ui/visualizer/SidechainSettings.h"
#include "ui/visualizer/VisualizerSettingsPopup.h"

#include <gtest/gtest.h>

namespace
{
using Rect = juce::Rectangle<int>;

struct PanelInEditor : ::testing::Test
{
    std::unique_ptr<PluginProcessor> processor = std::make_unique<PluginProcessor>();
    StateManager& sm = *processor->stateManager;
    std::unique_ptr<juce::AudioProcessorEditor> window{processor->createEditorIfNeeded()};

    AudioPluginAudioProcessorEditor& editor()
    {
        return *dynamic_cast<AudioPluginAudioProcessorEditor*> (window.get());
    }
    VisualizerParamsPanel& panel() { return *editor().getParamsPanel(); }
    TransientVisualizer& visualizer() { return *editor().getVisualizer(); }

    ~PanelInEditor() override
    {
        window.reset();
        processor.reset();
    }

    bool anyPopupOpen()
    {
        return visualizer().getSettingsPopup()->isVisible() ||
               visualizer().getSidechainPopup()->isVisible() || visualizer().getAmpRangePopup()->isVisible();
    }
};
} // namespace

TEST_F (PanelInEditor, StripAlongTheVisualizerExpandsOverItAndCollapsesBack)
{
    EXPECT_EQ (panel().getBounds(), Rect (41, 377, 541, 20));
    click (panel().getArrowButton());
    EXPECT_EQ (panel().getBounds(), Rect (41, 104, 541, 293));
    // In front of every sibling but the tooltip, which keeps itself on top.
    for (int i = editor().getIndexOfChildComponent (&panel()) + 1; i < editor().getNumChildComponents(); ++i)
        EXPECT_NE (dynamic_cast<PopUpTooltip*> (editor().getChildComponent (i)), nullptr) << i;
    click (panel().getArrowButton());
    EXPECT_EQ (panel().getBounds(), Rect (41, 377, 541, 20));
}

TEST_F (PanelInEditor, LaneControlsAndGrabbedThresholdLinesSelectTheTab)
{
    auto& mute = *editor().getLane (2).mute;
    mute.mouseDown (mouseEventOn (mute));
    mute.mouseUp (mouseEventOn (mute, {}));
    EXPECT_EQ (panel().getActiveTab(), 3);
    EXPECT_EQ (valueOf (sm, pidx::TD_UI_ACTIVE_LANE), 3.0f);

    visualizer().onThresholdGrabbed (false);
    EXPECT_EQ (panel().getActiveTab(), 2);
    visualizer().onThresholdGrabbed (true);
    EXPECT_EQ (panel().getActiveTab(), 1);
}

TEST_F (PanelInEditor, OpeningAVisualizerPopupCollapsesTheEqArea)
{
    panel().setEqExpanded (true);
    visualizer().getSettingsButton()->onClick();
    EXPECT_FALSE (panel().isExpanded());
    EXPECT_EQ (panel().getBounds(), Rect (41, 377, 541, 20));
}

TEST_F (PanelInEditor, ClosingTheWindowMidDragEndsTheDrag)
{
    panel().setEqExpanded (true);
    panel().selectTab (2);
    auto& lane2 = panel().getLaneEditor (1);
    sm.set_parameter_value (pidx::TD_UI_EQ_MODE, 0.0f);
    MouseDriver{lane2}.press (lane2.nodeCentre (0).toInt());
    ASSERT_EQ (lane2.getDragBand(), 0);
    window.reset(); // nothing left open to assert on in a debug build
}

// Presses routed by JUCE itself, from the window's peer: the dismiss listener and the panel's own
// window-wide listener both hear them, as they would in a host.
TEST_F (PanelInEditor, RealPressesInsideThePanelKeepPopupsAndOutsideCloseThem)
{
    HeadlessWindow host (editor());
    const auto press = [&host] (juce::Point<int> at) { host.click (at); };
    const auto centreOf = [this] (juce::Component& c)
    { return editor().getLocalArea (&c, c.getLocalBounds()).getCentre(); };

    struct PressCounter : juce::MouseListener
    {
        void mouseDown (const juce::MouseEvent&) override { ++presses; }
        int presses = 0;
    } visualizerPresses;
    visualizer().addMouseListener (&visualizerPresses, false);

    // Collapsed: a press on the strip beside the arrow falls through to the visualizer.
    press ({41 + 150, 377 + 10});
    EXPECT_EQ (visualizerPresses.presses, 1);
    EXPECT_FALSE (panel().isExpanded());

    // A press on the arrow expands the panel.
    press (centreOf (panel().getArrowButton()));
    ASSERT_TRUE (panel().isExpanded());
    EXPECT_EQ (visualizerPresses.presses, 1);

    // An empty spot inside the expanded panel leaves a popup open and the panel expanded.
    visualizer().getSettingsPopup()->setVisible (true);
    press ({41 + 150, 104 + 20});
    EXPECT_TRUE (anyPopupOpen());
    EXPECT_TRUE (panel().isExpanded());

    // So does a press on one of its controls.
    press (centreOf (panel().getTabButton (2)));
    EXPECT_EQ (panel().getActiveTab(), 2);
    EXPECT_TRUE (anyPopupOpen());
    EXPECT_TRUE (panel().isExpanded());

    // Elsewhere in the window (the preset bar's row): both go.
    press ({700, 30});
    EXPECT_FALSE (anyPopupOpen());
    EXPECT_FALSE (panel().isExpanded());
    EXPECT_EQ (panel().getBounds(), Rect (41, 377, 541, 20));

    visualizer().removeMouseListener (&visualizerPresses);
}
