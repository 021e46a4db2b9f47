#pragma once

#include "fx/FxSlotParams.h"

#include <array>
#include <cstdint>
#include <random>
#include <vector>

/** Granular processor: records the mono input (plus a little of its own output) into a ring of
    about two seconds and, at a free or tempo-synced rate, starts windowed grains that replay it
    transposed, sometimes reversed, scattered in time, pitch and pan by the spray control. */
class GrainEffect
{
public:
    /** Allocates the ring, the window tables and all voices. */
    explicit GrainEffect (float sampleRate);

    /** One stereo sample with the slot's grain group, its sync switch and the tempo. */
    void processSample (float inLeft, float inRight, const FxSlotParams::Grain& params, bool sync, double bpm,
                        float& outLeft, float& outRight) noexcept;

    /** Ends every grain and forgets the recording; the ring memory and the dry/wet ramp stay. */
    void reset() noexcept;

    /** Restarts the random sequence that scatters the grains, for reproducible output. */
    void setRandomSeed (uint32_t seed) noexcept;

    /** Grains sounding now. */
    int getNumActiveGrains() const noexcept { return numActive; }

    /** Ring length in samples, a power of two. */
    int getRingSize() const noexcept { return ringSize; }

    static constexpr int maxGrains = 512;
    static constexpr int windowSize = 1024;
    static constexpr int numShapes = 5;

private:
    struct GrainVoice
    {
        bool active = false;
        double position = 0.0; // read index into the ring; double keeps long grains on pitch
        double step = 0.0;
        double progress = 0.0;
        double progressStep = 0.0;
        float smoothCoef = 1.0f;
        float smoothState = 0.0f;
        float pan = 0.0f;
        float panLeft = 0.0f, panRight = 0.0f;
        float gain = 1.0f;
        int32_t smoothInterpolation = 0;
        bool bandLimit = false;
        float b0 = 0, b1 = 0, b2 = 0, a1 = 0, a2 = 0;
        float x1 = 0, x2 = 0, y1 = 0, y2 = 0;
    };

    void startGrain (float spray, float pitch, float rate, bool sync) noexcept;
    int startDistance (int length, int offset, double ratio, bool reversed) const noexcept;
    bool reachFits (int length, int offset, double ratio, bool reversed) const noexcept;
    float interpolate (double position, bool smooth) const noexcept;
    float windowValue (int shape, double progress) const noexcept;
    void clearVoices() noexcept;
    void fault() noexcept;
    float uniform() noexcept { return distribution (random); }

    float sampleRate;
    std::vector<float> ring;
    int32_t writePos = 0;
    int32_t ringSize;
    int32_t ringMask;
    int32_t recorded = 0;
    std::vector<GrainVoice> grains;
    std::vector<int> freeVoices;
    std::vector<int> activeVoices;
    int numActive = 0;
    float spawnPhase = 0.0f;
    std::array<std::vector<float>, numShapes> windows;
    int32_t densityCounter = 0;
    float gain = 1.0f;
    float gainTarget = 1.0f;
    float density = 0.0f;
    float gainRiseCoef, gainFallCoef;
    float feedback = 0.0f;
    float highPassState = 0.0f;
    float highPassCoef;
    bool normalise = true;
    bool antiAlias = true;
    bool faulted = false;
    float dryGainNow = 1.0f, wetGainNow = 0.0f;
    float dryGainTarget = 1.0f, wetGainTarget = 0.0f;
    float lastDryWet = 0.0f;
    int32_t rampCounter = 64;
    std::mt19937 random;
    std::uniform_real_distribution<float> distribution{0.0f, 1.0f};
};
