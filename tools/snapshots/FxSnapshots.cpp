#include "FxSnapshots.h"

#include "plugin/PluginProcessor.h"
#include "ui/ControlTestSupport.h"
#include "ui/editor/EditorLayout.h"
#include "ui/editor/PluginEditor.h"

namespace
{
/** One region of the window, drawn live at whatever scale the writer asks for, so the 2× pictures
    are as sharp as the window itself would be. */
struct Region : juce::Component
{
    Region (juce::Component& sourceToShow, juce::Rectangle<int> area)
        : source (sourceToShow), origin (area.getPosition())
    {
        setSize (area.getWidth(), area.getHeight());
    }
    void paint (juce::Graphics& g) override
    {
        g.addTransform (juce::AffineTransform::translation ((float)-origin.x, (float)-origin.y));
        source.paintEntireComponent (g, true);
    }
    juce::Component& source;
    juce::Point<int> origin;
};

/** The strip of the window that holds the three slot cards and the flow toggles between them. */
juce::Rectangle<int> slotsArea()
{
    const auto layout = EditorLayout::compute (EditorLayout::kDesignWidth, EditorLayout::kDesignHeight);
    const auto top = layout.slots[0].selector.getY() - 16;
    return juce::Rectangle<int>::leftTopRightBottom (layout.slotAreas[0].getX() - 8, top,
                                                     layout.slotAreas[2].getRight() + 20,
                                                     EditorLayout::kDesignHeight - 4);
}

/** Sets the slot parameters, as a host would, and lets the window catch up. */
struct Window
{
    PluginProcessor processor;
    StateManager& sm = *processor.stateManager;
    std::unique_ptr<juce::AudioProcessorEditor> window{processor.createEditorIfNeeded()};
    AudioPluginAudioProcessorEditor& editor = *static_cast<AudioPluginAudioProcessorEditor*> (window.get());

    void set (ParameterIndex index, float value) { sm.set_parameter_value (index, value); }

    void showEffects (int a, int b, int c, bool synced)
    {
        const int types[] = {a, b, c};
        for (int slot = 0; slot < 3; ++slot)
        {
            set (pidx::slot (slot, pidx::FX_EFFECT), (float)types[slot]);
            set (pidx::slot (slot, pidx::FX_SYNC), synced ? 1.0f : 0.0f);
        }
        tick();
    }

    void tick()
    {
        // A tick handles at most 32 changed parameters: enough ticks for all of them.
        for (int i = 0; i < (int)pidx::kNumParameters / 32 + 1; ++i)
            editor.runPendingUiUpdates();
    }

    /** Turns every knob of the slots away from its default, so the pictures show moved pointers. */
    void spreadKnobs()
    {
        for (int slot = 0; slot < 3; ++slot)
            for (ParameterIndex field = pidx::FX_DRYWET; field < pidx::kSlotStride; ++field)
            {
                const auto index = pidx::slot (slot, field);
                const float p = 0.2f + 0.15f * (float)((field + (ParameterIndex)slot * 2) % 5);
                sm.set_parameter_normalised (index, p);
            }
        tick();
    }
};
} // namespace

void addFxSnapshots (SnapshotWriter& out)
{
    Window w;
    Region slots (w.editor, slotsArea());

    // Every effect, three at a time, free and then tempo-synced.
    const int groups[3][3] = {{0, 1, 2}, {3, 4, 5}, {6, 7, 8}};
    const char* names[] = {"bitcrush", "delay",  "flanger",  "grain",     "overdrive",
                           "pitch",    "reverb", "repeater", "waveshaper"};
    for (const auto& group : groups)
        for (const bool synced : {false, true})
        {
            w.showEffects (group[0], group[1], group[2], synced);
            const auto name = juce::String (names[group[0]]) + "_" + names[group[1]] + "_" + names[group[2]] +
                              (synced ? "_synced" : "_free");
            out.add ("fx/" + name, slots, 0);
        }

    // The pitch set in Hz mode, in all three slots, and the knobs turned.
    w.showEffects (5, 5, 5, false);
    for (int slot = 0; slot < 3; ++slot)
        w.set (pidx::slot (slot, pidx::FX_PITCH_HZ_MODE), slot == 1 ? 0.0f : 1.0f);
    w.tick();
    out.add ("fx/pitch_hz_st_hz", slots, 0);

    w.spreadKnobs();
    w.showEffects (1, 6, 7, true);
    out.add ("fx/knobs_turned_synced", slots, 0);
    w.showEffects (3, 2, 8, false);
    out.add ("fx/knobs_turned_free", slots, 0);

    // Both chaining switches on: the two LEDs between the cards and the two on the routing diagram.
    w.set (pidx::FX_FLOW_FLOW_AB, 1.0f);
    w.set (pidx::FX_FLOW_FLOW_BC, 1.0f);
    w.tick();
    out.add ("fx/flows_on", slots, 0);
    const auto layout = EditorLayout::compute (EditorLayout::kDesignWidth, EditorLayout::kDesignHeight);
    Region diagram (w.editor, layout.flowABDiagram.getUnion (layout.flowBCDiagram).expanded (60, 14));
    out.add ("fx/diagram_flows_on", diagram, 0);
    out.add ("fx/window_flows_on", w.editor, 0);

    w.set (pidx::FX_FLOW_FLOW_AB, 0.0f);
    w.set (pidx::FX_FLOW_FLOW_BC, 0.0f);
    w.tick();
    out.add ("fx/diagram_flows_off", diagram, 0);

    // The selector's rows line up with the printed effect names: slot B after a click on "reverb".
    auto& selector = w.editor.getSlotPanel (1)->getSelector();
    MouseDriver{selector}.click ({40, selector.rowHeight() * 6 + selector.rowHeight() / 2});
    w.tick();
    out.add ("fx/window_reverb_clicked_in_b", w.editor, 0);

    w.window.reset();
}
