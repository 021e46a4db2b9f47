// Preset names and folder paths reach the file system from the save dialog, preset files,
// settings.xml and project states. Whatever the text, a name either becomes one file directly
// inside its folder or nothing at all, and a folder path never leaves the presets root.
#include "FuzzEnvironment.h"
#include "state/PresetNames.h"

#include <cstdint>
#include <vector>

namespace
{
/** The input as text: its UTF-8 when it is valid, otherwise one character per byte, so that every
    code point below 256 (control characters included) is reachable either way. */
juce::String textOf (const uint8_t* data, size_t size)
{
    const auto* bytes = reinterpret_cast<const char*> (data);
    if (juce::CharPointer_UTF8::isValidString (bytes, (int)size))
        return juce::String::fromUTF8 (bytes, (int)size);

    std::vector<juce::juce_wchar> characters (data, data + size);
    characters.push_back (0);
    return juce::String (juce::CharPointer_UTF32 (characters.data()));
}

bool hasControlCharacter (const juce::String& text)
{
    for (auto p = text.getCharPointer(); !p.isEmpty(); ++p)
        if (*p < 0x20 || *p == 0x7f)
            return true;
    return false;
}

void checkName (const juce::String& name)
{
    static const juce::File folder ("/presets/User");
    const auto base = PresetNames::toFileBaseName (name);
    const auto file = PresetNames::presetFileIn (folder, name, ".vortell");

    if (base.isEmpty())
    {
        if (file != juce::File())
            FuzzEnvironment::fail ("a name without a usable base name gives a file");
        return;
    }
    if (base.startsWithChar ('.') || hasControlCharacter (base) ||
        (int)base.getNumBytesAsUTF8() > PresetNames::kMaxNameBytes || base != base.trim() ||
        base.endsWithChar ('.') || base.containsAnyOf ("\"#@,;:<>*^|?\\/"))
        FuzzEnvironment::fail ("a base name holds what no base name may");
    if (PresetNames::toFileBaseName (base) != base)
        FuzzEnvironment::fail ("a base name changes when made a base name again");
    if (file.getParentDirectory() != folder || file.getFileName() != base + ".vortell")
        FuzzEnvironment::fail ("a preset file is not the base name directly inside its folder");
    if (PresetNames::presetNameOf (file) != base)
        FuzzEnvironment::fail ("the browser would show another name than the one saved");
}

/** Whether `folder`'s path is the root's, a separator and one or more segments none of which is
    empty, "." or "..". Compared as text: File::isAChildOf costs the square of the depth. */
bool isInside (const juce::File& folder, const juce::File& root)
{
    const auto prefix = root.getFullPathName() + "/";
    const auto path = folder.getFullPathName();
    if (!path.startsWith (prefix))
        return false;
    const auto segments = juce::StringArray::fromTokens (path.substring (prefix.length()), "/", "");
    if (segments.isEmpty())
        return false;
    for (const auto& segment : segments)
        if (segment.isEmpty() || segment == "." || segment == "..")
            return false;
    return true;
}

void checkFolderPath (const juce::String& path)
{
    static const juce::File root ("/presets"), user ("/presets/User");
    const auto folder = PresetNames::resolveFolder (root, user, path);
    if (folder != user && !isInside (folder, root))
        FuzzEnvironment::fail ("a folder path leads outside the presets root");

    const auto normal = PresetNames::normaliseFolderPath (path);
    if (PresetNames::normaliseFolderPath (normal) != normal)
        FuzzEnvironment::fail ("a normalised folder path changes when normalised again");
    if (PresetNames::resolveFolder (root, user, normal) != folder)
        FuzzEnvironment::fail ("a folder path and its normal form lead to different folders");
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput (const uint8_t* data, size_t size)
{
    const auto text = textOf (data, size);
    checkName (text);
    checkFolderPath (text);
    return 0;
}
