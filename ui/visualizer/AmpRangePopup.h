#pragma once

#include "ui/visualizer/VisualizerPopup.h"

#include <memory>
#include <vector>

class StateManager;

/** "Amp Range": the six spans of the amplitude scope; a click on one sets it and closes the
    popup. Opened from the visualizer's scale strip. */
class AmpRangePopup : public VisualizerPopup
{
public:
    /** One span of the list. */
    class OptionButton : public juce::Component
    {
    public:
        OptionButton (juce::String labelText, int index);

        std::function<void (int)> onSelect;

        const juce::String& getLabel() const noexcept { return label; }
        int getOptionIndex() const noexcept { return optionIndex; }
        bool isSelected() const noexcept { return selected; }
        bool isHovered() const noexcept { return hover; }
        void setSelected (bool shouldBeSelected);

        void mouseEnter (const juce::MouseEvent& e) override;
        void mouseExit (const juce::MouseEvent& e) override;
        void mouseDown (const juce::MouseEvent& e) override;
        void paint (juce::Graphics& g) override;

    private:
        juce::String label;
        int optionIndex = 0;
        bool hover = false;
        bool selected = false;
    };

    /** The popup's size in the visualizer. */
    static constexpr int kWidth = 70, kHeight = 162;

    explicit AmpRangePopup (StateManager* manager);

    OptionButton& getOption (int index) { return *options[(size_t)index]; }

    /** Showing marks the option of the current scope as selected. */
    void setVisible (bool shouldBeVisible) override;
    void resized() override;

private:
    void select (int index);

    StateManager* stateManager;
    std::vector<std::unique_ptr<OptionButton>> options;
};
