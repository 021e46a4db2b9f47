/*
 * Builds the real processor and its editor and checks the visualizer inside it: where it sits,
 * that its render thread runs, that closing the window ends a threshold drag with a balanced
 * gesture, and that a press beside the collapsed panel's arrow reaches the visualizer. The last
 * test sends raw mouse events through a headless window's peer rather than straight to the
 * component.
 */
#include "../ControlTestSupport.h"
#include "../eq/HeadlessWindow.h"
#include "plugin/PluginProcessor.h"
#include "ui/editor/PluginEditor.h"

#include <gtest/gtest.h>

namespace
{
struct VisualizerInEditor : ::testing::Test
{
    std::unique_ptr<PluginProcessor> processor = std::make_unique<PluginProcessor>();
    std::unique_ptr<juce::AudioProcessorEditor> window{processor->createEditorIfNeeded()};

    AudioPluginAudioProcessorEditor& editor()
    {
        // Dereferenced without a check, so the tests rely on createEditorIfNeeded returning this
        // editor type.
        return *dynamic_cast<AudioPluginAudioProcessorEditor*> (window.get());
    }
    TransientVisualizer& visualizer() { return *editor().getVisualizer(); }

    ~VisualizerInEditor() override
    {
        // The editor goes before the processor it was created from.
        window.reset();
        processor.reset();
    }
};
} // namespace

TEST_F (VisualizerInEditor, SitsInItsAreaAndRunsItsThreads)
{
    EXPECT_EQ (visualizer().getBounds(), juce::Rectangle<int> (41, 104, 541, 293));
    EXPECT_TRUE (visualizer().isRenderThreadRunning());
    window.reset();
}

TEST_F (VisualizerInEditor, ClosingTheWindowStopsTheVisualizerAndEndsAnOpenDrag)
{
    GestureCounter gestures{*processor};
    auto* v = &visualizer();
    // The press is on the row where −6 dB is drawn, the line that the gesture check below counts
    // as threshold 1.
    MouseDriver{*v}.press ({300, AmplitudeRange::rowOf (-6.0f, v->getDisplayedRange(), v->getHeight())});
    ASSERT_TRUE (v->isDragging());
    window.reset();
    // One begin and one end: closing the window ended the gesture the press began.
    EXPECT_EQ (gestures.of (pidx::TD_THRESHOLD_A), std::make_pair (1, 1));
}

// Pressed and dragged through the window's peer, so that JUCE's hit tests pick the component.
TEST_F (VisualizerInEditor, BothLinesAtTheBottomCanBeTakenUpFromBesideThePanelArrow)
{
    auto& sm = *processor->stateManager;
    sm.set_parameter_value (pidx::TD_THRESHOLD_A, -70.0f);
    sm.set_parameter_value (pidx::TD_THRESHOLD_B, -70.0f);
    auto& v = visualizer();
    // A frame lets the visualizer take up the new threshold values before the press.
    v.pumpFrame();

    // The handles lie under the collapsed panel's arrow; beside it a press on the bottom row
    // reaches the visualizer, and an upward drag takes threshold 1 off threshold 2.
    HeadlessWindow host (editor());
    auto* peer = host.getPeer();
    // 150 pixels in, on the last row of the visualizer, in editor coordinates.
    const auto at = v.getPosition() + juce::Point<int> (150, v.getHeight() - 1);
    // All events share one base time; step keeps them strictly in order.
    const auto send = [peer, t = (juce::int64)juce::Time::getMillisecondCounter()] (
                          juce::Point<int> p, juce::ModifierKeys mods, int step)
    {
        peer->handleMouseEvent (juce::MouseInputSource::InputSourceType::mouse, p.toFloat(), mods,
                                juce::MouseInputSource::defaultPressure, 0.0f, t + step);
    };
    // Press, move 100 pixels up with the button held, then release there with no button.
    send (at, juce::ModifierKeys::leftButtonModifier, 0);
    send (at.translated (0, -100), juce::ModifierKeys::leftButtonModifier, 1);
    send (at.translated (0, -100), {}, 2);

    // Only threshold 1 left −70 dB; threshold 2 stayed where both lines started.
    EXPECT_GT (valueOf (sm, pidx::TD_THRESHOLD_A), -50.0f);
    EXPECT_FLOAT_EQ (valueOf (sm, pidx::TD_THRESHOLD_B), -70.0f);
    EXPECT_FALSE (v.isDragging());
}
