// The reverb's 16-line network for one sample, eight lines side by side, for processors with AVX2.
// Each operation is the one of the four-line path, lane by lane and in the same order (no fused
// multiply-add: the functions are compiled for AVX2 alone), so both paths give the same result.
#include "fx/reverb/ReverbEffect.h"
#include "fx/reverb/ReverbTables.h"

#if (defined(__x86_64__) || defined(__i386__)) && (defined(__GNUC__) || defined(__clang__))
// Set only for x86 builds with GCC or clang, whose target attribute, AVX2 intrinsics and
// CPU-feature builtins the functions below use.
#define VORTELL_REVERB_WIDE 1
#include <immintrin.h>
#else
// On any other target the wide entry points further down pass straight to the four-line functions
// or do nothing, and wideVectorsSupported reports false.
#define VORTELL_REVERB_WIDE 0
#endif

using namespace reverb_tables;

#if VORTELL_REVERB_WIDE
// Lets single functions use AVX2 while the rest of the build keeps its baseline instruction set,
// so they may only run once wideVectorsSupported has returned true.
#define VORTELL_WIDE __attribute__ ((target ("avx2")))
// GCC's vectoriser turns the one-by-one ring reads below into gathers, which are slower here;
// clang leaves them alone and has no such switch.
#if defined(__clang__)
#define VORTELL_SCALAR_LOOPS
#else
// Turns the tree vectoriser off for the marked function alone.
#define VORTELL_SCALAR_LOOPS __attribute__ ((optimize ("no-tree-vectorize")))
#endif

namespace
{
/** Eight floats, aligned or not: the object need not be placed on a 32-byte boundary. */
VORTELL_WIDE inline __m256 load8 (const float* p) noexcept
{
    // An unaligned load, so callers may pass any float address, such as &mix[g] or a row of a
    // stack array.
    return _mm256_loadu_ps (p);
}
VORTELL_WIDE inline __m256 splat (float x) noexcept
{
    return _mm256_set1_ps (x);
}
/** m ? a : b per lane. */
VORTELL_WIDE inline __m256 select8 (__m256 m, __m256 a, __m256 b) noexcept
{
    // Each lane of m comes from a compare and is all ones or all zeros, so the bitwise blend picks
    // a whole float from a or b.
    return _mm256_or_ps (_mm256_and_ps (m, a), _mm256_andnot_ps (m, b));
}
/** Adds x to the vector of its partners at `span`, negating the partner in the lanes given by
    `negated`: the butterflies of a Walsh-Hadamard transform, as the four-line path does them. */
VORTELL_WIDE inline __m256 butterflyPairs8 (__m256 x) noexcept
{
    // Per 128-bit half, a is (x0, x0, x2, x2) and b is (x1, x1, x3, x3); flipping the sign bit of
    // the odd lanes gives (x0 + x1, x0 - x1, x2 + x3, x2 - x3).
    const __m256 a = _mm256_shuffle_ps (x, x, _MM_SHUFFLE (2, 2, 0, 0));
    const __m256 b = _mm256_shuffle_ps (x, x, _MM_SHUFFLE (3, 3, 1, 1));
    const __m256 signs = _mm256_castsi256_ps (
        _mm256_set_epi32 ((int)0x80000000, 0, (int)0x80000000, 0, (int)0x80000000, 0, (int)0x80000000, 0));
    return _mm256_add_ps (a, _mm256_xor_ps (b, signs));
}
VORTELL_WIDE inline __m256 butterflyHalves8 (__m256 x) noexcept
{
    // Per half, a is (x0, x1, x0, x1) and b is (x2, x3, x2, x3); the sign bits of lanes 2 and 3
    // give (x0 + x2, x1 + x3, x0 - x2, x1 - x3).
    const __m256 a = _mm256_shuffle_ps (x, x, _MM_SHUFFLE (1, 0, 1, 0));
    const __m256 b = _mm256_shuffle_ps (x, x, _MM_SHUFFLE (3, 2, 3, 2));
    const __m256 signs = _mm256_castsi256_ps (
        _mm256_set_epi32 ((int)0x80000000, (int)0x80000000, 0, 0, (int)0x80000000, (int)0x80000000, 0, 0));
    return _mm256_add_ps (a, _mm256_xor_ps (b, signs));
}
/** (g0 + g1, g0 - g1) for the two groups of four lanes g0, g1. */
VORTELL_WIDE inline __m256 butterflyGroups8 (__m256 x) noexcept
{
    // Control 0x00 copies the lower half into both halves and 0x11 copies the upper one; negating
    // the upper four lanes of b then gives the sum and the difference.
    const __m256 a = _mm256_permute2f128_ps (x, x, 0x00);
    const __m256 b = _mm256_permute2f128_ps (x, x, 0x11);
    const __m256 signs = _mm256_castsi256_ps (
        _mm256_set_epi32 ((int)0x80000000, (int)0x80000000, (int)0x80000000, (int)0x80000000, 0, 0, 0, 0));
    return _mm256_add_ps (a, _mm256_xor_ps (b, signs));
}
/** (x0 + x2) + (x1 + x3) of the lower plus upper half, as sumLanes of the four-line path. */
VORTELL_WIDE inline float sumHalves (__m256 x) noexcept
{
    // The additions keep a fixed order: t_i = x_i + x_(i+4), then (t0 + t2) + (t1 + t3), so
    // rounding matches a sum done in that same order.
    const __m128 t = _mm_add_ps (_mm256_castps256_ps128 (x), _mm256_extractf128_ps (x, 1));
    const __m128 h = _mm_add_ps (t, _mm_movehl_ps (t, t));
    return _mm_cvtss_f32 (_mm_add_ss (h, _mm_shuffle_ps (h, h, _MM_SHUFFLE (1, 1, 1, 1))));
}
} // namespace

bool ReverbEffect::wideVectorsSupported() noexcept
{
    // Readies the CPU feature data before the query, which matters if this runs before static
    // initialisation has done so.
    __builtin_cpu_init();
    return __builtin_cpu_supports ("avx2") != 0;
}

// Reads each line at its smoothed, modulated delay, eight lines per pass, stores each read plus
// its share of the injection into mix, and signs and sums the 16 reads into left and right, which
// the caller scales afterwards.
VORTELL_WIDE void ReverbEffect::readLinesWide (float injection, int written, float& left,
                                               float& right) noexcept
{
    const __m256 smoothing = splat (modulationSmoothing);
    const __m256 shortest = splat (24.0f);
    const __m256 injected = splat (injection);
    const __m256i clock = _mm256_set1_epi32 (lineClock);
    const float* lines = lineStorage.data();
    __m256 read[2];
    for (int g = 0; g < numLines; g += 8)
    {
        // One step of a one-pole glide, offset += (target - offset) * smoothing, stored back so
        // that every call moves each line's offset one sample further.
        __m256 offset = load8 (&modulationOffsets[(size_t)g]);
        offset = _mm256_add_ps (
            offset, _mm256_mul_ps (_mm256_sub_ps (load8 (&modulationTargets[(size_t)g]), offset), smoothing));
        _mm256_storeu_ps (&modulationOffsets[(size_t)g], offset);

        const __m256 length = _mm256_add_ps (load8 (&nominalLengths[(size_t)g]), offset);
        // Keeps each delay within the line's limit and at least 24 samples; that lower bound is
        // the reach the chunked path relies on when it defers writes.
        const __m256 delay = _mm256_max_ps (_mm256_min_ps (load8 (&lineLimits[(size_t)g]), length), shortest);
        // Delays are positive, so truncation is the floor: a delay of 100.25 gives n = 100 and f =
        // 0.25.
        const __m256i n = _mm256_cvttps_epi32 (delay);
        const __m256 f = _mm256_sub_ps (delay, _mm256_cvtepi32_ps (n));
        // The mask wraps the index inside the line's ring: with clock 5, n 100 and mask 1023, (5 -
        // 100) & 1023 is 929, added to the line's start.
        const __m256i at =
            _mm256_add_epi32 (_mm256_and_si256 (_mm256_sub_epi32 (clock, n),
                                                _mm256_loadu_si256 ((const __m256i*)(const void*)&lineMasks[(size_t)g])),
                              _mm256_loadu_si256 ((const __m256i*)(const void*)&lineStarts[(size_t)g]));
        const __m256 first = _mm256_i32gather_ps (lines, at, 4);
        // Every line is preceded by its guard sample, so at - 1 stays inside the storage.
        const __m256 second = _mm256_i32gather_ps (lines, _mm256_sub_epi32 (at, _mm256_set1_epi32 (1)), 4);
        // The sample at at - 1 was written one clock earlier, so this interpolates toward delay n
        // + 1 and reads the line at n + f samples.
        __m256 out = _mm256_add_ps (first, _mm256_mul_ps (_mm256_sub_ps (second, first), f));
        // Before priming, lanes whose delay plus 2 exceeds the number of samples written so far
        // read 0 rather than whatever the ring still holds.
        if (!primed)
            out = select8 (
                _mm256_cmp_ps (_mm256_add_ps (delay, splat (2.0f)), splat ((float)written), _CMP_GT_OQ),
                splat (0.0f), out);
        // Two groups of eight lines, so read[0] and read[1] hold all 16 lines.
        read[g / 8] = out;
        _mm256_storeu_ps (&mix[(size_t)g],
                          _mm256_add_ps (out, _mm256_mul_ps (load8 (&kInjectionWeights[g]), injected)));
    }
    // Each output side weights all 16 reads by its own sign row and adds them with sumHalves.
    left = sumHalves (_mm256_add_ps (_mm256_mul_ps (read[0], load8 (kOutputSigns[0])),
                                     _mm256_mul_ps (read[1], load8 (kOutputSigns[0] + 8))));
    right = sumHalves (_mm256_add_ps (_mm256_mul_ps (read[0], load8 (kOutputSigns[1])),
                                      _mm256_mul_ps (read[1], load8 (kOutputSigns[1] + 8))));
}

// Advances eight allpass phases by one step and returns, per lane, the flat ring index of the
// newer of the two samples to read and the interpolation fraction.
VORTELL_WIDE void ReverbEffect::allpassPositionsWide (size_t o, int clock, int32_t* at,
                                                      float* fractions) noexcept
{
    const __m256 pi = splat (kPi), twoPi = splat (kTwoPi);
    __m256 phase = load8 (&allpassPhases[o]);
    const __m256 secondHalf = _mm256_cmp_ps (phase, pi, _CMP_GT_OQ);
    const __m256 folded = _mm256_sub_ps (phase, _mm256_and_ps (secondHalf, pi));
    // XOR with -0.0 sets the sign bit, so scale is 16 in the first half-cycle and -16 in the
    // second.
    const __m256 scale = _mm256_xor_ps (splat (16.0f), _mm256_and_ps (secondHalf, splat (-0.0f)));
    const __m256 p = _mm256_mul_ps (folded, _mm256_sub_ps (pi, folded));
    // The known rational sine approximation 16 p / (5π² - 4 p), with p = x (π - x) on the folded
    // phase, signed by scale; modulation spans about ±3 samples over one phase cycle.
    const __m256 modulation = _mm256_mul_ps (
        splat (3.0f),
        _mm256_div_ps (_mm256_mul_ps (scale, p),
                       _mm256_sub_ps (splat (5.0f * kPi * kPi), _mm256_mul_ps (splat (4.0f), p))));
    phase = _mm256_add_ps (phase, splat (allpassPhaseIncrement));
    // A single subtraction wraps the phase, which holds as long as the increment stays below 2π.
    phase = _mm256_sub_ps (phase, _mm256_and_ps (_mm256_cmp_ps (phase, twoPi, _CMP_GE_OQ), twoPi));
    _mm256_storeu_ps (&allpassPhases[o], phase);

    const __m256 length = load8 (&allpassLengths[o]);
    // Caps the delay at length + 3 and keeps it at least one row back.
    const __m256 d = _mm256_max_ps (
        _mm256_min_ps (_mm256_add_ps (length, splat (3.0f)), _mm256_add_ps (length, modulation)),
        splat (1.0f));
    const __m256i n = _mm256_cvttps_epi32 (d);
    _mm256_storeu_ps (fractions, _mm256_sub_ps (d, _mm256_cvtepi32_ps (n)));
    // Row r of the shared allpass ring is stored at row r + 1, after the guard row.
    const __m256i row = _mm256_and_si256 (_mm256_sub_epi32 (_mm256_set1_epi32 (clock), n),
                                          _mm256_set1_epi32 (allpassRowMask));
    // The ring is row-major with 16 floats per row (the shift by 4), so the index is (row + 1) *
    // 16 plus the lane's entry in kLaneNumbers.
    _mm256_storeu_si256 (
        (__m256i*)(void*)at, _mm256_add_epi32 (_mm256_slli_epi32 (_mm256_add_epi32 (row, _mm256_set1_epi32 (1)), 4),
                                        _mm256_loadu_si256 ((const __m256i*)(const void*)&kLaneNumbers[o])));
}

// Multiplies mix by the polarities, spreads it through a 16-point Walsh-Hadamard transform, then
// runs each line through a high-pass, two one-pole stages, an allpass over the shared ring and
// optional saturation into mixed, advancing allpassClock by one.
VORTELL_WIDE void ReverbEffect::mixLinesWide (float saturation, float* mixed,
                                              const float* allpassReads) noexcept
{
    __m256 v[2];
    for (int g = 0; g < 2; ++g)
    {
        const __m256 x = _mm256_mul_ps (load8 (&mix[(size_t)(8 * g)]), load8 (&polarities[(size_t)(8 * g)]));
        // Three butterfly stages inside each group of eight lines.
        v[g] = butterflyGroups8 (butterflyHalves8 (butterflyPairs8 (x)));
    }
    {
        // The fourth stage pairs the two groups, finishing the 16-point transform.
        const __m256 a = v[0], b = v[1];
        v[0] = _mm256_add_ps (a, b);
        v[1] = _mm256_sub_ps (a, b);
    }

    const __m256 allpassGain = splat (0.6f);
    const __m256 unit = splat (1.0f), minusUnit = splat (-1.0f);
    float* const allpassRing = allpassStorage.data();
    float* const allpassRow = allpassRing + (allpassClock + 1) * numLines;
    for (int g = 0; g < 2; ++g)
    {
        const size_t o = (size_t)(8 * g);
        // The 16-point transform scales by 4, so 0.25 restores the level; the shuffle puts each
        // half's lanes in order 0, 2, 1, 3.
        const __m256 x =
            _mm256_mul_ps (splat (0.25f), _mm256_shuffle_ps (v[g], v[g], _MM_SHUFFLE (3, 1, 2, 0)));

        const __m256 previousInput = load8 (&highPassInput[o]);
        const __m256 previousOutput = load8 (&highPassOutput[o]);
        // First-order recursion on the current input, the previous input and the previous output,
        // whose states are stored just below.
        const __m256 h = _mm256_add_ps (_mm256_add_ps (_mm256_mul_ps (load8 (&highPassA0[o]), x),
                                                       _mm256_mul_ps (load8 (&highPassA1[o]), previousInput)),
                                        _mm256_mul_ps (load8 (&highPassB1[o]), previousOutput));
        _mm256_storeu_ps (&highPassInput[o], x);
        _mm256_storeu_ps (&highPassOutput[o], h);

        // Two one-pole stages, each a blend state + (previous - state) * pole, with the decay gain
        // applied between them.
        const __m256 state1 = _mm256_add_ps (
            h, _mm256_mul_ps (_mm256_sub_ps (load8 (&decayState1[o]), h), load8 (&decayPole[o])));
        _mm256_storeu_ps (&decayState1[o], state1);
        const __m256 gs = _mm256_mul_ps (load8 (&decayGain[o]), state1);
        const __m256 state2 = _mm256_add_ps (
            gs, _mm256_mul_ps (_mm256_sub_ps (load8 (&decayState2[o]), gs), load8 (&dampingPole[o])));
        _mm256_storeu_ps (&decayState2[o], state2);

        __m256 y;
        // Precomputed reads lie in three blocks of 16: newer samples, older samples, then
        // fractions, as runLinesWide lays them out.
        if (allpassReads != nullptr)
        {
            const __m256 first = load8 (allpassReads + o);
            y = _mm256_add_ps (first,
                               _mm256_mul_ps (_mm256_sub_ps (load8 (allpassReads + numLines + o), first),
                                              load8 (allpassReads + 2 * numLines + o)));
        }
        else
        {
            alignas (32) int32_t index[8];
            alignas (32) float fractions[8];
            // Otherwise the positions are found here, which also advances the allpass phases by
            // one step.
            allpassPositionsWide (o, allpassClock, index, fractions);
            const __m256i at = _mm256_load_si256 ((const __m256i*)(const void*)index);
            const __m256 f = _mm256_load_ps (fractions);
            const __m256 first = _mm256_i32gather_ps (allpassRing, at, 4);
            // Index at - 16 is the previous row, one sample older; for ring row 0 that is the
            // guard row.
            const __m256 second =
                _mm256_i32gather_ps (allpassRing, _mm256_sub_epi32 (at, _mm256_set1_epi32 (numLines)), 4);
            y = _mm256_add_ps (first, _mm256_mul_ps (_mm256_sub_ps (second, first), f));
        }
        // A Schroeder allpass with gain 0.6: w = x - 0.6 y goes into the ring, and 0.6 w + y is
        // the output.
        const __m256 w = _mm256_sub_ps (state2, _mm256_mul_ps (allpassGain, y));
        _mm256_storeu_ps (allpassRow + o, w);
        // Writing the last row into the guard row as well keeps the older read of ring row 0
        // correct across the wrap.
        if (allpassClock == allpassRowMask)
            _mm256_storeu_ps (allpassRing + o, w);
        __m256 a = _mm256_add_ps (_mm256_mul_ps (allpassGain, w), y);

        // Below 0.001 the clipper is skipped; otherwise a - a³/3 inside ±1, clamped outside, is
        // blended in: a = 0.5 with saturation 0.5 gives 0.5 + (0.458333 - 0.5) * 0.5 ≈ 0.479167.
        if (saturation >= 0.001f)
        {
            const __m256 cubic = _mm256_sub_ps (
                a, _mm256_mul_ps (_mm256_mul_ps (_mm256_mul_ps (a, a), a), splat (1.0f / 3.0f)));
            const __m256 clipped =
                select8 (_mm256_cmp_ps (a, unit, _CMP_GT_OQ), unit,
                         select8 (_mm256_cmp_ps (a, minusUnit, _CMP_LT_OQ), minusUnit, cubic));
            a = _mm256_add_ps (a, _mm256_mul_ps (_mm256_sub_ps (clipped, a), splat (saturation)));
        }
        _mm256_storeu_ps (mixed + o, a);
    }
    // The row clock wraps at allpassRowMask, in step with the guard-row copy above.
    allpassClock = (allpassClock + 1) & allpassRowMask;
}
/** The two ring samples of every line allpass read of a chunk, one by one. */
VORTELL_SCALAR_LOOPS void
ReverbEffect::fetchAllpassReads (const int32_t (*at)[numLines], float (*reads)[3 * numLines],
                                 int n) const noexcept
{
    // Fills the first two blocks of each sample's reads; the third block already holds the
    // fractions from allpassPositionsWide.
    const float* const ring = allpassStorage.data();
    for (int k = 0; k < n; ++k)
        for (int line = 0; line < numLines; ++line)
        {
            reads[k][line] = ring[at[k][line]];
            reads[k][numLines + line] = ring[at[k][line] - numLines];
        }
}

// Flattened, so that the mixing stage is inlined and its constants stay in registers across samples.
VORTELL_WIDE __attribute__ ((flatten)) void
ReverbEffect::runLinesWide (const float* injection, const float* saturation, float* wetLeft, float* wetRight,
                            float (*rows)[numLines], int n) noexcept
{
    // Only called once primed. Every read reaches at least 24 samples back, past the chunk, so all
    // the chunk's reads are found first: the read positions sample by sample across the lines, then
    // the samples line by line, where a line's reads over the chunk are consecutive (its delay keeps
    // its whole part), turned back across the lines four by four.
    alignas (32) int32_t whole[16][numLines];
    // Newer and older samples and fractions, per sample and line, filled before any of the chunk's
    // mixing.
    alignas (32) float fraction[16][numLines], newer[16][numLines], older[16][numLines];
    const __m256 smoothing = splat (modulationSmoothing);
    const __m256 shortest = splat (24.0f);
    // The modulation glide runs here for every sample of the chunk, so the per-sample
    // readLinesWide must not also run for these samples.
    for (int k = 0; k < n; ++k)
        for (int g = 0; g < numLines; g += 8)
        {
            __m256 offset = load8 (&modulationOffsets[(size_t)g]);
            offset = _mm256_add_ps (
                offset,
                _mm256_mul_ps (_mm256_sub_ps (load8 (&modulationTargets[(size_t)g]), offset), smoothing));
            _mm256_storeu_ps (&modulationOffsets[(size_t)g], offset);
            const __m256 length = _mm256_add_ps (load8 (&nominalLengths[(size_t)g]), offset);
            const __m256 delay =
                _mm256_max_ps (_mm256_min_ps (load8 (&lineLimits[(size_t)g]), length), shortest);
            const __m256i wholePart = _mm256_cvttps_epi32 (delay);
            _mm256_store_si256 ((__m256i*)(void*)&whole[k][g], wholePart);
            _mm256_store_ps (&fraction[k][g], _mm256_sub_ps (delay, _mm256_cvtepi32_ps (wholePart)));
        }

    // The lines whose whole part holds through the chunk, one bit per line.
    int steadyLines = 0;
    {
        // Compares every later sample's whole parts with sample 0's; an equal compare leaves a
        // lane all ones, and movemask takes one bit per lane.
        const __m256i first0 = _mm256_load_si256 ((const __m256i*)&whole[0][0]);
        const __m256i first1 = _mm256_load_si256 ((const __m256i*)&whole[0][8]);
        __m256i same0 = _mm256_set1_epi32 (-1), same1 = same0;
        for (int k = 1; k < n; ++k)
        {
            same0 = _mm256_and_si256 (
                same0, _mm256_cmpeq_epi32 (_mm256_load_si256 ((const __m256i*)&whole[k][0]), first0));
            same1 = _mm256_and_si256 (
                same1, _mm256_cmpeq_epi32 (_mm256_load_si256 ((const __m256i*)&whole[k][8]), first1));
        }
        steadyLines = _mm256_movemask_ps (_mm256_castsi256_ps (same0)) |
                      (_mm256_movemask_ps (_mm256_castsi256_ps (same1)) << 8);
    }

    const float* const lines = lineStorage.data();
    const int firstClock = lineClock;
    for (int g = 0; g < numLines; g += 4)
    {
        const float* from[4];
        // A group is read as straight runs only if all four of its lines hold their whole part
        // through the chunk.
        bool consecutive = ((steadyLines >> g) & 15) == 15;
        for (int j = 0; j < 4; ++j)
        {
            const int line = g + j, mask = lineMasks[(size_t)line];
            const int first = (firstClock - whole[0][line]) & mask;
            // Checks the full 16 reads rather than n, since the loop below reads in steps of four
            // and may read up to row 15 when n is not a multiple of four.
            consecutive = consecutive && first + 15 <= mask;
            from[j] = lines + lineStarts[(size_t)line] + first;
        }
        if (consecutive)
        {
            for (int k = 0; k < n; k += 4)
            {
                __m128 a = _mm_loadu_ps (from[0] + k), b = _mm_loadu_ps (from[1] + k);
                __m128 c = _mm_loadu_ps (from[2] + k), d = _mm_loadu_ps (from[3] + k);
                // Turns four samples of each of four lines into four lines for each of four
                // samples, matching the rows of newer.
                _MM_TRANSPOSE4_PS (a, b, c, d);
                _mm_store_ps (&newer[k][g], a);
                _mm_store_ps (&newer[k + 1][g], b);
                _mm_store_ps (&newer[k + 2][g], c);
                _mm_store_ps (&newer[k + 3][g], d);
                // The guard before each line stands in for the sample before its first.
                a = _mm_loadu_ps (from[0] + k - 1), b = _mm_loadu_ps (from[1] + k - 1);
                c = _mm_loadu_ps (from[2] + k - 1), d = _mm_loadu_ps (from[3] + k - 1);
                _MM_TRANSPOSE4_PS (a, b, c, d);
                _mm_store_ps (&older[k][g], a);
                _mm_store_ps (&older[k + 1][g], b);
                _mm_store_ps (&older[k + 2][g], c);
                _mm_store_ps (&older[k + 3][g], d);
            }
        }
        else
        {
            // Otherwise each read is located on its own, wrapping with the mask.
            for (int j = 0; j < 4; ++j)
            {
                const int line = g + j, mask = lineMasks[(size_t)line];
                const float* const data = lines + lineStarts[(size_t)line];
                for (int k = 0; k < n; ++k)
                {
                    const int at = (firstClock + k - whole[k][line]) & mask;
                    newer[k][line] = data[at];
                    older[k][line] = data[at - 1];
                }
            }
        }
    }

    // Where no line allpass reaches back into the chunk, their reads are found ahead in the same way
    // (their positions follow the phases alone), the values fetched one by one.
    alignas (32) float allpassReads[16][3 * numLines];
    alignas (32) int32_t allpassAt[16][numLines];
    // Each position call advances the phases once, so over the chunk they move n times here, and
    // mixLinesWide, given these reads, does not move them again.
    if (allpassesReachPastChunk)
    {
        for (int k = 0; k < n; ++k)
            for (size_t o = 0; o < (size_t)numLines; o += 8)
            {
                // allpassClock + k may pass the row mask; allpassPositionsWide masks the row
                // itself.
                allpassPositionsWide (o, allpassClock + k, &allpassAt[k][o],
                                      &allpassReads[k][2 * numLines + o]);
            }
        // The ring values are fetched only after every position of the chunk is known.
        fetchAllpassReads (allpassAt, allpassReads, n);
    }

    for (int k = 0; k < n; ++k)
    {
        const __m256 injected = splat (injection[k]);
        __m256 read[2];
        for (int g = 0; g < numLines; g += 8)
        {
            const __m256 first = load8 (&newer[k][g]);
            // The same interpolation as readLinesWide, with no priming check, since this path only
            // runs once primed.
            const __m256 out = _mm256_add_ps (
                first, _mm256_mul_ps (_mm256_sub_ps (load8 (&older[k][g]), first), load8 (&fraction[k][g])));
            read[g / 8] = out;
            _mm256_storeu_ps (&mix[(size_t)g],
                              _mm256_add_ps (out, _mm256_mul_ps (load8 (&kInjectionWeights[g]), injected)));
        }
        const float left = sumHalves (_mm256_add_ps (_mm256_mul_ps (read[0], load8 (kOutputSigns[0])),
                                                     _mm256_mul_ps (read[1], load8 (kOutputSigns[0] + 8))));
        const float right = sumHalves (_mm256_add_ps (_mm256_mul_ps (read[0], load8 (kOutputSigns[1])),
                                                      _mm256_mul_ps (read[1], load8 (kOutputSigns[1] + 8))));
        stepPolarities();
        // The mixed values go into rows[k], and runNetwork writes them into the lines after the
        // chunk.
        mixLinesWide (saturation[k], rows[k], allpassesReachPastChunk ? allpassReads[k] : nullptr);
        lineClock = (lineClock + 1) & lineClockMask;
        // The 0.25 output scale is applied here, which the per-sample path leaves to its caller.
        wetLeft[k] = left * 0.25f;
        wetRight[k] = right * 0.25f;
    }
}
#else
// Without the wide build the four-line path is always used.
bool ReverbEffect::wideVectorsSupported() noexcept
{
    return false;
}

// Passes to the four-line read, so results equal those of the wide path.
void ReverbEffect::readLinesWide (float injection, int written, float& left, float& right) noexcept
{
    readLines (injection, written, left, right);
}

void ReverbEffect::mixLinesWide (float saturation, float* mixed, const float*) noexcept
{
    mixLines (saturation, mixed);
}

// Never called: without AVX2 the reverb keeps to the four-line path.
void ReverbEffect::allpassPositionsWide (size_t, int, int32_t*, float*) noexcept {}
// Empty: it has nothing to fetch without the wide path.
void ReverbEffect::fetchAllpassReads (const int32_t (*)[numLines], float (*)[3 * numLines],
                                      int) const noexcept
{
}
// Empty: runNetwork reaches it only when wideVectors is set, which this build never reports.
void ReverbEffect::runLinesWide (const float*, const float*, float*, float*, float (*)[numLines],
                                 int) noexcept
{
}
#endif
