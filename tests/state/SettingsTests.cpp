/*
 * Tests how StateManager and PresetActions read and write settings.xml in a root folder: favourite
 * keys, order and case, byte-order marks, backups of unreadable files, merging between instances,
 * the saveEqToPreset flag, write failures and the UntrustedXml::kMaxBytes limit. SettingsProcessor
 * writes the file before building its TestProcessor, so the manager reads it at construction. It
 * destroys the processor before deleting the folder.
 */
#include "StateTestSupport.h"
#include "state/PresetActions.h"
#include "state/UntrustedXml.h"
#include "support/TempFolder.h"

#include <gtest/gtest.h>

namespace
{
juce::File settingsIn (const juce::File& root)
{
    return root.getChildFile ("settings.xml");
}

/** A manager over a root whose settings.xml holds `text` before construction. */
struct SettingsProcessor
{
    explicit SettingsProcessor (const juce::String& text)
    {
        // A unique temporary folder per fixture, so tests never share a settings file.
        root = makeUniqueTempFolder ("vortell-settings");
        settingsIn (root).replaceWithText (text);
        processor = std::make_unique<TestProcessor> (root);
    }
    ~SettingsProcessor()
    {
        // The processor goes first, so nothing still uses the folder when it is removed.
        processor.reset();
        root.deleteRecursively();
    }

    StateManager& sm() { return *processor->manager; }
    juce::File root;
    std::unique_ptr<TestProcessor> processor;
};
} // namespace

TEST (Settings, FavouritesAreReadSplitAndKeyedExactly)
{
    // Keys are '|'-separated; the empty entry is dropped, while NoSlash is kept as a key and stays
    // in the file after a write.
    SettingsProcessor p (R"(<Settings favorites="Factory/Kick||User/Snare|user/Snare|NoSlash"/>)");
    auto& sm = p.sm();
    EXPECT_EQ (sm.favorite_keys.size(), 4u);
    EXPECT_TRUE (sm.is_favorite ("Factory", "Kick"));
    EXPECT_TRUE (sm.is_favorite ("user", "Snare"));
    EXPECT_FALSE (sm.is_favorite ("USER", "Snare"));

    ASSERT_TRUE (sm.set_favorite ("Factory/Drums", "Kick", true));
    // Keys are ordered by character, so Factory/Drums comes before Factory, User before user.
    // NoSlash yields no pair.
    const std::vector<std::pair<juce::String, juce::String>> expected{
        {"Factory/Drums", "Kick"}, {"Factory", "Kick"}, {"User", "Snare"}, {"user", "Snare"}};
    EXPECT_EQ (sm.get_favorites(), expected);
    EXPECT_TRUE (
        UntrustedXml::parseFile (settingsIn (p.root))->getStringAttribute ("favorites").contains ("NoSlash"));
}

TEST (Settings, RemovingTheLastFavouriteWritesAnEmptyAttributeAndKeepsTheRest)
{
    // The root tag and the other attributes must survive a write that empties favourites.
    SettingsProcessor p (R"(<Prefs favorites="User/A" lastCreator="Ann" saveEqToPreset="1"/>)");
    ASSERT_TRUE (p.sm().set_favorite ("User", "A", false));
    const auto xml = UntrustedXml::parseFile (settingsIn (p.root));
    ASSERT_NE (xml, nullptr);
    EXPECT_EQ (xml->getTagName(), "Prefs");
    EXPECT_TRUE (xml->hasAttribute ("favorites"));
    EXPECT_EQ (xml->getStringAttribute ("favorites"), "");
    EXPECT_EQ (xml->getStringAttribute ("lastCreator"), "Ann");
    EXPECT_TRUE (StateManager::read_save_eq_to_preset (p.root.getFullPathName()));
}

// Text editors elsewhere may save settings.xml as UTF-8 with a byte-order mark in front: read as
// damaged, its favourites would be moved aside by the next heart click.
TEST (Settings, EveryReaderSkipsAByteOrderMark)
{
    for (const auto& mark : {juce::String(), juce::String::fromUTF8 ("\xef\xbb\xbf")})
    {
        SCOPED_TRACE (mark.isEmpty() ? "without" : "with");
        SettingsProcessor p (mark + R"(<?xml version="1.0" encoding="UTF-8"?>)"
                                    R"(<Settings favorites="User/A|Factory/B" lastCreator="Ann" saveEqToPreset="1"/>)");
        juce::MemoryBlock bytes;
        ASSERT_TRUE (settingsIn (p.root).loadFileAsData (bytes));
        // Confirms the file really starts with the mark's first byte only in the marked pass.
        ASSERT_EQ (bytes[0] == (char)0xef, mark.isNotEmpty());
        auto& sm = p.sm();
        EXPECT_TRUE (sm.is_favorite ("User", "A"));
        EXPECT_TRUE (StateManager::read_save_eq_to_preset (p.root.getFullPathName()));
        EXPECT_EQ (PresetActions::readLastCreator (p.root), "Ann");

        ASSERT_TRUE (sm.set_favorite ("User", "C", true));
        const std::vector<std::pair<juce::String, juce::String>> expected{
            {"Factory", "B"}, {"User", "A"}, {"User", "C"}};
        EXPECT_EQ (sm.get_favorites(), expected);
        // Only settings.xml exists, so no .bad backup was made.
        EXPECT_EQ (p.root.getNumberOfChildFiles (juce::File::findFiles), 1) << "nothing moved aside";
        const auto written = UntrustedXml::parseFile (settingsIn (p.root));
        ASSERT_NE (written, nullptr);
        EXPECT_EQ (written->getStringAttribute ("lastCreator"), "Ann");
    }
}

TEST (Settings, AnUnreadableFileIsKeptAsideBeforeANewOneIsWritten)
{
    // Unreadable text yields no favourites. The next write moves the file to settings.xml.bad and
    // writes one holding only the in-memory favourites.
    SettingsProcessor p ("<Settings favorites=\"User/A\"><unclosed></Settings>");
    EXPECT_TRUE (p.sm().favorite_keys.empty());
    ASSERT_TRUE (p.sm().set_favorite ("User", "B", true));

    EXPECT_EQ (p.root.getChildFile ("settings.xml.bad").loadFileAsString(),
               "<Settings favorites=\"User/A\"><unclosed></Settings>");
    const auto xml = UntrustedXml::parseFile (settingsIn (p.root));
    ASSERT_NE (xml, nullptr);
    EXPECT_EQ (xml->getNumAttributes(), 1);
    EXPECT_EQ (xml->getStringAttribute ("favorites"), "User/B");
}

TEST (Settings, EachDamagedFileKeepsABackupOfItsOwn)
{
    SettingsProcessor p ("<Settings favorites=\"User/First\"><unclosed></Settings>");
    ASSERT_TRUE (p.sm().set_favorite ("User", "B", true));
    // A second damaged file gets the next free backup name, and the in-memory favourite B is
    // written again alongside C.
    settingsIn (p.root).replaceWithText ("<Settings favorites=\"User/Second\"><unclosed></Settings>");
    ASSERT_TRUE (p.sm().set_favorite ("User", "C", true));

    EXPECT_EQ (p.root.getChildFile ("settings.xml.bad").loadFileAsString(),
               "<Settings favorites=\"User/First\"><unclosed></Settings>");
    EXPECT_EQ (p.root.getChildFile ("settings.xml(2).bad").loadFileAsString(),
               "<Settings favorites=\"User/Second\"><unclosed></Settings>");
    EXPECT_EQ (UntrustedXml::parseFile (settingsIn (p.root))->getStringAttribute ("favorites"),
               "User/B|User/C");
}

TEST (Settings, TwoInstancesMergeTheirFavouriteChanges)
{
    SettingsProcessor p (R"(<Settings favorites="User/Old"/>)");
    // Both managers share the root. Each write merges with what is on disk, so the result keeps A
    // and B and drops Old.
    TestProcessor second (p.root);
    ASSERT_TRUE (p.sm().set_favorite ("User", "A", true));
    ASSERT_TRUE (second.manager->set_favorite ("User", "B", true));
    ASSERT_TRUE (p.sm().set_favorite ("User", "Old", false));

    const auto onDisk = UntrustedXml::parseFile (settingsIn (p.root))->getStringAttribute ("favorites");
    EXPECT_EQ (onDisk, "User/A|User/B");
}

TEST (Settings, SaveEqToPresetReadsTheFirstCharacter)
{
    struct Case
    {
        const char* attribute;
        bool expected;
    };
    // A leading space is passed over, since " yes" reads true; an empty or missing attribute reads
    // false.
    const Case cases[] = {{"saveEqToPreset=\" yes\"", true}, {"saveEqToPreset=\"True\"", true},
                          {"saveEqToPreset=\"1\"", true},    {"saveEqToPreset=\"0\"", false},
                          {"saveEqToPreset=\"no\"", false},  {"saveEqToPreset=\"false\"", false},
                          {"saveEqToPreset=\"\"", false},    {"", false}};
    SettingsProcessor p ("<Settings/>");
    for (const auto& c : cases)
    {
        settingsIn (p.root).replaceWithText (juce::String ("<Settings ") + c.attribute + "/>");
        EXPECT_EQ (StateManager::read_save_eq_to_preset (p.root.getFullPathName()), c.expected)
            << c.attribute;
    }
    // The entity would expand to "1", so false shows it was not expanded.
    settingsIn (p.root).replaceWithText (
        "<!DOCTYPE x [<!ENTITY e \"1\">]><Settings saveEqToPreset=\"&e;\"/>");
    EXPECT_FALSE (StateManager::read_save_eq_to_preset (p.root.getFullPathName()));
}

TEST (Settings, AWriteFailureIsReportedAndKeepsTheChangeInMemory)
{
    SettingsProcessor p ("<Settings/>");
    // A directory where the file should be makes every write fail; the change still holds in
    // memory.
    settingsIn (p.root).deleteFile();
    settingsIn (p.root).createDirectory();
    EXPECT_FALSE (p.sm().set_favorite ("User", "A", true));
    EXPECT_TRUE (p.sm().is_favorite ("User", "A"));
    EXPECT_FALSE (PresetActions::setIncludeOutputEq (p.root, true));
    EXPECT_TRUE (settingsIn (p.root).isDirectory());
}

namespace
{
/** A settings.xml from elsewhere: `count` favourites named in Japanese (about 70 bytes each as
    UTF-8, 170 once written back with JUCE's escapes), a creator and the EQ choice. */
juce::String japaneseSettings (int count)
{
    // The name is repeated twice and then numbered, keeping each key distinct.
    const auto word = juce::String (juce::CharPointer_UTF8 ("\xe6\x97\xa5\xe6\x9c\xac\xe8\xaa\x9e\xe3\x81\xae"
                                                            "\xe3\x83\x97\xe3\x83\xaa\xe3\x82\xbb\xe3\x83\x83"
                                                            "\xe3\x83\x88\xe5\x90\x8d"));
    juce::StringArray keys;
    for (int i = 0; i < count; ++i)
        keys.add ("User/" + word + word + juce::String (i));
    return "<Settings favorites=\"" + keys.joinIntoString ("|") +
           "\" lastCreator=\"Ann\" saveEqToPreset=\"1\"/>";
}
} // namespace

TEST (Settings, NoWriterLeavesAFileLargerThanItsReadersAccept)
{
    // 8000 keys at about 70 bytes fit when read, but at about 170 each they would not fit once
    // written back.
    SettingsProcessor p (japaneseSettings (8000));
    const auto before = settingsIn (p.root).loadFileAsString();
    ASSERT_LT (before.getNumBytesAsUTF8(), UntrustedXml::kMaxBytes);
    ASSERT_EQ (p.sm().favorite_keys.size(), 8000u);

    // Each writer is refused and the file stays as it was, so the next instance keeps every value.
    EXPECT_FALSE (p.sm().set_favorite ("User", "Lead", true));
    EXPECT_FALSE (p.sm().is_favorite ("User", "Lead")) << "a refused heart shows what the file holds";
    const auto first = p.sm().get_favorites().front();
    EXPECT_FALSE (p.sm().set_favorite (first.first, first.second, false));
    EXPECT_TRUE (p.sm().is_favorite (first.first, first.second));
    EXPECT_FALSE (PresetActions::setIncludeOutputEq (p.root, false));
    // The preset save succeeds even though its settings update is refused, and the file stays
    // unchanged.
    EXPECT_TRUE (PresetActions::savePreset (p.sm(), {"Lead", "Bo", {}, {}}));
    EXPECT_EQ (settingsIn (p.root).loadFileAsString(), before);

    TestProcessor next (p.root);
    EXPECT_EQ (next.manager->favorite_keys, p.sm().favorite_keys);
    EXPECT_EQ (PresetActions::readLastCreator (p.root), "Ann");
    EXPECT_TRUE (StateManager::read_save_eq_to_preset (p.root.getFullPathName()));
}

TEST (Settings, AFileThatFitsWhenWrittenBackKeepsEveryValue)
{
    // 1000 keys, about 170,000 bytes written back, fit, so every writer succeeds.
    SettingsProcessor p (japaneseSettings (1000));
    ASSERT_TRUE (p.sm().set_favorite ("User", "Lead", true));
    ASSERT_TRUE (PresetActions::setIncludeOutputEq (p.root, false));
    ASSERT_TRUE (PresetActions::savePreset (p.sm(), {"Lead", "Bo", {}, {}}));

    TestProcessor next (p.root);
    EXPECT_EQ (next.manager->favorite_keys.size(), 1001u);
    EXPECT_EQ (next.manager->favorite_keys, p.sm().favorite_keys);
    // The creator passed to savePreset becomes the last creator.
    EXPECT_EQ (PresetActions::readLastCreator (p.root), "Bo");
    EXPECT_FALSE (StateManager::read_save_eq_to_preset (p.root.getFullPathName()));
}

TEST (Settings, WriteSettingsTakesADocumentUpToTheReadLimitExactly)
{
    SettingsProcessor p ("<Settings lastCreator=\"Ann\"/>");
    juce::XmlElement document ("Settings");
    document.setAttribute ("lastCreator", "");
    // The padding that brings the document to exactly the read limit: one byte more is refused and
    // leaves the file as it was, while exactly the limit is written.
    const auto padding = (int)(UntrustedXml::kMaxBytes - document.toString().getNumBytesAsUTF8());

    document.setAttribute ("lastCreator", juce::String::repeatedString ("a", padding + 1));
    EXPECT_FALSE (StateManager::write_settings (document, settingsIn (p.root)));
    EXPECT_EQ (PresetActions::readLastCreator (p.root), "Ann");

    document.setAttribute ("lastCreator", juce::String::repeatedString ("a", padding));
    EXPECT_TRUE (StateManager::write_settings (document, settingsIn (p.root)));
    EXPECT_EQ (PresetActions::readLastCreator (p.root).length(), padding);
}

TEST (Settings, AKeyHoldingTheSeparatorNeverBecomesAFavourite)
{
    SettingsProcessor p (R"(<Settings favorites="User/Bass"/>)");
    // '|' separates keys, so it may not appear in a folder or a name; '/' is allowed in a name.
    EXPECT_FALSE (StateManager::can_be_favorite ("User", "Kick|Snare"));
    EXPECT_FALSE (StateManager::can_be_favorite ("Packs|Old", "Kick"));
    EXPECT_TRUE (StateManager::can_be_favorite ("User", "Kick/Snare"));

    EXPECT_FALSE (p.sm().set_favorite ("User", "Kick|Snare", true));
    EXPECT_FALSE (p.sm().set_favorite ("Packs|Old", "Kick", true));
    EXPECT_FALSE (p.sm().is_favorite ("User", "Kick|Snare"));
    ASSERT_TRUE (p.sm().set_favorite ("User", "Lead", true));

    EXPECT_EQ (UntrustedXml::parseFile (settingsIn (p.root))->getStringAttribute ("favorites"),
               "User/Bass|User/Lead");
    TestProcessor next (p.root);
    const std::vector<std::pair<juce::String, juce::String>> expected{{"User", "Bass"}, {"User", "Lead"}};
    EXPECT_EQ (next.manager->get_favorites(), expected);
}
