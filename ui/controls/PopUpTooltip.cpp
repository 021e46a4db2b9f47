/*
 * Holds one line of monospaced text with an anchor and a delay, and shows it as an always-on-top
 * box that lets clicks pass through. show records a request: a zero delay places and shows the box
 * at once, and any other delay leaves it pending for the 50 ms timer, which shows it once UiClock
 * says the delay has passed. find walks up from a component to the nearest Host, and showFor and
 * hideFor go through it, converting points into the tooltip parent's coordinates. Within these
 * methods the box is hidden only by an empty text.
 */
#include "ui/controls/PopUpTooltip.h"

#include "ui/controls/UiClock.h"
#include "ui/theme/Typefaces.h"

#include <cmath>

namespace
{
// Inner padding between the box's edge and its text, so a text 100 px wide gives a box 116 px
// wide.
constexpr int kPaddingX = 8;
constexpr int kPaddingY = 6;
// How far right of and below the anchor the box's corner goes when it fits inside the parent.
constexpr int kOffsetX = 10;
constexpr int kOffsetY = 20;
} // namespace

PopUpTooltip::PopUpTooltip()
{
    setVisible (false);
    setAlwaysOnTop (true);
    setInterceptsMouseClicks (false, false);
    setColour (backgroundColourId, juce::Colour (0xf21e1e1e));
    setColour (textColourId, juce::Colour (0xe6ffffff));
    setColour (outlineColourId, juce::Colour (0x33ffffff));
    // The timer polls every 50 ms, so a delayed request appears up to about 50 ms after its delay
    // ends.
    startTimer (50);
}

juce::Font PopUpTooltip::font()
{
    return Typefaces::monoFont (12.0f);
}

void PopUpTooltip::show (const juce::String& newText, juce::Point<int> newAnchor, int newDelayMs)
{
    if (newText.isEmpty())
    {
        setVisible (false);
        pending = false;
        text.clear();
        return;
    }

    // Compared before the text is overwritten; only the immediate path uses it, to repaint when
    // the text differs.
    const bool changed = newText != text;
    text = newText;
    anchor = newAnchor;
    delayMs = newDelayMs;
    pending = true;
    // Restamped on every call, so repeating a delayed request restarts its delay.
    requestTimeMs = UiClock::nowMs();

    // A delayed request returns with the box in its present state, and timerCallback finishes it.
    if (delayMs != 0)
        return;

    setBounds (computeBounds());
    setVisible (true);
    pending = false;
    if (changed)
        repaint();
}

void PopUpTooltip::timerCallback()
{
    // A box that is already visible is left where it is, so a delayed request made while it shows
    // stays pending.
    if (!pending || isVisible())
        return;
    // Example: a request at 10000 ms with the 1500 ms description delay is shown on the first tick
    // at or after 11500.
    if (UiClock::nowMs() - requestTimeMs < delayMs)
        return;

    setBounds (computeBounds());
    setVisible (true);
    pending = false;
}

juce::Rectangle<int> PopUpTooltip::computeBounds() const
{
    const auto f = font();
    // Rounded up so that drawText does not clip the last glyph.
    const int textWidth = (int)std::ceil (f.getStringWidthFloat (text));
    const int textHeight = (int)f.getHeight();
    const int w = textWidth + 2 * kPaddingX;
    const int h = textHeight + 2 * kPaddingY;

    int x = anchor.x + kOffsetX;
    int y = anchor.y + kOffsetY;

    if (auto* parent = getParentComponent())
    {
        const int pw = parent->getWidth();
        const int ph = parent->getHeight();
        // A box that would cross the parent's edge flips to the other side of the pointer, ending
        // 10 px before it.
        if (x + w > pw)
            x = anchor.x - w - kOffsetX;
        if (y + h > ph)
            y = anchor.y - h - kOffsetX;
        // jmax keeps the upper limit at 0 when the box is larger than the parent, pinning it to
        // the top-left. Example: parent 400 wide, box 116, anchor x 350; 360 + 116 > 400, so x =
        // 350 − 116 − 10 = 224.
        x = juce::jlimit (0, juce::jmax (pw - w, 0), x);
        y = juce::jlimit (0, juce::jmax (ph - h, 0), y);
    }

    return {x, y, w, h};
}

void PopUpTooltip::paint (juce::Graphics& g)
{
    const auto w = (float)getWidth();
    const auto h = (float)getHeight();

    g.setColour (findColour (backgroundColourId));
    g.fillRoundedRectangle (0.0f, 0.0f, w, h, 6.0f);
    g.setColour (findColour (outlineColourId));
    // The outline sits on half-pixel coordinates so that the 1-pixel stroke covers whole pixels.
    g.drawRoundedRectangle (0.5f, 0.5f, juce::jmax (w - 1.0f, 0.0f), juce::jmax (h - 1.0f, 0.0f), 6.0f, 1.0f);

    g.setColour (findColour (textColourId));
    g.setFont (font());
    g.drawText (text,
                juce::Rectangle<int> (kPaddingX, kPaddingY, juce::jmax (getWidth() - 2 * kPaddingX, 0),
                                      juce::jmax (getHeight() - 2 * kPaddingY, 0)),
                juce::Justification::left, true);
}

PopUpTooltip* PopUpTooltip::find (juce::Component* component)
{
    // The search starts at the component itself, so a Host that asks for its own tooltip finds it.
    for (auto* c = component; c != nullptr; c = c->getParentComponent())
        if (auto* host = dynamic_cast<Host*> (c))
            return host->getPopUpTooltip();
    return nullptr;
}

void PopUpTooltip::showFor (juce::Component& component, const juce::String& newText,
                            juce::Point<int> localPoint, int newDelayMs)
{
    auto* tooltip = find (&component);
    if (tooltip == nullptr)
        return;

    // computeBounds clamps against the tooltip's parent, so the anchor must be in that parent's
    // coordinates; without a parent, screen coordinates are used.
    auto* frame = tooltip->getParentComponent();
    const auto anchorPoint = frame != nullptr ? frame->getLocalPoint (&component, localPoint)
                                              : component.localPointToGlobal (localPoint);
    tooltip->show (newText, anchorPoint, newDelayMs);
}

void PopUpTooltip::hideFor (juce::Component& component)
{
    // An empty text also cancels a pending delayed request.
    if (auto* tooltip = find (&component))
        tooltip->show ({}, {}, 0);
}
