/*
 * Moves every frequency by a fixed number of Hz. Each sample becomes an analytic signal through a
 * HilbertFilter at passband gain 2 and is multiplied by a unit complex oscillator. The real part
 * of the product then goes through a second HilbertFilter at gain 1 before the dry/wet mix.
 * process() converts the parameters to Hz once per call through currentShift(), whose random
 * offset is redrawn only after updateRetrigger() sees a new trigger. Oscillator phases carry
 * across blocks in phases[], and prepare() must set rate, channels and filters before processing.
 */
#include "fx/PitchShifter.h"

#include "dsp/DspMath.h"

#include <algorithm>
#include <cmath>

namespace
{
constexpr double kTwoPi = 6.283185307179586476925;

/** Wraps a phase into [0, 2π) with a floating-point remainder; a non-finite phase becomes 0. */
float wrapPhase (double phase) noexcept
{
    if (!std::isfinite (phase))
        return 0.0f;
    double wrapped = std::fmod (phase, kTwoPi);
    if (wrapped < 0.0)
        wrapped += kTwoPi;
    const auto result = (float)wrapped;
    // Rounding to float can turn a value just below 2π into exactly 2π, which is mapped to 0.
    return result < (float)kTwoPi ? result : 0.0f;
}
} // namespace

PitchShifter::PitchShifter (const FxSlotParams::Pitch& boundParams) : params (boundParams)
{
    const auto address = (uint32_t) reinterpret_cast<uintptr_t> (this);
    // An xorshift state of 0 would stay 0 forever, so a fixed nonzero value replaces it.
    randomState = address != 0 ? address : 0x12345678u;
}

void PitchShifter::prepare (double newSampleRate, int newNumChannels)
{
    analytic.prepare (newSampleRate, newNumChannels, 2.0f);
    bandLimiter.prepare (newSampleRate, newNumChannels, 1.0f);
    sampleRate = (float)newSampleRate;
    numChannels = std::max (0, newNumChannels);
    // Rates below 1 Hz give 0, so the oscillators stand still.
    radiansPerHz = newSampleRate >= 1.0 ? (float)(kTwoPi / newSampleRate) : 0.0f;
    phases[0] = phases[1] = 0.0f;
    randomOffset = 0.0f;
    rearm = previousTrigger = fault = false;
}

void PitchShifter::clear() noexcept
{
    analytic.clear();
    bandLimiter.clear();
    phases[0] = phases[1] = 0.0f;
    randomOffset = 0.0f;
    rearm = previousTrigger = fault = false;
}

// rearm is set only on a rising edge across blocks, when a block has any nonzero flag in its first
// numSamples entries after a block with none. A null pointer counts as no trigger.
void PitchShifter::updateRetrigger (const std::vector<uint8_t>* triggerFlags, int numSamples) noexcept
{
    bool triggered = false;
    if (triggerFlags != nullptr && numSamples > 0)
    {
        const auto count = std::min ((size_t)numSamples, triggerFlags->size());
        triggered = std::any_of (triggerFlags->begin(), triggerFlags->begin() + (std::ptrdiff_t)count,
                                 [] (uint8_t flag) { return flag != 0; });
    }
    if (triggered && !previousTrigger)
        rearm = true;
    previousTrigger = triggered;
}

PitchShifter::Shift PitchShifter::currentShift() noexcept
{
    const float transpose = dspmath::finiteOr (params.freqShift, 0.0f);
    const float hzMode = dspmath::finiteOr (params.hzMode, 0.0f);
    const float hzFreq = dspmath::finiteOr (params.hzFreq, 0.0f);
    const float detuneCents = dspmath::finiteOr (params.stereoDetune, 0.0f);
    const float detuneHz = dspmath::finiteOr (params.stereoDetuneHz, 0.0f);
    const float randomRange = dspmath::finiteOr (params.randomPitch, 0.0f);
    const float dryWet = dspmath::finiteOr (params.dryWet, 0.0f);

    if (rearm)
    {
        rearm = false;
        // With no random range the previous offset is kept, not reset; it returns to 0 only in
        // prepare() or clear().
        if (randomRange > 0.0f)
        {
            randomState ^= randomState << 13;
            randomState ^= randomState >> 17;
            randomState ^= randomState << 5;
            // randomState / 2^31 − 1 lies in [−1, 1) and is scaled by the range in semitones.
            randomOffset = ((float)randomState / 2147483648.0f - 1.0f) * randomRange;
        }
    }

    Shift result{};
    if (hzMode > 0.5f)
    {
        // Hz mode moves hzFreq by the Hz change that the offset, held to ±24 semitones, gives a
        // 440 Hz tone; offset 0 gives exactly hzFreq, offset 12 adds 440 Hz.
        const float octaves =
            randomOffset < -24.0f ? -2.0f : (randomOffset > 24.0f ? 2.0f : randomOffset / 12.0f);
        result.shiftHz = (hzFreq - 440.0f) + 440.0f * std::exp2 (octaves);
        result.detuneHz = detuneHz;
    }
    else
    {
        const float semitones = randomOffset + transpose;
        // Semitone mode uses the Hz change of a 440 Hz tone: +12 gives 440 and −12 gives −220,
        // limited to −412.5 … 6600 at ±48. Detune of ±1200 cents gives 440 or −220.
        result.shiftHz =
            semitones < -48.0f ? -412.5f : 440.0f * std::exp2 (std::min (semitones, 48.0f) / 12.0f) - 440.0f;
        result.detuneHz = detuneCents < -1200.0f
                              ? -220.0f
                              : 440.0f * std::exp2 (std::min (detuneCents, 1200.0f) / 1200.0f) - 440.0f;
    }
    result.shiftHz = dspmath::finiteOr (result.shiftHz, 0.0f);
    result.detuneHz = dspmath::finiteOr (result.detuneHz, 0.0f);
    result.wet = std::clamp (dryWet / 100.0f, 0.0f, 1.0f);
    return result;
}

float PitchShifter::shiftSample (int channel, float x, float oscRe, float oscIm, float dry,
                                 float wet) noexcept
{
    x = dspmath::finiteOr (x, 0.0f);
    const auto a = analytic.processAnalytic (channel, x);
    // Real part of the analytic signal times the oscillator, which moves each frequency by the
    // oscillator frequency instead of scaling it.
    const float y = a.real() * oscRe - a.imag() * oscIm;
    float z = bandLimiter.processReal (channel, y);
    if (!std::isfinite (z))
    {
        z = 0.0f;
        // Only the first non-finite output clears both filters. fault stays set until clear() or
        // prepare(), and later non-finite outputs are just replaced by 0.
        if (!fault)
        {
            fault = true;
            analytic.clear();
            bandLimiter.clear();
        }
    }
    const float out = x * dry + z * wet;
    return std::abs (out) > 1.0e-35f ? out : 0.0f;
}

namespace
{
/** A unit complex oscillator advanced by multiplication, renormalised every 64 samples. */
struct Oscillator
{
    float startPhase, increment, re, im, stepRe, stepIm;

    Oscillator (float& storedPhase, float phaseIncrement)
        : startPhase (wrapPhase (storedPhase)), increment (phaseIncrement), re (std::cos (startPhase)),
          im (std::sin (startPhase)), stepRe (std::cos (phaseIncrement)), stepIm (std::sin (phaseIncrement))
    {
        storedPhase = startPhase;
    }

    // Rotates by the step each sample. Every 64th call rescales to unit length, or rebuilds the
    // phase from the start phase if the magnitude is 0 or non-finite.
    void advance (int sampleIndex) noexcept
    {
        const float nextRe = re * stepRe - im * stepIm;
        im = re * stepIm + im * stepRe;
        re = nextRe;
        if ((sampleIndex & 63) == 63)
        {
            const float magnitude = std::sqrt (re * re + im * im);
            if (magnitude > 0.0f && std::isfinite (magnitude))
            {
                re /= magnitude;
                im /= magnitude;
            }
            else
            {
                const float phase =
                    wrapPhase ((double)startPhase + (double)(sampleIndex + 1) * (double)increment);
                re = std::cos (phase);
                im = std::sin (phase);
            }
        }
    }

    // Phase recovered from the current rotation and wrapped to [0, 2π).
    float endPhase() const noexcept { return wrapPhase (std::atan2 ((double)im, (double)re)); }
};
} // namespace

void PitchShifter::process (float* const* channels, int blockChannels, int startSample,
                            int numSamples) noexcept
{
    // Two oscillator phases exist, so at most two channels are shifted.
    const int chans = std::min ({blockChannels, numChannels, 2});
    // A block with no channels, no samples or no positive sample rate is left untouched.
    if (chans <= 0 || numSamples <= 0 || !(sampleRate > 0.0f))
        return;

    const Shift shift = currentShift();
    const float dry = 1.0f - shift.wet;

    // With detune, each channel gets its own oscillator, at shift − detune for channel 0 and shift
    // + detune for channel 1, with its own stored phase. Otherwise one oscillator drives every
    // channel and both phases end equal.
    if (std::abs (shift.detuneHz) > 0.001f)
    {
        for (int ch = 0; ch < chans; ++ch)
        {
            const float hz = ch == 0 ? shift.shiftHz - shift.detuneHz : shift.shiftHz + shift.detuneHz;
            float* samples = channels[ch] + startSample;
            Oscillator osc (phases[ch], hz * radiansPerHz);
            for (int i = 0; i < numSamples; ++i)
            {
                samples[i] = shiftSample (ch, samples[i], osc.re, osc.im, dry, shift.wet);
                osc.advance (i);
            }
            phases[ch] = osc.endPhase();
        }
        return;
    }

    Oscillator osc (phases[0], shift.shiftHz * radiansPerHz);
    for (int i = 0; i < numSamples; ++i)
    {
        for (int ch = 0; ch < chans; ++ch)
        {
            float& sample = channels[ch][startSample + i];
            sample = shiftSample (ch, sample, osc.re, osc.im, dry, shift.wet);
        }
        osc.advance (i);
    }
    phases[0] = phases[1] = osc.endPhase();
}
