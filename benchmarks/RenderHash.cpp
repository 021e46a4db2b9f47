#include "PipelineBench.h"

#include <juce_events/juce_events.h>

#include <cstdio>
#include <cstring>
#include <functional>

/** Renders the benchmark signal through a few patches and prints a hash of every output sample
    of every bus, so that a change meant to keep the sound can prove it kept every bit: run it
    before and after, on the same machine, and compare. */
namespace
{
using namespace PipelineBench;

constexpr int kSeconds = 4;

/** FNV-1a over the raw bytes of the samples: any changed bit changes the hash. */
struct Hash
{
    uint64_t value = 1469598103934665603ull;

    void add (const float* samples, int count) noexcept
    {
        const auto* bytes = reinterpret_cast<const unsigned char*> (samples);
        for (size_t i = 0; i < (size_t)count * sizeof (float); ++i)
            value = (value ^ bytes[i]) * 1099511628211ull;
    }
};

/** Every lane sends to every slot; the slots run the three given effects, wet, A→B→C chained. */
void setEffectsPatch (Processor& processor, EffectType a, EffectType b, EffectType c)
{
    for (int lane = 1; lane <= 3; ++lane)
        for (int slot = 0; slot < 3; ++slot)
            processor.set (pidx::laneSend (lane, slot), 1.0f);
    const EffectType types[] = {a, b, c};
    for (int slot = 0; slot < 3; ++slot)
    {
        processor.set (pidx::slot (slot, pidx::FX_EFFECT), (float)types[slot]);
        processor.set (pidx::slot (slot, pidx::FX_DRYWET), 70.0f);
    }
    processor.set (pidx::FX_FLOW_FLOW_AB, 1.0f);
    processor.set (pidx::FX_FLOW_FLOW_BC, 1.0f);
    processor.set (pidx::slot (0, pidx::FX_DELAY_FEEDBACK), 70.0f);
    processor.set (pidx::slot (1, pidx::FX_FLANGER_FEEDBACK), 60.0f);
    processor.set (pidx::slot (2, pidx::FX_OVERDRIVE_DRIVE), 80.0f);
}

uint64_t render (const std::function<void (Processor&)>& patch, int blockSize)
{
    Processor processor (kSampleRate, blockSize);
    patch (processor);
    auto& plugin = processor.get();
    const auto channels = std::max (plugin.getTotalNumInputChannels(), plugin.getTotalNumOutputChannels());
    const auto input = Signal::drumsOverPad (kSampleRate);
    juce::AudioBuffer<float> buffer (channels, blockSize);
    juce::MidiBuffer midi;
    Hash hash;
    const auto total = kSeconds * (int)kSampleRate;
    for (int start = 0; start < total; start += blockSize)
    {
        buffer.clear();
        input.copyInto (buffer, start, blockSize);
        plugin.processBlock (buffer, midi);
        for (int c = 0; c < channels; ++c)
            hash.add (buffer.getReadPointer (c), blockSize);
    }
    return hash.value;
}
} // namespace

// The grain effect seeds its generator from the clock, so no patch here runs it.
int main()
{
    juce::ScopedJuceInitialiser_GUI juce;
    struct Case
    {
        const char* name;
        std::function<void (Processor&)> patch;
    };
    const Case cases[] = {
        {"defaults", [] (Processor&) {}},
        {"heaviest", [] (Processor& p) { setHeaviestPatch (p); }},
        {"delay-flanger-overdrive", [] (Processor& p)
         { setEffectsPatch (p, EffectType::delay, EffectType::flanger, EffectType::overdrive); }},
        {"bitcrush-waveshaper-pitch", [] (Processor& p)
         { setEffectsPatch (p, EffectType::bitcrush, EffectType::waveshaper, EffectType::pitch); }},
        {"repeater-reverb-waveshaper", [] (Processor& p)
         { setEffectsPatch (p, EffectType::repeater, EffectType::reverb, EffectType::waveshaper); }},
    };
    for (const auto& c : cases)
        for (int blockSize : {512, 97})
            std::printf ("%-28s block %4d  %016llx\n", c.name, blockSize,
                         (unsigned long long)render (c.patch, blockSize));
    return 0;
}
