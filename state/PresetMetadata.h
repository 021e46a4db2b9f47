#pragma once

#include <juce_core/juce_core.h>

/** A preset's name and the metadata its file carries. */
struct PresetMetadata
{
    juce::String name;
    juce::String creator;
    juce::String description;
    juce::StringArray tags;
};
