#include "plugin/PluginProcessor.h"
#include "plugin/ProjectState.h"
#include "state/UntrustedXml.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cmath>

namespace
{
juce::MemoryBlock save (PluginProcessor& p)
{
    juce::MemoryBlock block;
    p.getStateInformation (block);
    return block;
}

juce::MemoryBlock frame (const std::string& text, int lengthAdjust = 0)
{
    juce::MemoryBlock block;
    {
        juce::MemoryOutputStream out (block, false);
        out.writeInt ((int)ProjectState::kMagic);
        out.writeInt ((int)text.size() + lengthAdjust);
        out.write (text.data(), text.size());
        out.writeByte (0);
    }
    return block;
}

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
} // namespace

TEST (ProjectState, ARoundTripRestoresEveryParameterAndThePresetFields)
{
    PluginProcessor source;
    auto& sm = *source.stateManager;
    juce::Random random (7);
    for (ParameterIndex i = 0; i < pidx::kNumParameters; ++i)
        sm.set_parameter_normalised (i, random.nextFloat());
    sm.set_state_property (sm.preset_state, StateIds::PRESET_NAME, "Night \"Drive\" <1>", nullptr);
    sm.set_state_property (sm.preset_state, StateIds::PRESET_FOLDER, "User/Live", nullptr);
    sm.set_state_property (sm.preset_state, StateIds::PRESET_MODIFIED, true, nullptr);

    const auto block = save (source);
    PluginProcessor target;
    target.stateChanged = false;
    target.setStateInformation (block.getData(), (int)block.getSize());

    for (ParameterIndex i = 0; i < pidx::kNumParameters; ++i)
        EXPECT_EQ (valueOf (target, i), valueOf (source, i)) << param_ids[i];
    const auto& preset = target.stateManager->preset_state;
    EXPECT_EQ (preset[StateIds::PRESET_NAME].toString(), "Night \"Drive\" <1>");
    EXPECT_EQ (preset[StateIds::PRESET_FOLDER].toString(), "User/Live");
    EXPECT_TRUE ((bool)preset[StateIds::PRESET_MODIFIED]);
    EXPECT_TRUE (target.stateChanged.load());
    EXPECT_EQ (save (target), block);
}

TEST (ProjectState, TheBlockIsFramedSingleLineXmlAndStableAcrossSaves)
{
    PluginProcessor p;
    const auto first = save (p);
    const auto second = save (p);
    EXPECT_EQ (first, second);

    const auto* bytes = static_cast<const char*> (first.getData());
    ASSERT_GT (first.getSize(), 9u);
    EXPECT_EQ (juce::ByteOrder::littleEndianInt (bytes), ProjectState::kMagic);
    EXPECT_EQ (juce::ByteOrder::littleEndianInt (bytes + 4), (juce::uint32)first.getSize() - 9);
    EXPECT_EQ (bytes[first.getSize() - 1], 0);

    const auto text = juce::String::fromUTF8 (bytes + 8, (int)first.getSize() - 9);
    EXPECT_FALSE (text.containsChar ('\n'));
    EXPECT_FALSE (text.containsChar ('\r'));
    EXPECT_TRUE (text.startsWith ("<?xml version=\"1.0\" encoding=\"UTF-8\"?> <STATE stateVersion=\"1\">"));

    const auto xml = juce::parseXML (text);
    ASSERT_NE (xml, nullptr);
    ASSERT_EQ (xml->getNumChildElements(), 3);
    EXPECT_EQ (xml->getChildElement (0)->getTagName(), "PARAMETERS");
    EXPECT_EQ (xml->getChildElement (0)->getNumChildElements(), 158);
    EXPECT_EQ (xml->getChildElement (1)->getNumAttributes(), 206);
    const auto* preset = xml->getChildElement (2);
    EXPECT_EQ (preset->getTagName(), "PRESET");
    EXPECT_EQ (preset->getNumAttributes(), 1);
    EXPECT_EQ (preset->getStringAttribute ("PRESET_NAME"), "INIT");
}

TEST (ProjectState, HostileBlocksReturnPromptlyApplyNothingAndStoreNothingNonFinite)
{
    std::string deep;
    for (int i = 0; i < 100000; ++i)
        deep += "<a>";
    juce::String bomb =
        R"(<?xml version="1.0"?><!DOCTYPE s [<!ENTITY a "aaaaaaaaaa">)"
        R"(<!ENTITY b "&a;&a;&a;&a;&a;&a;&a;&a;&a;&a;"><!ENTITY c "&b;&b;&b;&b;&b;&b;&b;&b;&b;&b;">]>)"
        R"(<STATE><PROPERTIES TD_SENSITIVITY_A="7"/><PRESET PRESET_NAME="&c;"/></STATE>)";
    juce::MemoryBlock randomBytes (4096);
    juce::Random (3).fillBitsRandomly (randomBytes.getData(), randomBytes.getSize());
    const auto huge = std::string ("<STATE><PROPERTIES TD_SENSITIVITY_A=\"7\"/><PRESET PRESET_NAME=\"") +
                      std::string (2u << 20, 'x') + "\"/></STATE>";

    const auto applied = frame (R"(<STATE><PROPERTIES TD_SENSITIVITY_A="7"/></STATE>)");
    auto wrongMagic = applied;
    static_cast<char*> (wrongMagic.getData())[0] = 'X';

    struct Case
    {
        const char* name;
        juce::MemoryBlock block;
    };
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
        PluginProcessor p;
        auto& sm = *p.stateManager;
        sm.undo_manager.clearUndoHistory();
        p.stateChanged = false;

        const auto start = std::chrono::steady_clock::now();
        p.setStateInformation (c.block.getData(), (int)c.block.getSize());
        const auto seconds = std::chrono::duration<double> (std::chrono::steady_clock::now() - start).count();

        EXPECT_LT (seconds, 2.0) << c.name;
        EXPECT_TRUE (p.stateChanged.load()) << c.name;
        EXPECT_FLOAT_EQ (valueOf (p, pidx::TD_SENSITIVITY_A), param_defaults[pidx::TD_SENSITIVITY_A])
            << c.name;
        EXPECT_FLOAT_EQ (valueOf (p, pidx::GLOBAL_MIX), param_defaults[pidx::GLOBAL_MIX]) << c.name;
        EXPECT_EQ (sm.preset_state[StateIds::PRESET_NAME].toString(), "INIT") << c.name;
        EXPECT_TRUE (allValuesFinite (sm)) << c.name;
    }
}

TEST (ProjectState, LengthBeyondTheDataAndHugeValuesAreHandledAsWritten)
{
    PluginProcessor p;
    const auto longer =
        frame (std::string (R"(<STATE><PARAMETERS><PARAM id="GLOBAL_MIX" value="1e30"/></PARAMETERS>)"
                            R"(<PROPERTIES TD_SENSITIVITY_A="1e30"/></STATE>)"),
               1000);
    p.setStateInformation (longer.getData(), (int)longer.getSize());
    EXPECT_FLOAT_EQ (valueOf (p, pidx::GLOBAL_MIX), param_ranges[pidx::GLOBAL_MIX].end);
    EXPECT_FLOAT_EQ (valueOf (p, pidx::TD_SENSITIVITY_A), 1.0e30f);
    EXPECT_TRUE (allValuesFinite (*p.stateManager));
}

TEST (ProjectState, TheLargestStateThePlugInWritesReadsBack)
{
    // A preset at the preset limit leaves preset information that large behind (a load takes all
    // of it), and every parameter is written besides.
    PluginProcessor source;
    auto& sm = *source.stateManager;
    juce::Random random (3);
    for (ParameterIndex i = 0; i < pidx::kNumParameters; ++i)
        sm.set_parameter_normalised (i, 0.1f + 0.8f * random.nextFloat());

    const juce::Identifier blob ("FOREIGN_DATA");
    const auto presetInfoSizeWith = [&sm, &blob] (int length)
    {
        sm.set_state_property (sm.preset_state, blob, juce::String::repeatedString ("x", length), nullptr);
        return (int)sm.preset_state.createXml()
            ->toString (juce::XmlElement::TextFormat().singleLine().withoutHeader())
            .getNumBytesAsUTF8();
    };
    const auto atLimit = (int)UntrustedXml::kMaxBytes - (presetInfoSizeWith (0));
    ASSERT_EQ (presetInfoSizeWith (atLimit), (int)UntrustedXml::kMaxBytes);

    const auto block = save (source);
    EXPECT_GT (block.getSize(), UntrustedXml::kMaxBytes);
    PluginProcessor target;
    target.setStateInformation (block.getData(), (int)block.getSize());
    EXPECT_EQ (target.stateManager->preset_state[blob].toString().length(), atLimit);
    for (ParameterIndex i = 0; i < pidx::kNumParameters; ++i)
        EXPECT_EQ (valueOf (target, i), valueOf (source, i)) << param_ids[i];
    EXPECT_EQ (save (target), block);

    // Preset information larger than a preset may hold (written by no one but others) keeps only
    // the preset's own fields, so the state written after it can be read again.
    presetInfoSizeWith (atLimit + 1);
    sm.set_state_property (sm.preset_state, StateIds::PRESET_NAME, "Kept", nullptr);
    const auto oversized = save (source);
    PluginProcessor third;
    third.setStateInformation (oversized.getData(), (int)oversized.getSize());
    EXPECT_EQ (third.stateManager->preset_state[StateIds::PRESET_NAME].toString(), "Kept");
    EXPECT_FALSE (third.stateManager->preset_state.hasProperty (blob));
    const auto rewritten = save (third);
    PluginProcessor fourth;
    fourth.setStateInformation (rewritten.getData(), (int)rewritten.getSize());
    EXPECT_EQ (fourth.stateManager->preset_state[StateIds::PRESET_NAME].toString(), "Kept");
}
