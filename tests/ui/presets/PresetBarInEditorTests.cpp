#include "PresetUiTestSupport.h"

#include "plugin/PluginProcessor.h"
#include "ui/editor/PluginEditor.h"

#include <gtest/gtest.h>

TEST (PresetBarInEditor, SitsInTheHeaderRowOpensOverTheVisualizerAndFollowsTheTick)
{
    auto processor = std::make_unique<PluginProcessor>();
    auto& sm = *processor->stateManager;
    writePreset (sm.presets_root, "Factory/Warm Keys");
    const auto written = sm.presets_root.getChildFile ("Factory/Warm Keys.vortell");
    std::unique_ptr<juce::AudioProcessorEditor> window (processor->createEditorIfNeeded());
    auto& editor = *dynamic_cast<AudioPluginAudioProcessorEditor*> (window.get());
    auto* bar = editor.getPresetHeader();
    ASSERT_NE (bar, nullptr);
    EXPECT_EQ (bar->getBounds(), juce::Rectangle<int> (111, 79, 400, 24));
    EXPECT_EQ (bar->overlayBounds, editor.getVisualizer()->getBounds());

    // A load from elsewhere (a host, the undo history) reaches the bar on the window's next tick.
    sm.load_preset ("Factory", "Warm Keys");
    editor.runPendingUiUpdates();
    EXPECT_EQ (bar->getNameButton().getButtonText(), "Warm Keys");

    bar->showPresetBrowser();
    auto* browser = bar->getBrowser();
    EXPECT_EQ (browser->getParentComponent(), &editor);
    EXPECT_EQ (browser->getBounds(), editor.getVisualizer()->getBounds());
    EXPECT_GT (editor.getIndexOfChildComponent (browser),
               editor.getIndexOfChildComponent (editor.getVisualizer()));

    editor.setBounds (0, 0, 1000, 750);
    editor.resized();
    EXPECT_EQ (browser->getBounds(), editor.getVisualizer()->getBounds());

    bar->showSavePresetModal();
    EXPECT_FALSE (bar->isBrowserVisible());
    EXPECT_EQ (bar->getSaveDialog()->getParentComponent(), &editor);

    // Closing the window with an overlay open takes it down with the bar.
    window.reset();
    pumpMessages (5);
    processor.reset();
    written.deleteFile(); // the presets root is shared by every test of this process
}
