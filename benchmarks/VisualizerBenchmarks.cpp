// The transient visualizer's message-thread and render-thread work at the editor's size
// (541 × 293): one pump, one scroll pass, one full redraw and one paint. The threads are not
// started; every pass runs on the benchmark's thread.
#include "ui/visualizer/DrumPattern.h"
#include "ui/visualizer/VisualizerTestSupport.h"

#include <benchmark/benchmark.h>

#include <cmath>

namespace
{
constexpr int kWidth = 541, kHeight = 293;

/** The drum pattern, straight into the queue as the audio thread would write it. */
struct DrumFeed : DrumPattern
{
    using DrumPattern::DrumPattern;

    void into (VisualizerFifo& fifo)
    {
        next();
        fifo.push (samples.data(), hard.data(), soft.data(), perFrame);
    }
};

/** A visualizer at the editor's size whose history is already full. */
struct Bench
{
    explicit Bench (double rate) : source (rate), feed (rate)
    {
        v = source.make (kWidth, kHeight);
        for (int frame = 0; frame < 200; ++frame)
        {
            feed.into (source.fifo);
            v->pumpFrame();
            v->renderPass();
        }
    }

    VisualizerSource source;
    DrumFeed feed;
    std::unique_ptr<TransientVisualizer> v;
};

void visualizerPump (benchmark::State& state)
{
    Bench bench ((double)state.range (0));
    for (auto _ : state)
    {
        state.PauseTiming();
        bench.feed.into (bench.source.fifo);
        state.ResumeTiming();
        bench.v->pumpFrame();
    }
}

void visualizerScrollPass (benchmark::State& state)
{
    Bench bench ((double)state.range (0));
    for (auto _ : state)
    {
        state.PauseTiming();
        bench.feed.into (bench.source.fifo);
        bench.v->pumpFrame();
        state.ResumeTiming();
        benchmark::DoNotOptimize (bench.v->renderPass());
    }
}

void visualizerFullRedraw (benchmark::State& state)
{
    Bench bench ((double)state.range (0));
    for (auto _ : state)
    {
        state.PauseTiming();
        bench.v->resized();
        state.ResumeTiming();
        benchmark::DoNotOptimize (bench.v->renderPass());
    }
}

void visualizerPaint (benchmark::State& state)
{
    Bench bench (48000.0);
    juce::Image target (juce::Image::RGB, kWidth, kHeight, true);
    juce::Graphics g (target);
    for (auto _ : state)
        bench.v->paint (g);
}
} // namespace

BENCHMARK (visualizerPump)->ArgName ("rate")->Arg (48000)->Arg (192000)->Unit (benchmark::kMicrosecond);
BENCHMARK (visualizerScrollPass)->ArgName ("rate")->Arg (48000)->Arg (192000)->Unit (benchmark::kMicrosecond);
BENCHMARK (visualizerFullRedraw)->ArgName ("rate")->Arg (48000)->Arg (192000)->Unit (benchmark::kMicrosecond);
BENCHMARK (visualizerPaint)->Unit (benchmark::kMicrosecond);
