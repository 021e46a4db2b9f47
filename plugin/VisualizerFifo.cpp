/*
 * Passes visualizer entries from the audio pipeline to the message thread through preallocated
 * parallel arrays indexed by fifo: push copies entries in, pop drains everything ready into fresh
 * vectors, each copy split in two because a region may wrap past the end of the storage.
 */
#include "plugin/VisualizerFifo.h"

#include <algorithm>

VisualizerFifo::VisualizerFifo()
{
    // Sized once here, so pushing never allocates.
    buffers.assignZeros (kCapacity);
}

int VisualizerFifo::push (const float* samples, const uint8_t* hard, const uint8_t* soft, int numSamples)
{
    if (numSamples <= 0)
        return 0;

    int start1 = 0, size1 = 0, start2 = 0, size2 = 0;
    fifo.prepareToWrite (numSamples, start1, size1, start2, size2);

    const auto copyPiece = [&] (int destination, int source, int count)
    {
        std::copy (samples + source, samples + source + count, buffers.samples.begin() + destination);
        std::copy (hard + source, hard + source + count, buffers.hardFlags.begin() + destination);
        std::copy (soft + source, soft + source + count, buffers.softFlags.begin() + destination);
    };
    copyPiece (start1, 0, size1);
    copyPiece (start2, size1, size2);

    // Fewer slots than requested may be granted; only the first size1 + size2 entries are stored,
    // and that count is returned.
    fifo.finishedWrite (size1 + size2);
    return size1 + size2;
}

void VisualizerFifo::pop (std::vector<float>& samples, std::vector<bool>& hardFlags,
                          std::vector<bool>& softFlags)
{
    const auto ready = fifo.getNumReady();
    // Outputs are resized to the ready count, so an empty fifo leaves them empty rather than
    // untouched.
    samples.assign ((size_t)std::max (ready, 0), 0.0f);
    hardFlags.assign ((size_t)std::max (ready, 0), false);
    softFlags.assign ((size_t)std::max (ready, 0), false);
    if (ready <= 0)
        return;

    int start1 = 0, size1 = 0, start2 = 0, size2 = 0;
    fifo.prepareToRead (ready, start1, size1, start2, size2);

    const auto copyPiece = [&] (int source, int destination, int count)
    {
        for (int i = 0; i < count; ++i)
        {
            samples[(size_t)(destination + i)] = buffers.samples[(size_t)(source + i)];
            hardFlags[(size_t)(destination + i)] = buffers.hardFlags[(size_t)(source + i)] != 0;
            softFlags[(size_t)(destination + i)] = buffers.softFlags[(size_t)(source + i)] != 0;
        }
    };
    copyPiece (start1, 0, size1);
    copyPiece (start2, size1, size2);

    fifo.finishedRead (size1 + size2);
}
