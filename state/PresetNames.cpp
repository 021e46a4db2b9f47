#include "state/PresetNames.h"

#include <algorithm>
#include <filesystem>
#include <system_error>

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

/** Whether `file` lies below `root`, as a comparison of the two paths. File::isAChildOf walks up
    one parent at a time and copies the path at each step, which costs the square of the depth,
    and a folder path taken from a project state may have tens of thousands of segments. */
bool liesBelow (const juce::File& file, const juce::File& root)
{
    auto prefix = root.getFullPathName();
    if (prefix.isEmpty())
        return false;
    if (!prefix.endsWith (juce::File::getSeparatorString()))
        prefix << juce::File::getSeparatorString();
    const auto path = file.getFullPathName();
    return path.startsWith (prefix) && path.getNumBytesAsUTF8() > prefix.getNumBytesAsUTF8();
}

/** The cleaned name and, when it cannot be used, why. */
NameProblem clean (const juce::String& name, juce::String& base)
{
    base = {};
    if (hasControlCharacter (name))
        return NameProblem::controlCharacter;

    // Trimmed again after the removal: a removed character can leave spaces in front of a dot.
    const auto stripped = name.trim().removeCharacters ("\"#@,;:<>*^|?\\/").trim();
    auto cleaned = stripped;
    while (cleaned.endsWithChar ('.') || cleaned.endsWithChar (' '))
        cleaned = cleaned.dropLastCharacters (1);
    cleaned = cleaned.trim();

    // A name that starts with a dot is refused before the trailing dots are looked at, so ".." reads
    // as a hidden name rather than as an empty one.
    if (stripped.startsWithChar ('.'))
        return NameProblem::startsWithDot;
    if (cleaned.isEmpty())
        return NameProblem::empty;
    if ((int)cleaned.getNumBytesAsUTF8() > kMaxNameBytes)
        return NameProblem::tooLong;
    base = cleaned;
    return NameProblem::none;
}
} // namespace

NameProblem problemOf (const juce::String& name)
{
    juce::String base;
    return clean (name, base);
}

juce::String toFileBaseName (const juce::String& name)
{
    juce::String base;
    clean (name, base);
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

juce::File exactPresetFileIn (const juce::File& folder, const juce::String& name,
                              const juce::String& extension)
{
    if (name.isEmpty() || name.containsChar ('/') || folder == juce::File())
        return {};

    const juce::File file (folder.getFullPathName() + juce::File::getSeparatorString() + name + extension);
    return file.getParentDirectory() == folder && isPresetFile (file, extension) ? file : juce::File();
}

std::vector<ListedPreset> listPresetsIn (const juce::File& folder, const juce::String& extension)
{
    std::vector<ListedPreset> presets;
    if (!folder.isDirectory())
        return presets;

    for (const auto& entry : juce::RangedDirectoryIterator (folder, false, "*", juce::File::findFiles))
        if (isPresetFile (entry.getFile(), extension))
            presets.push_back ({presetNameOf (entry.getFile()), entry.getFile()});

    // Names that differ only in letter case are two presets; an exact tie-break keeps their order
    // the same from one listing to the next, so stepping visits each of them. Two files of one name
    // (the extension in another case) would be two rows that stepping could not tell apart, so the
    // list keeps one of them, chosen the same way every time.
    const auto spelledExactly = [&extension] (const ListedPreset& preset)
    { return preset.file.getFileName().endsWith (extension); };
    std::sort (presets.begin(), presets.end(),
               [&spelledExactly] (const ListedPreset& a, const ListedPreset& b)
               {
                   if (const int order = a.name.compareIgnoreCase (b.name); order != 0)
                       return order < 0;
                   if (const int order = a.name.compare (b.name); order != 0)
                       return order < 0;
                   if (spelledExactly (a) != spelledExactly (b))
                       return spelledExactly (a);
                   return a.file.getFileName().compare (b.file.getFileName()) < 0;
               });
    presets.erase (std::unique (presets.begin(), presets.end(),
                                [] (const ListedPreset& a, const ListedPreset& b)
                                { return a.name == b.name; }),
                   presets.end());
    return presets;
}

juce::File fileListedAs (const std::vector<ListedPreset>& presets, const juce::String& name)
{
    const auto found = std::find_if (presets.begin(), presets.end(),
                                     [&name] (const ListedPreset& preset) { return preset.name == name; });
    return found != presets.end() ? found->file : juce::File();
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
    return liesBelow (folder, root) ? folder : root.getChildFile ("Factory");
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
    if (!file.getFileName().endsWithIgnoreCase (extension))
        return false;
    std::error_code error;
    return std::filesystem::is_regular_file (file.getFullPathName().toStdString(), error);
}
} // namespace PresetNames
