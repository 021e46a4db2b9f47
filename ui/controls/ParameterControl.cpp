/*
 * Implements the binding, gesture and tooltip handling shared by the one-parameter controls.
 * Binding registers the control with the state manager under its index and takes the tooltip and
 * name from the parameter tables; re-binding and destruction unregister it again. A press opens a
 * host gesture through beginPress and records its index in gestureIndex, and closeGesture ends
 * that recorded index, so re-binding in between cannot end the wrong one. Reads go through
 * currentValue, which sanitises the stored value, and normalise maps a value to 0 … 1 with the
 * range's skew.
 */
#include "ui/controls/ParameterControl.h"

#include "params/ParameterTable.h"
#include "state/StateManager.h"
#include "ui/controls/KeyboardFocus.h"
#include "ui/controls/PopUpTooltip.h"

#include <cmath>

ParameterControl::ParameterControl (StateManager* manager, ParameterIndex index) : stateManager (manager)
{
    setOpaque (false);
    setMouseCursor (juce::MouseCursor::PointingHandCursor);
    KeyboardFocus::refuse (*this);
    bind_parameter (index);
}

ParameterControl::~ParameterControl()
{
    closeGesture();
    // The gesture is closed before anything else, and unregistration is skipped while the
    // manager's destroying flag is set.
    if (stateManager != nullptr && parameterIndex != kUnbound && !stateManager->destroying)
        stateManager->unregister_component (parameterIndex, this);
}

void ParameterControl::bind_parameter (ParameterIndex newIndex)
{
    // The same index, or one at or past the table's size, changes nothing, so registration,
    // tooltip and name stay with the current binding.
    if (newIndex == parameterIndex || newIndex >= pidx::kNumParameters)
        return;

    // A press still open belongs to the old parameter: its host gesture ends there.
    closeGesture();

    if (stateManager != nullptr && parameterIndex != kUnbound)
        stateManager->unregister_component (parameterIndex, this);

    // The index changes only after the old registration is removed and before the new one is made.
    parameterIndex = newIndex;

    if (stateManager != nullptr)
        stateManager->register_component (parameterIndex, this, {});

    setTooltip (param_descriptions[parameterIndex]);
    setName (param_labels[parameterIndex]);
    parameterBound();
}

float ParameterControl::currentValue() const
{
    if (stateManager == nullptr || parameterIndex == kUnbound)
        return 0.0f;
    const auto* value = stateManager->param_values[parameterIndex];
    // A missing value slot falls back to the table default, and the result is then sanitised like
    // any stored value.
    return sanitiseParameterValue (parameterIndex,
                                   value != nullptr ? value->load() : param_defaults[parameterIndex]);
}

float ParameterControl::currentNormalised() const
{
    if (parameterIndex == kUnbound)
        return 0.0f;
    return normalise (parameterIndex, currentValue());
}

float ParameterControl::normalise (ParameterIndex index, float value)
{
    const auto& range = param_ranges[index];
    // An empty or inverted range gives 0 instead of dividing by zero.
    if (!(range.end > range.start))
        return 0.0f;
    // With range 0 … 10, value 2.5 gives 0.25; with skew 0.5 this becomes pow (0.25, 0.5) = 0.5.
    auto n = juce::jlimit (0.0f, 1.0f,
                           (sanitiseParameterValue (index, value) - range.start) / (range.end - range.start));
    if (range.skew != 1.0f)
        n = std::pow (n, range.skew);
    return n;
}

void ParameterControl::beginPress()
{
    hideTooltip();
    if (onInteraction)
        onInteraction();
    openGesture();
}

void ParameterControl::openGesture()
{
    if (stateManager == nullptr || parameterIndex == kUnbound)
        return;
    // A press arriving while another gesture is open ends that one first, so begin and end calls
    // stay paired.
    closeGesture();
    stateManager->begin_gesture (parameterIndex);
    gestureIndex = parameterIndex;
}

void ParameterControl::closeGesture()
{
    if (gestureIndex == kUnbound)
        return;
    // The field is cleared before end_gesture is called, so the gesture is ended at most once even
    // if that call leads back here.
    const auto index = gestureIndex;
    gestureIndex = kUnbound;
    if (stateManager != nullptr)
        stateManager->end_gesture (index);
}

void ParameterControl::resetInOwnGesture()
{
    if (stateManager == nullptr || parameterIndex == kUnbound)
        return;
    // Inside an open press the reset joins that gesture; otherwise it gets a gesture opened and
    // closed around it here.
    const bool opened = !isGestureOpen();
    if (opened)
        openGesture();
    stateManager->reset_parameter (parameterIndex);
    if (opened)
        closeGesture();
}

void ParameterControl::visibilityChanged()
{
    // A hidden control may never see the release of its press.
    if (!isVisible())
        closeGesture();
}

void ParameterControl::mouseEnter (const juce::MouseEvent& e)
{
    showDescription (e.getPosition());
}

void ParameterControl::mouseExit (const juce::MouseEvent&)
{
    hideTooltip();
}

void ParameterControl::showDescription (juce::Point<int> localPoint)
{
    if (parameterIndex != kUnbound)
        PopUpTooltip::showFor (*this, param_descriptions[parameterIndex], localPoint, kDescriptionDelayMs);
}

void ParameterControl::reshowDescriptionAfterRelease (const juce::MouseEvent& e)
{
    if (getLocalBounds().contains (e.getPosition()))
        showDescription (e.getPosition());
}

void ParameterControl::showReadout (const juce::String& text, juce::Point<int> localPoint)
{
    PopUpTooltip::showFor (*this, text, localPoint, 0);
}

void ParameterControl::hideTooltip()
{
    PopUpTooltip::hideFor (*this);
}

float ParameterControl::dragStep (const juce::MouseEvent& e, juce::Point<int>& last, float sensitivity)
{
    const auto position = e.getPosition();
    // Right and up both count as increases: moving 3 px right and 2 px up gives 3 − (−2) = 5,
    // which with sensitivity 100 is a step of 0.05, or 0.0025 with Shift held.
    const auto delta = (float)((position.x - last.x) - (position.y - last.y));
    last = position;
    const float k = e.mods.isShiftDown() ? 20.0f : 1.0f;
    return delta / (k * sensitivity);
}

float ParameterControl::coupleThresholds (float p) const
{
    // Threshold A is never written below B's position: with B at 0.6, dragging A to 0.4 writes
    // 0.6. B is likewise capped by A.
    if (parameterIndex == pidx::TD_THRESHOLD_A && stateManager != nullptr)
        return juce::jmax (
            p, normalise (pidx::TD_THRESHOLD_B, stateManager->param_values[pidx::TD_THRESHOLD_B]->load()));
    if (parameterIndex == pidx::TD_THRESHOLD_B && stateManager != nullptr)
        return juce::jmin (
            p, normalise (pidx::TD_THRESHOLD_A, stateManager->param_values[pidx::TD_THRESHOLD_A]->load()));
    return p;
}
