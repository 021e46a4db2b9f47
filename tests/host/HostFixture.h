#pragma once

#include <juce_audio_processors/juce_audio_processors.h>
#include <gtest/gtest.h>

/** Loads the built VST3 bundle through JUCE's hosting classes, as a DAW would. */
inline std::unique_ptr<juce::AudioPluginInstance> loadBuiltVst3 (double sampleRate = 48000.0, int blockSize = 512)
{
    juce::VST3PluginFormat format;
    juce::OwnedArray<juce::PluginDescription> descriptions;
    format.findAllTypesForFile (descriptions, VORTELL_VST3_PATH);
    if (descriptions.isEmpty())
        return nullptr;

    juce::String error;
    auto instance = format.createInstanceFromDescription (*descriptions[0], sampleRate, blockSize, error);
    EXPECT_TRUE (error.isEmpty()) << error;
    return instance;
}

/** The hosted parameters the plug-in itself declares. The VST3 wrapper adds a bypass of its own and
    hidden, non-automatable parameters that carry MIDI controllers (so CC 120/123 still reach us). */
inline juce::Array<juce::AudioProcessorParameter*> pluginParameters (juce::AudioPluginInstance& instance)
{
    juce::Array<juce::AudioProcessorParameter*> result;
    for (auto* p : instance.getParameters())
        if (p != instance.getBypassParameter() && p->isAutomatable())
            result.add (p);
    return result;
}

/** Loads the built LV2 bundle through JUCE's LV2 hosting, from the build folder itself (JUCE's LV2
    host finds a plug-in by its URI among the bundles on the paths it was asked to search). */
inline std::unique_ptr<juce::AudioPluginInstance> loadBuiltLv2 (double sampleRate = 48000.0, int blockSize = 512)
{
    juce::LV2PluginFormat format;
    const juce::File bundle (VORTELL_LV2_PATH);
    format.searchPathsForPlugins (juce::FileSearchPath (bundle.getParentDirectory().getFullPathName()), false, false);

    juce::OwnedArray<juce::PluginDescription> descriptions;
    format.findAllTypesForFile (descriptions, VORTELL_LV2_URI);
    if (descriptions.isEmpty())
        return nullptr;

    juce::String error;
    auto instance = format.createInstanceFromDescription (*descriptions[0], sampleRate, blockSize, error);
    EXPECT_TRUE (error.isEmpty()) << error;
    return instance;
}
