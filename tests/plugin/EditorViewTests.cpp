/*
 * Checks EditorView, the read-only handle the interface reads the engine through. A view taken
 * from a live processor must return the same pointers, meters, send gates, bypass state, sample
 * rate and visualizer data that the audio thread published. A default-constructed view must read
 * as a silent, unprepared processor.
 */
#include "PipelineFixture.h"

#include "plugin/EditorView.h"
#include "plugin/VisualizerHistory.h"

using namespace pipeline_test;

// The interface sees the engine only through this view: what it reads must be what the audio
// thread published, and a refused prepare must not leave a stale rate for the visualizer.
TEST (EditorView, ReadsWhatTheAudioThreadPublished)
{
    auto p = makeProcessor (256, 44100.0);
    const auto view = p->getEditorView();
    EXPECT_EQ (view.getProcessor(), p.get());
    EXPECT_EQ (view.getStateManager(), p->stateManager.get());
    EXPECT_EQ (view.getSampleRate(), 44100.0);
    EXPECT_FALSE (view.isBeingDestroyed());

    setParameter (*p, pidx::GLOBAL_PERFORMANCE_MODE, 1.0f);
    // Four blocks: the output peaks appear once the 10 ms lookahead has passed.
    juce::AudioBuffer<float> buffer (2, 256);
    juce::MidiBuffer midi;
    // Four 256-sample blocks, about 23 ms at 44.1 kHz, run past the 10 ms lookahead.
    for (int block = 0; block < 4; ++block)
    {
        for (int c = 0; c < 2; ++c)
            juce::FloatVectorOperations::fill (buffer.getWritePointer (c), c == 0 ? 0.5f : -0.25f, 256);
        if (block == 0)
            midi.addEvent (juce::MidiMessage::noteOn (1, 31, (juce::uint8)100), 3); // lane 2 → B
        p->processBlock (buffer, midi);
    }

    EXPECT_EQ (view.getOutputPeakL(), p->outputPeakL.load());
    EXPECT_EQ (view.getOutputPeakR(), p->outputPeakR.load());
    EXPECT_GT (view.getOutputPeakL(), 0.0f);
    EXPECT_EQ (view.getSidechainGain(), 1.0f);
    // Lane 2 slot B is gate 3 × 1 + 1 = 4, so only bit 4 of the mask is set.
    EXPECT_EQ (view.getSendGateMask(), 1u << 4);
    EXPECT_TRUE (view.isSendGateHeld (4));
    EXPECT_FALSE (view.isSendGateHeld (9));

    std::vector<float> samples;
    std::vector<bool> hard, soft;
    view.popVisualizerSamples (samples, hard, soft);
    // Every sample of the four processed blocks was queued: 4 × 256.
    EXPECT_EQ (samples.size(), 4u * 256u);
    view.popVisualizerSamples (samples, hard, soft);
    EXPECT_TRUE (samples.empty()) << "the queue has one consumer and gives each entry once";
    TransientSampleBuffers history;
    // The history is read separately from the drained queue and fills exactly the 100 samples
    // asked for.
    EXPECT_TRUE (view.readVisualizerHistory (history, 100));
    EXPECT_EQ (history.samples.size(), 100u);

    EXPECT_FALSE (view.isBypassed());
    setParameter (*p, pidx::GLOBAL_BYPASS, 1.0f);
    // isBypassed reads the parameter directly, so it changes without any block being processed.
    EXPECT_TRUE (view.isBypassed());

    p->prepareToPlay (0.0, 256);
    // After a refused prepare the view reports a rate of 0.
    EXPECT_EQ (view.getSampleRate(), 0.0);
}

TEST (EditorView, AnEmptyViewReadsAsAQuietUnpreparedProcessor)
{
    const EditorView view;
    EXPECT_EQ (view.getProcessor(), nullptr);
    EXPECT_EQ (view.getStateManager(), nullptr);
    EXPECT_FALSE (view.isBeingDestroyed());
    EXPECT_FALSE (view.isBypassed());
    EXPECT_EQ (view.getOutputPeakL(), 0.0f);
    EXPECT_EQ (view.getSidechainGain(), 1.0f);
    EXPECT_EQ (view.getSendGateMask(), 0u);
    EXPECT_EQ (view.getSampleRate(), 0.0);

    // The outputs start non-empty to show that an empty view clears them rather than leaving them
    // untouched.
    std::vector<float> samples{1.0f};
    std::vector<bool> hard{true}, soft{true};
    view.popVisualizerSamples (samples, hard, soft);
    EXPECT_TRUE (samples.empty() && hard.empty() && soft.empty());
    TransientSampleBuffers history;
    history.assignZeros (3);
    // With no processor the read fails and empties the history it was given.
    EXPECT_FALSE (view.readVisualizerHistory (history, 10));
    EXPECT_TRUE (history.samples.empty());
}
