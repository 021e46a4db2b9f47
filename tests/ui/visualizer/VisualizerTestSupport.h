#pragma once

#include "state/StateTestSupport.h"

#include "plugin/EditorView.h"
#include "plugin/VisualizerFifo.h"
#include "plugin/VisualizerHistory.h"
#include "ui/visualizer/TransientVisualizer.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <atomic>
#include <memory>
#include <vector>

/** What the visualizer reads of a processor, without one: a state manager, the queue and the
    history the audio thread would fill, and the published values. */
struct VisualizerSource
{
    TestProcessor processor;
    StateManager& sm = *processor.manager;
    VisualizerFifo fifo;
    VisualizerHistory history;
    std::atomic<bool> destroyed{false};
    std::atomic<float> sidechainGain{1.0f};
    std::atomic<double> sampleRate{0.0};

    explicit VisualizerSource (double rate = 48000.0) { setRate (rate); }

    void setRate (double rate)
    {
        sampleRate = rate;
        history.setCapacity (VisualizerHistory::capacityForSampleRate (rate));
    }

    EditorView view()
    {
        EditorView::Sources s;
        s.stateManager = &sm;
        s.isBeingDestroyed = &destroyed;
        s.sidechainGain = &sidechainGain;
        s.sampleRate = &sampleRate;
        s.visualizerQueue = &fifo;
        s.visualizerHistory = &history;
        return EditorView (s);
    }

    /** As the audio thread does: into the queue and the history. */
    void feed (const std::vector<float>& samples, const std::vector<uint8_t>& hard = {},
               const std::vector<uint8_t>& soft = {}, bool toHistory = true)
    {
        const auto n = (int)samples.size();
        std::vector<uint8_t> h = hard, s = soft;
        h.resize ((size_t)n, 0);
        s.resize ((size_t)n, 0);
        for (int done = 0; done < n;)
        {
            const auto piece = std::min (n - done, 4096);
            fifo.push (samples.data() + done, h.data() + done, s.data() + done, piece);
            if (toHistory)
                history.write (samples.data() + done, h.data() + done, s.data() + done, piece);
            done += piece;
        }
    }

    /** A visualizer that runs nothing by itself, at a size. */
    std::unique_ptr<TransientVisualizer> make (int w = 541, int h = 293)
    {
        auto v = std::make_unique<TransientVisualizer> (&sm, view(), false);
        v->setSize (w, h);
        return v;
    }
};

/** The colour of pixel (x, y) of an image. */
inline juce::Colour pixelAt (const juce::Image& image, int x, int y)
{
    return image.getPixelAt (x, y);
}

/** A ramp 1, 2, 3 … so that positions in the history can be read back. */
inline std::vector<float> ramp (int n, float start = 1.0f)
{
    std::vector<float> v ((size_t)n);
    for (int i = 0; i < n; ++i)
        v[(size_t)i] = start + (float)i;
    return v;
}
