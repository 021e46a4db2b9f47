#include "fx/FxSlotEngine.h"

#include <algorithm>

void FxSlotEngine::prepare (int newBlockSize, int newNumChannels, float newSampleRate)
{
    laneMask = 7;
    blockSize = std::max (0, newBlockSize);
    numChannels = std::max (0, newNumChannels);
    sampleRate = newSampleRate;
}

void FxSlotEngine::release() {}

void FxSlotEngine::reset() {}

void FxSlotEngine::process (float* const* inputA, float* const* inputB, float* const* inputC, float* const* output,
                            int numSamples, double, const float*, const std::vector<uint8_t>*, int newLaneMask)
{
    const int n = std::min (numSamples, blockSize);
    if (n <= 0)
        return;
    laneMask = newLaneMask;

    // No effect slot runs yet: the output is the plain sum of the three slot inputs.
    const int chans = std::min (numChannels, 2);
    for (int c = 0; c < chans; ++c)
        for (int i = 0; i < n; ++i)
            output[c][i] = inputA[c][i] + inputB[c][i] + inputC[c][i];
}
