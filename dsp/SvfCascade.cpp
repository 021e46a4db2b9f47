#include "dsp/SvfCascade.h"

#include <cstddef>
#include <cstring>

#if defined(__SSE2__) || defined(_M_X64) || (defined(_M_IX86_FP) && _M_IX86_FP >= 2)
#define VORTELL_SVF_SSE2 1
#include <emmintrin.h>
#else
#define VORTELL_SVF_SSE2 0
#endif

void SvfCascadeCoeffs::clear() noexcept
{
    std::memset (a1, 0, sizeof (a1));
    std::memset (a2, 0, sizeof (a2));
    std::memset (a3, 0, sizeof (a3));
    std::memset (c0, 0, sizeof (c0));
    std::memset (c1, 0, sizeof (c1));
    std::memset (c2, 0, sizeof (c2));
    numSections = 0;
}

void SvfCascadeState::clear() noexcept
{
    std::memset (s1, 0, sizeof (s1));
    std::memset (s2, 0, sizeof (s2));
}

namespace
{
// Four lanes of single-precision arithmetic. Only plain IEEE adds, subtracts and multiplies are
// used (no fused multiply-add), so every lane rounds exactly as the scalar code does.
#if VORTELL_SVF_SSE2
using Vec = __m128;
using Mask = __m128;

inline Vec load (const float* p) noexcept
{
    return _mm_load_ps (p);
}
inline void store (float* p, Vec v) noexcept
{
    _mm_store_ps (p, v);
}
inline Vec zeros() noexcept
{
    return _mm_setzero_ps();
}
inline Vec splat (float x) noexcept
{
    return _mm_set1_ps (x);
}
inline Vec add (Vec a, Vec b) noexcept
{
    return _mm_add_ps (a, b);
}
inline Vec sub (Vec a, Vec b) noexcept
{
    return _mm_sub_ps (a, b);
}
inline Vec mul (Vec a, Vec b) noexcept
{
    return _mm_mul_ps (a, b);
}

/** {x, y0, y1, y2}: the new input enters lane 0 and every lane takes its left neighbour's output. */
inline Vec enter (Vec y, float x) noexcept
{
    return _mm_move_ss (_mm_shuffle_ps (y, y, _MM_SHUFFLE (2, 1, 0, 0)), _mm_set_ss (x));
}

/** {p3, y0, y1, y2}: as enter(), with lane 0 fed by the last lane of the vector before. */
inline Vec carry (Vec y, Vec previous) noexcept
{
    const Vec t = _mm_shuffle_ps (previous, y, _MM_SHUFFLE (0, 0, 3, 3)); // p3 p3 y0 y0
    return _mm_shuffle_ps (t, y, _MM_SHUFFLE (2, 1, 2, 0));
}

/** The lanes whose section index first + lane lies in [lo, hi). */
inline Mask lanesIn (int first, int lo, int hi) noexcept
{
    const __m128i j = _mm_add_epi32 (_mm_set1_epi32 (first), _mm_setr_epi32 (0, 1, 2, 3));
    const __m128i atLeastLo = _mm_cmpgt_epi32 (j, _mm_set1_epi32 (lo - 1));
    const __m128i belowHi = _mm_cmplt_epi32 (j, _mm_set1_epi32 (hi));
    return _mm_castsi128_ps (_mm_and_si128 (atLeastLo, belowHi));
}

inline Vec select (Mask m, Vec a, Vec b) noexcept
{
    return _mm_or_ps (_mm_and_ps (m, a), _mm_andnot_ps (m, b));
}

inline float laneOf (Vec v, int lane) noexcept
{
    alignas (16) float t[4];
    _mm_store_ps (t, v);
    return t[lane];
}
#else
struct Vec
{
    float v[4];
};
struct Mask
{
    bool v[4];
};

inline Vec load (const float* p) noexcept
{
    return {{p[0], p[1], p[2], p[3]}};
}
inline void store (float* p, Vec v) noexcept
{
    std::memcpy (p, v.v, sizeof (v.v));
}
inline Vec zeros() noexcept
{
    return {{0.0f, 0.0f, 0.0f, 0.0f}};
}
inline Vec splat (float x) noexcept
{
    return {{x, x, x, x}};
}
inline Vec add (Vec a, Vec b) noexcept
{
    return {{a.v[0] + b.v[0], a.v[1] + b.v[1], a.v[2] + b.v[2], a.v[3] + b.v[3]}};
}
inline Vec sub (Vec a, Vec b) noexcept
{
    return {{a.v[0] - b.v[0], a.v[1] - b.v[1], a.v[2] - b.v[2], a.v[3] - b.v[3]}};
}
inline Vec mul (Vec a, Vec b) noexcept
{
    return {{a.v[0] * b.v[0], a.v[1] * b.v[1], a.v[2] * b.v[2], a.v[3] * b.v[3]}};
}
inline Vec enter (Vec y, float x) noexcept
{
    return {{x, y.v[0], y.v[1], y.v[2]}};
}
inline Vec carry (Vec y, Vec previous) noexcept
{
    return {{previous.v[3], y.v[0], y.v[1], y.v[2]}};
}

inline Mask lanesIn (int first, int lo, int hi) noexcept
{
    Mask m;
    for (int i = 0; i < 4; ++i)
        m.v[i] = first + i >= lo && first + i < hi;
    return m;
}

inline Vec select (Mask m, Vec a, Vec b) noexcept
{
    Vec r;
    for (int i = 0; i < 4; ++i)
        r.v[i] = m.v[i] ? a.v[i] : b.v[i];
    return r;
}

inline float laneOf (Vec v, int lane) noexcept
{
    return v.v[lane];
}
#endif

/** Four consecutive sections, starting at section o, each on its own sample; the operations and
    their order are those of the scalar section step. */
template <SvfOutput form>
inline Vec sectionStep (Vec x, Vec& s1, Vec& s2, const SvfCascadeCoeffs& c, size_t o) noexcept
{
    const Vec two = splat (2.0f);
    const Vec a2 = load (c.a2 + o);
    const Vec d = sub (x, s2);
    const Vec b = add (mul (load (c.a1 + o), s1), mul (a2, d));
    const Vec l = add (add (s2, mul (a2, s1)), mul (load (c.a3 + o), d));
    s1 = sub (mul (two, b), s1);
    s2 = sub (mul (two, l), s2);

    if constexpr (form == SvfOutput::highPass)
        return sub (x, add (mul (load (c.c0 + o), b), l));
    else if constexpr (form == SvfOutput::lowPass)
        return l;
    else
        return add (add (mul (load (c.c0 + o), x), mul (load (c.c1 + o), b)), mul (load (c.c2 + o), l));
}

/** A cascade of up to 4·V sections run as a wavefront over C independent signals: lane j of the
    cascade holds section j at sample t - j, so the sections of one step do not depend on one
    another. At the block's edges only the lanes holding a sample of this block move. */
template <SvfOutput form, size_t V, size_t C> struct Wavefront
{
    const SvfCascadeCoeffs* coeffs[C];
    float* io[C];
    Vec s1[C][V], s2[C][V], y[C][V];

    template <bool edge> inline void step (int t, int n) noexcept
    {
        for (size_t c = 0; c < C; ++c)
        {
            Vec in[V];
            in[0] = enter (y[c][0], !edge || t < n ? io[c][t] : 0.0f);
            for (size_t v = 1; v < V; ++v)
                in[v] = carry (y[c][v], y[c][v - 1]);

            for (size_t v = 0; v < V; ++v)
            {
                if constexpr (edge)
                {
                    Vec n1 = s1[c][v], n2 = s2[c][v];
                    y[c][v] = sectionStep<form> (in[v], n1, n2, *coeffs[c], 4 * v);
                    // Section j works on sample t - j, which must lie in [0, n).
                    const Mask m = lanesIn ((int)(4 * v), t - n + 1, t + 1);
                    s1[c][v] = select (m, n1, s1[c][v]);
                    s2[c][v] = select (m, n2, s2[c][v]);
                }
                else
                {
                    y[c][v] = sectionStep<form> (in[v], s1[c][v], s2[c][v], *coeffs[c], 4 * v);
                }
            }
        }
    }

    inline void emit (int t, int last) noexcept
    {
        for (size_t c = 0; c < C; ++c)
            io[c][t - last] = laneOf (y[c][V - 1], last & 3);
    }

    void run (const SvfCascadeCoeffs* const* cs, SvfCascadeState* const* states, float* const* samples,
              int n) noexcept
    {
        for (size_t c = 0; c < C; ++c)
        {
            coeffs[c] = cs[c];
            io[c] = samples[c];
            for (size_t v = 0; v < V; ++v)
            {
                s1[c][v] = load (states[c]->s1 + 4 * v);
                s2[c][v] = load (states[c]->s2 + 4 * v);
                y[c][v] = zeros();
            }
        }

        const int last = cs[0]->numSections - 1;
        const int end = n + last;
        int t = 0;

        for (; t < last; ++t)
            step<true> (t, n);

        for (; t < n; ++t)
        {
            step<false> (t, n);
            emit (t, last);
        }

        for (; t < end; ++t)
        {
            step<true> (t, n);
            emit (t, last);
        }

        for (size_t c = 0; c < C; ++c)
        {
            for (size_t v = 0; v < V; ++v)
            {
                store (states[c]->s1 + 4 * v, s1[c][v]);
                store (states[c]->s2 + 4 * v, s2[c][v]);
            }
            // Padding lanes ran on zero coefficients; keep their states zero as promised.
            for (size_t j = (size_t)(last + 1); j < 4 * V; ++j)
                states[c]->s1[j] = states[c]->s2[j] = 0.0f;
        }
    }
};

/** The sections one after another on each sample, as the per-sample filters run them. */
template <SvfOutput form, size_t C>
void runScalar (const SvfCascadeCoeffs* const* cs, SvfCascadeState* const* states, float* const* samples,
                int n) noexcept
{
    const int count = cs[0]->numSections;
    for (int i = 0; i < n; ++i)
    {
        float x[C];
        for (size_t c = 0; c < C; ++c)
            x[c] = samples[c][i];

        for (int j = 0; j < count; ++j)
        {
            for (size_t c = 0; c < C; ++c)
            {
                const auto& k = *cs[c];
                auto& st = *states[c];
                const float s1 = st.s1[j], s2 = st.s2[j];
                const float d = x[c] - s2;
                const float b = k.a1[j] * s1 + k.a2[j] * d;
                const float l = s2 + k.a2[j] * s1 + k.a3[j] * d;
                st.s1[j] = 2.0f * b - s1;
                st.s2[j] = 2.0f * l - s2;

                if constexpr (form == SvfOutput::highPass)
                    x[c] = x[c] - (k.c0[j] * b + l);
                else if constexpr (form == SvfOutput::lowPass)
                    x[c] = l;
                else
                    x[c] = (k.c0[j] * x[c] + k.c1[j] * b) + k.c2[j] * l;
            }
        }

        for (size_t c = 0; c < C; ++c)
            samples[c][i] = x[c];
    }
}

template <SvfOutput form, size_t C>
void runVectors (const SvfCascadeCoeffs* const* cs, SvfCascadeState* const* states, float* const* samples,
                 int n) noexcept
{
    // Filling and draining the wavefront costs about as much as the sections on their own would
    // on a block this short.
    if (n < kSvfShortestWavefrontBlock)
    {
        runScalar<form, C> (cs, states, samples, n);
        return;
    }

    switch ((cs[0]->numSections + 3) / 4)
    {
    case 1:
        Wavefront<form, 1, C>().run (cs, states, samples, n);
        break;
    case 2:
        Wavefront<form, 2, C>().run (cs, states, samples, n);
        break;
    case 3:
        Wavefront<form, 3, C>().run (cs, states, samples, n);
        break;
    default:
        Wavefront<form, 4, C>().run (cs, states, samples, n);
        break;
    }
}

template <size_t C>
void runForm (SvfOutput form, const SvfCascadeCoeffs* const* cs, SvfCascadeState* const* states,
              float* const* samples, int n) noexcept
{
    if (n <= 0 || cs[0]->numSections <= 0 || cs[0]->numSections > SvfCascadeCoeffs::maxSections)
        return;

    switch (form)
    {
    case SvfOutput::highPass:
        runVectors<SvfOutput::highPass, C> (cs, states, samples, n);
        break;
    case SvfOutput::lowPass:
        runVectors<SvfOutput::lowPass, C> (cs, states, samples, n);
        break;
    case SvfOutput::mix:
        runVectors<SvfOutput::mix, C> (cs, states, samples, n);
        break;
    }
}
} // namespace

void runSvfCascade (SvfOutput form, const SvfCascadeCoeffs& coeffs, SvfCascadeState& state, float* samples,
                    int numSamples) noexcept
{
    const SvfCascadeCoeffs* cs[] = {&coeffs};
    SvfCascadeState* states[] = {&state};
    float* io[] = {samples};
    runForm<1> (form, cs, states, io, numSamples);
}

void runSvfCascadePair (SvfOutput form, const SvfCascadeCoeffs& coeffsA, SvfCascadeState& stateA,
                        float* samplesA, const SvfCascadeCoeffs& coeffsB, SvfCascadeState& stateB,
                        float* samplesB, int numSamples) noexcept
{
    if (coeffsA.numSections != coeffsB.numSections)
    {
        runSvfCascade (form, coeffsA, stateA, samplesA, numSamples);
        runSvfCascade (form, coeffsB, stateB, samplesB, numSamples);
        return;
    }

    const SvfCascadeCoeffs* cs[] = {&coeffsA, &coeffsB};
    SvfCascadeState* states[] = {&stateA, &stateB};
    float* io[] = {samplesA, samplesB};
    runForm<2> (form, cs, states, io, numSamples);
}
