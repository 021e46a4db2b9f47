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

/** `document` as settings.xml holds it, or empty text when its readers would refuse that file. */
juce::String settingsTextOf (const juce::XmlElement& document)
{
    // JUCE writes each character outside ASCII as a reference of up to ten bytes (and ">" as
    // "&gt;"), so a document that was read within the limit can outgrow it when written back.
    auto text = document.toString();
    return text.getNumBytesAsUTF8() <= UntrustedXml::kMaxBytes ? text : juce::String();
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
    const auto text = settingsTextOf (document);
    return text.isNotEmpty() && AtomicFile::writeText (target, text, "settings_temp");
}

bool StateManager::update_settings (const juce::File& root,
                                    const std::function<void (juce::XmlElement&)>& change, bool* tooLarge)
{
    const auto file = settingsFileOf (root);
    auto document = UntrustedXml::parseFile (file);
    const bool readable = document != nullptr;
    if (!readable)
        document = std::make_unique<juce::XmlElement> ("Settings");

    change (*document);
    const auto text = settingsTextOf (*document);
    if (tooLarge != nullptr)
        *tooLarge = text.isEmpty();
    if (text.isEmpty())
        return false;

    // An unreadable file may still hold the user's favourites: keep it rather than overwrite it,
    // beside any copy an earlier damaged file left, and write nothing when it cannot be kept.
    if (!readable && file.existsAsFile() &&
        !file.moveFileTo (root.getNonexistentChildFile ("settings.xml", ".bad", true)))
        return false;
    return AtomicFile::writeText (file, text, "settings_temp");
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

bool StateManager::can_be_favorite (const juce::String& folderPath, const juce::String& name)
{
    // "|" separates the keys in settings.xml: such a key would be read back as pieces naming
    // presets that do not exist.
    return !folderPath.containsChar ('|') && !name.containsChar ('|');
}

bool StateManager::set_favorite (const juce::String& folderPath, const juce::String& name, bool favourite)
{
    if (!can_be_favorite (folderPath, name))
        return false;

    const auto key = folderPath + "/" + name;
    auto unchanged = favorite_keys;
    bool tooLarge = false;
    const bool written = update_settings (
        presets_root,
        [this, &key, favourite, &unchanged] (juce::XmlElement& document)
        {
            // Start from what the file holds now, so the changes another instance made since this
            // one read it are kept.
            if (document.hasAttribute ("favorites"))
                favorite_keys = splitKeys (document.getStringAttribute ("favorites"));
            unchanged = favorite_keys;

            if (favourite)
                favorite_keys.insert (key);
            else
                favorite_keys.erase (key);

            document.setAttribute ("favorites", joinKeys (favorite_keys));
        },
        &tooLarge);

    // A change the file cannot take is not made: what the heart shows is what the next instance reads.
    if (tooLarge)
        favorite_keys = unchanged;
    return written;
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
