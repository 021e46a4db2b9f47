#pragma once

#include "dsp/EqBandFilter.h"
#include "params/ParameterTable.h"
#include "ui/controls/ParameterDropdown.h"
#include "ui/controls/TextParamSlider.h"

#include <array>
#include <vector>

class StateManager;

/** The editor's cached copy of one band of a lane output EQ. */
struct EqBand
{
    bool on = false;
    EqBandType type = EqBandType::bell;
    float frequency = 1000.0f;
    float gain = 0.0f;
    float q = 0.707f;
    int slope = 1;
};

/** The graphic editor of one lane's 8-band output EQ: the total response and the selected band's,
    a numbered node per band that is on, eight band buttons along the top (select, switch, and a
    caret that opens the band-type menu) and the selected band's slope, frequency, gain and Q along
    the bottom. Any edit through the graph or the buttons switches the lane's EQ on. */
class LaneEQEditor : public juce::Component
{
public:
    static constexpr int kNumBands = 8;

    /** Fired when a node or a band button is pressed and when a double-click adds a band. */
    std::function<void()> onInteraction;

    /** Opens the band-type menu over an area in screen coordinates: the type dropdown's
        asynchronous menu. Replaceable where no menu window can open (headless tests). */
    std::function<void (juce::Rectangle<int>)> openTypeMenu;

    /** `lane` is 0, 1 or 2 for lanes 1, 2, 3. */
    LaneEQEditor (StateManager* manager, int lane);
    ~LaneEQEditor() override;

    /** Re-reads the lane's 49 parameters into the cache, lays out and repaints. */
    void syncFromParameters();

    /** Makes band k (0..7) the selected one: the bottom controls follow it. */
    void selectBand (int k);
    int getSelectedBand() const noexcept { return selected; }

    /** The band whose node is within reach of a point (the selected band first), else −1. */
    int nodeAt (float x, float y) const;

    /** The band whose button holds a point, else −1. */
    int bandButtonAt (int x, int y) const;

    /** The area of band k's button. */
    juce::Rectangle<int> bandButtonBounds (int k) const;

    /** The text band k's button shows at the current width (before any ellipsis). */
    juce::String bandButtonLabel (int k) const;

    /** Band k's node centre. */
    juce::Point<float> nodeCentre (int k) const;

    /** The rate the curves are drawn for; repaints on a change. */
    void setSampleRate (float rate);
    float getSampleRate() const noexcept { return sampleRate; }

    /** The drawn total magnitude at a frequency: the product of the bands that are on. */
    double magnitudeAt (float frequencyHz) const;

    const EqBand& getBand (int k) const noexcept { return bands[(size_t)k]; }
    bool isLaneEnabled() const noexcept { return laneEnabled; }
    int getDragBand() const noexcept { return dragBand; }
    int getHoverNode() const noexcept { return hoverNode; }
    int getHoverButton() const noexcept { return hoverButton; }

    ParameterDropdown& getTypeDropdown() noexcept { return typeDropdown; }
    ParameterDropdown& getSlopeDropdown() noexcept { return slopeDropdown; }
    TextParamSlider& getFrequencySlider() noexcept { return frequencySlider; }
    TextParamSlider& getGainSlider() noexcept { return gainSlider; }
    TextParamSlider& getQSlider() noexcept { return qSlider; }

    /** The display names of the band types, long and short. */
    static juce::String typeName (EqBandType type, bool shortName);

    void mouseMove (const juce::MouseEvent& e) override;
    void mouseExit (const juce::MouseEvent& e) override;
    void mouseDown (const juce::MouseEvent& e) override;
    void mouseDrag (const juce::MouseEvent& e) override;
    void mouseUp (const juce::MouseEvent& e) override;
    void mouseDoubleClick (const juce::MouseEvent& e) override;
    void mouseWheelMove (const juce::MouseEvent& e, const juce::MouseWheelDetails& wheel) override;
    void paint (juce::Graphics& g) override;
    void resized() override;
    void visibilityChanged() override;

private:
    ParameterIndex bandIndex (int k, ParameterIndex field) const noexcept;
    ParameterIndex enableIndex() const noexcept;
    /** The parameter a vertical drag moves: GAIN for Bell and shelves, Q for the rest. */
    ParameterIndex verticalIndex (int k) const noexcept;
    float nodeY (const EqBand& band) const noexcept;
    void enableLane();
    void endDrag();
    void designBands (std::array<EqBandFilter, kNumBands>& designs) const;
    void paintNodes (juce::Graphics& g);
    void paintButtons (juce::Graphics& g);

    StateManager* stateManager;
    int lane;
    std::array<EqBand, kNumBands> bands{};
    bool laneEnabled = true;
    int selected = 0, dragBand = -1, hoverNode = -1, hoverButton = -1;
    ParameterIndex dragVertical = 0;
    float lastDragY = 0.0f;
    float sampleRate = 44100.0f;

    ParameterDropdown typeDropdown;
    TextParamSlider frequencySlider, gainSlider, qSlider;
    ParameterDropdown slopeDropdown;

    std::vector<double> warped;
    std::vector<float> totalYs, bandYs;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (LaneEQEditor)
};
