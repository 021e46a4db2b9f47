/*
 * Builds two seconds of synthetic drums over a quiet noise bed and checks DetectionFilterLevels
 * with every parameter at its default. Both threshold outputs must equal the absolute value of the
 * input, compared bit for bit. TransientDetector is then run with and without it as the detection
 * level source, and the hard and soft masks must be identical.
 */
#include "DetectorTestSignals.h"
#include "dsp/DetectionFilterLevels.h"

#include <gtest/gtest.h>

#include <cstring>

using namespace detector_test;

namespace
{
constexpr double kRate = 48000.0;

/** Kicks, snares and clicks over a quiet noise bed, two seconds. */
std::vector<float> drums()
{
    std::vector<float> x ((size_t)(2 * kRate), 0.0f);
    addNoise (x, 0, x.size(), -60.0f);
    for (int beat = 0; beat < 4; ++beat)
    {
        // Beats fall at 0.3, 0.7, 1.1 and 1.5 s, with a kick on even beats and a snare on odd
        // ones. Each beat has a click 0.2 s later, so all events sit inside the 96000-sample
        // buffer.
        const auto at = (size_t)((0.3 + 0.4 * beat) * kRate);
        if (beat % 2 == 0)
            addKick (x, at, kRate);
        else
            addSnare (x, at, kRate);
        addClick (x, at + (size_t)(0.2 * kRate), 0.5f);
    }
    return x;
}

long count (const std::vector<uint8_t>& mask)
{
    long n = 0;
    for (auto b : mask)
        n += b != 0;
    return n;
}

Masks detect (const Snapshot& snapshot, const std::vector<float>& x, bool withFilters)
{
    TransientDetector detector (kRate);
    detector.prepare();
    if (withFilters)
        detector.setDetectionLevelSource (std::make_unique<DetectionFilterLevels>());
    return runDetector (detector, snapshot, x, 512);
}
} // namespace

TEST (DetectionFilterLevels, DefaultsGiveBothThresholdsTheInputMagnitudeBitForBit)
{
    const auto snapshot = snapshotAtDefaults();
    const auto x = drums();

    DetectionFilterLevels levels;
    levels.update (snapshot.data(), (float)kRate);
    std::vector<float> a (x.size()), b (x.size()), magnitude (x.size());
    levels.process (x.data(), a.data(), b.data(), (int)x.size());
    for (size_t i = 0; i < x.size(); ++i)
        magnitude[i] = std::abs (x[i]);
    // memcmp compares bits, so even -0.0 against 0.0 would fail here where == would pass.
    EXPECT_EQ (std::memcmp (a.data(), magnitude.data(), x.size() * sizeof (float)), 0);
    EXPECT_EQ (std::memcmp (b.data(), magnitude.data(), x.size() * sizeof (float)), 0);

    // So the detector classifies exactly as it does without the filters.
    const auto plain = detect (snapshot, x, false);
    const auto filtered = detect (snapshot, x, true);
    // Guards against a vacuous match: two empty hard masks would be equal too.
    ASSERT_GT (count (plain.hard), 0);
    EXPECT_EQ (filtered.hard, plain.hard);
    EXPECT_EQ (filtered.soft, plain.soft);
}
