#pragma once

#include "params/ParameterTable.h"
#include "support/Snapshots.h"

#include <array>
#include <cmath>
#include <functional>

namespace dsptest
{
/** Gain in dB of a per-sample process at one frequency: a unit sine is run through it for
    `settleSeconds`, then a sine and cosine are fitted to the next `measureSeconds` of output by
    least squares, which is exact for a steady sine whatever the window length. */
inline double sineGainDb (const std::function<float (float)>& process, double frequency, double sampleRate,
                          double settleSeconds = 1.0, double measureSeconds = 0.25)
{
    const int settle = (int)(settleSeconds * sampleRate);
    const int measure = (int)(measureSeconds * sampleRate);
    const double w = 2.0 * M_PI * frequency / sampleRate;

    for (int n = 0; n < settle; ++n)
        process ((float)std::sin (w * n));

    double ss = 0, cc = 0, sc = 0, ys = 0, yc = 0;
    for (int n = settle; n < settle + measure; ++n)
    {
        const double s = std::sin (w * n), c = std::cos (w * n);
        const double y = process ((float)s);
        ss += s * s;
        cc += c * c;
        sc += s * c;
        ys += y * s;
        yc += y * c;
    }

    const double det = ss * cc - sc * sc;
    const double a = (ys * cc - yc * sc) / det;
    const double b = (yc * ss - ys * sc) / det;
    return 20.0 * std::log10 (std::sqrt (a * a + b * b) + 1.0e-30);
}

/** 3.0103 dB, the loss of one section (or a one-pole section) at its cutoff. */
constexpr double kSectionLossDb = 3.0103;
} // namespace dsptest
