// The two EQ editors: one full paint each at 1×, with every band or cut on (Brickwall included).

#include "state/StateTestSupport.h"
#include "ui/eq/LaneEQEditor.h"
#include "ui/eq/VisualEQ.h"

#include <benchmark/benchmark.h>

namespace
{
void paintOnce (juce::Component& c)
{
    juce::Image target (juce::Image::ARGB, c.getWidth(), c.getHeight(), true);
    juce::Graphics g (target);
    c.paintEntireComponent (g, true);
}

/** The lane EQ at the panel's size with all eight bands on, both cuts at Brickwall. */
void laneEqEditorPaint (benchmark::State& state)
{
    TestProcessor processor;
    auto& sm = *processor.manager;
    sm.set_parameter_value (pidx::lane (1, pidx::LANE_OUT_EQ_ENABLE), 1.0f);
    for (int k = 1; k <= 8; ++k)
    {
        sm.set_parameter_value (pidx::laneBand (1, k, pidx::BAND_ON), 1.0f);
        sm.set_parameter_value (pidx::laneBand (1, k, pidx::BAND_GAIN), k % 2 == 0 ? 4.0f : -4.0f);
        sm.set_parameter_value (pidx::laneBand (1, k, pidx::BAND_SLOPE), 9.0f);
    }
    LaneEQEditor editor (&sm, 0);
    editor.setSize (525, 247);
    editor.setSampleRate (48000.0f);
    for (auto _ : state)
        paintOnce (editor);
}
BENCHMARK (laneEqEditorPaint)->Unit (benchmark::kMillisecond);

/** The detection filter editor with both cuts on at Brickwall, its controls shown. */
void detectionEditorPaint (benchmark::State& state)
{
    TestProcessor processor;
    auto& sm = *processor.manager;
    for (auto index : {pidx::TD_EQ_LOWCUT_A, pidx::TD_EQ_HIGHCUT_A})
        sm.set_parameter_value (index, 1.0f);
    for (auto index : {pidx::TD_EQ_LOWCUT_SLOPE_A, pidx::TD_EQ_HIGHCUT_SLOPE_A})
        sm.set_parameter_value (index, 9.0f);
    VisualEQ editor (&sm, VisualEQ::Threshold::A);
    editor.setSize (525, 247);
    editor.setShowing (true);
    editor.setSampleRate (48000.0f);
    for (auto _ : state)
        paintOnce (editor);
}
BENCHMARK (detectionEditorPaint)->Unit (benchmark::kMillisecond);
} // namespace
