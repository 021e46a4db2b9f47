/*
 * Runs three effect slots on three slot inputs and writes one mixed output, splitting blocks
 * longer than the prepared size into chunks. For each chunk, processChunk reads activity, chaining
 * and parameters from the snapshot. It runs the block effects (pitch, reverb, repeater) over whole
 * work buffers first, rendering any upstream sample-effect slot they need through blockOutput. It
 * then walks the samples, taking each slot's value from a buffer or its EffectBank, and routes A
 * into B and B into C as the flow switches say. Slot outputs that are not chained are combined by
 * pairMix, whose weights persist in mixWeights.
 */
#include "fx/FxSlotEngine.h"

#include "params/ParameterTable.h"

#include <algorithm>
#include <cmath>

namespace
{
constexpr float kSilence = 1.0e-6f;
// Per-sample decay of a silent signal's weight: after 100 silent samples it falls to about half
// (0.993^100 ≈ 0.50).
constexpr float kWeightRelease = 0.993f;

bool isOn (const float* snapshot, ParameterIndex index) noexcept
{
    return snapshot[index] > 0.5f;
}

bool sendsTo (const float* snapshot, int lane, int slot) noexcept
{
    return isOn (snapshot, pidx::laneSend (lane, slot));
}

/** Mixes two stereo signals with weights that hold 1 while their signal sounds and fade once it
    falls silent, so one sounding slot plays at unity and several share the output. */
inline void pairMix (float xl, float xr, float yl, float yr, float& wx, float& wy, float& outL,
                     float& outR) noexcept
{
    // A sounding signal snaps its weight to 1 and a silent one decays it. norm only divides when
    // the weights sum above 1: two sounding signals each get 0.5, while one sounding beside a
    // long-silent one plays at nearly unity. Weights start at 0 after prepare, so a signal that
    // never sounds adds nothing.
    wx = (std::abs (xl) > kSilence || std::abs (xr) > kSilence) ? 1.0f : wx * kWeightRelease;
    wy = (std::abs (yl) > kSilence || std::abs (yr) > kSilence) ? 1.0f : wy * kWeightRelease;
    const float norm = 1.0f / std::max (1.0f, wx + wy);
    outL = (xl * wx + yl * wy) * norm;
    outR = (xr * wx + yr * wy) * norm;
}
} // namespace

/** What one chunk decided: the slot inputs, activity, block-effect kinds and which sample-effect
    slots were already rendered over the chunk. */
struct FxSlotEngine::BlockState
{
    std::array<const float* const*, numSlots> inputs{};
    std::array<FxSlotParams, numSlots> records{};
    std::array<bool, numSlots> active{};
    std::array<BlockKind, numSlots> kind{};
    // Set by blockOutput once a sample-effect slot has been run over the whole chunk into its
    // repeater buffer. Later per-sample reads then take that result instead of running the bank
    // again, which would advance its state twice.
    std::array<bool, numSlots> rendered{};
    std::array<bool, numSlots> pitchRestart{};
    bool flowAB = false;
    bool flowBC = false;

    bool isSampleEffect (int slot) const noexcept
    {
        return active[(size_t)slot] && kind[(size_t)slot] == BlockKind::none;
    }
};

// Builds fresh effect objects and buffers, so all running state is discarded; mixWeights and
// pitchWasActive restart at zero.
void FxSlotEngine::prepare (int newBlockSize, int newNumChannels, float newSampleRate)
{
    laneMask = 7;
    blockSize = std::max (0, newBlockSize);
    numChannels = std::max (0, newNumChannels);
    sampleRate = newSampleRate;
    chans = std::min (numChannels, 2);
    stereo = numChannels >= 2;

    for (auto& params : pitchParams)
    {
        params = {};
        params.dryWet = 50.0f;
    }
    pitchWasActive.fill (false);

    for (auto& bank : banks)
        bank = std::make_unique<EffectBank> (sampleRate);
    mixWeights.fill (0.0f);
    for (auto& repeater : repeaters)
        repeater = std::make_unique<ChopEffect> (numChannels, sampleRate);
    for (int slot = 0; slot < numSlots; ++slot)
    {
        auto& shifter = pitchShifters[(size_t)slot];
        // The shifter is built with this slot's pitchParams entry, which runBlockEffect overwrites
        // before each use.
        shifter = std::make_unique<PitchShifter> (pitchParams[(size_t)slot]);
        shifter->prepare (sampleRate, numChannels);
    }

    const auto size = [this] (WorkBuffer& buffer)
    {
        // At least one channel is sized so the pointers stay valid. In mono, channel 1 aliases
        // channel 0, so writes to either land in the same samples.
        buffer.data.assign ((size_t)(std::max (chans, 1) * blockSize), 0.0f);
        buffer.channels[0] = buffer.data.data();
        buffer.channels[1] = buffer.data.data() + (stereo ? blockSize : 0);
    };
    for (int slot = 0; slot < numSlots; ++slot)
    {
        size (pitchBuffers[(size_t)slot]);
        size (repeaterBuffers[(size_t)slot]);
        size (reverbBuffers[(size_t)slot]);
    }
    chunkFlags.clear();
    // A chunk never exceeds blockSize, so the flag slices made in process fit this capacity.
    chunkFlags.reserve ((size_t)blockSize);
}

void FxSlotEngine::release()
{
    for (auto& bank : banks)
        bank.reset();
    for (auto& repeater : repeaters)
        repeater.reset();
    for (auto& shifter : pitchShifters)
        shifter.reset();
    for (int slot = 0; slot < numSlots; ++slot)
        for (auto* buffer :
             {&pitchBuffers[(size_t)slot], &repeaterBuffers[(size_t)slot], &reverbBuffers[(size_t)slot]})
        {
            buffer->data = {};
            buffer->channels = {};
        }
    chunkFlags = {};
}

void FxSlotEngine::reset()
{
    for (int slot = 0; slot < numSlots; ++slot)
    {
        // resetSlot leaves pitch shifters alone, so they are cleared here separately.
        resetSlot (slot);
        if (auto* shifter = pitchShifters[(size_t)slot].get())
            shifter->clear();
    }
}

void FxSlotEngine::resetSlot (int slot) noexcept
{
    if (auto* bank = banks[(size_t)slot].get())
        bank->reset();
    if (auto* repeater = repeaters[(size_t)slot].get())
        repeater->reset();
}

bool FxSlotEngine::blockHasTrigger (const std::vector<uint8_t>* flags, int n) noexcept
{
    if (flags == nullptr)
        return false;
    const int count = std::min (n, (int)flags->size());
    for (int i = 0; i < count; ++i)
        if ((*flags)[(size_t)i] != 0)
            return true;
    return false;
}

void FxSlotEngine::idleReset (const float* snapshot, int newLaneMask) noexcept
{
    // Only a lane that was on and is now off matters. Going from mask 7 to 5 drops lane 2 and
    // continues; going from 1 to 3 only adds a lane and returns.
    if (newLaneMask == laneMask || (laneMask & ~newLaneMask & 7) == 0)
        return;

    for (int slot = 0; slot < numSlots; ++slot)
    {
        bool anySend = false, anySendInMask = false;
        for (int lane = 1; lane <= 3; ++lane)
        {
            if (!sendsTo (snapshot, lane, slot))
                continue;
            anySend = true;
            anySendInMask = anySendInMask || (newLaneMask & (1 << (lane - 1))) != 0;
        }
        // A slot is reset when lanes send to it but none of them is in the new mask. A slot that
        // also hears a remaining lane, or hears no lane at all, keeps its state. Pitch shifters
        // are untouched here.
        if (anySend && !anySendInMask)
            resetSlot (slot);
    }
}

void FxSlotEngine::setRandomSeed (uint32_t seed) noexcept
{
    for (size_t s = 0; s < banks.size(); ++s)
        if (banks[s] != nullptr)
            banks[s]->grain->setRandomSeed (seed + (uint32_t) s);
}

void FxSlotEngine::process (float* const* inputA, float* const* inputB, float* const* inputC,
                            float* const* output, int numSamples, double bpm, const float* snapshot,
                            const std::vector<uint8_t>* triggerFlags, int newLaneMask)
{
    if (numSamples <= 0 || blockSize <= 0 || snapshot == nullptr)
        return;

    // This runs against the previous mask, so laneMask is updated only afterwards.
    idleReset (snapshot, newLaneMask);
    laneMask = newLaneMask;

    // Without an output channel there is nothing to write, not even channel 0.
    if (chans == 0)
        return;

    for (int offset = 0; offset < numSamples; offset += blockSize)
    {
        // For example, 1000 samples with blockSize 512 run as chunks of 512 and 488.
        const int n = std::min (blockSize, numSamples - offset);
        const int right = stereo ? 1 : 0;
        const float* inA[2] = {inputA[0] + offset, inputA[right] + offset};
        const float* inB[2] = {inputB[0] + offset, inputB[right] + offset};
        const float* inC[2] = {inputC[0] + offset, inputC[right] + offset};
        float* out[2] = {output[0] + offset, output[right] + offset};

        const std::vector<uint8_t>* flags = triggerFlags;
        // The first chunk uses the caller's vector as it is, since its readers bound the length
        // themselves. Later chunks get the slice [offset, offset+n) clamped to the vector's end,
        // which is empty when the flags end before this chunk.
        if (triggerFlags != nullptr && offset > 0)
        {
            const auto size = (int)triggerFlags->size();
            const auto* first = triggerFlags->data() + std::min (offset, size);
            const auto* last = triggerFlags->data() + std::min (offset + n, size);
            chunkFlags.assign (first, last); // within the capacity reserved in prepare
            flags = &chunkFlags;
        }

        processChunk (inA, inB, inC, out, n, bpm, snapshot, flags);
    }
}

void FxSlotEngine::copyChannels (const float* const* in, float* const* out, int n) const noexcept
{
    for (int c = 0; c < chans; ++c)
        if (out[c] != in[c])
            std::copy (in[c], in[c] + n, out[c]);
}

void FxSlotEngine::addChannels (const float* const* a, const float* const* b, float* const* out,
                                int n) const noexcept
{
    for (int c = 0; c < chans; ++c)
        for (int i = 0; i < n; ++i)
            out[c][i] = a[c][i] + b[c][i];
}

// A sample-effect slot also renders its chunk into the repeater buffer. A slot has one kind per
// chunk, so the two uses never overlap.
FxSlotEngine::WorkBuffer& FxSlotEngine::bufferFor (int slot, BlockKind kind) noexcept
{
    switch (kind)
    {
    case BlockKind::pitch:
        return pitchBuffers[(size_t)slot];
    case BlockKind::reverb:
        return reverbBuffers[(size_t)slot];
    case BlockKind::repeater:
    case BlockKind::none:
    default:
        return repeaterBuffers[(size_t)slot];
    }
}

void FxSlotEngine::processSlotBlock (int slot, const FxSlotParams& record, const float* const* in,
                                     float* const* out, int n, double bpm) noexcept
{
    const auto type = record.effectType;
    const bool blockType = type == (int)EffectType::pitch || type == (int)EffectType::reverb ||
                           type == (int)EffectType::repeater;
    // Block types are copied through here because runBlockEffect processes them.
    if (!record.active || blockType)
    {
        copyChannels (in, out, n);
        return;
    }

    auto& bank = *banks[(size_t)slot];
    for (int i = 0; i < n; ++i)
    {
        float left, right;
        bank.processSample (&left, &right, record, in[0][i], stereo ? in[1][i] : in[0][i], bpm);
        out[0][i] = left;
        if (stereo)
            out[1][i] = right;
    }
}

void FxSlotEngine::runBlockEffect (const BlockState& state, int slot, int n, double bpm,
                                   const std::vector<uint8_t>* flags) noexcept
{
    const auto s = (size_t)slot;
    const auto& record = state.records[s];
    // Processes the work buffer in place; the caller has already filled it with the slot's input.
    const auto& channels = bufferFor (slot, state.kind[s]).channels;
    switch (state.kind[s])
    {
    case BlockKind::pitch:
    {
        // The shifter reads its parameters through pitchParams, bound when it was prepared.
        pitchParams[s] = record.pitch;
        auto& shifter = *pitchShifters[s];
        shifter.updateRetrigger (flags, n);
        shifter.process (channels.data(), chans, 0, n);
        break;
    }
    case BlockKind::reverb:
        // In mono both channel pointers name channel 0.
        banks[s]->reverb->process (channels[0], channels[1], channels[0], channels[1], n, bpm, record.reverb,
                                   record.sync);
        break;
    case BlockKind::repeater:
        repeaters[s]->process (channels.data(), n, record.repeater, record.sync, flags, bpm);
        break;
    case BlockKind::none:
    default:
        break;
    }
}

// Returns the slot's output for the whole chunk. A block slot returns its work buffer, which is
// already processed: slot 0 is always handled in pass 1, and the chained pass does slot 1 before
// slot 2. An inactive slot returns its own input. A sample-effect slot is rendered once into its
// repeater buffer, first adding slot 0's output when A feeds B.
const float* const* FxSlotEngine::blockOutput (BlockState& state, int slot, int n, double bpm) noexcept
{
    const auto s = (size_t)slot;
    if (state.active[s] && state.kind[s] != BlockKind::none)
        return bufferFor (slot, state.kind[s]).channels.data();

    if (!state.isSampleEffect (slot))
        return state.inputs[s];

    auto& rendered = repeaterBuffers[s].channels;
    if (!state.rendered[s])
    {
        if (slot == 1 && state.flowAB)
            addChannels (state.inputs[1], blockOutput (state, 0, n, bpm), rendered.data(), n);
        else
            copyChannels (state.inputs[s], rendered.data(), n);
        processSlotBlock (slot, state.records[s], rendered.data(), rendered.data(), n, bpm);
        state.rendered[s] = true;
    }
    return rendered.data();
}

void FxSlotEngine::processChunk (const float* const* inA, const float* const* inB, const float* const* inC,
                                 float* const* out, int n, double bpm, const float* snapshot,
                                 const std::vector<uint8_t>* flags)
{
    BlockState state;
    state.inputs = {inA, inB, inC};
    state.flowAB = isOn (snapshot, pidx::FX_FLOW_FLOW_AB);
    state.flowBC = isOn (snapshot, pidx::FX_FLOW_FLOW_BC);

    // A slot sends when any lane that is enabled in laneMask has its send switch to that slot on.
    std::array<bool, numSlots> sends{};
    for (int slot = 0; slot < numSlots; ++slot)
        for (int lane = 1; lane <= 3; ++lane)
            if ((laneMask & (1 << (lane - 1))) != 0 && sendsTo (snapshot, lane, slot))
                sends[(size_t)slot] = true;

    // Activity passes down the chain. With sends only to A and both flows on, all three slots are
    // active, because C counts B as active even when B only became active through A.
    state.active[0] = sends[0];
    state.active[1] = sends[1] || (state.flowAB && sends[0]);
    state.active[2] = sends[2] || (state.flowBC && state.active[1]);

    if (!state.active[0] && !state.active[1] && !state.active[2])
    {
        // No slot ran, so none was pitch-active: a pitch slot that comes back starts afresh.
        pitchWasActive.fill (false);
        for (int c = 0; c < chans; ++c)
            for (int i = 0; i < n; ++i)
                out[c][i] = inA[c][i] + inB[c][i] + inC[c][i];
        return;
    }

    for (int slot = 0; slot < numSlots; ++slot)
    {
        const auto s = (size_t)slot;
        auto& record = state.records[s];
        record = FxSlotParams::fromSnapshot (snapshot, slot);
        record.active = state.active[s];

        switch (record.effectType)
        {
        case (int)EffectType::pitch:
            state.kind[s] = BlockKind::pitch;
            break;
        case (int)EffectType::reverb:
            state.kind[s] = BlockKind::reverb;
            break;
        case (int)EffectType::repeater:
            state.kind[s] = BlockKind::repeater;
            break;
        default:
            state.kind[s] = BlockKind::none;
            break;
        }
        if (!record.active)
            state.kind[s] = BlockKind::none;
        else
            banks[s]->updateParameters (record);
    }

    for (size_t s = 0; s < (size_t)numSlots; ++s)
    {
        // A shifter is cleared only on the chunk in which its slot becomes an active pitch slot; a
        // slot that stays active keeps its state.
        const bool pitchActive = state.kind[s] == BlockKind::pitch;
        state.pitchRestart[s] = pitchActive && !pitchWasActive[s];
        pitchWasActive[s] = pitchActive;
        if (state.pitchRestart[s])
            pitchShifters[s]->clear();
    }

    // Pass 1: block effects whose input does not depend on another slot.
    const std::array<bool, numSlots> independent{true, !state.flowAB, !state.flowBC};
    // Slot 0 has no upstream slot, so it is always independent; B is independent when A does not
    // feed it, and C when B does not. Within this pass, all pitch slots run before reverbs, and
    // reverbs before repeaters.
    for (auto kind : {BlockKind::pitch, BlockKind::reverb, BlockKind::repeater})
        for (int slot = 0; slot < numSlots; ++slot)
        {
            const auto s = (size_t)slot;
            if (state.kind[s] != kind || !independent[s])
                continue;
            copyChannels (state.inputs[s], bufferFor (slot, kind).channels.data(), n);
            runBlockEffect (state, slot, n, bpm, flags);
        }

    // Passes 2 and 3: chained block effects take their upstream slot's whole block first.
    for (int slot = 1; slot < numSlots; ++slot)
    {
        const auto s = (size_t)slot;
        // The slot's buffer becomes its own input plus the upstream slot's full-chunk output,
        // which blockOutput may render on demand.
        const bool chained = slot == 1 ? state.flowAB : state.flowBC;
        if (!chained || state.kind[s] == BlockKind::none)
            continue;
        auto& buffer = bufferFor (slot, state.kind[s]);
        addChannels (state.inputs[s], blockOutput (state, slot - 1, n, bpm), buffer.channels.data(), n);
        runBlockEffect (state, slot, n, bpm, flags);
    }

    // A block slot reads its work buffer and a rendered sample-effect slot reads its render. Any
    // other slot runs its bank on this sample now, so each slot advances exactly once per sample.
    const auto sampleOf = [&] (int slot, int i, float inLeft, float inRight, float& left, float& right)
    {
        const auto s = (size_t)slot;
        if (state.kind[s] != BlockKind::none)
        {
            const auto& channels = bufferFor (slot, state.kind[s]).channels;
            left = channels[0][i];
            right = channels[1][i];
        }
        else if (state.rendered[s])
        {
            left = repeaterBuffers[s].channels[0][i];
            right = repeaterBuffers[s].channels[1][i];
        }
        else
        {
            banks[s]->processSample (&left, &right, state.records[s], inLeft, inRight, bpm);
            if (!stereo)
                right = left;
        }
    };

    const bool flowAB = state.flowAB, flowBC = state.flowBC;
    // passA covers an idle A that feeds an active B, so A's input reaches B unprocessed. passB
    // covers an idle B that either feeds an active C or receives A, so its input passes on
    // unprocessed.
    const bool passA = flowAB && state.active[1];
    const bool passB = (flowBC && state.active[2]) || flowAB;

    for (int i = 0; i < n; ++i)
    {
        float aL = 0.0f, aR = 0.0f, bL = 0.0f, bR = 0.0f, cL = 0.0f, cR = 0.0f;

        if (state.active[0])
            sampleOf (0, i, inA[0][i], inA[1][i], aL, aR);
        else if (passA)
        {
            aL = inA[0][i];
            aR = inA[1][i];
        }

        float inL = inB[0][i] + (flowAB ? aL : 0.0f);
        float inR = inB[1][i] + (flowAB ? aR : 0.0f);
        if (state.active[1])
            sampleOf (1, i, inL, inR, bL, bR);
        else if (passB)
        {
            bL = inL;
            bR = inR;
        }

        inL = inC[0][i] + (flowBC ? bL : 0.0f);
        inR = inC[1][i] + (flowBC ? bR : 0.0f);
        if (state.active[2])
            sampleOf (2, i, inL, inR, cL, cR);
        else if (flowBC)
        {
            cL = inL;
            cR = inR;
        }

        float left, right;
        // With both flows on, C carries the whole chain and is the sole output. With one flow, the
        // chain's end is mixed with the slot outside it. With no flow, A and B are mixed, and
        // their result is then mixed with C using the second weight pair.
        if (flowAB && flowBC)
        {
            left = cL;
            right = cR;
        }
        else if (flowAB)
            pairMix (bL, bR, cL, cR, mixWeights[0], mixWeights[1], left, right);
        else if (flowBC)
            pairMix (aL, aR, cL, cR, mixWeights[0], mixWeights[1], left, right);
        else
        {
            float pL, pR;
            pairMix (aL, aR, bL, bR, mixWeights[0], mixWeights[1], pL, pR);
            pairMix (pL, pR, cL, cR, mixWeights[2], mixWeights[3], left, right);
        }

        // In mono, out[1] names channel 0, so only channel 0 is written.
        out[0][i] = left;
        if (stereo)
            out[1][i] = right;
    }
}
