#pragma once

#include <map>

#include "state/PresetMetadata.h"
#include "state/PresetNames.h"
#include "ui/controls/RandomizeButton.h"
#include "ui/presets/PresetBrowser.h"
#include "ui/presets/PresetLooks.h"
#include "ui/presets/SavePresetModal.h"

#include <memory>
#include <utility>
#include <vector>

class StateManager;

/** The preset bar: steps through presets across folders, initialises the effect settings, opens
    the browser and the save dialog over the editor (the bar's parent) and shows the current preset's
    name with its modified mark. It owns both overlays and closes them so that an overlay may close
    itself from inside its own callback. */
class PresetHeader : public juce::Component
{
public:
    explicit PresetHeader (StateManager* manager);
    ~PresetHeader() override;

    void resized() override;

    /** Shows the current name (with "*" while modified) and enables stepping when the current folder
        holds presets; the editor's update tick calls it when the preset display is dirty. */
    void updatePresetDisplay();

    void loadPreviousPreset();
    void loadNextPreset();
    void initPreset();
    void toggleBrowser();
    void showPresetBrowser();
    void hidePresetBrowser();
    void showSavePresetModal();
    void hideSavePresetModal();

    /** Whether a user preset of this name exists (a file, not a folder). */
    bool presetExists (const juce::String& name) const;

    /** Writes the current effect settings as a user preset; on success the dialog closes.
        Returns false (the dialog stays open, nothing changed) when the file could not be written. */
    bool savePresetFile (const PresetMetadata& metadata);

    /** Where the overlays go, in the parent's coordinates; the editor writes it on every layout and
        calls applyOverlayBounds. */
    juce::Rectangle<int> overlayBounds;
    /** Puts the shown overlays at `overlayBounds`, on top. */
    void applyOverlayBounds();

    bool isBrowserVisible() const noexcept { return browserVisible; }
    bool isSaveDialogVisible() const noexcept { return saveDialogVisible; }
    PresetBrowser* getBrowser() const noexcept { return browser.get(); }
    SavePresetModal* getSaveDialog() const noexcept { return saveDialog.get(); }

    juce::TextButton& getInitButton() noexcept { return initButton; }
    juce::TextButton& getPreviousButton() noexcept { return previousButton; }
    juce::TextButton& getNextButton() noexcept { return nextButton; }
    juce::TextButton& getSaveButton() noexcept { return saveButton; }
    juce::TextButton& getNameButton() noexcept { return presetNameButton; }
    RandomizeButton& getRandomizeButton() noexcept { return *randomizeButton; }

private:
    /** Shows a hovered button's tooltip text through the editor's single tooltip. */
    struct TooltipRelay : juce::MouseListener
    {
        void mouseEnter (const juce::MouseEvent& e) override;
        void mouseExit (const juce::MouseEvent& e) override;
        void mouseDown (const juce::MouseEvent& e) override;
    };

    /** The presets of each folder path, each folder listed once per press of an arrow. */
    using FolderLists = std::map<juce::String, std::vector<ListedPreset>>;

    void step (int direction);
    /** The preset after (or before) `name` of `folder` in stepping order, with its folder; an empty
        name when none. */
    std::pair<juce::String, ListedPreset> neighbourOf (const juce::String& folder, const juce::String& name,
                                                       bool forward, const juce::StringArray& folders,
                                                       FolderLists& lists) const;
    /** `folder`'s list from `lists`, read from the disk the first time it is asked for. */
    const std::vector<ListedPreset>& listOf (const juce::String& folder, FolderLists& lists) const;

    StateManager* stateManager;
    PresetHeaderLookAndFeel lookAndFeel;
    juce::TextButton initButton{"INIT"}, previousButton{"<"}, nextButton{">"}, saveButton{"Save"};
    juce::TextButton presetNameButton{"Preset"};
    std::unique_ptr<RandomizeButton> randomizeButton;
    std::unique_ptr<PresetBrowser> browser;
    std::unique_ptr<SavePresetModal> saveDialog;
    juce::String displayedName;
    bool browserVisible = false, saveDialogVisible = false;
    TooltipRelay tooltipRelay;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (PresetHeader)
};
