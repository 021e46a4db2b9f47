/*
 * Builds the shared chrome of the visualizer's popups. `PopupCloseButton` tracks hover to draw a
 * cross, brighter and over a faint highlight while hovered, and fires `onClick` on press.
 * `VisualizerPopup` wires that button to `close`, which hides the popup and then calls `onClose`;
 * a press on the panel itself closes it too. `hitTest` follows visibility, so a hidden popup takes
 * no clicks.
 */
#include "ui/visualizer/VisualizerPopup.h"

PopupCloseButton::PopupCloseButton()
{
    setMouseCursor (juce::MouseCursor::PointingHandCursor);
}

void PopupCloseButton::mouseEnter (const juce::MouseEvent&)
{
    hover = true;
    repaint();
}

void PopupCloseButton::mouseExit (const juce::MouseEvent&)
{
    hover = false;
    repaint();
}

void PopupCloseButton::mouseDown (const juce::MouseEvent&)
{
    // Fires on press, not on release.
    if (onClick)
        onClick();
}

void PopupCloseButton::paint (juce::Graphics& g)
{
    // Inset by 2 pixels, with the size clamped so a tiny button gives an empty rectangle and not a
    // negative one.
    const auto r = juce::Rectangle<float> (2.0f, 2.0f, (float)std::max (getWidth() - 4, 0),
                                           (float)std::max (getHeight() - 4, 0));
    if (hover)
    {
        g.setColour (juce::Colours::white.withAlpha ((juce::uint8)0x26));
        g.fillRoundedRectangle (r, 3.0f);
    }
    // The cross keeps a quarter of the width as margin on each side.
    const auto q = r.reduced (r.getWidth() * 0.25f);
    g.setColour (juce::Colours::white.withAlpha ((juce::uint8) (hover ? 0xe6 : 0x80)));
    g.drawLine ({q.getTopLeft(), q.getBottomRight()}, 1.5f);
    g.drawLine ({q.getTopRight(), q.getBottomLeft()}, 1.5f);
}

//==============================================================================
VisualizerPopup::VisualizerPopup (juce::String titleText, bool withCloseButton)
    : title (std::move (titleText))
{
    closeButton.onClick = [this] { close(); };
    if (withCloseButton)
        addAndMakeVisible (closeButton);
}

void VisualizerPopup::close()
{
    setVisible (false);
    if (onClose)
        onClose();
}

void VisualizerPopup::placeCloseButton()
{
    // A 14 × 14 button 4 pixels from the top and right edges.
    closeButton.setBounds (getWidth() - 18, 4, 14, 14);
}

juce::Font VisualizerPopup::labelFont()
{
    return juce::Font (11.0f);
}

void VisualizerPopup::paintPanel (juce::Graphics& g, int w, int h, const juce::String& text)
{
    g.setColour (juce::Colour (0xf21e1e1e));
    g.fillRoundedRectangle (0.0f, 0.0f, (float)w, (float)h, 8.0f);
    g.setColour (juce::Colours::white.withAlpha ((juce::uint8)0x33));
    g.drawRoundedRectangle (0.5f, 0.5f, (float)w - 1.0f, (float)h - 1.0f, 8.0f, 1.0f);
    g.setColour (juce::Colours::white.withAlpha ((juce::uint8)0xb2));
    g.setFont (labelFont());
    // The title is centred in the top 24-pixel band, or the whole height if the panel is shorter.
    g.drawText (text, 0, 0, w, std::min (h, 24), juce::Justification::centred, true);
}

void VisualizerPopup::mouseDown (const juce::MouseEvent& e)
{
    // Only presses on the popup's own component close it; events reported for another component
    // are ignored.
    if (e.eventComponent == this)
        close();
}

bool VisualizerPopup::hitTest (int, int)
{
    return isVisible();
}

void VisualizerPopup::paint (juce::Graphics& g)
{
    paintPanel (g, getWidth(), getHeight(), title);
}
