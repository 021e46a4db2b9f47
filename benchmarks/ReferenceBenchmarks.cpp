// Reference code from Debian, timed in the same binary on the same signal as the pipeline, so that
// every run can state its figures as ratios: absolute times move with the machine, ratios to code
// measured in the same minute much less. ratios.py runs the cases and prints the ratios.
#include "PipelineBench.h"
#include "fx/reverb/ReverbEffect.h"

#include <aubio/aubio.h>
#include <benchmark/benchmark.h>
#include <juce_dsp/juce_dsp.h>

namespace
{
using namespace PipelineBench;

constexpr int kBlock = 512;

/** The pipeline's signal (drums over a pad), in the pipeline's blocks. */
template <typename ProcessOneBlock>
void runOnDrums (benchmark::State& state, ProcessOneBlock&& processOneBlock)
{
    timeBlocks (state, Signal::drumsOverPad (kSampleRate), kBlock, processOneBlock);
}

/** aubio's complex-domain onset detector (1024-point window, 256-sample hop) over the stereo mix:
    the usual reference for finding onsets. The mix is part of the timed work, as in our detector. */
void referenceOnsetDetector (benchmark::State& state)
{
    constexpr uint_t hop = 256;
    aubio_onset_t* onset = new_aubio_onset ("complex", 1024, hop, (uint_t)kSampleRate);
    fvec_t* in = new_fvec (hop);
    fvec_t* out = new_fvec (1);
    smpl_t found = 0;
    runOnDrums (state,
                [&] (juce::AudioBuffer<float>& buffer)
                {
                    const float* left = buffer.getReadPointer (0);
                    const float* right = buffer.getReadPointer (1);
                    for (int start = 0; start < kBlock; start += (int)hop)
                    {
                        for (uint_t i = 0; i < hop; ++i)
                            in->data[i] = 0.5f * (left[start + (int)i] + right[start + (int)i]);
                        aubio_onset_do (onset, in, out);
                        found += out->data[0];
                    }
                });
    benchmark::DoNotOptimize (found);
    del_fvec (out);
    del_fvec (in);
    del_aubio_onset (onset);
}

/** JUCE's own reverb (a Freeverb-style comb and allpass network) at full room size, stereo. */
void referenceReverb (benchmark::State& state)
{
    juce::dsp::Reverb reverb;
    juce::dsp::Reverb::Parameters parameters;
    parameters.roomSize = 1.0f;
    reverb.setParameters (parameters);
    reverb.prepare ({kSampleRate, (juce::uint32)kBlock, 2});
    runOnDrums (state,
                [&] (juce::AudioBuffer<float>& buffer)
                {
                    juce::dsp::AudioBlock<float> block (buffer);
                    reverb.process (juce::dsp::ProcessContextReplacing<float> (block));
                });
}

/** One reverb slot of ours at its most expensive settings (full size with shimmer, long decay,
    predelay), on the same signal as the reference reverb. */
void reverbSlot (benchmark::State& state)
{
    ReverbEffect effect ((float)kSampleRate);
    const FxSlotParams::Reverb params{120.0f, 0.0f, 100.0f, 8000.0f, 70.0f, 100.0f, 60.0f};
    runOnDrums (state,
                [&] (juce::AudioBuffer<float>& buffer)
                {
                    float* left = buffer.getWritePointer (0);
                    float* right = buffer.getWritePointer (1);
                    effect.process (left, right, left, right, kBlock, 120.0, params, false);
                });
}
} // namespace

BENCHMARK (referenceOnsetDetector)->Unit (benchmark::kMicrosecond);
BENCHMARK (referenceReverb)->Unit (benchmark::kMicrosecond);
BENCHMARK (reverbSlot)->Unit (benchmark::kMicrosecond);
