#pragma once

#include "plugin/EditorView.h"
#include "ui/controls/LaneSelectorButton.h"
#include "ui/controls/TextParamSlider.h"
#include "ui/eq/LaneEQEditor.h"
#include "ui/eq/VisualEQ.h"

#include <array>
#include <memory>

class StateManager;

/** The threshold and EQ panel over the visualizer's lower edge. Collapsed it is a strip with one
    arrow button and lets every other press through; expanded it covers the visualizer and shows,
    for the selected lane (tabs 1–3), that lane's threshold settings and either the detection
    filter editor of its threshold ("InputEQ") or the lane's output EQ ("OutputEQ"). While
    expanded, a press anywhere in the window outside it collapses it. */
class VisualizerParamsPanel : public juce::Component, private juce::Timer
{
public:
    /** The expand/collapse control: an arrow pointing where the panel will go. */
    class ArrowButton : public juce::Component
    {
    public:
        explicit ArrowButton (VisualizerParamsPanel& owner);
        void mouseEnter (const juce::MouseEvent& e) override;
        void mouseExit (const juce::MouseEvent& e) override;
        void mouseDown (const juce::MouseEvent& e) override;
        void paint (juce::Graphics& g) override;

    private:
        VisualizerParamsPanel& panel;
    };

    /** Monitors a threshold's detection filter (the sidechain solo); pulses while on. */
    class HeadphoneButton : public juce::Component, private juce::Timer
    {
    public:
        HeadphoneButton (StateManager* manager, ParameterIndex index);
        ~HeadphoneButton() override;
        void mouseEnter (const juce::MouseEvent& e) override;
        void mouseExit (const juce::MouseEvent& e) override;
        void mouseDown (const juce::MouseEvent& e) override;
        void paint (juce::Graphics& g) override;

        /** Follows the parameter: starts or stops the pulse. */
        void parameterChanged();
        bool isPulsing() const noexcept { return isTimerRunning(); }

    private:
        void timerCallback() override;
        bool isOn() const;

        StateManager* stateManager;
        ParameterIndex index;
        bool hovered = false;
        float phase = 0.0f;
        juce::Image scaledIcon;
    };

    /** Selects an EQ mode, or switches the shown EQ on and off when its mode is selected. */
    class EqModeButton : public juce::Component
    {
    public:
        EqModeButton (const juce::String& label, bool inputMode);
        std::function<void (bool)> onModeSelected, onPowerToggled;

        void setSelected (bool shouldBeSelected);
        void setPowered (bool shouldBePowered);
        bool isSelected() const noexcept { return selected; }
        bool isPowered() const noexcept { return powered; }
        const juce::String& getLabel() const noexcept { return label; }

        void mouseEnter (const juce::MouseEvent& e) override;
        void mouseExit (const juce::MouseEvent& e) override;
        void mouseDown (const juce::MouseEvent& e) override;
        void paint (juce::Graphics& g) override;

    private:
        juce::String label;
        bool mode;
        bool selected = false, hovered = false, powered = false;
    };

    /** "Init EQ": restores the shown EQ's defaults, with a short flash. */
    class ResetEqButton : public juce::Component, private juce::Timer
    {
    public:
        ResetEqButton();
        std::function<void()> onClick;
        bool isFlashing() const noexcept { return flashing; }

        void mouseEnter (const juce::MouseEvent& e) override;
        void mouseExit (const juce::MouseEvent& e) override;
        void mouseDown (const juce::MouseEvent& e) override;
        void paint (juce::Graphics& g) override;

    private:
        void timerCallback() override;
        bool hovered = false, flashing = false;
        float progress = 0.0f;
    };

    /** Fired with the new tab (1..3) whenever a tab is selected. */
    std::function<void (int)> onTabChanged;
    /** Fired with the new state when the EQ area expands or collapses. */
    std::function<void (bool)> onExpandChanged;

    /** The height of the collapsed strip. */
    static constexpr int kCollapsedHeight = 20;

    VisualizerParamsPanel (StateManager* manager, const EditorView& view);
    ~VisualizerParamsPanel() override;

    /** Shows lane `tab` (1..3; anything else is tab 1) and stores it. */
    void selectTab (int tab);
    /** Expands over the visualizer or collapses to the strip. */
    void setEqExpanded (bool shouldExpand);

    bool isExpanded() const noexcept { return expanded; }
    int getActiveTab() const noexcept { return activeTab; }
    bool isInputMode() const noexcept { return eqModeInput; }

    /** Gives the five editors the processor's current rate (when it has one). */
    void refreshSampleRate();

    VisualEQ& getDetectionEditor (int threshold) noexcept { return *detectionEditors[(size_t)threshold]; }
    LaneEQEditor& getLaneEditor (int lane) noexcept { return *laneEditors[(size_t)lane]; }
    LaneSelectorButton& getTabButton (int tab) noexcept { return *tabButtons[(size_t)(tab - 1)]; }
    TextParamSlider& getThresholdSlider (int threshold) noexcept
    {
        return *thresholdSliders[(size_t)threshold];
    }
    TextParamSlider& getSensitivitySlider (int threshold) noexcept
    {
        return *sensitivitySliders[(size_t)threshold];
    }
    TextParamSlider& getHoldSlider (int threshold) noexcept { return *holdSliders[(size_t)threshold]; }
    HeadphoneButton& getMonitorButton (int threshold) noexcept { return *monitorButtons[(size_t)threshold]; }
    EqModeButton& getModeButton (bool input) noexcept { return input ? *inputModeButton : *outputModeButton; }
    ResetEqButton& getResetButton() noexcept { return *resetButton; }
    ArrowButton& getArrowButton() noexcept { return *arrowButton; }
    juce::Component* getMouseHome() const noexcept { return topLevel.getComponent(); }

    void mouseDown (const juce::MouseEvent& e) override;
    void parentHierarchyChanged() override;
    bool hitTest (int x, int y) override;
    void paint (juce::Graphics& g) override;
    void resized() override;

private:
    void timerCallback() override;
    void layoutContent();
    void refreshEqButtonState();
    void updateEqDimming();
    void rehomeMouseListener();
    void selectMode (bool inputMode);
    void togglePower (bool inputMode);
    void resetEq();
    void registerCallbacks();
    std::vector<ParameterIndex> watchedIndices() const;

    StateManager* stateManager;
    EditorView view;
    bool expanded = false;
    int activeTab = 1;
    bool eqModeInput = false;

    std::array<std::unique_ptr<LaneSelectorButton>, 3> tabButtons;
    std::array<std::unique_ptr<TextParamSlider>, 2> thresholdSliders, sensitivitySliders, holdSliders;
    std::array<std::unique_ptr<VisualEQ>, 2> detectionEditors;
    std::array<std::unique_ptr<LaneEQEditor>, 3> laneEditors;
    std::array<std::unique_ptr<HeadphoneButton>, 2> monitorButtons;
    std::unique_ptr<EqModeButton> inputModeButton, outputModeButton;
    std::unique_ptr<ResetEqButton> resetButton;
    std::unique_ptr<ArrowButton> arrowButton;

    /** Where the panel listens for window-wide presses; cleared by itself if that component goes. */
    juce::Component::SafePointer<juce::Component> topLevel;
    std::array<std::pair<bool, bool>, 2> savedCuts{};

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (VisualizerParamsPanel)
};
