/*
 * Designs and runs one EQ band. Bell, notch and the shelves use one trapezoidal section whose
 * output mixes the input, band-pass and low-pass with m0, m1 and m2. Low and high cuts use two
 * CutFilters, one per channel, sharing one design. updateBandCoefficients picks the design and
 * resets states when the type changes or the band switches on. processBand and processBandStereo
 * run the stored design, and bandMagnitude evaluates it at a pre-warped frequency.
 */
#include "dsp/EqBandFilter.h"

#include <algorithm>
#include <cmath>

namespace
{
/** Gains stay inside the GAIN rows' range, so A · A is always finite. */
float clampGainDb (float gainDb) noexcept
{
    // The limits are read from lane 1 band 1's GAIN row and applied to every band.
    const auto& range = param_ranges[pidx::laneBand (1, 1, pidx::BAND_GAIN)];
    // NaN gives 0 dB; anything else below the range gives its start.
    if (!(gainDb >= range.start)) // below the range, or NaN
        return gainDb != gainDb ? 0.0f : range.start;
    return gainDb > range.end ? range.end : gainDb;
}

void designSection (EqBandFilter& band, const float* p, EqBandType type, float sampleRate) noexcept
{
    // A = 10^(dB/40) is the square root of the linear gain, so 6 dB gives A ≈ 1.41 and A·A ≈ 2.
    const float A = std::pow (10.0f, 0.025f * clampGainDb (p[pidx::BAND_GAIN]));
    const float g0 = prewarp (cutoffForDesign (p[pidx::BAND_FREQ], sampleRate), sampleRate);
    const float qc = clampQ (p[pidx::BAND_Q]);

    float g = g0, k = 1.0f / qc;

    switch (type)
    {
    case EqBandType::bell:
        // At the centre frequency (v = 1) the real part is zero and the magnitude comes out as
        // A·A, so 6 dB peaks at about 2.
        k = 1.0f / (qc * A);
        band.m0 = 1.0f;
        band.m1 = k * (A * A - 1.0f);
        band.m2 = 0.0f;
        break;
    case EqBandType::notch:
        band.m0 = 1.0f;
        // m1 = −k cancels the band-pass term at v = 1, giving zero output at the centre.
        band.m1 = -k;
        band.m2 = 0.0f;
        break;
    case EqBandType::lowShelf:
        // The low shelf has gain A·A at DC and 1 high up; the high shelf is the reverse. Each
        // moves g by √A.
        g = g0 / std::sqrt (A);
        band.m0 = 1.0f;
        band.m1 = k * (A - 1.0f);
        band.m2 = A * A - 1.0f;
        break;
    case EqBandType::highShelf:
        g = g0 * std::sqrt (A);
        band.m0 = A * A;
        band.m1 = k * (1.0f - A) * A;
        band.m2 = 1.0f - A * A;
        break;
    case EqBandType::lowCut:
    case EqBandType::highCut:
        // Cuts are designed by designCut; returning here leaves the section fields as they were.
        return;
    }

    band.g = g;
    band.k = k;
    band.a1 = 1.0f / ((k + g) * g + 1.0f);
    band.a2 = g * band.a1;
    band.a3 = g * band.a2;
}

void designCut (EqBandFilter& band, const float* p, float sampleRate) noexcept
{
    // Both channels take the same slope, but only channel 0 is designed; its coefficients are
    // copied across below.
    const int slope = cutSlopeIndex (p[pidx::BAND_SLOPE]);
    band.cut[0].setSlope (slope);
    band.cut[1].setSlope (slope);
    designCutFilter (band.cut[0], p[pidx::BAND_FREQ], p[pidx::BAND_Q], sampleRate);

    // Channel 1 shares channel 0's design; only the states are per channel.
    auto& src = band.cut[0];
    auto& dst = band.cut[1];
    for (int i = 0; i < src.numSections; ++i)
    {
        const auto& a = src.sections[(size_t)i];
        auto& b = dst.sections[(size_t)i];
        b.g = a.g;
        b.k = a.k;
        b.a1 = a.a1;
        b.a2 = a.a2;
        b.a3 = a.a3;
    }
    if (src.hasFirstOrder)
        dst.firstOrderCoeff = src.firstOrderCoeff;
}
} // namespace

EqBandType bandTypeForBand (int band, float value) noexcept
{
    // Truncation toward zero only matters at the pair boundaries, all of which lie in 0..6.
    const float v = value != value ? -1.0f : (value < -1.0f ? -1.0f : (value > 6.0f ? 6.0f : value));
    const int t = (int)v;

    if (band <= 1)
        return t < 3 ? EqBandType::lowCut : EqBandType::lowShelf;
    if (band >= 8)
        return t < 5 ? EqBandType::highCut : EqBandType::highShelf;
    return t > 0 ? EqBandType::notch : EqBandType::bell;
}

void EqBandFilter::resetState() noexcept
{
    s1[0] = s1[1] = s2[0] = s2[1] = 0.0f;
    cut[0].reset();
    cut[1].reset();
}

void updateBandCoefficients (EqBandFilter& band, const float* p, EqBandType type, bool on,
                             float sampleRate) noexcept
{
    // Retuning or switching off keeps the states; only a type change or switching on clears them.
    if (type != band.type || (on && !band.on))
        band.resetState();

    band.type = type;
    band.on = on;

    // The design runs whether or not the band is on.
    if (type == EqBandType::lowCut || type == EqBandType::highCut)
        designCut (band, p, sampleRate);
    else
        designSection (band, p, type, sampleRate);
}

void processBand (EqBandFilter& band, int channel, float* samples, int numSamples) noexcept
{
    // Empty blocks and channels other than 0 and 1 are ignored.
    if (numSamples <= 0 || (channel != 0 && channel != 1))
        return;

    const auto c = (size_t)channel;

    if (band.type == EqBandType::lowCut || band.type == EqBandType::highCut)
    {
        // A low cut runs as high-pass, a high cut as low-pass.
        band.cut[c].processBlock (band.type == EqBandType::lowCut, samples, numSamples);
        return;
    }

    const float a1 = band.a1, a2 = band.a2, a3 = band.a3;
    const float m0 = band.m0, m1 = band.m1, m2 = band.m2;
    // States stay in locals for the loop and are written back once after it.
    float s1 = band.s1[c], s2 = band.s2[c];

    for (int i = 0; i < numSamples; ++i)
    {
        const float x = samples[i];
        const float d = x - s2;
        const float b = a1 * s1 + a2 * d;
        const float l = s2 + a2 * s1 + a3 * d;
        s1 = 2.0f * b - s1;
        s2 = 2.0f * l - s2;
        // Written with the same grouping as the stereo loop's output lines.
        samples[i] = (m0 * x + m1 * b) + m2 * l;
    }

    band.s1[c] = s1;
    band.s2[c] = s2;
}

void processBandStereo (EqBandFilter& band, float* left, float* right, int numSamples) noexcept
{
    if (numSamples <= 0)
        return;

    if (band.type == EqBandType::lowCut || band.type == EqBandType::highCut)
    {
        // Both channels' cuts run side by side; the two buffers must not overlap.
        CutFilter::processBlockPair (band.type == EqBandType::lowCut, band.cut[0], band.cut[1], left, right,
                                     numSamples);
        return;
    }

    const float a1 = band.a1, a2 = band.a2, a3 = band.a3;
    const float m0 = band.m0, m1 = band.m1, m2 = band.m2;
    float s1l = band.s1[0], s2l = band.s2[0], s1r = band.s1[1], s2r = band.s2[1];

    for (int i = 0; i < numSamples; ++i)
    {
        const float xl = left[i], xr = right[i];
        const float dl = xl - s2l, dr = xr - s2r;
        const float bl = a1 * s1l + a2 * dl, br = a1 * s1r + a2 * dr;
        const float ll = s2l + a2 * s1l + a3 * dl, lr = s2r + a2 * s1r + a3 * dr;
        s1l = 2.0f * bl - s1l;
        s1r = 2.0f * br - s1r;
        s2l = 2.0f * ll - s2l;
        s2r = 2.0f * lr - s2r;
        left[i] = (m0 * xl + m1 * bl) + m2 * ll;
        right[i] = (m0 * xr + m1 * br) + m2 * lr;
    }

    band.s1[0] = s1l;
    band.s2[0] = s2l;
    band.s1[1] = s1r;
    band.s2[1] = s2r;
}

double bandMagnitude (const EqBandFilter& band, double w) noexcept
{
    if (band.type == EqBandType::lowCut || band.type == EqBandType::highCut)
        return cutFilterMagnitude (band.cut[0], band.type == EqBandType::lowCut, w);

    // y = m0 · x + m1 · band-pass + m2 · low-pass of one section.
    const double v = w / (double)band.g, v2 = v * v, k = band.k;
    // With the section's denominator 1 − v² + j·k·v, the numerator m0·(1 − v² + j·k·v) + m1·j·v +
    // m2 splits into this real part and the imaginary part below.
    const double re = band.m0 * (1.0 - v2) + band.m2;
    const double im = v * (band.m0 * k + band.m1);
    const double den = (1.0 - v2) * (1.0 - v2) + k * k * v2;
    // The floor keeps the ratio finite where the denominator would vanish.
    return std::sqrt ((re * re + im * im) / std::max (den, 1.0e-12));
}
