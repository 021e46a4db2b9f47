#pragma once

#include "ui/controls/KeyboardFocus.h"

#include <juce_gui_basics/juce_gui_basics.h>

/** What the small vector-drawn buttons share: non-opaque, the pointing-hand cursor, no keyboard
    focus, a hover flag, and their look of rounded boxes (corner 4, 1-pixel outline in translucent white). */
class SmallButton : public juce::Component
{
public:
    SmallButton()
    {
        setOpaque (false);
        setMouseCursor (juce::MouseCursor::PointingHandCursor);
        KeyboardFocus::refuse (*this);
    }

    bool isHovered() const noexcept { return hovered; }

    void mouseEnter (const juce::MouseEvent&) override
    {
        hovered = true;
        repaint();
    }

    void mouseExit (const juce::MouseEvent&) override
    {
        hovered = false;
        repaint();
    }

protected:
    /** The button's area: one pixel in from every edge. */
    juce::Rectangle<float> insetArea() const
    {
        return {1.0f, 1.0f, (float)juce::jmax (getWidth() - 2, 0), (float)juce::jmax (getHeight() - 2, 0)};
    }

    static void drawBox (juce::Graphics& g, juce::Rectangle<float> r, juce::Colour fill, juce::Colour outline)
    {
        g.setColour (fill);
        g.fillRoundedRectangle (r, 4.0f);
        g.setColour (outline);
        g.drawRoundedRectangle (r, 4.0f, 1.0f);
    }

    static juce::Colour white (int alpha) { return juce::Colours::white.withAlpha ((juce::uint8)alpha); }

    bool hovered = false;
};
