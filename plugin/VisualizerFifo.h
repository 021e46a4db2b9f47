#pragma once

#include "plugin/TransientSampleBuffers.h"

#include <juce_core/juce_core.h>

/** The lock-free single-producer, single-consumer queue that carries every processed sample and
    its transient flags from the audio thread to the visualizer. All memory is allocated by the
    constructor; a full queue drops the newest entries and never overwrites queued ones. */
class VisualizerFifo
{
public:
    static constexpr int kCapacity = 65536;

    VisualizerFifo();

    /** Producer: appends as many of the numSamples entries as fit (the first ones), keeping one
        slot free. Returns how many were queued. */
    int push (const float* samples, const uint8_t* hard, const uint8_t* soft, int numSamples);

    /** Consumer: moves everything queued when the call starts into the vectors, oldest first. */
    void pop (std::vector<float>& samples, std::vector<bool>& hardFlags, std::vector<bool>& softFlags);

    /** Entries waiting for the consumer. */
    int getNumReady() const noexcept { return fifo.getNumReady(); }

private:
    juce::AbstractFifo fifo{kCapacity};
    TransientSampleBuffers buffers;
};
