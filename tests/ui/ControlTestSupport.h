#pragma once

#include "state/StateTestSupport.h"
#include "ui/controls/PopUpTooltip.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <map>

/** A mouse event on `component` at `position` (its own coordinates), as the main mouse source
    would deliver it. */
inline juce::MouseEvent mouseEventAt (juce::Component& component, juce::Point<int> position,
                                      juce::ModifierKeys mods = juce::ModifierKeys::leftButtonModifier,
                                      int clicks = 1)
{
    const auto p = position.toFloat();
    const auto now = juce::Time::getCurrentTime();
    return juce::MouseEvent (juce::Desktop::getInstance().getMainMouseSource(), p, mods,
                             juce::MouseInputSource::defaultPressure, 0.0f, 0.0f, 0.0f, 0.0f, &component,
                             &component, now, p, now, clicks, false);
}

inline const juce::ModifierKeys leftButton{juce::ModifierKeys::leftButtonModifier};
inline const juce::ModifierKeys rightButton{juce::ModifierKeys::rightButtonModifier};
inline const juce::ModifierKeys shiftLeft{juce::ModifierKeys::leftButtonModifier |
                                          juce::ModifierKeys::shiftModifier};

/** Drives a component with press, drags and release at positions in its own coordinates. */
struct MouseDriver
{
    juce::Component& c;

    void press (juce::Point<int> p, juce::ModifierKeys mods = leftButton)
    {
        c.mouseDown (mouseEventAt (c, p, mods));
    }
    void drag (juce::Point<int> p, juce::ModifierKeys mods = leftButton)
    {
        c.mouseDrag (mouseEventAt (c, p, mods));
    }
    void release (juce::Point<int> p, juce::ModifierKeys mods = {}) { c.mouseUp (mouseEventAt (c, p, mods)); }
    void click (juce::Point<int> p, juce::ModifierKeys mods = leftButton)
    {
        press (p, mods);
        release (p);
    }
    /** Two clicks, then the double-click JUCE delivers after the second release. */
    void doubleClick (juce::Point<int> p)
    {
        click (p);
        click (p);
        c.mouseDoubleClick (mouseEventAt (c, p, leftButton, 2));
    }
    void enter (juce::Point<int> p) { c.mouseEnter (mouseEventAt (c, p, {})); }
    void exit (juce::Point<int> p) { c.mouseExit (mouseEventAt (c, p, {})); }
};

/** Counts the host's change gestures per parameter ID, as a host would see them. */
struct GestureCounter : juce::AudioProcessorParameter::Listener
{
    explicit GestureCounter (juce::AudioProcessor& processorToWatch) : processor (processorToWatch)
    {
        for (auto* p : processor.getParameters())
            p->addListener (this);
    }
    ~GestureCounter() override
    {
        for (auto* p : processor.getParameters())
            p->removeListener (this);
    }

    void parameterValueChanged (int, float) override {}
    void parameterGestureChanged (int parameterIndex, bool starting) override
    {
        auto& counts = perParameter[parameterIndex];
        (starting ? counts.first : counts.second)++;
        log.push_back ({parameterIndex, starting});
    }

    /** Begins and ends of the host parameter with table index `index`. */
    std::pair<int, int> of (ParameterIndex index) const
    {
        const auto id = param_ids[index];
        for (auto* p : processor.getParameters())
            if (auto* ranged = dynamic_cast<juce::RangedAudioParameter*> (p);
                ranged != nullptr && ranged->getParameterID() == id)
            {
                const auto it = perParameter.find (p->getParameterIndex());
                return it == perParameter.end() ? std::pair<int, int>{0, 0} : it->second;
            }
        return {0, 0};
    }

    /** Whether every begun gesture of every parameter has ended. */
    bool balanced() const
    {
        for (const auto& [index, counts] : perParameter)
            if (counts.first != counts.second)
                return false;
        return true;
    }

    juce::AudioProcessor& processor;
    std::map<int, std::pair<int, int>> perParameter;
    std::vector<std::pair<int, bool>> log;
};

/** The editor's stand-in: a 1000 × 750 component that owns the tooltip controls find. */
struct TooltipHost : juce::Component, PopUpTooltip::Host
{
    TooltipHost()
    {
        setSize (1000, 750);
        addChildComponent (tooltip);
    }
    PopUpTooltip* getPopUpTooltip() override { return &tooltip; }

    PopUpTooltip tooltip;
};

/** A test processor and its state manager with every change flag cleared. */
struct ControlFixture
{
    TestProcessor processor;
    StateManager& sm = *processor.manager;
    GestureCounter gestures{processor};
    TooltipHost host;

    float value (ParameterIndex index) const { return valueOf (sm, index); }
    float normalised (ParameterIndex index) const
    {
        return param_ranges[index].convertTo0to1 (value (index));
    }
    juce::String undoName() { return sm.undo_manager.getUndoDescription(); }
};
