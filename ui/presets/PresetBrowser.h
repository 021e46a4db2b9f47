#pragma once

#include "state/PresetMetadata.h"
#include "ui/controls/PopUpTooltip.h"
#include "ui/presets/PresetLooks.h"
#include "ui/presets/TagFilterPopup.h"

#include <functional>
#include <map>
#include <memory>
#include <set>
#include <vector>

class StateManager;

/** The overlay that lists the preset folders (with a Favorites view), the presets of the selected
    folder with a favourite heart each, and the details of the preset under the mouse. A click or
    Up/Down loads a preset at once through `onPresetSelected`; the browser stays open. */
class PresetBrowser : public juce::Component
{
public:
    /** One folder row. */
    struct FolderEntry
    {
        juce::String path; ///< relative to the presets root ("Factory/Drums"), or kFavoritesPath
        juce::String name;
        int depth = 0;
        bool hasChildren = false;
    };

    /** The path of the Favorites row. */
    static constexpr const char* kFavoritesPath = "__favorites__";

    /** Where the panes and rows lie for a browser of W × H. */
    struct Geometry
    {
        explicit Geometry (int width, int height);
        int w, h;
        int folderWidth, folderHeight;    ///< L and FH
        int presetWidth, presetHeight;    ///< M and PH
        int detailsX, detailsWidth;       ///< L + M + 8 and DW
        int folderRowsFit, presetRowsFit; ///< rows that fit in each list
        static constexpr int paneTop = 38, listTop = 58, rowHeight = 24, heartWidth = 32;
    };

    /** Lists the folders and selects the current preset's folder and row. */
    explicit PresetBrowser (StateManager* manager);
    ~PresetBrowser() override;

    std::function<void (const juce::String& folder, const juce::String& name)> onPresetSelected;
    std::function<void()> onClose;
    std::function<void()> onOpenFolder;

    void mouseMove (const juce::MouseEvent& e) override;
    void mouseExit (const juce::MouseEvent& e) override;
    void mouseDown (const juce::MouseEvent& e) override;
    void mouseWheelMove (const juce::MouseEvent& e, const juce::MouseWheelDetails& wheel) override;
    void paint (juce::Graphics& g) override;
    bool keyPressed (const juce::KeyPress& key) override;
    void resized() override;

    /** Selects a shown folder row (a folder with sub-folders also opens or closes). */
    void selectFolder (int row);
    /** Selects a shown preset row and loads it. */
    void selectPreset (int row);
    /** Filters the selected folder's presets by the active tags, keeping the selected preset. */
    void applyTagFilter();
    /** Makes `tags` the filter (what the popup's "Done" and "Clear" hand over) and updates the list. */
    void setActiveTags (const juce::StringArray& tags);
    /** Shows the details of a shown preset row (nothing for a row outside the list). */
    void loadPresetDetails (int row);
    /** Opens the tag filter popup, or closes it when open. */
    void showFilterPopup();
    /** The folder a shown preset row was listed from; empty outside the list. */
    juce::String folderOfPreset (int row) const;
    /** The file a shown preset row was listed from; empty outside the list and for a favourite its
        folder no longer lists (then only the favourite's name is known). */
    juce::File fileOfPreset (int row) const;

    //==============================================================================
    // What the browser shows, for the bar, the tests and the snapshot tool.
    const std::vector<FolderEntry>& getFolders() const noexcept { return folders; }
    const std::vector<FolderEntry*>& getVisibleFolders() const noexcept { return visibleFolders; }
    const juce::StringArray& getPresetNames() const noexcept { return presetNames; }
    const juce::StringArray& getFilteredNames() const noexcept { return filteredNames; }
    int getSelectedFolder() const noexcept { return selectedFolder; }
    int getSelectedPreset() const noexcept { return selectedPreset; }
    int getFolderScroll() const noexcept { return folderScroll; }
    int getPresetScroll() const noexcept { return presetScroll; }
    const juce::StringArray& getActiveTags() const noexcept { return activeTags; }
    const PresetMetadata& getDetails() const noexcept { return details; }
    TagFilterPopup* getFilterPopup() const noexcept { return filterPopup.get(); }
    juce::TextButton& getFilterButton() noexcept { return filterButton; }
    juce::TextButton& getOpenFolderButton() noexcept { return openFolderButton; }
    juce::TextButton& getCloseButton() noexcept { return closeButton; }
    /** The shown row of a folder path, or -1. */
    int visibleRowOf (const juce::String& path) const;

private:
    enum class Area
    {
        none,
        folders,
        presets
    };
    struct Hit
    {
        Area area = Area::none;
        int row = -1;
        bool heart = false;
    };

    void populateFolders();
    void rebuildVisibleFolders();
    void selectInitialPreset();
    void closeFilterPopup();
    void clampScrollPositions();
    Hit areaAt (juce::Point<int> p) const;
    bool isFavouritesSelected() const;
    /** Puts the favourites into the preset list, by name ignoring case, each with the file its
        folder lists under that name. */
    void listFavourites();
    /** Explains at `at` why a heart did not change; hidden again by `hideHeartTip`. */
    void showHeartTip (const juce::String& text, juce::Point<int> at, int delayMs);
    void hideHeartTip();
    /** The metadata of one preset, read once per opening of the browser. */
    const PresetMetadata& metadataOf (const juce::String& folder, const juce::String& name,
                                      const juce::File& file);

    void paintFolders (juce::Graphics& g, const Geometry& geo);
    void paintPresets (juce::Graphics& g, const Geometry& geo);
    void paintDetails (juce::Graphics& g, const Geometry& geo);

    StateManager* stateManager;
    PresetBrowserLookAndFeel lookAndFeel;
    std::vector<FolderEntry> folders;
    std::vector<FolderEntry*> visibleFolders;
    std::set<juce::String> expandedPaths;
    juce::StringArray presetNames, presetFolders;     ///< the selected folder's presets and their folders
    juce::Array<juce::File> presetFiles;              ///< ... and the file each was listed from
    juce::StringArray filteredNames, filteredFolders; ///< the rows shown and the folder of each
    juce::Array<juce::File> filteredFiles;            ///< ... and the file of each
    int selectedFolder = 0, selectedPreset = -1;
    int hoveredFolder = -1, hoveredPreset = -1, hoveredHeart = -1;
    int folderScroll = 0, presetScroll = 0;
    float wheelAccumulator = 0.0f;
    juce::StringArray activeTags;
    juce::TextButton filterButton{"Filter By Tag"};
    std::unique_ptr<TagFilterPopup> filterPopup;
    PresetMetadata details;
    juce::TextButton openFolderButton{"Open Folder"};
    juce::TextButton closeButton{"X"};
    std::map<juce::String, PresetMetadata> metadataCache;
    juce::Component::SafePointer<PopUpTooltip> heartTip; ///< the tooltip while it explains a heart

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (PresetBrowser)
};
