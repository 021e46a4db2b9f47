#include "X11HostWindow.h"

#include "support/MessagePump.h"

// After JUCE: X11 defines macros (KeyPress, None, Bool...) that clash with JUCE's names.
#include <X11/XKBlib.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/keysym.h>

#include <stdexcept>

namespace
{
/** JUCE looks up the window manager's atoms once, when it opens the display, and sets its windows'
    properties with them. Any desktop has them; a bare Xvfb has none until a client makes them, and
    JUCE's first window would die of BadAtom. So they are made before JUCE can open the display, by a
    connection kept open: a server that resets when its last client leaves would forget them. */
Display* const atomKeeper = []
{
    auto* display = XOpenDisplay (nullptr);
    if (display == nullptr)
        return display;
    for (const char* name :
         {"WM_PROTOCOLS", "WM_TAKE_FOCUS", "WM_DELETE_WINDOW", "WM_CHANGE_STATE", "WM_STATE", "_NET_WM_PING",
          "_NET_WM_WINDOW_TYPE", "_NET_WM_WINDOW_TYPE_NORMAL", "_NET_WM_STATE", "_NET_WM_STATE_HIDDEN",
          "_NET_WM_STATE_FULLSCREEN", "_NET_WM_ALLOWED_ACTIONS", "_NET_FRAME_EXTENTS"})
        XInternAtom (display, name, False);
    XSync (display, False);
    return display;
}();
} // namespace

struct X11HostWindow::Impl
{
    Display* display = nullptr;
    Window window = 0;
    Focus focus;
    juce::Component* content = nullptr;

    Window editorWindow() const
    {
        auto* peer = content != nullptr ? content->getPeer() : nullptr;
        return peer != nullptr ? (Window)(juce::pointer_sized_uint)peer->getNativeHandle() : 0;
    }

    Window focusedWindow() const
    {
        Window focused = 0;
        int revert = 0;
        XGetInputFocus (display, &focused, &revert);
        return focused;
    }

    /** Handles what the host's connection received; whether there was anything. */
    bool serveEvents()
    {
        bool any = false;
        while (XPending (display) > 0)
        {
            XEvent event;
            XNextEvent (display, &event);
            any = true;
            // A host that keeps the keyboard for itself takes the focus back as soon as its embedded
            // window takes it (and leaves other applications alone: tests run side by side).
            if (event.type == FocusOut && event.xfocus.detail == NotifyInferior && focus == Focus::keptByHost)
                XSetInputFocus (display, window, RevertToParent, CurrentTime);
        }
        return any;
    }

    void send (XEvent& event, long mask)
    {
        // The Standalone window is the one in use: whatever else runs on the display, it has the focus.
        if (focus == Focus::inEditorWindow && focusedWindow() != editorWindow())
            XSetInputFocus (display, editorWindow(), RevertToParent, CurrentTime);
        XSendEvent (display, editorWindow(), False, mask, &event);
        XFlush (display);
    }

    void sendKey (KeySym keysym)
    {
        const auto keycode = XKeysymToKeycode (display, keysym);
        const bool shifted = XkbKeycodeToKeysym (display, keycode, 0, 0) != keysym;

        XEvent event{};
        auto& key = event.xkey;
        key.display = display;
        key.window = editorWindow();
        key.root = DefaultRootWindow (display);
        key.subwindow = 0;
        key.time = CurrentTime;
        key.same_screen = True;
        key.keycode = keycode;
        key.state = shifted ? ShiftMask : 0;
        key.type = KeyPress;
        send (event, KeyPressMask);
        key.type = KeyRelease;
        send (event, KeyReleaseMask);
    }
};

X11HostWindow::X11HostWindow (int width, int height, Focus focus) : impl (std::make_unique<Impl>())
{
    impl->focus = focus;
    impl->display = atomKeeper != nullptr ? XOpenDisplay (nullptr) : nullptr;
    if (impl->display == nullptr)
        throw std::runtime_error ("no X display to open a host's window on");

    auto* display = impl->display;
    impl->window = XCreateSimpleWindow (display, DefaultRootWindow (display), 0, 0, (unsigned)width,
                                        (unsigned)height, 0, 0, 0);
    XSelectInput (display, impl->window, FocusChangeMask | StructureNotifyMask);
    XMapWindow (display, impl->window);
    for (XEvent event;;)
    {
        XWindowEvent (display, impl->window, StructureNotifyMask, &event);
        if (event.type == MapNotify)
            break;
    }
    XSetInputFocus (display, impl->window, RevertToParent, CurrentTime);
    XSync (display, False);
}

X11HostWindow::~X11HostWindow()
{
    XDestroyWindow (impl->display, impl->window);
    XCloseDisplay (impl->display);
}

void X11HostWindow::embed (juce::Component& content)
{
    impl->content = &content;
    content.setTopLeftPosition (0, 0);
    content.addToDesktop (0, (void*)(juce::pointer_sized_uint)impl->window);
    content.setVisible (true);

    // Mapped and viewable before anything is sent to it.
    XWindowAttributes attributes{};
    for (int i = 0; i < 500; ++i)
    {
        settle();
        if (XGetWindowAttributes (impl->display, impl->editorWindow(), &attributes) &&
            attributes.map_state == IsViewable)
            break;
    }
    if (impl->focus == Focus::inEditorWindow)
        XSetInputFocus (impl->display, impl->editorWindow(), RevertToParent, CurrentTime);
    settle();
}

void X11HostWindow::release (juce::Component& content)
{
    content.removeFromDesktop();
    impl->content = nullptr;
    settle();
}

void X11HostWindow::clickOn (juce::Component& target)
{
    const auto at = impl->content->getLocalPoint (&target, target.getLocalBounds().getCentre());

    XEvent event{};
    auto& button = event.xbutton;
    button.display = impl->display;
    button.window = impl->editorWindow();
    button.root = DefaultRootWindow (impl->display);
    button.time = CurrentTime;
    button.x = button.x_root = at.x;
    button.y = button.y_root = at.y;
    button.button = Button1;
    button.same_screen = True;
    button.type = ButtonPress;
    impl->send (event, ButtonPressMask);
    settle();
    button.type = ButtonRelease;
    button.state = Button1Mask;
    impl->send (event, ButtonReleaseMask);
    settle();
}

void X11HostWindow::type (const juce::String& text)
{
    for (auto c : text)
    {
        jassert (c >= 0x20 && c < 0x7f); // Latin-1 keysyms are their characters' codes
        impl->sendKey ((KeySym)c);
        settle();
    }
}

void X11HostWindow::typeKey (unsigned long keysym)
{
    impl->sendKey ((KeySym)keysym);
    settle();
}

void X11HostWindow::settle()
{
    // Both connections see each other's requests only through the server: a round trip on the
    // host's side, then JUCE's loop reads what the server sent it. Focus changes answer in turn,
    // so go round until the host has nothing more to answer.
    for (int quiet = 0; quiet < 3;)
    {
        XSync (impl->display, False);
        const bool hostBusy = impl->serveEvents();
        pumpMessages (10);
        quiet = hostBusy ? 0 : quiet + 1;
    }
}

bool X11HostWindow::editorWindowHasXFocus() const
{
    return impl->focusedWindow() == impl->editorWindow();
}
