/*
 * Checks StateManager::load_preset and load_preset_metadata against the preset tree laid out
 * before each test, together with PresetActions saves. A successful load applies only parameters
 * in the preset scope, and sets the preset name inside the load's undo step but the folder outside
 * it. A failed load changes no value and no name, but still marks the preset bar for redraw.
 * Presets copied in from elsewhere load through the file they were listed from. A name that
 * matches a file only once cleaned loads nothing, and malformed, oversized, foreign or special
 * files are refused.
 */
#include "StateTestSupport.h"
#include "state/PresetActions.h"
#include "support/FifoGuard.h"

#include <gtest/gtest.h>

#include <algorithm>

namespace
{
struct PresetFixture : ::testing::Test
{
    TestProcessor processor;
    StateManager& sm = *processor.manager;
    void SetUp() override { buildPresetTree (processor.root); }

    // Resolves a path relative to this test's preset root.
    juce::File file (const char* path) { return processor.root.getChildFile (path); }
};

/** Gives every parameter a value away from its default, reproducibly. */
void scramble (StateManager& sm, juce::int64 seed)
{
    // nextFloat gives [0, 1), so positions fall in [0.2, 0.8) and stay off both range ends; one
    // seed always yields the same positions.
    juce::Random random (seed);
    for (ParameterIndex i = 0; i < pidx::kNumParameters; ++i)
        sm.set_parameter_normalised (i, 0.2f + 0.6f * random.nextFloat());
}

std::vector<float> values (StateManager& sm)
{
    std::vector<float> v;
    // Values are gathered in index order, so two snapshots compare index by index.
    for (ParameterIndex i = 0; i < pidx::kNumParameters; ++i)
        v.push_back (valueOf (sm, i));
    return v;
}
} // namespace

TEST_F (PresetFixture, SaveResetLoadRestoresThePresetScopeAndNothingElse)
{
    for (const bool withEq : {false, true})
    {
        // Each pass chooses whether the output EQ belongs to a saved preset, then scrambles,
        // saves, scrambles with another seed and loads.
        ASSERT_TRUE (PresetActions::setIncludeOutputEq (processor.root, withEq));
        scramble (sm, 11);
        const auto saved = values (sm);
        ASSERT_TRUE (PresetActions::savePreset (sm, {"Round Trip", "me", "", {}}));

        scramble (sm, 12);
        const auto before = values (sm);
        ASSERT_TRUE (sm.load_preset ("User", "Round Trip"));

        int inScope = 0;
        for (ParameterIndex i = 0; i < pidx::kNumParameters; ++i)
        {
            // An in-scope parameter must read back its saved value. One outside the scope must
            // keep the value from the second scramble, which shows the load left it alone.
            const bool restored = StateManager::is_in_preset_scope (i, withEq);
            inScope += restored ? 1 : 0;
            EXPECT_FLOAT_EQ (valueOf (sm, i), restored ? saved[i] : before[i])
                << param_ids[i] << " eq=" << withEq;
        }
        // The scope covers 140 parameters without the EQ and 287 with it.
        EXPECT_EQ (inScope, withEq ? 287 : 140);
        EXPECT_EQ (sm.get_preset_display_name (false), "Round Trip");
        EXPECT_EQ (sm.get_preset_folder(), "User");
    }
}

TEST_F (PresetFixture, FailedLoadsChangeNothingButRedrawThePresetBar)
{
    // The name refers to an external entity backed by an endless device. The load must fail
    // instead of expanding it.
    file ("User/bomb.vortell")
        .replaceWithText (
            R"(<!DOCTYPE s [<!ENTITY a SYSTEM "/dev/zero">]><STATE><PRESET PRESET_NAME="&a;"/></STATE>)");
    file ("User/x.vortell").createDirectory();
    {
        // A file of about ten megabytes that the load must refuse.
        juce::FileOutputStream big (file ("User/big.vortell"));
        big.writeText ("<STATE><PRESET PRESET_NAME=\"", false, false, nullptr);
        big.writeRepeatedByte ('x', 10 * 1024 * 1024);
        big.writeText ("\"/></STATE>", false, false, nullptr);
    }
    // This file sits in the root, outside User, so only a name or folder that climbs out could
    // reach it.
    file ("outside.vortell").replaceWithText ("<STATE><PRESET PRESET_NAME=\"outside\"/></STATE>");
    // Another program's preset: no STATE tree, so nothing applies and it must not become current.
    file ("User/Foreign.vortell")
        .replaceWithText (R"(<OTHER_PRESET><PRESET PRESET_NAME="Foreign"/></OTHER_PRESET>)");
    // STATE trees that set no parameter: loading them would only rename the current sound.
    file ("User/Empty.vortell").replaceWithText ("<STATE/>");
    file ("User/OnlyMetadata.vortell")
        .replaceWithText (R"(<STATE><PRESET PRESET_NAME="OnlyMetadata"/><METADATA creator="Jo"/></STATE>)");
    // None of its entries gives the load a value to apply, so, like the empty and metadata-only
    // files, it would only rename the current sound and is refused.
    file ("User/NoUsableValue.vortell")
        .replaceWithText (R"(<STATE><PARAMETERS><PARAM id="FX_A_DRYWET" value="abc"/>)"
                          R"(<PARAM id="GLOBAL_MIX" value="10"/></PARAMETERS>)"
                          R"(<PROPERTIES LANE_1_OUT_EQ_1_ON="0" TD_SENSITIVITY_A="5"/></STATE>)");

    // A lane send is moved off its default, so any unwanted reset or partial load would show in
    // the snapshot.
    sm.set_parameter_value (pidx::laneSend (1, 0), 0.3f);
    const auto before = values (sm);
    const char* names[] = {"missing", "bomb", "x", "big", "..", ".", "~x", "a/b", "Foreign", "Empty",
                           "OnlyMetadata", "NoUsableValue", "../outside", "../../etc/passwd"};
    for (const auto* name : names)
    {
        // The redraw flag is lowered before each attempt, so each failure must raise it again.
        sm.preset_display_dirty = false;
        EXPECT_FALSE (sm.load_preset ("User", name)) << name;
        EXPECT_TRUE (sm.preset_display_dirty.load()) << name;
        // After every failure the current preset stays INIT in Factory.
        EXPECT_EQ (sm.get_preset_display_name (false), "INIT") << name;
        EXPECT_EQ (sm.get_preset_folder(), "Factory") << name;
    }
    EXPECT_EQ (values (sm), before);
    // A folder that climbs out of the root is refused too, even though the file exists there.
    EXPECT_FALSE (sm.load_preset ("..", "outside"));
}

TEST_F (PresetFixture, EmptyFolderPathLoadsFromUserAndIsKeptAsGiven)
{
    // An empty folder reads from User but is stored as empty rather than rewritten to User.
    ASSERT_TRUE (sm.load_preset ("", "u1"));
    EXPECT_EQ (sm.get_preset_folder(), "");
    EXPECT_EQ (sm.get_preset_display_name (false), "u1");

    ASSERT_TRUE (sm.load_preset ("Factory/Drums", "Kick"));
    EXPECT_EQ (sm.get_preset_folder(), "Factory/Drums");
}

TEST_F (PresetFixture, ThePresetNameChangeIsPartOfTheLoadStepButTheFolderIsNot)
{
    // Undo reverts the name the load set. The folder property, set outside the undo step, remains.
    ASSERT_TRUE (sm.load_preset ("Factory", "A"));
    {
        const StateLock lock (&sm, true);
        sm.undo_manager.undo();
    }
    EXPECT_EQ (sm.get_preset_display_name (false), "INIT");
    EXPECT_TRUE (sm.preset_state.hasProperty (StateIds::PRESET_FOLDER))
        << "the folder was set outside the step";
}

TEST_F (PresetFixture, TheDisplayNameShowsTheModifiedMarkOnlyWhenAsked)
{
    EXPECT_EQ (sm.get_preset_display_name (true), "INIT");
    // The mark is set with no undo manager, so only the modified flag changes.
    sm.set_state_property (sm.preset_state, StateIds::PRESET_MODIFIED, true, nullptr);
    EXPECT_EQ (sm.get_preset_display_name (true), "INIT*");
    EXPECT_EQ (sm.get_preset_display_name (false), "INIT");
}

TEST_F (PresetFixture, AFolderFromAProjectStateOutsideTheRootReadsAsFactory)
{
    auto xml = juce::parseXML (R"(<STATE><PRESET PRESET_NAME="X" PRESET_FOLDER="../../etc"/></STATE>)");
    // A project state naming a folder that climbs out of the root is read back as Factory.
    sm.load_state (xml.get(), false);
    EXPECT_EQ (sm.get_preset_folder(), "Factory");
}

// Text editors elsewhere may save a preset as UTF-8 with a byte-order mark in front.
TEST_F (PresetFixture, APresetAndItsMetadataAreReadPastAByteOrderMark)
{
    // The same file is written without and with a UTF-8 byte-order mark, and both must load the
    // parameter and the metadata.
    for (const auto& mark : {juce::String(), juce::String::fromUTF8 ("\xef\xbb\xbf")})
    {
        SCOPED_TRACE (mark.isEmpty() ? "without" : "with");
        // Setting the dry/wet to 50 before each pass means 22 can only come from the load.
        sm.set_parameter_value (pidx::slot (0, pidx::FX_DRYWET), 50.0f);
        const auto text = mark + R"(<?xml version="1.0" encoding="UTF-8"?>)"
                                 R"(<STATE><PARAMETERS><PARAM id="FX_A_DRYWET" value="22"/></PARAMETERS>)"
                                 R"(<PRESET PRESET_NAME="Marked"/><METADATA creator="Jo" tags="Dark"/></STATE>)";
        ASSERT_TRUE (file ("User/Marked.vortell").replaceWithData (text.toRawUTF8(), text.getNumBytesAsUTF8()));

        EXPECT_TRUE (sm.load_preset ("User", "Marked"));
        EXPECT_FLOAT_EQ (valueOf (sm, pidx::slot (0, pidx::FX_DRYWET)), 22.0f);
        const auto metadata = sm.load_preset_metadata ("User", "Marked");
        EXPECT_EQ (metadata.creator, "Jo");
        EXPECT_EQ (metadata.tags, juce::StringArray ("Dark"));
    }
}

TEST_F (PresetFixture, MetadataIsReadFromTheFirstMetadataChild)
{
    // The lowercase tag still counts as the metadata element and comes first, so the second
    // element's creator is ignored. The creator is trimmed, Description in a different letter case
    // is not read, and tags are split on commas with blanks dropped.
    file ("User/meta.vortell")
        .replaceWithText (R"(<STATE><metadata creator="  Jo " Description="no" tags=" ,Dark, ,Punchy ,,"/>)"
                          R"(<METADATA creator="second"/></STATE>)");
    const auto metadata = sm.load_preset_metadata ("User", "meta");
    EXPECT_EQ (metadata.name, "meta");
    EXPECT_EQ (metadata.creator, "Jo");
    EXPECT_EQ (metadata.description, "");
    EXPECT_EQ (metadata.tags, juce::StringArray ({"Dark", "Punchy"}));

    // A missing preset still returns its own name, with every other field empty.
    const auto missing = sm.load_preset_metadata ("User", "nothing");
    EXPECT_EQ (missing.name, "nothing");
    EXPECT_TRUE (missing.creator.isEmpty() && missing.tags.isEmpty());
}

// The attribute that JUCE's value trees decode as binary data of a declared size: "-1." aborted
// the host when such a preset was clicked, wherever in the file it stood.
TEST_F (PresetFixture, APresetWithBase64AttributesLoadsWithoutThem)
{
    file ("User/Binary.vortell")
        .replaceWithText (
            R"(<STATE><PARAMETERS><PARAM id="FX_A_DRYWET" value="22" base64:x="-1."/></PARAMETERS>)"
            R"(<PRESET PRESET_NAME="Binary" base64:x="-1."/>)"
            R"(<METADATA creator="Jo" base64:x="-1." base64:creator="-1."/></STATE>)");
    // The load must succeed and drop every base64: attribute, whether it sits on a parameter, the
    // preset or the metadata.
    EXPECT_NO_THROW (EXPECT_TRUE (sm.load_preset ("User", "Binary")));
    EXPECT_FLOAT_EQ (valueOf (sm, pidx::slot (0, pidx::FX_DRYWET)), 22.0f);
    EXPECT_EQ (sm.get_preset_display_name (false), "Binary");
    // Only the name and folder remain on the preset tree.
    EXPECT_EQ (sm.preset_state.getNumProperties(), 2) << "name and folder, nothing else";
    EXPECT_NO_THROW (EXPECT_EQ (sm.load_preset_metadata ("User", "Binary").creator, "Jo"));
}

TEST_F (PresetFixture, AListedPresetLoadsTheFileItWasListedFromWhateverItsNameHolds)
{
    // Copied in from elsewhere: names a save would have cleaned, and an extension in capitals.
    writeOutsidePresets (sm.user_presets_folder);
    const auto listed = sm.list_preset_files ("User");
    for (const auto& preset : outsidePresets())
    {
        SCOPED_TRACE (preset.listedName);
        const auto entry =
            std::find_if (listed.begin(), listed.end(),
                          [&preset] (const ListedPreset& p) { return p.name == preset.listedName; });
        ASSERT_NE (entry, listed.end());
        // The listed file is passed along, so the load opens that file instead of deriving one
        // from the name.
        ASSERT_TRUE (sm.load_preset ("User", entry->name, entry->file));
        EXPECT_FLOAT_EQ (valueOf (sm, outsidePresetParameter()), preset.dryWet);
        EXPECT_EQ (sm.get_preset_display_name (false), preset.listedName);
        // Each outside preset records its dry/wet value as its creator, which ties the metadata to
        // the same file.
        EXPECT_EQ (sm.load_preset_metadata ("User", entry->name, entry->file).creator,
                   juce::String (preset.dryWet));
    }

    // A name with no file of its own spelling is still the file a save of that name writes.
    ASSERT_TRUE (PresetActions::savePreset (sm, {"Bass: Deep", "Ann", "", {}}));
    sm.set_parameter_value (outsidePresetParameter(), 0.0f);
    EXPECT_TRUE (sm.load_preset ("User", "Bass: Deep"));
    EXPECT_FLOAT_EQ (valueOf (sm, outsidePresetParameter()), 66.0f);
    EXPECT_EQ (sm.load_preset_metadata ("User", "Bass: Deep").creator, "Ann");
}

TEST_F (PresetFixture, AStaleNameLoadsNothingRatherThanTheFileItsNameWouldBeCleanedInto)
{
    writeOutsidePresets (sm.user_presets_folder);
    const auto listed = sm.list_preset_files ("User");
    const auto sharp = std::find_if (listed.begin(), listed.end(),
                                     [] (const ListedPreset& p) { return p.name == "C# minor"; });
    ASSERT_NE (sharp, listed.end());
    // Deleting the listed file leaves C minor.vortell, which belongs to another preset.
    sharp->file.deleteFile();

    // "C# minor" would be saved as "C minor.vortell", but that file is the preset "C minor".
    sm.set_parameter_value (outsidePresetParameter(), 0.0f);
    const auto before = values (sm);
    EXPECT_FALSE (sm.load_preset ("User", sharp->name, sharp->file)); // a list made before it went
    EXPECT_FALSE (sm.load_preset ("User", "C# minor"));               // a favourite, a project's name
    EXPECT_EQ (values (sm), before);
    EXPECT_EQ (sm.get_preset_display_name (false), "INIT");
    EXPECT_EQ (sm.get_preset_folder(), "Factory");
    EXPECT_EQ (sm.load_preset_metadata ("User", "C# minor").creator, "");
    EXPECT_EQ (sm.load_preset_metadata ("User", sharp->name, sharp->file).creator, "");

    // Saved by the plug-in under that name, the cleaned file records it, and the name loads it.
    sm.set_parameter_value (outsidePresetParameter(), 77.0f);
    // A save under this name writes the cleaned file with the full name recorded inside, so
    // loading by that name now succeeds.
    ASSERT_TRUE (PresetActions::savePreset (sm, {"C# minor", "Ann", "", {}}));
    sm.set_parameter_value (outsidePresetParameter(), 0.0f);
    EXPECT_TRUE (sm.load_preset ("User", "C# minor"));
    EXPECT_FLOAT_EQ (valueOf (sm, outsidePresetParameter()), 77.0f);
    EXPECT_EQ (sm.load_preset_metadata ("User", "C# minor").creator, "Ann");
}

TEST_F (PresetFixture, AFifoInAPresetFolderIsNeitherListedNorOpened)
{
    // A named pipe sits at a preset path: listing must skip it, and opening it must not wait for a
    // writer.
    FifoGuard fifo (file ("User/Beta.vortell"));
    ASSERT_TRUE (fifo.wasCreated());
    EXPECT_FALSE (sm.list_presets ("User").contains ("Beta"));
    EXPECT_FALSE (sm.load_preset ("User", "Beta"));
    EXPECT_EQ (sm.load_preset_metadata ("User", "Beta").creator, "");
    // No reader blocked on the pipe during listing, loading or the metadata read.
    EXPECT_FALSE (fifo.blockedSomeone());
}
