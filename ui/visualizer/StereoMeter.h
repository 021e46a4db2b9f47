#pragma once

#include "plugin/EditorView.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <array>
#include <functional>
#include <memory>
#include <vector>

/** The editor's output level meter: two horizontal dot-matrix bars (L above R) of 24 segments with
    smoothed levels, a held peak, a read-out of the held peak in dB and a 0 dBFS marker. It polls the
    processor's published peaks once per display refresh, and from a 16 ms timer while no refresh
    callback has come for 100 ms. */
class StereoMeter : public juce::Component
{
public:
    /** A monotonic clock in milliseconds. */
    using Clock = std::function<double()>;

    static constexpr int kNumSegments = 24;
    static constexpr int kTableSize = 1024;

    /** Level that counts as full scale in the position table (entry 511 is just below 0 dBFS). */
    static constexpr float kTableScale = 511.5f;

    /** Reads the output peaks through `view`; `clock` defaults to the high-resolution counter. */
    explicit StereoMeter (const EditorView& view, Clock clock = {});
    ~StereoMeter() override;

    /** One level step: reads the peaks, advances the ballistics by the time since the last step
        and repaints when a shown value moved visibly. */
    void updateLevels();

    /** Ends all updates for good; the meter keeps its last picture. */
    void stop();

    /** The bar position 0 … 1 of a linear level: linear in dB from −60 dB to +6 dB. Non-finite and
        non-positive levels are at 0. */
    float positionOf (float level) const noexcept;

    float getLevel (int channel) const noexcept { return level[(size_t)channel]; }
    float getPeakHold (int channel) const noexcept { return peakHold[(size_t)channel]; }
    int getYellowStart() const noexcept { return yellowStart; }
    int getRedStart() const noexcept { return redStart; }
    bool isStopped() const noexcept { return stopped; }

    /** The read-out of a held peak: "-inf" at or below 0.0001 or below −60 dB, else dB with one decimal. */
    static juce::String peakReadout (float hold);

    void paint (juce::Graphics& g) override;
    void resized() override;

private:
    struct FallbackTimer : juce::Timer
    {
        explicit FallbackTimer (StereoMeter& m) : meter (m) {}
        void timerCallback() override;
        StereoMeter& meter;
    };

    float tablePosition (int entry) const noexcept { return positionTable[(size_t)entry]; }
    juce::Colour zoneColour (int segment) const noexcept;
    void paintBar (juce::Graphics& g, int bar) const;

    EditorView view;
    Clock clock;
    bool stopped = false;
    std::unique_ptr<juce::VBlankAttachment> vblank;
    double lastVBlankMs = 0.0;
    double lastUpdateMs = 0.0;
    std::array<float, 2> level{}, peakHold{}, holdTimeMs{};
    std::array<float, 2> shownLevel{}, shownPeakHold{};
    std::vector<float> positionTable;
    int redStart = 0, yellowStart = 0;
    int dotRows = 0, dotColumns = 0;
    float segmentWidth = 0.0f, segmentGap = 1.0f;
    std::array<float, 2> dotOriginY{};
    std::array<juce::Rectangle<float>, 2> barBounds;
    juce::Image dotImage;
    std::array<juce::String, 2> peakText;
    std::array<float, 2> peakTextValue{{-1.0f, -1.0f}};
    std::unique_ptr<FallbackTimer> fallbackTimer;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (StereoMeter)
};
