#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

/** A mouse event on `component` at its centre, from the main mouse source. */
inline juce::MouseEvent mouseEventOn (juce::Component& component,
                                      juce::ModifierKeys modifiers = juce::ModifierKeys::leftButtonModifier)
{
    const auto centre = component.getLocalBounds().getCentre().toFloat();
    const auto now = juce::Time::getCurrentTime();
    return juce::MouseEvent (juce::Desktop::getInstance().getMainMouseSource(), centre, modifiers,
                             juce::MouseInputSource::defaultPressure, 0.0f, 0.0f, 0.0f, 0.0f, &component,
                             &component, now, centre, now, 1, false);
}

/** Presses and releases the left (or given) mouse button on `component`. */
inline void click (juce::Component& component,
                   juce::ModifierKeys modifiers = juce::ModifierKeys::leftButtonModifier)
{
    const auto event = mouseEventOn (component, modifiers);
    component.mouseDown (event);
    component.mouseUp (event);
}
