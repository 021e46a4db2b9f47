/*
 * Compares the magnitude that LaneEQEditor and VisualEQ report from magnitudeAt with the gain of
 * the filters they mirror, LaneOutputEq and DetectionFilter, measured by running sines through
 * them. Each case writes the parameters into an EqFixture and builds the editor and the filter
 * from the same values and sample rate. expectDrawnMatchesMeasured then walks the probe
 * frequencies and resets the filter before each sine. A last test checks that curves stay finite
 * near and above Nyquist at low rates, and that a corner set near the top is designed below it.
 */
#include "EqTestSupport.h"

#include "dsp/DetectionFilter.h"
#include "dsp/LaneOutputEq.h"
#include "ui/eq/LaneEQEditor.h"
#include "ui/eq/VisualEQ.h"

#include <gtest/gtest.h>

#include <cmath>
#include <complex>
#include <functional>
#include <vector>

// The curves the editors draw against the filters the audio runs through, measured with sines.

namespace
{
using BlockProcess = std::function<void (float*, int)>;

const double kRates[] = {44100.0, 48000.0, 96000.0};
const float kProbes[] = {40.0f, 120.0f, 400.0f, 800.0f, 1000.0f, 1250.0f, 3000.0f, 9000.0f, 18000.0f};

/** The steady-state gain of `process` for a unit sine at f: half a second to settle, then the
    sine's amplitude demodulated over a whole number of periods (at least a quarter second). */
double measuredGain (const BlockProcess& process, double f, double sampleRate)
{
    // At 48 kHz this is 24000 samples of settling before any sample is counted.
    const int settle = (int)(0.5 * sampleRate);
    // Enough whole periods to last at least a quarter second: for f = 40 Hz, ceil(10) = 10
    // periods, which at 48 kHz is a window of 10 · 48000 / 40 = 12000 samples.
    const int periods = (int)std::ceil (0.25 * f);
    const int window = (int)std::lround (periods * sampleRate / f);
    const int total = settle + window;
    std::vector<float> block (512);
    std::complex<double> sum{};
    // The sine's phase is indexed by the absolute sample (start + i), so it runs on unbroken
    // across the 512-sample blocks.
    const double w = juce::MathConstants<double>::twoPi * f / sampleRate;
    for (int start = 0; start < total; start += 512)
    {
        // The last block is shorter when total is not a multiple of 512.
        const int n = std::min (512, total - start);
        for (int i = 0; i < n; ++i)
            block[(size_t)i] = (float)std::sin (w * (start + i));
        process (block.data(), n);
        for (int i = 0; i < n; ++i)
            if (start + i >= settle)
                sum += (double)block[(size_t)i] * std::polar (1.0, -w * (start + i));
    }
    // Correlating a real sine with e^(−iwt) over whole periods recovers half its amplitude, hence
    // the factor 2 and the division by the window length.
    return 2.0 * std::abs (sum) / window;
}

double dB (double m)
{
    // The clamp turns a zero magnitude into −600 dB instead of −infinity, so the comparisons below
    // stay finite.
    return 20.0 * std::log10 (std::max (m, 1.0e-30));
}

/** Checks the drawn curve against the measurement at every probe the DSP can measure (above the
    float noise floor and below the rate's design ceiling). */
void expectDrawnMatchesMeasured (const std::function<double (float)>& drawn, const BlockProcess& process,
                                 double sampleRate, const std::function<void()>& resetDsp)
{
    for (float f : kProbes)
    {
        // At 44.1 kHz the limit is 19845 Hz, so the 18 kHz probe still runs; at all three rates
        // every probe lies below the limit.
        if (f >= 0.45 * sampleRate)
            continue;
        const double expected = drawn (f);
        // Skips points the curve puts below −60 dB, where a measurement with float sines would not
        // match.
        if (dB (expected) < -60.0)
            continue;
        // Clears the filter state left by the previous probe's sine before the next one settles.
        resetDsp();
        const double measured = measuredGain (process, f, sampleRate);
        // The drawn and measured values must agree within 0.5 dB.
        EXPECT_NEAR (dB (expected), dB (measured), 0.5) << "at " << f << " Hz";
    }
}

// One lane-band setup. bandNumber is 1-based, type is written as its integer value, and slope is
// the stored slope index.
struct BandCase
{
    const char* name;
    int bandNumber;
    EqBandType type;
    float gain, q;
    int slope;
};

std::vector<BandCase> laneBandCases()
{
    std::vector<BandCase> cases{{"bell +9 dB", 4, EqBandType::bell, 9.0f, 2.0f, 1},
                                {"bell -12 dB", 4, EqBandType::bell, -12.0f, 0.5f, 1},
                                {"notch", 5, EqBandType::notch, 0.0f, 2.0f, 1},
                                {"low shelf +6 dB", 1, EqBandType::lowShelf, 6.0f, 0.707f, 1},
                                {"high shelf -6 dB", 8, EqBandType::highShelf, -6.0f, 1.2f, 1}};
    // Adds low and high cuts at each slope index from 0 to 9, giving 5 + 20 = 25 cases per rate.
    for (int slope = 0; slope <= 9; ++slope)
    {
        cases.push_back ({"low cut", 1, EqBandType::lowCut, 0.0f, 1.4f, slope});
        cases.push_back ({"high cut", 8, EqBandType::highCut, 0.0f, 1.4f, slope});
    }
    return cases;
}
} // namespace

TEST (DrawnResponse, LaneEqCurveMatchesTheLaneEqForEveryTypeAndSlopeAtEachRate)
{
    for (double rate : kRates)
        for (const auto& c : laneBandCases())
        {
            SCOPED_TRACE (juce::String (c.name) + " slope " + juce::String (c.slope) + " at " +
                          juce::String (rate));
            EqFixture fx;
            const int lane = 2;
            // Only the band under test is on, so the measured response is that band alone.
            for (int k = 1; k <= 8; ++k)
                fx.set (band (lane, k, pidx::BAND_ON), k == c.bandNumber ? 1.0f : 0.0f);
            fx.set (pidx::lane (lane, pidx::LANE_OUT_EQ_ENABLE), 1.0f);
            fx.set (band (lane, c.bandNumber, pidx::BAND_TYPE), (float)(int)c.type);
            fx.set (band (lane, c.bandNumber, pidx::BAND_FREQ), 1000.0f);
            fx.set (band (lane, c.bandNumber, pidx::BAND_GAIN), c.gain);
            fx.set (band (lane, c.bandNumber, pidx::BAND_Q), c.q);
            fx.set (band (lane, c.bandNumber, pidx::BAND_SLOPE), (float)c.slope);

            // The editor takes the lane 0-based, while the parameter helpers above take the lane
            // number itself.
            LaneEQEditor editor (&fx.sm, lane - 1);
            editor.setSize (525, 247);
            editor.setSampleRate ((float)rate);
            // Confirms that the editor read the band's type, so a mismatch below is in the curve
            // and not in the sync.
            ASSERT_EQ (editor.getBand (c.bandNumber - 1).type, c.type);

            // Copies the 55 consecutive parameters from the lane's first row into the array that
            // updateLaneEq reads.
            std::vector<float> laneParams (55);
            for (size_t i = 0; i < laneParams.size(); ++i)
                laneParams[i] = fx.value (pidx::lane (lane, 0) + (ParameterIndex)i);
            LaneOutputEq eq;
            setLaneEqSampleRate (eq, (float)rate);
            updateLaneEq (eq, laneParams.data());

            expectDrawnMatchesMeasured ([&] (float f) { return editor.magnitudeAt (f); },
                                        [&] (float* x, int n) { processLaneEq (eq, 0, x, n); }, rate,
                                        [&] { resetLaneEq (eq); });
        }
}

TEST (DrawnResponse, DetectionCurveMatchesTheDetectionFilterForEverySlopeAtEachRate)
{
    struct Cuts
    {
        bool low, high;
        float lowFreq, highFreq;
    };
    // Low cut only, high cut only, and both at once, each tried at slopes 0 to 9: 30 cases per
    // rate.
    const Cuts pairs[] = {
        {true, false, 300.0f, 12000.0f}, {false, true, 80.0f, 3000.0f}, {true, true, 150.0f, 6000.0f}};

    for (double rate : kRates)
        for (const auto& cuts : pairs)
            for (int slope = 0; slope <= 9; ++slope)
            {
                SCOPED_TRACE ("cuts " + juce::String ((int)cuts.low) + juce::String ((int)cuts.high) +
                              " slope " + juce::String (slope) + " at " + juce::String (rate));
                EqFixture fx;
                fx.set (pidx::TD_EQ_LOWCUT_B, cuts.low ? 1.0f : 0.0f);
                fx.set (pidx::TD_EQ_HIGHCUT_B, cuts.high ? 1.0f : 0.0f);
                fx.set (pidx::TD_EQ_LOWCUT_FREQ_B, cuts.lowFreq);
                fx.set (pidx::TD_EQ_HIGHCUT_FREQ_B, cuts.highFreq);
                fx.set (pidx::TD_EQ_LOWCUT_Q_B, 1.3f);
                fx.set (pidx::TD_EQ_HIGHCUT_Q_B, 0.9f);
                fx.set (pidx::TD_EQ_LOWCUT_SLOPE_B, (float)slope);
                fx.set (pidx::TD_EQ_HIGHCUT_SLOPE_B, (float)slope);

                VisualEQ editor (&fx.sm, VisualEQ::Threshold::B);
                editor.setSize (525, 247);
                editor.setSampleRate ((float)rate);

                // The detection filter reads kDetectionFilterValues consecutive parameters
                // starting at threshold B's low-cut switch.
                float p[kDetectionFilterValues];
                for (int i = 0; i < kDetectionFilterValues; ++i)
                    p[i] = fx.value (pidx::TD_EQ_LOWCUT_B + (ParameterIndex)i);
                DetectionFilter filter;
                updateDetectionFilter (filter, p, (float)rate);

                expectDrawnMatchesMeasured ([&] (float f) { return editor.magnitudeAt (f); },
                                            [&] (float* x, int n) { filterDetectionBlock (filter, x, n); },
                                            rate,
                                            [&]
                                            {
                                                // Both cut sections hold state, so both are reset
                                                // before each probe.
                                                filter.lowCut.reset();
                                                filter.highCut.reset();
                                            });
            }
}

TEST (DrawnResponse, CurvesStayFiniteUpToTheTopOfTheDisplayAtLowRatesAndCornersStopBelowNyquist)
{
    EqFixture fx;
    fx.set (band (1, 8, pidx::BAND_FREQ), 20000.0f);
    fx.set (band (1, 8, pidx::BAND_SLOPE), 9.0f);
    fx.set (band (1, 4, pidx::BAND_ON), 1.0f);
    // A +12 dB bell at 20 kHz lies above Nyquist at 22.05 kHz and close to it at 44.1 kHz.
    fx.set (band (1, 4, pidx::BAND_FREQ), 20000.0f);
    fx.set (band (1, 4, pidx::BAND_GAIN), 12.0f);
    fx.set (pidx::TD_EQ_HIGHCUT_A, 1.0f);
    fx.set (pidx::TD_EQ_HIGHCUT_FREQ_A, 20000.0f);

    LaneEQEditor lane (&fx.sm, 0);
    VisualEQ detection (&fx.sm, VisualEQ::Threshold::A);
    for (float rate : {22050.0f, 44100.0f})
    {
        lane.setSampleRate (rate);
        detection.setSampleRate (rate);
        // Covers 0 Hz, Nyquist itself and points above it: at 22050 Hz the 20 kHz and 24 kHz
        // probes are both beyond 11025 Hz.
        for (float f : {0.0f, 20.0f, 1000.0f, 0.45f * rate, 0.4999f * rate, 0.5f * rate, 20000.0f, 24000.0f})
        {
            EXPECT_TRUE (std::isfinite (lane.magnitudeAt (f))) << f << " Hz at " << rate;
            EXPECT_TRUE (std::isfinite (detection.magnitudeAt (f))) << f << " Hz at " << rate;
        }
    }

    // At 44.1 kHz a corner set at 20 kHz is designed at 0.45 · 44100 = 19845 Hz: −3 dB there for
    // the Butterworth high cut of 12 dB/oct.
    fx.set (pidx::TD_EQ_HIGHCUT_Q_A, 0.707f);
    // The loop left the detection editor at 44.1 kHz, which is the rate the corner check below
    // relies on.
    fx.set (pidx::TD_EQ_HIGHCUT_SLOPE_A, 1.0f);
    // No update pass runs in this test, so the editor is re-read from the parameters directly.
    detection.syncFromParameters();
    EXPECT_NEAR (dB (detection.magnitudeAt (19845.0f)), -3.01, 0.05);
}
