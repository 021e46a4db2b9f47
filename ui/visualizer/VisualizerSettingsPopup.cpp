/*
 * Draws a gear-shaped settings button that brightens on hover, shows a delayed tooltip and
 * forwards presses to onClick. It also builds the settings popup from three text sliders tied
 * through the state manager to the detection mode, lookahead and adaptive zoom parameters. Each
 * resize stacks these three sliders below the close button.
 */
#include "ui/visualizer/VisualizerSettingsPopup.h"

#include "params/ParameterIndex.h"
#include "ui/controls/PopUpTooltip.h"
#include "ui/controls/TextParamSlider.h"

#include <cmath>

SettingsButton::SettingsButton()
{
    setMouseCursor (juce::MouseCursor::PointingHandCursor);
}

juce::Path SettingsButton::gearPath (float w, float h)
{
    // The gear's size is the smaller side minus a 10 px margin, clamped at zero so a tiny button
    // gives an empty gear. For example, 30×24 gives c = 14.
    const auto c = std::max (std::min (w - 10.0f, h - 10.0f), 0.0f);
    const auto centre = juce::Point<float> (w / 2.0f, h / 2.0f);
    juce::Path gear;
    // Places 16 points every 22.5°, alternating between radius 0.45c and 0.33c. The first point is
    // straight up and the points run clockwise in y-down coordinates.
    for (int k = 0; k < 16; ++k)
    {
        const auto angle = juce::degreesToRadians (22.5f * (float)k);
        const auto radius = (k % 2 == 0 ? 0.45f : 0.33f) * c;
        const auto p = centre + juce::Point<float> (std::sin (angle), -std::cos (angle)) * radius;
        if (k == 0)
            gear.startNewSubPath (p);
        else
            gear.lineTo (p);
    }
    gear.closeSubPath();
    gear.addEllipse (centre.x - 0.25f * c, centre.y - 0.25f * c, 0.5f * c, 0.5f * c);
    // With even-odd filling, the inner circle of radius 0.25c punches a hole through the star
    // instead of being filled.
    gear.setUsingNonZeroWinding (false);
    return gear;
}

void SettingsButton::mouseEnter (const juce::MouseEvent& e)
{
    hover = true;
    repaint();
    PopUpTooltip::showFor (*this, "Visualizer Settings", e.getPosition(), PopUpTooltip::kDescriptionDelayMs);
}

void SettingsButton::mouseExit (const juce::MouseEvent&)
{
    hover = false;
    repaint();
    PopUpTooltip::hideFor (*this);
}

void SettingsButton::mouseDown (const juce::MouseEvent&)
{
    if (onClick)
        onClick();
}

void SettingsButton::paint (juce::Graphics& g)
{
    const auto w = (float)getWidth(), h = (float)getHeight();
    // Hover raises the backdrop alpha from 0x80 to 0x99 and the gear alpha from 0xb2 to 0xe6.
    g.setColour (juce::Colour (hover ? 0x99101010u : 0x80101010u));
    g.fillRoundedRectangle (2.0f, 2.0f, w - 4.0f, h - 4.0f, 4.0f);
    g.setColour (juce::Colours::white.withAlpha ((juce::uint8) (hover ? 0xe6 : 0xb2)));
    g.fillPath (gearPath (w, h));
}

//==============================================================================
VisualizerSettingsPopup::VisualizerSettingsPopup (StateManager* manager)
    : VisualizerPopup ("Settings", true)
{
    modeRow = std::make_unique<TextParamSlider> (manager, pidx::TD_DETECTION_MODE);
    lookaheadRow = std::make_unique<TextParamSlider> (manager, pidx::TD_LOOKAHEAD);
    zoomRow = std::make_unique<TextParamSlider> (manager, pidx::TD_ADAPTIVE_ZOOM);
    for (auto* row : {modeRow.get(), lookaheadRow.get(), zoomRow.get()})
        addAndMakeVisible (row);
}

VisualizerSettingsPopup::~VisualizerSettingsPopup() = default;

void VisualizerSettingsPopup::resized()
{
    const auto w = getWidth();
    placeCloseButton();
    // Each row is 17 px tall with a 21 px pitch starting at y = 24, inset 8 px on both sides.
    modeRow->setBounds (8, 24, w - 16, 17);
    lookaheadRow->setBounds (8, 45, w - 16, 17);
    zoomRow->setBounds (8, 66, w - 16, 17);
}
