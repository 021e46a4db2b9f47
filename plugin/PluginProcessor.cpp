#include "plugin/PluginProcessor.h"
#include "plugin/EditorFactory.h"
#include "plugin/NonFiniteInput.h"

#include "dsp/DetectionFilterLevels.h"
#include "dsp/DspMath.h"
#include "plugin/ProjectState.h"
#include "plugin/SharedResources.h"

#include <algorithm>
#include <cmath>

namespace
{
/** Sample rates above this are refused as unusable rather than sized for. */
constexpr double kMaxSampleRate = 1536000.0;

/** How often the message thread looks for a new latency to report. */
constexpr int kLatencyPollMs = 50;

/** The smallest block the lookahead rings are sized for. */
constexpr int kMinRingBlock = 1024;

/** The visualizer scratch is never smaller than this. */
constexpr int kMinVisualizerScratch = 8192;
} // namespace

PluginProcessor::PluginProcessor()
{
    SharedResources::registerInstance();
    for (auto& gate : sendGates)
        gate.store (0, std::memory_order_relaxed);
    stateManager = std::make_unique<StateManager> (this);

    if (juce::MessageManager::getInstanceWithoutCreating() != nullptr)
        startTimer (kLatencyPollMs);
}

PluginProcessor::~PluginProcessor()
{
    isBeingDestroyed.store (true, std::memory_order_relaxed);
    stopTimer(); // a latency not yet reported is dropped
    SharedResources::unregisterInstance();

    masterLaneFxEngine.reset();
    mainFxEngine.reset();
    stateManager.reset();
}

//==============================================================================
int PluginProcessor::mainOutputChannels() const
{
    return getBusCount (false) > 0 ? getChannelCountOfBus (false, 0) : 0;
}

void PluginProcessor::growBuffer (juce::AudioBuffer<float>& buffer, int numChannels, int numSamples)
{
    // Each dimension grows on its own and never shrinks: a smaller request after a larger one
    // (a host bypass, a smaller block size) keeps the room that is already there.
    if (buffer.getNumChannels() >= numChannels && buffer.getNumSamples() >= numSamples)
        return;
    buffer.setSize (std::max (buffer.getNumChannels(), numChannels),
                    std::max (buffer.getNumSamples(), numSamples));
    buffer.clear();
}

void PluginProcessor::rebuildEffectsEngines (int preparedSize, int numChannels, double sampleRate)
{
    // Each new engine is prepared and stored before the one it replaces is released.
    auto renew = [&] (std::unique_ptr<FxSlotEngine>& engine)
    {
        auto fresh = std::make_unique<FxSlotEngine>();
        fresh->prepare (preparedSize, numChannels, (float)sampleRate);
        std::swap (engine, fresh);
        if (fresh != nullptr)
            fresh->release();
    };
    renew (mainFxEngine);
    renew (masterLaneFxEngine);
}

void PluginProcessor::prepareToPlay (double sampleRate, int maximumExpectedSamplesPerBlock)
{
    if (!std::isfinite (sampleRate) || sampleRate <= 0.0 || sampleRate > kMaxSampleRate ||
        maximumExpectedSamplesPerBlock <= 0)
    {
        prepared = false;
        publishedSampleRate.store (0.0, std::memory_order_relaxed);
        return;
    }

    const auto preparedSize = std::min (maximumExpectedSamplesPerBlock, kMaxPreparedBlockSize);
    const auto oldRate = preparedSampleRate;
    const auto oldBlock = preparedBlockSize;
    const auto oldChannels = preparedChannels;
    preparedSampleRate = sampleRate;
    preparedBlockSize = preparedSize;

    // Per-sample vectors: the capacity is fixed here, the audio thread only changes the length.
    for (auto* mask : {&hardMask, &softMask, &triggerFlags})
    {
        if (mask->capacity() < (size_t)(2 * preparedSize))
            mask->reserve ((size_t)(2 * preparedSize));
        mask->resize ((size_t)preparedSize, 0);
    }

    const auto rateChanged = oldRate == 0.0 || sampleRate != oldRate;

    visualizerHistory.setCapacity (VisualizerHistory::capacityForSampleRate (sampleRate));

    const auto scratch = (size_t)std::max (preparedSize, kMinVisualizerScratch);
    if (vizScratchSamples.size() < scratch)
    {
        vizScratchSamples.assign (scratch, 0.0f);
        vizScratchHard.assign (scratch, 0);
        vizScratchSoft.assign (scratch, 0);
    }

    const auto channels = mainOutputChannels();
    const auto channelsChanged = channels != oldChannels;
    preparedChannels = channels;

    for (auto& work : workBuffers)
        growBuffer (work, channels, 2 * preparedSize);
    growBuffer (dryBuffer, channels, 2 * preparedSize);
    growBuffer (laneGainBuffer, 3, 2 * preparedSize);

    const auto maxLookahead = (int)std::ceil (kMaxLookaheadMs * 0.001 * sampleRate);
    lookaheadDelay.prepare (channels, maxLookahead, std::max (preparedSize, kMinRingBlock));
    if (oldRate != 0.0 && sampleRate != oldRate)
        lookaheadDelay.reset();

    laneSplitter.prepare (sampleRate);
    if (rateChanged || channelsChanged)
    {
        for (int lane = 1; lane <= 3; ++lane)
            laneGainStages[(size_t)(lane - 1)] = std::make_unique<LaneGainStage> (lane, channels, sampleRate);
    }

    prepared = true;
    publishedSampleRate.store (sampleRate, std::memory_order_relaxed);

    firstCompressor = std::make_unique<SidechainCompressor> ((float)sampleRate);
    secondCompressor = std::make_unique<SidechainCompressor> ((float)sampleRate);

    if (!rateChanged)
    {
        // Same rate: all running state stays. What depends on the block size or the channel count
        // is rebuilt when either grew or changed.
        takeLookaheadFromState (sampleRate);
        if (preparedSize > oldBlock || channelsChanged)
            rebuildEffectsEngines (preparedSize, channels, sampleRate);
        return;
    }

    // The new detector is complete before it replaces the old one.
    auto detector = std::make_unique<TransientDetector> (sampleRate);
    detector->setDetectionLevelSource (std::make_unique<DetectionFilterLevels>());
    transientDetector = std::move (detector);
    takeLookaheadFromState (sampleRate);

    outputGainSmoother = std::make_unique<GainSmoother> (GainSmoother::forSampleRate (sampleRate));
    for (auto& eq : laneOutputEqs)
        setLaneEqSampleRate (eq, (float)sampleRate);
    eqMonitor.invalidateDesign();
    rebuildEffectsEngines (preparedSize, channels, sampleRate);
    stateChanged.exchange (true);
}

void PluginProcessor::reset()
{
    stateChanged.exchange (true);
    lookaheadDelay.reset();
    laneSplitter.reset();
    for (auto& eq : laneOutputEqs)
        resetLaneEq (eq);
    eqMonitor.reset();

    if (mainFxEngine != nullptr)
        mainFxEngine->reset();
    if (masterLaneFxEngine != nullptr)
        masterLaneFxEngine->reset();
    for (auto* compressor : {firstCompressor.get(), secondCompressor.get()})
        if (compressor != nullptr)
            compressor->reset();
}

void PluginProcessor::takeLookaheadFromState (double sampleRate)
{
    // Hosts that read the latency once, when they activate the plug-in (an offline bounce, a
    // freeze), must get the delay of the very first block, not the one reported after audio ran.
    // The detector takes the same lookahead now rather than in its first block: a bypassed block
    // never runs it, yet delays by its lookahead, which must be the latency the host was told.
    const auto lookaheadMs = sanitiseParameterValue (
        pidx::TD_LOOKAHEAD, stateManager->param_values[pidx::TD_LOOKAHEAD]->load (std::memory_order_relaxed));
    if (transientDetector != nullptr)
        transientDetector->setLookahead (lookaheadMs);
    noteLatency (TransientDetector::lookaheadSamplesFor (lookaheadMs, sampleRate));
    publishLatency();
}

//==============================================================================
void PluginProcessor::applyLookaheadDelay (float* const* channels, int numChannels, int numSamples,
                                           int latency, float* const* dry)
{
    noteLatency (latency);
    lookaheadDelay.process (channels, dry, numChannels, numSamples, latency);
}

void PluginProcessor::noteLatency (int latency)
{
    if (latency != currentLatency)
    {
        currentLatency = latency;
        reportedLatency.store (latency, std::memory_order_relaxed);
    }
}

void PluginProcessor::publishLatency()
{
    // prepareToPlay may run on a host thread while the timer publishes on the message thread, and
    // the host may answer the latency notice under a lock of its own that the preparing thread
    // holds: no publisher ever waits for another. One that finds another at work leaves the newest
    // value to it, and that one reads the value again before it lets go, so the newer value is
    // always the one handed over last.
    latencyRepublishWanted.store (true);
    while (latencyRepublishWanted.load() && !latencyPublisherBusy.exchange (true))
    {
        latencyRepublishWanted.exchange (false);
        const auto latency = std::max (reportedLatency.load (std::memory_order_relaxed), 0);
        if (latency != getLatencySamples())
            setLatencySamples (latency);
        latencyPublisherBusy.store (false);
    }
}

void PluginProcessor::timerCallback()
{
    if (!isBeingDestroyed.load (std::memory_order_relaxed))
        publishLatency();
}

void PluginProcessor::processBlockBypassed (juce::AudioBuffer<float>& buffer, juce::MidiBuffer&)
{
    juce::ScopedNoDenormals noDenormals;
    if (!prepared)
    {
        buffer.clear();
        return;
    }

    zeroNonFiniteInput (buffer, getTotalNumInputChannels());
    const auto numSamples = buffer.getNumSamples();
    const auto channels = std::min ({mainOutputChannels(), buffer.getNumChannels(), 2});
    const auto latency = currentLatency;

    if (latency >= 1 && channels > 0)
    {
        // The rings carry the pipeline's channels only; the channels past the input are cleared
        // below anyway, so delaying them would only make the rings grow on this thread.
        auto* inputGainValue = stateManager->param_values[pidx::GLOBAL_INPUT_GAIN];
        const auto gain = dspmath::decibelGain (sanitiseParameterValue (
            pidx::GLOBAL_INPUT_GAIN, inputGainValue->load (std::memory_order_relaxed)));

        for (int start = 0; start < numSamples; start += preparedBlockSize)
        {
            const auto length = std::min (preparedBlockSize, numSamples - start);
            float* host[2] = {};
            float* dry[2] = {};
            for (int c = 0; c < channels; ++c)
            {
                host[c] = buffer.getWritePointer (c) + start;
                dry[c] = dryBuffer.getWritePointer (c);
                juce::FloatVectorOperations::multiply (dry[c], host[c], gain, length);
            }
            applyLookaheadDelay (host, channels, length, latency, dry);
        }
    }

    const auto inputChannels = getBusCount (true) > 0 ? getChannelCountOfBus (true, 0) : 0;
    for (int c = inputChannels; c < buffer.getNumChannels(); ++c)
        buffer.clear (c, 0, numSamples);
}

void PluginProcessor::popVisualizerSamples (std::vector<float>& samples, std::vector<bool>& hardFlags,
                                            std::vector<bool>& softFlags)
{
    visualizerFifo.pop (samples, hardFlags, softFlags);
}

//==============================================================================
void PluginProcessor::getStateInformation (juce::MemoryBlock& destData)
{
    ProjectState::write (*stateManager, destData);
}

void PluginProcessor::setStateInformation (const void* data, int sizeInBytes)
{
    ProjectState::read (*stateManager, data, sizeInBytes);
    stateChanged.exchange (true);
}

//==============================================================================
juce::AudioProcessorEditor* PluginProcessor::createEditor()
{
    return createPluginEditor (*this);
}

EditorView PluginProcessor::getEditorView()
{
    EditorView::Sources sources;
    sources.processor = this;
    sources.stateManager = stateManager.get();
    sources.isBeingDestroyed = &isBeingDestroyed;
    sources.outputPeakL = &outputPeakL;
    sources.outputPeakR = &outputPeakR;
    sources.sidechainGain = &sidechainGain;
    sources.sendGates = &sendGates;
    sources.sampleRate = &publishedSampleRate;
    sources.visualizerQueue = &visualizerFifo;
    sources.visualizerHistory = &visualizerHistory;
    return EditorView (sources);
}
