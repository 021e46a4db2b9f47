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
    updateAvailable = version.isNotEmpty();
    panel.setUpdateVersion (version);
    repaint();
}

void HelpButtonComponent::paint (juce::Graphics& g)
{
    const auto w = (float)getWidth(), h = (float)getHeight();
    const juce::Rectangle<float> r (1.0f, 1.0f, std::max (w - 2.0f, 0.0f), std::max (h - 2.0f, 0.0f));

    g.setColour (juce::Colour (panelOpen ? 0x26ffffffu : 0x0dffffffu));
    g.fillRoundedRectangle (r, 4.0f);

    const float alpha = panelOpen ? 1.0f : hovered ? 0.85f : 0.65f;
    const auto line = juce::Colours::white.withAlpha ((juce::uint8)juce::roundToInt (255.0f * alpha));
    g.setColour (line);
    g.drawRoundedRectangle (r, 4.0f, 1.0f);

    g.setFont (Typefaces::monoFont (0.6f * h));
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

void HelpButtonComponent::mouseEnter (const juce::MouseEvent&)
{
    setMouseCursor (juce::MouseCursor::PointingHandCursor);
    hovered = true;
    repaint();
}

void HelpButtonComponent::mouseExit (const juce::MouseEvent&)
{
    setMouseCursor (juce::MouseCursor::NormalCursor);
    hovered = false;
    repaint();
}
