/*
 * Builds the complex filter from a normalised s-plane design and runs it. prepare() scales every
 * residue and the direct gain by the passband gain and f = min(20000/sr, 0.46), scales each pole
 * by f and maps it to a z-plane one-pole through exp. processAnalytic() then runs all sections in
 * parallel on a real input and sums them with the direct term. Each channel's state stores the
 * twelve real parts first and the twelve imaginary parts after them.
 */
#include "fx/HilbertFilter.h"

#include <algorithm>
#include <cmath>

namespace
{
/** Residues and poles of the normalised design, s-plane, {real, imaginary}. */
constexpr float kCoefficients[HilbertFilter::numSections][2] = {
    {-0.000224352087f, 0.00543499039f}, {0.0107500562f, -0.0173890684f}, {-0.0456795879f, 0.0229166932f},
    {0.112825006f, 0.00278413668f},     {-0.208067581f, -0.104628958f},  {0.287178367f, 0.336192399f},
    {-0.254675299f, -0.683033884f},     {0.0481081828f, 0.954061568f},   {0.22786136f, -0.891273558f},
    {-0.365411848f, 0.52508831f},       {0.280729055f, -0.155131206f},   {-0.0935061797f, 0.00512245856f}};
constexpr float kPoles[HilbertFilter::numSections][2] = {
    {-0.00495335972f, 0.00925798807f}, {-0.0178594906f, 0.0273493733f}, {-0.0413714387f, 0.0744756907f},
    {-0.0882148445f, 0.178349674f},    {-0.179229662f, 0.396013409f},   {-0.338261813f, 0.829229534f},
    {-0.557688713f, 1.61298537f},      {-0.735157728f, 2.79987407f},    {-0.719057381f, 4.16396189f},
    {-0.517871022f, 5.29724836f},      {-0.280197471f, 5.99598598f},    {-0.0852751359f, 6.30484915f}};

// Values at or below 1e-35 in magnitude become zero, so decaying section states never turn
// denormal.
float flushTiny (float v) noexcept
{
    return std::abs (v) > 1.0e-35f ? v : 0.0f;
}
} // namespace

void HilbertFilter::prepare (double sampleRate, int numChannels, float passbandGain)
{
    // The negated test also catches a NaN rate; with no states, every channel is out of range and
    // processAnalytic() returns 0.
    if (!(sampleRate > 0.0) || numChannels <= 0)
    {
        states.clear();
        directGain = 0.0f;
        return;
    }
    // For example 0.4167 at 48 kHz and 0.4535 at 44.1 kHz, while 32 kHz would give 0.625 and is
    // held to 0.46.
    const float f = (float)std::min (20000.0 / sampleRate, 0.46);
    directGain = 0.0005241144f * passbandGain * f;
    for (int k = 0; k < numSections; ++k)
    {
        coefRe[(size_t)k] = kCoefficients[k][0] * passbandGain * f;
        coefIm[(size_t)k] = kCoefficients[k][1] * passbandGain * f;
        // z = exp(p·f) has magnitude exp(Re·f) and angle Im·f; a pole with negative real part
        // lands inside the unit circle.
        const float magnitude = std::exp (kPoles[k][0] * f);
        const float angle = kPoles[k][1] * f;
        poleRe[(size_t)k] = magnitude * std::cos (angle);
        poleIm[(size_t)k] = magnitude * std::sin (angle);
    }
    states.assign ((size_t)numChannels, State{});
}

void HilbertFilter::clear() noexcept
{
    for (auto& s : states)
        s.fill (0.0f);
}

std::complex<float> HilbertFilter::processAnalytic (int channel, float x) noexcept
{
    if (channel < 0 || channel >= (int)states.size())
        return {};
    if (!std::isfinite (x))
        x = 0.0f;

    auto& s = states[(size_t)channel];
    State next;
    bool finite = true;
    // Each section computes c·x + p·s as a complex product into next, so the state is written only
    // once every section is known to be finite.
    for (int k = 0; k < numSections; ++k)
    {
        const float re = s[(size_t)k];
        const float im = s[(size_t)(k + numSections)];
        const float nr = coefRe[(size_t)k] * x + poleRe[(size_t)k] * re - poleIm[(size_t)k] * im;
        const float ni = coefIm[(size_t)k] * x + poleRe[(size_t)k] * im + poleIm[(size_t)k] * re;
        finite = finite && std::isfinite (nr) && std::isfinite (ni);
        next[(size_t)k] = nr;
        next[(size_t)(k + numSections)] = ni;
    }
    // A non-finite result zeroes this channel's sections and returns only the direct term for this
    // sample.
    if (!finite)
    {
        s.fill (0.0f);
        return {directGain * x, 0.0f};
    }

    float sumRe = 0.0f;
    float sumIm = 0.0f;
    for (int k = 0; k < numSections; ++k)
    {
        const float re = flushTiny (next[(size_t)k]);
        const float im = flushTiny (next[(size_t)(k + numSections)]);
        s[(size_t)k] = re;
        s[(size_t)(k + numSections)] = im;
        sumRe += re;
        sumIm += im;
    }
    return {directGain * x + sumRe, sumIm};
}
