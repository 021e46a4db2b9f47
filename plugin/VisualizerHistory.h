#pragma once

#include "plugin/TransientSampleBuffers.h"

#include <atomic>
#include <cstdint>
#include <mutex>
#include <vector>

/** The last few seconds of visualizer entries, so that an editor that opens starts with a filled
    display. The audio thread writes it without waiting; readers detect a torn copy through the
    sequence counter (odd while a write is in progress) and retry. Rebuilding the ring and reading
    it are both off the audio thread and exclude each other, so a reader never copies freed memory. */
class VisualizerHistory
{
public:
    /** Attempts a reader makes before it settles for its last copy. */
    static constexpr int kReadAttempts = 8;

    /** Four seconds of entries at this rate, between 4096 and 768000. */
    static int capacityForSampleRate (double sampleRate);

    /** Rebuilds the ring empty at a new capacity; a call with the current capacity changes
        nothing. Never called on the audio thread. */
    void setCapacity (int newCapacity);

    /** Audio thread: appends numSamples entries; a block longer than the ring keeps its newest
        entries. */
    void write (const float* samples, const uint8_t* hard, const uint8_t* soft, int numSamples);

    /** Reader: the newest min(valid entries, maxEntries) entries, oldest first, in `out`. Returns
        false and leaves `out` empty when the history holds nothing. */
    bool readLatest (TransientSampleBuffers& out, int maxEntries) const;

    int getCapacity() const noexcept { return capacity.load (std::memory_order_relaxed); }
    int getValidCount() const noexcept { return validCount.load (std::memory_order_relaxed); }
    int getWritePosition() const noexcept { return writePosition.load (std::memory_order_relaxed); }
    int getSequence() const noexcept { return sequence.load(); }

    /** Writer side of the sequence protocol, exposed so that a test can hold the history mid-write. */
    void beginChange() noexcept { sequence.fetch_add (1); }
    void endChange() noexcept { sequence.fetch_add (1); }

private:
    /** The ring, packed into 64-bit words: two samples or eight flags to a word (entry i at
        position i % n of word i / n), so that the audio thread stores a word where it would store
        two floats or eight bytes, and readers load the same words. */
    std::vector<uint64_t> ringSamples;
    std::vector<uint64_t> ringHard, ringSoft;
    std::atomic<int> writePosition{0}, validCount{0}, capacity{0};
    std::atomic<int> sequence{0};
    mutable std::mutex rebuildMutex;
};
