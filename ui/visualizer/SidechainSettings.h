#pragma once

#include "plugin/EditorView.h"
#include "ui/visualizer/VisualizerPopup.h"

#include <memory>

class StateManager;
class TextParamSlider;

/** The live colour of the sidechain master lane: the lane's colour turning toward gold as the
    ducking deepens. Shared by the "SC" button and the sidechain popup. */
namespace SidechainColour
{
/** The master lane 1–3, or 0 when none is chosen (the value rounded, halves away from zero). */
int masterLane (StateManager* manager);

/** The processor's sidechain gain 0 … 1; 1 (no ducking) when the processor is missing or being
    destroyed, or the value is not finite. */
float duckingGain (const EditorView& view);

/** The lane colour of `lane` blended toward gold by 1 − gain. */
juce::Colour live (int lane, float gain);
} // namespace SidechainColour

/** "Sidechain Settings": the master lane and the compressor's ratio, attack and release, with a dot
    in the master lane's live colour beside the master row. */
class SidechainSettingsPopup : public VisualizerPopup, public juce::Timer
{
public:
    using CloseButton = PopupCloseButton;

    SidechainSettingsPopup (StateManager* manager, const EditorView& view);
    ~SidechainSettingsPopup() override;

    /** Ends the polling for good. */
    void stop();
    bool isStopped() const noexcept { return stopped; }

    TextParamSlider& getMasterRow() noexcept { return *masterRow; }

    /** Where the live dot is drawn (empty when no master lane is chosen). */
    juce::Rectangle<float> dotBounds() const;

    /** One poll, as the 33 ms timer runs it. */
    void timerCallback() override;

    void paint (juce::Graphics& g) override;
    void resized() override;

private:
    StateManager* stateManager;
    EditorView view;
    bool stopped = false;
    float lastGain = -1.0f;
    std::unique_ptr<TextParamSlider> masterRow, ratioRow, attackRow, releaseRow;
};

/** The "SC" button beside the settings button; its text glows in the master lane's live colour. */
class SCButton : public juce::Component, public juce::Timer
{
public:
    SCButton (StateManager* manager, const EditorView& view);
    ~SCButton() override;

    std::function<void()> onClick;

    void stop();
    bool isStopped() const noexcept { return stopped; }
    bool isHovered() const noexcept { return hover; }

    /** The colour "SC" is drawn in now. */
    juce::Colour textColour() const;

    /** One poll, as the 33 ms timer runs it. */
    void timerCallback() override;

    void mouseEnter (const juce::MouseEvent& e) override;
    void mouseExit (const juce::MouseEvent& e) override;
    void mouseDown (const juce::MouseEvent& e) override;
    void paint (juce::Graphics& g) override;

private:
    StateManager* stateManager;
    EditorView view;
    bool hover = false;
    bool stopped = false;
    float lastGain = -1.0f;
};
