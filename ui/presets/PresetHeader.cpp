#include "ui/presets/PresetHeader.h"

#include "state/PresetActions.h"
#include "state/StateManager.h"
#include "ui/controls/PopUpTooltip.h"
#include "ui/editor/LinkLauncher.h"
#include "ui/presets/ReleaseLater.h"

#include <algorithm>

namespace
{
/** The index of `name` in `list`: an exact match first, and only when there is none one that
    differs in letter case (on Linux "Kick" and "kick" are two presets, and each must find itself). */
int indexOfName (const juce::StringArray& list, const juce::String& name)
{
    const int exact = list.indexOf (name, false);
    return exact >= 0 ? exact : list.indexOf (name, true);
}

int indexOfName (const std::vector<ListedPreset>& list, const juce::String& name)
{
    const auto named = [&list] (auto matches)
    {
        const auto found = std::find_if (list.begin(), list.end(), matches);
        return found != list.end() ? (int)(found - list.begin()) : -1;
    };
    const int exact = named ([&name] (const ListedPreset& preset) { return preset.name == name; });
    return exact >= 0
               ? exact
               : named ([&name] (const ListedPreset& preset) { return preset.name.equalsIgnoreCase (name); });
}
} // namespace

PresetHeader::PresetHeader (StateManager* manager) : stateManager (manager)
{
    const auto setUp = [this] (juce::TextButton& button, const char* tooltip, std::function<void()> action)
    {
        addAndMakeVisible (button);
        button.setTooltip (tooltip);
        button.setLookAndFeel (&lookAndFeel);
        button.setMouseCursor (juce::MouseCursor::PointingHandCursor);
        button.onClick = std::move (action);
        button.addMouseListener (&tooltipRelay, false);
    };
    setUp (previousButton, "Previous preset", [this] { loadPreviousPreset(); });
    setUp (nextButton, "Next preset", [this] { loadNextPreset(); });
    setUp (saveButton, "Save preset", [this] { showSavePresetModal(); });

    randomizeButton = std::make_unique<RandomizeButton> (stateManager, 2);
    randomizeButton->setMouseCursor (juce::MouseCursor::PointingHandCursor);
    addAndMakeVisible (*randomizeButton);

    setUp (initButton, "Initialize to defaults", [this] { initPreset(); });

    presetNameButton.setButtonText ("Preset");
    presetNameButton.setLookAndFeel (&lookAndFeel);
    presetNameButton.setMouseCursor (juce::MouseCursor::PointingHandCursor);
    presetNameButton.onClick = [this] { toggleBrowser(); };
    presetNameButton.addMouseListener (&tooltipRelay, false);
    addAndMakeVisible (presetNameButton);

    updatePresetDisplay();
}

PresetHeader::~PresetHeader()
{
    for (auto* button : {&initButton, &previousButton, &nextButton, &saveButton, &presetNameButton})
    {
        button->removeMouseListener (&tooltipRelay);
        button->setLookAndFeel (nullptr);
    }
    for (juce::Component* overlay : {(juce::Component*)browser.get(), (juce::Component*)saveDialog.get()})
        if (overlay != nullptr)
            if (auto* parent = overlay->getParentComponent())
                parent->removeChildComponent (overlay);
    browser.reset();
    saveDialog.reset();
    browserVisible = saveDialogVisible = false;
}

void PresetHeader::resized()
{
    const int b = juce::jmax (getWidth() - 20, 0) / 2;
    const int h = juce::jmin (juce::jmax (getHeight() - 8, 0), 28);
    const int d = (int)(1.3f * (float)h);

    randomizeButton->setBounds (b - d - 132, (h - d) / 2 + 4, d, d);
    initButton.setBounds (b - 128, 4, 36, h);
    previousButton.setBounds (b - 88, 4, 24, h);
    presetNameButton.setBounds (b - 60, 4, 140, h);
    nextButton.setBounds (b + 84, 4, 24, h);
    saveButton.setBounds (b + 116, 4, 50, h);
}

void PresetHeader::updatePresetDisplay()
{
    if (stateManager == nullptr)
        return;

    const auto text = stateManager->get_preset_display_name (true);
    if (text != displayedName)
    {
        displayedName = text;
        presetNameButton.setButtonText (text);
        presetNameButton.setTooltip ("Current preset: " + text);
    }

    // Stepping can leave an empty current folder for the presets elsewhere, so the arrows go dark
    // only when there are none at all.
    const bool canStep = !stateManager->list_presets (stateManager->get_preset_folder()).isEmpty() ||
                         !stateManager->get_navigable_preset_folders().isEmpty();
    previousButton.setEnabled (canStep);
    nextButton.setEnabled (canStep);
}

//==============================================================================
void PresetHeader::loadPreviousPreset()
{
    step (-1);
}

void PresetHeader::loadNextPreset()
{
    step (1);
}

void PresetHeader::step (int direction)
{
    if (stateManager == nullptr)
        return;
    auto& sm = *stateManager;

    // A preset that does not load (a damaged file) is stepped over in the same direction, so that
    // it cannot hold the bar in place; the walk ends once every preset has been tried.
    // The folders are listed once for the whole press, and each try opens the file its entry was
    // listed from: listing or searching a folder again after every damaged file made a folder of
    // many of them cost the square of its size.
    FolderLists lists;
    const auto folders = sm.get_navigable_preset_folders();
    int attempts = 1 + (int)listOf (sm.get_preset_folder(), lists).size();
    for (const auto& folder : folders)
        attempts += (int)listOf (folder, lists).size();

    auto position = std::make_pair (sm.get_preset_folder(), sm.get_preset_display_name (false));
    for (int attempt = 0; attempt < attempts; ++attempt)
    {
        const auto candidate = neighbourOf (position.first, position.second, direction > 0, folders, lists);
        const auto& [folder, preset] = candidate;
        if (preset.name.isEmpty() || sm.load_preset (folder, preset.name, preset.file))
            break;
        position = {folder, preset.name};
    }
    updatePresetDisplay();
}

const std::vector<ListedPreset>& PresetHeader::listOf (const juce::String& folder, FolderLists& lists) const
{
    const auto found = lists.find (folder);
    if (found != lists.end())
        return found->second;
    return lists.emplace (folder, stateManager->list_preset_files (folder)).first->second;
}

std::pair<juce::String, ListedPreset> PresetHeader::neighbourOf (const juce::String& currentFolder,
                                                                 const juce::String& name, bool forward,
                                                                 const juce::StringArray& folders,
                                                                 FolderLists& lists) const
{
    const auto endOf = [forward] (const juce::String& inFolder, const std::vector<ListedPreset>& presets)
    {
        return presets.empty() ? std::pair<juce::String, ListedPreset>()
                               : std::make_pair (inFolder, forward ? presets.front() : presets.back());
    };

    // The empty path is the User folder's other name: it steps within "User" like that path.
    const auto folder = currentFolder.isEmpty() ? juce::String ("User") : currentFolder;
    const auto& list = listOf (folder, lists);
    const int n = folders.size();
    const int j = indexOfName (folders, folder);

    // A folder outside the stepping order, or an empty one (a fresh instance's "Factory" when no
    // factory presets are installed), enters the order at its start going forward and at its end
    // going back, so the arrows reach presets saved anywhere.
    if (list.empty() || j < 0)
    {
        if (n == 0)
            return {};
        const auto& entry = folders[forward ? 0 : n - 1];
        return endOf (entry, listOf (entry, lists));
    }

    const int count = (int)list.size();
    const int i = indexOfName (list, name);
    if (i < 0)
        return endOf (folder, list);
    if (forward ? i + 1 < count : i > 0)
        return {folder, list[(size_t)(i + (forward ? 1 : -1))]};

    // At an end of the folder: on to the neighbouring folder that holds presets, wrapping around.
    if (n <= 1)
        return endOf (folder, list);

    const auto& nextFolder = folders[(j + (forward ? 1 : n - 1)) % n];
    return endOf (nextFolder, listOf (nextFolder, lists));
}

void PresetHeader::initPreset()
{
    if (stateManager != nullptr)
        PresetActions::initPreset (*stateManager);
    updatePresetDisplay();
}

//==============================================================================
void PresetHeader::toggleBrowser()
{
    if (browserVisible)
        hidePresetBrowser();
    else
        showPresetBrowser();
}

void PresetHeader::showPresetBrowser()
{
    if (stateManager == nullptr)
        return;

    stateManager->rescan_presets();
    browser = std::make_unique<PresetBrowser> (stateManager);
    browser->onPresetSelected = [this] (const juce::String& folder, const juce::String& name)
    {
        // The chosen row's own file: the name alone may stand for another file of the folder.
        stateManager->load_preset (folder, name,
                                   browser != nullptr ? browser->fileOfPreset (browser->getSelectedPreset())
                                                      : juce::File());
        updatePresetDisplay();
    };
    browser->onOpenFolder = [this] { LinkLauncher::revealFolder (stateManager->presets_root); };
    browser->onClose = [this] { hidePresetBrowser(); };

    if (auto* parent = getParentComponent())
    {
        parent->addAndMakeVisible (*browser);
        browser->setBounds (overlayBounds);
        browser->toFront (true);
        browser->setWantsKeyboardFocus (true);
        browser->grabKeyboardFocus();
    }
    browserVisible = true;
}

void PresetHeader::hidePresetBrowser()
{
    closeOverlay (browser, browserVisible);
}

void PresetHeader::showSavePresetModal()
{
    if (stateManager == nullptr || saveDialogVisible)
        return;

    hidePresetBrowser();
    saveDialog = std::make_unique<SavePresetModal> (stateManager);
    auto& nameEditor = saveDialog->getNameEditor();
    // Set quietly and validated here: a queued change message would run after the owner's own
    // checks and could wipe a later status.
    nameEditor.setText (stateManager->get_preset_display_name (false), false);
    nameEditor.moveCaretToEnd();
    saveDialog->validateName();
    saveDialog->getCreatorEditor().setText (PresetActions::readLastCreator (stateManager->presets_root),
                                            false);

    saveDialog->onExists = [this] (const juce::String& name) { return presetExists (name); };
    saveDialog->validateName();
    saveDialog->onSave = [this] (const PresetMetadata& metadata) { return savePresetFile (metadata); };
    saveDialog->onClose = [this] { hideSavePresetModal(); };

    if (auto* parent = getParentComponent())
    {
        parent->addAndMakeVisible (*saveDialog);
        saveDialog->setBounds (overlayBounds);
        saveDialog->toFront (true);
        if (nameEditor.isShowing())
            nameEditor.grabKeyboardFocus();
    }
    saveDialogVisible = true;
}

void PresetHeader::hideSavePresetModal()
{
    closeOverlay (saveDialog, saveDialogVisible);
}

bool PresetHeader::presetExists (const juce::String& name) const
{
    if (stateManager == nullptr)
        return false;
    const auto file = stateManager->get_user_preset_file (name);
    return file != juce::File() && file.existsAsFile();
}

bool PresetHeader::savePresetFile (const PresetMetadata& metadata)
{
    if (stateManager == nullptr)
        return false;
    const bool saved = PresetActions::savePreset (*stateManager, metadata);
    if (saved)
        hideSavePresetModal();
    updatePresetDisplay();
    return saved;
}

void PresetHeader::applyOverlayBounds()
{
    for (juce::Component* overlay : {(juce::Component*)(browserVisible ? browser.get() : nullptr),
                                     (juce::Component*)(saveDialogVisible ? saveDialog.get() : nullptr)})
        if (overlay != nullptr && overlay->getParentComponent() != nullptr)
        {
            overlay->setBounds (overlayBounds);
            overlay->toFront (false);
        }
}

//==============================================================================
void PresetHeader::TooltipRelay::mouseEnter (const juce::MouseEvent& e)
{
    auto* button = dynamic_cast<juce::Button*> (e.eventComponent);
    if (button != nullptr && button->getTooltip().isNotEmpty())
        PopUpTooltip::showFor (*button, button->getTooltip(), {button->getWidth() / 2, button->getHeight()},
                               PopUpTooltip::kDescriptionDelayMs);
}

void PresetHeader::TooltipRelay::mouseExit (const juce::MouseEvent& e)
{
    if (e.eventComponent != nullptr)
        PopUpTooltip::hideFor (*e.eventComponent);
}

void PresetHeader::TooltipRelay::mouseDown (const juce::MouseEvent& e)
{
    mouseExit (e);
}
