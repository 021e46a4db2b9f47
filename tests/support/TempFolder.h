#pragma once

#include <juce_core/juce_core.h>

#include <unistd.h>

/** A new, empty folder under the system's temporary directory whose name no other test process can
    pick at the same moment (test executables run in parallel and share /tmp). */
inline juce::File makeUniqueTempFolder (const juce::String& prefix)
{
    const auto base = juce::File::getSpecialLocation (juce::File::tempDirectory);
    for (;;)
    {
        const auto name = prefix + "-" + juce::String ((int) ::getpid()) + "-"
                          + juce::String::toHexString (juce::Random::getSystemRandom().nextInt64());
        const auto folder = base.getChildFile (name);
        if (! folder.exists() && folder.createDirectory())
            return folder;
    }
}
