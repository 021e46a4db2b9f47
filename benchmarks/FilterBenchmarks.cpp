// Worst case of the detection filters, the EQ monitor and the lane output EQ: every detection and
// monitor cut at "Brickwall", all 24 lane-EQ bands on with the cut bands at "96", stereo, 48 kHz.
#include "dsp/DetectionFilterLevels.h"
#include "dsp/EqMonitor.h"
#include "dsp/LaneOutputEq.h"
#include "dsp/TransientDetector.h"
#include "params/ParameterTable.h"
#include "support/TestSignals.h"

#include <benchmark/benchmark.h>

#include <array>
#include <random>
#include <vector>

namespace
{
constexpr float kRate = 48000.0f;
constexpr int kBlock = 512;
// Chunk length that the detector hands to its detection filters; the loops below step by it.
constexpr int kChunk = TransientDetector::kChunkSize;
// Each loop below calls process with a full kChunk, so a remainder would make the last call reach
// past the end of the 512-sample buffers.
static_assert (kBlock % kChunk == 0, "the detection benchmarks run whole chunks");

// Starts from the defaults. Both detection filters get both cuts on at Brickwall (120 Hz and 9
// kHz) with solo set, and all three lanes get their output EQ on with every band enabled.
std::array<float, pidx::kNumParameters> worstCaseSnapshot()
{
    std::array<float, pidx::kNumParameters> s{};
    for (size_t i = 0; i < s.size(); ++i)
        s[i] = param_defaults[i];

    for (size_t t = 0; t < 2; ++t)
    {
        // Filter B's parameters lie kDetectionFilterStride entries after filter A's, so t = 1
        // writes the same fields for B.
        const size_t o = pidx::kDetectionFilterStride * t;
        s[pidx::TD_EQ_LOWCUT_A + o] = 1.0f;
        s[pidx::TD_EQ_HIGHCUT_A + o] = 1.0f;
        s[pidx::TD_EQ_LOWCUT_FREQ_A + o] = 120.0f;
        s[pidx::TD_EQ_HIGHCUT_FREQ_A + o] = 9000.0f;
        s[pidx::TD_EQ_LOWCUT_SLOPE_A + o] = (float)CutSlope::brickwall;
        s[pidx::TD_EQ_HIGHCUT_SLOPE_A + o] = (float)CutSlope::brickwall;
        s[pidx::TD_EQ_SOLO_A + o] = 1.0f;
    }

    for (int lane = 1; lane <= 3; ++lane)
    {
        s[pidx::lane (lane, pidx::LANE_OUT_EQ_ENABLE)] = 1.0f;
        for (int band = 1; band <= 8; ++band)
        {
            s[pidx::laneBand (lane, band, pidx::BAND_ON)] = 1.0f;
            // Band 1 is a low cut, band 8 a high cut, and bands 2 to 7 are bells.
            s[pidx::laneBand (lane, band, pidx::BAND_TYPE)] = (float)(band == 1   ? EqBandType::lowCut
                                                                      : band == 8 ? EqBandType::highCut
                                                                                  : EqBandType::bell);
            // Octave spacing: band 1 sits at 80 Hz, band 4 at 640 Hz and band 8 at 10240 Hz.
            s[pidx::laneBand (lane, band, pidx::BAND_FREQ)] = 40.0f * (float)(1 << band);
            s[pidx::laneBand (lane, band, pidx::BAND_GAIN)] = 4.0f;
            s[pidx::laneBand (lane, band, pidx::BAND_SLOPE)] = (float)CutSlope::dB96;
        }
    }
    return s;
}

// Each caller passes a different seed, so no two buffers hold the same noise.
std::vector<float> noise (int numSamples, unsigned seed)
{
    return test_signals::uniformNoise (numSamples, -1.0f, 1.0f, seed);
}

/** CPU time per stereo sample frame, as the other benchmarks report it ("ns_per_sample=250s" reads
    250 ns per sample). */
void setTimePerSample (benchmark::State& state)
{
    // With kInvert on a rate, this is CPU seconds·1e9 divided by the 512·iterations frames, in
    // nanoseconds.
    state.counters["ns_per_sample"] =
        benchmark::Counter ((double)state.iterations() * kBlock * 1.0e-9,
                            benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}

void BM_DetectionFiltersBrickwall (benchmark::State& state)
{
    const auto snapshot = worstCaseSnapshot();
    DetectionFilterLevels levels;
    const auto input = noise (kBlock, 1);
    std::vector<float> dA ((size_t)kBlock), dB ((size_t)kBlock);

    for (auto _ : state)
    {
        // As the transient detector runs it: updated once per block, processed chunk by chunk.
        levels.update (snapshot.data(), kRate);
        // Steps 0, kChunk, 2·kChunk … up to 512, writing each chunk's output at the same offset in
        // dA and dB.
        for (int start = 0; start < kBlock; start += kChunk)
            levels.process (input.data() + start, dA.data() + start, dB.data() + start, kChunk);
        benchmark::DoNotOptimize (dA.data());
        benchmark::DoNotOptimize (dB.data());
    }
    setTimePerSample (state);
}

void BM_EqMonitorBrickwallStereo (benchmark::State& state)
{
    const auto snapshot = worstCaseSnapshot();
    EqMonitor monitor;
    const auto left = noise (kBlock, 2), right = noise (kBlock, 3);
    // Working copies that are reset from left and right every iteration, so each block starts from
    // the same noise.
    auto l = left, r = right;
    float* channels[] = {l.data(), r.data()};

    for (auto _ : state)
    {
        l = left;
        r = right;
        monitor.process (snapshot.data(), kRate, channels, 2, kBlock);
        benchmark::DoNotOptimize (l.data());
    }
    setTimePerSample (state);
}

// When the flag is true, processLaneEqStereo runs both channels in one call. When it is false,
// processLaneEq runs once per channel, so the two variants can be compared on identical work.
template <bool bothChannelsAtOnce> void BM_LaneOutputEqAllBands (benchmark::State& state)
{
    const auto snapshot = worstCaseSnapshot();
    LaneOutputEq eqs[3];
    for (auto& eq : eqs)
        setLaneEqSampleRate (eq, kRate);
    const auto left = noise (kBlock, 4), right = noise (kBlock, 5);
    std::vector<float> work[3][2];

    for (auto _ : state)
    {
        for (int lane = 0; lane < 3; ++lane)
        {
            // pidx::lane (lane + 1, 0) is the index where that lane's parameters start. The update
            // runs inside the timed loop, as it does once per block in the pipeline.
            updateLaneEq (eqs[lane], snapshot.data() + pidx::lane (lane + 1, 0));
            // Vector assignment copies 512 samples per channel. The copy is timed and keeps every
            // block on fresh input.
            work[lane][0] = left;
            work[lane][1] = right;
            if (bothChannelsAtOnce)
                processLaneEqStereo (eqs[lane], work[lane][0].data(), work[lane][1].data(), kBlock);
            else
                for (int c = 0; c < 2; ++c)
                    processLaneEq (eqs[lane], c, work[lane][c].data(), kBlock);
        }
        // One buffer is enough here, since every lane writes into work.
        benchmark::DoNotOptimize (work[2][1].data());
    }
    setTimePerSample (state);
}

/** All three together, as one block of the pipeline runs them. */
void BM_AllFilterStagesWorstCase (benchmark::State& state)
{
    const auto snapshot = worstCaseSnapshot();
    DetectionFilterLevels detection;
    EqMonitor monitor;
    LaneOutputEq eqs[3];
    for (auto& eq : eqs)
        setLaneEqSampleRate (eq, kRate);
    const auto left = noise (kBlock, 6), right = noise (kBlock, 7);
    std::vector<float> work[3][2], mono ((size_t)kBlock), dA ((size_t)kBlock), dB ((size_t)kBlock);
    auto outL = left, outR = right;
    float* out[] = {outL.data(), outR.data()};

    for (auto _ : state)
    {
        detection.update (snapshot.data(), kRate);
        // The detection filters take one channel, so the stereo input is averaged to mono first.
        for (int i = 0; i < kBlock; ++i)
            mono[(size_t)i] = 0.5f * (left[(size_t)i] + right[(size_t)i]);
        for (int start = 0; start < kBlock; start += kChunk)
            detection.process (mono.data() + start, dA.data() + start, dB.data() + start, kChunk);

        for (int lane = 0; lane < 3; ++lane)
        {
            updateLaneEq (eqs[lane], snapshot.data() + pidx::lane (lane + 1, 0));
            work[lane][0] = left;
            work[lane][1] = right;
            processLaneEqStereo (eqs[lane], work[lane][0].data(), work[lane][1].data(), kBlock);
        }

        // Reset before the monitor, which runs on out's buffers, so every block it sees is the
        // same input.
        outL = left;
        outR = right;
        monitor.process (snapshot.data(), kRate, out, 2, kBlock);
        benchmark::DoNotOptimize (dA.data());
        benchmark::DoNotOptimize (work[2][1].data());
        benchmark::DoNotOptimize (outL.data());
    }
    setTimePerSample (state);
}
} // namespace

BENCHMARK (BM_DetectionFiltersBrickwall);
BENCHMARK (BM_EqMonitorBrickwallStereo);
// Name gives the two template instances distinct names in the report.
BENCHMARK (BM_LaneOutputEqAllBands<false>)->Name ("BM_LaneOutputEqAllBandsChannelByChannel");
BENCHMARK (BM_LaneOutputEqAllBands<true>)->Name ("BM_LaneOutputEqAllBandsStereo");
BENCHMARK (BM_AllFilterStagesWorstCase);
