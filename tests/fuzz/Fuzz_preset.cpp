// A preset file is text from the user's disk or from someone else. Loading it, and reading its
// metadata for the preset browser, must apply what is sound and refuse the rest without a fault.
// After a preset that loaded, the processor's own default state is loaded again, so each input
// starts from the same state.
#include "FuzzEnvironment.h"
#include "plugin/PluginProcessor.h"
#include "plugin/ProjectState.h"
#include "state/PresetActions.h"

#include <cstdint>
#include <cstdlib>
#include <memory>

namespace
{
struct Target
{
    FuzzEnvironment& environment = *new FuzzEnvironment();
    std::unique_ptr<PluginProcessor> processor = std::make_unique<PluginProcessor>();
    StateManager& manager = *processor->stateManager;
    juce::File file = manager.get_user_preset_file ("Fuzz");
    std::unique_ptr<juce::XmlElement> defaults;
    bool loaded = false;

    Target()
    {
        juce::MemoryBlock block;
        processor->getStateInformation (block);
        defaults = ProjectState::decode (block.getData(), (int)block.getSize());
        if (defaults == nullptr || file == juce::File())
            FuzzEnvironment::fail ("the target cannot be set up");
    }
};

Target& target()
{
    static auto* t = new Target();
    return *t;
}
} // namespace

/** With VORTELL_FUZZ_WRITE_SEED set to a file path, writes a preset document of the plug-in's
    defaults there; this is how the corpus's valid seed was made. */
extern "C" int LLVMFuzzerInitialize (int*, char***)
{
    if (const auto* path = std::getenv ("VORTELL_FUZZ_WRITE_SEED"))
    {
        PresetMetadata metadata;
        metadata.creator = "Seed";
        metadata.description = "Defaults";
        const auto document = PresetActions::buildPresetDocument (target().manager, metadata);
        document->writeTo (juce::File (juce::String::fromUTF8 (path)));
    }
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput (const uint8_t* data, size_t size)
{
    auto& t = target();
    if (t.loaded)
    {
        t.manager.load_state (t.defaults.get(), false);
        t.manager.undo_manager.clearUndoHistory();
    }

    FuzzEnvironment::writeInput (t.file, data, size);
    t.loaded = t.manager.load_preset ("User", "Fuzz");
    if (t.loaded &&
        (t.manager.get_preset_display_name (false) != "Fuzz" || t.manager.get_preset_folder() != "User"))
        FuzzEnvironment::fail ("a loaded preset is not the current preset");
    (void)t.manager.load_preset_metadata ("User", "Fuzz");
    FuzzEnvironment::forgetPooledNames();
    return 0;
}
