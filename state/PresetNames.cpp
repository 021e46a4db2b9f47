#include "state/PresetNames.h"

namespace PresetNames
{
namespace
{
bool hasControlCharacter (const juce::String& text)
{
    for (auto p = text.getCharPointer(); !p.isEmpty(); ++p)
    {
        const auto c = *p;
        if (c < 0x20 || c == 0x7f)
            return true;
    }
    return false;
}
} // namespace

juce::String toFileBaseName (const juce::String& name)
{
    if (hasControlCharacter (name))
        return {};

    auto base = name.trim().removeCharacters ("\"#@,;:<>*^|?\\/");
    while (base.endsWithChar ('.') || base.endsWithChar (' '))
        base = base.dropLastCharacters (1);
    base = base.trim();

    if (base.isEmpty() || base.startsWithChar ('.') || (int)base.getNumBytesAsUTF8() > kMaxNameBytes)
        return {};
    return base;
}

juce::File presetFileIn (const juce::File& folder, const juce::String& name, const juce::String& extension)
{
    const auto base = toFileBaseName (name);
    if (base.isEmpty() || folder == juce::File())
        return {};

    // Joined as text: File::getChildFile would read a leading "~" as the home folder.
    const juce::File file (folder.getFullPathName() + juce::File::getSeparatorString() + base + extension);
    if (file.getParentDirectory() != folder)
        return {};
    return file;
}

bool isSafeFolderPath (const juce::String& folderPath)
{
    if (folderPath.isEmpty() || hasControlCharacter (folderPath) || folderPath.containsChar ('\\') ||
        folderPath.startsWithChar ('~'))
        return false;

    const auto parts = juce::StringArray::fromTokens (folderPath, "/", "");
    for (const auto& part : parts)
        if (part.isEmpty() || part == "." || part == "..")
            return false;
    return true;
}

juce::File resolveFolder (const juce::File& root, const juce::File& userFolder,
                          const juce::String& folderPath)
{
    if (folderPath.isEmpty() || folderPath == "User")
        return userFolder;

    const juce::File folder (root.getFullPathName() + juce::File::getSeparatorString() +
                             (isSafeFolderPath (folderPath) ? folderPath : juce::String ("Factory")));
    return folder.isAChildOf (root) ? folder : root.getChildFile ("Factory");
}

juce::String normaliseFolderPath (const juce::String& folderPath)
{
    if (folderPath.isEmpty() || folderPath == "User" || isSafeFolderPath (folderPath))
        return folderPath;
    return "Factory";
}

juce::String presetNameOf (const juce::File& file)
{
    const auto fileName = file.getFileName();
    const auto dot = fileName.lastIndexOfChar ('.');
    return dot > 0 ? fileName.substring (0, dot) : fileName;
}

bool isPresetFile (const juce::File& file, const juce::String& extension)
{
    return file.existsAsFile() && file.getFileName().endsWithIgnoreCase (extension);
}
} // namespace PresetNames
