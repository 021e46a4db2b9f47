#include "support/TempFolder.h"
#include "StateTestSupport.h"
#include "state/PresetActions.h"
#include "state/UntrustedXml.h"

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
        root = makeUniqueTempFolder ("vortell-settings");
        settingsIn (root).replaceWithText (text);
        processor = std::make_unique<TestProcessor> (root);
    }
    ~SettingsProcessor()
    {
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
    SettingsProcessor p (R"(<Settings favorites="Factory/Kick||User/Snare|user/Snare|NoSlash"/>)");
    auto& sm = p.sm();
    EXPECT_EQ (sm.favorite_keys.size(), 4u);
    EXPECT_TRUE (sm.is_favorite ("Factory", "Kick"));
    EXPECT_TRUE (sm.is_favorite ("user", "Snare"));
    EXPECT_FALSE (sm.is_favorite ("USER", "Snare"));

    ASSERT_TRUE (sm.set_favorite ("Factory/Drums", "Kick", true));
    const std::vector<std::pair<juce::String, juce::String>> expected{
        {"Factory/Drums", "Kick"}, {"Factory", "Kick"}, {"User", "Snare"}, {"user", "Snare"}};
    EXPECT_EQ (sm.get_favorites(), expected);
    EXPECT_TRUE (
        UntrustedXml::parseFile (settingsIn (p.root))->getStringAttribute ("favorites").contains ("NoSlash"));
}

TEST (Settings, RemovingTheLastFavouriteWritesAnEmptyAttributeAndKeepsTheRest)
{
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

TEST (Settings, AnUnreadableFileIsKeptAsideBeforeANewOneIsWritten)
{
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
    settingsIn (p.root).replaceWithText ("<Settings favorites=\"User/Second\"><unclosed></Settings>");
    ASSERT_TRUE (p.sm().set_favorite ("User", "C", true));

    EXPECT_EQ (p.root.getChildFile ("settings.xml.bad").loadFileAsString(),
               "<Settings favorites=\"User/First\"><unclosed></Settings>");
    EXPECT_EQ (p.root.getChildFile ("settings.xml(2).bad").loadFileAsString(),
               "<Settings favorites=\"User/Second\"><unclosed></Settings>");
    EXPECT_EQ (UntrustedXml::parseFile (settingsIn (p.root))->getStringAttribute ("favorites"), "User/B|User/C");
}

TEST (Settings, TwoInstancesMergeTheirFavouriteChanges)
{
    SettingsProcessor p (R"(<Settings favorites="User/Old"/>)");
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
    settingsIn (p.root).replaceWithText (
        "<!DOCTYPE x [<!ENTITY e \"1\">]><Settings saveEqToPreset=\"&e;\"/>");
    EXPECT_FALSE (StateManager::read_save_eq_to_preset (p.root.getFullPathName()));
}

TEST (Settings, AWriteFailureIsReportedAndKeepsTheChangeInMemory)
{
    SettingsProcessor p ("<Settings/>");
    settingsIn (p.root).deleteFile();
    settingsIn (p.root).createDirectory();
    EXPECT_FALSE (p.sm().set_favorite ("User", "A", true));
    EXPECT_TRUE (p.sm().is_favorite ("User", "A"));
    EXPECT_FALSE (PresetActions::setIncludeOutputEq (p.root, true));
    EXPECT_TRUE (settingsIn (p.root).isDirectory());
}
