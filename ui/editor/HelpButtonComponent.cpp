/*
 * A click toggles the help panel and repaints. The panel's onClose hook clears the open state when
 * a click on the panel closes it. The frame and "?" are brightest while open and a little dimmer
 * on hover.
 */
#include "ui/editor/HelpButtonComponent.h"

#include "ui/theme/Typefaces.h"

HelpButtonComponent::HelpButtonComponent (const Links& links) : panel (links)
{
    panel.onClose = [this]
    {
        panelOpen = false;
        panel.setVisible (false);
        repaint();
    };
}

void HelpButtonComponent::setUpdateVersion (const juce::String& version)
{
    // An empty version clears the dot; the panel gets the version either way.
    updateAvailable = version.isNotEmpty();
    panel.setUpdateVersion (version);
    repaint();
}

void HelpButtonComponent::paint (juce::Graphics& g)
{
    const auto r = insetArea();
    const float alpha = panelOpen ? 1.0f : hovered ? 0.85f : 0.65f;
    const auto line = white (juce::roundToInt (255.0f * alpha));
    drawBox (g, r, white (panelOpen ? 0x26 : 0x0d), line);

    g.setColour (line);
    g.setFont (Typefaces::monoFont (0.6f * (float)getHeight()));
    g.drawText ("?", r, juce::Justification::centred, true);

    if (updateAvailable)
    {
        g.setColour (juce::Colour (0xff66ff44));
        g.fillEllipse (1.0f, 1.0f, 6.0f, 6.0f);
    }
}

void HelpButtonComponent::mouseDown (const juce::MouseEvent&)
{
    panelOpen = !panelOpen;
    panel.setVisible (panelOpen);
    repaint();
    if (panelOpen)
        panel.toFront (false);
}
