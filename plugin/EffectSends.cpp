/*
 * Connects the processor to EffectRouting for each piece of a host block. It builds a Context from
 * the parameter snapshot, work buffers, engines and compressors, then runs the routing. The path
 * and sends are copied into the block context for the output stage. The sidechain gain is
 * published for the interface as the lowest seen across the host block.
 */
#include "plugin/PluginProcessor.h"

bool PluginProcessor::isLaneAudible (int lane) const
{
    return LaneSplitter::isLaneAudible (parameterSnapshot, lane);
}

EffectRouting::Context PluginProcessor::effectRoutingContext (const BlockContext& ctx)
{
    EffectRouting::Context routing;
    routing.snapshot = &parameterSnapshot;
    // The piece's held gates are already in the snapshot (processPiece writes them once).
    routing.sendGates = nullptr;
    routing.workBuffers = workBuffers.data();
    routing.numChannels = ctx.numChannels;
    routing.numSamples = ctx.piece.length;
    // Audibility is read from this piece's snapshot, so each piece routes by the values it was
    // given.
    routing.audible = {isLaneAudible (1), isLaneAudible (2), isLaneAudible (3)};
    routing.bpm = ctx.bpm;
    routing.triggerFlags = &triggerFlags;
    routing.mainEngine = mainFxEngine.get();
    routing.masterEngine = masterLaneFxEngine.get();
    routing.firstCompressor = firstCompressor.get();
    routing.secondCompressor = secondCompressor.get();
    return routing;
}

void PluginProcessor::runEffectSends (BlockContext& ctx)
{
    ctx.routing = EffectRouting::process (effectRoutingContext (ctx));
    ctx.fxPath = ctx.routing.path;
    for (int lane = 0; lane < 3; ++lane)
        ctx.anySend[lane] = ctx.routing.anySend[(size_t)lane];

    // A host block cut into pieces publishes the lowest gain of all its pieces.
    const auto gain = ctx.routing.lowestGain;
    // For example, pieces with gains 0.8 and then 0.5 publish 0.8 and then 0.5. The next host
    // block's first piece starts over.
    sidechainGain.store (ctx.piece.isFirst ? gain
                                           : std::min (gain, sidechainGain.load (std::memory_order_relaxed)),
                         std::memory_order_relaxed);
}
