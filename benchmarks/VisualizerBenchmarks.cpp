// The transient visualizer's message-thread and render-thread work at the editor's size
// (541 × 293): one pump, one scroll pass, one full redraw and one paint. The threads are not
// started; every pass runs on the benchmark's thread.
#include "ui/visualizer/VisualizerTestSupport.h"

#include <benchmark/benchmark.h>

#include <cmath>

namespace
{
constexpr int kWidth = 541, kHeight = 293;

/** One display refresh of a drum pattern at `rate`: a kick every half second and a hat every
    eighth of a second over quiet noise, with the detector's flags on the hits. */
struct DrumFeed
{
    explicit DrumFeed (double sampleRate) : rate (sampleRate), perFrame ((int)std::lround (sampleRate / 60.0))
    {
        samples.resize ((size_t)perFrame);
        hard.resize ((size_t)perFrame);
        soft.resize ((size_t)perFrame);
    }

    void next()
    {
        for (int i = 0; i < perFrame; ++i, ++position)
        {
            const auto t = (double)(position % (int64_t)(rate * 0.5)) / rate;
            const auto h = (double)(position % (int64_t)(rate * 0.125)) / rate;
            const auto kick = std::exp (-t * 30.0) * std::sin (2.0 * juce::MathConstants<double>::pi * 55.0 * t);
            const auto hat = 0.3 * std::exp (-h * 200.0) * (random.nextFloat() * 2.0 - 1.0);
            samples[(size_t)i] = (float)(0.9 * kick + hat + 0.002 * (random.nextFloat() - 0.5));
            hard[(size_t)i] = t < 0.002 ? 1 : 0;
            soft[(size_t)i] = h < 0.001 && t >= 0.002 ? 1 : 0;
        }
    }

    void into (VisualizerFifo& fifo)
    {
        next();
        fifo.push (samples.data(), hard.data(), soft.data(), perFrame);
    }

    double rate;
    int perFrame;
    int64_t position = 0;
    juce::Random random{11};
    std::vector<float> samples;
    std::vector<uint8_t> hard, soft;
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
