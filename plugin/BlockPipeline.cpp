#include "plugin/NonFiniteInput.h"
#include "plugin/PluginProcessor.h"

#include "dsp/DspMath.h"
#include "dsp/PerformanceGates.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace
{
/** Host tempi outside this range are taken as the nearest end of it. */
constexpr double kMinBpm = 20.0, kMaxBpm = 999.0, kDefaultBpm = 120.0;
} // namespace

//==============================================================================
void PluginProcessor::processBlock (juce::AudioBuffer<float>& buffer, juce::MidiBuffer& midi)
{
    juce::ScopedNoDenormals noDenormals;

    if (!prepared)
    {
        buffer.clear();
        return;
    }

    const auto numSamples = buffer.getNumSamples();
    const auto channels = std::min ({mainOutputChannels(), buffer.getNumChannels(), 2});

    // Everything past the input's channels belongs to the extra buses: silent until written.
    if (getBusCount (false) > 1)
    {
        const auto inputChannels = getBusCount (true) > 0 ? getChannelCountOfBus (true, 0) : 0;
        for (int c = inputChannels; c < buffer.getNumChannels(); ++c)
            buffer.clear (c, 0, numSamples);
    }
    zeroNonFiniteInput (buffer, getTotalNumInputChannels());

    takeParameterSnapshot();

    double bpm = kDefaultBpm;
    readHostTransport (numSamples, bpm);
    effectsTempo = bpm;

    if (stateChanged.exchange (false))
        outputGainSmoother->current = dspmath::decibelGain (blockSnapshot[pidx::GLOBAL_OUTPUT_GAIN]);

    const auto bypassed = blockSnapshot[pidx::GLOBAL_BYPASS] > 0.5f;

    // The stages run on pieces no longer than the prepared block size, so that a host block of
    // any length is processed in full by buffers sized at prepare time. A block of 0 samples
    // still runs once, so that the published values are refreshed.
    float peakL = 0.0f, peakR = 0.0f;
    int start = 0;
    do
    {
        BlockContext ctx;
        ctx.piece.start = start;
        ctx.piece.length = std::min (preparedBlockSize, numSamples - start);
        ctx.piece.isFirst = start == 0;
        ctx.piece.isLast = start + ctx.piece.length >= numSamples;
        ctx.numChannels = channels;
        ctx.bpm = bpm;
        auto* const* hostChannels = buffer.getArrayOfWritePointers();
        for (int c = 0; c < channels; ++c)
        {
            ctx.host[c] = hostChannels[c] + start;
            ctx.dry[c] = dryBuffer.getWritePointer (c);
        }

        applyInputFadeIn (ctx);
        handleMidiGates (midi, ctx.piece);

        if (bypassed)
            processBypassedPiece (ctx);
        else
            processPiece (buffer, midi, ctx);

        const auto n = ctx.piece.length;
        if (channels > 0 && n > 0)
        {
            const auto left = juce::FloatVectorOperations::findMinAndMax (ctx.host[0], n);
            peakL = std::max ({peakL, -left.getStart(), left.getEnd()});
            if (channels > 1)
            {
                const auto right = juce::FloatVectorOperations::findMinAndMax (ctx.host[1], n);
                peakR = std::max ({peakR, -right.getStart(), right.getEnd()});
            }
        }
        start += n;
    } while (start < numSamples);

    updateOutputPeaks (peakL, peakR, channels);
    buffer.setNotClear();

    if (!bypassed)
        midi.clear();
}

void PluginProcessor::takeParameterSnapshot()
{
    // Stored states and presets can hold anything: no stage ever sees a value outside its range.
    // Most blocks move no parameter: the last block's sanitised values then still hold, bit for bit.
    const auto& values = stateManager->param_values;
    ParameterSnapshot raw;
    for (size_t i = 0; i < pidx::kNumParameters; ++i)
        raw[i] = values[i]->load (std::memory_order_relaxed);
    if (!rawSnapshotValid || std::memcmp (raw, rawSnapshotStorage, sizeof (raw)) != 0)
    {
        std::memcpy (rawSnapshotStorage, raw, sizeof (raw));
        std::memcpy (blockSnapshotStorage, raw, sizeof (raw));
        rawSnapshotValid = true;
        blockSnapshot = SanitisedSnapshot::sanitiseInPlace (blockSnapshotStorage);
    }
    parameterSnapshot = SanitisedSnapshot::copyInto (blockSnapshot, parameterSnapshotStorage);
}

void PluginProcessor::readHostTransport (int numSamples, double& bpm)
{
    bpm = kDefaultBpm;
    const auto previousLength = lastBlockLength;
    lastBlockLength = numSamples;

    if (auto* host = getPlayHead())
    {
        if (const auto position = host->getPosition())
        {
            if (const auto tempo = position->getBpm();
                tempo.hasValue() && std::isfinite (*tempo) && *tempo > 0.0)
                bpm = std::clamp (*tempo, kMinBpm, kMaxBpm);

            if (const auto time = position->getTimeInSamples(); time.hasValue() && position->getIsPlaying())
            {
                const auto now = (double)*time;
                const auto tolerance = std::max (0.05 * preparedSampleRate, 2.0 * numSamples);
                if (lastTransportPosition >= 0.0 &&
                    std::abs (now - (lastTransportPosition + previousLength)) > tolerance)
                    inputFadeInRemaining = kInputFadeInLength;
                lastTransportPosition = now;
                return;
            }
        }
    }
    lastTransportPosition = -1.0;
}

void PluginProcessor::applyInputFadeIn (const BlockContext& ctx)
{
    if (inputFadeInRemaining <= 0)
        return;

    const auto count = std::min (inputFadeInRemaining, ctx.piece.length);
    for (int c = 0; c < ctx.numChannels; ++c)
        for (int i = 0; i < count; ++i)
            ctx.host[c][i] *=
                (float)(kInputFadeInLength - inputFadeInRemaining + i) / (float)kInputFadeInLength;
    inputFadeInRemaining -= count;
}

void PluginProcessor::handleMidiGates (const juce::MidiBuffer& midi, const SubBlock& piece)
{
    // The performance switch is read from its atomic: a note-on must see the switch as it is now.
    const auto performance =
        stateManager->param_values[pidx::GLOBAL_PERFORMANCE_MODE]->load (std::memory_order_relaxed);
    const auto end = piece.start + piece.length;

    // Events are taken by position; events before 0 or past the block's end go with the first or
    // the last piece, so none is lost.
    for (auto it = piece.isFirst ? midi.cbegin() : midi.findNextSamplePosition (piece.start);
         it != midi.cend(); ++it)
    {
        const auto meta = *it;
        if (!piece.isLast && meta.samplePosition >= end)
            break;

        PerformanceGates::handleMessage (meta.getMessage(), performance, sendGates);
    }
}

//==============================================================================
void PluginProcessor::processBypassedPiece (BlockContext& ctx)
{
    // The output is the input delayed by the reported latency; the dry ring is fed as well so that
    // the dry path is still aligned when processing resumes.
    const auto n = ctx.piece.length;
    const auto gain = dspmath::decibelGain (blockSnapshot[pidx::GLOBAL_INPUT_GAIN]);
    for (int c = 0; c < ctx.numChannels; ++c)
        juce::FloatVectorOperations::multiply (ctx.dry[c], ctx.host[c], gain, n);

    applyLookaheadDelay (ctx.host, ctx.numChannels, n, detectorLookaheadSamples(), ctx.dry);
}

void PluginProcessor::processPiece (juce::AudioBuffer<float>& buffer, const juce::MidiBuffer&,
                                    BlockContext& ctx)
{
    const auto n = ctx.piece.length;
    const auto channels = ctx.numChannels;

    maskLength = std::min (n, (int)hardMask.capacity());
    for (auto* mask : {&hardMask, &softMask, &triggerFlags})
        mask->resize ((size_t)maskLength, 0);

    // Each piece starts from the block's values; the gates of this piece switch sends on again.
    parameterSnapshot = SanitisedSnapshot::copyInto (blockSnapshot, parameterSnapshotStorage);

    const auto inputGain = dspmath::decibelGain (parameterSnapshot[pidx::GLOBAL_INPUT_GAIN]);
    for (int c = 0; c < channels; ++c)
        juce::FloatVectorOperations::multiply (ctx.host[c], inputGain, n);

    runTransientDetection (ctx);
    applyLookaheadDelayToPiece (ctx);
    writeVisualizerBlock (ctx.host, channels, n);

    if (laneGainBuffer.getNumChannels() < 3 || laneGainBuffer.getNumSamples() < n ||
        workBuffers[0].getNumChannels() < channels || workBuffers[0].getNumSamples() < n)
    {
        for (int c = 0; c < channels; ++c)
            juce::FloatVectorOperations::clear (ctx.host[c], n);
        return;
    }

    // The gates are read once per piece, here, so that the lane stages and the routing agree.
    PerformanceGates::applyToSnapshot (parameterSnapshot, sendGates);
    for (int lane = 0; lane < 3; ++lane)
        updateLaneEq (laneOutputEqs[(size_t)lane], parameterSnapshot.data() + pidx::lane (lane + 1, 0));
    laneSplitter.updateFades (parameterSnapshot, n);

    if (lanesReachOutputUnchanged (ctx))
    {
        mixLanesDirectly (ctx);
        runEffectSends (ctx);
    }
    else
    {
        runLaneOutputEq (ctx);
        runLaneSplit (ctx);
        applyLaneGains (ctx);
        runEffectSends (ctx);
        sumOutput (buffer, ctx);
        writeExtraBuses (buffer, ctx);
    }
    applyEqMonitor (ctx);
    applyOutputGainAndMix (ctx);
}

void PluginProcessor::applyLookaheadDelayToPiece (BlockContext& ctx)
{
    // The dry signal is the input after its gain, as the channels are now; it is read back from
    // its ring only when the mix will use it.
    const auto n = ctx.piece.length;
    const auto dryNeeded = parameterSnapshot[pidx::GLOBAL_MIX] * 0.01f < 1.0f;
    const auto latency = detectorLookaheadSamples();
    noteLatency (latency);
    const auto delayed = lookaheadDelay.processSharedInput (ctx.host, dryNeeded ? ctx.dry : nullptr,
                                                            ctx.numChannels, n, latency);
    if (dryNeeded)
        for (int c = delayed; c < ctx.numChannels; ++c)
            juce::FloatVectorOperations::copy (ctx.dry[c], ctx.host[c], n);
}

//==============================================================================
int PluginProcessor::detectorLookaheadSamples() const
{
    return transientDetector != nullptr ? transientDetector->getLatencySamples() : 0;
}

void PluginProcessor::runTransientDetection (const BlockContext& ctx)
{
    if (transientDetector != nullptr)
        transientDetector->processBlock (parameterSnapshot.data(), ctx.host, ctx.numChannels, maskLength,
                                         hardMask.data(), softMask.data());

    for (int i = 0; i < maskLength; ++i)
        triggerFlags[(size_t)i] = (uint8_t)((hardMask[(size_t)i] | softMask[(size_t)i]) != 0);
}

void PluginProcessor::writeVisualizerBlock (float* const* channels, int numChannels, int numSamples)
{
    if (numSamples <= 0 || numSamples > (int)vizScratchSamples.size())
        return;

    auto* mono = vizScratchSamples.data();
    if (numChannels <= 0)
    {
        std::fill (mono, mono + numSamples, 0.0f);
    }
    else if (numChannels == 2)
    {
        // The same sum and halving as adding the channels and scaling the sum, in one pass.
        const auto* left = channels[0];
        const auto* right = channels[1];
        for (int i = 0; i < numSamples; ++i)
            mono[i] = (left[i] + right[i]) * 0.5f;
    }
    else
    {
        juce::FloatVectorOperations::copy (mono, channels[0], numSamples);
        for (int c = 1; c < numChannels; ++c)
            juce::FloatVectorOperations::add (mono, channels[c], numSamples);
        if (numChannels > 1)
            juce::FloatVectorOperations::multiply (mono, 1.0f / (float)numChannels, numSamples);
    }

    const uint8_t* hard = hardMask.data();
    const uint8_t* soft = softMask.data();
    if (maskLength < numSamples)
    {
        for (int i = 0; i < numSamples; ++i)
        {
            const auto inMask = i < maskLength;
            vizScratchHard[(size_t)i] = inMask ? hardMask[(size_t)i] : (uint8_t)0;
            vizScratchSoft[(size_t)i] = inMask ? softMask[(size_t)i] : (uint8_t)0;
        }
        hard = vizScratchHard.data();
        soft = vizScratchSoft.data();
    }

    visualizerFifo.push (mono, hard, soft, numSamples);
    visualizerHistory.write (mono, hard, soft, numSamples);
}

void PluginProcessor::runLaneOutputEq (const BlockContext& ctx)
{
    // Each lane equalises its own copy of the whole delayed signal; the split gates it afterwards.
    const auto n = ctx.piece.length;
    const auto channels = std::min (ctx.numChannels, 2);
    for (int lane = 0; lane < 3; ++lane)
    {
        auto& eq = laneOutputEqs[(size_t)lane];
        auto& work = workBuffers[(size_t)(WorkBuffer::firstLane + lane)];
        for (int c = 0; c < channels; ++c)
            juce::FloatVectorOperations::copy (work.getWritePointer (c), ctx.host[c], n);

        if (channels == 2)
            processLaneEqStereo (eq, work.getWritePointer (0), work.getWritePointer (1), n);
        else if (channels == 1)
            processLaneEq (eq, 0, work.getWritePointer (0), n);
    }
}

void PluginProcessor::runLaneSplit (const BlockContext& ctx)
{
    // The lane envelopes crossfade between the lanes the masks name; their gains sum to one.
    const auto n = ctx.piece.length;
    float* gains[3] = {laneGainBuffer.getWritePointer (0), laneGainBuffer.getWritePointer (1),
                       laneGainBuffer.getWritePointer (2)};
    laneSplitter.computeGains (hardMask.data(), softMask.data(), maskLength, n, gains);

    for (int lane = 0; lane < 3; ++lane)
        for (int c = 0; c < ctx.numChannels; ++c)
            juce::FloatVectorOperations::multiply (
                workBuffers[(size_t)(WorkBuffer::firstLane + lane)].getWritePointer (c),
                laneGainBuffer.getReadPointer (lane), n);
}

void PluginProcessor::applyLaneGains (const BlockContext& ctx)
{
    const auto n = ctx.piece.length;
    for (size_t lane = 0; lane < 3; ++lane)
        if (laneGainStages[lane] != nullptr)
            laneGainStages[lane]->process (workBuffers[(size_t)(WorkBuffer::firstLane + lane)], n,
                                           parameterSnapshot, laneSplitter.laneFade[lane]);
}

void PluginProcessor::applyEqMonitor (const BlockContext& ctx)
{
    eqMonitor.process (parameterSnapshot.data(), (float)preparedSampleRate, ctx.host, ctx.numChannels,
                       ctx.piece.length);
}
