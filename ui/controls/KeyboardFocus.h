#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

/** Keys belong to the host and to the few components that take typing. A JUCE button that holds
    keyboard focus clicks on Return, and focus with nowhere better to go lands on the first
    component that wants it: so the window's controls never want it, neither by a click nor by Tab. */
namespace KeyboardFocus
{
/** Keeps `component` out of keyboard focus: a click on it moves no focus and Tab passes it by. */
inline void refuse (juce::Component& component)
{
    component.setWantsKeyboardFocus (false);
    component.setMouseClickGrabsKeyboardFocus (false);
}

/** `refuse` for `root` and everything inside it but its text fields, which keep their keys. */
inline void refuseInside (juce::Component& root)
{
    if (dynamic_cast<juce::TextEditor*> (&root) != nullptr)
        return;
    refuse (root);
    for (auto* child : root.getChildren())
        refuseInside (*child);
}
} // namespace KeyboardFocus
