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

    float maximum() const { return values[(size_t)(maxQueue[(size_t)maxHead] % size)]; }
    float minimum() const { return values[(size_t)(minQueue[(size_t)minHead] % size)]; }
    double mean() const { return length > 0 ? sum / length : 0.0; }

    std::vector<float> values;
    std::vector<int64_t> maxQueue, minQueue;
    int size = 2;
    int length = 1;
    int64_t count = 0;
    double sum = 0.0;
    int maxHead = 0, maxTail = 0, minHead = 0, minTail = 0;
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
    sum = 0.0;
    maxHead = maxTail = minHead = minTail = 0;
    for (int i = 0; i < length; ++i)
        push (0.0f);
}

inline void SlidingWindow::push (float v)
{
    const int64_t n = count;
    const int64_t o = n - length;
    if (o >= 0)
        sum -= values[(size_t)(o % size)];
    values[(size_t)(n % size)] = v;
    sum += (double)v;

    int t = maxTail;
    while (t != maxHead)
    {
        const int p = (t == 0 ? size : t) - 1;
        if (v >= values[(size_t)(maxQueue[(size_t)p] % size)])
            t = p;
        else
            break;
    }
    maxQueue[(size_t)t] = n;
    maxTail = (t + 1) % size;
    if (maxQueue[(size_t)maxHead] <= o)
        maxHead = (maxHead + 1) % size;

    t = minTail;
    while (t != minHead)
    {
        const int p = (t == 0 ? size : t) - 1;
        if (v <= values[(size_t)(minQueue[(size_t)p] % size)])
            t = p;
        else
            break;
    }
    minQueue[(size_t)t] = n;
    minTail = (t + 1) % size;
    if (minQueue[(size_t)minHead] <= o)
        minHead = (minHead + 1) % size;

    count = n + 1;
}
