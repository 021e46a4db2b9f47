#include "PipelineBench.h"
#include "support/DetectorMaterial.h"

#include <juce_events/juce_events.h>

#include <array>
#include <cstdio>
#include <cstring>
#include <functional>

/** Renders the benchmark signal through a few patches and prints a hash of every output sample
    of every bus, and of the detector's masks in every mode on varied material, so that a change
    meant to keep the sound can prove it kept every bit: run it before and after, on the same
    machine, and compare. */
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
        addBytes (reinterpret_cast<const unsigned char*> (samples), count * (int)sizeof (float));
    }

    void addBytes (const unsigned char* bytes, int count) noexcept
    {
        for (size_t i = 0; i < (size_t)count; ++i)
            value = (value ^ bytes[i]) * 1099511628211ull;
    }
};

/** A hash of the hard and soft masks the detector alone writes over the material, in one mode,
    with one lookahead, in blocks of one size. */
uint64_t detectorMasks (const test_signals::DetectorMaterial& material, int mode, float lookaheadMs,
                        int blockSize)
{
    TransientDetector detector (kSampleRate);
    std::vector<float> snapshot (param_defaults.begin(), param_defaults.end());
    snapshot[pidx::TD_DETECTION_MODE] = (float)mode;
    snapshot[pidx::TD_LOOKAHEAD] = lookaheadMs;
    std::vector<uint8_t> hard ((size_t)blockSize), soft ((size_t)blockSize);
    Hash hash;
    const auto total = (int)material.left.size();
    for (int start = 0; start < total; start += blockSize)
    {
        const int n = std::min (blockSize, total - start);
        material.applySettings (snapshot.data(), start);
        const float* channels[] = {material.left.data() + start, material.right.data() + start};
        detector.processBlock (snapshot.data(), channels, 2, n, hard.data(), soft.data());
        hash.addBytes (hard.data(), n);
        hash.addBytes (soft.data(), n);
    }
    return hash.value;
}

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

    // The detector alone over a minute of varied material: its masks in every mode, without
    // lookahead, with the shortest ring (2 samples), 2 ms and the default 10 ms.
    const test_signals::DetectorMaterial material (60 * (int)kSampleRate, kSampleRate);
    for (int mode = 0; mode < 3; ++mode)
        for (float lookaheadMs : {0.0f, 0.04f, 2.0f, 10.0f})
            for (int blockSize : {512, 97})
                std::printf ("detector mode %d  L %5.2f ms   block %4d  %016llx\n", mode, (double)lookaheadMs,
                             blockSize,
                             (unsigned long long)detectorMasks (material, mode, lookaheadMs, blockSize));
    return 0;
}
