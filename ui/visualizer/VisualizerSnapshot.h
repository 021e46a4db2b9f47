#pragma once

#include <cstdint>
#include <vector>

/** The render thread's copy of the visualizer history for one pass. Only the newest part of the
    history that the pass draws is copied: entry i of the vectors is history sample
    `firstIndex` + i, and the history held `length` samples when the copy was taken. */
struct VisualizerSnapshot
{
    std::vector<float> samples;
    std::vector<uint8_t> hardFlags;
    std::vector<uint8_t> softFlags;
    int firstIndex = 0;
    int length = 0;
    int32_t samplesPerPixel = 1;
    int32_t newPixels = 0;
    int32_t height = 0;
    int32_t width = 0;
    /** Whether this pass redraws the whole picture. */
    bool fullRedraw = false;
};
