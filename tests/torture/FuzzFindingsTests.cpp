// Inputs the fuzzers in tests/fuzz found faults with, replayed through the same entry points.
#include "plugin/PluginProcessor.h"
#include "state/UntrustedXml.h"

#include <gtest/gtest.h>

#include <string>

namespace
{
/** A settings.xml and a preset file that end inside a multi-byte UTF-8 sequence: JUCE's XML parser
    read past the end of such text. */
const std::string kTruncatedUtf8Settings (
    "\x3c\x53\x65\x74\x74\x69\x6e\x67\x73\x20\xcd\xcd\xcd\xcd\xcd\xcd\xcd\xcd\xcd\xcd\xcd\xcd\xcd", 23);
const std::string kTruncatedUtf8Preset (
    "\x3c\x53\x54\x41\x54\x45\x20\x73\x74\x61\xb5\x65\x56\x65\x72\x73\x69\x6f\x6e\x3d\x22\x31\x22\x3e\x3c\x50"
    "\x52\x45\x53\x45\x54\x20\x6e\x61\x6d\x3c\x53\x54\x41\x54\x45\x2f\x3e\x2f\x53\x54\x41\x54\x45\xff\xff\xff"
    "\xff\xff\xff\xff\xff\xff\xff\xff\xff\xff\xff\xff\xff\xff\xff\xff\xff\xff\xff\xff\xff\xff\xff\xff\xff\xff"
    "\xff\xff\xff\xff\xff\xff\xff\xff\xff\xff\xff\xff\xff\xff\xff\xff\xff\xff\xff\xff\xff\xff\xff\xff\xff\xff"
    "\xff\xff\xff\x3e",
    108);
} // namespace

TEST (FuzzFindings, FilesOfInvalidUtf8AreRefusedBeforeParsing)
{
    PluginProcessor processor;
    auto& manager = *processor.stateManager;

    const auto settings = manager.presets_root.getChildFile ("settings.xml");
    ASSERT_TRUE (settings.replaceWithData (kTruncatedUtf8Settings.data(), kTruncatedUtf8Settings.size()));
    EXPECT_EQ (UntrustedXml::parseFile (settings), nullptr);
    EXPECT_FALSE (StateManager::read_save_eq_to_preset (manager.presets_root.getFullPathName()));

    const auto preset = manager.get_user_preset_file ("Broken");
    ASSERT_TRUE (preset.replaceWithData (kTruncatedUtf8Preset.data(), kTruncatedUtf8Preset.size()));
    EXPECT_FALSE (manager.load_preset ("User", "Broken"));
    settings.deleteFile();
    preset.deleteFile();
}

TEST (FuzzFindings, ProcessingInstructionsInsideTheDocumentAreRefused)
{
    // JUCE's parser loops forever on a processing instruction followed by text inside an element.
    struct Case
    {
        const char* text;
        bool accepted;
    };
    const Case cases[] = {
        {"<S><?" "?>F", false}, // split: "??>" would be a trigraph
        {"<S><?a?>F</S>", false},
        {"<?xml version=\"1.0\"?><S/>", true},
        {"\n  <?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<S a=\"1\"/>", true},
        {"<?xml version=\"1.0\"?><?other?><S/>", false},
        {"<?php?><S/>", false},
    };
    for (const auto& c : cases)
        EXPECT_EQ (UntrustedXml::parse (c.text) != nullptr, c.accepted) << c.text;
}
