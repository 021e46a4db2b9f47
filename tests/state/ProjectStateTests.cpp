/*
 * Tests that a processor's saved state block round-trips exactly and has a fixed layout: a magic
 * number, a text length, single-line XML and a trailing zero byte. Hostile, malformed and
 * oversized blocks and preset files must either leave the defaults in place or leave values that
 * the next save writes and reads back. The helpers build framed blocks by hand, save state and
 * read values through the StateManager. Each case builds fresh processors, so no state carries
 * over. Size cases are padded to exactly UntrustedXml::kMaxBytes or ProjectState::kMaxBytes.
 */
#include "plugin/PluginProcessor.h"
#include "plugin/ProjectState.h"
#include "state/PresetActions.h"
#include "state/UntrustedXml.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <functional>
#include <utility>
#include <vector>

namespace
{
// Returns the bytes getStateInformation writes, so tests can compare blocks byte for byte and hand
// them to another instance.
juce::MemoryBlock save (PluginProcessor& p)
{
    juce::MemoryBlock block;
    p.getStateInformation (block);
    return block;
}

// Lays out a block as the tests expect save to: a 4-byte magic, a 4-byte length, the text, then a
// zero byte. lengthAdjust makes the length field disagree with the text. For example, 49 bytes of
// text with -100000 writes -99951, and with 1000 writes 1049.
juce::MemoryBlock frame (const std::string& text, int lengthAdjust = 0)
{
    juce::MemoryBlock block;
    {
        // The stream lives in its own scope so it has finished with block before block is
        // returned.
        juce::MemoryOutputStream out (block, false);
        out.writeInt ((int)ProjectState::kMagic);
        out.writeInt ((int)text.size() + lengthAdjust);
        out.write (text.data(), text.size());
        // The trailing zero makes every block 9 bytes longer than its text, which the layout test
        // checks.
        out.writeByte (0);
    }
    return block;
}

// Used after hostile loads: false as soon as any stored value is NaN or infinite.
bool allValuesFinite (StateManager& sm)
{
    for (auto* value : sm.param_values)
        if (!std::isfinite (value->load()))
            return false;
    return true;
}

float valueOf (PluginProcessor& p, ParameterIndex i)
{
    return p.stateManager->param_values[i]->load();
}

/** Gives every parameter a value away from its default, and the preset a name and a folder. */
void moveAwayFromDefaults (StateManager& sm, juce::int64 seed, const juce::String& presetName)
{
    // Seeded so a case is reproducible. Each draw maps into 0.1 to 0.9 normalised, keeping both
    // ends of every range clear; for example, a draw of 0.25 gives 0.3.
    juce::Random random (seed);
    for (ParameterIndex i = 0; i < pidx::kNumParameters; ++i)
        sm.set_parameter_normalised (i, 0.1f + 0.8f * random.nextFloat());
    // No undo manager is passed, so these setup changes leave no undo steps.
    sm.set_state_property (sm.preset_state, StateIds::PRESET_NAME, presetName, nullptr);
    sm.set_state_property (sm.preset_state, StateIds::PRESET_FOLDER, "User/Live", nullptr);
}
} // namespace

TEST (ProjectState, ARoundTripRestoresEveryParameterAndThePresetFields)
{
    PluginProcessor source;
    auto& sm = *source.stateManager;
    juce::Random random (7);
    for (ParameterIndex i = 0; i < pidx::kNumParameters; ++i)
        sm.set_parameter_normalised (i, random.nextFloat());
    // The quotes and angle brackets in the name must survive XML escaping.
    sm.set_state_property (sm.preset_state, StateIds::PRESET_NAME, "Night \"Drive\" <1>", nullptr);
    sm.set_state_property (sm.preset_state, StateIds::PRESET_FOLDER, "User/Live", nullptr);
    sm.set_state_property (sm.preset_state, StateIds::PRESET_MODIFIED, true, nullptr);

    const auto block = save (source);
    PluginProcessor target;
    // Cleared so the later check shows that setStateInformation itself raised it.
    target.stateChanged = false;
    target.setStateInformation (block.getData(), (int)block.getSize());

    for (ParameterIndex i = 0; i < pidx::kNumParameters; ++i)
        EXPECT_EQ (valueOf (target, i), valueOf (source, i)) << param_ids[i];
    const auto& preset = target.stateManager->preset_state;
    EXPECT_EQ (preset[StateIds::PRESET_NAME].toString(), "Night \"Drive\" <1>");
    EXPECT_EQ (preset[StateIds::PRESET_FOLDER].toString(), "User/Live");
    EXPECT_TRUE ((bool)preset[StateIds::PRESET_MODIFIED]);
    EXPECT_TRUE (target.stateChanged.load());
    // Saving the restored instance gives the source's exact bytes, so a round trip neither loses
    // nor reorders anything.
    EXPECT_EQ (save (target), block);
}

TEST (ProjectState, TheBlockIsFramedSingleLineXmlAndStableAcrossSaves)
{
    PluginProcessor p;
    const auto first = save (p);
    const auto second = save (p);
    // An unchanged processor must save identical bytes each time.
    EXPECT_EQ (first, second);

    const auto* bytes = static_cast<const char*> (first.getData());
    // 9 bytes is the frame alone: 4 magic, 4 length and 1 trailing zero.
    ASSERT_GT (first.getSize(), 9u);
    EXPECT_EQ (juce::ByteOrder::littleEndianInt (bytes), ProjectState::kMagic);
    // The length counts only the text; for example, a 1009-byte block holds 1000.
    EXPECT_EQ (juce::ByteOrder::littleEndianInt (bytes + 4), (juce::uint32)first.getSize() - 9);
    EXPECT_EQ (bytes[first.getSize() - 1], 0);

    const auto text = juce::String::fromUTF8 (bytes + 8, (int)first.getSize() - 9);
    EXPECT_FALSE (text.containsChar ('\n'));
    EXPECT_FALSE (text.containsChar ('\r'));
    // The declaration and the root share one line, separated by a space, as single-line formatting
    // writes them.
    EXPECT_TRUE (text.startsWith ("<?xml version=\"1.0\" encoding=\"UTF-8\"?> <STATE stateVersion=\"1\">"));

    const auto xml = juce::parseXML (text);
    ASSERT_NE (xml, nullptr);
    // The child and attribute counts are exact, so any change to what is written must update them
    // here.
    ASSERT_EQ (xml->getNumChildElements(), 3);
    EXPECT_EQ (xml->getChildElement (0)->getTagName(), "PARAMETERS");
    EXPECT_EQ (xml->getChildElement (0)->getNumChildElements(), 158);
    EXPECT_EQ (xml->getChildElement (1)->getNumAttributes(), 206);
    const auto* preset = xml->getChildElement (2);
    EXPECT_EQ (preset->getTagName(), "PRESET");
    // A default processor writes only the name INIT on PRESET.
    EXPECT_EQ (preset->getNumAttributes(), 1);
    EXPECT_EQ (preset->getStringAttribute ("PRESET_NAME"), "INIT");
}

TEST (ProjectState, HostileBlocksReturnPromptlyApplyNothingAndStoreNothingNonFinite)
{
    std::string deep;
    // 100000 opening tags, none ever closed.
    for (int i = 0; i < 100000; ++i)
        deep += "<a>";
    // Entity c expands to ten b, each b to ten a, and each a is ten characters, so the name would
    // reach 1000 characters if entities were expanded.
    juce::String bomb =
        R"(<?xml version="1.0"?><!DOCTYPE s [<!ENTITY a "aaaaaaaaaa">)"
        R"(<!ENTITY b "&a;&a;&a;&a;&a;&a;&a;&a;&a;&a;"><!ENTITY c "&b;&b;&b;&b;&b;&b;&b;&b;&b;&b;">]>)"
        R"(<STATE><PROPERTIES TD_SENSITIVITY_A="7"/><PRESET PRESET_NAME="&c;"/></STATE>)";
    juce::MemoryBlock randomBytes (4096);
    juce::Random (3).fillBitsRandomly (randomBytes.getData(), randomBytes.getSize());
    // 2u << 20 is 2,097,152 characters of preset name.
    const auto huge = std::string ("<STATE><PROPERTIES TD_SENSITIVITY_A=\"7\"/><PRESET PRESET_NAME=\"") +
                      std::string (2u << 20, 'x') + "\"/></STATE>";

    // A well-formed block that would set TD_SENSITIVITY_A to 7 if accepted. Several cases are cut
    // from it, so each differs from an acceptable block in one way.
    const auto applied = frame (R"(<STATE><PROPERTIES TD_SENSITIVITY_A="7"/></STATE>)");
    auto wrongMagic = applied;
    static_cast<char*> (wrongMagic.getData())[0] = 'X';

    struct Case
    {
        const char* name;
        juce::MemoryBlock block;
    };
    // Every case must leave TD_SENSITIVITY_A, GLOBAL_MIX and the preset name at their defaults.
    // Truncation cuts 20 bytes from the end, so the length field claims more text than follows.
    // "eight bytes" keeps only the magic and length.
    const Case cases[] = {
        {"empty", {}},
        {"eight bytes", juce::MemoryBlock (applied.getData(), 8)},
        {"truncated document", juce::MemoryBlock (applied.getData(), applied.getSize() - 20)},
        {"wrong magic", wrongMagic},
        {"negative length",
         frame (std::string (R"(<STATE><PROPERTIES TD_SENSITIVITY_A="7"/></STATE>)"), -100000)},
        {"random bytes", randomBytes},
        {"entity bomb", frame (bomb.toStdString())},
        {"100000-deep nesting", frame (deep)},
        {"over-long document", frame (huge)},
        {"zero byte inside", frame (std::string (R"(<STATE><PROPERTIES TD_SENSITIVITY_A="7"/>)") +
                                    std::string (1, '\0') + "</STATE>")},
        {"random bytes after the magic",
         frame (std::string (static_cast<const char*> (randomBytes.getData()), randomBytes.getSize()))},
        {"other root", frame (R"(<STATX><PROPERTIES TD_SENSITIVITY_A="7"/></STATX>)")},
        {"not a number",
         frame (
             R"(<STATE><PARAMETERS><PARAM id="GLOBAL_MIX" value="nan"/></PARAMETERS><PROPERTIES TD_SENSITIVITY_A="NaN" TD_HOLD_A="-inf"/><PRESET PRESET_NAME="INIT"/></STATE>)")},
    };

    for (const auto& c : cases)
    {
        // A fresh processor for each case, with no undo history and stateChanged cleared.
        PluginProcessor p;
        auto& sm = *p.stateManager;
        sm.undo_manager.clearUndoHistory();
        p.stateChanged = false;

        const auto start = std::chrono::steady_clock::now();
        p.setStateInformation (c.block.getData(), (int)c.block.getSize());
        const auto seconds = std::chrono::duration<double> (std::chrono::steady_clock::now() - start).count();

        // Bounds the time spent on the nesting and entity cases.
        EXPECT_LT (seconds, 2.0) << c.name;
        // stateChanged is expected to be raised even when a block is rejected.
        EXPECT_TRUE (p.stateChanged.load()) << c.name;
        EXPECT_FLOAT_EQ (valueOf (p, pidx::TD_SENSITIVITY_A), param_defaults[pidx::TD_SENSITIVITY_A])
            << c.name;
        EXPECT_FLOAT_EQ (valueOf (p, pidx::GLOBAL_MIX), param_defaults[pidx::GLOBAL_MIX]) << c.name;
        EXPECT_EQ (sm.preset_state[StateIds::PRESET_NAME].toString(), "INIT") << c.name;
        EXPECT_TRUE (allValuesFinite (sm)) << c.name;
    }
}

// Tools elsewhere may write the XML as UTF-8 with a byte-order mark in front.
TEST (ProjectState, AByteOrderMarkBeforeTheXmlIsSkipped)
{
    // Runs once without a prefix and once with the UTF-8 byte-order mark bytes before the
    // declaration; both must load the same values.
    for (const std::string mark : {"", "\xef\xbb\xbf"})
    {
        SCOPED_TRACE (mark.empty() ? "without" : "with");
        PluginProcessor p;
        const auto block = frame (mark + R"(<?xml version="1.0" encoding="UTF-8"?>)"
                                          R"(<STATE><PARAMETERS><PARAM id="GLOBAL_MIX" value="40"/></PARAMETERS>)"
                                          R"(<PROPERTIES TD_SENSITIVITY_A="7"/><PRESET PRESET_NAME="Bom"/></STATE>)");
        p.setStateInformation (block.getData(), (int)block.getSize());
        // The PARAM value is in real units: 40 loads as 40.
        EXPECT_FLOAT_EQ (valueOf (p, pidx::GLOBAL_MIX), 40.0f);
        EXPECT_FLOAT_EQ (valueOf (p, pidx::TD_SENSITIVITY_A), 7.0f);
        EXPECT_EQ (p.stateManager->get_preset_display_name (false), "Bom");
    }
}

TEST (ProjectState, LengthBeyondTheDataAndHugeValuesAreHandledAsWritten)
{
    PluginProcessor p;
    // The length field claims 1000 bytes more than the block holds, yet the text still applies.
    const auto longer =
        frame (std::string (R"(<STATE><PARAMETERS><PARAM id="GLOBAL_MIX" value="1e30"/></PARAMETERS>)"
                            R"(<PROPERTIES TD_SENSITIVITY_A="1e30"/></STATE>)"),
               1000);
    p.setStateInformation (longer.getData(), (int)longer.getSize());
    // GLOBAL_MIX is held to the end of its range, while TD_SENSITIVITY_A keeps 1e30, which is
    // still finite as a float.
    EXPECT_FLOAT_EQ (valueOf (p, pidx::GLOBAL_MIX), param_ranges[pidx::GLOBAL_MIX].end);
    EXPECT_FLOAT_EQ (valueOf (p, pidx::TD_SENSITIVITY_A), 1.0e30f);
    EXPECT_TRUE (allValuesFinite (*p.stateManager));
}

TEST (ProjectState, AStateAsLargeAsEarlierVersionsWroteStillLoadsAndWhatFollowsReadsBack)
{
    // Earlier versions kept preset information as large as a preset file may be, and wrote it with
    // every parameter.
    PluginProcessor source;
    auto& sm = *source.stateManager;
    moveAwayFromDefaults (sm, 3, "Kept");
    sm.set_state_property (sm.preset_state, StateIds::PRESET_MODIFIED, true, nullptr);

    const juce::Identifier blob ("FOREIGN_DATA");
    // Sets FOREIGN_DATA to `length` x characters and returns the byte size of the preset info as
    // single-line XML without a header.
    const auto presetInfoSizeWith = [&sm, &blob] (int length)
    {
        sm.set_state_property (sm.preset_state, blob, juce::String::repeatedString ("x", length), nullptr);
        return (int)sm.preset_state.createXml()
            ->toString (juce::XmlElement::TextFormat().singleLine().withoutHeader())
            .getNumBytesAsUTF8();
    };
    // The limit minus the size with an empty blob. If each x adds one byte, as the next line
    // asserts, the preset info then comes to exactly kMaxBytes.
    const auto atLimit = (int)UntrustedXml::kMaxBytes - (presetInfoSizeWith (0));
    ASSERT_EQ (presetInfoSizeWith (atLimit), (int)UntrustedXml::kMaxBytes);

    const auto block = save (source);
    // The whole block is larger than the untrusted-XML limit and must still load.
    EXPECT_GT (block.getSize(), UntrustedXml::kMaxBytes);
    PluginProcessor target;
    target.setStateInformation (block.getData(), (int)block.getSize());
    for (ParameterIndex i = 0; i < pidx::kNumParameters; ++i)
        EXPECT_EQ (valueOf (target, i), valueOf (source, i)) << param_ids[i];
    // The target is expected to hold the preset fields without FOREIGN_DATA, so the blob is
    // dropped from the source before comparing.
    sm.preset_state.removeProperty (blob, nullptr);
    EXPECT_TRUE (target.stateManager->preset_state.isEquivalentTo (sm.preset_state));

    const auto rewritten = save (target);
    // 64u << 10 is 65,536 bytes, so the blob is not written out again.
    EXPECT_LT (rewritten.getSize(), 64u << 10);
    PluginProcessor third;
    third.setStateInformation (rewritten.getData(), (int)rewritten.getSize());
    for (ParameterIndex i = 0; i < pidx::kNumParameters; ++i)
        EXPECT_EQ (valueOf (third, i), valueOf (source, i)) << param_ids[i];
    EXPECT_TRUE (third.stateManager->preset_state.isEquivalentTo (sm.preset_state));
}

namespace
{
/** `before`, then `fill` repeated up to `bytes` UTF-8 bytes in all (an 'x' for each byte a fill
    character cannot take), then `after`. */
juce::String filledTo (size_t bytes, const juce::String& before, const juce::String& fill,
                       const juce::String& after)
{
    // `room` is the byte budget left for fill. Each whole fill takes `each` bytes and the
    // remainder goes to single-byte 'x'. For example, bytes 10, before plus after 3 and a 2-byte
    // fill give 7 bytes of room, three fills and one 'x'. bytes must be at least before plus
    // after, since room is unsigned.
    const auto room = bytes - (before + after).getNumBytesAsUTF8();
    const auto each = fill.getNumBytesAsUTF8();
    return before + juce::String::repeatedString (fill, (int)(room / each)) +
           juce::String::repeatedString ("x", (int)(room % each)) + after;
}

/** Every parameter's value, and the preset's name with its modified mark and its folder. */
std::pair<std::vector<float>, juce::String> settingsOf (PluginProcessor& p)
{
    std::vector<float> values;
    for (ParameterIndex i = 0; i < pidx::kNumParameters; ++i)
        values.push_back (valueOf (p, i));
    auto& sm = *p.stateManager;
    // Compared across instances with ==, so values, the marked name and the folder must all match.
    return {values, sm.get_preset_display_name (true) + " in " + sm.get_preset_folder()};
}
} // namespace

// Presets and project states from elsewhere, each as large as its reader takes. Loading one made
// the next project state too large to read (the project reopened as INIT) or every later preset
// save fail; "-1." as binary data aborted the host.
TEST (ProjectState, WhateverIsWrittenAfterLoadingInputFromElsewhereReadsBackWithItsValues)
{
    // The XML names these FX_A_DRYWET and FX_A_PITCH_HZ_MODE.
    const auto dryWet = pidx::slot (0, pidx::FX_DRYWET);
    const auto hzMode = pidx::slot (0, pidx::FX_PITCH_HZ_MODE);
    const auto presetLimit = UntrustedXml::kMaxBytes;
    const auto stateLimit = ProjectState::kMaxBytes;
    // Two bytes as UTF-8, so padding with it tests limits counted in bytes rather than characters.
    const juce::String eAcute (juce::CharPointer_UTF8 ("\xc3\xa9"));
    const auto presetElement = R"(<PRESET PRESET_NAME="Outside" PRESET_FOLDER="User" PRESET_MODIFIED="0"/>)";
    // A preset must set a parameter to load at all.
    const juce::String setsDryWet (R"(<PARAMETERS><PARAM id="FX_A_DRYWET" value="22"/></PARAMETERS>)");

    // The text of a project state whose every parameter is away from its default.
    juce::String project;
    {
        PluginProcessor source;
        moveAwayFromDefaults (*source.stateManager, 5, "Outside");
        const auto block = save (source);
        // The text between the 8-byte header and the trailing zero.
        project =
            juce::String::fromUTF8 (static_cast<const char*> (block.getData()) + 8, (int)block.getSize() - 9);
    }
    // Offsets just past "<PARAM " (7 characters) and "<PARAMETERS>" (12 characters), where foreign
    // content is spliced in.
    const auto firstParam = project.indexOf ("<PARAM ") + 7;
    const auto parametersOpen = project.indexOf ("<PARAMETERS>") + 12;
    const juce::String name ("PRESET_NAME=\"Outside\"");

    struct Case
    {
        const char* what;
        bool isPreset;
        juce::String text;
        size_t size; // the reader's limit, or 0 for a case that is not about size
        std::function<void (PluginProcessor&)> check;
    };
    // Attribute values such as "22" followed by '>' filler must load as their leading number, as
    // the checks expect. The base64 cases only need to load and round-trip without aborting.
    const Case cases[] = {
        {"preset: dry/wet 22 then '>', the pitch Hz switch 1 then 150,000 e-acute", true,
         filledTo (presetLimit, R"(<STATE stateVersion="1"><PARAMETERS><PARAM id="FX_A_DRYWET" value="22)",
                   ">",
                   "\"/></PARAMETERS><PROPERTIES FX_A_PITCH_HZ_MODE=\"1" +
                       juce::String::repeatedString (eAcute, 150000) + "\"/>" + presetElement + "</STATE>"),
         presetLimit,
         [&] (PluginProcessor& p)
         {
             EXPECT_FLOAT_EQ (valueOf (p, dryWet), 22.0f);
             EXPECT_FLOAT_EQ (valueOf (p, hzMode), 1.0f);
         }},
        {"preset: dry/wet as base64 of 1,500,000 bytes", true,
         juce::String (
             R"(<STATE><PARAMETERS><PARAM id="FX_A_DRYWET" base64:value="1500000."/></PARAMETERS>)"
             R"(<PROPERTIES FX_A_PITCH_HZ_MODE="1"/>)") +
             presetElement + "</STATE>",
         0, [&] (PluginProcessor& p) { EXPECT_FLOAT_EQ (valueOf (p, dryWet), param_defaults[dryWet]); }},
        {"preset: base64 of size -1 on PRESET and METADATA", true,
         "<STATE>" + setsDryWet +
             R"(<PRESET PRESET_NAME="Outside" base64:x="-1."/><METADATA base64:x="-1."/></STATE>)",
         0, [] (PluginProcessor&) {}},
        {"preset: modified mark 0 then '>'", true,
         filledTo (presetLimit, "<STATE>" + setsDryWet + R"(<PRESET PRESET_NAME="Outside" PRESET_MODIFIED="0)",
                   ">", "\"/></STATE>"),
         presetLimit,
         [] (PluginProcessor& p) { EXPECT_EQ (p.stateManager->get_preset_display_name (true), "Outside"); }},
        {"preset: an unknown attribute on PRESET", true,
         filledTo (presetLimit, "<STATE>" + setsDryWet + R"(<PRESET PRESET_NAME="Outside" FOREIGN=")", "x",
                   "\"/></STATE>"),
         presetLimit, [] (PluginProcessor&) {}},
        {"project: an unknown element holding '\"' in PARAMETERS, an unknown attribute of e-acute on a PARAM",
         false,
         filledTo (stateLimit, project.substring (0, parametersOpen) + "<FOREIGN value='", "\"",
                   "'/>" + project.substring (parametersOpen, firstParam) + "FOREIGN=\"" +
                       juce::String::repeatedString (eAcute, 150000) + "\" " +
                       project.substring (firstParam)),
         stateLimit, [] (PluginProcessor&) {}},
        {"project: a preset name of '>'", false,
         filledTo (stateLimit, project.upToFirstOccurrenceOf (name, false, false) + "PRESET_NAME=\"", ">",
                   "\"" + project.fromFirstOccurrenceOf (name, false, false)),
         stateLimit,
         [] (PluginProcessor& p) { EXPECT_EQ (p.stateManager->get_preset_display_name (false), "INIT"); }},
        {"project: base64 of size -1 on PRESET", false, project.replace (name, name + " base64:x=\"-1.\""), 0,
         [] (PluginProcessor& p) { EXPECT_EQ (p.stateManager->get_preset_display_name (false), "Outside"); }},
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        // A size case that missed the limit would no longer test the boundary.
        if (c.size != 0)
            ASSERT_EQ (c.text.getNumBytesAsUTF8(), c.size);

        PluginProcessor first;
        auto& sm = *first.stateManager;
        // Written into the user presets folder, so load_preset finds it as "User", "Outside". Both
        // files are deleted at the end of each pass.
        const auto outside = sm.user_presets_folder.getChildFile ("Outside.vortell");
        const auto saved = sm.user_presets_folder.getChildFile ("Saved.vortell");
        if (c.isPreset)
        {
            ASSERT_TRUE (outside.replaceWithText (c.text));
            EXPECT_NO_THROW (EXPECT_TRUE (sm.load_preset ("User", "Outside")));
        }
        else
        {
            const auto block = frame (c.text.toStdString());
            // Raised first, so finding it cleared shows the state was applied.
            sm.modified_flag = true;
            EXPECT_NO_THROW (first.setStateInformation (block.getData(), (int)block.getSize()));
            EXPECT_FALSE (sm.modified_flag.load()) << "the state was not applied";
        }
        c.check (first);

        // The project state the host saves next, opened in a new instance.
        const auto block = save (first);
        PluginProcessor second;
        second.setStateInformation (block.getData(), (int)block.getSize());
        EXPECT_EQ (settingsOf (second), settingsOf (first));
        c.check (second);

        // A preset saved from it, loaded there.
        EXPECT_TRUE (PresetActions::savePreset (sm, {"Saved", "", "", {}}));
        EXPECT_TRUE (second.stateManager->load_preset ("User", "Saved"));
        EXPECT_EQ (settingsOf (second), settingsOf (first));

        outside.deleteFile();
        saved.deleteFile();
    }
}
