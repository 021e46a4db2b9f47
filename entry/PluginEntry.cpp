// The plug-in's entry points: the one file that sees both the engine (plugin/) and the interface
// (ui/). The host's factory creates the processor here, and the processor's createEditor comes
// here for its editor, so neither folder includes the other.
#include "plugin/EditorFactory.h"
#include "plugin/PluginProcessor.h"
#include "ui/editor/PluginEditor.h"
#include "ui/theme/ArtPreloader.h"

juce::AudioProcessor* JUCE_CALLTYPE createPluginFilter()
{
    auto* processor = new PluginProcessor();
    // The window's large art decodes on background threads while the host sets the instance up, so
    // a window opened soon after does not wait for it; unclaimed, it is let go after a few seconds.
    ArtPreloader::startWindowArt();
    return processor;
}

juce::AudioProcessorEditor* createPluginEditor (PluginProcessor& processor)
{
    return new AudioPluginAudioProcessorEditor (processor.getEditorView());
}
