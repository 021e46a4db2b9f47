/*
 * Checks what the processor tells a host: which bus layouts it accepts, its fixed answers about
 * name, tail, programs and MIDI, and the names and defaults of its buses. It also checks how
 * creating and destroying instances moves the SharedResources instance count and when registered
 * release functions run. makeLayout pairs one input bus with the output buses in the order given,
 * so each layout case matches the processor's five outputs by position. The instance tests share
 * one process-wide count, so most read it first and expect changes relative to it. The threaded
 * test is the exception and asserts a clean start.
 */
#include "plugin/PluginProcessor.h"
#include "plugin/SharedResources.h"

#include <gtest/gtest.h>

#include <thread>

namespace
{
using Set = juce::AudioChannelSet;

// Builds a layout with exactly one input bus. Position i in the vector stands for output bus i,
// which is why every case lists five outputs.
juce::AudioProcessor::BusesLayout makeLayout (Set input, std::vector<Set> outputs)
{
    juce::AudioProcessor::BusesLayout layout;
    layout.inputBuses.add (input);
    for (auto& o : outputs)
        layout.outputBuses.add (o);
    return layout;
}
} // namespace

TEST (PluginProcessor, BusLayoutRule)
{
    PluginProcessor processor;
    const auto off = Set::disabled();
    struct Case { const char* name; juce::AudioProcessor::BusesLayout layout; bool accepted; };
    // The rows state the rule under test. The main output follows the input's channel set unless
    // the input is disabled, only mono and stereo pass, and any enabled extra output must be
    // stereo.
    const Case cases[] = {
        {"mono in, mono out", makeLayout (Set::mono(), {Set::mono(), off, off, off, off}), true},
        {"stereo in, stereo out", makeLayout (Set::stereo(), {Set::stereo(), off, off, off, off}), true},
        {"disabled in, stereo out", makeLayout (off, {Set::stereo(), off, off, off, off}), true},
        {"stereo in, mono out", makeLayout (Set::stereo(), {Set::mono(), off, off, off, off}), false},
        {"5.1 out", makeLayout (Set::create5point1(), {Set::create5point1(), off, off, off, off}), false},
        {"FX Bus mono beside stereo", makeLayout (Set::stereo(), {Set::stereo(), off, off, off, Set::mono()}), false},
        {"all extra buses stereo", makeLayout (Set::stereo(), {Set::stereo(), Set::stereo(), Set::stereo(), Set::stereo(), Set::stereo()}), true},
    };
    // The case name goes into the failure message so a failing row can be told apart from the
    // others.
    for (const auto& c : cases)
        EXPECT_EQ (processor.checkBusesLayoutSupported (c.layout), c.accepted) << c.name;
}

TEST (PluginProcessor, HostFacingAnswersAndBuses)
{
    PluginProcessor processor;
    EXPECT_EQ (processor.getName(), "VORTELL Instrument - MultiOut");
    EXPECT_EQ (processor.getTailLengthSeconds(), 10.0);
    EXPECT_EQ (processor.getNumPrograms(), 1);
    EXPECT_EQ (processor.getCurrentProgram(), 0);
    EXPECT_TRUE (processor.getProgramName (0).isEmpty());
    EXPECT_TRUE (processor.acceptsMidi());
    EXPECT_FALSE (processor.producesMidi());
    EXPECT_FALSE (processor.isMidiEffect());
    // The cast reaches the VST3 extension interface the processor also implements. It reports no
    // main input, which matches the only input bus being the sidechain checked below.
    EXPECT_FALSE (static_cast<const juce::VST3ClientExtensions&> (processor).getPluginHasMainInput());

    ASSERT_EQ (processor.getBusCount (true), 1);
    ASSERT_EQ (processor.getBusCount (false), 5);
    EXPECT_EQ (processor.getBus (true, 0)->getName(), "Sidechain");
    const char* outputs[] = {"Output", "Lane 1 Pre-FX", "Lane 2 Pre-FX", "Lane 3 Pre-FX", "FX Bus"};
    for (int i = 0; i < 5; ++i)
    {
        EXPECT_EQ (processor.getBus (false, i)->getName(), outputs[i]);
        // Only the main output (index 0) starts enabled. Each extra output is present but off, yet
        // still defaults to stereo.
        EXPECT_EQ (processor.getBus (false, i)->isEnabled(), i == 0) << outputs[i];
        EXPECT_EQ (processor.getBus (false, i)->getDefaultLayout(), Set::stereo());
    }
    // The same count, 158, appears as the number of PARAM children after a state load.
    EXPECT_EQ (processor.getParameters().size(), 158);
}

TEST (PluginProcessor, InstanceCountAndLastInstanceRelease)
{
    // The shared counter is captured by value, so it stays alive for as long as SharedResources
    // keeps the lambda, even after this test returns.
    auto released = std::make_shared<int> (0);
    SharedResources::addReleaseFunction ([released] { ++*released; });
    // Other tests may leave instances alive, so the expected counts below are relative to this
    // value.
    const int before = SharedResources::instanceCount();
    {
        auto first = std::make_unique<PluginProcessor>();
        auto second = std::make_unique<PluginProcessor>();
        EXPECT_EQ (SharedResources::instanceCount(), before + 2);
        first.reset();
        EXPECT_EQ (*released, 0) << "an instance that is not the last leaves shared resources alone";
        second.reset();
    }
    EXPECT_EQ (SharedResources::instanceCount(), before);
    // A release happens only if these two were the only instances. If others were already alive,
    // destroying the second one is not the last destruction overall, and nothing runs.
    EXPECT_EQ (*released, before == 0 ? 1 : 0);
}

TEST (PluginProcessorThreads, InstancesCreatedAndDestroyedOnManyThreadsAgreeOnTheLast)
{
    auto released = std::make_shared<std::atomic<int>> (0);
    SharedResources::addReleaseFunction ([released] { ++*released; });
    // A clean start is required so that dropping the anchor is the one moment the count reaches
    // zero.
    ASSERT_EQ (SharedResources::instanceCount(), 0);

    // Keep one instance alive while the threads churn, so only the final destruction is "last".
    auto anchor = std::make_unique<PluginProcessor>();
    std::vector<std::thread> threads;
    // Four threads each create and destroy three processors in turn. With the anchor alive the
    // count never falls to zero, so none of these twelve destructions may run the release
    // function.
    for (int t = 0; t < 4; ++t)
        threads.emplace_back ([] {
            for (int i = 0; i < 3; ++i)
                PluginProcessor processor;
        });
    for (auto& t : threads)
        t.join();
    EXPECT_EQ (released->load(), 0);
    anchor.reset();
    // Exactly one release, from the anchor's destruction, the only time the count reached zero.
    EXPECT_EQ (released->load(), 1);
    EXPECT_EQ (SharedResources::instanceCount(), 0);
}
