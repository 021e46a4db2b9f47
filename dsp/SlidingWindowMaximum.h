#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <limits>
#include <vector>

/** Running maximum over the last `length` pushed values, in constant amortised time per push and
    without data-dependent branches: the stream is cut into runs of `length` values; the maximum
    over the last `length` values is that of the tail of the previous run (kept as suffix maxima)
    and of the current run so far (a running maximum). Meant for non-negative values.
    All storage is reserved up front, so resizing within the reserved capacity never allocates. */
class SlidingWindowMaximum
{
public:
    /** Reserves room for windows of up to capacity − 1 values. */
    void reserve (int capacity);

    /** Restarts with `size` slots (at least 2), covering size − 1 values, and fills it with zeros. */
    void reset (int newSize);

    /** Pushes one value; the oldest one leaves once the window is full. */
    void push (float v) noexcept
    {
        values[currentRun + (size_t)filled] = v;
        runMaximum = std::max (runMaximum, v);
        ++count;
        if (++filled == length)
            finishRun();
    }

    /** The largest of the last `length` values. */
    float maximum() const noexcept { return std::max (values[previousRun + (size_t)filled], runMaximum); }

    /** Storage of both runs (two halves of `capacity` values each). */
    std::vector<float> values;
    int size = 2;
    int length = 1;
    int64_t count = 0;

private:
    /** The current run is complete: its suffix maxima replace those of the previous run. */
    void finishRun() noexcept
    {
        float* run = values.data() + currentRun;
        for (int k = length - 2; k >= 0; --k)
            run[k] = std::max (run[k], run[k + 1]);
        std::swap (currentRun, previousRun);
        filled = 0;
        runMaximum = -std::numeric_limits<float>::infinity();
    }

    size_t currentRun = 0;  // where the values of the run being filled start in `values`
    size_t previousRun = 0; // values[previousRun + k] = max of the previous run's values k … length − 1
    int filled = 0;         // values of the current run pushed so far (< length)
    float runMaximum = -std::numeric_limits<float>::infinity();
};

inline void SlidingWindowMaximum::reserve (int capacity)
{
    values.assign (2 * (size_t)std::max (capacity, 2), 0.0f);
    currentRun = 0;
    previousRun = values.size() / 2;
    reset (size);
}

inline void SlidingWindowMaximum::reset (int newSize)
{
    size = newSize < 2 ? 2 : newSize;
    if ((size_t)size > values.size() / 2)
        reserve (size); // only when the owner reserved too little: never on the audio thread
    length = size - 1;
    // A window full of zeros: a previous run of zeros and an empty current run.
    std::fill (values.begin() + (std::ptrdiff_t)previousRun,
               values.begin() + (std::ptrdiff_t)previousRun + length, 0.0f);
    filled = 0;
    runMaximum = -std::numeric_limits<float>::infinity();
    count = length;
}
