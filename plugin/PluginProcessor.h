#pragma once

#include "dsp/EqMonitor.h"
#include "dsp/GainSmoother.h"
#include "dsp/LaneGainStage.h"
#include "dsp/LaneOutputEq.h"
#include "dsp/LaneSplitter.h"
#include "dsp/LookaheadDelay.h"
#include "dsp/SidechainCompressor.h"
#include "dsp/TransientDetector.h"
#include "fx/FxSlotEngine.h"
#include "params/ParameterIndex.h"
#include "params/SanitisedSnapshot.h"
#include "plugin/EditorView.h"
#include "plugin/EffectRouting.h"
#include "plugin/PluginProcessorBase.h"
#include "plugin/VisualizerFifo.h"
#include "plugin/VisualizerHistory.h"
#include "state/StateManager.h"

#include <array>
#include <atomic>
#include <memory>
#include <vector>

/** The audio engine of one plug-in instance: it owns the state manager and every piece of
    run-time state of the pipeline, and publishes meter values to the interface.

    The lifecycle (construction, prepareToPlay, reset, host bypass, latency) lives in
    PluginProcessor.cpp, the block pipeline in BlockPipeline.cpp, the effect sends in
    EffectSends.cpp and the output stage in OutputStage.cpp. */
class PluginProcessor : public PluginProcessorBase, private juce::Timer
{
public:
    PluginProcessor();
    ~PluginProcessor() override;

    void prepareToPlay (double sampleRate, int maximumExpectedSamplesPerBlock) override;
    void reset() override;
    void processBlock (juce::AudioBuffer<float>& buffer, juce::MidiBuffer& midi) override;
    void processBlockBypassed (juce::AudioBuffer<float>& buffer, juce::MidiBuffer& midi) override;
    using juce::AudioProcessor::processBlock;
    using juce::AudioProcessor::processBlockBypassed;

    /** False until the entry file's createPluginEditor makes a real editor. */
    bool hasEditor() const override { return true; }

    /** Asks the entry file (which alone sees ui/) for the editor; see plugin/EditorFactory.h. */
    juce::AudioProcessorEditor* createEditor() override;

    /** The interface's whole view of this processor. */
    EditorView getEditorView();

    void getStateInformation (juce::MemoryBlock& destData) override;
    void setStateInformation (const void* data, int sizeInBytes) override;

    /** Off the audio thread: tells the host the latest lookahead when it differs from what the
        host was last told, without waiting for any other thread. prepareToPlay and a
        message-thread timer call it; the audio thread only writes `reportedLatency`. */
    void publishLatency();

    /** Message thread: moves every queued visualizer entry into the vectors, oldest first. */
    void popVisualizerSamples (std::vector<float>& samples, std::vector<bool>& hardFlags,
                               std::vector<bool>& softFlags);

    /** Whether the last prepareToPlay had usable arguments; otherwise every block is silence. */
    bool isPrepared() const noexcept { return prepared; }

    /** The longest piece the pipeline processes at once; longer host blocks are cut into pieces. */
    int getMaxSubBlockSize() const noexcept { return preparedBlockSize; }

    /** The tempo the effects were given in the last block: the host's, limited to a sane range,
        or 120 BPM when the host gives none or a meaningless one. */
    double getEffectsTempo() const noexcept { return effectsTempo; }

    /** The lookahead delay of the last block, or the one prepareToPlay expects the first block
        to use; −1 before the first prepareToPlay. */
    int getCurrentLatency() const noexcept { return currentLatency; }

    /** The transient detector, once prepared; for tests and the interface to read. */
    const TransientDetector* getTransientDetector() const noexcept { return transientDetector.get(); }

    /** The largest lookahead the rings are prepared for, in ms. */
    static constexpr double kMaxLookaheadMs = 100.0;

    /** Pieces never exceed this many samples, whatever block size the host announces. */
    static constexpr int kMaxPreparedBlockSize = 65536;

    /** Samples of the input fade-in after construction and after a transport jump. */
    static constexpr int kInputFadeInLength = 64;

    //==============================================================================
    VisualizerHistory visualizerHistory;
    std::unique_ptr<StateManager> stateManager;

    /** Raised by construction, a new sample rate, reset and a state load; the next block snaps
        the output-gain smoother to its target. */
    std::atomic<bool> stateChanged{true};

    /** Published to the interface, written by the audio thread. */
    std::atomic<float> outputPeakL{0.0f}, outputPeakR{0.0f};
    std::atomic<float> sidechainGain{1.0f};
    std::array<std::atomic<uint8_t>, 9> sendGates{};

    /** The lookahead the host should compensate, written by the audio thread. */
    std::atomic<int> reportedLatency{0};

    /** Set first thing in the destructor; the interface's pollers stop reading once it is set. */
    std::atomic<bool> isBeingDestroyed{false};

    /** The sample rate of the last successful prepareToPlay, 0 before it or after a refused one;
        the interface reads it from its own threads. */
    std::atomic<double> publishedSampleRate{0.0};

private:
    /** Which effects route a piece of the block took. */
    using FxPath = EffectRouting::Path;

    /** One piece of a host block: samples [start, start + length) of the host buffer. */
    struct SubBlock
    {
        int start = 0;
        int length = 0;
        bool isFirst = true;
        bool isLast = true;
    };

    /** What the stages of one piece share. */
    struct BlockContext
    {
        SubBlock piece;
        int numChannels = 0;                 // C: the pipeline's channel count
        float* host[2] = {nullptr, nullptr}; // the first C host channels, from the piece's start
        float* dry[2] = {nullptr, nullptr};
        double bpm = 120.0;
        FxPath fxPath = FxPath::none;
        bool anySend[3] = {false, false, false};
        EffectRouting::Result routing;
    };

    static constexpr int kNumWorkBuffers = WorkBuffer::count;

    //==============================================================================
    // Lifecycle (PluginProcessor.cpp)
    void timerCallback() override;
    int mainOutputChannels() const;
    void growBuffer (juce::AudioBuffer<float>& buffer, int numChannels, int numSamples);
    void rebuildEffectsEngines (int blockSize, int numChannels, double sampleRate);
    void applyLookaheadDelay (float* const* channels, int numChannels, int numSamples, int latency,
                              float* const* dry);
    /** Publishes a changed lookahead as the latency the host should compensate. */
    void noteLatency (int latency);
    /** prepareToPlay: the detector, the bypass delay and the host's latency all take
        `TD_LOOKAHEAD` as the state holds it now. */
    void takeLookaheadFromState (double sampleRate);

    //==============================================================================
    // Block pipeline (BlockPipeline.cpp)
    void takeParameterSnapshot();
    void readHostTransport (int numSamples, double& bpm);
    void processPiece (juce::AudioBuffer<float>& buffer, const juce::MidiBuffer& midi, BlockContext& ctx);
    void processBypassedPiece (BlockContext& ctx);
    void applyInputFadeIn (const BlockContext& ctx);
    void handleMidiGates (const juce::MidiBuffer& midi, const SubBlock& piece);
    void runTransientDetection (const BlockContext& ctx);
    int detectorLookaheadSamples() const;
    void writeVisualizerBlock (float* const* channels, int numChannels, int numSamples);
    void runLaneOutputEq (const BlockContext& ctx);
    void applyLookaheadDelayToPiece (BlockContext& ctx);
    void runLaneSplit (const BlockContext& ctx);
    void applyLaneGains (const BlockContext& ctx);
    void applyEqMonitor (const BlockContext& ctx);

    //==============================================================================
    // The lanes summed straight into the output (DirectLaneMix.cpp)
    bool lanesReachOutputUnchanged (const BlockContext& ctx) const;
    void mixLanesDirectly (const BlockContext& ctx);

    //==============================================================================
    // Effect sends (EffectSends.cpp)
    void runEffectSends (BlockContext& ctx);
    EffectRouting::Context effectRoutingContext (const BlockContext& ctx);
    bool isLaneAudible (int lane) const;

    //==============================================================================
    // Output stage (OutputStage.cpp)
    void sumOutput (juce::AudioBuffer<float>& buffer, const BlockContext& ctx);
    void writeExtraBuses (juce::AudioBuffer<float>& buffer, const BlockContext& ctx);
    void applyOutputGainAndMix (const BlockContext& ctx);
    void updateOutputPeaks (float peakL, float peakR, int numChannels);

    //==============================================================================
    std::vector<uint8_t> hardMask, softMask, triggerFlags;
    int maskLength = 0;

    std::unique_ptr<TransientDetector> transientDetector;
    LaneSplitter laneSplitter;
    std::array<std::unique_ptr<LaneGainStage>, 3> laneGainStages;

    VisualizerFifo visualizerFifo;

    std::unique_ptr<GainSmoother> outputGainSmoother;

    /** The sanitised parameter values of the host block, and the copy the stages read, in which
        held performance gates may switch sends on; each a view of its storage array. */
    ParameterSnapshot blockSnapshotStorage{};
    ParameterSnapshot rawSnapshotStorage{}; ///< the values blockSnapshotStorage was sanitised from
    bool rawSnapshotValid = false;
    ParameterSnapshot parameterSnapshotStorage{};
    SanitisedSnapshot blockSnapshot = SanitisedSnapshot::sanitiseInPlace (blockSnapshotStorage);
    SanitisedSnapshot parameterSnapshot = SanitisedSnapshot::sanitiseInPlace (parameterSnapshotStorage);

    LookaheadDelay lookaheadDelay;
    int currentLatency = -1;
    /** Held by the one thread handing the latency to the host; nobody waits for it. */
    std::atomic<bool> latencyPublisherBusy{false};
    /** Raised by every publish: the busy publisher reads the latency again before it stops. */
    std::atomic<bool> latencyRepublishWanted{false};

    double effectsTempo = 120.0;
    double lastTransportPosition = -1.0;
    int lastBlockLength = 0;
    int inputFadeInRemaining = kInputFadeInLength;

    std::unique_ptr<FxSlotEngine> mainFxEngine;
    std::unique_ptr<FxSlotEngine> masterLaneFxEngine;

    /** Keyed by the sidechain master lane: the first ducks the other lanes' effect output, the
        second those other lanes that reach the output directly. */
    std::unique_ptr<SidechainCompressor> firstCompressor, secondCompressor;

    juce::AudioBuffer<float> dryBuffer;
    std::array<juce::AudioBuffer<float>, kNumWorkBuffers> workBuffers;
    juce::AudioBuffer<float> laneGainBuffer;

    /** The output EQ of lanes 1, 2 and 3, and the monitor of the detection filters. */
    std::array<LaneOutputEq, 3> laneOutputEqs;
    EqMonitor eqMonitor;

    /** The visualizer's mono mix and flags of one piece, sized at prepare for the longest piece. */
    std::vector<float> vizScratchSamples;
    std::vector<uint8_t> vizScratchHard, vizScratchSoft;

    double preparedSampleRate = 0.0;
    int preparedBlockSize = 0;
    int preparedChannels = -1;
    bool prepared = false;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (PluginProcessor)
};
