// Drives one processor the way a careless host and hostile material would, for a fixed number of
// blocks per seed: every host parameter automated from the audio thread, stored values written raw
// (garbage included), block sizes from 1 to 4x the prepared size, sample-rate and layout changes,
// resets, host bypass and inputs from silence to NaN bursts. Each block must come out finite and
// bounded, and the audio thread must not allocate.
#include "plugin/PluginProcessor.h"
#include "support/AllocationCounter.h"
#include "support/ProcessorLayout.h"

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <limits>
#include <memory>
#include <sstream>

namespace
{
#if defined(VORTELL_SANITIZED_BUILD)
constexpr int kSessionsPerSeed = 6;
constexpr int kBlocksPerSession = 150;
#else
constexpr int kSessionsPerSeed = 20;
constexpr int kBlocksPerSession = 400;
#endif

// Random settings stack gain boosts (input, lane, EQ bands, output), so a legitimate output can
// pass +60 dB; a runaway filter or feedback loop grows far beyond +100 dB within a few blocks.
constexpr float kOutputBound = 1.0e5f;

constexpr std::array<double, 5> kSampleRates{22050.0, 44100.0, 48000.0, 96000.0, 192000.0};
constexpr std::array<int, 5> kPreparedSizes{32, 64, 256, 512, 1024};
constexpr int kMaxChannels = 10;

enum class Input
{
    silence,
    noise,
    clicks,
    dc,
    square,
    nonFiniteBurst,
    count
};

const char* inputName (Input input)
{
    static const char* names[] = {"silence", "noise", "clicks", "dc", "square", "NaN/inf burst"};
    return names[(int)input];
}

/** A stored or raw value: in range most of the time, otherwise anything a damaged state could hold. */
float wildValue (juce::Random& random, ParameterIndex index)
{
    const auto& range = param_ranges[(size_t)index];
    switch (random.nextInt (8))
    {
    case 0:
        return std::numeric_limits<float>::quiet_NaN();
    case 1:
        return random.nextBool() ? std::numeric_limits<float>::infinity()
                                 : -std::numeric_limits<float>::infinity();
    case 2:
        return random.nextBool() ? 1.0e30f : -1.0e30f;
    case 3:
        return range.start - 1.0f - random.nextFloat() * 100.0f;
    case 4:
        return range.end + 1.0f + random.nextFloat() * 100.0f;
    default:
        return range.start + random.nextFloat() * (range.end - range.start);
    }
}

void fillInput (juce::AudioBuffer<float>& buffer, int numSamples, Input input, juce::Random& random,
                int& phase)
{
    for (int c = 0; c < buffer.getNumChannels(); ++c)
    {
        auto* x = buffer.getWritePointer (c);
        for (int i = 0; i < numSamples; ++i)
        {
            switch (input)
            {
            case Input::silence:
                x[i] = 0.0f;
                break;
            case Input::noise:
                x[i] = random.nextFloat() * 2.0f - 1.0f;
                break;
            case Input::clicks:
                x[i] = (phase + i) % 97 == 0 ? 1.0f : 0.0f;
                break;
            case Input::dc:
                x[i] = c % 2 == 0 ? 1.0f : -1.0f;
                break;
            case Input::square:
                x[i] = ((phase + i) / 37) % 2 == 0 ? 1.0f : -1.0f;
                break;
            case Input::nonFiniteBurst:
            {
                const auto r = random.nextInt (4);
                x[i] = r == 0   ? std::numeric_limits<float>::quiet_NaN()
                       : r == 1 ? std::numeric_limits<float>::infinity()
                       : r == 2 ? -std::numeric_limits<float>::infinity()
                                : random.nextFloat();
                break;
            }
            case Input::count:
                break;
            }
        }
    }
    phase += numSamples;
}

class ProcessorTorture : public ::testing::TestWithParam<juce::int64>
{
};

TEST_P (ProcessorTorture, OutputStaysFiniteBoundedAndTheAudioThreadNeverAllocates)
{
    juce::Random random (GetParam());
    auto processor = std::make_unique<PluginProcessor>();
    auto& p = *processor;
    auto& hostParameters = p.getParameters();

    // The host's buffer and MIDI storage exist before playback, as in a real host.
    juce::AudioBuffer<float> buffer (kMaxChannels, 4 * kPreparedSizes.back());
    juce::MidiBuffer midi;
    midi.ensureSize (4096);

    int phase = 0;
    for (int session = 0; session < kSessionsPerSeed; ++session)
    {
        const auto rate = kSampleRates[(size_t)random.nextInt ((int)kSampleRates.size())];
        const auto prepared = kPreparedSizes[(size_t)random.nextInt ((int)kPreparedSizes.size())];
        p.releaseResources();
        setLayout (p, random.nextInt (4) != 0 ? 2 : 1, random.nextBool());
        p.prepareToPlay (rate, prepared);
        const auto channels = std::max (p.getTotalNumInputChannels(), p.getTotalNumOutputChannels());
        ASSERT_LE (channels, kMaxChannels);

        for (int block = 0; block < kBlocksPerSession; ++block)
        {
            const auto numSamples = 1 + random.nextInt (4 * prepared);
            const auto input = (Input)random.nextInt ((int)Input::count);
            const auto bypassed = random.nextInt (20) == 0;
            std::ostringstream where;
            where << "seed " << GetParam() << ", session " << session << " (" << rate << " Hz, prepared "
                  << prepared << ", " << channels << " channels), block " << block << " of " << numSamples
                  << " samples, input " << inputName (input) << (bypassed ? ", bypassed" : "");
            SCOPED_TRACE (where.str());

            buffer.setSize (channels, numSamples, false, false, true);
            fillInput (buffer, numSamples, input, random, phase);

            midi.clear();
            for (int e = random.nextInt (3); --e >= 0;)
            {
                const auto note = 36 + random.nextInt (48);
                const auto position = random.nextInt (numSamples);
                midi.addEvent (random.nextBool() ? juce::MidiMessage::noteOn (1, note, (juce::uint8)100)
                                                 : juce::MidiMessage::noteOff (1, note),
                               position);
            }

            // Raw writes of stored values, garbage included; the processor must sanitise what it reads.
            for (ParameterIndex i = 0; i < pidx::kNumParameters; ++i)
                if (!param_is_host[(size_t)i] && random.nextInt (8) == 0)
                    p.stateManager->param_values[(size_t)i]->store (wildValue (random, i));

            std::array<float, 256> automation{};
            for (size_t i = 0; i < automation.size(); ++i)
                automation[i] = random.nextInt (3) == 0 ? random.nextFloat() : -1.0f;
            if (random.nextInt (50) == 0)
                p.reset();

            size_t allocations = 0;
            {
                AllocationCounter counter;
                // Hosts deliver automation on the audio thread just before the block; the plug-in
                // wrappers set the value and then tell the parameter's listeners.
                for (int i = 0; i < hostParameters.size() && i < (int)automation.size(); ++i)
                    if (automation[(size_t)i] >= 0.0f)
                    {
                        hostParameters[i]->setValue (automation[(size_t)i]);
                        hostParameters[i]->sendValueChangedMessageToListeners (automation[(size_t)i]);
                    }
                if (bypassed)
                    p.processBlockBypassed (buffer, midi);
                else
                    p.processBlock (buffer, midi);
                allocations = counter.count();
            }
            ASSERT_EQ (allocations, 0u);

            for (int c = 0; c < channels; ++c)
            {
                const auto* y = buffer.getReadPointer (c);
                for (int i = 0; i < numSamples; ++i)
                    ASSERT_TRUE (std::isfinite (y[i]) && std::abs (y[i]) <= kOutputBound)
                        << "channel " << c << " sample " << i << " is " << y[i];
            }
        }
    }
}

INSTANTIATE_TEST_SUITE_P (FixedSeeds, ProcessorTorture, ::testing::Values (1, 2, 3, 20261216));
} // namespace
