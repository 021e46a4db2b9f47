#pragma once

#include <algorithm>
#include <cstdint>
#include <vector>

/** Running sum, maximum and minimum over the last `length` pushed values, in amortised
    constant time per push (monotonic queues over a ring of `size` = length + 1 slots).
    All storage is reserved up front, so resizing within the reserved capacity never allocates. */
class SlidingWindow
{
public:
    /** Reserves room for windows of up to capacity − 1 values. */
    void reserve (int capacity);

    /** Restarts with `size` slots (at least 2), covering size − 1 values, and fills it with zeros. */
    void reset (int newSize);

    /** Pushes one value; the oldest one leaves once the window is full. */
    void push (float v);

    float maximum() const { return values[(size_t)slotOf (maxQueue[(size_t)maxHead])]; }
    float minimum() const { return values[(size_t)slotOf (minQueue[(size_t)minHead])]; }
    double mean() const { return length > 0 ? sum / length : 0.0; }

    std::vector<float> values;
    std::vector<int64_t> maxQueue, minQueue;
    int size = 2;
    int length = 1;
    int64_t count = 0;
    double sum = 0.0;
    int maxHead = 0, maxTail = 0, minHead = 0, minTail = 0;
    int slot = 0; // count % size, kept without a division per push

private:
    /** The ring slot of pushed value number `index` (one of the last `size`). */
    int slotOf (int64_t index) const noexcept
    {
        const int s = slot - (int)(count - index);
        return s < 0 ? s + size : s;
    }

    static int next (int position, int size) noexcept { return position + 1 == size ? 0 : position + 1; }
};

inline void SlidingWindow::reserve (int capacity)
{
    values.resize ((size_t)capacity, 0.0f);
    maxQueue.resize ((size_t)capacity, 0);
    minQueue.resize ((size_t)capacity, 0);
}

inline void SlidingWindow::reset (int newSize)
{
    size = newSize < 2 ? 2 : newSize;
    if ((size_t)size > values.size())
        reserve (size); // only when the owner reserved too little: never on the audio thread
    length = size - 1;
    std::fill (values.begin(), values.begin() + size, 0.0f);
    count = 0;
    slot = 0;
    sum = 0.0;
    maxHead = maxTail = minHead = minTail = 0;
    for (int i = 0; i < length; ++i)
        push (0.0f);
}

inline void SlidingWindow::push (float v)
{
    const int64_t n = count;
    const int64_t o = n - length;
    // length = size − 1, so the value leaving (number o) sits in the slot after the one written.
    if (o >= 0)
        sum -= values[(size_t)next (slot, size)];
    values[(size_t)slot] = v;
    sum += (double)v;

    int t = maxTail;
    while (t != maxHead)
    {
        const int p = (t == 0 ? size : t) - 1;
        if (v >= values[(size_t)slotOf (maxQueue[(size_t)p])])
            t = p;
        else
            break;
    }
    maxQueue[(size_t)t] = n;
    maxTail = next (t, size);
    if (maxQueue[(size_t)maxHead] <= o)
        maxHead = next (maxHead, size);

    t = minTail;
    while (t != minHead)
    {
        const int p = (t == 0 ? size : t) - 1;
        if (v <= values[(size_t)slotOf (minQueue[(size_t)p])])
            t = p;
        else
            break;
    }
    minQueue[(size_t)t] = n;
    minTail = next (t, size);
    if (minQueue[(size_t)minHead] <= o)
        minHead = next (minHead, size);

    count = n + 1;
    slot = next (slot, size);
}
