// settings.xml lives in the user's presets folder and may be edited or damaged by anything.
// Reading it (the EQ choice, the favourites merged into a change) must never fault, and a damaged
// file must still be replaced by a readable one.
#include "FuzzEnvironment.h"
#include "plugin/PluginProcessor.h"
#include "state/UntrustedXml.h"

#include <cstdint>
#include <memory>

extern "C" int LLVMFuzzerTestOneInput (const uint8_t* data, size_t size)
{
    static auto* environment = new FuzzEnvironment();
    juce::ignoreUnused (environment);
    static auto* processor = new PluginProcessor();
    auto& manager = *processor->stateManager;
    const auto settings = manager.presets_root.getChildFile ("settings.xml");

    if (!settings.replaceWithData (data, size))
        FuzzEnvironment::fail ("cannot write settings.xml");
    (void)StateManager::read_save_eq_to_preset (manager.presets_root.getFullPathName());
    if (manager.set_favorite ("User", "Fuzz", true) && UntrustedXml::parseFile (settings) == nullptr)
        FuzzEnvironment::fail ("a settings update left a file that cannot be read back");
    return 0;
}
