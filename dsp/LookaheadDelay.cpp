/*
 * Delays audio by a per-block latency through two rings, each with its own write position:
 * delayRing for the processed path and dryDelayRing for the dry path. prepare grows both rings to
 * hold the longest delay plus one block. process and processSharedInput write each block and then
 * read it back latency samples behind the write position. Before prepare the rings are empty,
 * usableLatency returns 0, and blocks pass undelayed.
 */
#include "dsp/LookaheadDelay.h"

#include <algorithm>

void LookaheadDelay::growRing (juce::AudioBuffer<float>& ring, int& writePos, int numChannels, int length)
{
    // Rings only grow. Growing clears the ring and restarts the write position, so audio already
    // delayed is dropped.
    if (ring.getNumChannels() >= numChannels && ring.getNumSamples() >= length)
        return;

    ring.setSize (std::max (ring.getNumChannels(), numChannels), std::max (ring.getNumSamples(), length));
    ring.clear();
    writePos = 0;
}

void LookaheadDelay::prepare (int numChannels, int maxDelay, int blockSize)
{
    // For example, maxDelay 256 and block 512 give 768. The length is never below 1.
    const auto length = std::max (std::max (maxDelay, 0) + std::max (blockSize, 0), 1);
    growRing (delayRing, delayWritePos, std::max (numChannels, 0), length);
    growRing (dryDelayRing, dryDelayWritePos, std::max (numChannels, 0), length);
}

void LookaheadDelay::reset()
{
    delayRing.clear();
    dryDelayRing.clear();
    delayWritePos = 0;
    dryDelayWritePos = 0;
}

void LookaheadDelay::read (const juce::AudioBuffer<float>& ring, int channel, int readPos, float* data,
                           int numSamples)
{
    const auto length = ring.getNumSamples();
    const auto* store = ring.getReadPointer (channel);
    // A read may wrap. With length 768, readPos 700 and 100 samples, 68 come from the end and 32
    // from the start. numSamples must not exceed the length.
    const auto firstRead = std::min (numSamples, length - readPos);
    std::copy (store + readPos, store + readPos + firstRead, data);
    std::copy (store, store + (numSamples - firstRead), data + firstRead);
}

void LookaheadDelay::writeThenRead (juce::AudioBuffer<float>& ring, int channel, int writePos, int readPos,
                                    float* data, int numSamples, bool readBack)
{
    const auto length = ring.getNumSamples();
    auto* store = ring.getWritePointer (channel);

    // Writes wrap the same way as reads.
    const auto firstWrite = std::min (numSamples, length - writePos);
    std::copy (data, data + firstWrite, store + writePos);
    std::copy (data + firstWrite, data + numSamples, store);

    // The read follows the write because when latency is below numSamples, the later output
    // samples come from this same block's input. For example, with latency 10 and a 64-sample
    // block, output 10..63 is input 0..53.
    if (readBack)
        read (ring, channel, readPos, data, numSamples);
}

int LookaheadDelay::usableLatency (int numSamples, int latency) const noexcept
{
    if (latency <= 0 || numSamples <= 0)
        return 0;

    const auto length = std::min (delayRing.getNumSamples(), dryDelayRing.getNumSamples());
    if (numSamples > length)
        return 0; // no room: the block passes undelayed rather than allocating here

    // The preparation leaves room for the longest lookahead; should it not, keep the delay in range.
    return std::max (std::min (latency, length - numSamples), 0);
}

namespace
{
int readPosition (int writePos, int latency, int ringLength) noexcept
{
    // latency is at most length − numSamples after usableLatency, so one added length always
    // brings pos into range.
    const auto pos = writePos - latency;
    return pos < 0 ? pos + ringLength : pos;
}
} // namespace

void LookaheadDelay::process (float* const* channels, float* const* dry, int numChannels, int numSamples,
                              int latency)
{
    latency = usableLatency (numSamples, latency);
    // Channels beyond either ring's channel count pass undelayed.
    const auto chans = std::min ({numChannels, delayRing.getNumChannels(), dryDelayRing.getNumChannels()});
    if (latency <= 0 || chans <= 0)
        return;

    const auto readPos = readPosition (delayWritePos, latency, delayRing.getNumSamples());
    const auto dryReadPos = readPosition (dryDelayWritePos, latency, dryDelayRing.getNumSamples());

    for (int c = 0; c < chans; ++c)
    {
        if (dry != nullptr)
        {
            writeThenRead (delayRing, c, delayWritePos, readPos, channels[c], numSamples, true);
            writeThenRead (dryDelayRing, c, dryDelayWritePos, dryReadPos, dry[c], numSamples, true);
        }
        else
        {
            // Without dry buffers the input is also written to the dry ring, without a read back,
            // so that ring keeps the same history. This happens before the wet read overwrites
            // channels.
            writeThenRead (dryDelayRing, c, dryDelayWritePos, dryReadPos, channels[c], numSamples, false);
            writeThenRead (delayRing, c, delayWritePos, readPos, channels[c], numSamples, true);
        }
    }

    // numSamples is at most the ring length here, so the modulo wraps at most once.
    delayWritePos = (delayWritePos + numSamples) % delayRing.getNumSamples();
    dryDelayWritePos = (dryDelayWritePos + numSamples) % dryDelayRing.getNumSamples();
}

int LookaheadDelay::processSharedInput (float* const* channels, float* const* dryOut, int numChannels,
                                        int numSamples, int latency)
{
    latency = usableLatency (numSamples, latency);
    const auto chans = std::min ({numChannels, delayRing.getNumChannels(), dryDelayRing.getNumChannels()});
    if (latency <= 0 || chans <= 0)
        return 0;

    const auto readPos = readPosition (delayWritePos, latency, delayRing.getNumSamples());
    const auto dryReadPos = readPosition (dryDelayWritePos, latency, dryDelayRing.getNumSamples());

    for (int c = 0; c < chans; ++c)
    {
        // The dry ring must take the input before the delayRing read back overwrites channels in
        // place. dryOut then gets the input delayed by the same latency.
        writeThenRead (dryDelayRing, c, dryDelayWritePos, dryReadPos, channels[c], numSamples, false);
        if (dryOut != nullptr)
            read (dryDelayRing, c, dryReadPos, dryOut[c], numSamples);
        writeThenRead (delayRing, c, delayWritePos, readPos, channels[c], numSamples, true);
    }

    delayWritePos = (delayWritePos + numSamples) % delayRing.getNumSamples();
    dryDelayWritePos = (dryDelayWritePos + numSamples) % dryDelayRing.getNumSamples();
    // Returns how many channels were delayed. A return of 0 means channels and dryOut were left
    // untouched.
    return chans;
}
