#include "plugin/VisualizerHistory.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace
{
// The ring's entries are written by the audio thread while a reader may copy them; both sides go
// through relaxed atomic accesses to the same 64-bit words, so that a copy the sequence check later
// discards is still not a data race. On the targets we build for these are plain loads and stores.

/** Stores count entries at entries destination … destination + count − 1 of a ring packed
    8 / sizeof (T) entries to a word (entry i at position i % perWord of word i / perWord). Only the
    audio thread stores, so a word it only partly covers is completed from its own last store. */
template <typename T>
void storePackedRelaxed (const T* source, uint64_t* words, int destination, int count) noexcept
{
    constexpr int perWord = (int)(sizeof (uint64_t) / sizeof (T));
    const auto storePart = [&] (int take)
    {
        const auto word = destination / perWord, offset = destination % perWord;
        uint64_t value = 0;
        __atomic_load (words + word, &value, __ATOMIC_RELAXED);
        T entries[(size_t)perWord];
        std::memcpy (entries, &value, sizeof (entries));
        for (int k = 0; k < take; ++k)
            entries[offset + k] = source[k];
        std::memcpy (&value, entries, sizeof (value));
        __atomic_store (words + word, &value, __ATOMIC_RELAXED);
        source += take;
        destination += take;
        count -= take;
    };

    if (destination % perWord != 0 && count > 0)
        storePart (std::min (perWord - destination % perWord, count));
    for (; count >= perWord; count -= perWord, source += perWord, destination += perWord)
    {
        uint64_t value;
        std::memcpy (&value, source, sizeof (value));
        __atomic_store (words + destination / perWord, &value, __ATOMIC_RELAXED);
    }
    if (count > 0)
        storePart (count);
}

template <typename T> int wordsFor (int entries) noexcept
{
    constexpr int perWord = (int)(sizeof (uint64_t) / sizeof (T));
    return (entries + perWord - 1) / perWord;
}

template <typename T> void loadRelaxed (const T* source, T* destination, int count) noexcept
{
    for (int i = 0; i < count; ++i)
        __atomic_load (source + i, destination + i, __ATOMIC_RELAXED);
}
} // namespace

int VisualizerHistory::capacityForSampleRate (double sampleRate)
{
    constexpr double lowest = 4096.0, highest = 768000.0;
    if (!std::isfinite (sampleRate))
        return (int)highest;
    return (int)std::clamp (std::trunc (4.0 * sampleRate), lowest, highest);
}

void VisualizerHistory::setCapacity (int newCapacity)
{
    newCapacity = std::max (newCapacity, 0);
    const std::lock_guard<std::mutex> lock (rebuildMutex);
    if (newCapacity == getCapacity())
        return;

    beginChange();
    ringSamples.assign ((size_t)wordsFor<float> (newCapacity), 0);
    ringHard.assign ((size_t)wordsFor<uint8_t> (newCapacity), 0);
    ringSoft.assign ((size_t)wordsFor<uint8_t> (newCapacity), 0);
    writePosition.store (0, std::memory_order_relaxed);
    validCount.store (0, std::memory_order_relaxed);
    capacity.store (newCapacity, std::memory_order_relaxed);
    endChange();
}

void VisualizerHistory::write (const float* samples, const uint8_t* hard, const uint8_t* soft, int numSamples)
{
    const auto size = getCapacity();
    if (size <= 0 || numSamples <= 0)
        return;

    // A block longer than the ring: only its newest entries can still be shown.
    const auto count = std::min (size, numSamples);
    const auto skip = numSamples - count;
    auto position = getWritePosition();

    beginChange();
    const auto first = std::min (count, size - position);
    const auto copyPiece = [&] (int source, int destination, int length)
    {
        storePackedRelaxed (samples + source, ringSamples.data(), destination, length);
        storePackedRelaxed (hard + source, ringHard.data(), destination, length);
        storePackedRelaxed (soft + source, ringSoft.data(), destination, length);
    };
    copyPiece (skip, position, first);
    copyPiece (skip + first, 0, count - first);

    position = (position + count) % size;
    writePosition.store (position, std::memory_order_relaxed);
    validCount.store (std::min (getValidCount() + count, size), std::memory_order_relaxed);
    endChange();
}

bool VisualizerHistory::readLatest (TransientSampleBuffers& out, int maxEntries) const
{
    out.assignZeros (0);
    const std::lock_guard<std::mutex> lock (rebuildMutex);

    const auto size = getCapacity();
    TransientSampleBuffers copy;
    copy.assignZeros (size);
    std::vector<uint64_t> sampleWords ((size_t)wordsFor<float> (size));
    std::vector<uint64_t> hardWords ((size_t)wordsFor<uint8_t> (size)), softWords (hardWords.size());
    int valid = 0, position = 0;
    bool copied = false;

    for (int attempt = 0; attempt < kReadAttempts; ++attempt)
    {
        const auto before = sequence.load();
        if ((before & 1) != 0)
            continue;

        valid = getValidCount();
        position = getWritePosition();
        if (valid <= 0)
            return false;

        loadRelaxed (ringSamples.data(), sampleWords.data(), (int)sampleWords.size());
        loadRelaxed (ringHard.data(), hardWords.data(), (int)hardWords.size());
        loadRelaxed (ringSoft.data(), softWords.data(), (int)softWords.size());
        copied = true;
        std::atomic_thread_fence (std::memory_order_acquire);
        if (sequence.load() == before)
            break;
    }

    if (!copied || size <= 0)
        return false;
    std::memcpy (copy.samples.data(), sampleWords.data(), (size_t)size * sizeof (float));
    std::memcpy (copy.hardFlags.data(), hardWords.data(), (size_t)size);
    std::memcpy (copy.softFlags.data(), softWords.data(), (size_t)size);

    const auto count = std::min (valid, std::max (maxEntries, 0));
    out.assignZeros (count);
    auto index = (position - count + size) % size;
    for (int i = 0; i < count; ++i)
    {
        out.samples[(size_t)i] = copy.samples[(size_t)index];
        out.hardFlags[(size_t)i] = copy.hardFlags[(size_t)index];
        out.softFlags[(size_t)i] = copy.softFlags[(size_t)index];
        index = index + 1 == size ? 0 : index + 1;
    }
    return count > 0;
}
