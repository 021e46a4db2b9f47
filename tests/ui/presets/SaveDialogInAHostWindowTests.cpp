/*
 * Drives the plug-in's editor, embedded in an X11 host window, with X clicks and key events only,
 * to check how the save-preset dialog handles focus and keys. Each test runs twice: once with the
 * host keeping the X focus and once with the editor window holding it, as set by the suite
 * parameter. The fixture builds the processor, editor and host window in member order and embeds
 * the editor. On teardown it closes the dialog, lets the host settle and releases the editor, then
 * deletes the user presets the tests wrote.
 */
#include "plugin/PluginProcessor.h"
#include "state/UntrustedXml.h"
#include "ui/X11HostWindow.h"
#include "ui/editor/PluginEditor.h"

#include <gtest/gtest.h>

#include <X11/keysym.h>

#include <stdexcept>

namespace
{
using Focus = X11HostWindow::Focus;

/** The plug-in's editor embedded in a host's X window, driven by X clicks and keys only. */
struct SaveDialogInAHost : ::testing::TestWithParam<Focus>
{
    // Members are initialised in declaration order, so the processor exists before its state
    // manager is bound and its editor created, and the editor exists before the host window is
    // sized from it.
    std::unique_ptr<PluginProcessor> processor = std::make_unique<PluginProcessor>();
    StateManager& sm = *processor->stateManager;
    std::unique_ptr<juce::AudioProcessorEditor> window{processor->createEditorIfNeeded()};
    X11HostWindow host{window->getWidth(), window->getHeight(), GetParam()};
    // A dynamic_cast on a reference throws std::bad_cast if the editor is not of this editor type.
    PresetHeader& bar = *dynamic_cast<AudioPluginAudioProcessorEditor&> (*window).getPresetHeader();

    SaveDialogInAHost() { host.embed (*window); }

    ~SaveDialogInAHost() override
    {
        // The dialog is closed and the host settled before the editor leaves the host window.
        bar.hideSavePresetModal();
        host.settle();
        host.release (*window);
        // The file is deleted whether or not the test got as far as writing it.
        for (const auto& name : {"Yname2", "Kx"})
            sm.get_user_preset_file (name).deleteFile(); // the presets root is shared by the process
    }

    /** Opens the dialog with the bar's Save button and empties its fields. */
    SavePresetModal& openDialog()
    {
        // A real X click on the bar's Save button, so the dialog opens the way a user opens it.
        host.clickOn (bar.getSaveButton());
        auto* dialog = bar.getSaveDialog();
        // This throws instead of using ASSERT because a gtest ASSERT can only return from a
        // function that returns void.
        if (dialog == nullptr)
            throw std::runtime_error ("the save dialog did not open");
        // Cleared without a change message, so text already in a field, such as a remembered
        // creator, does not mix with what the test types.
        for (auto* field :
             {&dialog->getNameEditor(), &dialog->getCreatorEditor(), &dialog->getDescriptionEditor()})
            field->setText ({}, false);
        return *dialog;
    }

    /** The METADATA element of a saved user preset. */
    std::unique_ptr<juce::XmlElement> savedMetadata (const juce::String& name)
    {
        // A missing or unparsable file, or one without METADATA, gives an empty pointer, which the
        // tests catch with ASSERT_NE.
        auto document = UntrustedXml::parseFile (sm.get_user_preset_file (name));
        if (document == nullptr || document->getChildByName ("METADATA") == nullptr)
            return {};
        // A copy, because the parsed document and its children are destroyed when this function
        // returns.
        return std::make_unique<juce::XmlElement> (*document->getChildByName ("METADATA"));
    }
};
} // namespace

// Each click must move keyboard focus to the clicked field, and typed keys must land there.
// Clicking back into the name field appends "2" to "Yname", giving "Yname2", rather than replacing
// the text.
TEST_P (SaveDialogInAHost, EachFieldTakesWhatIsTypedAfterAClickOnIt)
{
    auto& dialog = openDialog();
    auto& name = dialog.getNameEditor();
    auto& creator = dialog.getCreatorEditor();
    auto& description = dialog.getDescriptionEditor();
    EXPECT_TRUE (name.hasKeyboardFocus (false));

    host.type ("Yname");
    host.clickOn (creator);
    EXPECT_TRUE (creator.hasKeyboardFocus (false));
    host.type ("Me");
    host.clickOn (description);
    EXPECT_TRUE (description.hasKeyboardFocus (false));
    host.type ("Dd");
    // Back to a field typed in before.
    host.clickOn (name);
    EXPECT_TRUE (name.hasKeyboardFocus (false));
    host.type ("2");
    if (GetParam() == Focus::keptByHost)
        EXPECT_FALSE (host.editorWindowHasXFocus()); // every key came while the host held the X focus
    EXPECT_EQ (name.getText(), "Yname2");
    EXPECT_EQ (creator.getText(), "Me");
    EXPECT_EQ (description.getText(), "Dd");

    // Save closes the dialog and writes the typed creator and description into the file's
    // METADATA.
    host.clickOn (dialog.getSaveButton());
    EXPECT_EQ (bar.getSaveDialog(), nullptr);
    const auto meta = savedMetadata ("Yname2");
    ASSERT_NE (meta, nullptr);
    EXPECT_EQ (meta->getStringAttribute ("creator"), "Me");
    EXPECT_EQ (meta->getStringAttribute ("description"), "Dd");
}

// Tab moves from the name field to the creator field, and Return in the name field saves.
TEST_P (SaveDialogInAHost, TabEscapeAndReturnKeepTheirMeaning)
{
    auto& dialog = openDialog();
    auto& name = dialog.getNameEditor();
    auto& creator = dialog.getCreatorEditor();

    host.type ("Kx");
    host.typeKey (XK_Tab);
    EXPECT_TRUE (creator.hasKeyboardFocus (false));
    host.type ("Me");
    // Return in the creator field and Escape anywhere neither save nor close.
    host.typeKey (XK_Return);
    host.typeKey (XK_Escape);
    // An ASSERT because the rest of the test uses the dialog. Comparing with the same pointer
    // shows it is the dialog opened above, not a new one.
    ASSERT_EQ (bar.getSaveDialog(), &dialog);
    EXPECT_TRUE (creator.hasKeyboardFocus (false));
    EXPECT_FALSE (sm.get_user_preset_file ("Kx").existsAsFile());

    // Return saves only from the name field, so focus goes back there first.
    host.clickOn (name);
    host.typeKey (XK_Return);
    EXPECT_EQ (bar.getSaveDialog(), nullptr);
    const auto meta = savedMetadata ("Kx");
    ASSERT_NE (meta, nullptr);
    EXPECT_EQ (meta->getStringAttribute ("creator"), "Me");
}

// Two editors sit in two host windows. Keys typed into the second one, after a click on its Init
// button, must not reach the first editor's open dialog, whose name field keeps "Kx".
TEST_P (SaveDialogInAHost, KeysTypedInAnotherInstancesWindowStayOutOfTheDialog)
{
    auto& name = openDialog().getNameEditor();
    host.type ("Kx");

    auto otherProcessor = std::make_unique<PluginProcessor>();
    std::unique_ptr<juce::AudioProcessorEditor> other{otherProcessor->createEditorIfNeeded()};
    X11HostWindow otherHost{other->getWidth(), other->getHeight(), GetParam()};
    otherHost.embed (*other);
    // A button that takes no keyboard focus: the keys typed next are the other window's.
    otherHost.clickOn (
        dynamic_cast<AudioPluginAudioProcessorEditor&> (*other).getPresetHeader()->getInitButton());
    otherHost.type ("q");
    // Released from its host while both still exist. Locals are destroyed in reverse order: host
    // window, then editor, then processor.
    otherHost.release (*other);

    EXPECT_EQ (name.getText(), "Kx");
}

// The name generator turns each focus mode into a readable test-name suffix instead of an index.
INSTANTIATE_TEST_SUITE_P (XFocus, SaveDialogInAHost,
                          ::testing::Values (Focus::keptByHost, Focus::inEditorWindow),
                          [] (const ::testing::TestParamInfo<Focus>& focus) {
                              return std::string (focus.param == Focus::keptByHost ? "HostKeepsIt"
                                                                                   : "EditorWindowHasIt");
                          });
