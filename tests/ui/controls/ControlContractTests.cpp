/*
 * Checks the behaviour that every parameter control shares, over a table of six kinds: knob, text
 * slider, send button, mute, solo and dropdown. Each kind is bound to one parameter index and has
 * a value to set in place of the default. The Contract fixture adds ControlFixture's processor,
 * gesture counter and tooltip host, places a control in the host, and can flush host changes into
 * the tree and undo. Tests drive controls through MouseDriver and check the stored value, the
 * host's gesture begins and ends, the undo history, the registry entries and the tooltip.
 */
#include "ui/ControlTestSupport.h"
#include "ui/controls/LaneToggleButtons.h"
#include "ui/controls/ParameterButton.h"
#include "ui/controls/ParameterDropdown.h"
#include "ui/controls/ParameterSlider.h"
#include "ui/controls/TextParamSlider.h"
#include "ui/controls/UiClock.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>

namespace
{
// One row of the table: a trace name, the bound parameter index, a value to set before a reset,
// and a factory for the control.
struct ControlCase
{
    const char* name;
    ParameterIndex index;
    float nonDefault;
    std::function<std::unique_ptr<ParameterControl> (StateManager*, ParameterIndex)> make;
};

// Gives every control class a factory with the same signature, so the table can hold them side by
// side.
template <typename Control> std::unique_ptr<ParameterControl> make (StateManager* sm, ParameterIndex index)
{
    return std::make_unique<Control> (sm, index);
}

const std::vector<ControlCase>& everyControl()
{
    // A static table, so every test iterates the same six cases in the same order.
    static const std::vector<ControlCase> cases{
        {"knob", pidx::lane (1, pidx::LANE_GAIN), 5.0f, make<ParameterSlider>},
        {"text slider", pidx::TD_SENSITIVITY_A, 70.0f, make<TextParamSlider>},
        {"send button", pidx::laneSend (1, 0), 1.0f, make<ParameterButton>},
        {"mute", pidx::lane (1, pidx::LANE_MUTE), 0.0f, make<MuteButton>},
        {"solo", pidx::lane (1, pidx::LANE_SOLO), 1.0f, make<SoloButton>},
        {"dropdown", pidx::TD_EQ_LOWCUT_SLOPE_A, 5.0f, make<ParameterDropdown>},
    };
    return cases;
}

struct Contract : ::testing::Test, ControlFixture
{
    std::unique_ptr<ParameterControl> place (const ControlCase& c)
    {
        auto control = c.make (&sm, c.index);
        // Bounds of 50 by 50 at (100,100) in the host, so a press at (10,10) in the control's
        // coordinates lands inside every kind.
        control->setBounds (100, 100, 50, 50);
        host.addAndMakeVisible (*control);
        return control;
    }

    /** The tree catches up with host parameters on the value tree state's timer; do it now. */
    void flush() { sm.apvts->copyState(); }

    void undo()
    {
        const StateLock lock (&sm, true);
        sm.undo_manager.undo();
    }
};
} // namespace

TEST_F (Contract, ARightClickResetsAsOneUndoStepAndLeavesNoGestureOpen)
{
    for (const auto& c : everyControl())
    {
        SCOPED_TRACE (c.name);
        sm.set_parameter_value (c.index, c.nonDefault);
        // Flushing before the history is cleared lets the tree catch up with set_parameter_value
        // now rather than after the clear.
        flush();
        sm.undo_manager.clearUndoHistory();
        auto control = place (c);
        MouseDriver mouse{*control};

        mouse.press ({10, 10}, rightButton);
        mouse.release ({10, 10});
        // Flushed again so the reset has reached the tree before the value and the undo name are
        // read.
        flush();

        EXPECT_FLOAT_EQ (value (c.index), param_defaults[c.index]);
        EXPECT_FALSE (control->isGestureOpen());
        EXPECT_TRUE (gestures.balanced());
        // The undo must restore nonDefault and then leave nothing more to undo, so the right-click
        // reset was a single step.
        EXPECT_EQ (undoName(), "Reset Parameter");
        undo();
        EXPECT_FLOAT_EQ (value (c.index), c.nonDefault);
        EXPECT_FALSE (sm.undo_manager.canUndo());
    }
}

TEST_F (Contract, ADoubleClickOnTheKnobOrTheTextSliderResetsWithNoGestureLeftOpen)
{
    for (const auto& c : everyControl())
    {
        // Only the two slider kinds reset on a double-click; every other kind is skipped.
        if (juce::String (c.name) != "knob" && juce::String (c.name) != "text slider")
            continue;
        SCOPED_TRACE (c.name);
        sm.set_parameter_value (c.index, c.nonDefault);
        auto control = place (c);
        // doubleClick sends two full clicks before mouseDoubleClick, so the gestures of both
        // clicks must close for balanced() to hold.
        MouseDriver{*control}.doubleClick ({10, 10});
        EXPECT_FLOAT_EQ (value (c.index), param_defaults[c.index]);
        EXPECT_FALSE (control->isGestureOpen());
        EXPECT_TRUE (gestures.balanced());
    }
}

TEST_F (Contract, APressIsOneGestureOnTheHostParameter)
{
    for (const auto& c : everyControl())
    {
        // Parameters not exposed to the host have no host gesture to count.
        if (param_is_host[c.index] == 0)
            continue;
        SCOPED_TRACE (c.name);
        auto control = place (c);
        const auto before = gestures.of (c.index);
        MouseDriver mouse{*control};
        mouse.press ({10, 10});
        mouse.drag ({30, 10});
        mouse.release ({30, 10});
        // Press, drag and release together must add exactly one begin and one end.
        EXPECT_EQ (gestures.of (c.index).first, before.first + 1);
        EXPECT_EQ (gestures.of (c.index).second, before.second + 1);
    }
}

TEST_F (Contract, APressStillOpenIsClosedOnItsOwnParameterWhenTheControlIsReboundHiddenOrDestroyed)
{
    const auto gainA = pidx::lane (1, pidx::LANE_GAIN);
    const auto gainB = pidx::lane (2, pidx::LANE_GAIN);

    {
        auto knob = std::make_unique<ParameterSlider> (&sm, gainA);
        knob->setSize (50, 50);
        MouseDriver{*knob}.press ({10, 10});
        // The knob is rebound with a press still open. gainA must get its end here, and gainB must
        // see no gesture at all, even after the release.
        knob->bind_parameter (gainB);
        EXPECT_EQ (gestures.of (gainA), std::make_pair (1, 1));
        EXPECT_EQ (gestures.of (gainB), std::make_pair (0, 0));
        MouseDriver{*knob}.release ({10, 10}); // the release finds nothing left to close
        EXPECT_EQ (gestures.of (gainB), std::make_pair (0, 0));
    }
    {
        TextParamSlider slider (&sm, pidx::GLOBAL_INPUT_GAIN);
        slider.setSize (100, 20);
        slider.setVisible (true);
        MouseDriver{slider}.press ({10, 10});
        // Hiding the slider ends the open gesture. The release that follows adds no second end, so
        // the count is one begin and one end.
        slider.setVisible (false);
        EXPECT_FALSE (slider.isGestureOpen());
        MouseDriver{slider}.release ({10, 10});
        EXPECT_EQ (gestures.of (pidx::GLOBAL_INPUT_GAIN), std::make_pair (1, 1));
    }
    {
        auto mute = std::make_unique<MuteButton> (&sm, pidx::lane (1, pidx::LANE_MUTE));
        MouseDriver{*mute}.press ({1, 1});
        // Destroying the mute with a press still open ends its gesture.
        mute.reset();
        EXPECT_EQ (gestures.of (pidx::lane (1, pidx::LANE_MUTE)), std::make_pair (1, 1));
    }
    EXPECT_TRUE (gestures.balanced());
}

TEST_F (Contract, BindingMovesTheRegistrationAndRebindingTheSameIndexChangesNothing)
{
    const auto gainA = pidx::lane (1, pidx::LANE_GAIN);
    const auto gainB = pidx::lane (2, pidx::LANE_GAIN);
    ParameterSlider knob (&sm, gainA);
    // Construction alone registers the knob under its index and takes its name and tooltip from
    // the parameter tables.
    EXPECT_EQ (sm.component_registry[gainA].count (&knob), 1u);
    EXPECT_EQ (knob.getName(), param_labels[gainA]);
    EXPECT_EQ (knob.getTooltip(), param_descriptions[gainA]);

    // Replacing the registered callback shows whether a same-index bind re-registers.
    int marker = 0;
    sm.register_component (gainA, &knob, [&marker] { ++marker; });
    // If binding the same index re-registered the knob, the replaced callback would be lost and
    // marker would stay 0.
    knob.bind_parameter (gainA);
    sm.component_registry[gainA][&knob]();
    EXPECT_EQ (marker, 1);

    knob.bind_parameter (gainB);
    EXPECT_EQ (sm.component_registry[gainA].count (&knob), 0u);
    EXPECT_EQ (sm.component_registry[gainB].count (&knob), 1u);
}

TEST_F (Contract, ADestroyedControlLeavesTheRegistryAloneOnceTheManagerIsGoingDown)
{
    const auto index = pidx::TD_SENSITIVITY_A;
    auto slider = std::make_unique<TextParamSlider> (&sm, index);
    sm.destroying = true;
    // With destroying set, the destructor leaves the slider's registry entry in place. The entry
    // is cleared by hand afterwards.
    slider.reset();
    EXPECT_EQ (sm.component_registry[index].size(), 1u);
    sm.destroying = false;
    sm.component_registry[index].clear();
}

TEST_F (Contract, HoveringShowsTheDescriptionAfter1500MsAndLeavingHidesIt)
{
    // The manual clock moves only through advance, so the 1500 ms edge can be hit exactly: 1499 ms
    // leaves the tip hidden and one more shows it.
    UiClock::ScopedManualClock clock;
    const auto index = pidx::lane (1, pidx::LANE_GAIN);
    ParameterSlider knob (&sm, index);
    knob.setBounds (200, 300, 52, 52);
    host.addAndMakeVisible (knob);
    MouseDriver mouse{knob};
    auto& tip = host.tooltip;

    mouse.enter ({5, 6});
    clock.advance (1499);
    tip.timerCallback();
    EXPECT_FALSE (tip.isVisible());
    clock.advance (1);
    tip.timerCallback();
    ASSERT_TRUE (tip.isVisible());
    EXPECT_EQ (tip.getText(), param_descriptions[index]);
    // (215,326) is 15 right of and 26 below the knob's top-left corner at (200,300), with the
    // mouse entered at (5,6).
    EXPECT_EQ (tip.getPosition(), juce::Point<int> (215, 326)); // the anchor is in the host's coordinates

    mouse.exit ({5, 6});
    EXPECT_FALSE (tip.isVisible());

    mouse.enter ({5, 6});
    // An exit before the delay ends cancels the pending show, so the tip stays hidden even 5000 ms
    // later.
    mouse.exit ({5, 6});
    clock.advance (5000);
    tip.timerCallback();
    EXPECT_FALSE (tip.isVisible());
}

TEST_F (Contract, TheThresholdsHoldEachOtherBackBothWays)
{
    sm.set_parameter_value (pidx::TD_THRESHOLD_A, -20.0f);
    sm.set_parameter_value (pidx::TD_THRESHOLD_B, -40.0f);

    // Threshold 2 dragged far up stops at threshold 1; threshold 1 dragged far down stops at threshold 2.
    ParameterSlider two (&sm, pidx::TD_THRESHOLD_B);
    two.setSize (50, 50);
    MouseDriver{two}.press ({0, 0});
    // Starting from -40 under threshold A at -20, an 80 px upward drag would take B past A, but B
    // stops at -20.
    MouseDriver{two}.drag ({0, -80});
    MouseDriver{two}.release ({0, -80});
    EXPECT_NEAR (value (pidx::TD_THRESHOLD_B), -20.0f, 1e-3f);

    sm.set_parameter_value (pidx::TD_THRESHOLD_B, -40.0f);
    TextParamSlider one (&sm, pidx::TD_THRESHOLD_A);
    one.setSize (100, 20);
    MouseDriver{one}.press ({0, 0});
    // An 80 px downward drag on threshold A stops it at B's -40, and the limit leaves B where it
    // was.
    MouseDriver{one}.drag ({0, 80});
    MouseDriver{one}.release ({0, 80});
    EXPECT_NEAR (value (pidx::TD_THRESHOLD_A), -40.0f, 1e-3f);
    EXPECT_NEAR (value (pidx::TD_THRESHOLD_B), -40.0f, 1e-3f);
}

TEST_F (Contract, NonFiniteValuesAreShownAsTheDefault)
{
    const auto index = pidx::TD_SENSITIVITY_A;
    ParameterSlider knob (&sm, pidx::lane (1, pidx::LANE_GAIN));
    TextParamSlider slider (&sm, index);
    sm.param_values[index]->store (std::numeric_limits<float>::quiet_NaN());
    // NaN is shown as the default, Sens: 50. The value 1e9 lies beyond the top of the range and is
    // shown as 100, with a normalised value of 1.0.
    EXPECT_EQ (slider.getDisplayText(), "Sens: 50");
    sm.param_values[index]->store (1.0e9f);
    EXPECT_EQ (slider.getDisplayText(), "Sens: 100");
    EXPECT_FLOAT_EQ (slider.currentNormalised(), 1.0f);

    // Infinity is also non-finite, so the knob draws the frame for its default value instead of
    // one computed from the stored value.
    sm.param_values[pidx::lane (1, pidx::LANE_GAIN)]->store (std::numeric_limits<float>::infinity());
    EXPECT_EQ (knob.getFrameIndex(), 64); // the default 0 dB sits mid-range
}
