#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

/** Three parallel arrays of visualizer entries: a mono sample with its hard and soft transient
    flags. Entry i of each array belongs together. */
struct TransientSampleBuffers
{
    std::vector<float> samples;
    std::vector<uint8_t> hardFlags;
    std::vector<uint8_t> softFlags;

    /** Sets all three arrays to `size` zero entries. */
    void assignZeros (int size)
    {
        samples.assign ((std::size_t)size, 0.0f);
        hardFlags.assign ((std::size_t)size, 0);
        softFlags.assign ((std::size_t)size, 0);
    }
};
