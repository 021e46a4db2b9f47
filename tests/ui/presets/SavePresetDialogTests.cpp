/*
 * Checks the save-preset dialog over the shared preset tree without a host window, by calling its
 * methods and buttons directly and pumping messages so posted work runs. The fixture puts a header
 * bar in a BarHost, opens the dialog through the bar and lists every file under User, so a test
 * can tell exactly what a save wrote. The tests cover name checking and cleaning, overwriting a
 * file with a capitalised extension and a failed save. They also cover saved metadata and the
 * remembered creator, the description limit and Return, the output-EQ switch and scrolling in the
 * tag area.
 */
#include "PresetUiTestSupport.h"

#include "state/UntrustedXml.h"

#include <gtest/gtest.h>

namespace
{
/** The bar over the preset tree with its save dialog open. */
struct DialogFixture : PresetTreeFixture
{
    // Base-class members are built first, so the bar uses the tree's state manager, and it is
    // destroyed before them.
    BarHost host{sm};
    PresetHeader& bar = host.bar;

    SavePresetModal& openDialog()
    {
        // Each call opens the dialog again, so a test can reopen it after a save or a cancel has
        // closed it.
        bar.showSavePresetModal();
        return *bar.getSaveDialog();
    }

    /** Every preset file under User, relative to the presets root. */
    juce::StringArray userFiles() const
    {
        // Only files are listed, walked recursively, so empty folders and the folder that blocks a
        // save are left out. The case-sensitive sort makes the before-and-after comparison
        // independent of directory order.
        juce::StringArray files;
        for (const auto& entry :
             juce::RangedDirectoryIterator (root.getChildFile ("User"), true, "*", juce::File::findFiles))
            files.add (entry.getFile().getRelativePathFrom (root));
        files.sort (false);
        return files;
    }
};
} // namespace

// Each case types a name, checks the status line and whether Save is enabled, then saves. Rejected
// names leave the dialog open and User unchanged. Accepted names close the dialog, write the
// cleaned name and make it current: " Drums " is trimmed to "Drums", "Kick/Snare" loses its slash
// and becomes "KickSnare", and "Le:ad" becomes "Lead", which exists, so both messages are joined
// with a space.
TEST_F (DialogFixture, NamesAreCheckedByTheWritersRuleAndOnlyUsableOnesLandInUser)
{
    struct Case
    {
        juce::String typed;
        juce::String status;
        juce::String savedFile; // empty: Save stays disabled
    };
    // 300 characters, longer than the dialog accepts.
    const juce::String tooLong = juce::String::repeatedString ("n", 300);
    const Case cases[] = {
        {" Drums ", "", "User/Drums.vortell"},
        {"Kick/Snare", "Some characters were removed.", "User/KickSnare.vortell"},
        {"Lead", "Preset exists - will overwrite.", "User/Lead.vortell"},
        {"Le:ad", "Some characters were removed. Preset exists - will overwrite.", "User/Lead.vortell"},
        {"~x", "", "User/~x.vortell"},
        {"///", "Enter a preset name.", ""},
        {".hidden", "A name cannot start with a dot.", ""},
        {"..", "A name cannot start with a dot.", ""},
        {"../../escape", "A name cannot start with a dot.", ""},
        {tooLong, "The name is too long.", ""},
    };

    for (const auto& c : cases)
    {
        const auto before = userFiles();
        auto& dialog = openDialog();
        dialog.getNameEditor().setText (c.typed, false);
        dialog.validateName();
        EXPECT_EQ (dialog.getStatusText(), c.status) << c.typed;
        EXPECT_EQ (dialog.getSaveButton().isEnabled(), c.savedFile.isNotEmpty()) << c.typed;

        // savePreset is also called when Save is disabled, so a direct call must refuse the name
        // too.
        dialog.savePreset();
        pumpMessages (5);
        if (c.savedFile.isEmpty())
        {
            EXPECT_TRUE (bar.isSaveDialogVisible()) << c.typed;
            // A rejected name must not add, remove or rename any file under User.
            EXPECT_EQ (userFiles(), before) << c.typed;
            // Closed by hand so the next case starts from a freshly opened dialog.
            bar.hideSavePresetModal();
            continue;
        }
        EXPECT_FALSE (bar.isSaveDialogVisible()) << c.typed;
        EXPECT_TRUE (root.getChildFile (c.savedFile).existsAsFile()) << c.typed;
        // The current preset follows the cleaned name, for example "User/KickSnare" for the second
        // case.
        EXPECT_EQ (current(), "User/" + juce::File (c.savedFile).getFileNameWithoutExtension()) << c.typed;
        pumpMessages (5);
    }
    // Nothing was written anywhere but User.
    EXPECT_FALSE (root.getParentDirectory().getChildFile ("escape.vortell").exists());
}

// A preset copied in with its extension in capitals: saving over it under its own name must replace
// it, not write a twin in lower case that takes its place in the list and hides it.
TEST_F (DialogFixture, SavingUnderANameListedFromACapitalExtensionReplacesThatFile)
{
    // writePreset always adds a lower-case ".vortell", so the file is renamed afterwards to get
    // the capitalised extension.
    writePreset (root, "User/Hat");
    ASSERT_TRUE (root.getChildFile ("User/Hat.vortell").moveFileTo (root.getChildFile ("User/Hat.VORTELL")));
    // The listing must report the capitalised file under the name "Hat". Its file is passed to
    // load_preset so the load uses that exact path.
    const auto listed = sm.list_preset_files ("User");
    const auto hat = std::find_if (listed.begin(), listed.end(), [] (const auto& p) { return p.name == "Hat"; });
    ASSERT_NE (hat, listed.end());
    ASSERT_TRUE (sm.load_preset ("User", "Hat", hat->file));
    // Changed after loading, so the saved file holds a value the file copied in did not.
    sm.set_parameter_value (pidx::slot (0, pidx::FX_DRYWET), 33.0f);

    auto& dialog = openDialog();
    // The dialog starts from the current preset's name, so pressing save overwrites it.
    EXPECT_EQ (dialog.getNameEditor().getText(), "Hat");
    EXPECT_EQ (dialog.getStatusText(), "Preset exists - will overwrite.");
    dialog.savePreset();
    pumpMessages (5);

    EXPECT_FALSE (bar.isSaveDialogVisible());
    EXPECT_FALSE (root.getChildFile ("User/Hat.vortell").exists());
    EXPECT_TRUE (userFiles().contains ("User/Hat.VORTELL"));
    const auto saved = UntrustedXml::parseFile (root.getChildFile ("User/Hat.VORTELL"));
    ASSERT_NE (saved, nullptr);
    // The test expects slot 0's dry/wet to be stored under the id FX_A_DRYWET.
    const auto* drywet = saved->getChildByName ("PARAMETERS")->getChildByAttribute ("id", "FX_A_DRYWET");
    ASSERT_NE (drywet, nullptr);
    EXPECT_DOUBLE_EQ (drywet->getDoubleAttribute ("value"), 33.0);

    // Changed again before reloading, so reading 33 after the load can only come from the saved
    // file.
    sm.set_parameter_value (pidx::slot (0, pidx::FX_DRYWET), 50.0f);
    const auto relisted = sm.list_preset_files ("User");
    const auto again = std::find_if (relisted.begin(), relisted.end(), [] (const auto& p) { return p.name == "Hat"; });
    ASSERT_NE (again, relisted.end());
    ASSERT_TRUE (sm.load_preset ("User", "Hat", again->file));
    EXPECT_FLOAT_EQ (sm.param_values[pidx::slot (0, pidx::FX_DRYWET)]->load(), 33.0f);
}

// A directory with the preset's file name makes the write fail. The dialog must stay open with an
// error, the directory must be left in place, and Extra/X must stay current and shown on the bar.
TEST_F (DialogFixture, AFailedSaveKeepsTheDialogOpenTheOldFileAndTheOldName)
{
    ASSERT_TRUE (sm.load_preset ("Extra", "X"));
    root.getChildFile ("User/Blocked.vortell").createDirectory(); // a folder where the file would go
    auto& dialog = openDialog();
    dialog.getNameEditor().setText ("Blocked", false);
    dialog.validateName();
    dialog.savePreset();
    pumpMessages (5);

    EXPECT_TRUE (bar.isSaveDialogVisible());
    EXPECT_EQ (dialog.getStatusText(), "Could not save the preset; nothing was changed.");
    EXPECT_TRUE (root.getChildFile ("User/Blocked.vortell").isDirectory());
    EXPECT_EQ (current(), "Extra/X");
    EXPECT_EQ (bar.getNameButton().getButtonText(), "X");
}

// The creator is saved trimmed ("  Kim  " becomes "Kim") and the description keeps its line break.
// Tags picked as Pad, Aggressive, Dark are stored in vocabulary order as "Aggressive,Dark,Pad".
TEST_F (DialogFixture, SavesMetadataInVocabularyOrderAndRemembersTheCreator)
{
    ASSERT_TRUE (sm.load_preset ("User", "Lead"));
    auto& dialog = openDialog();
    EXPECT_EQ (dialog.getNameEditor().getText(), "Lead"); // the current name, ready to overwrite
    EXPECT_EQ (dialog.getStatusText(), "Preset exists - will overwrite.");

    // setText sends no change message, so validateName is called by hand to refresh the status and
    // the Save button.
    dialog.getNameEditor().setText ("Fresh", false);
    dialog.validateName();
    dialog.getCreatorEditor().setText ("  Kim  ", false);
    dialog.getDescriptionEditor().setText ("Wide\nand warm", false);
    const auto& words = PresetTags::vocabulary();
    for (const auto* word : {"Pad", "Aggressive", "Dark"})
        dialog.getTagButton (words.indexOf (word)).setToggleState (true, juce::dontSendNotification);
    // triggerClick runs the Save button's click handling, as a user's click would.
    dialog.getSaveButton().triggerClick();
    pumpMessages (5);

    const auto document = UntrustedXml::parseFile (root.getChildFile ("User/Fresh.vortell"));
    ASSERT_NE (document, nullptr);
    const auto* meta = document->getChildByName ("METADATA");
    ASSERT_NE (meta, nullptr);
    EXPECT_EQ (meta->getStringAttribute ("creator"), "Kim");
    EXPECT_EQ (meta->getStringAttribute ("description"), "Wide\nand warm");
    EXPECT_EQ (meta->getStringAttribute ("tags"), "Aggressive,Dark,Pad");
    EXPECT_EQ (bar.getNameButton().getButtonText(), "Fresh");

    // Reopening after the save shows the creator remembered from the last save.
    auto& next = openDialog();
    EXPECT_EQ (next.getCreatorEditor().getText(), "Kim");
}

TEST_F (DialogFixture, TheDescriptionTakes150CharactersAndReturnOnlySavesFromTheName)
{
    auto& dialog = openDialog();
    auto& description = dialog.getDescriptionEditor();
    // 60 repetitions of "ab\n" make 180 characters, and the editor keeps only
    // kMaxDescriptionLength of them.
    description.insertTextAtCaret (juce::String::repeatedString ("ab\n", 60));
    EXPECT_EQ (description.getText().length(), SavePresetModal::kMaxDescriptionLength);

    dialog.getNameEditor().setText ("ByReturn", false);
    dialog.validateName();
    auto& creator = dialog.getCreatorEditor();
    creator.setText ("Kim", false);
    // The creator field consumes Return, so keyPressed returns true, yet no save follows.
    EXPECT_TRUE (creator.keyPressed (juce::KeyPress (juce::KeyPress::returnKey)));
    pumpMessages (5);
    EXPECT_TRUE (bar.isSaveDialogVisible());
    EXPECT_FALSE (root.getChildFile ("User/ByReturn.vortell").exists());

    dialog.getNameEditor().keyPressed (juce::KeyPress (juce::KeyPress::returnKey));
    pumpMessages (5);
    EXPECT_FALSE (bar.isSaveDialogVisible());
    EXPECT_TRUE (root.getChildFile ("User/ByReturn.vortell").existsAsFile());
}

// Toggling the output-EQ switch is stored under the presets root at once. Cancel does not undo it,
// and a reopened dialog shows the stored state.
TEST_F (DialogFixture, TheOutputEqSwitchIsStoredAtOnceEvenWhenCancelled)
{
    auto& dialog = openDialog();
    EXPECT_FALSE (dialog.getOutputEqSwitch().getToggleState());
    dialog.getOutputEqSwitch().triggerClick();
    pumpMessages (5);
    dialog.getCancelButton().triggerClick();
    pumpMessages (5);
    EXPECT_FALSE (bar.isSaveDialogVisible());
    EXPECT_TRUE (StateManager::read_save_eq_to_preset (root.getFullPathName()));
    EXPECT_TRUE (openDialog().getOutputEqSwitch().getToggleState());
}

TEST_F (DialogFixture, EveryTagIsReachableInTheOverlayArea)
{
    auto& dialog = openDialog();
    // 293 is the height of the bar's overlay bounds set by BarHost.
    ASSERT_EQ (dialog.getBounds().getHeight(), 293);
    auto& area = dialog.getTagArea();
    EXPECT_EQ (area.getBounds(), juce::Rectangle<int> (12, 149, 517, 78)); // four whole rows
    ASSERT_GT (area.getContentHeight(), area.getHeight());
    // A Viewport clamps the position to its last scroll position, which must bring button 37, the
    // last tag, into view.
    area.setViewPosition (0, area.getContentHeight());
    EXPECT_TRUE (area.getViewArea().contains (dialog.getTagButton (37).getBounds()));
    for (int i = 0; i < 38; ++i)
        EXPECT_EQ (dialog.getTagButton (i).getHeight(), 18);
}
