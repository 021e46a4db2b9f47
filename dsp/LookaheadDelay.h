#pragma once

#include <juce_audio_basics/juce_audio_basics.h>

/** Delays the processed signal and its dry copy by the detector's lookahead, in step, through two
    rings of equal size. Each channel is written before it is read, so any delay from 1 up to
    ring length − block length works, including delays shorter than the block. */
class LookaheadDelay
{
public:
    /** Makes each ring hold at least numChannels × max(maxDelay + blockSize, 1) samples. Each
        dimension only grows; a ring that must grow is cleared and restarts at position 0. */
    void prepare (int numChannels, int maxDelay, int blockSize);

    /** Clears both rings and restarts them at position 0. */
    void reset();

    /** Delays numSamples samples of the channels in place by latency samples; with `dry` given its
        channels go through the second ring, otherwise the second ring is fed the same input so that
        both stay aligned. latency ≤ 0 passes the signal unchanged and leaves the positions alone. */
    void process (float* const* channels, float* const* dry, int numChannels, int numSamples, int latency);

    /** Like process() when `dry` holds a copy of the channels: both rings are fed the channels, and
        the delayed dry signal is read into `dryOut` only when it is given. Returns how many of the
        first channels were delayed (0 when latency ≤ 0 or there is no room); the others pass
        unchanged. */
    int processSharedInput (float* const* channels, float* const* dryOut, int numChannels, int numSamples,
                            int latency);

    /** The most samples a ring holds per channel. */
    int getRingLength() const noexcept { return delayRing.getNumSamples(); }

    /** The channel count the rings can delay. */
    int getNumChannels() const noexcept { return delayRing.getNumChannels(); }

private:
    static void growRing (juce::AudioBuffer<float>& ring, int& writePos, int numChannels, int length);
    static void writeThenRead (juce::AudioBuffer<float>& ring, int channel, int writePos, int readPos,
                               float* data, int numSamples, bool readBack);
    static void read (const juce::AudioBuffer<float>& ring, int channel, int readPos, float* data,
                      int numSamples);

    /** The latency process() can apply to numSamples samples, or 0 when it passes them unchanged. */
    int usableLatency (int numSamples, int latency) const noexcept;

    juce::AudioBuffer<float> delayRing, dryDelayRing;
    int delayWritePos = 0, dryDelayWritePos = 0;
};
