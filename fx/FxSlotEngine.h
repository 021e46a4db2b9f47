#pragma once

#include "fx/ChopEffect.h"
#include "fx/EffectBank.h"
#include "fx/FxSlotParams.h"
#include "fx/PitchShifter.h"

#include <array>
#include <cstdint>
#include <memory>
#include <vector>

/** Runs the three effect slots A, B and C for one group of lanes, with the chaining A→B and B→C.
    The processor owns two: the main engine and the one that processes the sidechain-master lane
    alone. Sample effects run per sample; pitch, reverb and repeater run over whole blocks in
    per-slot work buffers. */
class FxSlotEngine
{
public:
    static constexpr int numSlots = 3;

    FxSlotEngine() = default;
    ~FxSlotEngine() { release(); }

    /** Sets up a new engine for this block size, channel count and sample rate. */
    void prepare (int blockSize, int numChannels, float sampleRate);

    /** Frees every effect state and buffer. */
    void release();

    /** Clears the running state of all three slots without reallocating; mix weights, lane mask
        and pitch settings stay. */
    void reset();

    /** Seeds the random sources of the three slots' grain effects (slot s gets seed + s), so a
        run can be repeated exactly. */
    void setRandomSeed (uint32_t seed) noexcept;

    /** One block: slot inputs and output are arrays of two channel pointers (the same pointer twice
        for mono); `triggerFlags` may be null or shorter than the block; `laneMask` bit n−1 = lane n
        feeds this engine. A block longer than the prepared size is processed in chunks. */
    void process (float* const* inputA, float* const* inputB, float* const* inputC, float* const* output,
                  int numSamples, double bpm, const float* snapshot, const std::vector<uint8_t>* triggerFlags,
                  int laneMask);

    int getBlockSize() const noexcept { return blockSize; }
    int getNumChannels() const noexcept { return numChannels; }

    /** Whether any of the first min(n, size) flags is set; false for a null vector. */
    static bool blockHasTrigger (const std::vector<uint8_t>* flags, int n) noexcept;

private:
    enum class BlockKind
    {
        none,
        pitch,
        reverb,
        repeater
    };

    /** A per-slot work buffer of up to two channels; in mono both pointers name channel 0. */
    struct WorkBuffer
    {
        std::vector<float> data;
        std::array<float*, 2> channels{};
    };

    struct BlockState;

    void processChunk (const float* const* inA, const float* const* inB, const float* const* inC,
                       float* const* out, int n, double bpm, const float* snapshot,
                       const std::vector<uint8_t>* flags);
    void idleReset (const float* snapshot, int newLaneMask) noexcept;
    void resetSlot (int slot) noexcept;
    void processSlotBlock (int slot, const FxSlotParams& record, const float* const* in, float* const* out,
                           int n, double bpm) noexcept;
    void runBlockEffect (const BlockState& state, int slot, int n, double bpm,
                         const std::vector<uint8_t>* flags) noexcept;
    const float* const* blockOutput (BlockState& state, int slot, int n, double bpm) noexcept;
    WorkBuffer& bufferFor (int slot, BlockKind kind) noexcept;
    void copyChannels (const float* const* in, float* const* out, int n) const noexcept;
    void addChannels (const float* const* a, const float* const* b, float* const* out, int n) const noexcept;

    int32_t laneMask = 7;
    float sampleRate = 44100.0f;
    int numChannels = 0;
    int blockSize = 0;
    int chans = 0;
    bool stereo = false;

    std::array<std::unique_ptr<EffectBank>, numSlots> banks;
    std::array<float, 4> mixWeights{};
    std::array<std::unique_ptr<ChopEffect>, numSlots> repeaters;
    std::array<FxSlotParams::Pitch, numSlots> pitchParams{};
    std::array<std::unique_ptr<PitchShifter>, numSlots> pitchShifters;
    std::array<WorkBuffer, numSlots> pitchBuffers, repeaterBuffers, reverbBuffers;
    std::array<bool, numSlots> pitchWasActive{};
    std::vector<uint8_t> chunkFlags;
};
