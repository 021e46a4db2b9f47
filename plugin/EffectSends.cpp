#include "plugin/PluginProcessor.h"

namespace
{
constexpr int kSlotInputA = 12, kEffectOutput = 15;
} // namespace

bool PluginProcessor::isLaneAudible (int lane) const
{
    const auto soloed = [this] (int n) { return parameterSnapshot[pidx::lane (n, pidx::LANE_SOLO)] > 0.5f; };
    const auto anySolo = soloed (1) || soloed (2) || soloed (3);
    // LANE_n_MUTE is an on switch: 1 lets the lane play.
    return parameterSnapshot[pidx::lane (lane, pidx::LANE_MUTE)] > 0.5f && (!anySolo || soloed (lane));
}

void PluginProcessor::runEffectSends (BlockContext& ctx)
{
    const auto n = ctx.piece.length;
    const auto channels = ctx.numChannels;

    // A held performance gate switches its send on for the effects engine as well.
    bool sends[3][3] = {};
    const auto performance = parameterSnapshot[pidx::GLOBAL_PERFORMANCE_MODE] > 0.5f;
    for (int lane = 1; lane <= 3; ++lane)
    {
        for (int slot = 0; slot < 3; ++slot)
        {
            const auto index = pidx::laneSend (lane, slot);
            sends[lane - 1][slot] = parameterSnapshot[index] > 0.5f;
            if (performance &&
                sendGates[(size_t)((lane - 1) * 3 + slot)].load (std::memory_order_relaxed) != 0)
            {
                parameterSnapshot[index] = 1.0f;
                sends[lane - 1][slot] = true;
            }
        }
        ctx.anySend[lane - 1] = sends[lane - 1][0] || sends[lane - 1][1] || sends[lane - 1][2];
    }

    // The sidechain master lane and its ducking are not in the pipeline yet: every lane with a send
    // goes through the main engine.
    sidechainGain.store (1.0f, std::memory_order_relaxed);
    const auto anyLaneSends = ctx.anySend[0] || ctx.anySend[1] || ctx.anySend[2];
    ctx.fxPath = anyLaneSends && mainFxEngine != nullptr ? FxPath::plain : FxPath::none;
    if (ctx.fxPath == FxPath::none || channels <= 0)
        return;

    for (int b = kSlotInputA; b <= kEffectOutput; ++b)
        for (int c = 0; c < channels; ++c)
            juce::FloatVectorOperations::clear (workBuffers[(size_t)b].getWritePointer (c), n);

    int laneMask = 0;
    for (int lane = 0; lane < 3; ++lane)
    {
        for (int slot = 0; slot < 3; ++slot)
            if (sends[lane][slot])
                for (int c = 0; c < channels; ++c)
                    juce::FloatVectorOperations::add (
                        workBuffers[(size_t)(kSlotInputA + slot)].getWritePointer (c),
                        workBuffers[(size_t)lane].getReadPointer (c), n);

        if (ctx.anySend[lane] && isLaneAudible (lane + 1))
            laneMask |= 1 << lane;
    }

    // A mono pipeline hands the same channel twice.
    const auto pointers = [&] (int b, float** out)
    {
        out[0] = workBuffers[(size_t)b].getWritePointer (0);
        out[1] = workBuffers[(size_t)b].getWritePointer (channels > 1 ? 1 : 0);
    };
    float* inA[2];
    float* inB[2];
    float* inC[2];
    float* out[2];
    pointers (kSlotInputA, inA);
    pointers (kSlotInputA + 1, inB);
    pointers (kSlotInputA + 2, inC);
    pointers (kEffectOutput, out);

    mainFxEngine->process (inA, inB, inC, out, n, ctx.bpm, parameterSnapshot, &triggerFlags, laneMask);
}
