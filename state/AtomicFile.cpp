/*
 * Writes the new text into a hidden, randomly named file in the target's folder, then renames it
 * over the target, so the target holds either its old or its new content; on any failed step the
 * temporary file is deleted.
 */
#include "state/AtomicFile.h"

#include <cstdio>

namespace AtomicFile
{
bool writeText (const juce::File& target, const juce::String& text, const juce::String& tempEnding)
{
    const auto folder = target.getParentDirectory();
    if (target == juce::File() || !folder.isDirectory() || target.isDirectory())
        return false;

    // The temporary file sits beside the target because rename replaces in one step only within
    // one file system.
    const auto temp = folder.getNonexistentChildFile (
        "." + juce::String::toHexString (juce::Random::getSystemRandom().nextInt()) + "." + tempEnding, "",
        false);
    bool written = false;
    {
        juce::FileOutputStream out (temp);
        if (out.openedOk())
        {
            written = out.writeText (text, false, false, nullptr);
            out.flush();
            written = written && out.getStatus().wasOk();
        }
    }

    // rename() replaces the target in one step; a directory in its place makes it fail.
    if (written &&
        std::rename (temp.getFullPathName().toRawUTF8(), target.getFullPathName().toRawUTF8()) == 0)
        return true;

    temp.deleteFile();
    return false;
}
} // namespace AtomicFile
