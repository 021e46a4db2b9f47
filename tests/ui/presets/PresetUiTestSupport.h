#pragma once

#include "PresetFiles.h"
#include "support/MessagePump.h"
#include "ui/ControlTestSupport.h"
#include "ui/presets/PresetHeader.h"

#include <gtest/gtest.h>

#include <unistd.h>

namespace juce
{
/** Readable failures of string comparisons. */
inline void PrintTo (const String& text, std::ostream* os)
{
    *os << '"' << text << '"';
}
inline void PrintTo (const StringArray& texts, std::ostream* os)
{
    *os << '{' << texts.joinIntoString (", ") << '}';
}
} // namespace juce

/** The preset tree of the preset interface's tests:
    Factory/{Bass, Broken (damaged), Kick, Pad}, Factory/Drums/{Kick, Tom}, Factory/FX (empty),
    Extra/{X}, User/{Kick, kick, Lead}, User/Live/{L1} and a link User/Live/loop back to User. */
struct PresetTreeFixture : ::testing::Test
{
    TestProcessor processor;
    StateManager& sm = *processor.manager;
    const juce::File& root = processor.root;

    PresetTreeFixture()
    {
        writePreset (root, "Factory/Bass", "Ana", "Round low end", "Warm,Bass");
        writePreset (root, "Factory/Kick", "Ben", "Short and dry", "Drums,Punchy");
        writePreset (root, "Factory/Pad", {}, {}, "dark");
        root.getChildFile ("Factory/Broken.vortell").replaceWithText ("<STATE><PARAMETERS");
        writePreset (root, "Factory/Drums/Kick", {}, {}, "Drums");
        writePreset (root, "Factory/Drums/Tom", {}, {}, "Dark,Drums");
        root.getChildFile ("Factory/FX").createDirectory();
        writePreset (root, "Extra/X", {}, {}, "Dark");
        writePreset (root, "User/Kick", "Me", {}, "Dark");
        writePreset (root, "User/kick");
        writePreset (root, "User/Lead", {}, {}, "Lead");
        writePreset (root, "User/Live/L1");
        ::symlink (root.getChildFile ("User").getFullPathName().toRawUTF8(),
                   root.getChildFile ("User/Live/loop").getFullPathName().toRawUTF8());
    }

    /** Overlays closed during a test are released by posted messages: they go here, while the
        display they were shown on is still open. */
    ~PresetTreeFixture() override { pumpMessages (5); }

    /** The current preset as "folder/name". */
    juce::String current() { return sm.get_preset_folder() + "/" + sm.get_preset_display_name (false); }
};

/** A stand-in for the editor: the bar's parent, with the tooltip its buttons find. */
struct BarHost : TooltipHost
{
    explicit BarHost (StateManager& sm) : bar (&sm)
    {
        addAndMakeVisible (bar);
        bar.setBounds (111, 79, 400, 24);
        bar.overlayBounds = {41, 104, 541, 293};
    }
    ~BarHost() override
    {
        // The bar takes its overlays out of this component before the component goes.
        removeChildComponent (&bar);
    }

    PresetHeader bar;
};

/** A key press as the focused component would get it. */
inline juce::KeyPress key (int code)
{
    return juce::KeyPress (code);
}
