/*
 * Exercises the StateManager's parameter setters, parameter text and gesture calls on the manager
 * owned by a fresh TestProcessor. Host parameters such as TD_THRESHOLD_A are snapped to their step
 * and clamped to their range. Stored-only values such as TD_SENSITIVITY_A are written as given and
 * have no host text. Gesture tests clear the undo history first. They then show that one begin/end
 * pair groups its edits into a single undo step, that empty gestures and no-op resets record
 * nothing, and that undo works when run while a StateLock is held.
 */
#include "StateTestSupport.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace
{
struct AccessFixture : ::testing::Test
{
    // Each test builds its own processor, so every case starts from default values; sm refers into
    // it and must not outlive it.
    TestProcessor processor;
    StateManager& sm = *processor.manager;
};

struct SetValueCase
{
    const char* name;
    ParameterIndex index;
    float value;
    float expected;
};
} // namespace

TEST_F (AccessFixture, SetParameterValueSnapsAndClampsHostButStoresStoredValuesAsGiven)
{
    // The cases imply a threshold range from -70 to 6 in 0.2 steps. Measured from -70, -6.13 is
    // 63.87 above the start, or 319.35 steps, which rounds to 319 and gives -70 + 63.8 = -6.2.
    const SetValueCase cases[] = {
        {"threshold snaps to its 0.2 step", pidx::TD_THRESHOLD_A, -6.13f, -6.2f},
        {"host value above the end stores the end", pidx::TD_THRESHOLD_A, 50.0f, 6.0f},
        {"host value below the start stores the start", pidx::TD_THRESHOLD_A, -500.0f, -70.0f},
        {"stored value out of range is kept", pidx::TD_SENSITIVITY_A, 150.0f, 150.0f},
        {"stored value is not snapped", pidx::TD_SENSITIVITY_A, 12.34f, 12.34f},
    };

    for (const auto& c : cases)
    {
        sm.set_parameter_value (c.index, c.value);
        EXPECT_NEAR (valueOf (sm, c.index), c.expected, 1.0e-4f) << c.name;
    }

    // The stored tree keeps the double it was given; its float mirror follows.
    EXPECT_DOUBLE_EQ ((double)sm.properties_tree[param_identifiers[pidx::TD_SENSITIVITY_A]], (double)12.34f);
}

TEST_F (AccessFixture, NonFiniteValuesAndPositionsAreIgnored)
{
    // NaN and both infinities are passed both as a plain value and as a normalised position. Each
    // must leave the value exactly as it was, hence EXPECT_EQ rather than a tolerance.
    for (const auto bad : {std::numeric_limits<float>::quiet_NaN(), std::numeric_limits<float>::infinity(),
                           -std::numeric_limits<float>::infinity()})
    {
        for (const auto index : {pidx::TD_THRESHOLD_A, pidx::TD_SENSITIVITY_A})
        {
            const auto before = valueOf (sm, index);
            sm.set_parameter_value (index, bad);
            sm.set_parameter_normalised (index, bad);
            EXPECT_EQ (valueOf (sm, index), before) << param_ids[index];
        }
    }
}

TEST_F (AccessFixture, SetParameterNormalisedClampsPositionAndLeavesStoredValuesUnsnapped)
{
    // Positions outside 0..1 are clamped first, so 1.5 lands on the range end 6 and -0.2 on the
    // start -70.
    sm.set_parameter_normalised (pidx::TD_THRESHOLD_A, 1.5f);
    EXPECT_FLOAT_EQ (valueOf (sm, pidx::TD_THRESHOLD_A), 6.0f);
    sm.set_parameter_normalised (pidx::TD_THRESHOLD_A, -0.2f);
    EXPECT_FLOAT_EQ (valueOf (sm, pidx::TD_THRESHOLD_A), -70.0f);

    sm.set_parameter_normalised (pidx::TD_EQ_LOWCUT_FREQ_A, 0.5f);
    // The expected value comes from the same range object, so the check holds whatever mapping the
    // range uses; the bounds pin position 0.5 to just over 2002.
    const auto expected = param_ranges[pidx::TD_EQ_LOWCUT_FREQ_A].convertFrom0to1 (0.5f);
    EXPECT_FLOAT_EQ (valueOf (sm, pidx::TD_EQ_LOWCUT_FREQ_A), expected);
    EXPECT_GT (expected, 2002.0f);
    EXPECT_LT (expected, 2003.0f);
}

TEST_F (AccessFixture, ParameterTextIsTheHostTextOfTheCurrentValueAndEmptyForStored)
{
    sm.set_parameter_value (pidx::TD_THRESHOLD_A, -12.4f);
    const auto text = sm.get_parameter_text (pidx::TD_THRESHOLD_A);
    auto* parameter = sm.apvts->getParameter (param_ids[pidx::TD_THRESHOLD_A]);
    // The text must equal the parameter's own getText at its current normalised value with a
    // maximum length of 20, which is why the length is also bounded.
    EXPECT_EQ (text, parameter->getText (parameter->getValue(), 20));
    EXPECT_LE (text.length(), 20);
    // A stored-only parameter has no host text, so its text is empty.
    EXPECT_TRUE (sm.get_parameter_text (pidx::TD_SENSITIVITY_A).isEmpty());
}

TEST_F (AccessFixture, OneGestureOnAStoredParameterIsOneUndoStep)
{
    sm.undo_manager.clearUndoHistory();
    const auto index = pidx::TD_SENSITIVITY_A;
    const auto before = valueOf (sm, index);

    // Three edits inside one gesture must collapse into one transaction.
    sm.begin_gesture (index);
    for (const auto v : {10.0f, 20.0f, 30.0f})
        sm.set_parameter_value (index, v);
    sm.end_gesture (index);
    EXPECT_FLOAT_EQ (valueOf (sm, index), 30.0f);

    {
        // Undo runs inside a scope holding a StateLock, which is released before the value is read
        // back.
        const StateLock lock (&sm, true);
        sm.undo_manager.undo();
    }
    EXPECT_FLOAT_EQ (valueOf (sm, index), before);
    // Nothing is left to undo, which shows the three edits were one step, not three.
    EXPECT_FALSE (sm.undo_manager.canUndo());
}

TEST_F (AccessFixture, GesturesAndResetsThatChangeNothingRecordNothing)
{
    sm.undo_manager.clearUndoHistory();
    // Two empty gestures, then a reset of a parameter still at its default: none of them changes a
    // value, so the history stays empty.
    for (int i = 0; i < 2; ++i)
    {
        sm.begin_gesture (pidx::TD_SENSITIVITY_A);
        sm.end_gesture (pidx::TD_SENSITIVITY_A);
    }
    sm.reset_parameter (pidx::TD_SENSITIVITY_A);
    EXPECT_FALSE (sm.undo_manager.canUndo());
}

TEST_F (AccessFixture, UndoOfAResetRestoresTheValueAndRaisesItsFlag)
{
    const auto index = pidx::TD_SENSITIVITY_A;
    // The value is moved away from its default before the history is cleared, so the only recorded
    // step is the reset.
    sm.set_parameter_value (index, 70.0f);
    sm.undo_manager.clearUndoHistory();

    sm.begin_gesture (index);
    sm.reset_parameter (index);
    sm.end_gesture (index);
    EXPECT_FLOAT_EQ (valueOf (sm, index), param_defaults[index]);
    EXPECT_EQ (sm.undo_manager.getUndoDescription(), "Reset Parameter");

    // Flags are cleared so that only the undo can raise the parameter's dirty flag and the changed
    // flag.
    clearFlags (sm);
    {
        const StateLock lock (&sm, true);
        sm.undo_manager.undo();
    }
    EXPECT_FLOAT_EQ (valueOf (sm, index), 70.0f);
    EXPECT_TRUE (sm.dirty_flags[index].load());
    EXPECT_TRUE (sm.changed_flag.load());
}

TEST_F (AccessFixture, HostParameterEditsJoinTheGestureTransactionWhenTheTreeIsUpdated)
{
    const auto index = pidx::TD_THRESHOLD_A;
    sm.undo_manager.clearUndoHistory();

    // Host parameter edits reach the tree only when copyState runs. Once they do, they fall inside
    // the transaction the gesture opened, so a single undo returns the threshold to its default.
    sm.begin_gesture (index);
    sm.set_parameter_value (index, -20.0f);
    sm.set_parameter_value (index, -30.0f);
    sm.end_gesture (index);
    sm.apvts->copyState(); // the value tree state's timer would do this on the message thread

    {
        const StateLock lock (&sm, true);
        sm.undo_manager.undo();
    }
    EXPECT_FLOAT_EQ (valueOf (sm, index), param_defaults[index]);
}
