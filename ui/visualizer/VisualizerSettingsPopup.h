#pragma once

#include "ui/visualizer/VisualizerPopup.h"

#include <memory>

class StateManager;
class TextParamSlider;

/** The gear button in the visualizer's bottom-right corner that opens the settings popup. */
class SettingsButton : public juce::Component
{
public:
    SettingsButton();

    std::function<void()> onClick;

    bool isHovered() const noexcept { return hover; }

    /** The gear of a button of size w × h: 8 teeth around a hole, filled even-odd. */
    static juce::Path gearPath (float w, float h);

    void mouseEnter (const juce::MouseEvent& e) override;
    void mouseExit (const juce::MouseEvent& e) override;
    void mouseDown (const juce::MouseEvent& e) override;
    void paint (juce::Graphics& g) override;

private:
    bool hover = false;
};

/** "Settings": the detection mode, the lookahead and the adaptive zoom as three text sliders. */
class VisualizerSettingsPopup : public VisualizerPopup
{
public:
    using CloseButton = PopupCloseButton;

    explicit VisualizerSettingsPopup (StateManager* manager);
    ~VisualizerSettingsPopup() override;

    TextParamSlider& getModeRow() noexcept { return *modeRow; }
    TextParamSlider& getLookaheadRow() noexcept { return *lookaheadRow; }
    TextParamSlider& getZoomRow() noexcept { return *zoomRow; }

    void resized() override;

private:
    std::unique_ptr<TextParamSlider> modeRow, lookaheadRow, zoomRow;
};
