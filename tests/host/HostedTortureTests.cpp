/*
 * Two VST3 tests drive the instance beyond plain loading. The first enables the four extra stereo
 * outputs and checks that the three Pre-FX lanes sum to the main output while the FX bus stays
 * silent. The second acts like a DAW. It re-prepares at five sample rates and block sizes, toggles
 * the extra buses and sends random automation with random block lengths, and it requires output
 * that is finite and bounded throughout. allFinite and setExtraBuses serve both tests.
 */
#include "HostFixture.h"

#include "params/ParameterTable.h"

#include <cmath>

namespace
{
// Returns false at the first NaN, infinity or sample beyond ±bound; an empty buffer passes.
bool allFinite (const juce::AudioBuffer<float>& buffer, float bound)
{
    for (int c = 0; c < buffer.getNumChannels(); ++c)
        for (int i = 0; i < buffer.getNumSamples(); ++i)
        {
            const auto s = buffer.getSample (c, i);
            if (! std::isfinite (s) || std::abs (s) > bound)
                return false;
        }
    return true;
}

/** Main bus (and the sidechain) stereo; the four extra outputs on or off. */
bool setExtraBuses (juce::AudioPluginInstance& instance, bool on)
{
    auto layout = instance.getBusesLayout();
    // Starts at 1, so the main output bus 0 and all input buses keep their layout; the result is
    // whether the instance accepted the layout.
    for (int bus = 1; bus < layout.outputBuses.size(); ++bus)
        layout.outputBuses.getReference (bus) = on ? juce::AudioChannelSet::stereo() : juce::AudioChannelSet::disabled();
    return instance.setBusesLayout (layout);
}
} // namespace

TEST (HostedPlugin, AllFiveOutputBusesCarryTheSplitWhenEnabled)
{
    auto instance = loadBuiltVst3 (48000.0, 512);
    ASSERT_NE (instance, nullptr);
    ASSERT_TRUE (setExtraBuses (*instance, true));
    instance->prepareToPlay (48000.0, 512);
    // Five stereo buses: channels 0–1 main, 2–3, 4–5 and 6–7 the lanes, and 8–9 the FX bus.
    ASSERT_EQ (instance->getTotalNumOutputChannels(), 10);

    // A fixed seed makes the noise, and therefore any failure, repeatable.
    juce::Random random (3);
    juce::AudioBuffer<float> buffer (10, 512);
    juce::MidiBuffer midi;
    double mainEnergy = 0.0, laneSumError = 0.0;
    for (int block = 0; block < 40; ++block)
    {
        buffer.clear();
        for (int i = 0; i < 512; ++i)
        {
            // Noise with a click every 4096 samples, so every lane gets something.
            const bool click = (block * 512 + i) % 4096 == 100;
            // Only channels 0–1 carry input. The clicks fall at global samples 100, 4196, 8292,
            // 12388 and 16484 of the 20480 processed.
            for (int c = 0; c < 2; ++c)
                buffer.setSample (c, i, click ? 0.9f : 0.05f * (random.nextFloat() * 2.0f - 1.0f));
        }
        instance->processBlock (buffer, midi);
        ASSERT_TRUE (allFinite (buffer, 4.0f));

        // With no sends the three Pre-FX lanes add up to the main output, and "FX Bus" is silent.
        for (int c = 0; c < 2; ++c)
            for (int i = 0; i < 512; ++i)
            {
                const auto main = buffer.getSample (c, i);
                // Channels 2+c, 4+c and 6+c are the same side c of lanes 1 to 3.
                const auto lanes = buffer.getSample (2 + c, i) + buffer.getSample (4 + c, i) + buffer.getSample (6 + c, i);
                mainEnergy += (double) main * main;
                laneSumError = std::max (laneSumError, (double) std::abs (main - lanes));
                // The FX bus must be exactly zero, with no tolerance.
                ASSERT_EQ (buffer.getSample (8 + c, i), 0.0f);
            }
    }
    // Requiring real energy keeps the lane-sum check from passing on a silent output.
    EXPECT_GT (mainEnergy, 1.0);
    // laneSumError holds the worst single-sample mismatch, not an average.
    EXPECT_LT (laneSumError, 1.0e-5);
}

TEST (HostedPlugin, SurvivesAutomationReprepareAndBusChangesAsADawDrivesIt)
{
    auto instance = loadBuiltVst3();
    ASSERT_NE (instance, nullptr);
    const auto params = pluginParameters (*instance);
    ASSERT_EQ (params.size(), 158);

    juce::Random random (11);
    juce::MidiBuffer midi;
    const double rates[] = {44100.0, 48000.0, 96000.0, 22050.0, 192000.0};
    const int blockSizes[] = {64, 512, 1000, 2048, 128};
    for (int round = 0; round < 5; ++round)
    {
        // The extra buses are on in rounds 1 and 3 and off in the others.
        const bool extras = round % 2 == 1;
        // Resources are released before the layout changes, and prepareToPlay follows with the new
        // rate and size.
        instance->releaseResources();
        ASSERT_TRUE (setExtraBuses (*instance, extras));
        instance->prepareToPlay (rates[round], blockSizes[round]);
        const int channels = std::max (instance->getTotalNumInputChannels(), instance->getTotalNumOutputChannels());

        for (int block = 0; block < 30; ++block)
        {
            // Automate a handful of host parameters per block, as a host's automation lanes would.
            for (int k = 0; k < 12; ++k)
                params[random.nextInt (params.size())]->setValue (random.nextFloat());

            // n ranges from 1 to the prepared block size, so blocks are often shorter than
            // announced.
            const int n = 1 + random.nextInt (blockSizes[round]);
            juce::AudioBuffer<float> buffer (channels, n);
            for (int c = 0; c < channels; ++c)
                for (int i = 0; i < n; ++i)
                    buffer.setSample (c, i, c < 2 ? random.nextFloat() * 2.0f - 1.0f : 0.0f);
            instance->processBlock (buffer, midi);
            // The bound is looser than in the split test because random automation can raise
            // levels well above the input.
            ASSERT_TRUE (allFinite (buffer, 64.0f)) << "round " << round << " block " << block;
        }
    }
    // Releases the last round's resources before the instance is destroyed.
    instance->releaseResources();
}
