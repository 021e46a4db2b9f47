#pragma once

#include "plugin/EditorView.h"
#include "state/StateManager.h"
#include "ui/controls/SmallButton.h"
#include "ui/controls/TextParamSlider.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <memory>

/** The strip under the meter: text sliders for the input gain, output gain and mix, and the
    bypass button, which blinks while the plug-in is bypassed. */
class GlobalControlPanel : public juce::Component
{
public:
    /** Toggles the plug-in's bypass parameter; bright and dark phases of 500 ms while bypassed. */
    class BypassButton : public SmallButton, private juce::Timer
    {
    public:
        explicit BypassButton (StateManager* manager);
        ~BypassButton() override;

        /** Starts the blink when bypassed (a running blink is left alone), stops it otherwise. */
        void syncBlink();

        bool isBlinking() const noexcept { return isTimerRunning(); }
        bool isBrightPhase() const noexcept { return blinkOn; }

        /** One blink step, as the 500 ms timer takes it. */
        void timerCallback() override;

        void paint (juce::Graphics& g) override;
        void mouseDown (const juce::MouseEvent& event) override;

    private:
        bool isBypassed() const;

        StateManager* stateManager;
        bool blinkOn = true;
    };

    static constexpr int kBlinkPeriodMs = 500;

    /** Edits the parameters of the state manager behind `view`. */
    explicit GlobalControlPanel (const EditorView& view);
    ~GlobalControlPanel() override;

    BypassButton& getBypassButton() noexcept { return *bypassButton; }
    TextParamSlider& getInputSlider() noexcept { return *inputSlider; }
    TextParamSlider& getOutputSlider() noexcept { return *outputSlider; }
    TextParamSlider& getMixSlider() noexcept { return *mixSlider; }

    void paint (juce::Graphics& g) override;
    void resized() override;

private:
    EditorView view;
    StateManager* stateManager;
    std::unique_ptr<TextParamSlider> inputSlider, outputSlider, mixSlider;
    std::unique_ptr<BypassButton> bypassButton;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (GlobalControlPanel)
};
