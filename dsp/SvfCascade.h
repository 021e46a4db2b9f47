#pragma once

/** What each section of a cascade passes on to the next, from its band output b and low output l. */
enum class SvfOutput
{
    highPass, ///< x - (c0·b + l), c0 being the damping k
    lowPass,  ///< l
    mix       ///< (c0·x + c1·b) + c2·l
};

/** Blocks shorter than this run section after section on each sample: filling and draining the
    wavefront would cost more than it saves. */
constexpr int kSvfShortestWavefrontBlock = 8;

/** The coefficients of up to 16 trapezoidal state-variable sections in a row, one array per
    coefficient. Entries past numSections must be zero. */
struct SvfCascadeCoeffs
{
    static constexpr int maxSections = 16;

    alignas (16) float a1[maxSections];
    alignas (16) float a2[maxSections];
    alignas (16) float a3[maxSections];
    alignas (16) float c0[maxSections];
    alignas (16) float c1[maxSections];
    alignas (16) float c2[maxSections];
    int numSections;

    /** No sections, every entry zero. */
    void clear() noexcept;

    /** Section i's coefficients; the cut forms read no c1 and c2 and leave them zero. */
    void setSection (int i, float newA1, float newA2, float newA3, float newC0, float newC1 = 0.0f,
                     float newC2 = 0.0f) noexcept
    {
        a1[i] = newA1;
        a2[i] = newA2;
        a3[i] = newA3;
        c0[i] = newC0;
        c1[i] = newC1;
        c2[i] = newC2;
    }
};

/** The integrator states of one signal through a cascade; entries past its sections are zero. */
struct SvfCascadeState
{
    alignas (16) float s1[SvfCascadeCoeffs::maxSections];
    alignas (16) float s2[SvfCascadeCoeffs::maxSections];

    /** Every state zero. */
    void clear() noexcept;
};

/** Filters a block in place through the cascade. Every section performs the same float
    operations in the same order as the one-sample-at-a-time recurrence, so the result is
    bit-identical to it; sections run four at a time, each a sample behind the one before. */
void runSvfCascade (SvfOutput form, const SvfCascadeCoeffs& coeffs, SvfCascadeState& state, float* samples,
                    int numSamples) noexcept;

/** Two independent signals through two cascades with the same number of sections (the
    coefficients may differ or be one object), side by side; bit-identical to two runSvfCascade
    calls. */
void runSvfCascadePair (SvfOutput form, const SvfCascadeCoeffs& coeffsA, SvfCascadeState& stateA,
                        float* samplesA, const SvfCascadeCoeffs& coeffsB, SvfCascadeState& stateB,
                        float* samplesB, int numSamples) noexcept;
