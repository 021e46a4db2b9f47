#include "ui/controls/ParameterButton.h"

#include "state/StateManager.h"
#include "ui/controls/UiClock.h"
#include "ui/theme/StripImages.h"

ParameterButton::ParameterButton (StateManager* manager, ParameterIndex index)
    : ParameterControl (manager, index)
{
    setColour (1, juce::Colour (0xff00ff00));
    setColour (2, juce::Colour (0xff808080));
    StripImages::get (StripImages::Strip::button);
}

bool ParameterButton::performanceMode() const
{
    return stateManager != nullptr &&
           sanitiseParameterValue (pidx::GLOBAL_PERFORMANCE_MODE,
                                   stateManager->param_values[pidx::GLOBAL_PERFORMANCE_MODE]->load()) > 0.5f;
}

int ParameterButton::gateSlot() const
{
    for (int lane = 1; lane <= 3; ++lane)
        for (int slot = 0; slot < 3; ++slot)
            if (pidx::laneSend (lane, slot) == parameterIndex)
                return (lane - 1) * 3 + slot;
    return -1;
}

bool ParameterButton::isOn() const
{
    if (currentValue() > 0.5f)
        return true;
    if (!gateCapable || !performanceMode())
        return false;
    const int slot = gateSlot();
    return slot >= 0 && processorView.isSendGateHeld (slot);
}

void ParameterButton::paint (juce::Graphics& g)
{
    const auto strip =
        StripImages::get (useSwitchStrip ? StripImages::Strip::switchLever : StripImages::Strip::button);
    if (getWidth() < 1 || getHeight() < 1)
        return;

    const auto bounds = getLocalBounds().toFloat();
    if (strip.isValid())
    {
        StripImages::drawFrame (g, strip, isOn(), pressed, getLocalBounds());
        return;
    }

    g.setColour (findColour (isOn() ? 1 : 2));
    g.fillRoundedRectangle (bounds, 5.0f);
    g.setColour (juce::Colours::black);
    g.drawRoundedRectangle (bounds, 5.0f, 2.0f);
    if (pressed)
    {
        g.setColour (StripImages::pressHighlight);
        g.fillRoundedRectangle (bounds, 5.0f);
    }
}

bool ParameterButton::hitTest (int x, int y)
{
    return x >= 0 && y >= 0 && x < getWidth() && y < getHeight();
}

void ParameterButton::setSend (float position)
{
    if (stateManager != nullptr)
        stateManager->set_parameter_normalised (parameterIndex, position);
}

void ParameterButton::mouseDown (const juce::MouseEvent& e)
{
    beginPress();

    if (e.mods.isRightButtonDown())
    {
        gateHeld = latched = false;
        if (stateManager != nullptr)
            stateManager->reset_parameter (parameterIndex);
    }
    else if (gateCapable && performanceMode())
    {
        const auto now = UiClock::nowMs();
        const auto sincePrevious = now - lastPressTimeMs;
        lastPressTimeMs = now;

        if (sincePrevious <= kLatchWindowMs)
        {
            latched = !latched;
            setSend (latched ? 1.0f : 0.0f);
            gateHeld = false;
        }
        else if (latched && currentValue() > 0.5f)
        {
            // A single press on a latched send turns it into a held gate that closes at release.
            gateHeld = true;
            latched = false;
        }
        else
        {
            // The latch is only as good as the send it set: an undo, a load or the host may have
            // turned that off since, and then this press opens a gate like any first press.
            latched = false;
            gateHeld = true;
            setSend (1.0f);
        }
    }
    else
        setSend (isOn() ? 0.0f : 1.0f);

    pressed = true;
    repaint();
}

ParameterButton::~ParameterButton()
{
    releaseHeldGate();
}

void ParameterButton::releaseHeldGate()
{
    // Only the press knows whether it opened a gate: performance mode may have been switched by a
    // preset, an undo or the tap-mode button since, and must neither strand the gate open nor close
    // a send the press toggled or latched.
    if (gateHeld && isGestureOpen())
        setSend (0.0f);
    gateHeld = false;
}

void ParameterButton::visibilityChanged()
{
    // A momentary gate must not stay open because its release never arrives.
    if (!isVisible())
        releaseHeldGate();
    ParameterControl::visibilityChanged();
}

void ParameterButton::mouseUp (const juce::MouseEvent& e)
{
    releaseHeldGate();
    closeGesture();
    pressed = false;
    repaint();
    reshowDescriptionAfterRelease (e);
}
