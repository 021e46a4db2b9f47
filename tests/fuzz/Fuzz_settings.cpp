// settings.xml lives in the user's presets folder and may be edited or damaged by anything.
// Reading it (the EQ choice, the favourites) must never fault; adding or removing a favourite
// must leave a readable file that keeps every other favourite and the EQ choice it held (or the
// file as it was, when written back it would be too large to read), and a damaged file must be
// kept aside and replaced by a readable one.
#include "FuzzEnvironment.h"
#include "plugin/PluginProcessor.h"
#include "state/UntrustedXml.h"

#include <cstdint>
#include <memory>
#include <set>

namespace
{
const juce::String kFolder ("User"), kName ("Fuzz"), kKey (kFolder + "/" + kName);

struct Target
{
    FuzzEnvironment& environment = *new FuzzEnvironment();
    std::unique_ptr<PluginProcessor> processor = std::make_unique<PluginProcessor>();
    StateManager& manager = *processor->stateManager;
    juce::File settings = manager.presets_root.getChildFile ("settings.xml");
    juce::File keptAside = manager.presets_root.getChildFile ("settings.xml.bad");
};

Target& target()
{
    static auto* t = new Target();
    return *t;
}

std::set<juce::String> favouritesIn (const juce::XmlElement* document)
{
    std::set<juce::String> keys;
    if (document != nullptr)
        for (const auto& key :
             juce::StringArray::fromTokens (document->getStringAttribute ("favorites"), "|", ""))
            if (key.isNotEmpty())
                keys.insert (key);
    return keys;
}

/** settings.xml after a favourite change: readable, with `expected` as its favourites and the
    EQ choice it had before. */
void checkRewritten (Target& t, const std::set<juce::String>& expected, bool saveEq)
{
    const auto document = UntrustedXml::parseFile (t.settings);
    if (document == nullptr)
        FuzzEnvironment::fail ("a favourite change left a settings file that cannot be read back");
    if (favouritesIn (document.get()) != expected)
        FuzzEnvironment::fail ("a favourite change lost or invented a favourite");
    if (StateManager::read_save_eq_to_preset (t.manager.presets_root.getFullPathName()) != saveEq)
        FuzzEnvironment::fail ("a favourite change altered the EQ choice");
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput (const uint8_t* data, size_t size)
{
    auto& t = target();
    // Favourites held in memory come from the file the previous input wrote.
    t.manager.favorite_keys.clear();
    t.keptAside.deleteFile();
    FuzzEnvironment::writeInput (t.settings, data, size);

    const auto saveEq = StateManager::read_save_eq_to_preset (t.manager.presets_root.getFullPathName());
    const auto original = UntrustedXml::parseFile (t.settings);
    auto favourites = favouritesIn (original.get());

    // The input decides whether the favourite is added or removed, so both paths are reached.
    const bool add = favourites.count (kKey) == 0;
    if (!t.manager.set_favorite (kFolder, kName, add))
    {
        // Refused only when the file written back would outgrow what its readers accept; the file
        // then stays as it came and the favourite as the file has it.
        juce::MemoryBlock kept;
        if (original == nullptr || !t.settings.loadFileAsData (kept) ||
            kept != juce::MemoryBlock (data, size) || t.manager.is_favorite (kFolder, kName) == add)
            FuzzEnvironment::fail ("cannot write settings.xml");
        auto grown = favourites;
        if (add)
            grown.insert (kKey);
        else
            grown.erase (kKey);
        juce::StringArray keys;
        for (const auto& key : grown)
            keys.add (key);
        original->setAttribute ("favorites", keys.joinIntoString ("|"));
        if (original->toString().getNumBytesAsUTF8() <= UntrustedXml::kMaxBytes)
            FuzzEnvironment::fail ("a favourite change that fits was not written");
        FuzzEnvironment::forgetPooledNames();
        return 0;
    }
    if (original == nullptr && !t.keptAside.existsAsFile())
        FuzzEnvironment::fail ("an unreadable settings file was overwritten instead of kept aside");
    if (t.manager.is_favorite (kFolder, kName) != add)
        FuzzEnvironment::fail ("a favourite just changed is not as asked");
    (void)t.manager.get_favorites();

    if (add)
        favourites.insert (kKey);
    else
        favourites.erase (kKey);
    checkRewritten (t, favourites, saveEq);
    FuzzEnvironment::forgetPooledNames();
    return 0;
}
