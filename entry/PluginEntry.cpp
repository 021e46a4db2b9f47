// The plug-in's entry points: the one file that sees both the engine (plugin/) and the interface
// (ui/). The host's factory creates the processor here, and the processor's createEditor comes
// here for its editor, so neither folder includes the other.
#include "plugin/EditorFactory.h"
#include "plugin/PluginProcessor.h"
#include "ui/editor/PluginEditor.h"

juce::AudioProcessor* JUCE_CALLTYPE createPluginFilter()
{
    return new PluginProcessor();
}

juce::AudioProcessorEditor* createPluginEditor (PluginProcessor& processor)
{
    return new AudioPluginAudioProcessorEditor (processor.getEditorView());
}
