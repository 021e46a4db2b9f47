#pragma once

/** Feed-forward compressor keyed by another signal, with a fixed −24 dB threshold. The processor
    keeps two that share a key: one ducks the other lanes' effect output, one their dry sum. */
class SidechainCompressor
{
public:
    explicit SidechainCompressor (float sampleRate) noexcept;

    /** Takes ratio, attack and release (ms) of one block; each value is sanitised against its
        parameter's range first, and a coefficient is recomputed only when its time changed. */
    void applySettings (float ratio, float attackMs, float releaseMs) noexcept;

    /** Ducks `numChannels` channels of `ducked` by the level of the key's channel mean, sample by
        sample, and returns the lowest gain applied (1.0 for an empty block). */
    float process (const float* const* key, float* const* ducked, int numChannels, int numSamples) noexcept;

    /** The gain for a settled envelope level (linear). */
    float gainForLevel (float envelopeLevel) const noexcept;

    /** Clears the envelope; settings stay. */
    void reset() noexcept { envelope = 0.0f; }

    float getEnvelope() const noexcept { return envelope; }
    float getRatio() const noexcept { return ratio; }
    float getAttackCoeff() const noexcept { return attackCoeff; }
    float getReleaseCoeff() const noexcept { return releaseCoeff; }

    static constexpr float thresholdDb = -24.0f;

private:
    float sampleRate;
    float ratio = 4.0f;
    float thresholdLinear;
    float attackCoeff;
    float releaseCoeff;
    float envelope = 0.0f;
    float lastAttackMs = 10.0f;
    float lastReleaseMs = 100.0f;
};
