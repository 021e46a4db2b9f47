/*
 * Implements the cut filter's block paths, its slope and design helpers, and its analytic
 * magnitude. A block runs the one-pole section over the whole block first. It then copies each
 * used section's coefficients and states into the cascade structures, runs the shared cascade and
 * copies the states back, so the CutFilter keeps the state between calls. Blocks shorter than
 * kSvfShortestWavefrontBlock take the per-sample path instead. setSlope fixes the layout,
 * designCutFilter must follow it to fill the sections now in use, and cutFilterMagnitude reads
 * those coefficients back.
 */
#include "dsp/CutFilter.h"

#include "dsp/SvfCascade.h"
#include "params/ParameterTable.h"

#include <algorithm>
#include <cmath>

namespace
{
constexpr float kPi = 3.1415927f;
constexpr float kFixedDamping = 1.4144272f; // 1 / 0.707

void setCoefficients (SvfSection& s, float g, float k) noexcept
{
    s.g = g;
    s.k = k;
    // a1 = 1 / (1 + g·(g + k)) is the shared denominator of the trapezoidal solve, and a2 and a3
    // are g and g² times it, as processSection uses them; with g = 1 and k = 1 all three are 1/3.
    s.a1 = 1.0f / ((k + g) * g + 1.0f);
    s.a2 = g * s.a1;
    s.a3 = g * s.a2;
}

void packSections (const CutFilter& f, SvfCascadeCoeffs& c, SvfCascadeState& st) noexcept
{
    // The structures start cleared, so only the used sections carry this filter's values.
    c.clear();
    st.clear();
    c.numSections = f.numSections;
    for (int i = 0; i < f.numSections; ++i)
    {
        const auto& s = f.sections[(size_t)i];
        c.setSection (i, s.a1, s.a2, s.a3, s.k);
        st.s1[i] = s.s1;
        st.s2[i] = s.s2;
    }
}

void unpackStates (const SvfCascadeState& st, CutFilter& f) noexcept
{
    // Only states come back; running never changes the filter's coefficients.
    for (int i = 0; i < f.numSections; ++i)
    {
        auto& s = f.sections[(size_t)i];
        s.s1 = st.s1[i];
        s.s2 = st.s2[i];
    }
}
} // namespace

template <bool highPass> void CutFilter::firstOrderBlock (float* samples, int numSamples) noexcept
{
    // The state lives in a local while the loop runs: the buffer could alias the member.
    float state = firstOrderState;
    const float coeff = firstOrderCoeff;
    for (int i = 0; i < numSamples; ++i)
        samples[i] = firstOrderStep<highPass> (samples[i], state, coeff);
    firstOrderState = state;
}

template <bool highPass>
void CutFilter::firstOrderBlockPair (CutFilter& a, CutFilter& b, float* samplesA, float* samplesB,
                                     int numSamples) noexcept
{
    // Two independent recursions in one loop, each with only its own state and coefficient, so
    // each buffer ends as a separate firstOrderBlock would leave it.
    float stateA = a.firstOrderState, stateB = b.firstOrderState;
    const float coeffA = a.firstOrderCoeff, coeffB = b.firstOrderCoeff;
    for (int i = 0; i < numSamples; ++i)
    {
        const float xa = samplesA[i], xb = samplesB[i];
        samplesA[i] = firstOrderStep<highPass> (xa, stateA, coeffA);
        samplesB[i] = firstOrderStep<highPass> (xb, stateB, coeffB);
    }
    a.firstOrderState = stateA;
    b.firstOrderState = stateB;
}

void CutFilter::processBlock (bool highPass, float* samples, int numSamples) noexcept
{
    if (numSamples <= 0)
        return;

    // Short blocks go sample by sample through process<>, which also runs the first-order section;
    // the early return skips the block path entirely.
    if (numSamples < kSvfShortestWavefrontBlock)
    {
        for (int i = 0; i < numSamples; ++i)
            samples[i] = highPass ? process<true> (samples[i]) : process<false> (samples[i]);
        return;
    }

    // The one-pole runs over the whole block before the cascade, the same order process<> keeps
    // per sample.
    if (hasFirstOrder)
    {
        if (highPass)
            firstOrderBlock<true> (samples, numSamples);
        else
            firstOrderBlock<false> (samples, numSamples);
    }

    // A layout with no second-order sections needs no packing or cascade run.
    if (numSections <= 0)
        return;

    SvfCascadeCoeffs coeffs;
    SvfCascadeState state;
    packSections (*this, coeffs, state);
    runSvfCascade (highPass ? SvfOutput::highPass : SvfOutput::lowPass, coeffs, state, samples, numSamples);
    unpackStates (state, *this);
}

void CutFilter::processBlockPair (bool highPass, CutFilter& a, CutFilter& b, float* samplesA, float* samplesB,
                                  int numSamples) noexcept
{
    if (numSamples <= 0)
        return;

    if (numSamples < kSvfShortestWavefrontBlock)
    {
        for (int i = 0; i < numSamples; ++i)
        {
            float xa = samplesA[i], xb = samplesB[i];
            if (highPass)
                processPair<true> (a, b, xa, xb);
            else
                processPair<false> (a, b, xa, xb);
            samplesA[i] = xa;
            samplesB[i] = xb;
        }
        return;
    }

    if (a.hasFirstOrder && b.hasFirstOrder)
    {
        if (highPass)
            firstOrderBlockPair<true> (a, b, samplesA, samplesB, numSamples);
        else
            firstOrderBlockPair<false> (a, b, samplesA, samplesB, numSamples);
    }
    else if (a.hasFirstOrder || b.hasFirstOrder)
    {
        // When only one filter has a first-order section, only that filter's buffer is run through
        // it.
        auto& f = a.hasFirstOrder ? a : b;
        float* x = a.hasFirstOrder ? samplesA : samplesB;
        if (highPass)
            f.firstOrderBlock<true> (x, numSamples);
        else
            f.firstOrderBlock<false> (x, numSamples);
    }

    SvfCascadeCoeffs coeffsA, coeffsB;
    SvfCascadeState stateA, stateB;
    packSections (a, coeffsA, stateA);
    packSections (b, coeffsB, stateB);
    // Both cascades run in one call, and both states are written back after it.
    runSvfCascadePair (highPass ? SvfOutput::highPass : SvfOutput::lowPass, coeffsA, stateA, samplesA,
                       coeffsB, stateB, samplesB, numSamples);

    unpackStates (stateA, a);
    unpackStates (stateB, b);
}

int cutSlopeIndex (float value) noexcept
{
    // Examples: 3.7 gives 3, 12 gives 9, and −0.5 or NaN gives 0.
    if (!(value >= 0.0f)) // negative or NaN
        return 0;
    if (value >= 9.0f)
        return 9;
    return (int)value;
}

float cutoffForDesign (float frequencyHz, float sampleRate) noexcept
{
    // NaN fails the comparison and lands on 20 Hz. At 48 kHz the ceiling is 21600 Hz, so a 30 kHz
    // request is designed at 21600 Hz.
    if (!(frequencyHz >= 20.0f))
        return 20.0f;
    const float ceiling = 0.45f * sampleRate;
    return frequencyHz < ceiling ? frequencyHz : ceiling;
}

float prewarp (float cutoffHz, float sampleRate) noexcept
{
    // A cutoff of a quarter of the sample rate gives tan(π/4) = 1.
    return std::tan (cutoffHz * kPi / sampleRate);
}

float clampQ (float q) noexcept
{
    // NaN fails the comparison and lands on the lower bound.
    if (!(q >= 0.025f))
        return 0.025f;
    return q > 40.0f ? 40.0f : q;
}

void CutFilter::setSlope (int slopeIndex) noexcept
{
    slopeIndex = slopeIndex < 0 ? 0 : (slopeIndex > 9 ? 9 : slopeIndex);
    const int n = kCutSlopeSections[slopeIndex];

    // The loop runs only when the slope shrinks; sections kept in use keep their states.
    for (int i = n; i < numSections; ++i)
        sections[(size_t)i].s1 = sections[(size_t)i].s2 = 0.0f;

    numSections = n;

    const bool f = kCutSlopeFirstOrder[slopeIndex];
    // The one-pole state is cleared only when that section is being dropped.
    if (hasFirstOrder && !f)
        firstOrderState = 0.0f;

    hasFirstOrder = f;
}

void CutFilter::reset() noexcept
{
    for (auto& s : sections)
        s.s1 = s.s2 = 0.0f;

    firstOrderState = 0.0f;
}

void designCutFilter (CutFilter& filter, float frequencyHz, float q, float sampleRate) noexcept
{
    // One g serves every section and the one-pole alike.
    const float g = prewarp (cutoffForDesign (frequencyHz, sampleRate), sampleRate);

    if (filter.numSections >= 1)
    {
        // Only the 16-section layout counts as the brickwall, and there q has no effect.
        // Otherwise, q = 0.5 on two sections gives section 0 k = 2 and section 1 the fixed
        // damping.
        const bool brickwall = filter.numSections > 15;
        const float k0 = brickwall ? kFixedDamping : 1.0f / clampQ (q);

        for (int i = 0; i < filter.numSections; ++i)
            setCoefficients (filter.sections[(size_t)i], g, i == 0 ? k0 : kFixedDamping);
    }

    if (filter.hasFirstOrder)
        filter.firstOrderCoeff = g / (1.0f + g);
}

float evaluationFrequency (float frequencyHz, float sampleRate) noexcept
{
    const float ceiling = 0.4999f * sampleRate;
    // Zero, negative and NaN frequencies all give 0.
    if (!(frequencyHz > 0.0f))
        return 0.0f;
    return frequencyHz < ceiling ? frequencyHz : ceiling;
}

double cutFilterMagnitude (const CutFilter& filter, bool highPass, double w) noexcept
{
    // Starting at 1 gives unit magnitude to a filter with no sections in use.
    double m = 1.0;

    if (filter.hasFirstOrder)
    {
        // The one-pole step keeps g / (1 + g); its g is recovered from that.
        const double c = filter.firstOrderCoeff;
        // Since c = g / (1 + g), (1 − c) / c equals 1 / g, so v = w / g; c = 0.5 gives v = w.
        const double v = w * (1.0 - c) / c;
        // The one-pole low-pass is 1/√(1 + v²); the high-pass multiplies that by v.
        m = (highPass ? v : 1.0) / std::sqrt (1.0 + v * v);
    }

    for (int i = 0; i < filter.numSections; ++i)
    {
        const auto& s = filter.sections[(size_t)i];
        const double v = w / (double)s.g;
        const double v2 = v * v;
        const double k = s.k;
        // |1 − v² + j·k·v| is the analog section's denominator; at v = 1 the low-pass magnitude is
        // 1/k, which is Q.
        const double den = std::sqrt ((1.0 - v2) * (1.0 - v2) + k * k * v2);
        // The floor keeps the division finite should the denominator reach zero.
        m *= (highPass ? v2 : 1.0) / std::max (den, 1.0e-300);
    }

    return m;
}
