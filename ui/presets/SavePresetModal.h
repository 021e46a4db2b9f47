#pragma once

#include "state/PresetMetadata.h"
#include "ui/controls/KeyboardFocus.h"
#include "ui/presets/PresetLooks.h"
#include "ui/presets/PresetTags.h"

#include <functional>
#include <memory>
#include <vector>

class StateManager;

/** The dialog that names and describes a preset before it is saved: name, creator, a description
    of at most 150 characters, tags and the "Include Output EQ" switch. It checks the name with the
    same rule the writer uses as it is typed, and hands the metadata to `onSave`; the only file it
    writes itself is settings.xml, when the switch is toggled. */
class SavePresetModal : public juce::Component, private juce::TextEditor::Listener
{
public:
    static constexpr int kMaxDescriptionLength = 150;

    /** `manager` may be null (then the switch starts off and writes nothing). */
    explicit SavePresetModal (StateManager* manager);
    ~SavePresetModal() override;

    /** Writes the preset; returns whether it was saved. The dialog closes only after a save. */
    std::function<bool (const PresetMetadata&)> onSave;
    std::function<void()> onClose;
    /** Whether a user preset of this (cleaned) name exists already. */
    std::function<bool (const juce::String&)> onExists;

    /** Recomputes the name that would be saved, the status text and whether Save is enabled. */
    void validateName();
    /** Saves with the current fields (nothing without a usable name). */
    void savePreset();

    void paint (juce::Graphics& g) override;
    void resized() override;
    void focusOfChildComponentChanged (FocusChangeType cause) override;

    juce::TextEditor& getNameEditor() noexcept { return nameEditor; }
    juce::TextEditor& getCreatorEditor() noexcept { return creatorEditor; }
    juce::TextEditor& getDescriptionEditor() noexcept { return descriptionEditor; }
    juce::TextButton& getSaveButton() noexcept { return saveButton; }
    juce::TextButton& getCancelButton() noexcept { return cancelButton; }
    juce::ToggleButton& getOutputEqSwitch() noexcept { return outputEqSwitch; }
    TagButton& getTagButton (int index) { return *tagButtons[(size_t)index]; }
    TagArea& getTagArea() noexcept { return tagArea; }
    const juce::String& getValidName() const noexcept { return validName; }
    /** The status line as shown (empty when hidden). */
    juce::String getStatusText() const
    {
        return statusLabel.isVisible() ? statusLabel.getText() : juce::String();
    }

    /** How the dialog's tag buttons are sized and spaced. */
    static PresetTags::Flow flowStyle();

private:
    void textEditorTextChanged (juce::TextEditor& editor) override;
    void textEditorReturnKeyPressed (juce::TextEditor& editor) override;
    void setStatus (const juce::String& text);

    SavePresetModalLookAndFeel lookAndFeel;
    KeyboardFocus::HostedPanelKeys hostedKeys{*this}; // outlives the fields, whose focus it follows
    juce::Label titleLabel, nameLabel, creatorLabel, descriptionLabel, tagsLabel, statusLabel;
    KeyboardFocus::TextField nameEditor, creatorEditor, descriptionEditor;
    juce::TextButton saveButton{"Save"}, cancelButton{"Cancel"};
    std::vector<std::unique_ptr<TagButton>> tagButtons;
    TagArea tagArea{flowStyle()};
    StateManager* stateManager;
    juce::ToggleButton outputEqSwitch{"Include Output EQ"};
    juce::String validName;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (SavePresetModal)
};
