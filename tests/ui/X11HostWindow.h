#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>
#include <memory>

/** A host's window on the real X display, as Linux hosts embed a plug-in's editor: a plain
    top-level X window of its own connection, the editor's window its child. Clicks and keys reach
    the editor's window as X events, the way a host forwards them, and the X input focus goes
    wherever the chosen host behaviour puts it. Needs an X display (xvfb-run; the constructor throws
    without one), no window manager. */
class X11HostWindow
{
public:
    enum class Focus
    {
        /** The host holds the X input focus: it takes it back whenever it leaves, and forwards keys. */
        keptByHost,
        /** The editor's window holds the X input focus itself, as the Standalone app's does. */
        inEditorWindow
    };

    X11HostWindow (int width, int height, Focus focus);
    ~X11HostWindow();

    /** Puts `content` on the desktop as a child window of this one, shown and mapped. */
    void embed (juce::Component& content);
    /** Takes `content` out of this window again. */
    void release (juce::Component& content);

    /** A left press and release at the centre of `target`, delivered to the editor's window. */
    void clickOn (juce::Component& target);
    /** Each character of `text` (printable ASCII) as a key press and release. */
    void type (const juce::String& text);
    /** One key by its X keysym (XK_Return, XK_Tab, XK_Escape...). */
    void typeKey (unsigned long keysym);

    /** Runs both sides (the host's events, JUCE's message loop) until what was sent has been
        handled. */
    void settle();

    /** Whether the X input focus is in the editor's window. */
    bool editorWindowHasXFocus() const;

private:
    struct Impl;
    std::unique_ptr<Impl> impl;
};
