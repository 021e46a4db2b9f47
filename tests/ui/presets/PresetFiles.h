#pragma once

#include <juce_core/juce_core.h>

/** Writes a preset file the loader accepts at `<root>/<path>.vortell`, with optional metadata. */
inline void writePreset (const juce::File& root, const juce::String& path, const juce::String& creator = {},
                         const juce::String& description = {}, const juce::String& tags = {})
{
    const auto file = root.getChildFile (path + ".vortell");
    file.getParentDirectory().createDirectory();
    juce::XmlElement state ("STATE");
    state.setAttribute ("stateVersion", 1);
    // A preset sets at least one parameter, or it does not load: this one at its default.
    auto* parameter = state.createNewChildElement ("PARAMETERS")->createNewChildElement ("PARAM");
    parameter->setAttribute ("id", "FX_C_DRYWET");
    parameter->setAttribute ("value", 100);
    state.createNewChildElement ("PROPERTIES");
    state.createNewChildElement ("PRESET")->setAttribute ("PRESET_NAME", file.getFileNameWithoutExtension());
    auto* meta = state.createNewChildElement ("METADATA");
    meta->setAttribute ("creator", creator);
    meta->setAttribute ("description", description);
    meta->setAttribute ("tags", tags);
    file.replaceWithText (state.toString());
}
