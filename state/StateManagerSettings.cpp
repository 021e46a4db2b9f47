#include "state/AtomicFile.h"
#include "state/StateManager.h"
#include "state/UntrustedXml.h"

namespace
{
juce::File settingsFileOf (const juce::File& root)
{
    return root.getChildFile ("settings.xml");
}

juce::String joinKeys (const std::set<juce::String>& keys)
{
    juce::StringArray parts;
    for (const auto& key : keys)
        parts.add (key);
    return parts.joinIntoString ("|");
}

std::set<juce::String> splitKeys (const juce::String& text)
{
    std::set<juce::String> keys;
    for (const auto& piece : juce::StringArray::fromTokens (text, "|", ""))
        if (piece.isNotEmpty())
            keys.insert (piece);
    return keys;
}
} // namespace

bool StateManager::read_save_eq_to_preset (const juce::String& rootPath)
{
    if (!juce::File::isAbsolutePath (rootPath))
        return false;

    const auto document = UntrustedXml::parseFile (settingsFileOf (juce::File (rootPath)));
    if (document == nullptr || !document->hasAttribute ("saveEqToPreset"))
        return false;

    const auto value = document->getStringAttribute ("saveEqToPreset").trimStart();
    if (value.isEmpty())
        return false;
    const auto first = value[0];
    return first == '1' || first == 't' || first == 'T' || first == 'y' || first == 'Y';
}

bool StateManager::write_settings (const juce::XmlElement& document, const juce::File& target)
{
    return AtomicFile::writeText (target, document.toString(), "settings_temp");
}

bool StateManager::update_settings (const juce::File& root,
                                    const std::function<void (juce::XmlElement&)>& change)
{
    const auto file = settingsFileOf (root);
    auto document = UntrustedXml::parseFile (file);

    if (document == nullptr)
    {
        // An unreadable file may still hold the user's favourites: keep it rather than overwrite it,
        // beside any copy an earlier damaged file left, and write nothing when it cannot be kept.
        if (file.existsAsFile() &&
            !file.moveFileTo (root.getNonexistentChildFile ("settings.xml", ".bad", true)))
            return false;
        document = std::make_unique<juce::XmlElement> ("Settings");
    }

    change (*document);
    return write_settings (*document, file);
}

std::set<juce::String> StateManager::read_favorites (const juce::File& root)
{
    const auto document = UntrustedXml::parseFile (settingsFileOf (root));
    if (document == nullptr)
        return {};
    return splitKeys (document->getStringAttribute ("favorites"));
}

bool StateManager::is_favorite (const juce::String& folderPath, const juce::String& name) const
{
    return favorite_keys.count (folderPath + "/" + name) > 0;
}

bool StateManager::set_favorite (const juce::String& folderPath, const juce::String& name, bool favourite)
{
    const auto key = folderPath + "/" + name;

    return update_settings (presets_root,
                            [this, &key, favourite] (juce::XmlElement& document)
                            {
                                // Start from what the file holds now, so the changes another instance
                                // made since this one read it are kept.
                                if (document.hasAttribute ("favorites"))
                                    favorite_keys = splitKeys (document.getStringAttribute ("favorites"));

                                if (favourite)
                                    favorite_keys.insert (key);
                                else
                                    favorite_keys.erase (key);

                                document.setAttribute ("favorites", joinKeys (favorite_keys));
                            });
}

std::vector<std::pair<juce::String, juce::String>> StateManager::get_favorites() const
{
    std::vector<std::pair<juce::String, juce::String>> result;
    for (const auto& key : favorite_keys)
    {
        const auto slash = key.lastIndexOfChar ('/');
        if (slash <= 0)
            continue;
        result.emplace_back (key.substring (0, slash), key.substring (slash + 1));
    }
    return result;
}
