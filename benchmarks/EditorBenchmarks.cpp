// The editor window: opening it, painting it whole and one interface update pass.

#include "ResidentMemory.h"
#include "plugin/PluginProcessor.h"
#include "support/MessagePump.h"
#include "ui/editor/PluginEditor.h"
#include "ui/theme/ArtPreloader.h"
#include "ui/theme/PngDecoder.h"

#include <benchmark/benchmark.h>
#include <juce_events/juce_events.h>

#include <cstdio>
#include <memory>
#include <unistd.h>

namespace
{
struct Window
{
    PluginProcessor processor;
    std::unique_ptr<juce::AudioProcessorEditor> editor{processor.createEditorIfNeeded()};

    AudioPluginAudioProcessorEditor& get()
    {
        return *static_cast<AudioPluginAudioProcessorEditor*> (editor.get());
    }
    ~Window() { editor.reset(); }
};

void paintWhole (juce::Component& editor, float scale)
{
    juce::Image target (juce::Image::ARGB, juce::roundToInt (1000 * scale), juce::roundToInt (750 * scale),
                        true);
    juce::Graphics g (target);
    g.addTransform (juce::AffineTransform::scale (scale));
    editor.paintEntireComponent (g, true);
}

/** Resident memory the first open, painted editor of the process adds to a prepared processor
    (reported, not timed); registered first so that no earlier window has loaded the shared images. */
void editorResidentMemory (benchmark::State& state)
{
    PluginProcessor processor;
    processor.prepareToPlay (48000.0, 512);
    double added = 0.0, settled = 0.0;
    for (auto _ : state)
    {
        const auto before = residentMegabytes();
        std::unique_ptr<juce::AudioProcessorEditor> editor (processor.createEditorIfNeeded());
        paintWhole (*editor, 1.0f);
        added = residentMegabytes() - before;
        // The knob frames keep being drawn ahead on their own thread for a while, and the image cache lets
        // the decoded background art go after a few seconds.
        pumpMessages (8000);
        settled = residentMegabytes() - before;
        editor.reset();
    }
    state.counters["added_MB"] = added;
    state.counters["added_after_8s_MB"] = settled;
}
BENCHMARK (editorResidentMemory)->Iterations (1)->Unit (benchmark::kMillisecond);
/** Constructor to the end of the first paint, with the processor already there. */
void editorOpen (benchmark::State& state)
{
    PluginProcessor processor;
    for (auto _ : state)
    {
        std::unique_ptr<juce::AudioProcessorEditor> editor (processor.createEditorIfNeeded());
        paintWhole (*editor, 1.0f);
        state.PauseTiming();
        editor.reset();
        state.ResumeTiming();
    }
}
BENCHMARK (editorOpen)->Unit (benchmark::kMillisecond)->Iterations (20);

/** The first window of a process: the processor made as a host makes it (the plug-in's factory),
    then, after `range(0)` ms of the host's own work, the window opened and painted. Between
    iterations the last processor goes and the image cache is emptied, so nothing decoded is left
    over; wall time, since the art may be decoded on other threads. */
void editorFirstOpen (benchmark::State& state)
{
    const int hostDelayMs = (int)state.range (0);
    for (auto _ : state)
    {
        state.PauseTiming();
        juce::ImageCache::releaseUnusedImages();
        std::unique_ptr<juce::AudioProcessor> processor (createPluginFilter());
        if (hostDelayMs > 0)
            pumpMessages (hostDelayMs);
        state.ResumeTiming();

        std::unique_ptr<juce::AudioProcessorEditor> editor (processor->createEditorIfNeeded());
        paintWhole (*editor, 1.0f);

        state.PauseTiming();
        editor.reset();
        processor.reset();
        state.ResumeTiming();
    }
}
BENCHMARK (editorFirstOpen)
    ->Arg (0)
    ->Arg (500)
    ->UseRealTime()
    ->Unit (benchmark::kMillisecond)
    ->Iterations (10);

/** Decoding the three largest embedded images (0 knob strip, 1 background, 2 undo/redo art) on
    this thread, with JUCE's PNG loader (`loader:0`) or ours (`loader:1`). */
void artDecode (benchmark::State& state)
{
    const ArtPreloader::Source sources[] = {ArtPreloader::knobStrip(), ArtPreloader::backgroundArt(),
                                            ArtPreloader::undoRedoArt()};
    const auto source = sources[state.range (0)];
    const bool ours = state.range (1) != 0;
    for (auto _ : state)
    {
        const auto image = ours ? decode_png (source.data, (size_t)source.size)
                                : juce::ImageFileFormat::loadFrom (source.data, (size_t)source.size);
        benchmark::DoNotOptimize (image.getWidth());
    }
}
BENCHMARK (artDecode)
    ->ArgsProduct ({{0, 1, 2}, {0, 1}})
    ->ArgNames ({"image", "loader"})
    ->Unit (benchmark::kMillisecond);

/** One paint of the whole window with every child, at 1× and 2× (the cached background exists). */
void editorFullPaint (benchmark::State& state)
{
    Window window;
    const auto scale = (float)state.range (0);
    paintWhole (*window.editor, scale);
    for (auto _ : state)
        paintWhole (*window.editor, scale);
}
BENCHMARK (editorFullPaint)->Arg (1)->Arg (2)->Unit (benchmark::kMillisecond);

/** One interface update pass: nothing changed, or every parameter flagged (the pass handles 32). */
void editorTick (benchmark::State& state)
{
    Window window;
    auto& sm = *window.processor.stateManager;
    const bool everything = state.range (0) != 0;
    window.get().runPendingUiUpdates();
    for (auto _ : state)
    {
        if (everything)
        {
            state.PauseTiming();
            for (auto& flag : sm.dirty_flags)
                flag = true;
            sm.changed_flag = true;
            state.ResumeTiming();
        }
        window.get().runPendingUiUpdates();
    }
}
BENCHMARK (editorTick)->Arg (0)->Arg (1)->Unit (benchmark::kMicrosecond);

} // namespace
