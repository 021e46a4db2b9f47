#pragma once

#include <cstdint>
#include <vector>

/** Runs the three effect slots A, B and C for one group of lanes. The processor owns two: the main
    engine and the one that processes the sidechain-master lane alone. */
class FxSlotEngine
{
public:
    FxSlotEngine() = default;
    ~FxSlotEngine() { release(); }

    /** Sets up a new engine for this block size, channel count and sample rate. */
    void prepare (int blockSize, int numChannels, float sampleRate);

    /** Frees every effect state and buffer. */
    void release();

    /** Clears the running state of all three slots without reallocating. */
    void reset();

    /** One block: slot inputs and output are arrays of two channel pointers (the same pointer twice
        for mono); `triggerFlags` may be null; `laneMask` bit n−1 = lane n feeds this engine. */
    void process (float* const* inputA, float* const* inputB, float* const* inputC, float* const* output,
                  int numSamples, double bpm, const float* snapshot, const std::vector<uint8_t>* triggerFlags,
                  int laneMask);

    int getBlockSize() const noexcept { return blockSize; }
    int getNumChannels() const noexcept { return numChannels; }

private:
    int laneMask = 7;
    float sampleRate = 44100.0f;
    int numChannels = 0;
    int blockSize = 0;
};
