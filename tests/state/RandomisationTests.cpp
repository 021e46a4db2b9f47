/*
 * Tests StateManager randomisation. Seeded draws land only on flagged parameters, in index order,
 * with the effect flags before the send flags. One undo step reverts the whole randomisation, and
 * two managers draw from separate generators.
 */
#include "StateTestSupport.h"

#include <gtest/gtest.h>

#include <array>

namespace
{
// A snapshot of every parameter's current value, used as the baseline for changes.
std::array<float, pidx::kNumParameters> allValues (StateManager& sm)
{
    std::array<float, pidx::kNumParameters> values{};
    for (ParameterIndex i = 0; i < pidx::kNumParameters; ++i)
        values[i] = valueOf (sm, i);
    return values;
}

/** The real value a host parameter takes for a drawn position. */
float expectedFromPosition (ParameterIndex index, float x)
{
    // Maps a 0 to 1 draw into the real range, then snaps it, so stepped parameters land on legal
    // values.
    const auto& range = param_ranges[index];
    return range.snapToLegalValue (range.convertFrom0to1 (x));
}
} // namespace

TEST (Randomisation, EachFlaggedRowTakesTheNextDrawInIndexOrderAndNothingElseChanges)
{
    TestProcessor processor;
    auto& sm = *processor.manager;
    const auto before = allValues (sm);

    sm.set_random_seed (1234);
    sm.randomize_parameters();
    sm.randomize_sends();

    // Same seed, same order as the calls above: effect-flagged rows first, then send-flagged rows,
    // with one nextFloat per flagged row.
    juce::Random replay (1234);
    std::array<float, pidx::kNumParameters> expected = before;
    for (ParameterIndex i = 0; i < pidx::kNumParameters; ++i)
        if (param_randomize_fx[i] != 0)
            expected[i] = expectedFromPosition (i, replay.nextFloat());
    for (ParameterIndex i = 0; i < pidx::kNumParameters; ++i)
        if (param_randomize_sends[i] != 0)
            expected[i] = expectedFromPosition (i, replay.nextFloat());

    int flagged = 0;
    for (ParameterIndex i = 0; i < pidx::kNumParameters; ++i)
    {
        flagged += (param_randomize_fx[i] | param_randomize_sends[i]) != 0 ? 1 : 0;
        // The tolerance is 1e-4 up to magnitude 1 and relative above it.
        EXPECT_NEAR (valueOf (sm, i), expected[i], 1.0e-4f * std::max (1.0f, std::abs (expected[i])))
            << param_ids[i];
    }
    // Counts rows flagged in either table; the exact count must change with the tables.
    EXPECT_EQ (flagged, 134);

    // Choice rows land on whole steps, sends keep their fraction.
    const auto effect = valueOf (sm, pidx::slot (0, pidx::FX_EFFECT));
    EXPECT_FLOAT_EQ (effect, std::round (effect));
    const auto send = valueOf (sm, pidx::laneSend (1, 0));
    EXPECT_GT (send, 0.0f);
    EXPECT_LT (send, 1.0f);
}

TEST (Randomisation, OneUndoRestoresEveryRandomisedParameter)
{
    TestProcessor processor;
    auto& sm = *processor.manager;
    sm.undo_manager.clearUndoHistory();
    const auto before = allValues (sm);

    sm.randomize_parameters();
    sm.randomize_sends();
    sm.apvts->copyState(); // the value tree state's timer records the host values in the open step
    EXPECT_EQ (sm.undo_manager.getUndoDescription(), "Randomize Parameters");

    {
        // The undo runs under the manager's lock.
        const StateLock lock (&sm, true);
        sm.undo_manager.undo();
    }
    for (ParameterIndex i = 0; i < pidx::kNumParameters; ++i)
        EXPECT_FLOAT_EQ (valueOf (sm, i), before[i]) << param_ids[i];
}

TEST (Randomisation, TwoManagersDrawFromIndependentGenerators)
{
    TestProcessor first, second;
    first.manager->randomize_sends();
    second.manager->randomize_sends();
    // No seed is set, so different values show that each manager has a generator of its own.
    EXPECT_NE (valueOf (*first.manager, pidx::laneSend (1, 0)),
               valueOf (*second.manager, pidx::laneSend (1, 0)));
}
