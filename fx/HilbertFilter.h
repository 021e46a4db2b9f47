#pragma once

#include <array>
#include <complex>
#include <vector>

/** A complex IIR filter of twelve parallel one-pole sections whose response is close to a constant
    gain for positive frequencies from about 50 Hz up to min(20 kHz, 0.46 × sample rate) and close to
    0 for negative frequencies: with a passband gain of 2 its real part reproduces the input and its
    imaginary part is the input's Hilbert transform. */
class HilbertFilter
{
public:
    static constexpr int numSections = 12;

    /** Computes the sections for this rate and allocates one zeroed state per channel. A sample rate
        ≤ 0 or no channels leaves a filter that passes nothing. */
    void prepare (double sampleRate, int numChannels, float passbandGain);

    /** Zeroes every channel's section states. */
    void clear() noexcept;

    /** One sample through one channel; a channel that was not prepared gives 0. */
    std::complex<float> processAnalytic (int channel, float x) noexcept;

    /** The real part of processAnalytic(). */
    float processReal (int channel, float x) noexcept { return processAnalytic (channel, x).real(); }

private:
    using State = std::array<float, 2 * numSections>;

    std::array<float, numSections> coefRe{}, coefIm{};
    std::array<float, numSections> poleRe{}, poleIm{};
    std::vector<State> states;
    float directGain = 0.0f;
};
