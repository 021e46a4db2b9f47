/*
 * Drives the preset header bar against a preset tree on disk. The tests check that its arrows step
 * through presets across folders, that its name button follows the loaded preset and its modified
 * mark, that its buttons lay out at the header heights, and that its browser and save overlays
 * open and close. Most tests use BarFixture, which hosts a bar bound to the fixture's state
 * manager. Results are read back through the fixture's current(). The bar reads the state manager
 * only when updatePresetDisplay runs, so the tests refresh it after each load. Two tests use Linux
 * inotify to count file opens while stepping.
 */
#include "PresetUiTestSupport.h"

#include "ui/binding/UiUpdateTick.h"
#include "ui/editor/LinkLauncher.h"
#include "support/FifoGuard.h"

#include <gtest/gtest.h>

#include <sys/inotify.h>
#include <unistd.h>

namespace
{
using Rect = juce::Rectangle<int>;

// Adds a hosted bar to the shared preset tree fixture. host is declared before bar, and members
// are built in declaration order, so the reference binds to a bar that already exists.
struct BarFixture : PresetTreeFixture
{
    BarHost host{sm};
    PresetHeader& bar = host.bar;

    void loadAndRefresh (const juce::String& folder, const juce::String& name)
    {
        // An ASSERT in a void helper only returns from the helper, so a failed load lets the
        // calling test go on; the streamed message names the preset that failed.
        ASSERT_TRUE (sm.load_preset (folder, name)) << folder << "/" << name;
        // Refreshes the bar so its name and arrows reflect the load before the test acts on them.
        bar.updatePresetDisplay();
    }
};
} // namespace

TEST_F (BarFixture, StepsThroughFoldersWithWrapAroundAndOverDamagedFiles)
{
    // Navigable order: Factory, Factory/Drums, Extra, User/Live, User (the loop is walked once).
    ASSERT_EQ (sm.get_navigable_preset_folders(),
               juce::StringArray ({"Factory", "Factory/Drums", "Extra", "User/Live", "User"}));

    // forward picks the next arrow, otherwise the previous one; expected is folder/name as
    // current() reports it after that one press.
    struct Case
    {
        const char* folder;
        const char* name;
        bool forward;
        const char* expected;
    };
    // Each case loads a preset, presses one arrow and checks where it lands. For example, Pad is
    // last in Factory, so a forward press moves to the next folder in step order, Factory/Drums,
    // and lands on its first preset, Kick.
    const Case cases[] = {
        {"Factory", "Kick", true, "Factory/Pad"},
        {"Factory", "Pad", true, "Factory/Drums/Kick"},
        {"Factory/Drums", "Kick", false, "Factory/Pad"},
        {"Factory", "Bass", false, "User/Lead"}, // first of the first folder wraps to the last
        {"User", "Lead", true, "Factory/Bass"},  // last of the last folder wraps to the first
        {"User/Live", "L1", true, "User/Kick"},
        {"User", "Kick", false, "User/Live/L1"},
        {"Factory", "Bass", true, "Factory/Kick"},  // the damaged "Broken" is stepped over
        {"Factory", "Kick", false, "Factory/Bass"}, // ... in both directions
        {"User", "Kick", true, "User/kick"},        // "Kick" and "kick" are two presets
        {"User", "kick", true, "User/Lead"},
        {"User", "kick", false, "User/Kick"},
        {"Extra", "X", true, "User/Live/L1"},
    };
    for (const auto& c : cases)
    {
        loadAndRefresh (c.folder, c.name);
        c.forward ? bar.loadNextPreset() : bar.loadPreviousPreset();
        // The message gives the start and the arrow (">" forward, "<" back), so a failing case can
        // be told apart from the others.
        EXPECT_EQ (current(), c.expected) << c.folder << "/" << c.name << (c.forward ? " >" : " <");
    }
}

TEST_F (BarFixture, AfterInitTheArrowsGoToFactorysEnds)
{
    loadAndRefresh ("User", "Lead");
    // triggerClick posts its click asynchronously, so messages are pumped before the name and the
    // undo entry are checked.
    bar.getInitButton().triggerClick();
    pumpMessages (5);
    EXPECT_EQ (bar.getNameButton().getButtonText(), "INIT");
    EXPECT_EQ (sm.undo_manager.getUndoDescription(), "Init Preset");

    // From INIT, previous lands on Factory's last preset, Pad.
    bar.loadPreviousPreset();
    EXPECT_EQ (current(), "Factory/Pad");
    // Inits again so the next arrow also starts from INIT rather than from Pad; it then lands on
    // Factory's first preset, Bass.
    bar.initPreset();
    bar.loadNextPreset();
    EXPECT_EQ (current(), "Factory/Bass");
}

TEST_F (BarFixture, FromAnEmptyOrUnlistedFolderTheArrowsEnterTheStepOrderAtItsEnds)
{
    // A fresh instance with no factory presets: "INIT" in an empty "Factory".
    root.getChildFile ("Factory").deleteRecursively();
    // Each fresh start inits the bar and requires INIT to be reported in Factory even though that
    // folder is gone. A failed ASSERT leaves only the lambda.
    const auto startFresh = [this]
    {
        bar.initPreset();
        ASSERT_EQ (current(), "Factory/INIT");
    };

    startFresh();
    EXPECT_TRUE (bar.getNextButton().isEnabled());
    EXPECT_TRUE (bar.getPreviousButton().isEnabled());
    // With Factory empty, next enters the step order at its first listed preset, Extra/X, and
    // previous enters at its last, User/Lead.
    bar.loadNextPreset();
    EXPECT_EQ (current(), "Extra/X");
    startFresh();
    bar.loadPreviousPreset();
    EXPECT_EQ (current(), "User/Lead");

    // With no presets anywhere the arrows are dark and do nothing.
    for (const auto* folder : {"Factory", "Extra", "User"})
        root.getChildFile (folder).deleteRecursively();
    // Every folder is now gone, so the arrows are disabled, and calling the load methods directly
    // leaves INIT in place.
    startFresh();
    EXPECT_FALSE (bar.getPreviousButton().isEnabled());
    EXPECT_FALSE (bar.getNextButton().isEnabled());
    bar.loadNextPreset();
    bar.loadPreviousPreset();
    EXPECT_EQ (current(), "Factory/INIT");

    // The next refresh after a preset appears lights them again.
    writePreset (root, "Extra/Y");
    // The arrows are enabled again only when the bar is refreshed, not when the file merely
    // appears.
    bar.updatePresetDisplay();
    EXPECT_TRUE (bar.getNextButton().isEnabled());
}

TEST_F (BarFixture, OneFolderWrapsWithinItself)
{
    for (const auto* folder : {"Factory", "Factory/Drums", "Extra", "User/Live"})
        root.getChildFile (folder).deleteRecursively();
    // User/Live is deleted as well, so only User remains and its presets wrap onto themselves.
    // Lead is last, so next wraps to Kick and previous returns to Lead.
    ASSERT_EQ (sm.get_navigable_preset_folders(), juce::StringArray ("User"));
    loadAndRefresh ("User", "Lead");
    bar.loadNextPreset();
    EXPECT_EQ (current(), "User/Kick");
    bar.loadPreviousPreset();
    EXPECT_EQ (current(), "User/Lead");
}

TEST_F (BarFixture, TheNameShowsTheModifiedMarkAndAnEmptiedFolderStepsOnToTheOthers)
{
    loadAndRefresh ("Extra", "X");
    EXPECT_EQ (bar.getNameButton().getButtonText(), "X");
    EXPECT_TRUE (bar.getNextButton().isEnabled());

    // An edit marks the state modified on the interface's next pass; the pass after shows it.
    UiUpdateTick tick (sm, {[this] { bar.updatePresetDisplay(); }, {}, {}}, {});
    // Any parameter edit counts; this one only makes the loaded state differ from the file.
    sm.set_parameter_value (pidx::laneSend (1, 0), 1.0f);
    tick.run();
    tick.run();
    EXPECT_EQ (bar.getNameButton().getButtonText(), "X*");
    // The tooltip carries the same marked name after its prefix.
    EXPECT_EQ (bar.getNameButton().getTooltip(), "Current preset: X*");

    // Deleting the loaded file leaves Extra with no presets. The arrows stay enabled, and next
    // enters the step order at its start, Factory/Bass, as it does from an unlisted folder.
    root.getChildFile ("Extra/X.vortell").deleteFile();
    bar.updatePresetDisplay();
    EXPECT_TRUE (bar.getPreviousButton().isEnabled());
    EXPECT_TRUE (bar.getNextButton().isEnabled());
    bar.loadNextPreset();
    EXPECT_EQ (current(), "Factory/Bass");
}

TEST (PresetBarLayout, ButtonsSitAtTheirBoundsAtTheEditorsSizesAndBelow)
{
    TestProcessor processor;
    // A bare bar built over a test processor's manager, so only its own layout is measured.
    PresetHeader bar (processor.manager.get());
    // At 24 pixels high, the height the editor gives it, the buttons sit at the bounds below.
    bar.setSize (400, 24);
    EXPECT_EQ (bar.getRandomizeButton().getBounds(), Rect (38, 2, 20, 20));
    EXPECT_EQ (bar.getInitButton().getBounds(), Rect (62, 4, 36, 16));
    EXPECT_EQ (bar.getPreviousButton().getBounds(), Rect (102, 4, 24, 16));
    EXPECT_EQ (bar.getNameButton().getBounds(), Rect (130, 4, 140, 16));
    EXPECT_EQ (bar.getNextButton().getBounds(), Rect (274, 4, 24, 16));
    EXPECT_EQ (bar.getSaveButton().getBounds(), Rect (306, 4, 50, 16));
    // With a button height of 16, the name button's font is 11.2 high, which is 0.7 of that
    // height.
    EXPECT_FLOAT_EQ (
        bar.getNameButton().getLookAndFeel().getTextButtonFont (bar.getNameButton(), 16).getHeight(), 11.2f);

    // At 20 pixels high the buttons shrink: Save to 12 high and the randomize square to 15 at y 3.
    bar.setSize (400, 20);
    EXPECT_EQ (bar.getSaveButton().getHeight(), 12);
    // x is zeroed so that only the randomize button's y and size are compared.
    EXPECT_EQ (bar.getRandomizeButton().getBounds().withX (0), Rect (0, 3, 15, 15));
    bar.setSize (400, 60);
    EXPECT_EQ (bar.getRandomizeButton().getBounds().withX (0), Rect (0, 0, 36, 36));
}

TEST_F (BarFixture, OverlaysOpenOverTheVisualizerAndCloseFromTheirOwnButtons)
{
    // The name button toggles the browser; the click is asynchronous, hence the pump.
    bar.getNameButton().triggerClick();
    pumpMessages (5);
    ASSERT_TRUE (bar.isBrowserVisible());
    auto* browser = bar.getBrowser();
    EXPECT_EQ (browser->getParentComponent(), &host);
    // The browser is placed in the host's overlay area, 541 by 293 at (41, 104). The browser tests
    // use the same size.
    EXPECT_EQ (browser->getBounds(), Rect (41, 104, 541, 293));

    bar.getNameButton().triggerClick();
    pumpMessages (5);
    EXPECT_FALSE (bar.isBrowserVisible());
    // The second click removes the browser from the host entirely; it is not merely hidden.
    EXPECT_EQ (host.getIndexOfChildComponent (browser), -1);

    // "Save" closes an open browser and opens the dialog; a second "Save" does nothing.
    bar.showPresetBrowser();
    bar.getSaveButton().triggerClick();
    pumpMessages (5);
    EXPECT_FALSE (bar.isBrowserVisible());
    ASSERT_TRUE (bar.isSaveDialogVisible());
    auto* dialog = bar.getSaveDialog();
    // A second show keeps the same dialog object and does not create a new one.
    bar.showSavePresetModal();
    EXPECT_EQ (bar.getSaveDialog(), dialog);
    EXPECT_EQ (dialog->getBounds(), Rect (41, 104, 541, 293));

    // The browser's own close button (and Escape) close it from inside its callback.
    bar.showPresetBrowser();
    // The close button runs inside the browser's own callback, which must be able to take down the
    // browser that holds it.
    bar.getBrowser()->getCloseButton().triggerClick();
    pumpMessages (5);
    EXPECT_FALSE (bar.isBrowserVisible());
    bar.showPresetBrowser();
    // keyPressed returning true shows that Escape was consumed; the browser closes at once, with
    // no pump needed.
    EXPECT_TRUE (bar.getBrowser()->keyPressed (key (juce::KeyPress::escapeKey)));
    EXPECT_FALSE (bar.isBrowserVisible());

    dialog->getCancelButton().triggerClick();
    pumpMessages (5);
    EXPECT_FALSE (bar.isSaveDialogVisible());
    // After the dialog's Cancel, no overlay remains attached to the host.
    EXPECT_EQ (host.getNumChildComponents(), 2); // the tooltip and the bar
}

TEST_F (BarFixture, AClickInTheBrowserLoadsThePresetAndTheBarShowsIt)
{
    bar.showPresetBrowser();
    auto& browser = *bar.getBrowser();
    // visibleRowOf maps a folder path to its row in the shown list, which changes as folders open
    // and close.
    browser.selectFolder (browser.visibleRowOf ("Extra"));
    // Row 0 of Extra is X. Selecting it loads the preset, and the bar's name updates at once while
    // the browser stays open.
    browser.selectPreset (0);
    EXPECT_EQ (current(), "Extra/X");
    EXPECT_EQ (bar.getNameButton().getButtonText(), "X");
    EXPECT_TRUE (bar.isBrowserVisible());
}

TEST_F (BarFixture, OpenFolderHandsTheRawPathToTheLauncherWithoutAShell)
{
    // A folder name a shell would run as commands.
    const auto hostileRoot = root.getChildFile ("x $(touch pwned) `id` 'q\"");
    ASSERT_TRUE (hostileRoot.createDirectory());
    // Pointing presets_root at this folder makes it the folder that the browser's open-folder
    // button opens.
    sm.presets_root = hostileRoot;

    std::vector<juce::StringArray> started;
    // Swaps in a starter that records each argument list and reports success, so no process
    // starts; the previous starter is kept so it can be restored.
    const auto previous = LinkLauncher::setProcessStarter (
        [&started] (const juce::StringArray& arguments)
        {
            started.push_back (arguments);
            return true;
        });
    bar.showPresetBrowser();
    bar.getBrowser()->getOpenFolderButton().triggerClick();
    pumpMessages (5);
    // Restored before the assertions, so a failed ASSERT cannot leave the recorder installed for
    // later tests.
    LinkLauncher::setProcessStarter (previous);

    ASSERT_EQ (started.size(), 1u);
    // The path must arrive whole and unchanged as the second argument after xdg-open, so no shell
    // ever parses it.
    EXPECT_EQ (started[0], juce::StringArray (juce::String ("xdg-open"), hostileRoot.getFullPathName()));
}

TEST_F (BarFixture, SteppingLoadsEachOutsidePresetsOwnFileAndPassesAFifoWithoutOpeningIt)
{
    writeOutsidePresets (root.getChildFile ("Outside"));
    // Puts a named pipe at Outside/Beta.vortell. Opening a pipe for reading blocks until a writer
    // appears, so stepping must pass it without opening it.
    FifoGuard fifo (root.getChildFile ("Outside/Beta.vortell"));
    ASSERT_TRUE (fifo.wasCreated());

    loadAndRefresh ("Extra", "X");
    // Each outside preset is reached in the helper's order. Its parameter value shows that its own
    // file was the one read.
    for (const auto& preset : outsidePresets())
    {
        bar.loadNextPreset();
        EXPECT_EQ (current(), juce::String ("Outside/") + preset.listedName);
        EXPECT_FLOAT_EQ (valueOf (sm, outsidePresetParameter()), preset.dryWet) << preset.listedName;
    }
    // Past the last outside preset, next leaves the folder and lands on User/Live/L1.
    bar.loadNextPreset();
    EXPECT_EQ (current(), "User/Live/L1");
    EXPECT_FALSE (fifo.blockedSomeone());
}

TEST_F (BarFixture, OnePressListsTheFoldersOnceHoweverManyDamagedFilesItStepsOver)
{
    // Opens are counted, not time: a listing opens the folder once, and each try opens its own
    // file once. An extension in capitals once made every try search the folder again.
    for (const auto* extension : {".vortell", ".VORTELL"})
    {
        SCOPED_TRACE (extension);
        const auto many = root.getChildFile ("Many");
        many.deleteRecursively();
        many.createDirectory();
        writePreset (root, "Many/Good");
        // 2000 unreadable files, z0000 to z1999, sit beside Good, so a single next press from Good
        // has to step over every one of them.
        const int damaged = 2000;
        for (int i = 0; i < damaged; ++i)
            many.getChildFile ("z" + juce::String (i).paddedLeft ('0', 4) + extension)
                .replaceWithText ("<STATE><PARAMETERS");
        loadAndRefresh ("Many", "Good");

        // The watch is set only after the load, so it counts just the opens made by the press.
        const int watcher = ::inotify_init1 (IN_NONBLOCK | IN_CLOEXEC);
        ASSERT_GE (watcher, 0);
        // IN_ONLYDIR makes adding the watch fail if the path is not a directory.
        ASSERT_GE (::inotify_add_watch (watcher, many.getFullPathName().toRawUTF8(), IN_OPEN | IN_ONLYDIR),
                   0);
        bar.loadNextPreset();

        int folderOpens = 0, fileOpens = 0;
        // The buffer is aligned so that events can be read in place as inotify_event records.
        alignas (inotify_event) char events[64 * 1024];
        // The non-blocking read returns no more than zero once the queued events are drained,
        // which ends the loop.
        for (ssize_t got; (got = ::read (watcher, events, sizeof (events))) > 0;)
            for (ssize_t at = 0; at < got;)
            {
                const auto* event = reinterpret_cast<const inotify_event*> (events + at);
                // An event without a name is about the folder itself; an overflow means very many.
                if ((event->mask & IN_Q_OVERFLOW) != 0)
                    folderOpens += 100000;
                else
                    ++(event->len == 0 ? folderOpens : fileOpens);
                // Each event is a fixed header followed by len bytes of name, padded.
                at += (ssize_t)sizeof (inotify_event) + event->len;
            }
        ::close (watcher);

        EXPECT_EQ (current(), "User/Live/L1"); // every damaged file was stepped over
        // Fewer than 10 folder opens means the folder was listed a few times, not once per damaged
        // file. An overflow adds 100000, which fails this check.
        EXPECT_LT (folderOpens, 10);
        // Allows each damaged file to be opened about once, with a little slack.
        EXPECT_LE (fileOpens, damaged + 10);
    }
}

TEST_F (BarFixture, FilesOfOneNameInTwoExtensionCasesAreOneStep)
{
    writeExtensionCaseTwins (root.getChildFile ("Twins"));
    loadAndRefresh ("Twins", "A");
    // A, X and Z are each one step, even where two files in different extension cases back one
    // name. Next from A therefore goes X, Z, then out of the folder.
    for (const auto* expected : {"Twins/X", "Twins/Z", "User/Live/L1"})
    {
        bar.loadNextPreset();
        EXPECT_EQ (current(), juce::String (expected));
    }
    loadAndRefresh ("Twins", "Z");
    bar.loadPreviousPreset();
    EXPECT_EQ (current(), "Twins/X");
    EXPECT_FLOAT_EQ (valueOf (sm, outsidePresetParameter()), 2.0f); // X.vortell
    bar.loadPreviousPreset();
    EXPECT_EQ (current(), "Twins/A");
}

TEST_F (BarFixture, BrowserRowsAndFavouritesLoadTheirOwnFileAndAStaleOneLoadsNothing)
{
    const auto outside = root.getChildFile ("Outside");
    writeOutsidePresets (outside);
    sm.set_favorite ("Outside", "C# minor", true);
    sm.set_favorite ("Outside", "UPPER", true);
    bar.showPresetBrowser();
    auto& browser = *bar.getBrowser();
    // Finds the name among the rows the browser shows and selects that row; a failed ASSERT leaves
    // only the lambda.
    const auto choose = [&browser] (const juce::String& name)
    {
        const int row = browser.getFilteredNames().indexOf (name);
        ASSERT_GE (row, 0) << name;
        browser.selectPreset (row);
    };

    browser.selectFolder (browser.visibleRowOf ("Outside"));
    choose ("UPPER");
    EXPECT_EQ (current(), "Outside/UPPER");
    // 66 is the value UPPER's file carries, so this shows the row loaded its own file.
    EXPECT_FLOAT_EQ (valueOf (sm, outsidePresetParameter()), 66.0f);

    // The file of a row goes while the list is open: "C minor", the file the name would be saved
    // as, is another preset and stays where it is.
    loadAndRefresh ("Extra", "X");
    outside.getChildFile ("C# minor.vortell").deleteFile();
    // The row is still listed but its file is gone, so choosing it loads nothing and leaves
    // Extra/X with UPPER's 66 in place.
    choose ("C# minor");
    EXPECT_EQ (current(), "Extra/X");
    EXPECT_FLOAT_EQ (valueOf (sm, outsidePresetParameter()), 66.0f);

    browser.selectFolder (browser.visibleRowOf (PresetBrowser::kFavoritesPath));
    ASSERT_EQ (browser.getFilteredNames(), juce::StringArray ({"C# minor", "UPPER"}));
    // Zeroing the parameter shows whether the next choice loads anything at all.
    sm.set_parameter_value (outsidePresetParameter(), 0.0f);
    choose ("C# minor");
    EXPECT_EQ (current(), "Extra/X");
    EXPECT_FLOAT_EQ (valueOf (sm, outsidePresetParameter()), 0.0f);
    choose ("UPPER");
    // The favourites row for UPPER loads from Outside and restores 66.
    EXPECT_EQ (current(), "Outside/UPPER");
    EXPECT_FLOAT_EQ (valueOf (sm, outsidePresetParameter()), 66.0f);
}

TEST_F (BarFixture, TheEmptyFolderPathStepsWithinUser)
{
    // An empty folder path steps as User. Next from Kick goes to kick. Previous from Kick, the
    // first in User, goes back into the preceding folder, User/Live, and lands on L1.
    loadAndRefresh ("", "Kick");
    bar.loadNextPreset();
    EXPECT_EQ (current(), "User/kick");
    loadAndRefresh ("", "Kick");
    bar.loadPreviousPreset();
    EXPECT_EQ (current(), "User/Live/L1");
}
