/*
 * Builds the save dialog: labels, three text fields, a scrolling area of tag toggles, the output
 * EQ switch, and Save and Cancel. Every change to the name field runs validateName, which cleans
 * the name through PresetNames, sets the status line and enables Save. savePreset then gathers
 * validName and the other fields into PresetMetadata, passes it to onSave, and calls onClose only
 * when the save succeeds. The owner's three callbacks are plain public members, so each use checks
 * that they are set. The constructor's own validateName runs before the owner can have set
 * onExists.
 */
#include "ui/presets/SavePresetModal.h"

#include "state/PresetActions.h"
#include "state/PresetNames.h"
#include "state/StateManager.h"
#include "ui/controls/KeyboardFocus.h"
#include "ui/theme/Typefaces.h"

namespace
{
const juce::Colour kLabelText{0x99ffffff}, kPlaceholder{0xff808080};

/** Why a name cannot be saved, in the user's words. */
juce::String refusal (PresetNames::NameProblem problem)
{
    using P = PresetNames::NameProblem;
    switch (problem)
    {
    case P::startsWithDot:
        return "A name cannot start with a dot.";
    case P::tooLong:
        return "The name is too long.";
    case P::controlCharacter:
        return "The name holds a control character.";
    case P::empty:
    case P::none:
        break;
    }
    return "Enter a preset name.";
}

void setUpLabel (juce::Label& label, const juce::String& text, float height, juce::Colour colour)
{
    label.setText (text, juce::dontSendNotification);
    label.setFont (Typefaces::monoFont (height));
    label.setColour (juce::Label::textColourId, colour);
    // An empty border removes the label's default inset, so the text lines up with the left edge
    // of its bounds like the editors below it.
    label.setBorderSize ({});
    label.setJustificationType (juce::Justification::centredLeft);
    // The labels ignore clicks, which fall through to the dialog beneath.
    label.setInterceptsMouseClicks (false, false);
}

void setUpEditor (juce::TextEditor& editor, float height, const juce::String& placeholder)
{
    editor.setFont (Typefaces::monoFont (height));
    editor.setTextToShowWhenEmpty (placeholder, kPlaceholder);
    editor.setIndents (6, 4);
}
} // namespace

PresetTags::Flow SavePresetModal::flowStyle()
{
    // Width is 6 pixels per character plus 12, but at least 40: "Warm" gives 36, raised to 40, and
    // "Experimental" gives 84. The other values are height 18, gap 2 and rowStep 20.
    return {[] (int characters) { return juce::jmax (40, (int)(6.0f * (float)characters + 12.0f)); }, 18, 2,
            20};
}

SavePresetModal::SavePresetModal (StateManager* manager) : stateManager (manager)
{
    // The look-and-feel is a member, so the destructor must unset it before the member is
    // destroyed.
    setLookAndFeel (&lookAndFeel);

    setUpLabel (titleLabel, "SAVE PRESET", 16.0f, juce::Colours::white);
    setUpLabel (nameLabel, "Name", 12.0f, kLabelText);
    setUpLabel (creatorLabel, "Creator", 12.0f, kLabelText);
    setUpLabel (descriptionLabel, "Description", 12.0f, kLabelText);
    setUpLabel (tagsLabel, "Tags", 12.0f, kLabelText);
    // The status line starts hidden: addChildComponent does not show it, and setStatus shows it
    // only when there is text.
    setUpLabel (statusLabel, {}, 11.0f, juce::Colour (0xffffa500));
    for (auto* label : {&titleLabel, &nameLabel, &creatorLabel, &descriptionLabel, &tagsLabel})
        addAndMakeVisible (label);
    addChildComponent (statusLabel);

    setUpEditor (nameEditor, 14.0f, "Preset name...");
    setUpEditor (creatorEditor, 14.0f, "Your name...");
    setUpEditor (descriptionEditor, 13.0f, "Describe your preset...");
    descriptionEditor.setMultiLine (true, true);
    descriptionEditor.setReturnKeyStartsNewLine (true);
    // The limit caps the length at kMaxDescriptionLength characters, and typing stops there.
    descriptionEditor.setInputRestrictions (kMaxDescriptionLength);
    for (auto* editor : {&nameEditor, &creatorEditor, &descriptionEditor})
        addAndMakeVisible (editor);
    // Only the name field is listened to: changes to the creator or description never revalidate,
    // and Return in them does not save.
    nameEditor.addListener (this);

    std::vector<juce::Button*> shown;
    for (const auto& word : PresetTags::vocabulary())
    {
        // tagButtons owns the buttons and tagArea holds only pointers. tagArea is declared after
        // tagButtons, so it is destroyed first and never refers to a destroyed button.
        tagButtons.push_back (std::make_unique<TagButton> (word));
        shown.push_back (tagButtons.back().get());
    }
    addAndMakeVisible (tagArea);
    tagArea.setButtons (std::move (shown));

    outputEqSwitch.setColour (juce::ToggleButton::textColourId, juce::Colour (0xccffffff));
    outputEqSwitch.setColour (juce::ToggleButton::tickColourId, juce::Colours::white);
    // With a null manager the switch keeps its default off state and its click writes nothing.
    if (stateManager != nullptr)
        outputEqSwitch.setToggleState (
            StateManager::read_save_eq_to_preset (stateManager->presets_root.getFullPathName()),
            juce::dontSendNotification);
    outputEqSwitch.onClick = [this]
    {
        // The choice is stored at once, whether or not the preset is then saved.
        if (stateManager != nullptr)
            PresetActions::setIncludeOutputEq (stateManager->presets_root, outputEqSwitch.getToggleState());
    };
    addAndMakeVisible (outputEqSwitch);

    saveButton.onClick = [this] { savePreset(); };
    cancelButton.onClick = [this]
    {
        // A copy, so the callback stays alive even if calling it destroys the dialog and its
        // onClose member.
        if (const auto close = onClose)
            close();
    };
    for (auto* button : {&saveButton, &cancelButton})
    {
        button->setMouseCursor (juce::MouseCursor::PointingHandCursor);
        addAndMakeVisible (button);
    }
    outputEqSwitch.setMouseCursor (juce::MouseCursor::PointingHandCursor);
    // Only the text fields take keys (Return in the name field saves); a click on a button or a tag
    // leaves the focus where it was.
    KeyboardFocus::refuseInside (*this);

    // Save starts disabled; validateName then enables it only if the current name text yields a
    // usable name.
    saveButton.setEnabled (false);
    validateName();
}

SavePresetModal::~SavePresetModal()
{
    nameEditor.removeListener (this);
    setLookAndFeel (nullptr);
}

void SavePresetModal::setStatus (const juce::String& text)
{
    statusLabel.setText (text, juce::dontSendNotification);
    // Visibility follows the text, so getStatusText reports an empty string whenever nothing is
    // shown.
    statusLabel.setVisible (text.isNotEmpty());
}

void SavePresetModal::validateName()
{
    // The writer's own rule decides: a name accepted here is a name that saves.
    const auto typed = nameEditor.getText().trim();
    const auto problem = PresetNames::problemOf (typed);
    // The saved name can differ from the typed one when toFileBaseName drops characters, and that
    // case gets its own status. An empty result disables Save.
    validName = PresetNames::toFileBaseName (typed);

    juce::String status;
    if (problem != PresetNames::NameProblem::none)
        status = refusal (problem);
    else if (validName != typed)
        status = "Some characters were removed.";

    // onExists is asked only about non-empty cleaned names; its warning is appended after any
    // other status, separated by one space.
    if (validName.isNotEmpty() && onExists && onExists (validName))
        status << (status.isEmpty() ? "" : " ") << "Preset exists - will overwrite.";

    setStatus (status);
    saveButton.setEnabled (validName.isNotEmpty());
}

void SavePresetModal::savePreset()
{
    // This guards Return in the name field, which reaches savePreset even while the Save button is
    // disabled.
    if (validName.isEmpty())
        return;

    PresetMetadata metadata;
    metadata.name = validName;
    metadata.creator = creatorEditor.getText().trim();
    metadata.description = descriptionEditor.getText().trim();
    // Tags are gathered in button order, which is vocabulary order because the constructor made
    // the buttons from that list.
    for (const auto& button : tagButtons)
        if (button->getToggleState())
            metadata.tags.add (button->getButtonText());

    // Copies: the owner may destroy the dialog from inside either call.
    const auto save = onSave;
    const auto close = onClose;
    // With no onSave set, the save counts as done and the dialog closes; a failed save returns
    // before the close so the dialog and its fields stay open.
    if (save && !save (metadata))
    {
        setStatus ("Could not save the preset; nothing was changed.");
        return;
    }
    if (close)
        close();
}

void SavePresetModal::textEditorTextChanged (juce::TextEditor&)
{
    validateName();
}

void SavePresetModal::textEditorReturnKeyPressed (juce::TextEditor& editor)
{
    if (&editor == &nameEditor)
        savePreset();
}

void SavePresetModal::focusOfChildComponentChanged (FocusChangeType)
{
    hostedKeys.focusOfChildChanged();
}

void SavePresetModal::paint (juce::Graphics& g)
{
    PresetLooks::paintPanel (g, getLocalBounds(), 8.0f, juce::Colour (0xff232323), juce::Colour (0x33ffffff));
}

void SavePresetModal::resized()
{
    const int w = getWidth(), h = getHeight();
    // b is the width inside 12-pixel side margins, zero below 25 pixels. For w = 400, b = 376 and
    // the name column g = 184.
    const int b = w < 25 ? 0 : w - 24;
    const int g = juce::jmin (b, b / 2 - 4);

    // Save and Cancel are 70 by 28 at the bottom right, 12 pixels from the right edge and 6 pixels
    // apart; the status line fills the space to Cancel's left.
    saveButton.setBounds (w - 82, h - 40, 70, 28);
    cancelButton.setBounds (w - 158, h - 40, 70, 28);
    statusLabel.setBounds (16, h - 40, juce::jmax (w - 178, 0), 28);
    outputEqSwitch.setBounds (12, h - 64, b, 20);

    // The upper area ends above the switch; in a dialog too low for it each row keeps what is left.
    const int end = h - 68;
    // Each row's height is cut to the space left above end, but never below zero. At h = 200, end
    // is 132: the description field at 96 keeps all 32 pixels, and the tags label at 134 gets 0.
    const auto row = [end] (int x, int y, int width, int height)
    { return juce::Rectangle<int> (x, y, width, juce::jlimit (0, height, end - y)); };
    titleLabel.setBounds (row (12, 12, b, 20));
    nameLabel.setBounds (row (12, 38, g, 12));
    nameEditor.setBounds (row (12, 52, g, 24));
    // The creator column starts 8 pixels after the name column ends, at 12 + g + 8, and runs to
    // the same right edge as the full-width rows (12 + b).
    creatorLabel.setBounds (row (g + 20, 38, b - g - 8, 12));
    creatorEditor.setBounds (row (g + 20, 52, b - g - 8, 24));
    descriptionLabel.setBounds (row (12, 82, b, 12));
    descriptionEditor.setBounds (row (12, 96, b, 32));
    tagsLabel.setBounds (row (12, 134, b, 12));
    // Whole rows only; the last may use the 4 pixels above the switch rather than be cut off.
    tagArea.setBounds (12, 149, b, tagArea.wholeRowsHeight (juce::jmax (end - 149, 0) + 4));
}
