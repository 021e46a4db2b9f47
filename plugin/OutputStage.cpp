#include "plugin/PluginProcessor.h"

#include "dsp/DspMath.h"

namespace
{
constexpr int kNumExtraBuses = 4;
} // namespace

void PluginProcessor::sumOutput (juce::AudioBuffer<float>& buffer, const BlockContext& ctx)
{
    // A lane with a send reaches the output only through the effects; the others go direct.
    if (ctx.fxPath != FxPath::none)
        for (int c = 0; c < buffer.getNumChannels(); ++c)
            juce::FloatVectorOperations::clear (buffer.getWritePointer (c) + ctx.piece.start,
                                                ctx.piece.length);

    // No effects: the three lanes; the plain path: the effect output and the lanes without a send;
    // the master path: the key, the ducked effect output and the ducked dry others, and the
    // "FX Bus" content.
    EffectRouting::sumOutput (effectRoutingContext (ctx), ctx.routing, ctx.host);
}

void PluginProcessor::writeExtraBuses (juce::AudioBuffer<float>& buffer, const BlockContext& ctx)
{
    const auto numBuses = getBusCount (false);
    if (numBuses <= 1)
        return;

    // A disabled bus has no channels, so nothing is written for it and the buses after it start
    // right where the enabled ones before them end.
    int firstChannel = getChannelCountOfBus (false, 0);
    for (int bus = 1; bus <= kNumExtraBuses && bus < numBuses; ++bus)
    {
        const auto busChannels = getChannelCountOfBus (false, bus);
        const auto source = bus < kNumExtraBuses
                                ? WorkBuffer::firstLane + bus - 1
                                : (ctx.fxPath != FxPath::none ? WorkBuffer::effectOutput : -1);

        if (source >= 0)
        {
            for (int k = 0; k < std::min (busChannels, ctx.numChannels); ++k)
            {
                const auto channel = firstChannel + k;
                if (channel < buffer.getNumChannels())
                    juce::FloatVectorOperations::copy (buffer.getWritePointer (channel) + ctx.piece.start,
                                                       workBuffers[(size_t)source].getReadPointer (k),
                                                       ctx.piece.length);
            }
        }
        firstChannel += busChannels;
    }
}

void PluginProcessor::applyOutputGainAndMix (const BlockContext& ctx)
{
    const auto n = ctx.piece.length;
    // Every sample here is the result of a sum (so never denormal under the block's flush-to-zero):
    // a gain settled at exactly 1 leaves every bit as it is.
    const auto gain = dspmath::decibelGain (parameterSnapshot[pidx::GLOBAL_OUTPUT_GAIN]);
    if (!(gain == 1.0f && outputGainSmoother->current == 1.0f))
        applySmoothedGain (*outputGainSmoother, ctx.host, n, ctx.numChannels, gain);

    // Linear crossfade with the delayed dry input; the dry part gets no output gain.
    const auto mix = parameterSnapshot[pidx::GLOBAL_MIX] * 0.01f;
    if (mix >= 1.0f)
        return;
    for (int c = 0; c < ctx.numChannels; ++c)
    {
        auto* out = ctx.host[c];
        const auto* dry = ctx.dry[c];
        for (int i = 0; i < n; ++i)
            out[i] = dry[i] + (out[i] - dry[i]) * mix;
    }
}

void PluginProcessor::updateOutputPeaks (float peakL, float peakR, int numChannels)
{
    if (numChannels <= 0)
        peakL = peakR = 0.0f;
    else if (numChannels == 1)
        peakR = peakL;
    outputPeakL.store (peakL, std::memory_order_relaxed);
    outputPeakR.store (peakR, std::memory_order_relaxed);
}
