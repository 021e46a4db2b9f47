// A host hands setStateInformation whatever its session file holds. Any block must load or be
// refused without a fault, leave a state that can be saved and loaded again, and leave the audio
// path producing finite output.
#include "FuzzEnvironment.h"
#include "plugin/PluginProcessor.h"
#include "plugin/ProjectState.h"

#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <memory>

namespace
{
struct Target
{
    FuzzEnvironment& environment = *new FuzzEnvironment();
    std::unique_ptr<PluginProcessor> processor;
    juce::AudioBuffer<float> buffer;
    juce::MidiBuffer midi;

    Target()
    {
        processor = std::make_unique<PluginProcessor>();
        processor->prepareToPlay (48000.0, 64);
        buffer.setSize (processor->getTotalNumOutputChannels(), 64);
    }
};

Target& target()
{
    static auto* t = new Target();
    return *t;
}
} // namespace

/** With VORTELL_FUZZ_WRITE_SEED set to a file path, writes the plug-in's own default state there;
    this is how the corpus's valid seed was made. */
extern "C" int LLVMFuzzerInitialize (int*, char***)
{
    if (const auto* path = std::getenv ("VORTELL_FUZZ_WRITE_SEED"))
    {
        juce::MemoryBlock state;
        target().processor->getStateInformation (state);
        juce::File (juce::String::fromUTF8 (path)).replaceWithData (state.getData(), state.getSize());
    }
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput (const uint8_t* data, size_t size)
{
    auto& t = target();
    auto& p = *t.processor;
    p.setStateInformation (data, (int)size);

    juce::MemoryBlock saved;
    p.getStateInformation (saved);
    if (ProjectState::decode (saved.getData(), (int)saved.getSize()) == nullptr)
        FuzzEnvironment::fail ("the plug-in cannot read the state it has just written");
    p.setStateInformation (saved.getData(), (int)saved.getSize());

    juce::Random random ((juce::int64)size);
    for (int c = 0; c < t.buffer.getNumChannels(); ++c)
        for (int i = 0; i < t.buffer.getNumSamples(); ++i)
            t.buffer.setSample (c, i, random.nextFloat() - 0.5f);
    p.processBlock (t.buffer, t.midi);
    for (int c = 0; c < t.buffer.getNumChannels(); ++c)
        for (int i = 0; i < t.buffer.getNumSamples(); ++i)
            if (!std::isfinite (t.buffer.getSample (c, i)))
                FuzzEnvironment::fail ("non-finite output after a state load");
    return 0;
}
