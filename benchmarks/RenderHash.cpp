#include "PipelineBench.h"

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

/** Varied material for the detector alone: noise, hits, tones, swells, silence and DC at random
    levels, each segment with its own thresholds and sensitivities, from a fixed seed. */
struct DetectorMaterial
{
    std::vector<float> left, right;
    std::vector<std::array<float, 4>> settings; // thresholds A, B and sensitivities A, B per sample

    explicit DetectorMaterial (int numSamples)
    {
        juce::Random random (2312);
        left.resize ((size_t)numSamples);
        right.resize ((size_t)numSamples);
        settings.resize ((size_t)numSamples);
        int i = 0;
        while (i < numSamples)
        {
            const int length = std::min (numSamples - i, 200 + random.nextInt (30000));
            const int kind = random.nextInt (6);
            const float level = std::pow (10.0f, (-80.0f + 80.0f * random.nextFloat()) / 20.0f);
            const float frequency = 40.0f + 4000.0f * random.nextFloat();
            const std::array<float, 4> segment{-40.0f + 40.0f * random.nextFloat(), -50.0f + 50.0f * random.nextFloat(),
                                               100.0f * random.nextFloat(), 100.0f * random.nextFloat()};
            for (int k = 0; k < length; ++k, ++i)
            {
                const float noise = 2.0f * random.nextFloat() - 1.0f;
                const float t = (float)k / (float)kSampleRate;
                float x = 0.0f;
                switch (kind)
                {
                    case 0: x = level * noise; break;
                    case 1: x = level * noise * std::exp (-t / 0.03f) * (k % 9000 < 4000 ? 1.0f : 0.2f); break;
                    case 2: x = level * std::sin (6.2831853f * frequency * t); break;
                    case 3: x = level * std::min (t / 0.4f, 1.0f) * std::sin (6.2831853f * frequency * t); break;
                    case 4: x = 0.0f; break;
                    default: x = level * (k % 4800 < 20 ? 1.0f : 0.05f * noise); break;
                }
                left[(size_t)i] = x;
                right[(size_t)i] = kind == 5 ? -x : x + 0.01f * level * noise;
                settings[(size_t)i] = segment;
            }
        }
    }
};

/** A hash of the hard and soft masks the detector alone writes over the material, in one mode,
    with one lookahead, in blocks of one size. */
uint64_t detectorMasks (const DetectorMaterial& material, int mode, float lookaheadMs, int blockSize)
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
        const auto& segment = material.settings[(size_t)start];
        snapshot[pidx::TD_THRESHOLD_A] = segment[0];
        snapshot[pidx::TD_THRESHOLD_B] = segment[1];
        snapshot[pidx::TD_SENSITIVITY_A] = segment[2];
        snapshot[pidx::TD_SENSITIVITY_B] = segment[3];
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
    const DetectorMaterial material (60 * (int)kSampleRate);
    for (int mode = 0; mode < 3; ++mode)
        for (float lookaheadMs : {0.0f, 0.04f, 2.0f, 10.0f})
            for (int blockSize : {512, 97})
                std::printf ("detector mode %d  L %5.2f ms   block %4d  %016llx\n", mode, (double)lookaheadMs,
                             blockSize, (unsigned long long)detectorMasks (material, mode, lookaheadMs, blockSize));
    return 0;
}
