#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

/** The editor's single tooltip: a dark rounded box with one line of monospaced text, shown next
    to the mouse after a delay (descriptions) or at once (value read-outs). Controls find it
    through the nearest ancestor that implements PopUpTooltip::Host; it never hides itself. */
class PopUpTooltip : public juce::Component, private juce::Timer
{
public:
    /** Implemented by the component that owns the tooltip (the editor, or a test's host). */
    struct Host
    {
        virtual ~Host() = default;
        virtual PopUpTooltip* getPopUpTooltip() = 0;
    };

    enum ColourIds
    {
        backgroundColourId = 0x2001000,
        textColourId = 0x2001001,
        outlineColourId = 0x2001002
    };

    /** The delay of a description tooltip; value read-outs use 0. */
    static constexpr int kDescriptionDelayMs = 1500;

    PopUpTooltip();

    /** Requests `text` at `anchor` (in the parent's coordinates) after `delayMs`; an empty text
        hides the tooltip and cancels a pending request. */
    void show (const juce::String& text, juce::Point<int> anchor, int delayMs);

    /** The bounds for the current text and anchor, kept inside the parent. */
    juce::Rectangle<int> computeBounds() const;

    void paint (juce::Graphics& g) override;

    /** Shows a pending request once its delay has passed; runs every 50 ms. */
    void timerCallback() override;

    const juce::String& getText() const noexcept { return text; }
    bool isPending() const noexcept { return pending; }

    /** The tooltip of the nearest ancestor of `component` (or `component` itself) that is a Host. */
    static PopUpTooltip* find (juce::Component* component);

    /** Shows `text` from `component`: `localPoint` is converted into the tooltip parent's
        coordinates. Does nothing when `component` has no tooltip host. */
    static void showFor (juce::Component& component, const juce::String& text, juce::Point<int> localPoint,
                         int delayMs);

    /** Hides the tooltip `component` would use, if any. */
    static void hideFor (juce::Component& component);

    /** The tooltip's font. */
    static juce::Font font();

private:
    juce::String text;
    juce::Point<int> anchor;
    bool pending = false;
    int delayMs = kDescriptionDelayMs;
    int64_t requestTimeMs = 0;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (PopUpTooltip)
};
