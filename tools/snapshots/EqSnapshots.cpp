/*
 * Builds a Scene in which a visualizer and the threshold panel share one VisualizerSource and its
 * StateManager, laid out at the editor's sizes. The code sets parameters through Scene::set and
 * calls Scene::update, which runs every registered callback and resyncs both detection editors,
 * then captures. Hover states come from mouse moves sent straight to the editors. A real processor
 * and editor are then made for the window pictures.
 */
#include "EqSnapshots.h"

#include "plugin/PluginProcessor.h"
#include "ui/ControlTestSupport.h"
#include "ui/controls/PopUpTooltip.h"
#include "ui/editor/PluginEditor.h"
#include "ui/eq/VisualizerParamsPanel.h"
#include "ui/visualizer/VisualizerTestSupport.h"

namespace
{
/** The visualizer (quiet) with the panel over it, at the editor's sizes, in a stand-in for the editor. */
struct Scene : juce::Component, PopUpTooltip::Host
{
    Scene() : source (48000.0)
    {
        visualizer = std::make_unique<TransientVisualizer> (&source.sm, source.view(), false);
        panel = std::make_unique<VisualizerParamsPanel> (&source.sm, source.view());
        addAndMakeVisible (*visualizer);
        addAndMakeVisible (*panel);
        addChildComponent (tooltip);
        // The scene is 541 by 293. The panel starts as a 20-pixel bar along the bottom, from y
        // 273.
        setSize (541, 293);
        visualizer->setBounds (getLocalBounds());
        panel->setBounds (0, 293 - 20, 541, 20);
        // On expand the panel covers the whole scene; on collapse it returns to the bottom bar.
        panel->onExpandChanged = [this] (bool expanded)
        { panel->setBounds (expanded ? getLocalBounds() : juce::Rectangle<int> (0, 273, 541, 20)); };
    }

    PopUpTooltip* getPopUpTooltip() override { return &tooltip; }

    void set (ParameterIndex index, float value) { source.sm.set_parameter_value (index, value); }

    /** Runs every registered callback, as the window's update pass would. */
    void update()
    {
        // Callbacks that are empty are skipped. Both detection editors are then synced by hand
        // after all callbacks have run.
        for (auto& callbacks : source.sm.component_registry)
            for (auto& [component, callback] : callbacks)
                if (callback)
                    callback();
        panel->getDetectionEditor (0).syncFromParameters();
        panel->getDetectionEditor (1).syncFromParameters();
    }

    VisualizerSource source;
    std::unique_ptr<TransientVisualizer> visualizer;
    std::unique_ptr<VisualizerParamsPanel> panel;
    PopUpTooltip tooltip;
};

/** A lane EQ with a band of every type it can hold, cuts at the given slopes. */
void setBusyLane (Scene& s, int lane, int lowSlope, int highSlope)
{
    struct Band
    {
        int number;
        float on, type, freq, gain, q;
    };
    // There are eight bands, numbered 1 to 8 as laneBand expects, and all are switched on. Type,
    // frequency, gain and Q differ per band.
    const Band bands[] = {{1, 1, 2, 60, 0, 1.4f},    {2, 1, 0, 180, 5, 1.2f},  {3, 1, 1, 420, 0, 4.0f},
                          {4, 1, 0, 900, -7, 0.8f},  {5, 1, 0, 2200, 3, 2.0f}, {6, 1, 1, 4500, 0, 8.0f},
                          {7, 1, 0, 8000, -4, 1.0f}, {8, 1, 4, 14000, 0, 0.9f}};
    s.set (pidx::lane (lane, pidx::LANE_OUT_EQ_ENABLE), 1.0f);
    for (const auto& b : bands)
    {
        s.set (pidx::laneBand (lane, b.number, pidx::BAND_ON), b.on);
        s.set (pidx::laneBand (lane, b.number, pidx::BAND_TYPE), b.type);
        s.set (pidx::laneBand (lane, b.number, pidx::BAND_FREQ), b.freq);
        s.set (pidx::laneBand (lane, b.number, pidx::BAND_GAIN), b.gain);
        s.set (pidx::laneBand (lane, b.number, pidx::BAND_Q), b.q);
    }
    // Slopes are set only on band 1 and band 8.
    s.set (pidx::laneBand (lane, 1, pidx::BAND_SLOPE), (float)lowSlope);
    s.set (pidx::laneBand (lane, 8, pidx::BAND_SLOPE), (float)highSlope);
}

void move (juce::Component& c, juce::Point<float> p)
{
    // The move is sent with no modifiers, straight to mouseMove.
    c.mouseMove (mouseEventAt (c, p.toInt(), {}));
}
} // namespace

void addEqSnapshots (SnapshotWriter& out)
{
    {
        // The scene lives only in this block, so it is gone before the processor below is created.
        Scene s;
        out.add ("eq/panel_collapsed", s);
        move (s.panel->getArrowButton(), {30, 10});
        // The arrow gets a mouseMove followed by a mouseEnter, so it is captured in its hovered
        // state.
        s.panel->getArrowButton().mouseEnter (mouseEventAt (s.panel->getArrowButton(), {30, 10}, {}));
        out.add ("eq/panel_collapsed_arrow", s.panel->getArrowButton(), 6);

        // Tab 1, input EQ: the detection filter of threshold A.
        s.set (pidx::TD_UI_EQ_MODE, 1.0f);
        s.set (pidx::TD_EQ_LOWCUT_A, 1.0f);
        s.set (pidx::TD_EQ_HIGHCUT_A, 1.0f);
        s.set (pidx::TD_EQ_LOWCUT_FREQ_A, 120.0f);
        s.set (pidx::TD_EQ_LOWCUT_Q_A, 2.5f);
        s.set (pidx::TD_EQ_LOWCUT_SLOPE_A, 3.0f);
        s.set (pidx::TD_EQ_HIGHCUT_FREQ_A, 6000.0f);
        s.set (pidx::TD_EQ_HIGHCUT_SLOPE_A, 6.0f);
        // A fresh panel is built after the EQ mode and cut values are set. The old panel goes with
        // the unique_ptr, so the new one needs adding, its expand callback and the bar bounds all
        // over again.
        s.panel = std::make_unique<VisualizerParamsPanel> (&s.source.sm, s.source.view());
        s.addAndMakeVisible (*s.panel);
        s.panel->onExpandChanged = [&s] (bool expanded)
        { s.panel->setBounds (expanded ? s.getLocalBounds() : juce::Rectangle<int> (0, 273, 541, 20)); };
        s.panel->setBounds (0, 273, 541, 20);
        s.panel->setEqExpanded (true);
        s.update();
        out.add ("eq/tab1_input", s);

        auto& detA = s.panel->getDetectionEditor (0);
        // The hover snapshot is taken here; a move to (0, 100) afterwards clears it before the
        // next picture.
        move (detA, detA.nodeCentre (2, 9.0f));
        out.add ("eq/tab1_input_hover_highcut", s);
        move (detA, {0, 100});

        // Tab 2: threshold B at a 6 dB/oct low cut and a Brickwall high cut, monitored.
        s.set (pidx::TD_EQ_LOWCUT_B, 1.0f);
        s.set (pidx::TD_EQ_HIGHCUT_B, 1.0f);
        s.set (pidx::TD_EQ_LOWCUT_SLOPE_B, 0.0f);
        s.set (pidx::TD_EQ_HIGHCUT_SLOPE_B, 9.0f);
        s.set (pidx::TD_EQ_HIGHCUT_FREQ_B, 3000.0f);
        s.set (pidx::TD_EQ_SOLO_B, 1.0f);
        // Tab 2 shows the B-side values set just above.
        s.panel->selectTab (2);
        s.update();
        out.add ("eq/tab2_input_brickwall", s);

        // Tab 2 with both cuts switched off: dimmed, the last cuts drawn in grey.
        s.set (pidx::TD_EQ_LOWCUT_B, 0.0f);
        s.set (pidx::TD_EQ_HIGHCUT_B, 0.0f);
        s.update();
        out.add ("eq/tab2_input_dimmed", s);

        // Tab 3: the output EQ of lane 3, every band on.
        setBusyLane (s, 3, 2, 7);
        s.panel->selectTab (3);
        s.update();
        out.add ("eq/tab3_output", s);

        // Lane editors are counted from 0, so index 2 is lane 3.
        auto& lane3 = s.panel->getLaneEditor (2);
        lane3.selectBand (3);
        move (lane3, lane3.nodeCentre (4));
        out.add ("eq/tab3_output_node_hover", s);
        move (lane3, lane3.bandButtonBounds (1).getCentre().toFloat());
        out.add ("eq/tab3_output_button_hover", s);
        move (lane3, {5, 120});

        // Tab 1, output EQ: shelves and a Brickwall high cut; then the lane switched off.
        setBusyLane (s, 1, 0, 9);
        s.set (pidx::laneBand (1, 1, pidx::BAND_TYPE), 3.0f);
        s.set (pidx::laneBand (1, 1, pidx::BAND_GAIN), 6.0f);
        s.set (pidx::laneBand (1, 3, pidx::BAND_ON), 0.0f);
        s.set (pidx::laneBand (1, 6, pidx::BAND_ON), 0.0f);
        s.panel->selectTab (1);
        s.update();
        out.add ("eq/tab1_output_shelf_brickwall", s);
        // Editor 0 is lane 1. selectBand(7) is captured as band8_selected.
        s.panel->getLaneEditor (0).selectBand (7);
        out.add ("eq/tab1_output_band8_selected", s);
        s.set (pidx::laneBand (1, 8, pidx::BAND_TYPE), 5.0f);
        s.set (pidx::laneBand (1, 8, pidx::BAND_GAIN), -8.0f);
        s.update();
        out.add ("eq/tab1_output_high_shelf", s);
        // Turning the lane's output EQ off gives the lane_off picture.
        s.set (pidx::lane (1, pidx::LANE_OUT_EQ_ENABLE), 0.0f);
        s.update();
        out.add ("eq/tab1_output_lane_off", s);

        // Narrow and wide lane editors: the band-button labels change with the width.
        for (int width : {380, 720})
        {
            // The editor is built directly for lane 2 at each width, 247 pixels tall, outside the
            // scene.
            LaneEQEditor wide (&s.source.sm, 2);
            wide.setSize (width, 247);
            out.add ("eq/lane_editor_" + juce::String (width), wide);
        }
    }

    // The whole window with the panel open on the detection filter.
    PluginProcessor processor;
    auto& sm = *processor.stateManager;
    // These values are set before the editor exists, so it opens on them.
    sm.set_parameter_value (pidx::TD_UI_EQ_MODE, 1.0f);
    sm.set_parameter_value (pidx::TD_EQ_LOWCUT_A, 1.0f);
    sm.set_parameter_value (pidx::TD_EQ_HIGHCUT_A, 1.0f);
    std::unique_ptr<juce::AudioProcessorEditor> window (processor.createEditorIfNeeded());
    auto& editor = *static_cast<AudioPluginAudioProcessorEditor*> (window.get());
    editor.runPendingUiUpdates();
    out.add ("eq/window_collapsed", editor, 0);
    editor.getParamsPanel()->setEqExpanded (true);
    editor.runPendingUiUpdates();
    out.add ("eq/window_expanded_input", editor, 0);
    editor.getParamsPanel()->selectTab (3);
    editor.runPendingUiUpdates();
    out.add ("eq/window_expanded_lane3", editor, 0);
    // The editor is destroyed before the processor goes out of scope.
    window.reset();
}
