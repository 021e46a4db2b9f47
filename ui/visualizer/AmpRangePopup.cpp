/*
 * Shows the six amplitude-scope choices as a vertical list of rows in a popup and writes the
 * chosen index to the amplitude-scope parameter. Each OptionButton only tracks hover and selection
 * and reports its index through onSelect. The popup marks the current scope's row whenever it is
 * shown and again after a click, then closes.
 */
#include "ui/visualizer/AmpRangePopup.h"

#include "params/ParameterIndex.h"
#include "state/StateManager.h"
#include "ui/visualizer/AmplitudeRange.h"

AmpRangePopup::OptionButton::OptionButton (juce::String labelText, int index)
    : label (std::move (labelText)), optionIndex (index)
{
    setMouseCursor (juce::MouseCursor::PointingHandCursor);
}

void AmpRangePopup::OptionButton::setSelected (bool shouldBeSelected)
{
    selected = shouldBeSelected;
    repaint();
}

void AmpRangePopup::OptionButton::mouseEnter (const juce::MouseEvent&)
{
    hover = true;
    repaint();
}

void AmpRangePopup::OptionButton::mouseExit (const juce::MouseEvent&)
{
    hover = false;
    repaint();
}

void AmpRangePopup::OptionButton::mouseDown (const juce::MouseEvent&)
{
    if (onSelect)
        onSelect (optionIndex);
}

// Selection wins over hover: a selected row gets the stronger fill and opaque text, a hovered row
// a fainter fill, and a plain row only text at alpha 0xb2.
void AmpRangePopup::OptionButton::paint (juce::Graphics& g)
{
    const auto w = getWidth(), h = getHeight();
    const auto fill = juce::Rectangle<float> (2.0f, 2.0f, (float)w - 4.0f, (float)h - 4.0f);
    juce::uint8 textAlpha = 0xb2;
    if (selected)
    {
        g.setColour (juce::Colours::white.withAlpha ((juce::uint8)0x26));
        g.fillRoundedRectangle (fill, 3.0f);
        textAlpha = 0xff;
    }
    else if (hover)
    {
        g.setColour (juce::Colours::white.withAlpha ((juce::uint8)0x1a));
        g.fillRoundedRectangle (fill, 3.0f);
        textAlpha = 0xe6;
    }
    g.setColour (juce::Colours::white.withAlpha (textAlpha));
    g.setFont (VisualizerPopup::labelFont());
    g.drawText (label, 0, 0, w, h, juce::Justification::centred, true);
}

//==============================================================================
AmpRangePopup::AmpRangePopup (StateManager* manager)
    : VisualizerPopup ("Amp Range", false), stateManager (manager)
{
    // Label k names scope index k, so the array must hold at least kNumScopes entries in the same
    // order as the spans.
    const char* labels[] = {"6 dB", "12 dB", "18 dB", "32 dB", "48 dB", "64 dB"};
    for (int k = 0; k < AmplitudeRange::kNumScopes; ++k)
    {
        auto option = std::make_unique<OptionButton> (labels[k], k);
        option->onSelect = [this] (int index) { select (index); };
        addAndMakeVisible (*option);
        options.push_back (std::move (option));
    }
}

void AmpRangePopup::setVisible (bool shouldBeVisible)
{
    if (shouldBeVisible && stateManager != nullptr)
    {
        // Going through scopeIndex makes a fractional or non-finite stored value still mark
        // exactly one row; a non-finite value marks the widest.
        const auto current =
            AmplitudeRange::scopeIndex (stateManager->param_values[pidx::TD_AMPLITUDE_SCOPE]->load());
        for (auto& option : options)
            option->setSelected (option->getOptionIndex() == current);
    }
    VisualizerPopup::setVisible (shouldBeVisible);
}

void AmpRangePopup::select (int index)
{
    // The index is stored as a float and read back by rounding, so index 3 maps to the 32 dB span.
    if (stateManager != nullptr)
        stateManager->set_parameter_value (pidx::TD_AMPLITUDE_SCOPE, (float)index);
    for (auto& option : options)
        option->setSelected (option->getOptionIndex() == index);
    close();
}

void AmpRangePopup::resized()
{
    // Rows are 22 pixels high from y = 24, so the six rows end at 24 + 6 × 22 = 156, inside
    // kHeight.
    for (size_t k = 0; k < options.size(); ++k)
        options[k]->setBounds (6, 24 + 22 * (int)k, getWidth() - 12, 22);
}
