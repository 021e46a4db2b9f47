#pragma once

#include "params/ParameterIndex.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>
#include <limits>

class StateManager;

/** What every control that edits exactly one parameter shares: the binding and its registration
    with the state manager, tooltip and name, the gesture bookkeeping, the tooltip steps, the drag
    rule and the coupling of the two thresholds.

    A gesture is always closed on the index it was opened for, exactly once: on release, and also
    when the control is re-bound, hidden or destroyed while a press is still open. */
class ParameterControl : public juce::SettableTooltipClient, public juce::Component
{
public:
    /** The index of a control that is not bound yet. */
    static constexpr ParameterIndex kUnbound = std::numeric_limits<ParameterIndex>::max();

    /** Fired at the start of every mouse press on the control. */
    std::function<void()> onInteraction;

    ~ParameterControl() override;

    /** Moves the binding (and the registration) to `newIndex`; nothing when it is already bound there. */
    void bind_parameter (ParameterIndex newIndex);

    ParameterIndex getParameterIndex() const noexcept { return parameterIndex; }
    StateManager* getStateManager() const noexcept { return stateManager; }

    /** Whether a gesture opened by this control is still open. */
    bool isGestureOpen() const noexcept { return gestureIndex != kUnbound; }

    /** The current value in the parameter's own units: its default when not finite, then clamped
        to its range, so that a picture or an integer conversion never sees a wild value. */
    float currentValue() const;

    /** The current value as a position 0 … 1 of the parameter's range. */
    float currentNormalised() const;

    /** `value` of parameter `index` as a position 0 … 1, after sanitising. */
    static float normalise (ParameterIndex index, float value);

    /** The description tooltip delay. */
    static constexpr int kDescriptionDelayMs = 1500;

    void mouseEnter (const juce::MouseEvent& e) override;
    void mouseExit (const juce::MouseEvent& e) override;
    void visibilityChanged() override;

protected:
    /** Binds at once to `index` (a control may start unbound with kUnbound). */
    ParameterControl (StateManager* manager, ParameterIndex index);

    /** Runs after a new binding took effect. */
    virtual void parameterBound() {}

    /** The shared start of a press: hide the tooltip, fire onInteraction, open a gesture. */
    void beginPress();

    /** Opens a gesture on the bound index; a gesture still open is closed first. */
    void openGesture();

    /** Closes the open gesture on the index it was opened for; nothing when none is open. */
    void closeGesture();

    /** Resets to the default (one undo step), inside the open gesture or one opened and closed here. */
    void resetInOwnGesture();

    /** Shows the description after the usual delay at `localPoint`. */
    void showDescription (juce::Point<int> localPoint);

    /** Shows the description again at the release point when the pointer is still over the control. */
    void reshowDescriptionAfterRelease (const juce::MouseEvent& e);

    /** Shows `text` at once (a value read-out) at `localPoint`. */
    void showReadout (const juce::String& text, juce::Point<int> localPoint);

    void hideTooltip();

    /** The drag step of one drag event as a fraction of the range: (dx − dy) / (k · sensitivity),
        k = 20 while Shift is held. `last` is the previous event's position and becomes this one's. */
    static float dragStep (const juce::MouseEvent& e, juce::Point<int>& last, float sensitivity);

    /** Keeps threshold 1 at or above threshold 2 (and threshold 2 at or below threshold 1):
        the position `p` to write for the bound index. */
    float coupleThresholds (float p) const;

    ParameterIndex parameterIndex = kUnbound;
    StateManager* stateManager = nullptr;

private:
    ParameterIndex gestureIndex = kUnbound;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (ParameterControl)
};
