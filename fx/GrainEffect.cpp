/*
 * Runs the granular processor one sample at a time. processSample() writes the mono input plus a
 * shaped feedback term into a power-of-two ring, advances a spawn phase that calls startGrain(),
 * then renders every active voice and retires the finished ones. startGrain() draws the random
 * scatter and uses startDistance() and reachFits() to place and size the grain, so it only reads
 * audio recorded since the last reset, then takes a voice index from the free list. Between them
 * the free list and the first numActive entries of activeVoices always hold all maxGrains voice
 * indices. fault() empties them and the recording when a non-finite value appears.
 */
#include "fx/GrainEffect.h"

#include "dsp/DspMath.h"

#include <juce_audio_basics/juce_audio_basics.h>

#include <algorithm>
#include <cmath>
#include <ctime>

using dspmath::clampToRange;

namespace
{
constexpr double pi = 3.14159265358979323846;

/** Grains per whole note for the choices "1/1" … "1/64". */
constexpr float kGrainsPerWholeNote[] = {1.0f,  2.0f,  3.0f,  4.0f,  6.0f, 8.0f,
                                         12.0f, 16.0f, 24.0f, 32.0f, 64.0f};
constexpr int kNumRates = (int)(sizeof (kGrainsPerWholeNote) / sizeof (kGrainsPerWholeNote[0]));

/** The entry at the integer part of a choice value, tested in floating point first; the first
    entry for anything out of range or not finite. */
inline float grainsPerWholeNote (float choice) noexcept
{
    // The negated test also sends NaN to the first entry, since NaN fails every comparison; for
    // example 3.7 picks entry 3 (4 grains per whole note), while 11 or -0.5 picks entry 0.
    if (!(choice >= 0.0f && choice < (float)kNumRates))
        return kGrainsPerWholeNote[0];
    return kGrainsPerWholeNote[(int)choice];
}

// Smallest power of two not below n, and 1 for n ≤ 1; two seconds at 48 kHz, 96000 samples, gives
// 131072.
int nextPowerOfTwo (int n)
{
    int p = 1;
    while (p < n)
        p <<= 1;
    return p;
}

// Gain at x in [0, 1] for each shape. Every shape is 0 at both ends and reaches 1. Shapes 3 and 4
// join a quadratic and a half-cosine at 0.7 and 0.3, where both pieces equal 1, so the curve stays
// continuous.
float windowShape (int shape, float x)
{
    const float fpi = (float)pi;
    switch (shape)
    {
    case 0: // rectangle with short raised-cosine edges
        if (x < 0.05f)
            return 0.5f - 0.5f * std::cos (fpi * x / 0.05f);
        if (x > 0.95f)
            return 0.5f + 0.5f * std::cos (fpi * (x - 0.95f) / 0.05f);
        return 1.0f;
    case 1: // triangle
        return x < 0.5f ? 2.0f * x : 2.0f - 2.0f * x;
    case 2: // round
        return 0.5f - 0.5f * std::cos (2.0f * fpi * x);
    case 3: // slope up
        if (x < 0.7f)
            return (x / 0.7f) * (x / 0.7f);
        return 0.5f + 0.5f * std::cos (fpi * (x - 0.7f) / 0.3f);
    default: // slope down
        if (x < 0.3f)
            return 0.5f - 0.5f * std::cos (fpi * x / 0.3f);
        return ((1.0f - x) / 0.7f) * ((1.0f - x) / 0.7f);
    }
}
} // namespace

// Each coefficient is 1 − exp(−ω/sr), the per-sample step of a one-pole follower: the density gain
// moves up with a 5 ms time constant and down with 50 ms, and the feedback high-pass has its
// corner at 25 Hz.
GrainEffect::GrainEffect (float sr)
    : sampleRate (sr), ringSize (nextPowerOfTwo ((int)std::lround (2.0 * sr))), ringMask (ringSize - 1),
      gainRiseCoef (1.0f - std::exp (-200.0f / sr)), gainFallCoef (1.0f - std::exp (-20.0f / sr)),
      highPassCoef (1.0f - std::exp (-2.0f * (float)pi * 25.0f / sr))
{
    ring.assign ((size_t)ringSize, 0.0f);
    grains.resize ((size_t)maxGrains);
    activeVoices.resize ((size_t)maxGrains);
    // Reserved here so that reset and the fault path rebuild the free list without allocating.
    freeVoices.reserve ((size_t)maxGrains);
    clearVoices();

    {
        // Flushes denormals to zero while the tables are filled; the previous flags come back when
        // the scope ends.
        juce::ScopedNoDenormals noDenormals;
        for (int s = 0; s < numShapes; ++s)
        {
            windows[(size_t)s].resize ((size_t)windowSize);
            // Entry i maps to x = i/(windowSize − 1), so the first entry is x = 0 and the last is
            // x = 1 exactly.
            for (int i = 0; i < windowSize; ++i)
                windows[(size_t)s][(size_t)i] = windowShape (s, (float)i / (float)(windowSize - 1));
        }
    }

    // Mixing the object's address with the current time gives each instance and each run a
    // different grain pattern unless setRandomSeed() is called.
    std::seed_seq seeds{(uint32_t)(reinterpret_cast<uintptr_t> (this) & 0xffffffffu),
                        (uint32_t)std::time (nullptr)};
    random.seed (seeds);
}

void GrainEffect::setRandomSeed (uint32_t seed) noexcept
{
    random.seed (seed);
    // Clearing the distribution's cached state makes the draws after this call depend only on the
    // seed.
    distribution.reset();
}

void GrainEffect::clearVoices() noexcept
{
    for (auto& g : grains)
        g.active = false;
    numActive = 0;
    freeVoices.clear();
    // Indices are pushed in descending order, so back() hands out voice 0 first.
    for (int i = maxGrains; --i >= 0;)
        freeVoices.push_back (i);
}

void GrainEffect::reset() noexcept
{
    // With recorded at 0, startGrain() refuses every read until new audio arrives, so old ring
    // contents are never heard although the ring is not zeroed; writePos keeps its value.
    recorded = 0;
    clearVoices();
    spawnPhase = 0.0f;
    densityCounter = 0;
    gain = gainTarget = 1.0f;
    density = 0.0f;
    faulted = false;
    feedback = 0.0f;
    highPassState = 0.0f;
}

void GrainEffect::fault() noexcept
{
    // Once set, the flag makes later faults do nothing until reset() clears it.
    if (faulted)
        return;
    clearVoices();
    recorded = 0;
    faulted = true;
}

float GrainEffect::interpolate (double position, bool smooth) const noexcept
{
    // position is never negative, so the cast truncates to the floor; masking wraps the four
    // neighbours, e.g. i = 0 reads x0 from ringSize − 1.
    const int i = (int)position;
    const float t = (float)(position - (double)i);
    const float x0 = ring[(size_t)((i - 1) & ringMask)];
    const float x1 = ring[(size_t)(i & ringMask)];
    const float x2 = ring[(size_t)((i + 1) & ringMask)];
    const float x3 = ring[(size_t)((i + 2) & ringMask)];

    if (smooth)
    {
        // Cubic B-spline: its weights sum to one for every t, so smoothing adds no gain ripple.
        const float t2 = t * t, t3 = t2 * t;
        const float u = 1.0f - t;
        const float w0 = u * u * u / 6.0f;
        const float w1 = (3.0f * t3 - 6.0f * t2 + 4.0f) / 6.0f;
        const float w2 = (-3.0f * t3 + 3.0f * t2 + 3.0f * t + 1.0f) / 6.0f;
        const float w3 = t3 / 6.0f;
        return w0 * x0 + w1 * x1 + w2 * x2 + w3 * x3;
    }

    // Catmull-Rom cubic through x1 at t = 0 and x2 at t = 1, clamped to the range of the four
    // samples so it cannot overshoot them.
    const float c1 = 0.5f * (x2 - x0);
    const float c2 = x0 - 2.5f * x1 + 2.0f * x2 - 0.5f * x3;
    const float c3 = 0.5f * (x3 - x0) + 1.5f * (x1 - x2);
    const float y = ((c3 * t + c2) * t + c1) * t + x1;
    const float lo = std::min (std::min (x0, x1), std::min (x2, x3));
    const float hi = std::max (std::max (x0, x1), std::max (x2, x3));
    return std::min (std::max (y, lo), hi);
}

float GrainEffect::windowValue (int shape, double progress) const noexcept
{
    const auto& table = windows[(size_t)shape];
    if (progress <= 0.0)
        return table.front();
    if (progress >= 1.0)
        return table.back();
    const double x = progress * (windowSize - 1);
    // Capping i at windowSize − 2 keeps table[i + 1] in range; progress 0.5 gives x = 511.5, an
    // even mix of entries 511 and 512.
    const int i = std::min ((int)x, windowSize - 2);
    const float f = (float)(x - (double)i);
    return table[(size_t)i] + (table[(size_t)i + 1] - table[(size_t)i]) * f;
}

int GrainEffect::startDistance (int length, int offset, double ratio, bool reversed) const noexcept
{
    // Reversed reads move away from the write head by 1 + r samples per sample; the start adds
    // ceil(r·length) to the offset, e.g. offset 0, r = 1, length 4800 gives 3 + 4800 = 4803.
    if (reversed)
    {
        // Starting at least 4 behind keeps the interpolator's newest sample already written.
        const int d = std::min (ringSize - 4, offset + 3) + (int)std::ceil (ratio * length);
        return std::max (4, d);
    }
    // Forward reads at ratio r close in on the write head by r − 1 samples per sample, so the
    // start must be at least (r − 1)·length + 4 behind; e.g. r = 2, length 4800, offset 100 gives
    // max(4804, 4902) = 4902, capped at ringSize − 4.
    const int m = ratio > 1.0 ? (int)std::ceil ((ratio - 1.0) * length) + 4 : 4;
    return std::min (ringSize - 4, std::max (m, offset + length + 2));
}

bool GrainEffect::reachFits (int length, int offset, double ratio, bool reversed) const noexcept
{
    // The distance behind the write head changes linearly over the grain's life, so checking both
    // ends is enough: the newest sample read must already be written, the oldest one must have been
    // recorded since the last reset and not yet overwritten. The ring keeps growing its recording
    // by one sample per sample until it is full.
    const double step = reversed ? -ratio : ratio;
    const double start = startDistance (length, offset, ratio, reversed);
    // Distance after length samples: the write head gains length and the read moves step·length,
    // so r = 2 forward from 4902 over 4800 samples ends 102 behind.
    const double end = start + (1.0 - step) * length;
    if (start + 2.0 > recorded || start < 4.0 || end < 4.0)
        return false;
    // By the grain's end the recording has grown by length samples, capped at the ring size, and
    // the oldest read keeps 3 samples of margin.
    return end + 3.0 <= (double)std::min (recorded + length, ringSize);
}

void GrainEffect::startGrain (float spray, float pitch, float rate, bool sync) noexcept
{
    // Free rate gives 500/(rate + 1) ms, e.g. 9 Hz gives 50 ms, which is 2400 samples at 48 kHz.
    // Synced gives 500/rate ms, e.g. 8 grains per second gives 62.5 ms. The result is held to
    // 5–2000 ms.
    float ms = rate > 0.0f ? (sync ? 500.0f / rate : 500.0f / (rate + 1.0f)) : 500.0f;
    ms = clampToRange (ms, 5.0f, 2000.0f);
    int length = std::max (1, (int)std::lround (ms * sampleRate / 1000.0f));

    const float reverseDraw = uniform();
    const float pitchDraw = uniform();
    // Pitch scatter happens with probability spray and spans ±24·spray semitones on top of a pitch
    // that processSample() clamps to ±24, so ratio can reach 2^±4.
    if (pitchDraw < spray)
        pitch += 24.0f * spray * (2.0f * uniform() - 1.0f);
    const double ratio = std::exp2 ((double)pitch / 12.0);
    // Reversal happens with probability spray/2.
    const bool reversed = reverseDraw < 0.5f * spray;

    const float r = (float)ratio;
    // Loudness compensation by ratio: r = 4 gives 2, r = 0.5 gives 1/√0.65 ≈ 1.24, r = 1 gives 1.
    const float level = r > 1.0f ? std::sqrt (r) : (r < 1.0f ? 1.0f / std::sqrt (0.7f * r + 0.3f) : 1.0f);

    const float maxOffset = std::round (0.5f * spray * sampleRate);
    // The offset spans ±spray/2 seconds, e.g. ±24000 samples at spray 1 and 48 kHz, and is floored
    // at −3.
    const int offset = std::max (-3, (int)std::lround ((2.0f * uniform() - 1.0f) * maxOffset));

    // While the ring is still filling, a grain whose start lies before the first recorded sample
    // is dropped outright rather than shortened.
    if (recorded < ringSize && startDistance (length, offset, ratio, reversed) + 2 > recorded)
        return; // not enough audio behind the write head yet

    if (!reachFits (length, offset, ratio, reversed))
    {
        // Shorten the grain until it neither outruns the write head nor reaches back past what
        // the ring holds of the audio recorded since the last reset; below 5 ms it is dropped.
        int lo = std::max (1, (int)std::lround (0.005f * sampleRate));
        int hi = length - 1;
        if (lo > hi || !reachFits (lo, offset, ratio, reversed))
            return;
        // Binary search for the longest fitting length in [lo, hi]: rounding mid up guarantees
        // progress when lo = mid, and lo is always a length known to fit.
        while (lo < hi)
        {
            const int mid = lo + (hi - lo + 1) / 2;
            if (reachFits (mid, offset, ratio, reversed))
                lo = mid;
            else
                hi = mid - 1;
        }
        length = lo;
    }

    const int distance = startDistance (length, offset, ratio, reversed);
    // The start is the write head minus the distance, plus a random jitter in [−0.5, 0.5) samples,
    // wrapped back into [0, ringSize).
    double position = (double)((writePos - distance) & ringMask) + (double)uniform() - 0.5;
    if (position < 0.0)
        position += ringSize;
    else if (position >= ringSize)
        position -= ringSize;

    GrainVoice g;
    g.active = true;
    g.position = position;
    g.step = reversed ? -ratio : ratio;
    g.progress = 0.0;
    g.progressStep = 1.0 / length;
    g.gain = level;

    // Smoother cutoff is 0.45·sr for r ≤ 1 and falls as r^−1.3 above that, e.g. about 8.8 kHz for
    // r = 2 at 48 kHz. It is held between 200 Hz and half the sample rate.
    float fc = 0.45f * sampleRate * std::pow (std::max (1.0f, r), -1.3f);
    if (fc < 200.0f)
        fc = 200.0f;
    fc = std::min (fc, 0.5f * sampleRate);
    g.smoothCoef = clampToRange (1.0f - std::exp (-2.0f * (float)pi * fc / sampleRate), 0.0f, 1.0f);
    // B-spline interpolation serves upward shifts past 1.2 and grains under 15 ms; all others use
    // the clamped Catmull-Rom.
    g.smoothInterpolation = (r > 1.2f || (float)length / sampleRate < 0.015f) ? 1 : 0;

    g.bandLimit = antiAlias && r > 1.25f;
    if (g.bandLimit)
    {
        // Second-order low-pass at 0.5·sr/r, held to 100 Hz … 0.45·sr, e.g. 12 kHz for r = 2 at 48
        // kHz. Here alpha = sin(w)/(2Q) with Q near 1/√2, and every coefficient is divided by a0.
        float f = 0.5f * sampleRate / r;
        f = f < 100.0f ? 100.0f : std::min (0.45f * sampleRate, f);
        const float w = 2.0f * (float)pi * f / sampleRate;
        const float cosw = std::cos (w);
        const float alpha = std::sin (w) * 0.7072136f;
        const float a0 = 1.0f + alpha;
        g.b0 = 0.5f * (1.0f - cosw) / a0;
        g.b1 = (1.0f - cosw) / a0;
        g.b2 = g.b0;
        g.a1 = -2.0f * cosw / a0;
        g.a2 = (1.0f - alpha) / a0;
    }

    g.pan = clampToRange ((2.0f * uniform() - 1.0f) * spray, -1.0f, 1.0f);
    // Equal-power pan: the angle runs over 0…π/2, so centre gives cos = sin ≈ 0.707 and full left
    // gives 1 and 0.
    const float angle = (g.pan + 1.0f) * (float)pi * 0.25f;
    g.panLeft = std::cos (angle);
    g.panRight = std::sin (angle);

    // Seeding the smoother and the filter history with the first sample starts both at that level
    // instead of ramping up from zero.
    float first = interpolate (g.position, g.smoothInterpolation != 0);
    if (!std::isfinite (first))
        first = 0.0f;
    g.smoothState = first;
    if (g.bandLimit)
        g.x1 = g.x2 = g.y1 = g.y2 = first;

    // With every voice in use, the prepared grain is discarded.
    if (freeVoices.empty())
        return;
    const int index = freeVoices.back();
    freeVoices.pop_back();
    grains[(size_t)index] = g;
    activeVoices[(size_t)numActive++] = index;
}

// Per sample, the ring is written, at most one grain starts, the voices render, and gain and
// dry/wet are applied. The feedback value computed at the end is read by the next call.
void GrainEffect::processSample (float inLeft, float inRight, const FxSlotParams::Grain& params, bool sync,
                                 double bpm, float& outLeft, float& outRight) noexcept
{
    // Both dry outputs carry this mono sum, so stereo input comes back with a mono dry part.
    float mono = 0.5f * (inLeft + inRight);
    if (!std::isfinite (mono))
        mono = 0.0f;
    const float spray = clampToRange (params.spray * 0.01f, 0.0f, 1.0f);

    // Feedback scales with spray² · 0.92, e.g. 0.23 of the last feedback value at spray 50.
    float v = mono + spray * spray * 0.92f * feedback;
    if (!std::isfinite (v))
    {
        v = 0.0f;
        fault();
    }
    // Values below 1e-20 are stored as 0, so the ring holds no denormals.
    if (std::abs (v) < 1e-20f)
        v = 0.0f;
    ring[(size_t)writePos] = v;
    recorded = std::min (recorded + 1, ringSize);
    writePos = (writePos + 1) & ringMask;

    // At most one grain start per sample, whatever the tempo or rate says.
    const float rate =
        sync ? (float)(std::fmax (bpm, 1.0) / 240.0 * grainsPerWholeNote (params.rateSync)) : params.rate;
    // Capping the rate at the sample rate keeps each spawnPhase increment at most 1 and the
    // leftover below 1, so the loop runs at most once. Example: synced at 120 bpm with 8 grains
    // per whole note gives 120/240·8 = 4 grains per second.
    const float safeRate = clampToRange (rate, 0.0f, sampleRate);
    const float pitch = std::isfinite (params.pitch) ? clampToRange (params.pitch, -24.0f, 24.0f) : 0.0f;
    spawnPhase += safeRate / sampleRate;
    while (spawnPhase >= 1.0f)
    {
        spawnPhase -= 1.0f;
        startGrain (spray, pitch, safeRate, sync);
    }

    // Shape is read every sample, so a change reshapes grains already sounding.
    const int shape = (int)std::lround (clampToRange (params.shape, 0.0f, (float)(numShapes - 1)));
    // Voice count taken before any grain retires, used below for the density estimate.
    const int rendered = numActive;
    float wetLeft = 0.0f, wetRight = 0.0f;
    // n is not advanced when a grain ends, because the last active index has been moved into slot
    // n; activeVoices does not keep start order.
    for (int n = 0; n < numActive;)
    {
        const int index = activeVoices[(size_t)n];
        auto& g = grains[(size_t)index];
        const float s = interpolate (g.position, g.smoothInterpolation != 0);
        // One-pole smoothing of the interpolated sample with the grain's own coefficient.
        g.smoothState += g.smoothCoef * (s - g.smoothState);
        float y = g.smoothState;
        if (g.bandLimit)
        {
            const float x = y;
            y = g.b0 * x + g.b1 * g.x1 + g.b2 * g.x2 - g.a1 * g.y1 - g.a2 * g.y2;
            g.x2 = g.x1;
            g.x1 = x;
            g.y2 = g.y1;
            g.y1 = y;
        }
        const float a = y * windowValue (shape, g.progress) * g.gain;
        wetLeft += a * g.panLeft;
        wetRight += a * g.panRight;

        g.position += g.step;
        if (g.position >= ringSize)
            g.position -= ringSize;
        else if (g.position < 0.0)
            g.position += ringSize;
        g.progress += g.progressStep;
        if (g.progress >= 1.0)
        {
            g.active = false;
            freeVoices.push_back (index);
            activeVoices[(size_t)n] = activeVoices[(size_t)--numActive];
        }
        else
        {
            ++n;
        }
    }

    if (!std::isfinite (wetLeft) || !std::isfinite (wetRight))
    {
        wetLeft = wetRight = 0.0f;
        fault();
    }

    // Every 64 samples, density becomes a 0.9/0.1 running average of the voice count. Above 1 the
    // target gain is 1/√density, e.g. 16 voices give 0.25.
    if (++densityCounter >= 64)
    {
        densityCounter = 0;
        density = 0.9f * density + 0.1f * (float)rendered;
        gainTarget = density > 1.0f ? 1.0f / std::sqrt (density) : 1.0f;
    }
    // Gain steps toward its target with the rise coefficient when below it and the fall
    // coefficient when above; it is applied only while normalise is set.
    gain += (gainTarget > gain ? gainRiseCoef : gainFallCoef) * (gainTarget - gain);
    if (normalise)
    {
        wetLeft *= gain;
        wetRight *= gain;
    }

    // Equal-power dry/wet targets are recomputed when the parameter moves by more than 0.01; d =
    // 0.5 gives about 0.707 for each.
    if (dspmath::movedPast (lastDryWet, params.dryWet, 0.01f))
    {
        const float d = clampToRange (params.dryWet * 0.01f, 0.0f, 1.0f);
        dryGainTarget = std::sqrt (1.0f - d);
        wetGainTarget = std::sqrt (d);
        rampCounter = 0;
    }
    // For 64 samples the ramp covers a growing fraction k = n/64 of the remaining distance, then
    // snaps to the targets. rampCounter starts at 64, so nothing ramps before the first change.
    if (rampCounter <= 63)
    {
        const float k = (float)rampCounter / 64.0f;
        dryGainNow += k * (dryGainTarget - dryGainNow);
        wetGainNow += k * (wetGainTarget - wetGainNow);
        ++rampCounter;
    }
    else
    {
        dryGainNow = dryGainTarget;
        wetGainNow = wetGainTarget;
    }
    outLeft = dryGainNow * mono + wetGainNow * wetLeft;
    outRight = dryGainNow * mono + wetGainNow * wetRight;

    // Feedback for the next sample is the wet mid signal after the density gain, minus its
    // one-pole low-pass, which high-passes it at 25 Hz. It is then shaped by a cubic curve and
    // clamped to ±0.95.
    const float m = 0.5f * (wetLeft + wetRight);
    const float h = m - highPassState;
    highPassState += highPassCoef * h;
    float c;
    if (h > 1.0f)
        c = 1.0f - (1.0f - h) * (1.0f - h) * (1.0f - h) / 3.0f;
    else if (h < -1.0f)
        c = (h + 1.0f) * (h + 1.0f) * (h + 1.0f) / 3.0f - 1.0f;
    else
        c = h - h * h * h / 3.0f;
    feedback = clampToRange (c, -0.95f, 0.95f);
}
