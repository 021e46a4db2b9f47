/*
 * Drives PresetActions against a test processor's manager: saving a preset into the user folder,
 * refusing names and writes that cannot succeed, resetting to the init sound, and enforcing the
 * size limit the preset reader accepts. Saved files are read back through UntrustedXml::parseFile,
 * so the checks cover what that reader returns. A failed save must leave the target path, the
 * current preset name and folder, and the recorded last creator as they were. It must also leave
 * no hidden temporary file in the user folder.
 */
#include "StateTestSupport.h"
#include "state/PresetActions.h"
#include "state/UntrustedXml.h"

#include <gtest/gtest.h>

namespace
{
struct ActionsFixture : ::testing::Test
{
    TestProcessor processor;
    StateManager& sm = *processor.manager;
};
} // namespace

TEST_F (ActionsFixture, ASavedPresetHoldsTheScopeThePresetAndTheMetadata)
{
    // The output-EQ choice changes only the second child, which holds 150 attributes with the EQ
    // and 3 without. The parameter block keeps 137 entries either way.
    for (const bool withEq : {false, true})
    {
        PresetActions::setIncludeOutputEq (processor.root, withEq);
        // The colon is dropped from the file name, giving Bass Deep.vortell, while the preset
        // element keeps the full name.
        ASSERT_TRUE (PresetActions::savePreset (sm, {"Bass: Deep", "Ann", "Low end", {"Dark", "Punchy"}}));

        const auto xml = UntrustedXml::parseFile (sm.user_presets_folder.getChildFile ("Bass Deep.vortell"));
        ASSERT_NE (xml, nullptr);
        ASSERT_EQ (xml->getNumChildElements(), 4);
        EXPECT_EQ (xml->getChildElement (0)->getTagName(), "PARAMETERS");
        EXPECT_EQ (xml->getChildElement (0)->getNumChildElements(), 137);
        EXPECT_EQ (xml->getChildElement (1)->getNumAttributes(), withEq ? 150 : 3);
        const auto* preset = xml->getChildElement (2);
        EXPECT_EQ (preset->getStringAttribute ("PRESET_NAME"), "Bass: Deep");
        EXPECT_EQ (preset->getStringAttribute ("PRESET_FOLDER"), "User");
        // Reading with a default of true means the check passes only if the attribute is present
        // and false.
        EXPECT_FALSE (preset->getBoolAttribute ("PRESET_MODIFIED", true));
        const auto* meta = xml->getChildElement (3);
        EXPECT_EQ (meta->getTagName(), "METADATA");
        // Tags are stored as one comma-joined attribute with no spaces.
        EXPECT_EQ (meta->getStringAttribute ("tags"), "Dark,Punchy");
    }

    // After the second save the new file is the current preset: its name, the User folder, its
    // creator and the only listed user preset.
    EXPECT_EQ (sm.get_preset_display_name (true), "Bass: Deep");
    EXPECT_EQ (sm.get_preset_folder(), "User");
    EXPECT_EQ (PresetActions::readLastCreator (processor.root), "Ann");
    EXPECT_EQ (sm.list_presets ("User"), juce::StringArray ("Bass Deep"));
}

TEST_F (ActionsFixture, TheExtensionIsAppendedSoSimilarNamesDoNotCollide)
{
    // If the extension replaced everything after the last dot, Take 2.5 would be written as Take
    // 2.vortell and overwrite the first file; appending keeps both.
    ASSERT_TRUE (PresetActions::savePreset (sm, {"Take 2", "", "", {}}));
    ASSERT_TRUE (PresetActions::savePreset (sm, {"Take 2.5", "", "", {}}));
    EXPECT_EQ (sm.list_presets ("User"), juce::StringArray ({"Take 2", "Take 2.5"}));
}

TEST_F (ActionsFixture, AFailedWriteKeepsTheTargetAndTheCurrentPresetAndLeavesNoTemporaryFile)
{
    // A directory at the target path makes the write fail; the file inside it shows the save
    // neither removed nor replaced it.
    const auto blocker = sm.user_presets_folder.getChildFile ("Blocked.vortell");
    blocker.createDirectory();
    blocker.getChildFile ("keep.txt").replaceWithText ("old bytes");
    // The modified mark is set so the test can see it survive as INIT*.
    sm.set_state_property (sm.preset_state, StateIds::PRESET_MODIFIED, true, nullptr);

    EXPECT_FALSE (PresetActions::savePreset (sm, {"Blocked", "Ann", "", {}}));
    EXPECT_EQ (blocker.getChildFile ("keep.txt").loadFileAsString(), "old bytes");
    EXPECT_EQ (sm.get_preset_display_name (true), "INIT*");
    EXPECT_EQ (sm.get_preset_folder(), "Factory");
    // Only the blocking directory remains in the folder. This count ignores hidden files, so the
    // next check looks for dot files separately to catch a temporary left behind.
    EXPECT_EQ (sm.user_presets_folder.getNumberOfChildFiles (
                   juce::File::findFilesAndDirectories | juce::File::ignoreHiddenFiles, "*"),
               1);
    EXPECT_EQ (sm.user_presets_folder.findChildFiles (juce::File::findFiles, false, ".*").size(), 0);
    EXPECT_TRUE (PresetActions::readLastCreator (processor.root).isEmpty());

    // Names that clean to nothing or to a dot segment, or that hold a control character, are
    // refused, and none of them writes a file anywhere under the root.
    for (const auto* bad : {"..", ".", "", "\x01name"})
        EXPECT_FALSE (PresetActions::savePreset (sm, {bad, "", "", {}})) << bad;
    EXPECT_EQ (processor.root.findChildFiles (juce::File::findFiles, true, "*.vortell").size(), 0);
}

TEST_F (ActionsFixture, InitResetsThePresetScopeAsOneUndoStep)
{
    // A lane send and a slot's pitch mode are reset by the init. GLOBAL_MIX, also moved here,
    // survives it at 20.
    sm.set_parameter_value (pidx::laneSend (1, 0), 0.7f);
    sm.set_parameter_value (pidx::GLOBAL_MIX, 20.0f);
    sm.set_parameter_value (pidx::slot (0, pidx::FX_PITCH_HZ_MODE), 1.0f);
    sm.set_state_property (sm.preset_state, StateIds::PRESET_NAME, "Old", nullptr);
    sm.set_state_property (sm.preset_state, StateIds::PRESET_FOLDER, "User", nullptr);
    // copyState flushes host values into the tree, as the value tree state's timer would later, so
    // both the init and its undo step see current values.
    sm.apvts->copyState();

    PresetActions::initPreset (sm);
    sm.apvts->copyState();
    EXPECT_FLOAT_EQ (valueOf (sm, pidx::laneSend (1, 0)), param_defaults[pidx::laneSend (1, 0)]);
    EXPECT_FLOAT_EQ (valueOf (sm, pidx::slot (0, pidx::FX_PITCH_HZ_MODE)), 0.0f);
    EXPECT_FLOAT_EQ (valueOf (sm, pidx::GLOBAL_MIX), 20.0f);
    EXPECT_EQ (sm.get_preset_display_name (true), "INIT");
    EXPECT_EQ (sm.get_preset_folder(), "Factory");
    EXPECT_FALSE (sm.modified_flag.load());
    EXPECT_EQ (sm.undo_manager.getUndoDescription(), "Init Preset");

    // The lock stays held to the end of the test, covering the undo and the reads after it.
    const StateLock lock (&sm, true);
    sm.undo_manager.undo();
    EXPECT_FLOAT_EQ (valueOf (sm, pidx::laneSend (1, 0)), 0.7f);
    EXPECT_EQ (sm.get_preset_display_name (false), "Old");
}

TEST_F (ActionsFixture, ASaveThatWouldOutgrowWhatPresetsMayHoldFailsAndKeepsTheExistingFile)
{
    // Whatever the preset information holds travels on into a save (a load keeps only the preset's
    // own fields, so data set here stands in for a document grown large). The document may be as
    // large as the reader accepts, and not one byte larger.
    const juce::Identifier blob ("FOREIGN_DATA");
    const auto documentSizeWith = [this, &blob] (int length)
    {
        sm.set_state_property (sm.preset_state, blob, juce::String::repeatedString ("x", length), nullptr);
        return (int)PresetActions::buildPresetDocument (sm, {"Mine", "Ann", "", {}})->toString().getNumBytesAsUTF8();
    };
    // documentSizeWith stores a blob of the given length and returns the whole document's UTF-8
    // size, so subtracting 100000 leaves the fixed overhead. If the overhead were 3000 bytes, a
    // blob of kMaxBytes - 3000 would make the document exactly kMaxBytes.
    const auto base = documentSizeWith (100000) - 100000;
    const auto atLimit = (int)UntrustedXml::kMaxBytes - base;
    ASSERT_EQ (documentSizeWith (atLimit), (int)UntrustedXml::kMaxBytes);

    ASSERT_TRUE (PresetActions::savePreset (sm, {"Mine", "Ann", "", {}}));
    sm.set_state_property (sm.preset_state, blob, {}, nullptr);
    // Loading rebuilds the preset information from the preset's own fields only, so the blob is
    // gone.
    ASSERT_TRUE (sm.load_preset ("User", "Mine"));
    EXPECT_FALSE (sm.preset_state.hasProperty (blob));

    const auto mine = sm.user_presets_folder.getChildFile ("Mine.vortell");
    const auto before = mine.loadFileAsString();
    // The load laid the preset information out anew (its own fields in their own order), which moves
    // the written document's line breaks: the room left is measured again.
    const auto overLimit = (int)UntrustedXml::kMaxBytes + 1 - (documentSizeWith (100000) - 100000);
    // The document is now one byte past what the reader accepts, so the save must fail without
    // touching the existing file.
    ASSERT_EQ (documentSizeWith (overLimit), (int)UntrustedXml::kMaxBytes + 1);
    sm.set_state_property (sm.preset_state, StateIds::PRESET_MODIFIED, true, nullptr);
    EXPECT_FALSE (PresetActions::savePreset (sm, {"Mine", "Bob", "", {}})); // as long as "Ann"
    EXPECT_EQ (mine.loadFileAsString(), before);
    // The current preset keeps its name with the modified mark, and the creator recorded by the
    // earlier save stays unchanged.
    EXPECT_EQ (sm.get_preset_display_name (true), "Mine*");
    EXPECT_EQ (PresetActions::readLastCreator (processor.root), "Ann");
    EXPECT_EQ (sm.user_presets_folder.findChildFiles (juce::File::findFiles, false, ".*").size(), 0);
}
