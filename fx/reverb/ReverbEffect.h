#pragma once

#include "fx/FxSlotParams.h"
#include "fx/reverb/ReverbAllpass.h"
#include "fx/reverb/ReverbOctaveShifter.h"

#include <array>
#include <cstdint>
#include <vector>

/** Mono-in, stereo-out algorithmic reverb: predelay with early reflections, branching input
    diffusers, a 16-line feedback delay network mixed by a Hadamard matrix with flipping line
    polarities and per-line decay filtering, output diffusers, tone and DC filters and an octave-up
    shimmer. Every buffer is allocated by the constructor. */
class ReverbEffect
{
public:
    static constexpr int numLines = 16;

    /** Builds every buffer for `sampleRate`. The line network runs eight lines at a time where the
        processor has AVX2 and `allowWideVectors` is set, else four at a time; both give the same
        samples, bit for bit. */
    explicit ReverbEffect (float sampleRate, bool allowWideVectors = true);

    /** Processes one block. The four pointers may alias (in place, or mono with left == right); the
        parameters are predelay ms, predelay division, size, decay, feedback, width and dry/wet. */
    void process (const float* inLeft, const float* inRight, float* outLeft, float* outRight, int numSamples,
                  double bpm, const FxSlotParams::Reverb& params, bool sync) noexcept;

    /** Clears the running state cheaply: the long delay lines are masked until rewritten rather than
        zeroed, and the shimmer buffers are zeroed over the following blocks. */
    void reset() noexcept;

private:
    struct ToneFilter
    {
        float inputCoef = 0.0f, stateCoef = 0.0f, state = 0.0f;
    };
    struct OnePoleHighPass
    {
        float a0 = 0.0f, a1 = 0.0f, b1 = 0.0f, previousInput = 0.0f, previousOutput = 0.0f;
        float process (float x) noexcept
        {
            const float y = a0 * x + a1 * previousInput + b1 * previousOutput;
            previousInput = x;
            previousOutput = y;
            return y;
        }
    };

    void resetRunningState() noexcept;
    void updateLengths() noexcept;
    void refresh() noexcept;
    float nominalLineLength (int line) const noexcept;
    float readLine (int line, float delay, int written) const noexcept;
    float readPredelay (int distance, int written) const noexcept;
    uint32_t nextRandomPair (uint32_t& second) noexcept;
    void advanceClearing() noexcept;
    void wrapAllpassPhases() noexcept;
    void updateModulationTargets() noexcept;
    /** Reads every line for one sample into `mix` with the injection added, and gives the sums of
        the lines' signed outputs for both sides. */
    void readLines (float injection, int written, float& left, float& right) noexcept;
    /** Mixes the lines' values in `mix` and runs their filters and allpasses, into mixed[0 … 15]. */
    void mixLines (float saturation, float* mixed) noexcept;
    /** Whether this processor runs the eight-line forms below. */
    static bool wideVectorsSupported() noexcept;
    /** The network's samples of a chunk whose writes wait for its end, eight lines at a time: the
        summed line outputs to wetLeft and wetRight, the mixed values to rows. */
    void runLinesWide (const float* injection, const float* saturation, float* wetLeft, float* wetRight,
                       float (*rows)[numLines], int n) noexcept;
    /** Flips a random line's polarity when its countdown runs out. */
    void stepPolarities() noexcept
    {
        const int previousCountdown = polarityCountdown--;
        if (previousCountdown <= 1)
        {
            uint32_t second = 0;
            const uint32_t first = nextRandomPair (second);
            polarityCountdown = countdownLow + (int)(first % (uint32_t)(countdownHigh - countdownLow + 1));
            polarities[second % 16] = -polarities[second % 16];
        }
    }
    /** readLines and mixLines eight lines at a time, with the same result. */
    void readLinesWide (float injection, int written, float& left, float& right) noexcept;
    /** With allpassReads, the line allpasses' two ring samples and fraction for this sample, found
        ahead (their phases already moved on). */
    void mixLinesWide (float saturation, float* mixed, const float* allpassReads = nullptr) noexcept;
    /** The ring indices and fractions of lines o … o + 7's allpass reads at the given clock; moves
        their phases on. */
    void allpassPositionsWide (size_t o, int clock, int32_t* at, float* fractions) noexcept;
    void fetchAllpassReads (const int32_t (*at)[numLines], float (*reads)[3 * numLines],
                            int n) const noexcept;
    /** Writes one sample per line and moves the lines' clock on. */
    void writeLines (const float* mixed) noexcept;
    /** The line network over a chunk: the injection in, the summed line outputs and extra taps out. */
    void runNetwork (const float* injection, const float* saturation, float* wetLeft, float* wetRight,
                     int n) noexcept;
    /** Replaces n phases in [0, 2π) by amount times their fastSin. */
    static void wrappedPhasesToSines (float* values, float amount, int n) noexcept;
    /** The early reflections of a chunk whose n input samples were written from firstWrite on. */
    void sumEarlyReflections (float* early, int firstWrite, int n) const noexcept;
    void processChunk (const float* inLeft, const float* inRight, float* outLeft, float* outRight,
                       int n) noexcept;

    float sampleRate;
    bool wideVectors = false;
    // Every line allpass reads further back than a chunk is long.
    bool allpassesReachPastChunk = false;

    std::vector<float> predelay;
    int predelayWrite = 0;
    int predelayMask = 0;
    std::array<int, 8> earlyTaps{};
    std::array<int, 8> earlyDistances{};

    // The network runs eight lines side by side (four without AVX2), so its state is kept
    // line-parallel: one array per quantity, indexed by line. The delay lines share one
    // allocation, as do their allpasses.
    std::vector<float> lineStorage;
    alignas (16) std::array<int32_t, numLines> lineStarts{};
    alignas (16) std::array<int32_t, numLines> lineMasks{};
    // Samples written so far, modulo the longest line: a line writes at lineClock & its mask.
    int lineClock = 0;
    int lineClockMask = 0;
    std::array<int, numLines> baseLengths{};
    alignas (16) std::array<float, numLines> lineLimits{};
    alignas (16) std::array<float, numLines> nominalLengths{};
    std::array<float, 6> extraTapDelays{};

    alignas (16) std::array<float, numLines> decayPole{};
    alignas (16) std::array<float, numLines> decayGain{};
    alignas (16) std::array<float, numLines> decayState1{};
    alignas (16) std::array<float, numLines> dampingPole{};
    alignas (16) std::array<float, numLines> decayState2{};

    alignas (16) std::array<float, numLines> highPassA0{};
    alignas (16) std::array<float, numLines> highPassA1{};
    alignas (16) std::array<float, numLines> highPassB1{};
    alignas (16) std::array<float, numLines> highPassInput{};
    alignas (16) std::array<float, numLines> highPassOutput{};

    // The line allpasses' shared ring: a guard row, then one row of 16 samples per time step.
    std::vector<float> allpassStorage;
    int allpassClock = 0;
    int allpassRowMask = 0;
    alignas (16) std::array<float, numLines> allpassLengths{};
    alignas (16) std::array<float, numLines> allpassPhases{};
    float allpassPhaseIncrement = 0.0f;

    std::array<ReverbAllpass, 10> fixedAllpasses;
    float mainPhase = 0.0f;
    std::array<ToneFilter, 2> tone;

    alignas (16) std::array<float, numLines> modulationOffsets{};
    alignas (16) std::array<float, numLines> modulationTargets{};
    std::array<float, numLines> modulationTimeToNext{};
    std::array<float, numLines> modulationScales{};
    float modulationSmoothing = 0.0f;
    std::array<float, numLines> lineOffsets{};

    // Scratch of one sample: what each line read plus the injection, then the mixed values when
    // they are written back at once.
    alignas (16) std::array<float, numLines> mix{};

    std::array<float, 16> injectionRing{};
    int injectionIndex = 0;

    alignas (16) std::array<float, numLines> polarities{};
    uint32_t randomState = 0xC0FFEEu;
    int polarityCountdown = 0;
    int countdownLow = 0;
    int countdownHigh = 0;

    std::array<OnePoleHighPass, 2> dcBlockers;
    ReverbOctaveShifter octaveShifter;
    float shimmer = 0.0f;

    float smoothedDecay = 0.5f, smoothedSize = 1.0f, smoothedPredelayMs = 0.0f, smoothedWet = 1.0f;
    float smoothedFeedback = 0.55f, smoothedWidth = 0.5f;
    float targetDecay = 0.0f, targetSize = 0.0f, targetPredelayMs = 0.0f, targetWet = 0.0f;
    float targetFeedback = 0.0f, targetWidth = 0.0f;

    int sampleCounter = 0;
    int longestBuffer = 0;
    int primingCount = 0;
    bool primed = true;
    bool clearing = false;
    std::array<int, 2> clearPositions{};

    float lengthScale = 1.0f, earlyScale = 0.5f, modulationAmount = 1.0f, modulationRange = 1.0f;
    float wetGain = 24.0f, mainLfoIncrement = 0.0f, earlyMix = 0.3f, lfoRateFactor = 1.0f;
    float lastSize = -1.0f, lastDecay = -1.0f, lastPredelay = -1.0f;
    // What the line decay filters were last computed from.
    bool decayFiltersCurrent = false;
    float decayFiltersDecay = 0.0f, decayFiltersFeedback = 0.0f;
};
