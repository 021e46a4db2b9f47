/*
 * Builds each control on its own against the shared StateManager, sets parameter values, feeds it
 * mouse events through MouseDriver and hands it to SnapshotWriter::add under a path-like name.
 * Frame hosts a PopUpTooltip for controls that look one up through PopUpTooltip::Host. MenuPicture
 * paints a dropdown's menu rows with the menu look-and-feel, without opening a menu window.
 * addControlSnapshots runs the sections in a fixed order, and values they leave in sm carry into
 * the sections that follow.
 */
#include "ControlSnapshots.h"

#include "ui/ControlTestSupport.h"
#include "ui/controls/LaneSelectorButton.h"
#include "ui/controls/LaneToggleButtons.h"
#include "ui/controls/ParameterButton.h"
#include "ui/controls/ParameterDropdown.h"
#include "ui/controls/ParameterSlider.h"
#include "ui/controls/RandomizeButton.h"
#include "ui/controls/TapModeButton.h"
#include "ui/controls/TextParamSlider.h"

namespace
{
/** A stand-in for the editor: owns the tooltip the controls inside it find. */
struct Frame : juce::Component, PopUpTooltip::Host
{
    Frame (int w, int h)
    {
        setSize (w, h);
        // The tooltip is added but not made visible; it appears only when something shows it.
        addChildComponent (tooltip);
    }
    // Controls placed inside the frame reach this tooltip through the Host interface.
    PopUpTooltip* getPopUpTooltip() override { return &tooltip; }
    PopUpTooltip tooltip;
};

/** The popup menu of a dropdown, drawn with its look-and-feel as the menu window would. */
struct MenuPicture : juce::Component
{
    // The width is the widest item's ideal width, or the dropdown's width if that is larger, plus
    // a border on each side. itemHeight takes the last item's height. For 4 items of 20 pixels
    // with a 2-pixel border, the height is 84. With no choices it stays 20, and the height is just
    // the two borders.
    explicit MenuPicture (ParameterDropdown& d) : dropdown (d)
    {
        const int n = dropdown.getNumChoices();
        int w = 0;
        for (int i = 0; i < n; ++i)
        {
            int iw = 0, ih = 0;
            lookAndFeel.getIdealPopupMenuItemSize (dropdown.getChoiceText (i), false, -1, iw, ih);
            w = juce::jmax (w, iw);
            itemHeight = ih;
        }
        const int border = lookAndFeel.getPopupMenuBorderSize();
        setSize (juce::jmax (w, dropdown.getWidth()) + 2 * border, n * itemHeight + 2 * border);
    }
    // Rows are stacked from the top border, one itemHeight each. The row for the current choice is
    // drawn ticked.
    void paint (juce::Graphics& g) override
    {
        const int border = lookAndFeel.getPopupMenuBorderSize();
        lookAndFeel.drawPopupMenuBackground (g, getWidth(), getHeight());
        for (int i = 0; i < dropdown.getNumChoices(); ++i)
            lookAndFeel.drawPopupMenuItem (
                g, {border, border + i * itemHeight, getWidth() - 2 * border, itemHeight}, false, true,
                i == highlighted, i == dropdown.getChoiceIndex(), false, dropdown.getChoiceText (i), {},
                nullptr, nullptr);
    }
    ParameterDropdown& dropdown;
    ParameterDropdown::MenuLookAndFeel lookAndFeel;
    int itemHeight = 20;
    // Row 5 is drawn highlighted; a dropdown with fewer than six choices shows no highlight.
    int highlighted = 5;
};

// The lane-1 gain knob is captured at -15, 0 and 15, then a large global knob at -4.
void knobs (SnapshotWriter& out, StateManager& sm)
{
    const auto gain = pidx::lane (1, pidx::LANE_GAIN);
    ParameterSlider knob (&sm, gain);
    knob.setSize (52, 52);
    for (const auto& [name, v] : {std::pair{"min", -15.0f}, {"mid", 0.0f}, {"max", 15.0f}})
    {
        sm.set_parameter_value (gain, v);
        out.add (juce::String ("controls/knob_lane_") + name, knob);
    }

    ParameterSlider global (&sm, pidx::GLOBAL_OUTPUT_GAIN);
    global.largeFrames = true;
    global.setSize (123, 123);
    sm.set_parameter_value (pidx::GLOBAL_OUTPUT_GAIN, -4.0f);
    out.add ("controls/knob_global_large", global);

    // A knob being dragged, with its read-out beside it.
    Frame frame (260, 72);
    // The same knob is moved into a frame so that the read-out it shows while dragged has a
    // tooltip host and room to appear.
    frame.addAndMakeVisible (knob);
    knob.setTopLeftPosition (10, 10);
    sm.set_parameter_value (gain, 2.5f);
    MouseDriver mouse{knob};
    // The press lands on the centre of the 52-pixel knob, and the drag moves 4 pixels to the
    // right.
    mouse.press ({26, 26});
    mouse.drag ({30, 26});
    out.add ("controls/knob_dragging", frame, 0);
    mouse.release ({30, 26});
    frame.tooltip.show ({}, {}, 0);
}

// The lane-1 first-send pad is captured off, on and pressed. The value is put back to 0 first, so
// the pressed picture shows an off pad under the mouse.
void stripButtons (SnapshotWriter& out, StateManager& sm)
{
    const auto send = pidx::laneSend (1, 0);
    ParameterButton pad (&sm, send);
    pad.setSize (55, 55);
    for (const auto& [name, v] : {std::pair{"off", 0.0f}, {"on", 1.0f}})
    {
        sm.set_parameter_value (send, v);
        out.add (juce::String ("controls/send_") + name, pad);
    }
    sm.set_parameter_value (send, 0.0f);
    // Each MouseDriver here is a temporary bound to the pad for a single event.
    MouseDriver{pad}.press ({5, 5});
    out.add ("controls/send_pressed", pad);
    MouseDriver{pad}.release ({5, 5});

    const auto sync = pidx::slot (0, pidx::FX_SYNC);
    ParameterButton lever (&sm, sync);
    // This button draws from the switch strip rather than the pad strip.
    lever.useSwitchStrip = true;
    lever.setSize (40, 20);
    for (const auto& [name, v] : {std::pair{"off", 0.0f}, {"on", 1.0f}})
    {
        sm.set_parameter_value (sync, v);
        out.add (juce::String ("controls/switch_") + name, lever);
    }

    const auto muteIndex = pidx::lane (1, pidx::LANE_MUTE);
    const auto soloIndex = pidx::lane (1, pidx::LANE_SOLO);
    MuteButton mute (&sm, muteIndex);
    SoloButton solo (&sm, soloIndex);
    for (auto* c : std::initializer_list<juce::Component*>{&mute, &solo})
        c->setSize (26, 26);
    // For "off" the mute parameter is 1 and solo is 0; for "on" mute is 0 and solo is 1.
    for (const auto& [name, audible, soloed] : {std::tuple{"off", 1.0f, 0.0f}, {"on", 0.0f, 1.0f}})
    {
        sm.set_parameter_value (muteIndex, audible);
        sm.set_parameter_value (soloIndex, soloed);
        out.add (juce::String ("controls/mute_") + name, mute);
        out.add (juce::String ("controls/solo_") + name, solo);
    }
    // Both buttons return to their "off" values before the right-button presses are captured.
    sm.set_parameter_value (muteIndex, 1.0f);
    sm.set_parameter_value (soloIndex, 0.0f);
    MouseDriver{mute}.press ({5, 5}, rightButton);
    MouseDriver{solo}.press ({5, 5}, rightButton);
    out.add ("controls/mute_pressed", mute);
    out.add ("controls/solo_pressed", solo);
    MouseDriver{mute}.release ({5, 5});
    MouseDriver{solo}.release ({5, 5});
}

void dropdowns (SnapshotWriter& out, StateManager& sm)
{
    const auto slope = pidx::TD_EQ_LOWCUT_SLOPE_A;
    // The slope is set before the dropdown is built, so it opens on choice 3.
    sm.set_parameter_value (slope, 3.0f);
    ParameterDropdown dropdown (&sm, slope);
    dropdown.setSize (110, 22);
    out.add ("controls/dropdown_default_colours", dropdown);
    // The same dropdown is captured first with its default colours, then with these.
    dropdown.setColour (ParameterDropdown::backgroundColourId, juce::Colour (0xff2a2a2a));
    dropdown.setColour (ParameterDropdown::textColourId, juce::Colour (0xffcccccc));
    out.add ("controls/dropdown_eq", dropdown);

    // The menu is built from the recoloured dropdown and takes the dropdown's width as its
    // minimum.
    MenuPicture menu (dropdown);
    out.add ("controls/dropdown_menu", menu, 10);

    // This dropdown is bound to the sensitivity parameter and captured as dropdown_no_choices.
    ParameterDropdown none (&sm, pidx::TD_SENSITIVITY_A);
    none.setSize (110, 22);
    none.setColour (ParameterDropdown::backgroundColourId, juce::Colour (0xff2a2a2a));
    none.setColour (ParameterDropdown::textColourId, juce::Colour (0xffcccccc));
    out.add ("controls/dropdown_no_choices", none);
}

void textSliders (SnapshotWriter& out, StateManager& sm)
{
    sm.set_parameter_value (pidx::TD_THRESHOLD_A, -6.0f);
    TextParamSlider threshold (&sm, pidx::TD_THRESHOLD_A);
    threshold.setSize (170, 20);
    out.add ("controls/text_threshold", threshold);
    // Enter and exit use separate temporary drivers, so the hover lasts only for the one capture.
    MouseDriver{threshold}.enter ({5, 5});
    out.add ("controls/text_threshold_hover", threshold);
    MouseDriver{threshold}.exit ({5, 5});

    TextParamSlider input (&sm, pidx::GLOBAL_INPUT_GAIN);
    input.centred = true;
    input.setSize (110, 21);
    out.add ("controls/text_input_centred", input);

    TextParamSlider q (&sm, pidx::TD_EQ_LOWCUT_Q_A);
    q.showLabel = false;
    q.setSize (60, 18);
    out.add ("controls/text_q_without_label", q);
}

void smallButtons (SnapshotWriter& out, StateManager& sm)
{
    // The randomize button stays hovered after its capture because no exit is sent before it is
    // destroyed.
    RandomizeButton die (&sm, 2);
    die.setSize (24, 24);
    out.add ("controls/randomize", die);
    MouseDriver{die}.enter ({5, 5});
    out.add ("controls/randomize_hover", die);

    // Performance mode 0 is captured as the latch picture and 1 as the gate picture.
    sm.set_parameter_value (pidx::GLOBAL_PERFORMANCE_MODE, 0.0f);
    TapModeButton tap (&sm);
    tap.setSize (65, 18);
    out.add ("controls/tapmode_latch", tap);
    MouseDriver{tap}.enter ({5, 5});
    out.add ("controls/tapmode_latch_hover", tap);
    MouseDriver{tap}.exit ({5, 5});
    sm.set_parameter_value (pidx::GLOBAL_PERFORMANCE_MODE, 1.0f);
    // The button is refreshed by hand after the parameter change, before the gate capture.
    tap.refreshFromParameter();
    out.add ("controls/tapmode_gate", tap);

    // Each lane tab is captured plain and then selected. Lane 1 alone also gets a hover picture,
    // with its selection cleared first.
    for (int lane = 1; lane <= 3; ++lane)
    {
        LaneSelectorButton tab (lane);
        tab.setSize (24, 18);
        out.add ("controls/lane_tab_" + juce::String (lane), tab);
        tab.selected = true;
        out.add ("controls/lane_tab_" + juce::String (lane) + "_selected", tab);
        if (lane == 1)
        {
            tab.selected = false;
            MouseDriver{tab}.enter ({5, 5});
            out.add ("controls/lane_tab_1_hover", tab);
        }
    }
}

void tooltip (SnapshotWriter& out)
{
    Frame frame (420, 60);
    // The tooltip is shown at the frame's top-left so it fits inside the 420 by 60 frame.
    frame.tooltip.show ("Click and drag to scroll the available effects!", {0, 0}, 0);
    out.add ("controls/tooltip", frame, 0);
}
} // namespace

// The sections share sm, so this order decides which leftover values each one starts from.
void addControlSnapshots (SnapshotWriter& out, StateManager& sm)
{
    knobs (out, sm);
    stripButtons (out, sm);
    dropdowns (out, sm);
    textSliders (out, sm);
    smallButtons (out, sm);
    tooltip (out);
}
