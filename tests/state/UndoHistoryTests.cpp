#include "StateTestSupport.h"

#include <gtest/gtest.h>

// Undo and redo of edits made from the window, with the value tree state's timer (which copies host
// values into its tree) running late, as it does under load: copyState() stands in for it here.
namespace
{
struct UndoFixture : ::testing::Test
{
    TestProcessor processor;
    StateManager& sm = *processor.manager;

    UndoFixture() { sm.undo_manager.clearUndoHistory(); }

    void edit (ParameterIndex index, float position)
    {
        sm.begin_gesture (index);
        sm.set_parameter_normalised (index, position);
        sm.end_gesture (index);
    }

    void step (bool undo)
    {
        const StateLock lock (&sm, true);
        undo ? sm.undo_manager.undo() : sm.undo_manager.redo();
    }

    void timer() { sm.apvts->copyState(); }
};

struct EditCase
{
    ParameterIndex index;
    float first, second; // positions of two edits in a row
};
} // namespace

TEST_F (UndoFixture, EachEditIsItsOwnStepBeforeTheTimerHasRunAndUndoThenRedoReturnsToIt)
{
    const EditCase cases[] = {
        {pidx::GLOBAL_BYPASS, 1.0f, 0.0f},             // a toggle clicked twice
        {pidx::FX_FLOW_FLOW_BC, 1.0f, 0.0f},           // a chaining toggle
        {pidx::slot (2, pidx::FX_EFFECT), 0.5f, 1.0f}, // a choice
        {pidx::lane (3, pidx::LANE_GAIN), 0.3f, 0.8f}, // a continuous host parameter
        {pidx::TD_SENSITIVITY_A, 0.3f, 0.8f},          // a stored parameter
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (param_ids[c.index].toStdString());
        sm.undo_manager.clearUndoHistory();
        const auto v0 = valueOf (sm, c.index);
        edit (c.index, c.first);
        const auto v1 = valueOf (sm, c.index);
        edit (c.index, c.second);
        const auto v2 = valueOf (sm, c.index);
        ASSERT_NE (v0, v1);
        ASSERT_NE (v1, v2);

        step (true);
        EXPECT_EQ (valueOf (sm, c.index), v1) << "undo of the second edit";
        timer();
        EXPECT_EQ (valueOf (sm, c.index), v1) << "the timer after the undo";
        EXPECT_TRUE (sm.undo_manager.canRedo()) << "the timer after the undo kept the redo";
        step (true);
        EXPECT_EQ (valueOf (sm, c.index), v0) << "undo of the first edit";
        EXPECT_FALSE (sm.undo_manager.canUndo());

        step (false);
        EXPECT_EQ (valueOf (sm, c.index), v1) << "redo of the first edit";
        step (false);
        EXPECT_EQ (valueOf (sm, c.index), v2) << "redo of the second edit";
        timer();
        EXPECT_EQ (valueOf (sm, c.index), v2);
        EXPECT_FALSE (sm.undo_manager.canRedo());
    }
}

TEST_F (UndoFixture, AnEditJoinsTheTransactionOfItsOwnGestureNotTheNextOne)
{
    const auto toggle = pidx::GLOBAL_BYPASS, knob = pidx::lane (3, pidx::LANE_GAIN);
    const auto knobBefore = valueOf (sm, knob);
    edit (toggle, 1.0f);
    sm.begin_gesture (knob); // the next gesture opens before the timer has run
    sm.set_parameter_normalised (knob, 0.9f);
    timer();
    sm.end_gesture (knob);

    step (true);
    EXPECT_EQ (valueOf (sm, knob), knobBefore);
    EXPECT_EQ (valueOf (sm, toggle), 1.0f) << "the toggle's click was undone with the knob's drag";
    step (true);
    EXPECT_EQ (valueOf (sm, toggle), 0.0f);
}

TEST_F (UndoFixture, HostAutomationStaysOutOfTheHistoryAndLeavesTheRedoInPlace)
{
    const auto knob = pidx::lane (3, pidx::LANE_GAIN), automated = pidx::GLOBAL_MIX;
    auto* parameter = sm.apvts->getParameter (param_ids[automated]);
    const auto automate = [&] (float position)
    {
        // As a host applies automation: the value, then the listeners, without a gesture.
        parameter->setValue (position);
        parameter->sendValueChangedMessageToListeners (position);
        timer();
    };

    const auto knobBefore = valueOf (sm, knob);
    edit (knob, 0.9f);
    const auto knobAfter = valueOf (sm, knob);
    automate (0.3f);
    const auto automatedValue = valueOf (sm, automated);

    step (true);
    EXPECT_EQ (valueOf (sm, knob), knobBefore);
    EXPECT_EQ (valueOf (sm, automated), automatedValue) << "the undo of the knob undid automation";
    EXPECT_FALSE (sm.undo_manager.canUndo());

    automate (0.6f);
    ASSERT_TRUE (sm.undo_manager.canRedo()) << "automation after the undo discarded the redo";
    step (false);
    EXPECT_EQ (valueOf (sm, knob), knobAfter);
    EXPECT_FALSE (sm.undo_manager.canRedo());
}
