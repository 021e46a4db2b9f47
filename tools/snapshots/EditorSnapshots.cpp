/*
 * Creates a processor and its editor, then moves them through a fixed series of states, capturing
 * the whole window or one part after each. It sets parameters, writes the processor's output
 * peaks, calls the meter's update, clicks the help button and feeds a version to the update
 * checker. runPendingUiUpdates comes before each capture so the editor shows the new values. Each
 * picture builds on the state the earlier ones left.
 */
#include "EditorSnapshots.h"

#include "plugin/PluginProcessor.h"
#include "ui/editor/PluginEditor.h"

namespace
{
/** Opens and closes the help panel as a click on the "?" button does. */
void clickHelp (AudioPluginAudioProcessorEditor& editor)
{
    auto& help = *editor.getHelpButton();
    // The event is a left-button press at the button's centre with a click count of 1, delivered
    // straight to mouseDown with no matching mouseUp.
    const auto centre = help.getLocalBounds().getCentre().toFloat();
    const auto now = juce::Time::getCurrentTime();
    help.mouseDown (juce::MouseEvent (juce::Desktop::getInstance().getMainMouseSource(), centre,
                                      juce::ModifierKeys::leftButtonModifier,
                                      juce::MouseInputSource::defaultPressure, 0.0f, 0.0f, 0.0f, 0.0f, &help,
                                      &help, now, centre, now, 1, false));
}
} // namespace

void addEditorSnapshots (SnapshotWriter& out)
{
    PluginProcessor processor;
    auto& sm = *processor.stateManager;
    // The cast to AudioPluginAudioProcessorEditor holds only as long as createEditorIfNeeded
    // returns that type.
    std::unique_ptr<juce::AudioProcessorEditor> window (processor.createEditorIfNeeded());
    auto& editor = *static_cast<AudioPluginAudioProcessorEditor*> (window.get());
    editor.runPendingUiUpdates();
    out.add ("editor/window_default", editor, 0);

    // Playing: lanes and sends set as a user might, the meter fed with a loud left and a quiet right.
    sm.set_parameter_value (pidx::lane (1, pidx::LANE_GAIN), 6.0f);
    sm.set_parameter_value (pidx::lane (2, pidx::LANE_MUTE), 1.0f);
    sm.set_parameter_value (pidx::lane (3, pidx::LANE_SOLO), 1.0f);
    sm.set_parameter_value (pidx::laneSend (1, 0), 1.0f);
    sm.set_parameter_value (pidx::laneSend (3, 2), 1.0f);
    sm.set_parameter_value (pidx::GLOBAL_MIX, 65.0f);
    processor.outputPeakL = 1.05f;
    processor.outputPeakR = 0.2f;
    // Twelve updates 17 ms apart, about 200 ms in all, let the meter move toward the peaks written
    // above over real time.
    for (int i = 0; i < 12; ++i)
    {
        editor.getMeter()->updateLevels();
        juce::Thread::sleep (17);
    }
    editor.runPendingUiUpdates();
    out.add ("editor/window_playing", editor, 0);
    out.add ("editor/meter_playing", *editor.getMeter(), 6);

    clickHelp (editor);
    out.add ("editor/window_help_open", editor, 0);

    sm.update_checker->handleReceivedVersion ("1.2.0");
    editor.runPendingUiUpdates();
    out.add ("editor/window_update_notice", editor, 0);
    // The second click closes the help panel again, and only the help button is captured.
    clickHelp (editor);
    out.add ("editor/window_update_dot", *editor.getHelpButton(), 6);

    sm.set_parameter_value (pidx::GLOBAL_BYPASS, 1.0f);
    editor.runPendingUiUpdates();
    out.add ("editor/window_bypassed", editor, 0);
    out.add ("editor/global_panel_bypassed", *editor.getGlobalControlPanel(), 6);

    // The editor is destroyed here, while the processor is still alive.
    window.reset();
}
