/*
 * Routes the three lane buffers through up to two effects engines and two sidechain compressors
 * for one block, then sums everything into the host output. process writes held gates into the
 * snapshot and notes which lanes send anywhere. It then picks a path: master when the snapshot
 * names a master lane and both engines exist, plain when any lane sends and the main engine
 * exists, none otherwise. sumOutput reads the buffers process filled, so it is called after
 * process with that Result. Every buffer is indexed by WorkBuffer::Index and holds numChannels by
 * numSamples.
 */
#include "plugin/EffectRouting.h"

#include "params/ParameterTable.h"

#include <cmath>

namespace EffectRouting
{
namespace
{
using namespace WorkBuffer;

/** Two channel pointers for an engine call; a mono pipeline passes channel 0 twice. */
struct Pair
{
    // For mono, both pointers alias channel 0, so an engine always gets a two-channel call even
    // when only one channel exists.
    Pair (juce::AudioBuffer<float>& buffer, int numChannels)
    {
        channels[0] = buffer.getWritePointer (0);
        channels[1] = numChannels > 1 ? buffer.getWritePointer (1) : channels[0];
    }

    float* channels[2]{};
};

bool sends (const float* snapshot, int lane, int slot) noexcept
{
    // Treats the send parameter as a switch: on above 0.5.
    return snapshot[pidx::laneSend (lane, slot)] > 0.5f;
}

void clear (juce::AudioBuffer<float>& buffer, int numChannels, int numSamples) noexcept
{
    for (int c = 0; c < numChannels; ++c)
        buffer.clear (c, 0, numSamples);
}

void add (juce::AudioBuffer<float>& dest, const juce::AudioBuffer<float>& source, int numChannels,
          int numSamples) noexcept
{
    for (int c = 0; c < numChannels; ++c)
        dest.addFrom (c, 0, source, c, 0, numSamples);
}

/** Sums the lanes selected by `useLane` into slot inputs `firstInput` … `firstInput` + 2 by their sends
    and runs `engine` into `output`. */
template <typename UseLane>
void runEngine (const Context& context, FxSlotEngine& engine, int firstInput, int output, UseLane useLane,
                int laneMask) noexcept
{
    auto* work = context.workBuffers;
    const int C = context.numChannels, n = context.numSamples;
    for (int slot = 0; slot < 3; ++slot)
    {
        // Each slot input is cleared and then gets every chosen lane that sends to that slot. For
        // example, lanes 1 and 3 sending to slot B give input B = lane 1 + lane 3.
        auto& input = work[firstInput + slot];
        clear (input, C, n);
        for (int lane = 1; lane <= 3; ++lane)
            if (useLane (lane) && sends (context.snapshot->data(), lane, slot))
                add (input, work[firstLane + lane - 1], C, n);
    }
    // Work buffers keep their contents between calls, so the engine output starts each call from
    // silence.
    clear (work[output], C, n);

    Pair a (work[firstInput], C), b (work[firstInput + 1], C), c (work[firstInput + 2], C),
        out (work[output], C);
    // laneMask is passed on unchanged. The callers set bit lane−1 only for lanes that are audible
    // and send.
    engine.process (a.channels, b.channels, c.channels, out.channels, n, context.bpm,
                    context.snapshot->data(), context.triggerFlags, laneMask);
}

void applySettings (SidechainCompressor& compressor, const float* snapshot) noexcept
{
    compressor.applySettings (snapshot[pidx::GLOBAL_SC_RATIO], snapshot[pidx::GLOBAL_SC_ATTACK],
                              snapshot[pidx::GLOBAL_SC_RELEASE]);
}
} // namespace

int masterLaneFromSnapshot (const SanitisedSnapshot& snapshot) noexcept
{
    const float value = snapshot[pidx::GLOBAL_SC_MASTER];
    // Values at or below 0 after rounding mean no master, and values above 3 clamp to 3. For
    // example, 1.4 gives 1, 2.5 gives 3 and −0.6 gives 0.
    const float rounded = std::round (value); // halves away from zero
    return rounded <= 0.0f ? 0 : (rounded >= 3.0f ? 3 : (int)rounded);
}

Result process (const Context& context) noexcept
{
    Result result;
    // Gates go into the snapshot before any send is read, so a held gate changes the routing of
    // this same block.
    if (context.sendGates != nullptr)
        PerformanceGates::applyToSnapshot (*context.snapshot, *context.sendGates);
    const float* snapshot = context.snapshot->data();
    auto* work = context.workBuffers;
    const int C = context.numChannels, n = context.numSamples;

    // anySend is filled before the channel check, so callers learn which lanes send even with no
    // output channels.
    for (int lane = 1; lane <= 3; ++lane)
        result.anySend[(size_t)lane - 1] =
            sends (snapshot, lane, 0) || sends (snapshot, lane, 1) || sends (snapshot, lane, 2);
    const bool anySendAtAll = result.anySend[0] || result.anySend[1] || result.anySend[2];

    // Without an output channel there is nothing to feed, duck or sum.
    if (C <= 0)
        return result;

    // A lane that sends but is not audible still feeds its slot inputs, but it is left out of the
    // mask.
    const auto engineLane = [&] (int lane)
    { return context.audible[(size_t)lane - 1] && result.anySend[(size_t)lane - 1]; };

    const int m = masterLaneFromSnapshot (*context.snapshot);
    // If either engine is missing, routing falls through to the plain path or to none.
    if (m >= 1 && context.mainEngine != nullptr && context.masterEngine != nullptr)
    {
        result.path = Path::master;
        // The master engine takes only lane m, and its mask holds bit m−1 only while that lane is
        // audible.
        result.masterLane = m;
        result.masterHasSend = result.anySend[(size_t)m - 1];

        // The key: the master lane through its own engine, or the lane itself.
        if (result.masterHasSend)
            runEngine (
                context, *context.masterEngine, masterInputs, masterKey, [m] (int lane) { return lane == m; },
                context.audible[(size_t)m - 1] ? 1 << (m - 1) : 0);
        else
            for (int c = 0; c < C; ++c)
                work[masterKey].copyFrom (c, 0, work[firstLane + m - 1], c, 0, n);

        clear (work[masterMainOutput], C, n);
        int mainMask = 0;
        bool othersSend = false;
        // Only non-master lanes feed the main engine here. A sending lane that is not audible
        // still makes the engine run but stays out of mainMask.
        for (int lane = 1; lane <= 3; ++lane)
            if (lane != m && result.anySend[(size_t)lane - 1])
            {
                othersSend = true;
                if (engineLane (lane))
                    mainMask |= 1 << (lane - 1);
            }
        // When no other lane sends, masterMainOutput stays cleared and the first compressor
        // processes silence.
        if (othersSend)
        {
            runEngine (
                context, *context.mainEngine, masterMainInputs, masterMainOutput,
                [m] (int lane) { return lane != m; }, mainMask);
            result.mainEngineRan = true;
        }

        // The first compressor always follows the key, even over a silent main output.
        Pair key (work[masterKey], C), mainOut (work[masterMainOutput], C);
        if (context.firstCompressor != nullptr)
        {
            applySettings (*context.firstCompressor, snapshot);
            // lowestGain comes only from the first compressor. The second compressor's return
            // value is dropped.
            result.lowestGain = context.firstCompressor->process (key.channels, mainOut.channels, C, n);
        }

        // Non-master lanes without a send are summed here and ducked by the second compressor on
        // the same key. Lanes that send are already part of the main output.
        clear (work[dryOthers], C, n);
        for (int lane = 1; lane <= 3; ++lane)
            if (lane != m && !result.anySend[(size_t)lane - 1])
            {
                result.anyDryOthers = true;
                add (work[dryOthers], work[firstLane + lane - 1], C, n);
            }
        // Without a second compressor, the dry others are still summed into the output, just
        // without ducking.
        if (result.anyDryOthers && context.secondCompressor != nullptr)
        {
            Pair dry (work[dryOthers], C);
            applySettings (*context.secondCompressor, snapshot);
            context.secondCompressor->process (key.channels, dry.channels, C, n);
        }
        return result;
    }

    // Every sending lane feeds the main engine, and the mask holds each audible sending lane. For
    // example, lanes 1 and 3 give mask 0b101 = 5.
    if (anySendAtAll && context.mainEngine != nullptr)
    {
        result.path = Path::plain;
        int mask = 0;
        for (int lane = 1; lane <= 3; ++lane)
            if (engineLane (lane))
                mask |= 1 << (lane - 1);
        runEngine (
            context, *context.mainEngine, mainInputs, effectOutput, [] (int) { return true; }, mask);
        result.mainEngineRan = true;
    }
    // With no send or no main engine, the path stays none and only the lane buffers matter to
    // sumOutput.
    return result;
}

void sumOutput (const Context& context, const Result& result, float* const* output) noexcept
{
    auto* work = context.workBuffers;
    const int C = context.numChannels, n = context.numSamples;
    const auto addInto = [&] (const juce::AudioBuffer<float>& source)
    {
        for (int c = 0; c < C; ++c)
            juce::FloatVectorOperations::add (output[c], source.getReadPointer (c), n);
    };
    if (result.path == Path::none)
    {
        // The lanes are copied and then added, so whatever the output held before needs no
        // clearing.
        for (int c = 0; c < C; ++c)
        {
            juce::FloatVectorOperations::copy (output[c], work[firstLane + 0].getReadPointer (c), n);
            juce::FloatVectorOperations::add (output[c], work[firstLane + 1].getReadPointer (c), n);
            juce::FloatVectorOperations::add (output[c], work[firstLane + 2].getReadPointer (c), n);
        }
        return;
    }

    // The other paths add their parts into a cleared output.
    for (int c = 0; c < C; ++c)
        juce::FloatVectorOperations::clear (output[c], n);

    switch (result.path)
    {
    case Path::none:
        break;
    // A lane with a send is heard only through effectOutput. Lanes without one are added dry.
    case Path::plain:
        addInto (work[effectOutput]);
        for (int lane = 0; lane < 3; ++lane)
            if (!result.anySend[(size_t)lane])
                addInto (work[firstLane + lane]);
        break;
    // The master lane is heard only through the key, whether that is its effect output or its dry
    // copy.
    case Path::master:
        addInto (work[masterKey]);
        if (result.mainEngineRan)
            addInto (work[masterMainOutput]);
        if (result.anyDryOthers)
            addInto (work[dryOthers]);
        // effectOutput is rebuilt for the FX Bus from effect parts only: the key when it is an
        // effect output, plus the main engine output. The dry copy and the dry others are left
        // out.
        clear (work[effectOutput], C, n);
        if (result.masterHasSend)
            add (work[effectOutput], work[masterKey], C, n);
        if (result.mainEngineRan)
            add (work[effectOutput], work[masterMainOutput], C, n);
        break;
    }
}
} // namespace EffectRouting
