/*
 * Tests StereoMeter's ballistics and drawing. The fixture owns the two peak atomics, a destroying
 * flag and a millisecond clock; each frame() moves the clock and then calls updateLevels, so every
 * test chooses exactly how much time a step covers. The tests follow the attack, release and
 * peak-hold factors, time clamping, non-finite input, the dB-to-segment mapping and readout text,
 * drawn segment colours read from snapshots, and how updates stop. The last test builds a meter
 * with no clock at all and relies on its own timer.
 */
#include "support/MessagePump.h"
#include "ui/visualizer/StereoMeter.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace
{
// One display refresh at 60 Hz, about 16.67 ms; the per-frame factors below are defined over this
// step.
constexpr double kFrameMs = 1000.0 / 60.0;

// The view keeps the addresses of the atomics, so they must outlive the meter; a null destroying
// pointer is also accepted, as the timer test shows.
EditorView viewOf (const std::atomic<float>& left, const std::atomic<float>& right,
                   const std::atomic<bool>* destroying)
{
    EditorView::Sources sources;
    sources.outputPeakL = &left;
    sources.outputPeakR = &right;
    sources.isBeingDestroyed = destroying;
    return EditorView (sources);
}

/** A meter over two peaks and a clock that the test moves. */
struct MeterFixture : ::testing::Test
{
    std::atomic<float> left{0.0f}, right{0.0f};
    std::atomic<bool> destroying{false};
    double now = 1000.0;
    // Members are constructed in declaration order, so the atomics and now already exist when the
    // view takes their addresses and the clock lambda captures this.
    StereoMeter meter{viewOf (left, right, &destroying), [this] { return now; }};

    void setPeaks (float p)
    {
        left = p;
        right = p;
    }

    // The clock moves before updateLevels so that the meter sees exactly ms of elapsed time.
    void frame (double ms = kFrameMs)
    {
        now += ms;
        meter.updateLevels();
    }

    // dB to linear amplitude: −6 dB gives about 0.501.
    float dB (float db) const { return std::pow (10.0f, db / 20.0f); }
};

juce::Colour pixelOfSegment (const juce::Image& image, const StereoMeter& meter, int segment)
{
    // The first dot of a segment on the L bar: 4 + 0.5 + segment · pitch, first row.
    const float pitch = 1.0f + (float)(meter.getWidth() - 31) / 24.0f;
    // At width 352 the pitch is 1 + 321 / 24 = 14.375, so segment 20 lands at x = (int)(4.5 +
    // 287.5 + 1) = 293.
    const int x = (int)(4.5f + (float)segment * pitch + 1.0f);
    const int c = meter.getHeight() / 2 - 6;
    // At height 44, c = 16 and c % 3 = 1, so y = (int)(4 + 0.5 + 1.5) = 6.
    const int y = (int)(4.0f + (float)(c % 3) / 2.0f + 1.5f);
    return image.getPixelAt (x, y);
}

/** Colours close per channel: the small dots are antialiased, so no pixel is exactly the fill. */
::testing::AssertionResult near (juce::Colour actual, juce::Colour expected)
{
    // Alpha is not compared, only the three colour channels, each within 24.
    const auto close = [] (int a, int b) { return std::abs (a - b) <= 24; };
    if (close (actual.getRed(), expected.getRed()) && close (actual.getGreen(), expected.getGreen()) &&
        close (actual.getBlue(), expected.getBlue()))
        return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure()
           << actual.toDisplayString (true) << " is not " << expected.toDisplayString (true);
}
} // namespace

TEST_F (MeterFixture, LevelRisesAndFallsWithTheFrameFactors)
{
    // Attack closes 30 % of the gap each frame, so the level goes 0.15, then 0.255 = 0.51 × 0.5;
    // release keeps 92 % per frame.
    setPeaks (0.5f);
    frame();
    EXPECT_NEAR (meter.getLevel (0), 0.3f * 0.5f, 1e-4f);
    frame();
    EXPECT_NEAR (meter.getLevel (1), 0.51f * 0.5f, 1e-4f);

    const float before = meter.getLevel (0);
    setPeaks (0.0f);
    frame();
    EXPECT_NEAR (meter.getLevel (0), before * 0.92f, 1e-4f);
}

TEST_F (MeterFixture, FirstStepCountsAsOneFrameAndLongGapsAsOneHundredMilliseconds)
{
    setPeaks (1.0f);
    meter.updateLevels(); // first update: 16.67 ms whatever the clock says
    EXPECT_NEAR (meter.getLevel (0), 0.3f, 1e-4f);

    frame (5000.0); // counted as 100 ms: attack 0.7^6
    // 100 ms is six frames, so the 0.7 gap left after the first frame shrinks by 0.7⁶: 1 − 0.7⁷ ≈
    // 0.918.
    EXPECT_NEAR (meter.getLevel (0), 1.0f - 0.7f * std::pow (0.7f, 6.0f), 1e-4f);
}

TEST_F (MeterFixture, PeakHoldsForHalfASecondThenFallsLinearly)
{
    setPeaks (0.8f);
    frame();
    setPeaks (0.0f);
    for (int i = 0; i < 5; ++i)
        frame (100.0);
    EXPECT_FLOAT_EQ (meter.getPeakHold (0), 0.8f); // 500 ms of hold used up

    frame (100.0);
    // 100 ms past the hold costs 0.12, a linear fall of 1.2 per second.
    EXPECT_NEAR (meter.getPeakHold (0), 0.8f - 0.12f, 1e-5f);

    setPeaks (0.9f); // a new, higher peak restarts the hold
    frame (100.0);
    setPeaks (0.0f);
    frame (100.0);
    // Channel 1 is the right one; both channels get the same peaks here.
    EXPECT_FLOAT_EQ (meter.getPeakHold (1), 0.9f);
}

TEST_F (MeterFixture, NonFinitePeaksReadAsSilenceAndDoNotFreezeTheMeter)
{
    // A negative peak is included with the non-finite ones and likewise reads as silence.
    for (float bad : {std::numeric_limits<float>::quiet_NaN(), std::numeric_limits<float>::infinity(),
                      -std::numeric_limits<float>::infinity(), -1.0f})
    {
        setPeaks (bad);
        frame();
        EXPECT_TRUE (std::isfinite (meter.getLevel (0))) << bad;
        EXPECT_TRUE (std::isfinite (meter.getPeakHold (0))) << bad;
        EXPECT_EQ (meter.positionOf (bad), 0.0f) << bad;
    }

    setPeaks (0.5f);
    frame();
    // 0.3 × 0.5 = 0.15, the same as a first frame from rest, so the bad frames left nothing behind
    // in the level.
    EXPECT_NEAR (meter.getLevel (0), 0.15f, 1e-3f);
    EXPECT_EQ (meter.positionOf (1.0e30f), meter.positionOf (2.0f)); // clamped, not overflowed
}

TEST_F (MeterFixture, ZonesAndPositionsFollowTheDecibelScale)
{
    meter.setSize (352, 44);
    // At 352 × 44 the bar has 24 segments: yellow from segment 19, red from 21; −6 dB reaches 19.6
    // of them.
    EXPECT_EQ (meter.getYellowStart(), 19);
    EXPECT_EQ (meter.getRedStart(), 21);
    EXPECT_EQ (meter.positionOf (dB (-70.0f)), 0.0f);
    EXPECT_NEAR (meter.positionOf (dB (-6.0f)) * 24.0f, 19.6f, 0.1f);
    EXPECT_NEAR (meter.positionOf (2.0f), 1.0f, 1e-3f);

    struct Case
    {
        float hold;
        const char* text;
    };
    // A hold of 0.0009, about −61 dB, still reads -inf; louder holds are shown with one decimal
    // and no plus sign.
    for (const auto& c : {Case{0.0f, "-inf"}, Case{0.0001f, "-inf"}, Case{0.0009f, "-inf"}, Case{1.0f, "0.0"},
                          Case{0.5f, "-6.0"}, Case{2.0f, "6.0"}})
        EXPECT_EQ (StereoMeter::peakReadout (c.hold), c.text) << c.hold;
}

TEST_F (MeterFixture, FullScaleLightsTheRedZoneAndSilenceLightsNothing)
{
    meter.setSize (352, 44);
    const auto unlit = juce::Colour (0xff222222);

    auto silent = meter.createComponentSnapshot (meter.getLocalBounds());
    for (int segment : {10, 22})
        EXPECT_TRUE (near (pixelOfSegment (silent, meter, segment), unlit)) << segment;

    setPeaks (1.0f);
    // Thirty frames at amplitude 1 leave a gap of 0.7³⁰, so the bar lights through segment 21, the
    // first red one, and segment 22 stays dark.
    for (int i = 0; i < 30; ++i)
        frame();
    auto loud = meter.createComponentSnapshot (meter.getLocalBounds());
    EXPECT_TRUE (near (pixelOfSegment (loud, meter, 5), juce::Colour (0xff66ff44)));
    EXPECT_TRUE (near (pixelOfSegment (loud, meter, 20), juce::Colour (0xffffff00)));
    EXPECT_TRUE (near (pixelOfSegment (loud, meter, 21), juce::Colour (0xffff0000)));
    EXPECT_TRUE (near (pixelOfSegment (loud, meter, 22), unlit));
}

TEST_F (MeterFixture, NothingUpdatesOnceStoppedOrWhileTheProcessorIsGoing)
{
    setPeaks (1.0f);
    // While the processor is being destroyed, a frame leaves the level at rest; after stop(),
    // clearing the flag does not bring updates back.
    destroying = true;
    frame();
    EXPECT_EQ (meter.getLevel (0), 0.0f);

    destroying = false;
    meter.stop();
    frame();
    EXPECT_EQ (meter.getLevel (0), 0.0f);
    EXPECT_TRUE (meter.isStopped());
}

TEST (StereoMeter, UpdatesFromItsFallbackTimerWithoutVerticalBlank)
{
    std::atomic<float> peak{1.0f};
    StereoMeter meter (viewOf (peak, peak, nullptr));
    // No clock is given and, off screen, no vertical blank ever comes, so only the meter's
    // fallback timer can raise the level while messages are pumped.
    pumpMessages (200); // off-screen: no vertical blank ever comes
    EXPECT_GT (meter.getLevel (0), 0.5f);
}
