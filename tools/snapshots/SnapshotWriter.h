#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <map>
#include <vector>

/** Writes pictures of components to PNG files: each picture at 1× and 2× as
    <root>/<folder>/<name>@1x.png and @2x.png, plus two contact sheets per folder
    (<root>/<folder>/sheet@1x.png and sheet@2x.png) with every picture of the folder and its name. */
class SnapshotWriter
{
public:
    explicit SnapshotWriter (juce::File root);

    /** Adds one picture: `component` at its current size, drawn on the interface's dark
        backdrop with a margin of `margin` pixels. Returns false when a file could not be written. */
    bool add (const juce::String& folderAndName, juce::Component& component, int margin = 6);

    /** Writes the contact sheets; returns false when one could not be written. */
    bool finish();

    const std::vector<juce::File>& getWrittenFiles() const noexcept { return written; }

    /** The backdrop the pictures are drawn on. */
    static juce::Colour backdrop() { return juce::Colour (0xff16181b); }

private:
    bool writePng (const juce::Image& image, const juce::File& file);

    juce::File root;
    std::vector<juce::File> written;
    std::map<juce::String, std::vector<std::pair<juce::String, juce::Image>>> sheets;
};
