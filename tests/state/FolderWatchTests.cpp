/*
 * Tests FolderWatcher, and StateManager's use of it, on real files under the test processor's root
 * folder. waitFor polls for events that are expected to arrive. settle sleeps for a fixed time
 * before checking that something did not happen, since an absence cannot be waited for. The
 * StateManager tests check that start_watching creates a single watcher, makes the user presets
 * folder and recreates it when it is deleted. They also check that stop_watching drops the watcher
 * and replaces alive_token, after which a deletion is not repaired.
 */
#include "StateTestSupport.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <thread>

namespace
{
// Polls the condition every 5 ms until the deadline (3 s by default) and tests once more at the
// end, so a condition that turns true just as time runs out still passes.
template <typename Condition> bool waitFor (Condition condition, int milliseconds = 3000)
{
    const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds (milliseconds);
    while (std::chrono::steady_clock::now() < end)
    {
        if (condition())
            return true;
        std::this_thread::sleep_for (std::chrono::milliseconds (5));
    }
    return condition();
}

// Used only before checking that nothing was reported. A shorter pause could let the check pass
// before a late report arrives.
void settle()
{
    std::this_thread::sleep_for (std::chrono::milliseconds (150));
}
} // namespace

TEST (FolderWatcherThreads, ReportsChangesDirectlyInTheFolderOnlyAndNothingAfterRemoval)
{
    TestProcessor processor;
    const auto folder = processor.root.getChildFile ("watched");
    folder.getChildFile ("sub").createDirectory();

    std::atomic<int> reports{0};
    FolderWatcher watcher;
    // A non-negative id means the watch was added; a negative one means it was refused.
    const auto id = watcher.addWatch (folder, [&] { ++reports; });
    ASSERT_GE (id, 0);
    EXPECT_LT (watcher.addWatch (folder, [] {}), 0) << "one watch per watcher";

    folder.getChildFile ("sub/deep.vortell").replaceWithText ("x");
    settle();
    EXPECT_EQ (reports.load(), 0) << "the watch is not recursive";

    folder.getChildFile ("a.vortell").replaceWithText ("x");
    EXPECT_TRUE (waitFor ([&] { return reports.load() > 0; }));

    watcher.removeWatch (id);
    // Removing the same id a second time must be accepted and have no effect.
    watcher.removeWatch (id);
    const auto after = reports.load();
    folder.getChildFile ("b.vortell").replaceWithText ("x");
    settle();
    EXPECT_EQ (reports.load(), after);

    // A folder that does not exist cannot be watched, so addWatch returns a negative id.
    EXPECT_LT (FolderWatcher().addWatch (processor.root.getChildFile ("missing"), [] {}), 0);
}

TEST (FolderWatchThreads, DeletingTheUserFolderWhileWatchedRecreatesIt)
{
    TestProcessor processor;
    auto& sm = *processor.manager;
    sm.start_watching();
    ASSERT_NE (sm.watcher, nullptr);

    for (int round = 0; round < 2; ++round)
    {
        // Two rounds show that the watch survives its own folder being recreated. settle lets the
        // recreation's events pass before the next deletion.
        ASSERT_TRUE (sm.user_presets_folder.deleteRecursively());
        EXPECT_TRUE (waitFor ([&] { return sm.user_presets_folder.isDirectory(); })) << round;
        settle();
    }
    sm.stop_watching();
}

TEST (FolderWatchThreads, StartAndStopTwiceAreHarmlessAndAStoppedWatchDoesNothing)
{
    TestProcessor processor;
    auto& sm = *processor.manager;

    // A copy is kept to tell whether stop_watching replaced the token.
    const auto token = sm.alive_token;
    sm.stop_watching();
    EXPECT_EQ (sm.alive_token, token) << "stopping without a watch leaves the token alone";

    sm.start_watching();
    auto* first = sm.watcher.get();
    // A second start keeps the existing watcher instead of replacing it.
    sm.start_watching();
    EXPECT_EQ (sm.watcher.get(), first);

    sm.stop_watching();
    sm.stop_watching();
    EXPECT_EQ (sm.watcher, nullptr);
    // Stopping an active watch replaces the token, unlike the earlier stop made without a watch.
    EXPECT_NE (sm.alive_token, token);

    sm.user_presets_folder.deleteRecursively();
    settle();
    EXPECT_FALSE (sm.user_presets_folder.isDirectory()) << "no report after stop";

    sm.start_watching(); // a new period works although the first token is gone
    // start_watching creates the folder at once, before any report arrives.
    EXPECT_TRUE (sm.user_presets_folder.isDirectory());
    sm.user_presets_folder.deleteRecursively();
    EXPECT_TRUE (waitFor ([&] { return sm.user_presets_folder.isDirectory(); }));
}
