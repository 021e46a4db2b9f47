// The reverb's 16-line network for one sample, four lines side by side: the path of processors
// without AVX2 (ReverbNetworkWide.cpp runs eight). Every operation is the scalar one of a line at a
// time, lane by lane and in the same order, so the result is the same bit for bit.
#include "fx/reverb/ReverbEffect.h"
#include "fx/reverb/ReverbTables.h"
#include "fx/reverb/ReverbVec4.h"

#include <cmath>

using namespace reverb_tables;

void ReverbEffect::readLines (float injection, int written, float& left, float& right) noexcept
{
    using namespace reverb_simd;
    const Float4 smoothing = Float4::broadcast (modulationSmoothing);
    const Float4 shortest = Float4::broadcast (24.0f);
    const Float4 injected = Float4::broadcast (injection);
    const Int4 clock = Int4::broadcast (lineClock);
    const float* lines = lineStorage.data();
    alignas (16) int32_t at[4];
    Float4 read[4];
    for (int g = 0; g < numLines; g += 4)
    {
        Float4 offset = Float4::load (&modulationOffsets[(size_t)g]);
        offset = offset + (Float4::load (&modulationTargets[(size_t)g]) - offset) * smoothing;
        offset.store (&modulationOffsets[(size_t)g]);

        const Float4 length = Float4::load (&nominalLengths[(size_t)g]) + offset;
        const Float4 delay = max (min (Float4::load (&lineLimits[(size_t)g]), length), shortest);
        const Int4 n = truncate (delay);
        const Float4 f = delay - toFloat (n);
        (((clock - n) & Int4::load (&lineMasks[(size_t)g])) + Int4::load (&lineStarts[(size_t)g])).store (at);
        Float4 second, first;
        loadNeighbours (lines, at, second, first);
        Float4 out = first + (second - first) * f;
        if (!primed)
            out = select (greater (delay + Float4::broadcast (2.0f), Float4::broadcast ((float)written)),
                          Float4::broadcast (0.0f), out);
        read[g / 4] = out;
        (out + Float4::load (&kInjectionWeights[g]) * injected).store (&mix[(size_t)g]);
    }
    // The output sums in the order the eight-line path adds its two halves.
    Float4 sides[2];
    for (int side = 0; side < 2; ++side)
    {
        const float* const signs = kOutputSigns[side];
        const Float4 low = read[0] * Float4::load (signs) + read[2] * Float4::load (signs + 8);
        const Float4 high = read[1] * Float4::load (signs + 4) + read[3] * Float4::load (signs + 12);
        sides[side] = low + high;
    }
    left = sumLanes (sides[0]);
    right = sumLanes (sides[1]);
}

void ReverbEffect::wrapAllpassPhases() noexcept
{
    // The phases start in [0, 2π) and each step adds less than 2π and wraps once, so they never
    // leave it; the scalar wrap is kept for a phase that ever did.
    using namespace reverb_simd;
    const Float4 zero = Float4::broadcast (0.0f), twoPi = Float4::broadcast (kTwoPi);
    bool outOfRange = false;
    for (size_t g = 0; g < (size_t)numLines; g += 4)
        outOfRange = outOfRange || outside (Float4::load (&allpassPhases[g]), zero, twoPi).any();
    if (!outOfRange)
        return;
    for (auto& phase : allpassPhases)
        wrapPhase (phase);
}

void ReverbEffect::mixLines (float saturation, float* mixed) noexcept
{
    using namespace reverb_simd;
    Float4 v[4];
    for (int g = 0; g < 4; ++g)
    {
        const Float4 x = Float4::load (&mix[(size_t)(4 * g)]) * Float4::load (&polarities[(size_t)(4 * g)]);
        // Fast Walsh-Hadamard transform, natural order: spans 1 and 2 inside each group of four,
        // then spans 4 and 8 across the groups.
        v[g] = butterflyHalves (butterflyPairs (x));
    }
    for (int g = 0; g < 4; g += 2)
    {
        const Float4 a = v[g], b = v[g + 1];
        v[g] = a + b;
        v[g + 1] = a - b;
    }
    for (int g = 0; g < 2; ++g)
    {
        const Float4 a = v[g], b = v[g + 2];
        v[g] = a + b;
        v[g + 2] = a - b;
    }

    const Float4 pi = Float4::broadcast (kPi), twoPi = Float4::broadcast (kTwoPi);
    const Float4 sinDenominator = Float4::broadcast (5.0f * kPi * kPi);
    const Float4 phaseIncrement = Float4::broadcast (allpassPhaseIncrement);
    const Float4 allpassGain = Float4::broadcast (0.6f);
    const Float4 unit = Float4::broadcast (1.0f), minusUnit = Float4::broadcast (-1.0f);
    const Int4 one = Int4::broadcast (1);
    float* const allpassRing = allpassStorage.data();
    float* const allpassRow = allpassRing + (allpassClock + 1) * numLines;
    alignas (16) int32_t at[4];
    for (int g = 0; g < 4; ++g)
    {
        const size_t o = (size_t)(4 * g);
        // Output row i uses Hadamard row i with its two lowest bits exchanged.
        const Float4 x = Float4::broadcast (0.25f) * swapMiddle (v[g]);

        const Float4 previousInput = Float4::load (&highPassInput[o]);
        const Float4 previousOutput = Float4::load (&highPassOutput[o]);
        const Float4 h = Float4::load (&highPassA0[o]) * x + Float4::load (&highPassA1[o]) * previousInput +
                         Float4::load (&highPassB1[o]) * previousOutput;
        x.store (&highPassInput[o]);
        h.store (&highPassOutput[o]);

        const Float4 state1 = h + (Float4::load (&decayState1[o]) - h) * Float4::load (&decayPole[o]);
        state1.store (&decayState1[o]);
        const Float4 gs = Float4::load (&decayGain[o]) * state1;
        const Float4 state2 = gs + (Float4::load (&decayState2[o]) - gs) * Float4::load (&dampingPole[o]);
        state2.store (&decayState2[o]);

        // Bhaskara sine of the allpass phases, as fastSin.
        Float4 phase = Float4::load (&allpassPhases[o]);
        const Mask4 secondHalf = greater (phase, pi);
        const Float4 folded = phase - keepWhere (secondHalf, pi);
        const Float4 scale = negateWhere (secondHalf, Float4::broadcast (16.0f));
        const Float4 p = folded * (pi - folded);
        const Float4 modulation =
            Float4::broadcast (3.0f) * (scale * p / (sinDenominator - Float4::broadcast (4.0f) * p));
        phase = phase + phaseIncrement;
        phase = phase - keepWhere (greaterOrEqual (phase, twoPi), twoPi);
        phase.store (&allpassPhases[o]);

        // Modulated allpass: delay limited to 1 … length + 3, linearly interpolated.
        const Float4 length = Float4::load (&allpassLengths[o]);
        const Float4 d = max (min (length + Float4::broadcast (3.0f), length + modulation), unit);
        const Int4 n = truncate (d);
        const Float4 f = d - toFloat (n);
        // Row r of the shared allpass ring is stored at row r + 1, after the guard row.
        const Int4 row = (Int4::broadcast (allpassClock) - n) & Int4::broadcast (allpassRowMask);
        (times16 (row + one) + Int4::load (&kLaneNumbers[o])).store (at);
        alignas (16) float r0[4], r1[4];
        for (int k = 0; k < 4; ++k)
        {
            r0[k] = allpassRing[at[k]];
            r1[k] = allpassRing[at[k] - numLines];
        }
        const Float4 first = Float4::load (r0);
        const Float4 y = first + (Float4::load (r1) - first) * f;
        const Float4 w = state2 - allpassGain * y;
        storeUnaligned (allpassRow + o, w);
        if (allpassClock == allpassRowMask)
            storeUnaligned (allpassRing + o, w);
        Float4 a = allpassGain * w + y;

        if (saturation >= 0.001f)
        {
            const Float4 cubic = a - a * a * a * Float4::broadcast (1.0f / 3.0f);
            const Float4 clipped =
                select (greater (a, unit), unit, select (less (a, minusUnit), minusUnit, cubic));
            a = a + (clipped - a) * Float4::broadcast (saturation);
        }
        a.store (mixed + o);
    }
    allpassClock = (allpassClock + 1) & allpassRowMask;
}

void ReverbEffect::writeLines (const float* mixed) noexcept
{
    using namespace reverb_simd;
    float* const lines = lineStorage.data();
    alignas (16) int32_t at[4];
    for (size_t o = 0; o < (size_t)numLines; o += 4)
    {
        (Int4::broadcast (lineClock) & Int4::load (&lineMasks[o])).store (at);
        for (size_t k = 0; k < 4; ++k)
            lines[lineStarts[o + k] + at[k]] = mixed[o + k];
        // A line's last sample is also kept in its guard, just before its first.
        if (equal (Int4::load (at), Int4::load (&lineMasks[o])).any())
            for (size_t k = 0; k < 4; ++k)
                if (at[k] == lineMasks[o + k])
                    lines[lineStarts[o + k] - 1] = mixed[o + k];
    }
    lineClock = (lineClock + 1) & lineClockMask;
}
