#include "DetectorTestSignals.h"

#include <gtest/gtest.h>

using namespace detector_test;

namespace
{
constexpr double kRate = 48000.0;

/** Drums over a pad and a −50 dB bed: clicks, kicks, snares and a swell. */
std::vector<float> mixedMaterial (double seconds)
{
    std::vector<float> x ((size_t)(seconds * kRate), 0.0f);
    addNoise (x, 0, x.size(), -50.0f);
    addPad (x, (size_t)(0.9 * kRate), (size_t)(2.2 * kRate), kRate, -12.0f, 0.3);
    for (double t = 0.7; t < seconds - 0.3; t += 0.25)
    {
        const auto at = (size_t)(t * kRate);
        const int kind = (int)std::lround (t * 4.0) % 3;
        if (kind == 0)
            addKick (x, at, kRate);
        else if (kind == 1)
            addSnare (x, at, kRate, 0.5f, (unsigned)at);
        else
            addClick (x, at, 0.3f);
    }
    return x;
}
} // namespace

TEST (TransientMasks, BlockSizesGiveIdenticalMasksWithHold)
{
    const auto x = mixedMaterial (3.0);
    for (const int mode : {0, 1, 2})
    {
        for (const float lookahead : {0.0f, 10.0f})
        {
            auto snap = snapshotAtDefaults();
            snap[pidx::TD_DETECTION_MODE] = (float)mode;
            snap[pidx::TD_LOOKAHEAD] = lookahead;
            snap[pidx::TD_HOLD_A] = 30.0f;
            snap[pidx::TD_HOLD_B] = 45.0f;

            std::vector<Masks> results;
            for (const int blockSize : {64, 512, 1000})
            {
                TransientDetector d (kRate);
                // A common first block, so seeding sees the same samples whatever the block size.
                results.push_back (runDetector (d, snap, x, blockSize, 1000));
            }
            ASSERT_GT (firstSet (results[0].hard, 0) + firstSet (results[0].soft, 0), -2)
                << "something detected";
            for (size_t k = 1; k < results.size(); ++k)
            {
                EXPECT_EQ (results[k].hard, results[0].hard) << "mode " << mode << " lookahead " << lookahead;
                EXPECT_EQ (results[k].soft, results[0].soft) << "mode " << mode << " lookahead " << lookahead;
            }
            EXPECT_TRUE (neverBoth (results[0]));
        }
    }
}

TEST (TransientMasks, LookaheadDelaysSustainedAndAdaptiveDecisionsByExactlyL)
{
    const auto x = mixedMaterial (3.0);
    for (const int mode : {1, 2})
    {
        auto direct = snapshotAtDefaults();
        direct[pidx::TD_DETECTION_MODE] = (float)mode;
        direct[pidx::TD_LOOKAHEAD] = 0.0f;
        auto delayed = direct;
        delayed[pidx::TD_LOOKAHEAD] = 10.0f; // L = 480 at 48 kHz

        TransientDetector a (kRate), b (kRate);
        const auto m0 = runDetector (a, direct, x, 256);
        const auto mL = runDetector (b, delayed, x, 256);
        ASSERT_EQ (b.getLatencySamples(), 480);
        ASSERT_GE (firstSet (m0.hard, 0) + firstSet (m0.soft, 0), 0)
            << "mode " << mode << " detects something";

        for (size_t i = 0; i < x.size(); ++i)
        {
            const uint8_t h = i >= 480 ? m0.hard[i - 480] : 0;
            const uint8_t s = i >= 480 ? m0.soft[i - 480] : 0;
            ASSERT_EQ (mL.hard[i], h) << "mode " << mode << " sample " << i;
            ASSERT_EQ (mL.soft[i], s) << "mode " << mode << " sample " << i;
        }
    }
}

TEST (TransientMasks, HoldStretchesRunsAcrossBlocksAndSoftGivesWayToHard)
{
    TransientDetector d (kRate);
    auto snap = snapshotAtDefaults();
    snap[pidx::TD_HOLD_A] = 10.0f; // 480 samples
    snap[pidx::TD_HOLD_B] = 20.0f; // 960 samples

    // A single hard sample near the end of a block: 481 hard samples in all, over two blocks.
    std::vector<uint8_t> hard (1024, 0), soft (1024, 0);
    hard[400] = 1;
    d.applyHold (snap.data(), hard.data(), soft.data(), 512);
    d.applyHold (snap.data(), hard.data() + 512, soft.data() + 512, 512);
    EXPECT_EQ (firstSet (hard, 0), 400);
    EXPECT_EQ (runLength (hard, 400), 481);

    // A soft run directly followed by a hard run: the soft hold is hidden under the hard run and
    // shows after it only for what is left of its 960 samples.
    TransientDetector e (kRate);
    std::vector<uint8_t> h2 (3000, 0), s2 (3000, 0);
    for (int i = 100; i < 200; ++i)
        s2[(size_t)i] = 1;
    for (int i = 200; i < 500; ++i)
        h2[(size_t)i] = 1;
    e.applyHold (snap.data(), h2.data(), s2.data(), 3000);
    EXPECT_EQ (runLength (h2, 200), 300 + 480);
    for (int i = 200; i < 980; ++i)
        ASSERT_EQ (s2[(size_t)i], 0) << i;
    EXPECT_EQ (firstSet (s2, 200), 980);
    EXPECT_EQ (runLength (s2, 980), 960 - 780);

    // Both holds at 0: masks pass unchanged and the counters keep their values.
    auto noHold = snapshotAtDefaults();
    TransientDetector f (kRate);
    TransientDetectorTestAccess::hardHoldRemaining (f) = 77;
    std::vector<uint8_t> h3 (64, 0), s3 (64, 0);
    f.applyHold (noHold.data(), h3.data(), s3.data(), 64);
    EXPECT_EQ (firstSet (h3, 0), -1);
    EXPECT_EQ (f.getHardHoldRemaining(), 77);
}
