/*
 * Runs two TransientDetectors over twenty seconds of generated stereo material: one with the
 * percussive shortcuts on, one with them switched off through TransientDetectorTestAccess. Each
 * block, material.applySettings edits the snapshot before both detectors see it. The hard and soft
 * masks must match sample for sample across modes 0 and 2, four lookaheads and two block sizes.
 * Hard onsets are counted so that the material must actually fire. The percussive state's final
 * hard and soft values must also agree.
 */
#include "DetectorTestSignals.h"
#include "support/DetectorMaterial.h"

#include <gtest/gtest.h>

using namespace detector_test;

// The Percussive paths skip work a sample cannot need; with the shortcuts off they run every
// statement in full. Both must write the same masks, byte for byte, on long varied material.
TEST (DetectorShortcuts, MasksMatchTheFullPathInEveryModeLookaheadAndBlockSize)
{
    constexpr double rate = 48000.0;
    const test_signals::DetectorMaterial material (20 * (int)rate, rate);
    const auto total = (int)material.left.size();

    for (int mode : {0, 2})
        for (float lookaheadMs : {0.0f, 0.04f, 2.0f, 10.0f})
            for (int blockSize : {512, 97})
            {
                TransientDetector fast (rate), full (rate);
                TransientDetectorTestAccess::setPercussiveShortcuts (full, false);
                auto snapshot = snapshotAtDefaults();
                snapshot[pidx::TD_DETECTION_MODE] = (float)mode;
                // Values include 0.04 ms as well as zero, so a lookahead of a fraction of a sample
                // is compared too.
                snapshot[pidx::TD_LOOKAHEAD] = lookaheadMs;
                std::vector<uint8_t> hardFast ((size_t)blockSize), softFast ((size_t)blockSize);
                std::vector<uint8_t> hardFull ((size_t)blockSize), softFull ((size_t)blockSize);
                long events = 0;
                for (int start = 0; start < total; start += blockSize)
                {
                    const int n = std::min (blockSize, total - start);
                    material.applySettings (snapshot.data(), start);
                    const float* channels[] = {material.left.data() + start, material.right.data() + start};
                    fast.processBlock (snapshot.data(), channels, 2, n, hardFast.data(), softFast.data());
                    full.processBlock (snapshot.data(), channels, 2, n, hardFull.data(), softFull.data());
                    for (int i = 0; i < n; ++i)
                    {
                        ASSERT_EQ (hardFast[(size_t)i], hardFull[(size_t)i])
                            << "mode " << mode << ", " << lookaheadMs << " ms, block " << blockSize
                            << ", sample " << start + i;
                        ASSERT_EQ (softFast[(size_t)i], softFull[(size_t)i])
                            << "mode " << mode << ", " << lookaheadMs << " ms, block " << blockSize
                            << ", sample " << start + i;
                        // Counts rising edges of the hard mask. Any set first sample of a block
                        // counts, so a run that crosses a block border is counted once more.
                        events += hardFull[(size_t)i] != 0 && (i == 0 || hardFull[(size_t)i - 1] == 0);
                    }
                }
                EXPECT_GT (events, 20) << "the material must make the detector fire";
                EXPECT_EQ (fast.percussive().hardValue, full.percussive().hardValue);
                EXPECT_EQ (fast.percussive().softValue, full.percussive().softValue);
            }
}
