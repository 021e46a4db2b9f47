#pragma once

namespace juce
{
class AudioProcessorEditor;
}
class PluginProcessor;

/** Makes the plug-in's editor for `processor`, or returns null while there is none. Declared here
    so that the processor can ask for its editor without plugin/ including ui/; defined in the
    entry file (entry/PluginEntry.cpp), the one place that sees both. */
juce::AudioProcessorEditor* createPluginEditor (PluginProcessor& processor);
