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

/*  On Linux a host embeds the editor as a child X window and may keep the X input focus for itself,
    forwarding keys to the editor's window. JUCE follows the X focus: when the window loses it, the
    window's peer forgets the focused component (keys then reach no field), and when the window gains
    it again the peer hands the keys to the component that had them at the last loss, whatever was
    clicked or tabbed to since. What follows keeps the field the user chose in charge of the keys
    across that round trip. */

/** Makes `focused`, which has just gained the keyboard focus, the component that the window's next
    focus gain restores: the X focus that a click or Tab fetches for the window arrives after the move
    and would otherwise hand the keys back to an older field. */
inline void rememberFocusedField (juce::Component& focused)
{
    auto* peer = focused.getPeer();
    if (peer == nullptr || !focused.hasKeyboardFocus (false))
        return;
    peer->handleFocusLoss(); // the peer notes the focused component only as the window loses focus
    peer->handleFocusGain();
}

/** When the keyboard focus has just left `root` for nothing because the window lost the X focus to
    the host: gives the keys back to the field inside `root` that had them, since a host that keeps
    the X focus still forwards keys to the window. When another window of this process (another
    instance's editor) took the X focus, its keys are its own. Only reads the X focus, so it never
    competes with the host for it. */
inline void keepKeysAfterWindowFocusLoss (juce::Component& root)
{
    auto* peer = root.getPeer();
    if (peer == nullptr || !root.isShowing() || juce::Component::getCurrentlyFocusedComponent() != nullptr)
        return;
    for (int i = 0; i < juce::ComponentPeer::getNumPeers(); ++i)
        if (juce::ComponentPeer::getPeer (i)->isFocused())
            return;
    auto* last = peer->getLastFocusedSubcomponent();
    if (root.isParentOf (last) && last->getWantsKeyboardFocus())
        peer->handleFocusGain();
}

/** Keeps the keys with the field of `panel` that the user chose while the host holds the X focus,
    and lets them go when another window of this process is clicked: JUCE hands every window's keys
    to the one focused component, so a field kept focused in a window without the X focus would
    otherwise take the keys meant for another instance's editor. */
class HostedPanelKeys : private juce::MouseListener
{
public:
    explicit HostedPanelKeys (juce::Component& panelToServe) : panel (panelToServe)
    {
        juce::Desktop::getInstance().addGlobalMouseListener (this);
    }
    ~HostedPanelKeys() override { juce::Desktop::getInstance().removeGlobalMouseListener (this); }

    /** To be called from the panel's focusOfChildComponentChanged. */
    void focusOfChildChanged()
    {
        if (!releasing)
            keepKeysAfterWindowFocusLoss (panel);
    }

private:
    void mouseDown (const juce::MouseEvent& e) override
    {
        auto* focused = juce::Component::getCurrentlyFocusedComponent();
        if (focused == nullptr || !panel.isParentOf (focused) ||
            e.eventComponent->getPeer() == panel.getPeer())
            return;
        const juce::ScopedValueSetter<bool> letGo (releasing, true);
        focused->giveAwayKeyboardFocus();
    }

    juce::Component& panel;
    bool releasing = false;
};

/** A text field that stays the one typed into when its window's X focus comes and goes. */
class TextField : public juce::TextEditor
{
public:
    void focusGained (FocusChangeType cause) override
    {
        juce::TextEditor::focusGained (cause);
        if (remembering)
            return;
        const juce::ScopedValueSetter<bool> once (remembering, true);
        rememberFocusedField (*this);
    }

private:
    bool remembering = false;
};
} // namespace KeyboardFocus
