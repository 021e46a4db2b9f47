#include "../ControlTestSupport.h"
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
        return *dynamic_cast<AudioPluginAudioProcessorEditor*> (window.get());
    }
    TransientVisualizer& visualizer() { return *editor().getVisualizer(); }

    ~VisualizerInEditor() override
    {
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
    MouseDriver{*v}.press ({300, AmplitudeRange::rowOf (-6.0f, v->getDisplayedRange(), v->getHeight())});
    ASSERT_TRUE (v->isDragging());
    window.reset();
    EXPECT_EQ (gestures.of (pidx::TD_THRESHOLD_A), std::make_pair (1, 1));
}
