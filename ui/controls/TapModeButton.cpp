#include "ui/controls/TapModeButton.h"

#include "params/ParameterTable.h"
#include "state/StateManager.h"
#include "ui/theme/Typefaces.h"

TapModeButton::TapModeButton (StateManager* manager) : stateManager (manager)
{
    performanceOn = readParameter();
}

bool TapModeButton::readParameter() const
{
    if (stateManager == nullptr)
        return false;
    return sanitiseParameterValue (pidx::GLOBAL_PERFORMANCE_MODE,
                                   stateManager->param_values[pidx::GLOBAL_PERFORMANCE_MODE]->load()) > 0.5f;
}

bool TapModeButton::refreshFromParameter()
{
    const bool on = readParameter();
    if (on == performanceOn)
        return false;
    performanceOn = on;
    repaint();
    if (onModeChanged)
        onModeChanged();
    return true;
}

void TapModeButton::paint (juce::Graphics& g)
{
    const auto r = insetArea();
    const int textAlpha = performanceOn ? 0xff : (hovered ? 0xd9 : 0xa6);
    drawBox (g, r, white (performanceOn ? 0x26 : 0x0d), white (textAlpha));

    g.setColour (white (textAlpha));
    g.setFont (Typefaces::monoFont (0.5f * (float)(getHeight() - 2)));
    g.drawText (getCaption(), r, juce::Justification::centred, false);
}

void TapModeButton::mouseDown (const juce::MouseEvent&)
{
    if (stateManager != nullptr)
    {
        const auto newValue = readParameter() ? 0.0f : 1.0f;
        stateManager->begin_gesture (pidx::GLOBAL_PERFORMANCE_MODE);
        stateManager->set_parameter_value (pidx::GLOBAL_PERFORMANCE_MODE, newValue);
        stateManager->end_gesture (pidx::GLOBAL_PERFORMANCE_MODE);
        // Through the refresh, so that the editor hears of a press as of a change from the host: by
        // the time its callback for the parameter runs, the flag is current and reports nothing.
        refreshFromParameter();
    }
    repaint();
}
