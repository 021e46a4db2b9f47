#pragma once

#include "dsp/DetectionLevelSource.h"
#include "dsp/OnsetBands.h"
#include "dsp/SlidingWindowMaximum.h"

#include <array>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

/** Decides sample by sample whether the input is in a hard transient, a soft transient or
    neither, in one of three modes (0 Percussive, 1 Sustained, 2 Adaptive), and writes the
    per-sample hard and soft masks of each block, delayed by its lookahead and stretched by the
    hold times. One per processor, built for one sample rate; used only on the audio thread.

    Its state is grouped by owner (input envelopes, one state per classifier, each with the timing
    derived from the rate); the pipeline and the tests read it through const accessors. */
class TransientDetector
{
public:
    /** The working levels of a block: thresholds and sensitivity levels of A and B. */
    struct BlockLevels
    {
        float thresholdA, thresholdB, sensitivityA, sensitivityB;
    };

    /** Builds a detector with every buffer it can ever need at this rate, and a 10 ms lookahead. */
    explicit TransientDetector (double sampleRate);

    /** Sets the lookahead from a time in ms (clamped to 0–100); a change clears the rings. */
    void setLookahead (float ms);

    /** The lookahead in samples that a detector built for `sampleRate` takes from a time in ms:
        the processor reports it as latency before the first block, so it must match exactly. */
    static int lookaheadSamplesFor (float ms, double sampleRate);

    /** Computes the sample-rate-dependent constants of the Sustained and Adaptive classifiers. */
    void prepare();

    /** Replaces the stage that turns the mono input into the two detection levels. */
    void setDetectionLevelSource (std::unique_ptr<DetectionLevelSource> source);

    /** Classifies numSamples samples of the block: writes hardMask and softMask (numSamples
        bytes each), aligned with the input delayed by latencySamples. */
    void processBlock (const float* snapshot, const float* const* channels, int numChannels, int numSamples,
                       uint8_t* hardMask, uint8_t* softMask);

    /** The block-start step: warm-up, seeding, working thresholds, lookahead. */
    BlockLevels beginBlock (const float* snapshot, const float* const* channels, int numChannels,
                            int numSamples);

    /** The mode choice at a block start; runs the mode-change reset when the mode changes. */
    void selectMode (const float* snapshot);

    /** Stretches the masks of a block by the hold times (continues across blocks). */
    void applyHold (const float* snapshot, uint8_t* hardMask, uint8_t* softMask, int numSamples);

    /** The coefficient of a one-pole smoother with time constant ms at this rate. */
    float coefficientForMs (float ms) const;

    //==============================================================================
    /** The input envelopes, level followers and noise floor that every classifier reads. Never
        reset: a mode change keeps them; seeding presets them to the first block's level. */
    struct InputEnvelopes
    {
        float previousSample = 0.0f;
        float fast = 0.0f, slow = 0.0f;   // 2 ms and 50 ms envelopes of |x|
        float fastSlowRatio = 1.0f;       // fast / max (slow, 0.001) of the current sample
        float valley = 0.0f, peak = 0.0f; // level followers
        float diff = 0.0f;                // envelope of the upward steps
        float noiseFloor = 0.0f, floorMinimum = 0.0f;
        std::vector<float> slowHistory; // recent slow-envelope values, for the floor minimum
        int slowHistoryPos = 0;
        int64_t sampleCount = 0;
        int floorSnapCount = 0;

        // The difference envelope's time constants follow the material.
        int adaptCounter = 0;
        float heldFastSlowRatio = 1.0f, heldFloorRatio = 1.0f, heldPeakRatio = 0.5f, heldDecayRatio = 0.0f;
        float attackMs = 3.0f, releaseMs = 15.0f;
        float diffAttackCoeff = 0.0f, diffReleaseCoeff = 0.0f;
        float attackMsOfCoeff = -1.0f, releaseMsOfCoeff = -1.0f; // the times the coefficients were made for

        // Set once from the sample rate.
        float fastCoeff = 0.0f, slowCoeff = 0.0f, followFastCoeff = 0.0f, followSlowCoeff = 0.0f;
        float floorRiseCoeff = 0.0f, floorFallCoeff = 0.0f;
        int adaptPeriod = 1;
        float msSmoothing = 0.95f;
    };

    /** The Percussive classifier's state; a mode change resets it by assignment. */
    struct PercussiveState
    {
        /** The current event and the counters around it; the class values outlive it. */
        struct Event
        {
            bool active = false, hard = false;
            int ratioHold = 0, armHold = 0, hardProximity = 0, retriggerBlock = 0, refractory = 0;
            int minHardRemaining = 0, minEventRemaining = 0, minLowRemaining = 0, lowRun = 0;
            bool upgradeLock = false;
            int upgradeLockRemaining = 0;
            int candidateStart = -1; // ring slot where the lookahead candidate began, or -1
            int candidateRun = 0;
        };
        Event event;
        float hardValue = 0.0f, softValue = 0.0f; // smoothed class values, compared with 0.25
    };

    /** The Percussive classifier's lengths (samples) and coefficients, from the sample rate. */
    struct PercussiveTiming
    {
        float riseCoeff = 0.0f, fallCoeff = 0.0f;
        int ratioHoldLength = 0, armLength = 1, proximityLength = 1, minLowLength = 1, refractoryLength = 1;
        int minHardLength = 0, minEventLength = 0, retriggerLength = 0, endLength = 2;
    };

    /** The Sustained classifier's state; a mode change resets it by assignment. */
    struct SustainedState
    {
        /** The current event and its counters; the Adaptive classifier resets only these. */
        struct Event
        {
            bool active = false, hard = false, switching = false;
            int switchRemaining = 0, confirmRun = 0, retriggerRun = 0, riseRun = 0;
            float prevRms = 0.0f, riseBase = 0.0f;
            int minRemaining = 0;
            float peakRms = 0.0f;
            int releaseRun = 0;
        };
        Event event;
        float msA = 0.0f, msB = 0.0f, msMax = 0.0f; // mean squares of the detection levels
        float shortLevel = 0.0f, longLevel = 0.0f;
        float hardValue = 0.0f, softValue = 0.0f;
    };

    /** The Sustained classifier's lengths (samples) and coefficients, from the sample rate. */
    struct SustainedTiming
    {
        float msCoeff = 0.0f, shortCoeff = 0.0f, longCoeff = 0.0f;
        float riseCoeff = 0.0f, fallCoeff = 0.0f, switchCoeff = 0.0f;
        int minEventLength = 0, confirmLength = 0, releaseLength = 0, switchLength = 0;
        float startFactor = 1.5f;
    };

    /** The Adaptive classifier's features and sub-state; entering Adaptive resets them by
        assignment (its amplitude history is cleared beside them). */
    struct AdaptiveState
    {
        int absHistoryPos = 0;
        float peakEnv = 0.0f, rmsLevel = 0.0f, sumSquares = 0.0f;
        int sumCount = 0;
        float lastSample = 0.0f;
        int zeroCrossings = 0;
        float fastPeak = 0.0f;
        bool attackActive = false;
        float attackStartLevel = 0.0f;
        int64_t attackStartSample = 0, statCount = 0;
        float lastAttackMs = 8.0f, crestScore = 4.0f, attackAvgMs = 8.0f, tailRatio = 0.3f;
        float zeroCrossRate = 0.0f, percScore = 0.6f;
        float prevCrest = 0.0f;
        int scoreHoldRemaining = 0;
        int decisionCount = 0;
        int subState = -1; // 0 Percussive, 1 Sustained, 2 mixed; -1 before the first sample
    };

    /** The Adaptive classifier's periods and coefficients, from the sample rate. */
    struct AdaptiveTiming
    {
        float scoreRiseCoeff = 0.85f, scoreFallCoeff = 0.95f;
        int scoreHoldLength = 0, featurePeriod = 1, decisionPeriod = 1;
        float biasWeight = 0.5f, blendTowardPercCoeff = 0.9f, blendTowardSusCoeff = 0.97f;
        float sampleRate = 0.0f;
    };

    const InputEnvelopes& envelopes() const noexcept { return env; }
    const PercussiveState& percussive() const noexcept { return perc; }
    const SustainedState& sustained() const noexcept { return sus; }
    const SustainedTiming& sustainedTiming() const noexcept { return susTiming; }
    const AdaptiveState& adaptive() const noexcept { return adapt; }
    const AdaptiveTiming& adaptiveTiming() const noexcept { return adaptTiming; }
    const OnsetBands& onsetBands() const noexcept { return onset; }

    float getSampleRate() const noexcept { return sampleRate; }
    /** The delay of the masks behind the input, in samples (the lookahead). */
    int getLatencySamples() const noexcept { return latencySamples; }
    int getLookaheadSamples() const noexcept { return lookaheadSamples; }
    /** 0 Percussive, 1 Sustained, 2 Adaptive. */
    int getMode() const noexcept { return mode; }
    /** The Adaptive blend: 0 percussive … 1 sustained. */
    float getAdaptiveBlend() const noexcept { return adaptiveBlend; }
    /** Samples left of the percussive sub-state a loud detection level holds in Adaptive mode. */
    int getLevelHold() const noexcept { return levelHold; }
    float getThresholdA() const noexcept { return thresholdA; }
    int getWarmupRemaining() const noexcept { return warmupRemaining; }
    int getHardHoldRemaining() const noexcept { return hardHoldRemaining; }

    /** Samples processed per inner chunk (mono input and detection levels are formed per chunk). */
    static constexpr int kChunkSize = 256;

    /** Finite mono input is limited to ±this before analysis so squared levels stay finite. */
    static constexpr float kInputLimit = 1.0e4f;

    /** A snapshot value as the detector may use it: finite and within its table range. */
    static float readParameter (const float* snapshot, size_t index);

    /** The finite, limited mono mean of the input channels at sample i (0 without channels). */
    static float monoSample (const float* const* channels, int numChannels, int i);

private:
    void formMonoChunk (const float* const* channels, int numChannels, int start, int len);
    void trackInputEnvelopes (int len);
    void analyseSample (int j);
    void trackFloor (int j);
    void updateAdaptiveTimeConstants();
    void seed (float level);

    void runPercussiveDirect (int i, bool warm, float la, float lb, const BlockLevels& lv, uint8_t* hard,
                              uint8_t* soft);
    /** The Percussive classifier with lookahead over samples start … start + len − 1 of the block,
        the chunk's analysis already run. */
    void runPercussiveLookahead (int start, int len, const BlockLevels& lv, uint8_t* hard, uint8_t* soft);
    template <bool shortcuts>
    void runPercussiveLookaheadChunk (int start, int len, const BlockLevels& lv, uint8_t* hard,
                                      uint8_t* soft);
    template <bool shortcuts>
    void stepPercussiveLookahead (int i, float x, float la, float lb, const BlockLevels& lv, uint8_t* hard,
                                  uint8_t* soft);
    void classifySustained (int i, float la, float lb, const BlockLevels& lv, uint8_t* hard, uint8_t* soft);
    void classifyMixed (int i, float h, float la, float lb, const BlockLevels& lv, uint8_t* hard,
                        uint8_t* soft);
    void classifyAdaptive (int i, bool warm, float x, float la, float lb, const BlockLevels& lv,
                           uint8_t* hard, uint8_t* soft);
    void releaseThroughRing (int i, uint8_t* hard, uint8_t* soft);
    void backfillCandidate();

    void resetPercussiveState (bool keepClassValues);
    void resetSustainedEventState();
    void resetSustainedState();
    void resetAdaptiveState();

    /** The Percussive decision core; returns the targets of the class values. */
    struct PercTargets
    {
        float hard, soft;
    };
    template <bool lookahead, bool shortcuts>
    PercTargets percussiveCore (bool warm, float x, float la, float lb, const BlockLevels& lv);

    /** Whether the Percussive paths skip the work a sample cannot need (onset tests without a
        strong level, the class-value glide at rest); only a test turns this off, to hold the
        shortcuts to the full path. */
    bool percussiveShortcuts = true;

    friend struct TransientDetectorTestAccess; // lets tests force a state

    float sampleRate;

    // Lookahead: the rings delay the decisions by lookaheadSamples; the window holds the recent
    // detection levels the candidate test compares with.
    int lookaheadSamples = 0;
    int latencySamples = 0;
    std::vector<uint8_t> hardRing, softRing;
    std::vector<float> levelRing;
    int ringPos = 0;
    SlidingWindowMaximum window;
    float levelDelay1 = 0.0f, levelDelay2 = 0.0f;
    int candidateAge = 0; // samples since the candidate began
    int minCandidateRun = 1;
    float smoothedAbs = 0.0f;
    uint8_t lastReleasedHard = 0, lastReleasedSoft = 0; // the bytes the ring released on the last sample

    // Working thresholds and block timing
    float thresholdA = 0.501187f, thresholdB = 0.177828f;
    float thresholdCoeff = 0.0f, thresholdBlockCoeff = 0.0f;
    int lastBlockLength = -1;
    int warmupRemaining = -1;
    float warmupMs = 500.0f;

    InputEnvelopes env;
    OnsetBands onset;
    float onsetFluxFactor = 0.02f;

    // Mode, and what of the Adaptive choice outlives a mode change
    int mode = 0;
    float adaptiveBlend = 0.0f;
    int levelHold = 0;

    PercussiveState perc;
    PercussiveTiming percTiming;
    SustainedState sus;
    SustainedTiming susTiming;
    AdaptiveState adapt;
    AdaptiveTiming adaptTiming;
    std::vector<float> absHistory; // the Adaptive classifier's recent |x|, for the tail ratio

    // Hold
    int hardHoldRemaining = 0, softHoldRemaining = 0;

    /** Largest lookahead in samples this detector supports (100 ms at its rate). */
    int maxLookaheadSamples = 0;

    std::unique_ptr<DetectionLevelSource> levelSource;
    std::array<float, kChunkSize> monoChunk{}, levelAChunk{}, levelBChunk{}, onsetFluxChunk{},
        onsetRatioChunk{};

    // What the envelopes, the followers and the floor minimum make of a chunk's input: they
    // depend on nothing else, so they run ahead of the per-sample decisions in a tight loop.
    std::array<float, kChunkSize> envFastChunk{}, envSlowChunk{}, valleyChunk{}, peakChunk{},
        floorMinimumChunk{}, upStepChunk{}, floorRatioChunk{}, fastSlowRatioChunk{};
};
