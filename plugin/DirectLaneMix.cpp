#include "plugin/PluginProcessor.h"

#include "dsp/DspMath.h"

namespace
{
constexpr int kNumLaneBuses = 3;

/** One channel of the three lanes summed as the full path sums them: each lane is the signal times
    its gain, lane 1 plus lane 2, then plus lane 3. In place. */
void sumLanes (float* samples, const float* gain1, const float* gain2, const float* gain3,
               int numSamples) noexcept
{
    for (int i = 0; i < numSamples; ++i)
    {
        const auto x = samples[i];
        samples[i] = (x * gain1[i] + x * gain2[i]) + x * gain3[i];
    }
}
} // namespace

bool PluginProcessor::lanesReachOutputUnchanged (const BlockContext& ctx) const
{
    // A lane copy is then never read again: no send or sidechain master takes it, no lane bus
    // carries it.
    for (int lane = 1; lane <= 3; ++lane)
        for (int slot = 0; slot < 3; ++slot)
            if (parameterSnapshot[pidx::laneSend (lane, slot)] > 0.5f)
                return false;
    if (EffectRouting::masterLaneFromSnapshot (parameterSnapshot) != 0)
        return false;
    const auto numBuses = getBusCount (false);
    for (int bus = 1; bus <= kNumLaneBuses && bus < numBuses; ++bus)
        if (getChannelCountOfBus (false, bus) > 0)
            return false;

    // And each lane's own stages would leave it as the split made it: no EQ band, full fade, and
    // a gain settled at exactly 1 (a product of the split, never denormal, times 1 is itself).
    for (size_t lane = 0; lane < 3; ++lane)
    {
        if (laneEqHasBandOn (laneOutputEqs[lane]) || laneSplitter.laneFade[lane] != 1.0f)
            return false;
        if (const auto* stage = laneGainStages[lane].get())
        {
            const auto target =
                dspmath::decibelGain (parameterSnapshot[pidx::lane ((int)lane + 1, pidx::LANE_GAIN)]);
            if (target != 1.0f || stage->smoother.current != 1.0f)
                return false;
        }
    }
    return ctx.numChannels <= 2;
}

void PluginProcessor::mixLanesDirectly (const BlockContext& ctx)
{
    // The same products and sums as splitting into lane copies and adding them up, without the
    // copies.
    const auto n = ctx.piece.length;
    float* gains[3] = {laneGainBuffer.getWritePointer (0), laneGainBuffer.getWritePointer (1),
                       laneGainBuffer.getWritePointer (2)};
    laneSplitter.computeGains (hardMask.data(), softMask.data(), maskLength, n, gains);
    for (int c = 0; c < ctx.numChannels; ++c)
        sumLanes (ctx.host[c], gains[0], gains[1], gains[2], n);
    for (auto& stage : laneGainStages)
        if (stage != nullptr)
            stage->fade = 1.0f;
}
