#pragma once

#include <juce_core/juce_core.h>

/** Writing a file so that readers see either the old or the new content, never a part. */
namespace AtomicFile
{
/** Writes `text` (UTF-8) to a hidden temporary file beside `target` whose name ends in `tempEnding`,
    then renames it over `target`. Returns false, with `target` untouched and no temporary file
    left behind, when any step fails (a directory in the target's place, a full disk, ...). */
bool writeText (const juce::File& target, const juce::String& text, const juce::String& tempEnding);
} // namespace AtomicFile
