/*
 * Tests the pipeline's filter stages. These are the eight-band output EQ of each lane, the EQ
 * monitor that replaces the main output with a threshold's detection filter when that threshold is
 * soloed, and the detection filters that change only what the transient detector hears. Helpers
 * set bands through parameters, build sines, and measure RMS in dB over a tail. referencePair
 * rebuilds a threshold's DetectionFilter from the processor's current values, so the expected
 * output can be computed outside the pipeline.
 */
#include "PipelineFixture.h"

#include "dsp/DetectionFilter.h"
#include "support/AllocationCounter.h"

using namespace pipeline_test;

namespace
{
constexpr float kRate = 48000.0f;

// Turns the band on and sets each of its columns, so a band left off earlier becomes active with
// these values.
void setBand (PluginProcessor& p, int lane, int band, EqBandType type, float freq, float gain, float q,
              int slope = 1)
{
    setParameter (p, pidx::laneBand (lane, band, pidx::BAND_ON), 1.0f);
    setParameter (p, pidx::laneBand (lane, band, pidx::BAND_TYPE), (float)type);
    setParameter (p, pidx::laneBand (lane, band, pidx::BAND_FREQ), freq);
    setParameter (p, pidx::laneBand (lane, band, pidx::BAND_GAIN), gain);
    setParameter (p, pidx::laneBand (lane, band, pidx::BAND_Q), q);
    setParameter (p, pidx::laneBand (lane, band, pidx::BAND_SLOPE), (float)slope);
}

/** Sets every band of every lane to something audible, each lane's EQ enable left as it is. */
void setAudibleBands (PluginProcessor& p)
{
    for (int lane = 1; lane <= 3; ++lane)
    {
        setBand (p, lane, 1, EqBandType::lowCut, 200.0f, 0.0f, 0.707f, (int)CutSlope::dB96);
        // Bands 2-7 alternate between bell and notch at 150 × band Hz, 300 to 1050 Hz, with +9 dB
        // and a Q of 2.
        for (int band = 2; band <= 7; ++band)
            setBand (p, lane, band, band % 2 == 0 ? EqBandType::bell : EqBandType::notch,
                     150.0f * (float)band, 9.0f, 2.0f);
        setBand (p, lane, 8, EqBandType::highCut, 4000.0f, 0.0f, 0.707f, (int)CutSlope::brickwall);
    }
}

std::vector<float> sine (double frequency, double sampleRate, int length)
{
    std::vector<float> s ((size_t)length);
    for (int n = 0; n < length; ++n)
        s[(size_t)n] = (float)std::sin (2.0 * M_PI * frequency * n / sampleRate);
    return s;
}

double rmsDb (const std::vector<float>& s, size_t from)
{
    double sum = 0.0;
    for (size_t i = from; i < s.size(); ++i)
        sum += (double)s[i] * s[i];
    // The 1e-30 floor keeps log10 finite for a silent range; from skips the start so the filters'
    // settling is left out.
    return 10.0 * std::log10 (sum / (double)(s.size() - from) + 1e-30);
}

/** A threshold's filter pair designed from the processor's current values, as a reference. */
DetectionFilter referencePair (PluginProcessor& p, int threshold, float sampleRate = kRate)
{
    float values[kDetectionFilterValues];
    // A threshold's filter values form a contiguous run of kDetectionFilterValues rows starting at
    // TD_EQ_LOWCUT_A, and each threshold is offset by kDetectionFilterStride.
    for (int i = 0; i < kDetectionFilterValues; ++i)
        values[i] = p.stateManager
                        ->param_values[pidx::TD_EQ_LOWCUT_A +
                                       pidx::kDetectionFilterStride * (size_t)threshold + (size_t)i]
                        ->load();
    DetectionFilter f;
    updateDetectionFilter (f, values, sampleRate);
    return f;
}
} // namespace

TEST (LaneOutputEqStage, EqOffLeavesTheOutputBitIdentical)
{
    const auto input = noise (2, 6000, 5);
    auto plain = makeProcessor();
    const auto reference = run (*plain, input, 512);

    // Every band on and audible, but no lane's EQ enabled.
    auto p = makeProcessor();
    setAudibleBands (*p);
    // Exact equality: a band must not change even the rounding unless both the lane's enable and
    // the band's own switch are on.
    EXPECT_EQ (run (*p, input, 512), reference);

    // Every lane's EQ enabled, but every band off.
    auto q = makeProcessor();
    setAudibleBands (*q);
    for (int lane = 1; lane <= 3; ++lane)
    {
        setParameter (*q, pidx::lane (lane, pidx::LANE_OUT_EQ_ENABLE), 1.0f);
        for (int band = 1; band <= 8; ++band)
            setParameter (*q, pidx::laneBand (lane, band, pidx::BAND_ON), 0.0f);
    }
    EXPECT_EQ (run (*q, input, 512), reference);
}

TEST (LaneOutputEqStage, ALanesNotchShapesWhatThatLanePasses)
{
    // Without transients every sample belongs to lane 3; lane 1's EQ must not touch it.
    auto p = makeProcessor();
    detectNothing (*p);
    setParameter (*p, pidx::lane (3, pidx::LANE_OUT_EQ_ENABLE), 1.0f);
    setBand (*p, 3, 4, EqBandType::notch, 1000.0f, 0.0f, 0.707f);
    setParameter (*p, pidx::lane (1, pidx::LANE_OUT_EQ_ENABLE), 1.0f);
    setBand (*p, 1, 4, EqBandType::bell, 1000.0f, 24.0f, 0.707f);

    const auto tone = sine (1000.0, kRate, 24000);
    const auto out = run (*p, {tone, tone}, 512);
    for (int c = 0; c < 2; ++c)
        EXPECT_LT (rmsDb (out[(size_t)c], 12000) - rmsDb (tone, 12000), -60.0) << "channel " << c;
}

TEST (LaneOutputEqStage, NewSampleRateRedesignsTheBands)
{
    auto p = makeProcessor (512, 44100.0);
    detectNothing (*p);
    setParameter (*p, pidx::lane (3, pidx::LANE_OUT_EQ_ENABLE), 1.0f);
    setBand (*p, 3, 5, EqBandType::bell, 2000.0f, 12.0f, 4.0f);
    run (*p, noise (2, 2048), 512);

    // At 96 kHz coefficients kept from 44.1 kHz would put the bell near 4.35 kHz.
    p->setRateAndBufferSizeDetails (96000.0, 512);
    // Both calls pass the new rate, and the band must be redesigned at 96 kHz so its +12 dB lands
    // on the 2 kHz tone within 0.1 dB.
    p->prepareToPlay (96000.0, 512);
    const auto tone = sine (2000.0, 96000.0, 48000);
    const auto out = run (*p, {tone, tone}, 512);
    EXPECT_NEAR (rmsDb (out[0], 24000) - rmsDb (tone, 24000), 12.0, 0.1);
}

TEST (EqMonitorStage, MonitorReplacesTheMainOutputWithTheChosenFilter)
{
    struct Case
    {
        const char* name;
        int channels;
        bool soloA, soloB, aLowCut, bHighCut;
        int heard; // -1 the mix as it is, 0 threshold A's filter, 1 threshold B's
    };
    // The monitor plays threshold A's filter when A is soloed and has a cut on, otherwise B's when
    // B is soloed and has one; a solo without any cut leaves the mix as it is.
    const Case cases[] = {
        {"no solo", 2, false, false, true, true, -1},
        {"solo A, A's cuts off", 2, true, false, false, true, -1},
        {"solo A", 2, true, false, true, true, 0},
        {"solo B", 2, false, true, true, true, 1},
        {"both, A's cuts off", 2, true, true, false, true, 1},
        {"both, A's low cut on", 2, true, true, true, true, 0},
        {"mono, solo A", 1, true, false, true, false, 0},
        {"mono, both, A's cuts off", 1, true, true, false, true, 1},
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        const auto input = noise (c.channels, 5000, 9);
        // Detection is kept out of reach: the filter settings below would otherwise move the
        // split between the lanes, whose sum is the input only to within rounding.
        auto plain = makeProcessor (512, 48000.0, c.channels);
        detectNothing (*plain);
        const auto mix = run (*plain, input, 512);

        auto p = makeProcessor (512, 48000.0, c.channels);
        detectNothing (*p);
        setParameter (*p, pidx::TD_EQ_SOLO_A, c.soloA ? 1.0f : 0.0f);
        setParameter (*p, pidx::TD_EQ_SOLO_B, c.soloB ? 1.0f : 0.0f);
        setParameter (*p, pidx::TD_EQ_LOWCUT_A, c.aLowCut ? 1.0f : 0.0f);
        setParameter (*p, pidx::TD_EQ_LOWCUT_FREQ_A, 700.0f);
        setParameter (*p, pidx::TD_EQ_LOWCUT_SLOPE_A, (float)CutSlope::dB36);
        setParameter (*p, pidx::TD_EQ_HIGHCUT_B, c.bHighCut ? 1.0f : 0.0f);
        setParameter (*p, pidx::TD_EQ_HIGHCUT_FREQ_B, 1500.0f);
        const auto out = run (*p, input, 512);

        auto expected = mix;
        if (c.heard >= 0)
            for (int ch = 0; ch < c.channels; ++ch)
            {
                // A fresh filter pair per channel, because filter state carries from sample to
                // sample and each channel must start from rest.
                auto pair = referencePair (*p, c.heard);
                for (auto& x : expected[(size_t)ch])
                    x = filterDetectionSample (pair, x);
            }

        ASSERT_EQ (out.size(), expected.size());
        for (int ch = 0; ch < c.channels; ++ch)
            EXPECT_EQ (out[(size_t)ch], expected[(size_t)ch]) << "channel " << ch;
    }
}

TEST (DetectionFilterStage, TheDetectorHearsEachThresholdThroughItsOwnFilter)
{
    // Kicks and hi-hat-like bursts; lane 1 (hard transients) is on the first extra bus.
    Signal input (2, std::vector<float> (72000, 0.0f));
    juce::Random random (8);
    for (int i = 0; i < 72000; ++i)
    {
        const double t = std::fmod (i / 48000.0, 0.3);
        const float kick = (float)(0.9 * std::exp (-t / 0.05) * std::sin (2.0 * M_PI * 60.0 * t));
        const float hat =
            t > 0.15 ? (float)(0.3 * std::exp (-(t - 0.15) / 0.01)) * (random.nextFloat() - 0.5f) : 0.0f;
        input[0][(size_t)i] = input[1][(size_t)i] = kick + hat + 0.001f * (random.nextFloat() - 0.5f);
    }

    const auto render = [&] (int lowCutThreshold)
    {
        auto p = makeProcessor (512, 48000.0, 2, true);
        if (lowCutThreshold >= 0)
        {
            const auto offset = pidx::kDetectionFilterStride * (size_t)lowCutThreshold;
            setParameter (*p, pidx::TD_EQ_LOWCUT_A + offset, 1.0f);
            // A 2 kHz low cut at 48 dB takes the kick out of the detector's input for that one
            // threshold.
            setParameter (*p, pidx::TD_EQ_LOWCUT_FREQ_A + offset, 2000.0f);
            setParameter (*p, pidx::TD_EQ_LOWCUT_SLOPE_A + offset, (float)CutSlope::dB48);
        }
        return run (*p, input, 512);
    };

    const auto plain = render (-1);
    const auto cutA = render (0);
    const auto cutB = render (1);
    // With the extra buses the output has ten channels; index 2 is the first channel of lane 1's
    // bus.
    ASSERT_EQ (plain.size(), 10u);

    // The main output stays the delayed input; only the split between the lanes changes.
    EXPECT_LT (maxDifference (cutA[0], plain[0]), 1e-6f);
    EXPECT_GT (rmsDb (plain[2], 0), -80.0) << "lane 1 carries the hard transients";
    EXPECT_NE (cutA[2], plain[2]) << "threshold A's filter reaches the detector";
    EXPECT_NE (cutB[2], cutA[2]) << "threshold B has a filter of its own";
}

TEST (FilterStages, NothingIsAllocatedWithEveryFilterRunning)
{
    auto p = makeProcessor (512);
    setAudibleBands (*p);
    for (int lane = 1; lane <= 3; ++lane)
        setParameter (*p, pidx::lane (lane, pidx::LANE_OUT_EQ_ENABLE), 1.0f);
    for (const auto index : {pidx::TD_EQ_LOWCUT_A, pidx::TD_EQ_HIGHCUT_A, pidx::TD_EQ_LOWCUT_B,
                             pidx::TD_EQ_HIGHCUT_B, pidx::TD_EQ_SOLO_A, pidx::TD_EQ_SOLO_B})
        setParameter (*p, index, 1.0f);

    juce::AudioBuffer<float> buffer (2, 1024);
    juce::MidiBuffer midi;
    juce::Random random (4);
    size_t allocations = 0;
    for (int block = 0; block < 200; ++block)
    {
        for (int c = 0; c < 2; ++c)
            for (int i = 0; i < 1024; ++i)
                buffer.setSample (c, i, random.nextFloat() - 0.5f);
        // The slope steps through ten values and band 3 of lane 2 moves up 1 Hz per block, so the
        // filters are redesigned inside the counted calls.
        setParameter (*p, pidx::TD_EQ_LOWCUT_SLOPE_B, (float)(block % 10));
        setParameter (*p, pidx::laneBand (2, 3, pidx::BAND_FREQ), 100.0f + (float)block);
        AllocationCounter counter;
        p->processBlock (buffer, midi);
        allocations += counter.count();
    }
    EXPECT_EQ (allocations, 0u);
}
