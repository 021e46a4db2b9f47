/*
 * Tests StateManager::load_state on XML text, for both project states and presets. The fixture
 * parses the text and passes the element along with the isPreset flag. setSaveEqToPreset writes
 * the settings file that decides whether a preset may change the per-lane output EQ. The cases fix
 * the rules a load keeps: a preset changes only parameters in its scope, and an entry missing from
 * the document or without a finite leading number leaves its parameter alone. Only the plug-in's
 * own elements, attributes and numeric values are kept, and base64-named attributes are ignored.
 * The PRESET element replaces the preset information, older output-EQ properties are migrated into
 * bands one and eight, and the tests also check what a load does to undo history.
 */
#include "StateTestSupport.h"

#include <gtest/gtest.h>

namespace
{
struct LoadFixture : ::testing::Test
{
    TestProcessor processor;
    StateManager& sm = *processor.manager;

    // Returns false both for text that is not well-formed XML, which also fails the test through
    // EXPECT_NE and never reaches load_state, and for an element load_state rejects.
    bool load (const juce::String& text, bool isPreset)
    {
        auto xml = juce::parseXML (text);
        EXPECT_NE (xml, nullptr) << text;
        return xml != nullptr && sm.load_state (xml.get(), isPreset);
    }

    // Overwrites settings.xml under the test root. Later loads follow the flag written here, which
    // the output-EQ tests depend on.
    void setSaveEqToPreset (bool on)
    {
        processor.root.getChildFile ("settings.xml")
            .replaceWithText (juce::String ("<Settings saveEqToPreset=\"") + (on ? "1" : "0") + "\"/>");
    }
};

// laneBand takes a lane and a band, both counted from one, and a field. Judged by the tests, field
// 0 is the band's on switch, 1 its type and 2 its frequency.
const auto eqOn = pidx::laneBand (1, 1, 0); // LANE_1_OUT_EQ_1_ON
const auto sens = pidx::TD_SENSITIVITY_A;
// The first FX slot's pitch Hz mode, written as the property FX_A_PITCH_HZ_MODE in the documents
// below. Slot 1 is FX_B.
const auto hzMode = pidx::slot (0, pidx::FX_PITCH_HZ_MODE);
} // namespace

TEST_F (LoadFixture, APresetChangesOnlyItsScope)
{
    ASSERT_EQ (param_ids[eqOn], "LANE_1_OUT_EQ_1_ON");
    setSaveEqToPreset (false);
    load (R"(<STATE><PARAMETERS>
               <PARAM id="TD_THRESHOLD_A" value="-30"/><PARAM id="LANE_1_FX_A" value="0.75"/>
               <PARAM id="GLOBAL_MIX" value="10"/></PARAMETERS>
             <PROPERTIES TD_SENSITIVITY_A="5" FX_A_PITCH_HZ_MODE="1" LANE_1_OUT_EQ_1_ON="0"/></STATE>)",
          true);

    // The lane send and the FX mode are in a preset's scope and are applied. The threshold, the
    // global mix and the sensitivity are not, so they keep their defaults even though the document
    // lists them.
    EXPECT_FLOAT_EQ (valueOf (sm, pidx::laneSend (1, 0)), 0.75f);
    EXPECT_FLOAT_EQ (valueOf (sm, hzMode), 1.0f);
    EXPECT_FLOAT_EQ (valueOf (sm, pidx::TD_THRESHOLD_A), param_defaults[pidx::TD_THRESHOLD_A]);
    EXPECT_FLOAT_EQ (valueOf (sm, pidx::GLOBAL_MIX), param_defaults[pidx::GLOBAL_MIX]);
    EXPECT_FLOAT_EQ (valueOf (sm, sens), param_defaults[sens]);
    EXPECT_FLOAT_EQ (valueOf (sm, eqOn), param_defaults[eqOn]) << "output EQ stays without saveEqToPreset";
}

TEST_F (LoadFixture, SaveEqToPresetBringsTheOutputEqIntoScopeButMissingEntriesStayAlone)
{
    setSaveEqToPreset (true);
    // Set beforehand, so that its survival shows a preset missing an entry leaves the parameter as
    // it was instead of resetting it to its default.
    sm.set_parameter_value (pidx::laneSend (2, 1), 0.4f);
    load (R"(<STATE><PROPERTIES LANE_1_OUT_EQ_1_ON="0"/></STATE>)", true);
    EXPECT_FLOAT_EQ (valueOf (sm, eqOn), 0.0f);
    // With saveEqToPreset on, lane 1 band 1 takes the preset's 0. Lane 2 band 1 is absent from the
    // preset and stays at its default.
    EXPECT_FLOAT_EQ (valueOf (sm, pidx::laneBand (2, 1, 0)), param_defaults[pidx::laneBand (2, 1, 0)]);
    EXPECT_FLOAT_EQ (valueOf (sm, pidx::laneSend (2, 1)), 0.4f) << "a preset lacking a parameter keeps it";
}

TEST_F (LoadFixture, EntriesWithoutAUsableValueLeaveTheirParameterAlone)
{
    struct Case
    {
        const char* entry;
        bool isPreset;
    };
    // Each document must leave the value set before it. The cases cover a missing value, an empty
    // one, a non-finite one, one beyond float range, exponents too long to convert, and text that
    // starts with no number.
    const Case cases[] = {
        {R"(<PARAM id="LANE_1_FX_A"/>)", false},
        {R"(<PARAM id="LANE_1_FX_A"/>)", true},
        {R"(<PARAM id="LANE_1_FX_A" value=""/>)", true},
        {R"(<PARAM id="LANE_1_FX_A" value="nan"/>)", false},
        {R"(<PARAM id="LANE_1_FX_A" value="inf"/>)", true},
        {R"(<PARAM id="LANE_1_FX_A" value="1e400"/>)", false},
        // Found by fuzzing project states: JUCE's conversion overflowed an int on these exponents.
        {R"(<PARAM id="LANE_1_FX_A" value="1e99999999999"/>)", false},
        {R"(<PARAM id="LANE_1_FX_A" value="5E-000000000012345678901"/>)", true},
        // JUCE reads text that starts with no number as 0.
        {R"(<PARAM id="LANE_1_FX_A" value="abc"/>)", false},
        {R"(<PARAM id="LANE_1_FX_A" value=" x0.5"/>)", true},
        {R"(<PARAM id="LANE_1_FX_A" value="-"/>)", false},
        {R"(<PARAM id="LANE_1_FX_A" value=".e1"/>)", true},
    };
    for (const auto& c : cases)
    {
        // Reset before each case, so a case passes only by leaving this value untouched.
        sm.set_parameter_value (pidx::laneSend (1, 0), 0.3f);
        load (juce::String ("<STATE><PARAMETERS>") + c.entry + "</PARAMETERS></STATE>", c.isPreset);
        EXPECT_FLOAT_EQ (valueOf (sm, pidx::laneSend (1, 0)), 0.3f) << c.entry << " preset=" << c.isPreset;
    }

    // The same rules hold for stored properties: a bare sign, or an exponent with no digits before
    // it, is not a number.
    for (const auto* bad : {"nan", "-inf", "1e300", "", "2e+99999999999", "abc", "+", "e5"})
    {
        sm.set_parameter_value (sens, 12.0f);
        load (juce::String ("<STATE><PROPERTIES TD_SENSITIVITY_A=\"") + bad + "\"/></STATE>", false);
        EXPECT_FLOAT_EQ (valueOf (sm, sens), 12.0f) << bad;
    }
}

TEST_F (LoadFixture, TextIsReadAsTheNumberItStartsWith)
{
    // The cases run in order with no reset. "abc" and "dB -5" start with no number, so they expect
    // -3.0: the value left by the previous case, "-.3e1", is kept.
    const std::pair<const char*, float> cases[] = {
        {"-12abc", -12.0f}, {" -7 dB", -7.0f}, {"+3", 3.0f},
        {"-.3e1", -3.0f},   {"abc", -3.0f},    {"dB -5", -3.0f},
    };
    for (const auto& [text, expected] : cases)
    {
        // The same text goes into a host parameter and a stored property, so both paths must read
        // it alike.
        load (juce::String (R"(<STATE><PARAMETERS><PARAM id="TD_THRESHOLD_A" value=")") + text +
                  R"("/></PARAMETERS><PROPERTIES TD_SENSITIVITY_A=")" + text + R"("/></STATE>)",
              false);
        EXPECT_FLOAT_EQ (valueOf (sm, pidx::TD_THRESHOLD_A), expected) << text;
        EXPECT_FLOAT_EQ (valueOf (sm, sens), expected) << text;
    }
}

TEST_F (LoadFixture, StoredValuesAreKeptAsNumbersAndAreNotLimited)
{
    // The values are stored as doubles and not clamped to any range. 1e30 is still finite as a
    // float, below its maximum of about 3.4e38.
    load (R"(<STATE><PROPERTIES TD_SENSITIVITY_A="150.50" TD_HOLD_A="1e30"/></STATE>)", false);
    EXPECT_TRUE (sm.properties_tree[juce::Identifier ("TD_SENSITIVITY_A")].isDouble());
    EXPECT_FLOAT_EQ (valueOf (sm, sens), 150.5f);
    EXPECT_FLOAT_EQ (valueOf (sm, pidx::TD_HOLD_A), 1.0e30f);
}

// A preset or project state from elsewhere is taken in the form the plug-in writes, so whatever it
// writes next is no larger than its own: what grows when written back escaped (text after a
// number, names of others) is not kept.
TEST_F (LoadFixture, ALoadKeepsOnlyThePlugInsOwnElementsAttributesAndNumbers)
{
    for (const bool isPreset : {false, true})
    {
        SCOPED_TRACE (isPreset ? "preset" : "project");
        // The document mixes in foreign attributes and elements, a value followed by escaped text,
        // and an unknown property. The load must still succeed.
        ASSERT_TRUE (load (R"(<STATE FOREIGN="1"><PARAMETERS FOREIGN="1">
                                <PARAM id="LANE_1_FX_A" value="0.25&gt;&gt;" FOREIGN="&#233;&#233;"/>
                                <FOREIGN id="NOT_A_PARAMETER" value="1">"""</FOREIGN></PARAMETERS>
                              <PROPERTIES FX_A_PITCH_HZ_MODE="1&#233;&#233;" NOT_A_PARAMETER="2"/>
                              <PRESET PRESET_NAME="Kick" PRESET_MODIFIED="1&gt;" FOREIGN="x"/>
                              <OTHER/></STATE>)",
                           isPreset));

        // "0.25>>" is read as 0.25, and "1" followed by two escaped characters is read as 1.
        EXPECT_FLOAT_EQ (valueOf (sm, pidx::laneSend (1, 0)), 0.25f);
        EXPECT_FLOAT_EQ (valueOf (sm, hzMode), 1.0f);

        const auto parameters = sm.apvts->copyState();
        // The tree holds one PARAM child per host parameter, each with only an id and a value, and
        // the value is kept as a number rather than as text.
        EXPECT_EQ (parameters.getNumChildren(), 158);
        EXPECT_EQ (parameters.getNumProperties(), 0);
        for (const auto& child : parameters)
        {
            EXPECT_EQ (child.getType().toString(), "PARAM");
            EXPECT_EQ (child.getNumProperties(), 2) << child["id"].toString();
            EXPECT_FALSE (child["value"].isString()) << child["id"].toString();
        }

        // Only the 206 known properties remain, each stored as a double. NOT_A_PARAMETER is
        // dropped.
        EXPECT_EQ (sm.properties_tree.getNumProperties(), 206);
        for (int i = 0; i < sm.properties_tree.getNumProperties(); ++i)
            EXPECT_TRUE (sm.properties_tree[sm.properties_tree.getPropertyName (i)].isDouble());

        // Only the name and the modified mark are kept. "1>" becomes a boolean true, and FOREIGN
        // is dropped.
        EXPECT_EQ (sm.preset_state.getNumProperties(), 2);
        EXPECT_EQ (sm.preset_state[StateIds::PRESET_NAME].toString(), "Kick");
        EXPECT_TRUE (sm.preset_state[StateIds::PRESET_MODIFIED].isBool());
        EXPECT_TRUE ((bool)sm.preset_state[StateIds::PRESET_MODIFIED]);
    }
}

TEST_F (LoadFixture, APresetNameOrFolderLongerThanAnyThePlugInGivesIsNotKept)
{
    // A 4096-character name is kept. The folder, "User/" followed by the same 4096 characters, is
    // dropped entirely rather than cut short.
    const auto longest = juce::String::repeatedString ("d", 4096);
    load ("<STATE><PRESET PRESET_NAME=\"" + longest + "\" PRESET_FOLDER=\"User/" + longest + "\"/></STATE>",
          false);
    EXPECT_EQ (sm.preset_state[StateIds::PRESET_NAME].toString(), longest);
    EXPECT_FALSE (sm.preset_state.hasProperty (StateIds::PRESET_FOLDER));
}

// JUCE's value trees read an attribute named "base64:..." as binary data of the size its text
// declares: "-1." threw std::bad_alloc out of the load, and a 20-byte one became 1.5 MB of zeros
// written into every later state. The plug-in writes no binary data, so no such attribute is read.
TEST_F (LoadFixture, Base64AttributesAreNeitherDecodedNorKept)
{
    // Base64-named attributes appear at every level, some named after real parameters or preset
    // fields. None may be decoded, and none may stand in for the plain attribute.
    const auto document =
        R"(<STATE base64:x="-1."><PARAMETERS base64:x="-1.">
             <PARAM id="LANE_1_FX_A" value="0.25" base64:x="-1."/>
             <PARAM id="LANE_1_FX_B" base64:value="1500000."/></PARAMETERS>
           <PROPERTIES FX_A_PITCH_HZ_MODE="1" base64:FX_B_PITCH_HZ_MODE="-1." base64:x="1500000."/>
           <PRESET PRESET_NAME="Kick" base64:x="-1." base64:PRESET_FOLDER="1500000."/>
           <METADATA creator="Jo" base64:x="-1."/></STATE>)";
    for (const bool isPreset : {false, true})
    {
        SCOPED_TRACE (isPreset ? "preset" : "project");
        // Set to 0.5 so it shows that LANE_1_FX_B, given only a base64 value, keeps its earlier
        // value.
        sm.set_parameter_value (pidx::laneSend (1, 1), 0.5f);
        // EXPECT_NO_THROW catches any exception escaping the load, such as std::bad_alloc.
        EXPECT_NO_THROW (EXPECT_TRUE (load (document, isPreset)));
        EXPECT_FLOAT_EQ (valueOf (sm, pidx::laneSend (1, 0)), 0.25f);
        EXPECT_FLOAT_EQ (valueOf (sm, pidx::laneSend (1, 1)), 0.5f);
        EXPECT_FLOAT_EQ (valueOf (sm, hzMode), 1.0f);
        const auto hzModeB = pidx::slot (1, pidx::FX_PITCH_HZ_MODE);
        EXPECT_FLOAT_EQ (valueOf (sm, hzModeB), param_defaults[hzModeB]);
        // base64:PRESET_FOLDER is not taken as the folder, so only the name remains.
        EXPECT_EQ (sm.preset_state.getNumProperties(), 1);
        EXPECT_EQ (sm.preset_state[StateIds::PRESET_NAME].toString(), "Kick");
    }
}

TEST_F (LoadFixture, AProjectWithoutParametersKeepsHostValuesAndUndoHistory)
{
    // Two edits give the load earlier history that must survive.
    sm.set_parameter_value (pidx::TD_THRESHOLD_A, -40.0f);
    sm.set_parameter_value (sens, 77.0f);
    ASSERT_TRUE (sm.undo_manager.canUndo());
    load (R"(<state><PROPERTIES TD_SENSITIVITY_A="20"/></state>)", false); // any case of the root name
    EXPECT_FLOAT_EQ (valueOf (sm, pidx::TD_THRESHOLD_A), -40.0f);
    EXPECT_FLOAT_EQ (valueOf (sm, sens), 20.0f);
    // The load is added as one undoable step on top of the earlier history.
    EXPECT_EQ (sm.undo_manager.getUndoDescription(), "Load State");

    const StateLock lock (&sm, true);
    // Undoing the load brings the sensitivity back to 77, and the earlier threshold edit is still
    // there to undo.
    sm.undo_manager.undo();
    EXPECT_FLOAT_EQ (valueOf (sm, sens), 77.0f);
    EXPECT_TRUE (sm.undo_manager.canUndo()) << "the earlier history survives";
}

TEST_F (LoadFixture, AProjectParametersTreeMissingSomeHostParametersLeavesThem)
{
    // TD_THRESHOLD_B is absent from the PARAMETERS tree below, so it must keep -40.
    sm.set_parameter_value (pidx::TD_THRESHOLD_B, -40.0f);
    load (R"(<STATE><PARAMETERS><PARAM id="TD_THRESHOLD_A" value="-20"/></PARAMETERS>
             <PRESET PRESET_NAME="INIT"/></STATE>)",
          false);
    EXPECT_FLOAT_EQ (valueOf (sm, pidx::TD_THRESHOLD_A), -20.0f);
    EXPECT_FLOAT_EQ (valueOf (sm, pidx::TD_THRESHOLD_B), -40.0f);
    // Unlike a properties-only project, a project with a PARAMETERS tree leaves no undo history,
    // not even for the edit made just before it.
    EXPECT_FALSE (sm.undo_manager.canUndo());
}

TEST_F (LoadFixture, ThePresetElementReplacesThePresetInformation)
{
    EXPECT_TRUE (load (
        R"(<STATE><PRESET PRESET_NAME="Kick" PRESET_FOLDER="Factory" PRESET_MODIFIED="0"/></STATE>)", false));
    EXPECT_EQ (sm.preset_state[StateIds::PRESET_NAME].toString(), "Kick");
    EXPECT_EQ (sm.preset_state[StateIds::PRESET_FOLDER].toString(), "Factory");
    // PRESET_MODIFIED="0" clears the modified flag, along with setting the name and the folder.
    EXPECT_FALSE (sm.modified_flag.load());

    // A state with no PRESET element leaves the preset information empty.
    EXPECT_TRUE (load ("<STATE/>", false));
    EXPECT_EQ (sm.preset_state.getNumProperties(), 0);
}

TEST_F (LoadFixture, OtherRootsAndNullAreIgnored)
{
    // The history is cleared and the modified flag raised first, so a rejected document shows by
    // changing neither.
    sm.undo_manager.clearUndoHistory();
    sm.modified_flag = true;
    // A root not named STATE (in any letter case, as the lowercase root in the project test shows)
    // is rejected in both modes, and so is null.
    EXPECT_FALSE (load (R"(<PRESETX><PROPERTIES TD_SENSITIVITY_A="5"/></PRESETX>)", false));
    EXPECT_FALSE (load (R"(<PRESETX><PROPERTIES TD_SENSITIVITY_A="5"/></PRESETX>)", true));
    EXPECT_FALSE (sm.load_state (nullptr, false));
    EXPECT_FLOAT_EQ (valueOf (sm, sens), param_defaults[sens]);
    EXPECT_TRUE (sm.modified_flag.load());
    // The name stays INIT, the one a fresh processor starts with.
    EXPECT_EQ (sm.preset_state[StateIds::PRESET_NAME].toString(), "INIT");
}

TEST_F (LoadFixture, TheSamePresetTwiceLeavesNoUndoHistory)
{
    const auto preset = R"(<STATE><PARAMETERS><PARAM id="LANE_1_FX_A" value="0.5"/></PARAMETERS>
                           <PROPERTIES FX_A_PITCH_HZ_MODE="1"/><PRESET PRESET_NAME="P"/></STATE>)";
    load (preset, true);
    load (preset, true);
    // Neither load of the identical preset leaves anything to undo.
    EXPECT_FALSE (sm.undo_manager.canUndo());
}

TEST_F (LoadFixture, OlderEqLayoutIsMigratedIntoBandsOneAndEight)
{
    // The A-lane lowcut switch and frequency map to lane 1 band 1, and the B highcut Q maps to
    // lane 2 band 8. The output EQ switch and the band 1 and band 8 types are set on all three
    // lanes.
    load (
        R"(<STATE><PROPERTIES TD_OUT_EQ_LOWCUT_A="1" TD_OUT_EQ_LOWCUT_FREQ_A="80" TD_OUT_EQ_HIGHCUT_Q_B="2.5"/></STATE>)",
        false);
    for (int lane = 1; lane <= 3; ++lane)
    {
        EXPECT_FLOAT_EQ (valueOf (sm, pidx::lane (lane, pidx::LANE_OUT_EQ_ENABLE)), 1.0f) << lane;
        EXPECT_FLOAT_EQ (valueOf (sm, pidx::laneBand (lane, 1, 1)), (float)EqBandType::lowCut) << lane;
        EXPECT_FLOAT_EQ (valueOf (sm, pidx::laneBand (lane, 8, 1)), (float)EqBandType::highCut) << lane;
    }
    EXPECT_FLOAT_EQ (valueOf (sm, pidx::laneBand (1, 1, 0)), 1.0f);
    EXPECT_FLOAT_EQ (valueOf (sm, pidx::laneBand (1, 1, 2)), 80.0f);
    // The migrated Q is checked through the mirror under its new id.
    EXPECT_FLOAT_EQ (sm.state_values.at ("LANE_2_OUT_EQ_8_Q").load(), 2.5f);
    const auto untouched = pidx::laneBand (3, 1, 2);
    EXPECT_FLOAT_EQ (valueOf (sm, untouched), param_defaults[untouched]);
}

TEST_F (LoadFixture, TreesNotInTheOlderLayoutAreNotMigrated)
{
    // Neither tree is migrated. The first also holds a property of the current layout, and the
    // second holds only B-lane lowcut entries.
    const char* trees[] = {
        R"(<STATE><PROPERTIES TD_OUT_EQ_LOWCUT_A="1" TD_OUT_EQ_LOWCUT_FREQ_A="80" LANE_1_OUT_EQ_1_ON="1"/></STATE>)",
        R"(<STATE><PROPERTIES TD_OUT_EQ_LOWCUT_B="1" TD_OUT_EQ_LOWCUT_FREQ_B="80"/></STATE>)",
    };
    for (const auto* tree : trees)
    {
        load (tree, false);
        // A migration would switch on lane 1's output EQ and set lane 2 band 1's frequency to 80.
        // Both stay at their defaults.
        EXPECT_FLOAT_EQ (valueOf (sm, pidx::lane (1, pidx::LANE_OUT_EQ_ENABLE)),
                         param_defaults[pidx::lane (1, pidx::LANE_OUT_EQ_ENABLE)]);
        EXPECT_FLOAT_EQ (valueOf (sm, pidx::laneBand (2, 1, 2)), param_defaults[pidx::laneBand (2, 1, 2)]);
    }
}

TEST_F (LoadFixture, AMigratedPresetWithoutSaveEqChangesNoOutputEq)
{
    setSaveEqToPreset (false);
    // The older properties would migrate into the output EQ, but a preset loaded with
    // saveEqToPreset off leaves the output EQ at its defaults.
    load (R"(<STATE><PROPERTIES TD_OUT_EQ_LOWCUT_A="1" TD_OUT_EQ_LOWCUT_FREQ_A="80"/></STATE>)", true);
    EXPECT_FLOAT_EQ (valueOf (sm, pidx::lane (1, pidx::LANE_OUT_EQ_ENABLE)),
                     param_defaults[pidx::lane (1, pidx::LANE_OUT_EQ_ENABLE)]);
    EXPECT_FLOAT_EQ (valueOf (sm, pidx::laneBand (1, 1, 2)), param_defaults[pidx::laneBand (1, 1, 2)]);
}
