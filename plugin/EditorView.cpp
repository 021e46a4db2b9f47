/*
 * Implements the editor's accessors over the pointers in Sources. Each getter does a relaxed
 * atomic load when its source is set and falls back to a neutral value when it is null: peak 0,
 * gain 1, rate 0, not bypassed, no gate held. The visualizer calls forward to the queue or the
 * history and, when there is none, leave their outputs empty.
 */
#include "plugin/EditorView.h"

#include "params/ParameterIndex.h"
#include "plugin/VisualizerFifo.h"
#include "plugin/VisualizerHistory.h"
#include "state/StateManager.h"

namespace
{
// Shared by the float getters, so a missing source gives the caller's neutral value instead of a
// dereference.
float readOr (const std::atomic<float>* value, float fallback) noexcept
{
    return value != nullptr ? value->load (std::memory_order_relaxed) : fallback;
}
} // namespace

bool EditorView::isBeingDestroyed() const noexcept
{
    return sources.isBeingDestroyed != nullptr && sources.isBeingDestroyed->load (std::memory_order_relaxed);
}

float EditorView::getOutputPeakL() const noexcept
{
    return readOr (sources.outputPeakL, 0.0f);
}
float EditorView::getOutputPeakR() const noexcept
{
    return readOr (sources.outputPeakR, 0.0f);
}
float EditorView::getSidechainGain() const noexcept
{
    return readOr (sources.sidechainGain, 1.0f);
}

bool EditorView::isSendGateHeld (int index) const noexcept
{
    // A missing array and an index outside 0–8 both read as not held. Any nonzero byte counts as
    // held.
    return sources.sendGates != nullptr && index >= 0 && index < kNumSendGates &&
           (*sources.sendGates)[(size_t)index].load (std::memory_order_relaxed) != 0;
}

uint16_t EditorView::getSendGateMask() const noexcept
{
    // The 9 gates use bits 0–8, which fit in 16 bits. For example, gates 0 and 4 held give 0b10001
    // = 17.
    uint16_t mask = 0;
    for (int k = 0; k < kNumSendGates; ++k)
        if (isSendGateHeld (k))
            mask = (uint16_t)(mask | (1u << k));
    return mask;
}

double EditorView::getSampleRate() const noexcept
{
    return sources.sampleRate != nullptr ? sources.sampleRate->load (std::memory_order_relaxed) : 0.0;
}

bool EditorView::isBypassed() const noexcept
{
    // Reads the raw parameter value rather than a sanitised one. Anything above 0.5 counts as on.
    return sources.stateManager != nullptr &&
           sources.stateManager->param_values[pidx::GLOBAL_BYPASS]->load (std::memory_order_relaxed) > 0.5f;
}

void EditorView::popVisualizerSamples (std::vector<float>& samples, std::vector<bool>& hardFlags,
                                       std::vector<bool>& softFlags) const
{
    if (sources.visualizerQueue != nullptr)
    {
        sources.visualizerQueue->pop (samples, hardFlags, softFlags);
        return;
    }
    // Without a queue the vectors are still emptied, so a caller never redraws entries left from
    // an earlier pop.
    samples.clear();
    hardFlags.clear();
    softFlags.clear();
}

bool EditorView::readVisualizerHistory (TransientSampleBuffers& out, int maxEntries) const
{
    if (sources.visualizerHistory != nullptr)
        return sources.visualizerHistory->readLatest (out, maxEntries);
    // Empties `out` as well as returning false, so a caller that ignores the result still sees no
    // entries.
    out.assignZeros (0);
    return false;
}
