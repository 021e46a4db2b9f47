#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <dlfcn.h>

/** A desktop window without a display: its peer draws nothing and asks the system nothing, but
    presses handed to it travel JUCE's own route (the mouse source, hit tests, the pressed
    component and every mouse listener up the chain), as a host's window would deliver them. */
class HeadlessWindow : public juce::Component
{
public:
    /** Puts `content` into the window at (0, 0), its size, and the window on the "desktop". */
    explicit HeadlessWindow (juce::Component& content)
    {
        jassert (juce::SystemStats::getEnvironmentVariable ("DISPLAY", {}).isNotEmpty());
        setBounds (content.getLocalBounds());
        addAndMakeVisible (content);
        content.setTopLeftPosition (0, 0);
        addToDesktop (0);
        setVisible (true);
    }

    ~HeadlessWindow() override
    {
        removeAllChildren(); // the content is not the window's
        removeFromDesktop();
    }

    /** A left press and release at `at` (window coordinates). */
    void click (juce::Point<int> at)
    {
        auto* peer = getPeer();
        const auto p = at.toFloat();
        const auto t = (juce::int64)juce::Time::getMillisecondCounter();
        peer->handleMouseEvent (juce::MouseInputSource::InputSourceType::mouse, p,
                                juce::ModifierKeys::leftButtonModifier,
                                juce::MouseInputSource::defaultPressure, 0.0f, t);
        peer->handleMouseEvent (juce::MouseInputSource::InputSourceType::mouse, p, juce::ModifierKeys(),
                                juce::MouseInputSource::defaultPressure, 0.0f, t + 1);
        // Move away, so the next press is not taken for a double-click.
        peer->handleMouseEvent (juce::MouseInputSource::InputSourceType::mouse, {-50.0f, -50.0f},
                                juce::ModifierKeys(), juce::MouseInputSource::defaultPressure, 0.0f,
                                t + 1000);
    }

    juce::ComponentPeer* createNewPeer (int styleFlags, void*) override
    {
        return new Peer (*this, styleFlags);
    }

private:
    /** The X display's root window, for the one native call a press makes: the mouse source sets
        the pointer's cursor on the peer's window. 0 without a display. */
    struct RootWindow
    {
        RootWindow()
        {
            library = dlopen ("libX11.so.6", RTLD_LAZY | RTLD_LOCAL);
            if (library == nullptr)
                return;
            using Open = void* (*)(const char*);
            using Root = unsigned long (*) (void*);
            auto open = reinterpret_cast<Open> (dlsym (library, "XOpenDisplay"));
            auto root = reinterpret_cast<Root> (dlsym (library, "XDefaultRootWindow"));
            if (open != nullptr && root != nullptr && (display = open (nullptr)) != nullptr)
                window = root (display);
        }
        ~RootWindow()
        {
            using Close = int (*) (void*);
            if (display != nullptr)
                if (auto close = reinterpret_cast<Close> (dlsym (library, "XCloseDisplay")))
                    close (display);
            if (library != nullptr)
                dlclose (library);
        }
        void* library = nullptr;
        void* display = nullptr;
        unsigned long window = 0;
    };

    struct Peer : juce::ComponentPeer
    {
        Peer (juce::Component& c, int flags) : juce::ComponentPeer (c, flags), bounds (c.getBounds()) {}

        void* getNativeHandle() const override { return (void*)(juce::pointer_sized_uint)root.window; }
        void setVisible (bool) override {}
        void setTitle (const juce::String&) override {}
        void setBounds (const juce::Rectangle<int>& r, bool) override { bounds = r; }
        juce::Rectangle<int> getBounds() const override { return bounds; }
        juce::Point<float> localToGlobal (juce::Point<float> p) override
        {
            return p + bounds.getPosition().toFloat();
        }
        juce::Point<float> globalToLocal (juce::Point<float> p) override
        {
            return p - bounds.getPosition().toFloat();
        }
        void setMinimised (bool) override {}
        bool isMinimised() const override { return false; }
        void setFullScreen (bool) override {}
        bool isFullScreen() const override { return false; }
        void setIcon (const juce::Image&) override {}
        bool contains (juce::Point<int> p, bool) const override
        {
            return bounds.withZeroOrigin().contains (p);
        }
        OptionalBorderSize getFrameSizeIfPresent() const override { return {}; }
        juce::BorderSize<int> getFrameSize() const override { return {}; }
        bool setAlwaysOnTop (bool) override { return false; }
        void toFront (bool) override {}
        void toBehind (juce::ComponentPeer*) override {}
        bool isFocused() const override { return true; }
        void grabFocus() override {}
        void repaint (const juce::Rectangle<int>&) override {}
        void performAnyPendingRepaintsNow() override {}
        void setAlpha (float) override {}
        juce::StringArray getAvailableRenderingEngines() override { return {"Software Renderer"}; }
        void textInputRequired (juce::Point<int>, juce::TextInputTarget&) override {}

        RootWindow root;
        juce::Rectangle<int> bounds;
    };
};
