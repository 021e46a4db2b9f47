#pragma once

#include <array>
#include <cstddef>

/** One trapezoidal (topology-preserving) state-variable section of a cut filter. */
struct SvfSection
{
    float s1 = 0.0f, s2 = 0.0f; // integrator states
    float g = 0.0f;             // pre-warped frequency coefficient
    float k = 0.0f;             // damping, 1/Q
    float a1 = 0.0f, a2 = 0.0f, a3 = 0.0f;
};

/** A low or high cut: up to 16 second-order sections plus an optional first-order section.

    The same object gives a high-pass or a low-pass output depending on which process call its
    owner makes. Designing keeps the states, so a running filter can be retuned without a click;
    only setSlope() and reset() clear states. */
struct CutFilter
{
    static constexpr int maxSections = 16;

    std::array<SvfSection, maxSections> sections{};
    float firstOrderState = 0.0f;
    float firstOrderCoeff = 0.0f;
    bool hasFirstOrder = false;
    int numSections = 1;

    /** Applies a slope index 0..9 (clamped); states of the sections it drops are zeroed, so a
        section that comes back into use starts from rest. */
    void setSlope (int slopeIndex) noexcept;

    /** Zeroes every state; coefficients and the section layout stay. */
    void reset() noexcept;

    float processHighPass (float x) noexcept { return process<true> (x); }
    float processLowPass (float x) noexcept { return process<false> (x); }

    /** One sample through the first-order section (when used) and then the used sections. */
    template <bool highPass> float process (float x) noexcept
    {
        if (hasFirstOrder)
            x = processFirstOrder<highPass> (x);

        for (int i = 0; i < numSections; ++i)
            x = processSection<highPass> (sections[(size_t)i], x);

        return x;
    }

    /** Filters a block in place: the first-order section (when used) over the block, then the
        sections as one cascade. Bit-identical to process<highPass> on each sample in turn. */
    void processBlock (bool highPass, float* samples, int numSamples) noexcept;

    /** Two independent filters over their own blocks, side by side; bit-identical to processBlock
        on each. The buffers must not overlap. */
    static void processBlockPair (bool highPass, CutFilter& a, CutFilter& b, float* samplesA, float* samplesB,
                                  int numSamples) noexcept;

    /** One sample each through two independent filters, section by section side by side. The two
        dependency chains then overlap in the processor; every result is bit-identical to running
        the filters one after the other. */
    template <bool highPass>
    static void processPair (CutFilter& a, CutFilter& b, float& xa, float& xb) noexcept
    {
        if (a.hasFirstOrder)
            xa = a.processFirstOrder<highPass> (xa);
        if (b.hasFirstOrder)
            xb = b.processFirstOrder<highPass> (xb);

        if (a.numSections == b.numSections)
        {
            for (int i = 0; i < a.numSections; ++i)
            {
                xa = processSection<highPass> (a.sections[(size_t)i], xa);
                xb = processSection<highPass> (b.sections[(size_t)i], xb);
            }
            return;
        }

        for (int i = 0; i < a.numSections; ++i)
            xa = processSection<highPass> (a.sections[(size_t)i], xa);
        for (int i = 0; i < b.numSections; ++i)
            xb = processSection<highPass> (b.sections[(size_t)i], xb);
    }

private:
    template <bool highPass> float processFirstOrder (float x) noexcept
    {
        return firstOrderStep<highPass> (x, firstOrderState, firstOrderCoeff);
    }

    template <bool highPass> static float firstOrderStep (float x, float& state, float coeff) noexcept
    {
        const float v = (x - state) * coeff;
        const float lp = state + v;
        state = lp + v;
        return highPass ? x - lp : lp;
    }

    template <bool highPass> void firstOrderBlock (float* samples, int numSamples) noexcept;
    template <bool highPass>
    static void firstOrderBlockPair (CutFilter& a, CutFilter& b, float* samplesA, float* samplesB,
                                     int numSamples) noexcept;

    template <bool highPass> static float processSection (SvfSection& s, float x) noexcept
    {
        const float d = x - s.s2;
        const float b = s.a1 * s.s1 + s.a2 * d;
        const float l = s.s2 + s.a2 * s.s1 + s.a3 * d;
        s.s1 = 2.0f * b - s.s1;
        s.s2 = 2.0f * l - s.s2;
        return highPass ? x - (s.k * b + l) : l;
    }
};

/** The slope index 0..9 of a stored SLOPE value: truncated toward zero and clamped. Clamping
    happens in floating point first, so NaN (read as 0) and huge values are safe. */
int cutSlopeIndex (float value) noexcept;

/** The cutoff a design uses: 20 Hz below 20 Hz (NaN included), else at most 0.45 · sampleRate. */
float cutoffForDesign (float frequencyHz, float sampleRate) noexcept;

/** The pre-warped frequency coefficient tan(π · fc / sampleRate) of a cutoff. */
float prewarp (float cutoffHz, float sampleRate) noexcept;

/** Q limited to 0.025..40 (NaN reads as 0.025). */
float clampQ (float q) noexcept;

/** Designs the used sections and the first-order section of a filter for its current layout.
    The first section takes q (unless the slope is the 16-section brickwall); every further
    section has Q 0.707. States are left untouched. */
void designCutFilter (CutFilter& filter, float frequencyHz, float q, float sampleRate) noexcept;

/** The highest frequency a response is evaluated at: just under half the sample rate, where the
    pre-warped frequency tan(π · f / sampleRate) is still finite. */
float evaluationFrequency (float frequencyHz, float sampleRate) noexcept;

/** The magnitude of a designed filter (high-pass or low-pass output) at the pre-warped frequency
    w = prewarp (evaluationFrequency (f, sampleRate), sampleRate). Exact for the trapezoidal
    sections: the bilinear map makes their digital response the analog prototype's at w. */
double cutFilterMagnitude (const CutFilter& filter, bool highPass, double w) noexcept;
