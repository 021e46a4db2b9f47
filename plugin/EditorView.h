#pragma once

#include "plugin/TransientSampleBuffers.h"

#include <array>
#include <atomic>
#include <cstdint>
#include <vector>

namespace juce
{
class AudioProcessor;
}
class StateManager;
class VisualizerFifo;
class VisualizerHistory;

/** The interface's one view of the processor: what the editor and its children may read or
    consume, and nothing of the audio thread's plain state. Every value it hands out is an atomic
    the audio thread publishes, or a queue built for a second thread; an absent source reads as a
    quiet, unprepared processor that is not being destroyed, so a component can be tested with
    only the sources it uses. Copy it freely; it owns nothing. */
class EditorView
{
public:
    /** Where the values live; the processor fills every pointer, a test only those it needs. */
    struct Sources
    {
        juce::AudioProcessor* processor = nullptr;
        StateManager* stateManager = nullptr;
        const std::atomic<bool>* isBeingDestroyed = nullptr;
        const std::atomic<float>* outputPeakL = nullptr;
        const std::atomic<float>* outputPeakR = nullptr;
        const std::atomic<float>* sidechainGain = nullptr;
        const std::array<std::atomic<uint8_t>, 9>* sendGates = nullptr;
        const std::atomic<double>* sampleRate = nullptr;
        VisualizerFifo* visualizerQueue = nullptr;
        const VisualizerHistory* visualizerHistory = nullptr;
    };

    /** Sends per lane, and lanes: `sendGates` holds lane 1 A, B, C, lane 2 A, B, C, lane 3 A, B, C. */
    static constexpr int kNumSendGates = 9;

    EditorView() = default;
    explicit EditorView (const Sources& sourcesToRead) noexcept : sources (sourcesToRead) {}

    /** The processor the editor is created for (JUCE's editor base class needs it); may be null. */
    juce::AudioProcessor* getProcessor() const noexcept { return sources.processor; }

    /** The instance's state manager, valid for the processor's whole life; may be null. */
    StateManager* getStateManager() const noexcept { return sources.stateManager; }

    /** Set first thing in the processor's destructor: every poller stops reading once it is set. */
    bool isBeingDestroyed() const noexcept;

    /** The last block's output peaks (linear) and lowest sidechain gain (1 = no reduction). */
    float getOutputPeakL() const noexcept;
    float getOutputPeakR() const noexcept;
    float getSidechainGain() const noexcept;

    /** Whether the performance gate of send `index` (lane × 3 + slot, 0–8) is held. */
    bool isSendGateHeld (int index) const noexcept;

    /** Bit k set while send gate k is held; 0 without gates. */
    uint16_t getSendGateMask() const noexcept;

    /** The sample rate of the last successful prepare, 0 before it; safe on any thread. */
    double getSampleRate() const noexcept;

    /** Whether the plug-in's own bypass parameter is on. */
    bool isBypassed() const noexcept;

    /** Message thread, the queue's single consumer: moves every queued visualizer entry into the
        vectors, oldest first; empties them when nothing is queued or there is no queue. */
    void popVisualizerSamples (std::vector<float>& samples, std::vector<bool>& hardFlags,
                               std::vector<bool>& softFlags) const;

    /** The newest min(held, maxEntries) entries of the visualizer history, oldest first; false and
        `out` empty when the history holds nothing or there is none. */
    bool readVisualizerHistory (TransientSampleBuffers& out, int maxEntries) const;

private:
    Sources sources;
};
