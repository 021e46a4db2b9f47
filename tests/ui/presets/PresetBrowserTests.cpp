/*
 * Exercises the preset browser on its own at the editor's overlay size. The tests cover the folder
 * tree and its order, the row selected on opening, loading by click and arrow key, favourite
 * hearts and their refusals, the tag filter, scrolling and the details pane. BrowserFixture::open
 * builds a fresh browser over the fixture's state manager; every load the browser asks for is
 * recorded in loaded and then applied. Tests can therefore check both what was requested and what
 * the state manager now holds. The point helpers turn a shown row into a mouse position for
 * MouseDriver; rows are 24 pixels high and start at y 58.
 */
#include "PresetUiTestSupport.h"
#include "state/PresetActions.h"
#include "state/UntrustedXml.h"
#include "ui/controls/UiClock.h"

#include <gtest/gtest.h>

namespace
{
using Rect = juce::Rectangle<int>;

/** A browser at the editor's overlay size whose loads are recorded (and applied). */
struct BrowserFixture : PresetTreeFixture
{
    // Owned by the fixture; each call to open replaces the previous browser.
    std::unique_ptr<PresetBrowser> browser;
    // One "folder/name" entry per load the browser requested, in order.
    juce::StringArray loaded;

    PresetBrowser& open()
    {
        browser = std::make_unique<PresetBrowser> (&sm);
        // 541 by 293 is the overlay area that the editor gives the browser.
        browser->setSize (541, 293);
        // Records the request before loading, so loaded lists even requests whose load fails.
        browser->onPresetSelected = [this] (const juce::String& folder, const juce::String& name)
        {
            loaded.add (folder + "/" + name);
            sm.load_preset (folder, name);
        };
        return *browser;
    }

    /** Opens the filter popup, toggles `tags` on and presses "Done". */
    void chooseTagsAndApply (PresetBrowser& b, const juce::StringArray& tags)
    {
        // Toggles are set without notification, so nothing changes until Done applies them.
        b.showFilterPopup();
        for (const auto& tag : tags)
            b.getFilterPopup()
                ->getTagButton (PresetTags::vocabulary().indexOf (tag))
                .setToggleState (true, juce::dontSendNotification);
        // Done's click is asynchronous, hence the pump.
        b.getFilterPopup()->getDoneButton().triggerClick();
        pumpMessages (5);
    }

    // Paths of the folders currently shown, in shown order; folders under a closed parent are left
    // out.
    juce::StringArray visiblePaths() const
    {
        juce::StringArray paths;
        for (const auto* entry : browser->getVisibleFolders())
            paths.add (entry->path);
        return paths;
    }

    /** The centre of preset row `row` (as shown) and of its heart. */
    juce::Point<int> presetRow (int row) const { return {135 + 100, 58 + 24 * row + 12}; }
    // x is the right edge of the preset column (135 + 216) less 16, so the point falls on a row's
    // heart. For row 2 the point is (335, 118).
    juce::Point<int> heart (int row) const { return {135 + 216 - 16, 58 + 24 * row + 12}; }
    // x 60 lies inside the 135-wide folder column.
    juce::Point<int> folderRow (int row) const { return {60, 58 + 24 * row + 12}; }
};
} // namespace

TEST_F (BrowserFixture, FoldersComeFactoryOthersFavoritesUserWithEmptyFoldersAndNoLoop)
{
    auto& b = open();
    juce::StringArray paths;
    for (const auto& entry : b.getFolders())
        paths.add (entry.path);
    // Every folder is listed, including the empty Factory/FX and the favourites entry, and
    // User/Live's loop back to User adds no entry.
    EXPECT_EQ (paths, juce::StringArray ({"Factory", "Factory/Drums", "Factory/FX", "Extra", "__favorites__",
                                          "User", "User/Live"}));
    // Factory/Drums sits one level below a top folder.
    EXPECT_EQ (b.getFolders()[1].depth, 1);
    EXPECT_TRUE (b.getFolders()[0].hasChildren);
    EXPECT_FALSE (b.getFolders()[6].hasChildren); // its only sub-folder is the loop back to User

    // Sub-folders show while their parent is open (Factory opened with the first selection); a
    // second click closes it and keeps it selected.
    EXPECT_EQ (visiblePaths(), juce::StringArray ({"Factory", "Factory/Drums", "Factory/FX", "Extra",
                                                   "__favorites__", "User"}));
    b.selectFolder (0);
    // Closing Factory hides both of its sub-folders.
    EXPECT_EQ (visiblePaths(), juce::StringArray ({"Factory", "Extra", "__favorites__", "User"}));
    EXPECT_EQ (b.getSelectedFolder(), 0);
}

TEST_F (BrowserFixture, TheInitialSelectionIsTheCurrentPresetInItsOwnFolder)
{
    struct Case
    {
        const char* folder;
        const char* name;
        const char* selectedPath;
        int selectedRow;
    };
    // Each case loads a preset, opens a new browser and expects that preset's own folder and row
    // to be selected.
    const Case cases[] = {
        {"User", "Kick", "User", 0},                  // not Factory/Kick, found first in walk order
        {"User", "kick", "User", 1},                  // exact name
        {"Factory/Drums", "Tom", "Factory/Drums", 1}, // its parent opens
        {"Factory", "Pad", "Factory", 3},
    };
    for (const auto& c : cases)
    {
        ASSERT_TRUE (sm.load_preset (c.folder, c.name));
        auto& b = open();
        // The selected folder indexes the shown folders, not the full list, so it is looked up in
        // getVisibleFolders.
        const auto* selected = b.getVisibleFolders()[(size_t)b.getSelectedFolder()];
        EXPECT_EQ (selected->path, c.selectedPath) << c.name;
        EXPECT_EQ (b.getSelectedPreset(), c.selectedRow) << c.name;
        // The details pane starts on the selected preset.
        EXPECT_EQ (b.getDetails().name, c.name);
        EXPECT_EQ (b.getPresetScroll(), 0);
        EXPECT_TRUE (loaded.isEmpty()); // opening loads nothing
    }
}

TEST_F (BrowserFixture, TheInitialSelectionIsTheFileTheCurrentPresetWasLoadedFrom)
{
    writeOutsidePresets (root.getChildFile ("Outside"));
    // Outside's "C minor" file is removed and an Extra/C minor is written, so that only the loaded
    // file can decide between the similar names.
    root.getChildFile ("Outside/C minor.vortell").deleteFile();
    writePreset (root, "Extra/C minor");
    ASSERT_TRUE (PresetActions::savePreset (sm, {"Bass: Deep", "", "", {}})); // User/Bass Deep

    struct Case
    {
        const char* folder;
        const char* name;
        const char* selectedPath;
        const char* selectedName;
    };
    const Case cases[] = {
        {"Outside", "C# minor", "Outside", "C# minor"}, // not "C minor", here or in Extra
        {"Outside", "UPPER", "Outside", "UPPER"},       // UPPER.VORTELL
        {"User", "Bass: Deep", "User", "Bass Deep"},    // the save's own file
    };
    for (const auto& c : cases)
    {
        juce::File file;
        // Passes the listed file for that name to the load, so the state manager knows which file
        // the preset came from.
        for (const auto& preset : sm.list_preset_files (c.folder))
            if (preset.name == c.name)
                file = preset.file;
        ASSERT_TRUE (sm.load_preset (c.folder, c.name, file)) << c.name;

        auto& b = open();
        EXPECT_EQ (b.getVisibleFolders()[(size_t)b.getSelectedFolder()]->path, c.selectedPath) << c.name;
        // The selected row is the one for that file; for the save, the row's name is the file's,
        // "Bass Deep", not the preset's.
        EXPECT_EQ (b.getFilteredNames()[b.getSelectedPreset()], c.selectedName) << c.name;
    }
}

TEST_F (BrowserFixture, ClicksAndArrowKeysLoadRowsWithWrapAround)
{
    ASSERT_TRUE (sm.load_preset ("Extra", "X"));
    auto& b = open();
    b.selectFolder (b.visibleRowOf ("User")); // Kick, kick, Lead; nothing selected
    MouseDriver mouse{b};

    // With nothing selected, up wraps to the last row, Lead, and down from Lead wraps to the
    // first, Kick.
    EXPECT_TRUE (b.keyPressed (key (juce::KeyPress::upKey)));
    EXPECT_EQ (loaded.joinIntoString (" "), "User/Lead");
    EXPECT_TRUE (b.keyPressed (key (juce::KeyPress::downKey)));
    EXPECT_EQ (loaded[1], "User/Kick");
    EXPECT_TRUE (b.keyPressed (key (juce::KeyPress::upKey)));
    EXPECT_EQ (loaded[2], "User/Lead");

    // Row 1 is kick; a click loads it at once.
    mouse.press (presetRow (1));
    EXPECT_EQ (loaded[3], "User/kick");
    EXPECT_EQ (current(), "User/kick");
    // Shift with Down is not handled, so it returns false and loads nothing; the count stays at
    // four.
    EXPECT_FALSE (
        b.keyPressed (juce::KeyPress (juce::KeyPress::downKey, juce::ModifierKeys::shiftModifier, 0)));
    EXPECT_EQ (loaded.size(), 4);
}

TEST_F (BrowserFixture, HeartsToggleFavouritesAndAHeartInFavoritesRemovesItsRow)
{
    auto& b = open();
    b.selectFolder (b.visibleRowOf ("Extra"));
    MouseDriver mouse{b};
    // Row 0 of Extra is X.
    mouse.press (heart (0));
    EXPECT_TRUE (sm.is_favorite ("Extra", "X"));
    EXPECT_TRUE (loaded.isEmpty()); // a heart loads nothing

    b.selectFolder (b.visibleRowOf ("User"));
    // Row 1 of User is kick.
    mouse.press (heart (1));
    b.selectFolder (b.visibleRowOf ("__favorites__"));
    EXPECT_EQ (b.getFilteredNames(), juce::StringArray ({"kick", "X"}));

    mouse.press (presetRow (1)); // selects X
    mouse.press (heart (0));     // "kick" leaves the list; the selection stays on X
    EXPECT_FALSE (sm.is_favorite ("User", "kick"));
    EXPECT_EQ (b.getFilteredNames(), juce::StringArray ("X"));
    EXPECT_EQ (b.getSelectedPreset(), 0);
    // Only the click on X loaded a preset; the hearts loaded none.
    EXPECT_EQ (loaded.joinIntoString (" "), "Extra/X");
}

TEST_F (BrowserFixture, TheHeartOfANameHoldingTheSeparatorDoesNothingAndSaysWhy)
{
    writePreset (root, "User/Kick|Snare"); // copied in: a save never names a preset so
    // A manual clock lets the test advance the tooltip's delay itself.
    UiClock::ScopedManualClock clock;
    TooltipHost host;
    auto& b = open();
    host.addAndMakeVisible (b);
    b.setBounds (41, 104, 541, 293);
    b.selectFolder (b.visibleRowOf ("User"));
    const int barRow = b.getFilteredNames().indexOf ("Kick|Snare"),
              leadRow = b.getFilteredNames().indexOf ("Lead");
    ASSERT_GE (barRow, 0);

    b.mouseMove (mouseEventAt (b, heart (barRow), {}));
    // Advances by exactly the tooltip delay and runs the timer once, so the message shows without
    // waiting in real time.
    clock.advance (PopUpTooltip::kDescriptionDelayMs);
    host.tooltip.timerCallback();
    EXPECT_TRUE (host.tooltip.isVisible());
    EXPECT_EQ (host.tooltip.getText(), "Names with \"|\" cannot be favorites");

    MouseDriver mouse{b};
    mouse.press (heart (barRow));
    EXPECT_FALSE (sm.is_favorite ("User", "Kick|Snare"));
    EXPECT_TRUE (host.tooltip.isVisible());
    // The refused heart leaves nothing written to disk.
    EXPECT_FALSE (root.getChildFile ("settings.xml").exists());

    b.mouseMove (mouseEventAt (b, heart (leadRow), {}));
    // Moving onto another heart takes the message down.
    EXPECT_FALSE (host.tooltip.isVisible());
    mouse.press (heart (leadRow));
    EXPECT_TRUE (sm.is_favorite ("User", "Lead"));
    // A heart that is accepted writes the favourite as "folder/name" into settings.xml.
    EXPECT_EQ (UntrustedXml::parseFile (root.getChildFile ("settings.xml"))->getStringAttribute ("favorites"),
               "User/Lead");
    EXPECT_FALSE (host.tooltip.isVisible());
}

TEST_F (BrowserFixture, AHeartClickSettingsCannotTakeIsRefusedAndSaysWhy)
{
    // ">" is written back as "&gt;": this file read within the limit would be written beyond it.
    const auto settings = root.getChildFile ("settings.xml");
    // 300000 ">" characters; each would be written back as the four-character "&gt;", making the
    // rewrite about four times as long.
    settings.replaceWithText ("<Settings favorites=\"User/" + juce::String::repeatedString (">", 300000) +
                              "\"/>");
    const auto before = settings.loadFileAsString();
    TooltipHost host;
    auto& b = open();
    host.addAndMakeVisible (b);
    b.setBounds (41, 104, 541, 293);
    b.selectFolder (b.visibleRowOf ("User"));

    MouseDriver mouse{b};
    const auto leadHeart = heart (b.getFilteredNames().indexOf ("Lead"));
    mouse.press (leadHeart);
    EXPECT_FALSE (sm.is_favorite ("User", "Lead"));
    EXPECT_TRUE (host.tooltip.isVisible());
    EXPECT_EQ (host.tooltip.getText(), "Too many favorites to save");
    // The refused click leaves the settings file byte for byte as it was.
    EXPECT_EQ (settings.loadFileAsString(), before);

    // The message goes when the mouse leaves the heart or the browser.
    b.mouseMove (mouseEventAt (b, presetRow (0), {}));
    EXPECT_FALSE (host.tooltip.isVisible());
    mouse.press (leadHeart);
    EXPECT_TRUE (host.tooltip.isVisible());
    // Leaving the browser also hides the message.
    b.mouseExit (mouseEventAt (b, {0, 0}, {}));
    EXPECT_FALSE (host.tooltip.isVisible());
}

TEST_F (BrowserFixture, TheTagFilterKeepsPresetsWithAnyChosenTagLetterCaseIncluded)
{
    auto& b = open();
    b.selectFolder (b.visibleRowOf ("Factory")); // Bass, Broken, Kick, Pad (+ Drums, FX shown)
    b.selectPreset (2);                          // Kick
    b.showFilterPopup();
    ASSERT_NE (b.getFilterPopup(), nullptr);
    // The popup opens at a fixed place over the browser.
    EXPECT_EQ (b.getFilterPopup()->getBounds(), Rect (70, 42, 400, 200));

    auto& popup = *b.getFilterPopup();
    const auto& words = PresetTags::vocabulary();
    popup.getTagButton (words.indexOf ("Dark")).setToggleState (true, juce::dontSendNotification);
    popup.getTagButton (words.indexOf ("Drums")).setToggleState (true, juce::dontSendNotification);
    EXPECT_EQ (b.getFilteredNames().size(), 4); // a toggle alone changes nothing
    popup.getDoneButton().triggerClick();
    pumpMessages (5);

    // "Pad" is tagged "dark" and stays hidden; the damaged file has no tags.
    EXPECT_EQ (b.getFilteredNames(), juce::StringArray ("Kick"));
    // Kick is now row 0 and stays selected.
    EXPECT_EQ (b.getSelectedPreset(), 0); // still on Kick
    EXPECT_EQ (b.getFilterPopup(), nullptr);
    // The button counts the chosen tags.
    EXPECT_EQ (b.getFilterButton().getButtonText(), "Filtering (2)");
    // The filtering label widens the button from 90 to 110 while its right edge stays at 503.
    EXPECT_EQ (b.getFilterButton().getBounds(), Rect (393, 4, 110, 24));

    // A filter that hides the selected preset leaves nothing selected.
    b.showFilterPopup();
    b.getFilterPopup()
        ->getTagButton (words.indexOf ("Drums"))
        .setToggleState (false, juce::dontSendNotification);
    b.getFilterPopup()->getDoneButton().triggerClick();
    pumpMessages (5);
    // With only Dark chosen, no preset in Factory is kept.
    EXPECT_TRUE (b.getFilteredNames().isEmpty());
    // -1 means no row is selected.
    EXPECT_EQ (b.getSelectedPreset(), -1);

    // "Clear" empties the filter at once, the popup staying open.
    b.showFilterPopup();
    // Clear applies at once, with no Done needed.
    b.getFilterPopup()->getClearButton().triggerClick();
    pumpMessages (5);
    EXPECT_NE (b.getFilterPopup(), nullptr);
    EXPECT_EQ (b.getFilterButton().getButtonText(), "Filter By Tag");
    EXPECT_EQ (b.getFilteredNames().size(), 4);
}

TEST_F (BrowserFixture, FavoritesUnderAFilterLoadEachRowFromItsOwnFolder)
{
    sm.set_favorite ("Factory/Drums", "Kick", true);
    sm.set_favorite ("User", "Kick", true);
    sm.set_favorite ("Factory", "Bass", true);
    auto& b = open();
    b.selectFolder (b.visibleRowOf ("__favorites__"));
    // Of the three favourites, only User/Kick is kept under Dark.
    chooseTagsAndApply (b, {"Dark"});

    ASSERT_EQ (b.getFilteredNames(), juce::StringArray ("Kick"));
    MouseDriver{b}.press (presetRow (0));
    // The row loads from User, not from Factory/Drums, although both presets are named Kick.
    EXPECT_EQ (loaded.joinIntoString (" "), "User/Kick");
}

TEST_F (BrowserFixture, ScrollPositionsStayInRangeWhenTheListShrinks)
{
    // P00 to P29, with only P29 tagged Dark; together with X, Extra shows 31 rows.
    for (int i = 0; i < 30; ++i)
        writePreset (root, "Extra/P" + juce::String (i).paddedLeft ('0', 2), {}, {}, i == 29 ? "Dark" : "");
    auto& b = open();
    b.selectFolder (b.visibleRowOf ("Extra")); // 31 rows, 9 fit
    b.selectPreset (30);                       // X, the last row
    // Selecting row 30 scrolls so that it is the last of the 9 rows shown: 30 - 9 + 1 = 22.
    EXPECT_EQ (b.getPresetScroll(), 22);

    // Wheel: 0.1 alone scrolls nothing, a second 0.1 one row; a big step is still one row.
    MouseDriver mouse{b};
    const auto wheelAt = [&b] (float deltaY)
    {
        juce::MouseWheelDetails wheel{0.0f, deltaY, false, false, false};
        // The point (200, 100) lies over the preset column.
        b.mouseWheelMove (mouseEventAt (b, {200, 100}), wheel);
    };
    wheelAt (0.1f);
    EXPECT_EQ (b.getPresetScroll(), 22);
    wheelAt (0.1f);
    EXPECT_EQ (b.getPresetScroll(), 21);
    wheelAt (1.0f);
    EXPECT_EQ (b.getPresetScroll(), 20);
    juce::ignoreUnused (mouse);

    chooseTagsAndApply (b, {"Dark"});
    // X is also tagged Dark by the fixture's tree, so two rows remain.
    EXPECT_EQ (b.getFilteredNames(), juce::StringArray ({"P29", "X"}));
    EXPECT_EQ (b.getSelectedPreset(), 1);
    // Both rows fit, so the scroll clamps from 20 to 0 and X stays selected at row 1.
    EXPECT_EQ (b.getPresetScroll(), 0);
}

TEST_F (BrowserFixture, HoverShowsDetailsFromTheFileOrWhyThereAreNone)
{
    auto& b = open();
    b.selectFolder (b.visibleRowOf ("Factory"));
    MouseDriver mouse{b};
    // mouse.c is the driven component, the browser here. Row 0 of Factory is Bass, whose details
    // come from its file.
    mouse.c.mouseMove (mouseEventAt (b, presetRow (0)));
    EXPECT_EQ (b.getDetails().creator, "Ana");
    EXPECT_EQ (b.getDetails().description, "Round low end");
    EXPECT_EQ (b.getDetails().tags, juce::StringArray ({"Warm", "Bass"}));

    mouse.c.mouseMove (mouseEventAt (b, presetRow (1))); // the damaged file: its name only
    // Row 1 is the damaged Broken.
    EXPECT_EQ (b.getDetails().name, "Broken");
    EXPECT_TRUE (b.getDetails().creator.isEmpty() && b.getDetails().tags.isEmpty());

    mouse.c.mouseMove (mouseEventAt (b, {450, 200})); // the details pane: nothing under the mouse
    EXPECT_TRUE (b.getDetails().name.isEmpty());
}

TEST_F (BrowserFixture, ButtonsSitAtTheirBoundsInTheOverlayArea)
{
    auto& b = open();
    const PresetBrowser::Geometry geo (541, 293);
    // Folder and preset columns take 135 + 216 = 351. The details pane starts 8 pixels later at
    // 359 and runs 174 wide to 533, 8 pixels short of 541.
    EXPECT_EQ (geo.folderWidth, 135);
    EXPECT_EQ (geo.presetWidth, 216);
    EXPECT_EQ (geo.detailsX, 359);
    EXPECT_EQ (geo.detailsWidth, 174);
    EXPECT_EQ (geo.folderRowsFit, 7);
    EXPECT_EQ (geo.presetRowsFit, 9);
    // The close button ends at 535, 6 pixels from the right edge.
    EXPECT_EQ (b.getCloseButton().getBounds(), Rect (511, 6, 24, 20));
    EXPECT_EQ (b.getFilterButton().getBounds(), Rect (413, 4, 90, 24));
    // The open-folder button sits 8 pixels above the bottom: 261 + 24 = 285.
    EXPECT_EQ (b.getOpenFolderButton().getBounds(), Rect (12, 261, 100, 24));
}
