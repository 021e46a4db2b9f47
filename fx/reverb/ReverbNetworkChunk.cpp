// The reverb's line network over a chunk of up to 16 samples: the per-sample network, then the
// chunk's line writes and extra output taps.
#include "fx/reverb/ReverbEffect.h"
#include "fx/reverb/ReverbTables.h"
#include "fx/reverb/ReverbVec4.h"

using namespace reverb_tables;

namespace
{
/** An extra output tap inside a line, at a delay that holds through the chunk. */
struct Tap
{
    int start, mask, whole;
    float fraction, gain;

    float read (const float* lines, int clock) const noexcept
    {
        // The guard before each line makes index - 1 the wrapped neighbour.
        const int index = start + ((clock - whole) & mask);
        const float r0 = lines[index];
        const float r1 = lines[index - 1];
        return r0 + (r1 - r0) * fraction;
    }

    /** Adds gain times the tap's reads for the n samples after firstClock to sums, as n calls of
        read with the clock one further each time. */
    void addRun (const float* lines, int firstClock, float* sums, int n) const noexcept
    {
        using namespace reverb_simd;
        const int first = (firstClock + 1 - whole) & mask;
        int k = 0;
        if (first + n - 1 <= mask)
        {
            const float* const at = lines + start + first;
            const Float4 f = Float4::broadcast (fraction), g = Float4::broadcast (gain);
            for (; k + 4 <= n; k += 4)
            {
                const Float4 r0 = loadUnaligned (at + k);
                const Float4 r1 = loadUnaligned (at + k - 1);
                (Float4::load (sums + k) + g * (r0 + (r1 - r0) * f)).store (sums + k);
            }
        }
        for (; k < n; ++k)
            sums[k] += gain * read (lines, firstClock + 1 + k);
    }
};
} // namespace

void ReverbEffect::runNetwork (const float* injection, const float* saturation, float* wetLeft,
                               float* wetRight, int n) noexcept
{
    Tap taps[6];
    bool tapsAfterwards = primed;
    for (int t = 0; t < 6; ++t)
    {
        const auto& tap = t < 3 ? kLeftTaps[t] : kRightTaps[t - 3];
        const float delay = extraTapDelays[(size_t)t];
        const int whole = (int)delay;
        const int mask = lineMasks[(size_t)tap.line];
        taps[t] = {lineStarts[(size_t)tap.line], mask, whole, delay - (float)whole, tap.gain};
        // A tap may wait for the chunk's writes if it never reads a sample the chunk writes after
        // the one it belongs to, neither directly nor around the ring.
        tapsAfterwards = tapsAfterwards && whole >= 1 && whole + n <= mask;
    }

    float* const lines = lineStorage.data();
    const int firstClock = lineClock;
    bool wrapFree = true;
    for (size_t i = 0; i < (size_t)numLines; ++i)
        wrapFree = wrapFree && (firstClock & lineMasks[i]) + n - 1 < lineMasks[i];

    // Every line read reaches at least 24 samples back, so while the taps wait, the chunk's writes
    // can wait too and go out line by line at its end.
    alignas (16) float rows[16][numLines];
    for (int k = 0; k < n && !(tapsAfterwards && wideVectors); ++k)
    {
        const int written = primingCount + k;
        float left = 0.0f;
        float right = 0.0f;
        if (wideVectors)
            readLinesWide (injection[k], written, left, right);
        else
            readLines (injection[k], written, left, right);
        left *= 0.25f;
        right *= 0.25f;

        stepPolarities();
        float* const mixed = tapsAfterwards ? rows[k] : mix.data();
        if (wideVectors)
            mixLinesWide (saturation[k], mixed);
        else
            mixLines (saturation[k], mixed);

        if (tapsAfterwards)
        {
            lineClock = (lineClock + 1) & lineClockMask;
        }
        else
        {
            writeLines (mixed);
            for (int t = 0; t < 3; ++t)
            {
                left += kLeftTaps[t].gain * readLine (kLeftTaps[t].line, extraTapDelays[(size_t)t], written);
                right += kRightTaps[t].gain *
                         readLine (kRightTaps[t].line, extraTapDelays[(size_t)t + 3], written);
            }
        }
        wetLeft[k] = left;
        wetRight[k] = right;
    }
    if (!tapsAfterwards)
        return;
    if (wideVectors)
        runLinesWide (injection, saturation, wetLeft, wetRight, rows, n);

    if (wrapFree)
    {
        // No line wraps within the chunk: each line's k-th sample goes k after its first, four
        // samples of four lines at a time.
        using namespace reverb_simd;
        for (size_t i = 0; i < (size_t)numLines; i += 4)
        {
            float* to[4];
            for (size_t j = 0; j < 4; ++j)
                to[j] = lines + lineStarts[i + j] + (firstClock & lineMasks[i + j]);
            int k = 0;
            for (; k + 4 <= n; k += 4)
            {
                Float4 r0 = Float4::load (&rows[k][i]), r1 = Float4::load (&rows[k + 1][i]);
                Float4 r2 = Float4::load (&rows[k + 2][i]), r3 = Float4::load (&rows[k + 3][i]);
                transpose (r0, r1, r2, r3);
                storeUnaligned (to[0] + k, r0);
                storeUnaligned (to[1] + k, r1);
                storeUnaligned (to[2] + k, r2);
                storeUnaligned (to[3] + k, r3);
            }
            for (; k < n; ++k)
                for (size_t j = 0; j < 4; ++j)
                    to[j][k] = rows[k][i + j];
        }
    }
    else
    {
        lineClock = firstClock;
        for (int k = 0; k < n; ++k)
            writeLines (rows[k]);
    }

    for (int t = 0; t < 3; ++t)
    {
        taps[t].addRun (lines, firstClock, wetLeft, n);
        taps[t + 3].addRun (lines, firstClock, wetRight, n);
    }
}
