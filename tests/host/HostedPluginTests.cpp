/*
 * Loads the built VST3 bundle and checks what a host sees: the description fields, bus names and
 * counts, tail length and MIDI flags. It then walks the parameter table in order, matching each
 * host-visible entry to the next hosted parameter, and compares the hashed ID, the name, the
 * normalised default and the default's value text.
 */
#include "HostFixture.h"

#include "params/ParameterTable.h"
#include "params/ParameterValueText.h"

TEST (HostedPlugin, LoadsWithItsNameBusesAndParameters)
{
    juce::VST3PluginFormat format;
    juce::OwnedArray<juce::PluginDescription> descriptions;
    format.findAllTypesForFile (descriptions, VORTELL_VST3_PATH);
    // The bundle must describe exactly one plug-in type.
    ASSERT_EQ (descriptions.size(), 1) << VORTELL_VST3_PATH;
    const auto& description = *descriptions[0];
    EXPECT_EQ (description.name, "VORTELL Instrument - MultiOut");
    EXPECT_EQ (description.manufacturerName, "Halvorn");
    EXPECT_EQ (description.version, "1.1.0");
    EXPECT_TRUE (description.isInstrument);

    auto instance = loadBuiltVst3();
    ASSERT_NE (instance, nullptr);

    // One input bus, the sidechain, and the five named output buses.
    ASSERT_EQ (instance->getBusCount (true), 1);
    EXPECT_EQ (instance->getBus (true, 0)->getName(), "Sidechain");
    const char* outputs[] = {"Output", "Lane 1 Pre-FX", "Lane 2 Pre-FX", "Lane 3 Pre-FX", "FX Bus"};
    ASSERT_EQ (instance->getBusCount (false), 5);
    for (int i = 0; i < 5; ++i)
        EXPECT_EQ (instance->getBus (false, i)->getName(), outputs[i]);
    EXPECT_DOUBLE_EQ (instance->getTailLengthSeconds(), 10.0);
    EXPECT_TRUE (instance->acceptsMidi());
    EXPECT_FALSE (instance->producesMidi());
}

TEST (HostedPlugin, ParametersCarryTheirIdsNamesAndValueTexts)
{
    auto instance = loadBuiltVst3();
    ASSERT_NE (instance, nullptr);
    const auto params = pluginParameters (*instance);
    // The filtered list must have exactly this many entries, because the loop below consumes it in
    // table order.
    ASSERT_EQ (params.size(), 158);

    int next = 0;
    for (size_t i = 0; i < pidx::kNumParameters; ++i)
    {
        // Entries not marked for the host have no hosted parameter, so next does not advance for
        // them.
        if (param_is_host[i] == 0)
            continue;
        auto* p = params[next++];
        auto* hosted = dynamic_cast<juce::HostedAudioProcessorParameter*> (p);
        ASSERT_NE (hosted, nullptr);

        // The VST3 wrapper identifies a parameter by a 31-bit hash of its string ID.
        const auto expectedId = (juce::uint32) param_ids[i].hashCode() & 0x7fffffffu;
        EXPECT_EQ (hosted->getParameterID(), juce::String (expectedId)) << param_ids[i];
        EXPECT_EQ (p->getName (128), param_names[i]);

        // The host reports defaults in 0 to 1, so the table's default is mapped through its range
        // first.
        const auto normalisedDefault = param_ranges[i].convertTo0to1 (param_defaults[i]);
        EXPECT_NEAR (p->getDefaultValue(), normalisedDefault, 1.0e-6) << param_ids[i];
        // The default is snapped to a legal value before formatting, so stepped ranges give the
        // text the host shows.
        EXPECT_EQ (p->getText (p->getValue(), 128), value_to_text (i, param_ranges[i].snapToLegalValue (param_defaults[i]), 128))
            << param_ids[i];
    }
}
