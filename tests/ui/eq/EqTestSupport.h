#pragma once

#include "ui/editor/EditorTestSupport.h"

#include "plugin/EditorView.h"
#include "ui/binding/UiUpdateTick.h"

#include <atomic>

/** A state manager, the tooltip host the editors sit in, a published sample rate and the update
    pass that carries parameter changes to registered components, as the window would run it. */
struct EqFixture : ControlFixture
{
    std::atomic<double> rate{48000.0};
    std::atomic<bool> destroyed{false};
    UiUpdateTick tick{sm};

    EditorView view()
    {
        EditorView::Sources s;
        s.stateManager = &sm;
        s.sampleRate = &rate;
        s.isBeingDestroyed = &destroyed;
        return EditorView (s);
    }

    /** Runs the update passes until every change has reached its components. */
    void settle()
    {
        for (int i = 0; i < 16; ++i)
            tick.run();
    }

    void set (ParameterIndex index, float v) { sm.set_parameter_value (index, v); }

    /** Puts `component` into the tooltip host at `bounds`, shown. */
    template <typename C> C& place (C& component, juce::Rectangle<int> bounds)
    {
        host.addAndMakeVisible (component);
        component.setBounds (bounds);
        return component;
    }
};

/** A lane band's row. */
inline ParameterIndex band (int lane, int bandNumber, ParameterIndex field)
{
    return pidx::laneBand (lane, bandNumber, field);
}
