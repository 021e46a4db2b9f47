/*
 * Drives TransientDetector, LaneSplitter and LaneGainStage together for 400 blocks of 1024 samples
 * at three sample rates. Along the way it changes detection mode, lookahead and lane 1's mute. An
 * AllocationCounter spans the whole loop and must record no heap allocation. The largest lookahead
 * the detector reports must also reach 100 ms in samples.
 */
#include "DetectorTestSignals.h"
#include "dsp/LaneGainStage.h"
#include "dsp/LaneSplitter.h"
#include "support/AllocationCounter.h"

#include <gtest/gtest.h>

using namespace detector_test;

TEST (DetectorRealtime, NoAllocationAcrossModesLookaheadChangesAndTheLaneStagesAtHighRates)
{
    for (const double rate : {44100.0, 192000.0, 384000.0})
    {
        TransientDetector d (rate);
        LaneSplitter splitter;
        splitter.prepare (rate);
        LaneGainStage stage (1, 2, rate);
        juce::AudioBuffer<float> lane (2, 1024);
        std::vector<float> g0 (1024), g1 (1024), g2 (1024);
        float* gains[] = {g0.data(), g1.data(), g2.data()};

        std::vector<float> x (1024, 0.0f);
        addNoise (x, 0, x.size(), -20.0f);
        addClick (x, 100);
        std::vector<uint8_t> hard (1024), soft (1024);
        auto snap = snapshotAtDefaults();
        snap[pidx::TD_HOLD_A] = 20.0f;

        int longest = 0;
        AllocationCounter counter;
        for (int block = 0; block < 400; ++block)
        {
            // The mode cycles 0, 1, 2 every 50 blocks, the lookahead steps through 0, 33.4, 66.8
            // and 100.2 ms every 7 blocks, and the mute toggles every 30 blocks.
            snap[pidx::TD_DETECTION_MODE] = (float)((block / 50) % 3);
            snap[pidx::TD_LOOKAHEAD] = (float)((block / 7) % 4) * 33.4f; // up to 100 ms
            snap[pidx::lane (1, pidx::LANE_MUTE)] = (float)((block / 30) % 2);
            const float* ch[] = {x.data(), x.data()};
            d.processBlock (snap.data(), ch, 2, 1024, hard.data(), soft.data());
            splitter.computeGains (hard.data(), soft.data(), 1024, 1024, gains);
            const auto sanitised = SanitisedSnapshot::sanitiseInPlace (snap.data());
            splitter.updateFades (sanitised, 1024);
            stage.process (lane, 1024, sanitised, splitter.laneFade[0]);
            longest = std::max (longest, d.getLookaheadSamples());
        }
        EXPECT_EQ (counter.count(), 0u) << rate;
        // Expected value example: at 192 kHz, lround(0.1 × 192000) = 19200 samples.
        EXPECT_EQ (longest, (int)std::lround (0.1 * rate)) << "the 100 ms lookahead was reached";
    }
}
