/*
 * Tests how a TransientVisualizer fed by VisualizerSource moves audio into its sample and level
 * histories, sizes them from the sample rate and follows parameter changes. make() prefills from
 * the shared history, and each pumpFrame() then drains the queue. feed() with toHistory false
 * fills only the queue, so those samples reach the visualizer only through a pump. The threshold,
 * scope and zoom tests check on which pump a parameter change shows, and the last test checks that
 * a steady pump allocates nothing.
 */
#include "VisualizerTestSupport.h"

#include "support/AllocationCounter.h"

#include <gtest/gtest.h>

namespace
{
struct PumpFixture : ::testing::Test
{
    VisualizerSource source{48000.0};
};
} // namespace

TEST_F (PumpFixture, PrefillTakesTheNewestThreeSecondsInTimeOrder)
{
    source.feed (ramp (200000)); // four seconds at 48 kHz fill the processor's history
    auto v = source.make();

    const auto history = v->copyHistorySamples();
    ASSERT_EQ ((int)history.size(), 144000);
    // The ramp holds 1 … 200000, so the newest 144000 samples (three seconds at 48 kHz) run from
    // 56001 to 200000.
    EXPECT_FLOAT_EQ (history.front(), 200000.0f - 144000.0f + 1.0f);
    EXPECT_FLOAT_EQ (history.back(), 200000.0f);

    // The level history holds every 64th pre-filled sample.
    EXPECT_EQ ((int)v->copyLevelHistory().size(), 144000 / 64);
}

TEST_F (PumpFixture, StaleQueuedAudioIsDroppedBeforeThePrefill)
{
    source.feed (ramp (1000));
    auto v = source.make();
    // make() has already copied these 1000 samples from the history while they are still waiting
    // in the queue.
    v->pumpFrame();
    EXPECT_EQ ((int)v->copyHistorySamples().size(), 1000); // the queue's copy did not come again

    source.feed (ramp (10, 5000.0f));
    v->pumpFrame();
    const auto history = v->copyHistorySamples();
    ASSERT_EQ ((int)history.size(), 1010);
    // The new block follows directly: index 999 is the last prefilled ramp value and index 1000 is
    // the first value of the ramp that starts at 5000.
    EXPECT_FLOAT_EQ (history[999], 1000.0f);
    EXPECT_FLOAT_EQ (history[1000], 5000.0f);
}

TEST_F (PumpFixture, AnEmptyProcessorHistoryLeavesTheDisplayEmpty)
{
    auto v = source.make();
    EXPECT_TRUE (v->copyHistorySamples().empty());
    // With nothing written, the history stays empty, but both lengths are still sized for 48 kHz:
    // 3 × 48000 = 144000 samples and 6000 levels.
    EXPECT_EQ (v->getHistoryLength(), 144000);
    EXPECT_EQ (v->getLevelHistoryLength(), 6000);
}

TEST_F (PumpFixture, AWholeBatchEntersTheHistoryBeyondTheOldCap)
{
    // At 192 kHz the history holds 3 × 192000 = 576000 samples, so the 3200-sample batch fits
    // whole.
    source.setRate (192000.0);
    auto v = source.make();
    source.feed (ramp (3200), {}, {}, false); // one 60 Hz frame at 192 kHz
    v->pumpFrame();
    const auto history = v->copyHistorySamples();
    ASSERT_EQ ((int)history.size(), 3200);
    EXPECT_FLOAT_EQ (history.back(), 3200.0f);
}

TEST_F (PumpFixture, ABatchLongerThanTheHistoryKeepsItsNewestSamples)
{
    source.setRate (4000.0); // history 12000 samples
    auto v = source.make();
    // The queue-only batch is longer than the 12000-sample history.
    source.feed (ramp (20000), {}, {}, false);
    v->pumpFrame();
    const auto history = v->copyHistorySamples();
    ASSERT_EQ ((int)history.size(), 12000);
    // The 20000 − 12000 = 8000 oldest samples fall out, so the kept ramp starts at 8001.
    EXPECT_FLOAT_EQ (history.front(), 8001.0f);
    EXPECT_FLOAT_EQ (history.back(), 20000.0f);
    EXPECT_EQ ((int)v->copyLevelHistory().size(), 20000 / 64); // every sample counted for the zoom
}

TEST_F (PumpFixture, ASampleRateChangeEmptiesBothHistories)
{
    auto v = source.make();
    source.feed (ramp (6400), {}, {}, false);
    v->pumpFrame();
    // 6400 / 64 = 100 levels before the rate changes.
    ASSERT_EQ ((int)v->copyLevelHistory().size(), 100);

    source.setRate (96000.0);
    source.feed (ramp (640), {}, {}, false);
    v->pumpFrame();
    // 96 kHz doubles both lengths, and only the 640 samples fed after the change remain, giving
    // 640 / 64 = 10 levels.
    EXPECT_EQ (v->getHistoryLength(), 288000);
    EXPECT_EQ (v->getLevelHistoryLength(), 12000);
    EXPECT_EQ ((int)v->copyHistorySamples().size(), 640);
    EXPECT_EQ ((int)v->copyLevelHistory().size(), 10);
}

TEST_F (PumpFixture, UnusableSampleRatesSizeNothingWildly)
{
    for (auto rate :
         {0.0, -5.0, std::numeric_limits<double>::quiet_NaN(), std::numeric_limits<double>::infinity(), 1e12})
    {
        // Zero, negative, NaN, infinite and huge rates all stay within bounds: at least 4096
        // samples and at most 3 × 768000 = 2304000.
        EXPECT_GE (TransientVisualizer::historyLengthFor (rate), 4096) << rate;
        EXPECT_LE (TransientVisualizer::historyLengthFor (rate), 3 * 768000) << rate;
        EXPECT_LE (TransientVisualizer::levelHistoryLengthFor (rate), 96000) << rate;
    }
    // A rate of zero falls to the 4096-sample floor, and a negative rate gives 1024 levels.
    EXPECT_EQ (TransientVisualizer::historyLengthFor (0.0), 4096);
    EXPECT_EQ (TransientVisualizer::levelHistoryLengthFor (-1.0), 1024);
}

TEST_F (PumpFixture, ThresholdLinesMoveOnlyForChangesAboveATenthOfADecibel)
{
    auto v = source.make();
    const auto start = v->getThresholdADb();
    // The parameter snaps to 0.2 dB: one step away is above the 0.1 dB dead band.
    source.sm.param_values[pidx::TD_THRESHOLD_A]->store (start + 0.05f);
    // A direct store of start + 0.05 lies inside the 0.1 dB dead band, so the displayed threshold
    // keeps its old value.
    v->pumpFrame();
    EXPECT_FLOAT_EQ (v->getThresholdADb(), start);
    // set_parameter_value moves the threshold a whole 0.2 dB step, which is past the dead band.
    source.sm.set_parameter_value (pidx::TD_THRESHOLD_A, start + 0.2f);
    v->pumpFrame();
    EXPECT_NEAR (v->getThresholdADb(), start + 0.2f, 1e-4);
}

TEST_F (PumpFixture, AScopeChangeAppliesAtTheFifteenthPump)
{
    auto v = source.make();
    EXPECT_FLOAT_EQ (v->getDisplayedRange().bottom, -70.0f);
    source.sm.set_parameter_value (pidx::TD_AMPLITUDE_SCOPE, 0.0f);
    // Fourteen pumps leave the −70 dB floor in place; the change shows only on the fifteenth.
    for (int i = 0; i < 14; ++i)
        v->pumpFrame();
    EXPECT_FLOAT_EQ (v->getDisplayedRange().bottom, -70.0f);
    v->pumpFrame();
    // Scope 0 gives a 7.125 dB window, from −6.5625 to +0.5625 dB.
    EXPECT_FLOAT_EQ (v->getDisplayedRange().bottom, -6.5625f);
    EXPECT_FLOAT_EQ (v->getDisplayedRange().top, 0.5625f);
    EXPECT_FLOAT_EQ (v->getScaleScope(), 0.0f);
}

TEST_F (PumpFixture, AdaptiveZoomRecomputesEveryFourthPumpAndSwitchingOffRestoresTheSpanAtOnce)
{
    auto v = source.make();
    source.feed (std::vector<float> (48000, 0.1f), {}, {}, false); // −20 dB
    source.sm.set_parameter_value (pidx::TD_ADAPTIVE_ZOOM, 1.0f);
    // Three pump-and-render rounds keep the fixed −70 dB floor, because the zoom is recomputed
    // only on every fourth pump.
    for (int i = 0; i < 3; ++i)
    {
        v->pumpFrame();
        v->renderPass();
    }
    EXPECT_FLOAT_EQ (v->getDisplayedRange().bottom, -70.0f);
    v->pumpFrame();
    v->renderPass();
    // On the fourth round the window narrows to 12 dB around the −20 dB signal, running from
    // −24.25 to −12.25 dB.
    EXPECT_NEAR (v->getDisplayedRange().bottom, -24.25f, 1e-3);
    EXPECT_NEAR (v->getDisplayedRange().top, -12.25f, 1e-3);

    source.sm.set_parameter_value (pidx::TD_ADAPTIVE_ZOOM, 0.0f);
    // Turning the zoom off restores −70 … +6 dB on the pump itself, without waiting for a render
    // pass.
    v->pumpFrame();
    EXPECT_FLOAT_EQ (v->getDisplayedRange().bottom, -70.0f);
    EXPECT_FLOAT_EQ (v->getDisplayedRange().top, 6.0f);
}

TEST_F (PumpFixture, AZoomRecomputeRequestedBeforeTheZoomWentOffDoesNotOverwriteTheFixedRange)
{
    auto v = source.make();
    source.feed (std::vector<float> (48000, 0.1f), {}, {}, false);
    source.sm.set_parameter_value (pidx::TD_ADAPTIVE_ZOOM, 1.0f);
    for (int i = 0; i < 4; ++i)
        v->pumpFrame(); // the 4th pump requests a recompute; the render thread has not run yet
    source.sm.set_parameter_value (pidx::TD_ADAPTIVE_ZOOM, 0.0f);
    // The render pass after this pump must not apply the pending recompute, so both the displayed
    // and the working range keep the fixed span.
    v->pumpFrame();
    v->renderPass();
    EXPECT_FLOAT_EQ (v->getDisplayedRange().bottom, -70.0f);
    EXPECT_FLOAT_EQ (v->getWorkingRange().top, 6.0f);
}

TEST_F (PumpFixture, TheSteadyStatePumpAllocatesNothing)
{
    auto v = source.make();
    // Twenty warm-up pumps run before counting, so only the steady state is measured.
    for (int i = 0; i < 20; ++i)
    {
        source.feed (std::vector<float> (800, 0.2f), {}, {}, false);
        v->pumpFrame();
    }
    std::vector<float> block (800, 0.3f);
    std::vector<uint8_t> flags (800, 0);
    size_t allocations = 0;
    for (int i = 0; i < 50; ++i)
    {
        source.fifo.push (block.data(), flags.data(), flags.data(), 800);
        // The counter is created after the push, so it counts only allocations inside pumpFrame.
        AllocationCounter counter;
        v->pumpFrame();
        allocations += counter.count();
    }
    EXPECT_EQ (allocations, 0u);
}
