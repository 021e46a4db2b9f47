#include "ReadmeSnapshot.h"

#include "plugin/PluginProcessor.h"
#include "ui/editor/PluginEditor.h"
#include "ui/visualizer/DrumPattern.h"

#include <algorithm>

namespace
{
constexpr double kSampleRate = 48000.0;

/** Runs `frames` display refreshes of the drum loop through processBlock as a host would, one
    block each, and lets the window's own visualizer pump and render each one. */
void play (PluginProcessor& processor, AudioPluginAudioProcessorEditor& editor, DrumPattern& drums,
           int frames)
{
    const int channels =
        std::max (processor.getTotalNumInputChannels(), processor.getTotalNumOutputChannels());
    juce::AudioBuffer<float> buffer (channels, drums.perFrame);
    juce::MidiBuffer midi;
    for (int frame = 0; frame < frames; ++frame)
    {
        drums.next();
        for (int c = 0; c < channels; ++c)
            buffer.copyFrom (c, 0, drums.samples.data(), drums.perFrame);
        processor.processBlock (buffer, midi);
        editor.getVisualizer()->pumpFrame();
        juce::Thread::sleep (3); // the render thread draws the frame
    }
    juce::Thread::sleep (100);
}
} // namespace

void addReadmeSnapshot (SnapshotWriter& out)
{
    PluginProcessor processor;
    DrumPattern drums (kSampleRate);
    processor.prepareToPlay (kSampleRate, drums.perFrame);
    auto& sm = *processor.stateManager;

    // Hard transients into slot A, soft ones into B, the rest left dry.
    sm.set_parameter_value (pidx::laneSend (1, 0), 1.0f);
    sm.set_parameter_value (pidx::laneSend (2, 1), 1.0f);

    std::unique_ptr<juce::AudioProcessorEditor> window (processor.createEditorIfNeeded());
    auto& editor = *static_cast<AudioPluginAudioProcessorEditor*> (window.get());
    // 3.5 s and one refresh more: the last block starts on a kick, so the meter shows a hit.
    play (processor, editor, drums, 211);
    for (int i = 0; i < 12; ++i)
    {
        editor.getMeter()->updateLevels();
        juce::Thread::sleep (17);
    }
    editor.runPendingUiUpdates();
    out.add ("readme/vortell-window", editor, 0);
    window.reset();
}
