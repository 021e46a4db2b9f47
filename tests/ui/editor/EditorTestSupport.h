#pragma once

#include "ui/ControlTestSupport.h"

/** A mouse event at the centre of `component`. */
inline juce::MouseEvent mouseEventOn (juce::Component& component, juce::ModifierKeys mods = leftButton)
{
    return mouseEventAt (component, component.getLocalBounds().getCentre(), mods);
}

/** Presses and releases a mouse button at the centre of `component`. */
inline void click (juce::Component& component, juce::ModifierKeys mods = leftButton)
{
    MouseDriver{component}.click (component.getLocalBounds().getCentre(), mods);
}
