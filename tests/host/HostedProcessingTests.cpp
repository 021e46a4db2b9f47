#include "HostFixture.h"
#include "support/MessagePump.h"

#include "params/ParameterTable.h"

namespace
{
juce::AudioProcessorParameter* findHosted (juce::AudioPluginInstance& instance, const juce::String& id)
{
    const auto wanted = juce::String ((juce::uint32) id.hashCode() & 0x7fffffffu);
    for (auto* p : instance.getParameters())
        if (auto* hosted = dynamic_cast<juce::HostedAudioProcessorParameter*> (p))
            if (hosted->getParameterID() == wanted)
                return p;
    return nullptr;
}
} // namespace

TEST (HostedPlugin, ProcessesAudioAndReportsTheLookaheadAsLatency)
{
    auto instance = loadBuiltVst3 (48000.0, 512);
    ASSERT_NE (instance, nullptr);
    instance->prepareToPlay (48000.0, 512);

    const int channels = std::max (instance->getTotalNumInputChannels(), instance->getTotalNumOutputChannels());
    ASSERT_GE (channels, 2);
    juce::AudioBuffer<float> buffer (channels, 512);
    juce::MidiBuffer midi;
    std::vector<float> output;
    for (int block = 0; block < 8; ++block)
    {
        buffer.clear();
        if (block == 2)
            for (int c = 0; c < 2; ++c)
                buffer.setSample (c, 100, 0.5f); // an impulse at sample 1124, clear of the start-up fade
        instance->processBlock (buffer, midi);
        output.insert (output.end(), buffer.getReadPointer (0), buffer.getReadPointer (0) + 512);
    }

    // The default lookahead is 10 ms: 480 samples at 48 kHz, and everything sums back to the input.
    const int expectedLatency = 480;
    size_t loudest = 0;
    for (size_t i = 0; i < output.size(); ++i)
        if (std::abs (output[i]) > std::abs (output[loudest]))
            loudest = i;
    EXPECT_EQ ((int) loudest, 1124 + expectedLatency);
    EXPECT_NEAR (output[loudest], 0.5f, 1.0e-4f);

    pumpMessages (300);
    EXPECT_EQ (instance->getLatencySamples(), expectedLatency);
    instance->releaseResources();
}

TEST (HostedPlugin, TheLv2LatencyPortCarriesTheLookaheadFromTheFirstBlock)
{
    // Hosts that compensate once (an offline bounce, a freeze) may read the latency right after
    // the first block: the 10 ms lookahead, 480 samples at 48 kHz, must be there already, with no
    // message loop run in between. (A VST3 host asks the processor itself after activation;
    // JUCE's own VST3 host only learns it through its message loop, so the processor tests cover
    // that path.)
    auto lv2 = loadBuiltLv2 (48000.0, 512);
    ASSERT_NE (lv2, nullptr);
    lv2->prepareToPlay (48000.0, 512);
    juce::AudioBuffer<float> buffer (
        std::max (lv2->getTotalNumInputChannels(), lv2->getTotalNumOutputChannels()), 512);
    buffer.clear();
    juce::MidiBuffer midi;
    lv2->processBlock (buffer, midi);
    EXPECT_EQ (lv2->getLatencySamples(), 480);
    lv2->releaseResources();
}

TEST (HostedPlugin, StateSurvivesASaveAndRestoreIntoASecondInstance)
{
    auto first = loadBuiltVst3();
    ASSERT_NE (first, nullptr);

    struct Change { const char* id; float normalised; };
    const Change changes[] = {{"TD_THRESHOLD_A", 0.25f}, {"GLOBAL_MIX", 0.5f}, {"FX_C_EFFECT", 1.0f}, {"LANE_2_FX_B", 1.0f}};
    for (const auto& c : changes)
    {
        auto* p = findHosted (*first, c.id);
        ASSERT_NE (p, nullptr) << c.id;
        p->setValueNotifyingHost (c.normalised);
    }
    pumpMessages (100);

    juce::MemoryBlock saved;
    first->getStateInformation (saved);
    ASSERT_GT (saved.getSize(), 0u);

    auto second = loadBuiltVst3();
    ASSERT_NE (second, nullptr);
    second->setStateInformation (saved.getData(), (int) saved.getSize());
    pumpMessages (100);

    for (const auto& c : changes)
    {
        auto* p = findHosted (*second, c.id);
        ASSERT_NE (p, nullptr);
        EXPECT_NEAR (p->getValue(), findHosted (*first, c.id)->getValue(), 1.0e-6f) << c.id;
    }

    juce::MemoryBlock savedAgain;
    second->getStateInformation (savedAgain);
    EXPECT_TRUE (savedAgain == saved) << "a restored state saves to the same bytes";
}
