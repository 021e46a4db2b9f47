#pragma once

#include "ui/controls/ParameterDropdown.h"
#include "ui/controls/TextParamSlider.h"

#include <array>
#include <vector>

class StateManager;

/** The graphic editor of one detection threshold's filter pair: the low cut and high cut the
    detector listens through, drawn as one response with a draggable node per cut, toggle boxes
    "LoCut" and "HiCut", and each cut's slope, frequency and Q along the bottom. It polls its eight
    parameters while visible; with both cuts off it is dimmed and keeps drawing, in grey, the cuts
    last in use, which a touch brings back. */
class VisualEQ : public juce::Component, private juce::Timer
{
public:
    enum class Threshold
    {
        A = 0,
        B = 1
    };

    /** Fired when a node is grabbed. */
    std::function<void()> onInteraction;
    /** Fired after a node drag ends. */
    std::function<void()> onDragEnd;

    static constexpr int kPollIntervalMs = 33;

    VisualEQ (StateManager* manager, Threshold threshold);
    ~VisualEQ() override;

    /** Re-reads the eight parameters; repaints only on a change beyond the tolerances. */
    void syncFromParameters();

    /** 0 none, 1 the low cut's node, 2 the high cut's, at a point. */
    int nodeAt (float x, float y) const;

    /** Set while this editor belongs to the expanded panel's selected tab; lays the controls out. */
    void setShowing (bool shouldShow);
    bool isShowing() const noexcept { return showing; }

    void setDimmed (bool shouldDim);
    bool isDimmed() const noexcept { return dimmed; }

    /** The rate the curve is drawn for; repaints on a change. */
    void setSampleRate (float rate);
    float getSampleRate() const noexcept { return sampleRate; }

    /** The drawn magnitude at a frequency: the product of the drawn cuts. */
    double magnitudeAt (float frequencyHz) const;

    /** The node centre of cut 1 (low) or 2 (high). */
    juce::Point<float> nodeCentre (int node, float radius) const;

    int getDragNode() const noexcept { return dragNode; }
    int getHoverNode() const noexcept { return hoverNode; }
    std::pair<bool, bool> getRememberedStates() const noexcept { return {rememberLow, rememberHigh}; }

    TextParamSlider& getFrequencySlider (bool highCut) noexcept
    {
        return highCut ? highFreqSlider : lowFreqSlider;
    }
    TextParamSlider& getQSlider (bool highCut) noexcept { return highCut ? highQSlider : lowQSlider; }
    ParameterDropdown& getSlopeDropdown (bool highCut) noexcept { return highCut ? highSlope : lowSlope; }

    void mouseMove (const juce::MouseEvent& e) override;
    void mouseExit (const juce::MouseEvent& e) override;
    void mouseDown (const juce::MouseEvent& e) override;
    void mouseDrag (const juce::MouseEvent& e) override;
    void mouseUp (const juce::MouseEvent& e) override;
    void paint (juce::Graphics& g) override;
    void resized() override;
    void visibilityChanged() override;

private:
    struct Cut
    {
        bool on = false;
        int slope = 1;
        float frequency = 80.0f;
        float q = 0.707f;
    };

    void timerCallback() override;
    bool isDrawn (bool high) const noexcept;
    float nodeY (const Cut& cut) const noexcept;
    void wake();
    void toggleCut (bool high);
    void slopeTouched (bool high);
    void endDrag();
    void rememberFromCache();
    ParameterIndex index (int role) const noexcept { return indices[(size_t)role]; }

    StateManager* stateManager;
    std::array<ParameterIndex, 8> indices{};
    Cut low, high{false, 1, 12000.0f, 0.707f};
    bool showing = false, dimmed = false;
    bool rememberLow = false, rememberHigh = false;
    float sampleRate = 44100.0f;
    int dragNode = 0, hoverNode = 0;
    bool overLowBox = false, overHighBox = false;
    float lastDragY = 0.0f;

    TextParamSlider lowFreqSlider, lowQSlider;
    ParameterDropdown lowSlope;
    TextParamSlider highFreqSlider, highQSlider;
    ParameterDropdown highSlope;

    std::vector<double> warped;
    std::vector<float> ys;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (VisualEQ)
};
