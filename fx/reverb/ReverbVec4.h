#pragma once

#include <cstdint>
#include <utility>

#if defined(__SSE2__) || defined(_M_X64) || (defined(_M_IX86_FP) && _M_IX86_FP >= 2)
#define VORTELL_REVERB_SSE2 1
#include <emmintrin.h>
#else
#define VORTELL_REVERB_SSE2 0
#endif

/** Four floats processed side by side for the reverb's 16-line network. Every operation is the plain
    IEEE single-precision one of the scalar code, lane by lane (no fused or reassociated arithmetic),
    so the network gives bit for bit the result of one line at a time. `min` and `max` follow the
    SSE rule (the second operand is returned when either is NaN), which is what std::min (hi, v)
    and std::max (v, lo) do in the scalar code. Without SSE2 the lanes are plain arrays. */
namespace reverb_simd
{
#if VORTELL_REVERB_SSE2
struct Float4
{
    __m128 v;

    static Float4 load (const float* p) noexcept { return {_mm_load_ps (p)}; }
    static Float4 broadcast (float x) noexcept { return {_mm_set1_ps (x)}; }
    void store (float* p) const noexcept { _mm_store_ps (p, v); }

    friend Float4 operator+ (Float4 a, Float4 b) noexcept { return {_mm_add_ps (a.v, b.v)}; }
    friend Float4 operator- (Float4 a, Float4 b) noexcept { return {_mm_sub_ps (a.v, b.v)}; }
    friend Float4 operator* (Float4 a, Float4 b) noexcept { return {_mm_mul_ps (a.v, b.v)}; }
    friend Float4 operator/ (Float4 a, Float4 b) noexcept { return {_mm_div_ps (a.v, b.v)}; }
};
struct Mask4
{
    __m128 v;
    bool any() const noexcept { return _mm_movemask_ps (v) != 0; }
    bool all() const noexcept { return _mm_movemask_ps (v) == 15; }
};
struct Int4
{
    __m128i v;

    static Int4 load (const int32_t* p) noexcept { return {_mm_load_si128 ((const __m128i*)(const void*)p)}; }
    static Int4 broadcast (int32_t x) noexcept { return {_mm_set1_epi32 (x)}; }
    void store (int32_t* p) const noexcept { _mm_store_si128 ((__m128i*)(void*)p, v); }

    friend Int4 operator+ (Int4 a, Int4 b) noexcept { return {_mm_add_epi32 (a.v, b.v)}; }
    friend Int4 operator- (Int4 a, Int4 b) noexcept { return {_mm_sub_epi32 (a.v, b.v)}; }
    friend Int4 operator& (Int4 a, Int4 b) noexcept { return {_mm_and_si128 (a.v, b.v)}; }
};

/** a < b ? a : b per lane. */
inline Float4 min (Float4 a, Float4 b) noexcept
{
    return {_mm_min_ps (a.v, b.v)};
}
/** a > b ? a : b per lane. */
inline Float4 max (Float4 a, Float4 b) noexcept
{
    return {_mm_max_ps (a.v, b.v)};
}
inline Mask4 greater (Float4 a, Float4 b) noexcept
{
    return {_mm_cmpgt_ps (a.v, b.v)};
}
inline Mask4 greaterOrEqual (Float4 a, Float4 b) noexcept
{
    return {_mm_cmpge_ps (a.v, b.v)};
}
inline Mask4 less (Float4 a, Float4 b) noexcept
{
    return {_mm_cmplt_ps (a.v, b.v)};
}
/** Lanes where x is NaN or outside [lo, hi). */
inline Mask4 outside (Float4 x, Float4 lo, Float4 hi) noexcept
{
    return {_mm_or_ps (_mm_cmpnge_ps (x.v, lo.v), _mm_cmpnlt_ps (x.v, hi.v))};
}
/** m ? a : b per lane. */
inline Float4 select (Mask4 m, Float4 a, Float4 b) noexcept
{
    return {_mm_or_ps (_mm_and_ps (m.v, a.v), _mm_andnot_ps (m.v, b.v))};
}
/** m ? x : 0 per lane. */
inline Float4 keepWhere (Mask4 m, Float4 x) noexcept
{
    return {_mm_and_ps (m.v, x.v)};
}
/** m ? -x : x per lane. */
inline Float4 negateWhere (Mask4 m, Float4 x) noexcept
{
    return {_mm_xor_ps (x.v, _mm_and_ps (m.v, _mm_set1_ps (-0.0f)))};
}
/** The integer part of x, truncated toward zero (x within int range). */
inline Int4 truncate (Float4 x) noexcept
{
    return {_mm_cvttps_epi32 (x.v)};
}
inline Float4 toFloat (Int4 x) noexcept
{
    return {_mm_cvtepi32_ps (x.v)};
}

/** (x0 + x1, x0 - x1, x2 + x3, x2 - x3): the span-1 butterflies of a Walsh-Hadamard transform. */
inline Float4 butterflyPairs (Float4 x) noexcept
{
    const __m128 a = _mm_shuffle_ps (x.v, x.v, _MM_SHUFFLE (2, 2, 0, 0));
    const __m128 b = _mm_shuffle_ps (x.v, x.v, _MM_SHUFFLE (3, 3, 1, 1));
    // a + (-b) is a - b exactly; flipping the sign bit negates.
    const __m128 signs = _mm_castsi128_ps (_mm_set_epi32 ((int)0x80000000, 0, (int)0x80000000, 0));
    return {_mm_add_ps (a, _mm_xor_ps (b, signs))};
}
/** (x0 + x2, x1 + x3, x0 - x2, x1 - x3): the span-2 butterflies. */
inline Float4 butterflyHalves (Float4 x) noexcept
{
    const __m128 a = _mm_shuffle_ps (x.v, x.v, _MM_SHUFFLE (1, 0, 1, 0));
    const __m128 b = _mm_shuffle_ps (x.v, x.v, _MM_SHUFFLE (3, 2, 3, 2));
    const __m128 signs = _mm_castsi128_ps (_mm_set_epi32 ((int)0x80000000, (int)0x80000000, 0, 0));
    return {_mm_add_ps (a, _mm_xor_ps (b, signs))};
}
/** (x0, x2, x1, x3). */
inline Float4 swapMiddle (Float4 x) noexcept
{
    return {_mm_shuffle_ps (x.v, x.v, _MM_SHUFFLE (3, 1, 2, 0))};
}

/** Lanes where a == b. */
inline Mask4 equal (Int4 a, Int4 b) noexcept
{
    return {_mm_castsi128_ps (_mm_cmpeq_epi32 (a.v, b.v))};
}
/** The first lane's value. */
inline int32_t firstLane (Int4 x) noexcept
{
    return _mm_cvtsi128_si32 (x.v);
}
/** x * 16 per lane. */
inline Int4 times16 (Int4 x) noexcept
{
    return {_mm_slli_epi32 (x.v, 4)};
}
/** Reads base[index[k] - 1] and base[index[k]] for the four lanes: the two neighbours an
    interpolated delay-line read needs, fetched together. */
inline void loadNeighbours (const float* base, const int32_t* index, Float4& before, Float4& at) noexcept
{
    __m128 a = _mm_loadl_pi (_mm_setzero_ps(), (const __m64*)(const void*)(base + index[0] - 1));
    a = _mm_loadh_pi (a, (const __m64*)(const void*)(base + index[1] - 1));
    __m128 b = _mm_loadl_pi (_mm_setzero_ps(), (const __m64*)(const void*)(base + index[2] - 1));
    b = _mm_loadh_pi (b, (const __m64*)(const void*)(base + index[3] - 1));
    before.v = _mm_shuffle_ps (a, b, _MM_SHUFFLE (2, 0, 2, 0));
    at.v = _mm_shuffle_ps (a, b, _MM_SHUFFLE (3, 1, 3, 1));
}
inline void storeUnaligned (float* p, Float4 x) noexcept
{
    _mm_storeu_ps (p, x.v);
}
/** Exchanges rows and columns of the 4 x 4 matrix whose rows are a, b, c, d. */
inline void transpose (Float4& a, Float4& b, Float4& c, Float4& d) noexcept
{
    _MM_TRANSPOSE4_PS (a.v, b.v, c.v, d.v);
}
/** (x0 + x2) + (x1 + x3). */
inline float sumLanes (Float4 x) noexcept
{
    const __m128 h = _mm_add_ps (x.v, _mm_movehl_ps (x.v, x.v));
    return _mm_cvtss_f32 (_mm_add_ss (h, _mm_shuffle_ps (h, h, _MM_SHUFFLE (1, 1, 1, 1))));
}
inline Float4 loadUnaligned (const float* p) noexcept
{
    return {_mm_loadu_ps (p)};
}
#else
struct Float4
{
    float v[4];

    static Float4 load (const float* p) noexcept { return {{p[0], p[1], p[2], p[3]}}; }
    static Float4 broadcast (float x) noexcept { return {{x, x, x, x}}; }
    void store (float* p) const noexcept
    {
        for (int i = 0; i < 4; ++i)
            p[i] = v[i];
    }

    template <typename Op> static Float4 lanes (Float4 a, Float4 b, Op op) noexcept
    {
        return {{op (a.v[0], b.v[0]), op (a.v[1], b.v[1]), op (a.v[2], b.v[2]), op (a.v[3], b.v[3])}};
    }
    friend Float4 operator+ (Float4 a, Float4 b) noexcept
    {
        return lanes (a, b, [] (float x, float y) { return x + y; });
    }
    friend Float4 operator- (Float4 a, Float4 b) noexcept
    {
        return lanes (a, b, [] (float x, float y) { return x - y; });
    }
    friend Float4 operator* (Float4 a, Float4 b) noexcept
    {
        return lanes (a, b, [] (float x, float y) { return x * y; });
    }
    friend Float4 operator/ (Float4 a, Float4 b) noexcept
    {
        return lanes (a, b, [] (float x, float y) { return x / y; });
    }
};
struct Mask4
{
    bool v[4];
    bool any() const noexcept { return v[0] || v[1] || v[2] || v[3]; }
    bool all() const noexcept { return v[0] && v[1] && v[2] && v[3]; }
};
struct Int4
{
    int32_t v[4];

    static Int4 load (const int32_t* p) noexcept { return {{p[0], p[1], p[2], p[3]}}; }
    static Int4 broadcast (int32_t x) noexcept { return {{x, x, x, x}}; }
    void store (int32_t* p) const noexcept
    {
        for (int i = 0; i < 4; ++i)
            p[i] = v[i];
    }
    friend Int4 operator+ (Int4 a, Int4 b) noexcept
    {
        return {{a.v[0] + b.v[0], a.v[1] + b.v[1], a.v[2] + b.v[2], a.v[3] + b.v[3]}};
    }
    friend Int4 operator- (Int4 a, Int4 b) noexcept
    {
        return {{a.v[0] - b.v[0], a.v[1] - b.v[1], a.v[2] - b.v[2], a.v[3] - b.v[3]}};
    }
    friend Int4 operator& (Int4 a, Int4 b) noexcept
    {
        return {{a.v[0] & b.v[0], a.v[1] & b.v[1], a.v[2] & b.v[2], a.v[3] & b.v[3]}};
    }
};

inline Float4 min (Float4 a, Float4 b) noexcept
{
    return Float4::lanes (a, b, [] (float x, float y) { return x < y ? x : y; });
}
inline Float4 max (Float4 a, Float4 b) noexcept
{
    return Float4::lanes (a, b, [] (float x, float y) { return x > y ? x : y; });
}
template <typename Op> Mask4 compare (Float4 a, Float4 b, Op op) noexcept
{
    return {{op (a.v[0], b.v[0]), op (a.v[1], b.v[1]), op (a.v[2], b.v[2]), op (a.v[3], b.v[3])}};
}
inline Mask4 greater (Float4 a, Float4 b) noexcept
{
    return compare (a, b, [] (float x, float y) { return x > y; });
}
inline Mask4 greaterOrEqual (Float4 a, Float4 b) noexcept
{
    return compare (a, b, [] (float x, float y) { return x >= y; });
}
inline Mask4 less (Float4 a, Float4 b) noexcept
{
    return compare (a, b, [] (float x, float y) { return x < y; });
}
inline Mask4 outside (Float4 x, Float4 lo, Float4 hi) noexcept
{
    Mask4 m{};
    for (int i = 0; i < 4; ++i)
        m.v[i] = !(x.v[i] >= lo.v[i] && x.v[i] < hi.v[i]);
    return m;
}
inline Float4 select (Mask4 m, Float4 a, Float4 b) noexcept
{
    return {{m.v[0] ? a.v[0] : b.v[0], m.v[1] ? a.v[1] : b.v[1], m.v[2] ? a.v[2] : b.v[2],
             m.v[3] ? a.v[3] : b.v[3]}};
}
inline Float4 keepWhere (Mask4 m, Float4 x) noexcept
{
    return select (m, x, Float4::broadcast (0.0f));
}
/** m ? -x : x per lane. */
inline Float4 negateWhere (Mask4 m, Float4 x) noexcept
{
    return {{m.v[0] ? -x.v[0] : x.v[0], m.v[1] ? -x.v[1] : x.v[1], m.v[2] ? -x.v[2] : x.v[2],
             m.v[3] ? -x.v[3] : x.v[3]}};
}
inline Int4 truncate (Float4 x) noexcept
{
    return {{(int32_t)x.v[0], (int32_t)x.v[1], (int32_t)x.v[2], (int32_t)x.v[3]}};
}
inline Float4 toFloat (Int4 x) noexcept
{
    return {{(float)x.v[0], (float)x.v[1], (float)x.v[2], (float)x.v[3]}};
}
inline Float4 butterflyPairs (Float4 x) noexcept
{
    return {{x.v[0] + x.v[1], x.v[0] - x.v[1], x.v[2] + x.v[3], x.v[2] - x.v[3]}};
}
inline Float4 butterflyHalves (Float4 x) noexcept
{
    return {{x.v[0] + x.v[2], x.v[1] + x.v[3], x.v[0] - x.v[2], x.v[1] - x.v[3]}};
}
inline Float4 swapMiddle (Float4 x) noexcept
{
    return {{x.v[0], x.v[2], x.v[1], x.v[3]}};
}
inline Mask4 equal (Int4 a, Int4 b) noexcept
{
    return {{a.v[0] == b.v[0], a.v[1] == b.v[1], a.v[2] == b.v[2], a.v[3] == b.v[3]}};
}
inline int32_t firstLane (Int4 x) noexcept
{
    return x.v[0];
}
inline Int4 times16 (Int4 x) noexcept
{
    return {{x.v[0] * 16, x.v[1] * 16, x.v[2] * 16, x.v[3] * 16}};
}
inline void loadNeighbours (const float* base, const int32_t* index, Float4& before, Float4& at) noexcept
{
    for (int k = 0; k < 4; ++k)
    {
        before.v[k] = base[index[k] - 1];
        at.v[k] = base[index[k]];
    }
}
inline void storeUnaligned (float* p, Float4 x) noexcept
{
    x.store (p);
}
inline float sumLanes (Float4 x) noexcept
{
    return (x.v[0] + x.v[2]) + (x.v[1] + x.v[3]);
}
inline void transpose (Float4& a, Float4& b, Float4& c, Float4& d) noexcept
{
    Float4* rows[4] = {&a, &b, &c, &d};
    for (int i = 0; i < 4; ++i)
        for (int j = i + 1; j < 4; ++j)
            std::swap (rows[i]->v[j], rows[j]->v[i]);
}
inline Float4 loadUnaligned (const float* p) noexcept
{
    return Float4::load (p);
}
#endif
} // namespace reverb_simd
