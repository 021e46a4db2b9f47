// A host hands setStateInformation whatever its session file holds. Any block must load or be
// refused without a fault; a refused block applies nothing; a loaded one leaves a state that can
// be saved and loaded again, and an audio path producing finite output.
//
// One processor serves the whole run. Inputs stay independent because each one that changed
// anything is followed by loading the processor's own default state; with
// VORTELL_FUZZ_CHECK_RESET set, every input also runs a second time after the one before it and
// must leave the same values. Its audio must match too, or else match on two new processors: the
// detector and the lane envelopes keep their memory through a reset (a host's reset clears delay
// lines and filters, not what the detection has learnt), so the block after another input may
// round differently.
#include "FuzzEnvironment.h"
#include "plugin/PluginProcessor.h"
#include "plugin/ProjectState.h"

#include <array>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <vector>

namespace
{
constexpr int kBlockSize = 64;

/** What one input left behind: every parameter's value, the preset fields and the block played.
    The saved text itself may differ between runs: JUCE writes a host parameter's value back to
    the tree only once it changed, so an out-of-range text can outlive the load that clamped it. */
struct Outcome
{
    std::vector<float> values;
    juce::String preset;
    std::vector<float> audio;

    bool sameSettings (const Outcome& other) const
    {
        return values.size() == other.values.size() && preset == other.preset &&
               (values.empty() ||
                std::memcmp (values.data(), other.values.data(), values.size() * sizeof (float)) == 0);
    }
};

FuzzEnvironment& environment()
{
    static auto* shared = new FuzzEnvironment();
    return *shared;
}

struct Target
{
    FuzzEnvironment& fuzzEnvironment = environment();
    std::unique_ptr<PluginProcessor> processor = std::make_unique<PluginProcessor>();
    StateManager& manager = *processor->stateManager;
    juce::AudioBuffer<float> buffer;
    juce::MidiBuffer midi;
    juce::MemoryBlock defaultBlock;
    std::unique_ptr<juce::XmlElement> defaults;
    std::array<float, pidx::kNumParameters> defaultValues{};
    juce::ValueTree defaultPreset;
    bool changed = false;

    Target()
    {
        processor->prepareToPlay (48000.0, kBlockSize);
        buffer.setSize (processor->getTotalNumOutputChannels(), kBlockSize);
        processor->getStateInformation (defaultBlock);
        defaults = ProjectState::decode (defaultBlock.getData(), (int)defaultBlock.getSize());
        if (defaults == nullptr)
            FuzzEnvironment::fail ("the default state does not decode");
        for (ParameterIndex i = 0; i < pidx::kNumParameters; ++i)
            defaultValues[i] = manager.param_values[i]->load();
        defaultPreset = manager.preset_state.createCopy();
        // The first block after construction fades the input in; later ones must not differ by it.
        restoreDefaults();
        process (0);
        restoreDefaults();
    }

    /** The processor as after construction: the default state loaded, no undo history, the audio
        path cleared. */
    void restoreDefaults()
    {
        manager.load_state (defaults.get(), false);
        manager.undo_manager.clearUndoHistory();
        processor->reset();
        changed = false;
    }

    /** Whether the parameters and the preset fields are those of the default state. */
    bool holdsDefaults() const
    {
        for (ParameterIndex i = 0; i < pidx::kNumParameters; ++i)
            if (std::memcmp (&defaultValues[i], manager.param_values[i], sizeof (float)) != 0)
                return false;
        return manager.preset_state.isEquivalentTo (defaultPreset);
    }

    /** One block of noise that depends on `seed` only; its output must be finite. */
    void process (size_t seed)
    {
        juce::Random random ((juce::int64)seed);
        for (int c = 0; c < buffer.getNumChannels(); ++c)
            for (int i = 0; i < buffer.getNumSamples(); ++i)
                buffer.setSample (c, i, random.nextFloat() - 0.5f);
        processor->processBlock (buffer, midi);
        for (int c = 0; c < buffer.getNumChannels(); ++c)
            for (int i = 0; i < buffer.getNumSamples(); ++i)
                if (!std::isfinite (buffer.getSample (c, i)))
                    FuzzEnvironment::fail ("non-finite output after a state load");
    }

    /** Hands a block to setStateInformation; true when the loader applied it. A load that runs to
        its end clears the modified flag, and a refused block leaves it as it was. */
    bool load (const void* data, size_t size)
    {
        manager.modified_flag.store (true);
        processor->setStateInformation (data, (int)size);
        return !manager.modified_flag.load();
    }

    Outcome run (const uint8_t* data, size_t size)
    {
        if (changed)
            restoreDefaults();

        Outcome outcome;
        if (!load (data, size))
        {
            // Refused: nothing may have been applied, so there is nothing to save, load or play.
            if (!holdsDefaults())
                FuzzEnvironment::fail ("a block that was refused changed the state");
            return outcome;
        }
        changed = true;

        juce::MemoryBlock saved;
        processor->getStateInformation (saved);
        if (!load (saved.getData(), saved.getSize()))
            FuzzEnvironment::fail ("the plug-in cannot read the state it has just written");

        for (const auto* value : manager.param_values)
            outcome.values.push_back (value->load());
        outcome.preset = manager.preset_state.toXmlString();

        process (size);
        for (int c = 0; c < buffer.getNumChannels(); ++c)
            outcome.audio.insert (outcome.audio.end(), buffer.getReadPointer (c),
                                  buffer.getReadPointer (c) + buffer.getNumSamples());
        return outcome;
    }
};

Target& target()
{
    static auto* t = new Target();
    return *t;
}

std::vector<uint8_t>& previousInput()
{
    static auto* previous = new std::vector<uint8_t>();
    return *previous;
}
} // namespace

/** With VORTELL_FUZZ_WRITE_SEED set to a file path, writes the plug-in's own default state there;
    this is how the corpus's valid seed was made. */
extern "C" int LLVMFuzzerInitialize (int*, char***)
{
    if (const auto* path = std::getenv ("VORTELL_FUZZ_WRITE_SEED"))
    {
        const auto& block = target().defaultBlock;
        juce::File (juce::String::fromUTF8 (path)).replaceWithData (block.getData(), block.getSize());
    }
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput (const uint8_t* data, size_t size)
{
    auto& t = target();
    const auto first = t.run (data, size);
    FuzzEnvironment::forgetPooledNames();

    if (FuzzEnvironment::checksReset())
    {
        auto& previous = previousInput();
        (void)t.run (previous.data(), previous.size());
        const auto second = t.run (data, size);
        if (!second.sameSettings (first))
            FuzzEnvironment::fail ("a second run of the same input left other values");
        if (second.audio != first.audio)
        {
            Target one, other;
            if (one.run (data, size).audio != other.run (data, size).audio)
                FuzzEnvironment::fail ("the same input played on two new processors differs");
        }
        previous.assign (data, data + size);
    }
    return 0;
}
