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

    The state is public so the pipeline, the visualizer and the tests can read it; only the
    detector writes it. */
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
    // Timing and lookahead
    float sampleRate;
    int lookaheadSamples = 0;
    int latencySamples = 0;
    std::vector<uint8_t> hardRing, softRing;
    std::vector<float> levelRing;
    int ringPos = 0;
    SlidingWindowMaximum window;
    float levelDelay1 = 0.0f, levelDelay2 = 0.0f;
    int candidateStart = -1;
    int candidateAge = 0; // samples since candidateStart was set
    int candidateRun = 0;
    int minCandidateRun = 1;
    float smoothedAbs = 0.0f;
    uint8_t lastReleasedHard = 0, lastReleasedSoft = 0; // the bytes the ring released on the last sample

    // Thresholds and block timing
    float thresholdA = 0.501187f, thresholdB = 0.177828f;
    float thresholdCoeff = 0.0f, thresholdBlockCoeff = 0.0f;
    int lastBlockLength = -1;
    int warmupRemaining = -1;
    float warmupMs = 500.0f;

    // Level followers and noise floor
    float previousSample = 0.0f;
    float diffEnvelope = 0.0f, diffAttackCoeff = 0.0f, diffReleaseCoeff = 0.0f;
    float envFast = 0.0f, envSlow = 0.0f, envFastCoeff = 0.0f, envSlowCoeff = 0.0f;
    float valleyFollower = 0.0f, peakFollower = 0.0f, followFastCoeff = 0.0f, followSlowCoeff = 0.0f;
    float fastSlowRatio = 1.0f; // envFast / max (envSlow, 0.001) of the current sample
    float noiseFloor = 0.0f, floorRiseCoeff = 0.0f, floorFallCoeff = 0.0f;
    std::vector<float> slowHistory;
    int slowHistoryPos = 0;
    float floorMinimum = 0.0f;
    int64_t sampleCount = 0;
    int floorSnapCount = 0;

    OnsetBands onset;
    float onsetFluxFactor = 0.02f;

    // Adaptive time constants of the difference envelope
    int adaptCounter = 0, adaptPeriod = 1;
    float heldFastSlowRatio = 1.0f, heldFloorRatio = 1.0f, heldPeakRatio = 0.5f, heldDecayRatio = 0.0f;
    float attackMs = 3.0f, releaseMs = 15.0f, msSmoothing = 0.95f;

    // Mode
    int mode = 0;
    float adaptiveBlend = 0.0f;

    // Percussive classifier
    bool percActive = false, percHard = false;
    float percHardValue = 0.0f, percSoftValue = 0.0f;
    float percRiseCoeff = 0.0f, percFallCoeff = 0.0f;
    int ratioHold = 0, armHold = 0, hardProximity = 0, retriggerBlock = 0, refractory = 0;
    int minHardRemaining = 0, minEventRemaining = 0, minLowRemaining = 0, lowRun = 0;
    bool upgradeLock = false;
    int upgradeLockRemaining = 0;
    int ratioHoldLength = 0, armLength = 1, proximityLength = 1, minLowLength = 1, refractoryLength = 1;
    int minHardLength = 0, minEventLength = 0, retriggerLength = 0, endLength = 2;

    // Sustained classifier
    float susMsA = 0.0f, susMsB = 0.0f, susMsMax = 0.0f;
    float susShortLevel = 0.0f, susLongLevel = 0.0f;
    float susPrevRms = 0.0f;
    int susRiseRun = 0;
    float susRiseBase = 0.0f;
    bool susActive = false, susHard = false, susSwitching = false;
    int susSwitchRemaining = 0, susConfirmRun = 0, susRetriggerRun = 0, susMinRemaining = 0;
    float susPeakRms = 0.0f;
    int susReleaseRun = 0;
    float susHardValue = 0.0f, susSoftValue = 0.0f;
    float susMsCoeff = 0.0f, susShortCoeff = 0.0f, susLongCoeff = 0.0f;
    float susRiseCoeff = 0.0f, susFallCoeff = 0.0f, susSwitchCoeff = 0.0f;
    int susMinEventLength = 0, susConfirmLength = 0, susReleaseLength = 0, susSwitchLength = 0;
    float susStartFactor = 1.5f;

    // Adaptive classifier
    std::vector<float> absHistory;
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
    float scoreRiseCoeff = 0.85f, scoreFallCoeff = 0.95f;
    float prevCrest = 0.0f;
    int scoreHoldRemaining = 0, scoreHoldLength = 0, featurePeriod = 1;
    int decisionCount = 0, decisionPeriod = 1;
    float biasWeight = 0.5f, blendTowardPercCoeff = 0.9f, blendTowardSusCoeff = 0.97f;
    int levelHold = 0;
    int subState = -1;
    float adaptiveSampleRate = 0.0f;

    // Hold
    int hardHoldRemaining = 0, softHoldRemaining = 0;

    /** Largest lookahead in samples this detector supports (100 ms at its rate). */
    int maxLookaheadSamples = 0;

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
    void runPercussiveLookahead (int i, float x, float la, float lb, const BlockLevels& lv, uint8_t* hard,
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
    template <bool lookahead>
    PercTargets percussiveCore (bool warm, float x, float la, float lb, const BlockLevels& lv);

    std::unique_ptr<DetectionLevelSource> levelSource;
    std::array<float, kChunkSize> monoChunk{}, levelAChunk{}, levelBChunk{}, onsetFluxChunk{},
        onsetRatioChunk{};

    // What the envelopes, the followers and the floor minimum make of a chunk's input: they
    // depend on nothing else, so they run ahead of the per-sample decisions in a tight loop.
    std::array<float, kChunkSize> envFastChunk{}, envSlowChunk{}, valleyChunk{}, peakChunk{},
        floorMinimumChunk{}, upStepChunk{}, floorRatioChunk{}, fastSlowRatioChunk{};
};
