/*
 * Implements the preset browser overlay. PresetFolders::walk fills a flat folder list, and
 * visibleFolders points at those rows whose ancestors are all in expandedPaths. Selecting a folder
 * fills the index-aligned presetNames, presetFolders and presetFiles arrays, either from the
 * folder listing or from the favourites. applyTagFilter copies those arrays into the filtered
 * ones, which every preset row index in hit-testing, selection and details refers to. Metadata is
 * read through a per-browser cache keyed by folder and name. Mouse, wheel and key handlers turn
 * positions into these row indices through Geometry and areaAt.
 */
#include "ui/presets/PresetBrowser.h"

#include "state/PresetFolders.h"
#include "state/PresetNames.h"
#include "state/StateManager.h"
#include "ui/controls/KeyboardFocus.h"
#include "ui/presets/ReleaseLater.h"

#include <algorithm>

namespace
{
/** The rows of a list at `y`, or -1 above the first row. */
int rowAt (int y, int scroll)
{
    // Rows count from listTop in rowHeight steps, offset by the scroll. For example, y = 106 with
    // scroll 3 gives (106 - 58) / 24 + 3 = 5.
    return y >= PresetBrowser::Geometry::listTop
               ? (y - PresetBrowser::Geometry::listTop) / PresetBrowser::Geometry::rowHeight + scroll
               : -1;
}

const char* const kNameWithBarTip = "Names with \"|\" cannot be favorites";
const char* const kTooManyFavouritesTip = "Too many favorites to save";
} // namespace

PresetBrowser::Geometry::Geometry (int width, int height) : w (width), h (height)
{
    // The folder pane takes a quarter of the width. An 800 × 500 browser gets folderWidth 200,
    // presetWidth min(600, 320) = 320, detailsX 528 and detailsWidth 280 - 16 = 264.
    folderWidth = juce::jmin (w, (int)(0.25f * (float)w));
    folderHeight = juce::jmax (h - 84, 0);
    presetWidth = juce::jmax (juce::jmin (w - folderWidth, (int)(0.4f * (float)w)), 0);
    presetHeight = juce::jmax (h - 52, 0);
    detailsX = folderWidth + presetWidth + 8;
    // The jmax keeps detailsWidth at zero or above when the two panes fill the width.
    detailsWidth = juce::jmax (w - folderWidth - presetWidth, 16) - 16;
    // Twenty pixels of each pane hold no rows. In the 800 × 500 example, (416 - 20) / 24 = 16
    // folder rows and (448 - 20) / 24 = 17 preset rows fit.
    folderRowsFit = juce::jmax (folderHeight - 20, 0) / rowHeight;
    presetRowsFit = juce::jmax (presetHeight - 20, 0) / rowHeight;
}

PresetBrowser::PresetBrowser (StateManager* manager) : stateManager (manager)
{
    // The look-and-feel is a member, so the destructor must clear it with setLookAndFeel (nullptr)
    // before the member is destroyed.
    setLookAndFeel (&lookAndFeel);

    openFolderButton.onClick = [this]
    {
        if (onOpenFolder)
            onOpenFolder();
    };
    closeButton.onClick = [this]
    {
        // The callback is copied before the call, so it stays valid while it runs even if it
        // reassigns onClose.
        if (const auto close = onClose)
            close();
    };
    filterButton.onClick = [this] { showFilterPopup(); };
    for (auto* button : {&openFolderButton, &closeButton, &filterButton})
    {
        button->setMouseCursor (juce::MouseCursor::PointingHandCursor);
        button->setWantsKeyboardFocus (false);
        addAndMakeVisible (button);
    }

    // The folders must be listed first, because selectInitialPreset returns early on an empty
    // visible list.
    populateFolders();
    selectInitialPreset();
}

PresetBrowser::~PresetBrowser()
{
    hideHeartTip();
    if (filterPopup != nullptr)
        removeChildComponent (filterPopup.get());
    filterPopup.reset();
    setLookAndFeel (nullptr);
}

//==============================================================================
void PresetBrowser::populateFolders()
{
    folders.clear();
    if (stateManager != nullptr)
    {
        const auto walk = PresetFolders::walk (stateManager->presets_root, stateManager->preset_extension);
        const auto addGroup = [this, &walk] (int group)
        {
            for (const auto& entry : walk)
                if (PresetFolders::browserGroupOf (entry.path) == group)
                    folders.push_back ({entry.path, entry.name, entry.depth, entry.hasChildren});
        };
        // Groups 0 and 1 come first, then the Favorites row, then group 2, each group in walk
        // order.
        addGroup (0);
        addGroup (1);
        folders.push_back ({kFavoritesPath, "Favorites", 0, false});
        addGroup (2);
    }
    else
    {
        folders.push_back ({kFavoritesPath, "Favorites", 0, false});
    }
    // visibleFolders holds pointers into folders, so it must be rebuilt after every change to
    // folders.
    rebuildVisibleFolders();
}

void PresetBrowser::rebuildVisibleFolders()
{
    visibleFolders.clear();
    for (auto& entry : folders)
    {
        bool shown = true;
        // This walks up the path one segment at a time, so a row is shown only if every ancestor
        // is expanded. For example, "Factory/Drums/Kicks" needs both "Factory/Drums" and
        // "Factory".
        for (auto path = entry.path; shown && path.containsChar ('/');)
        {
            path = path.upToLastOccurrenceOf ("/", false, false);
            shown = expandedPaths.count (path) > 0;
        }
        // Top-level rows are shown whatever expandedPaths holds.
        if (entry.depth == 0 || shown)
            visibleFolders.push_back (&entry);
    }
}

int PresetBrowser::visibleRowOf (const juce::String& path) const
{
    for (size_t i = 0; i < visibleFolders.size(); ++i)
        if (visibleFolders[i]->path == path)
            return (int)i;
    return -1;
}

void PresetBrowser::selectInitialPreset()
{
    if (stateManager == nullptr || visibleFolders.empty())
        return;

    const auto name = stateManager->get_preset_display_name (false);
    if (name.isEmpty())
    {
        // With no current preset name, the first visible row is selected.
        selectFolder (0);
        return;
    }

    // The current preset's own folder comes first: "Kick" loaded from User/Kick is found there, not
    // in a Factory folder that happens to hold a preset of the same name.
    auto current = stateManager->get_preset_folder();
    // A preset with no recorded folder is looked for in "User" first.
    if (current.isEmpty())
        current = "User";
    std::vector<const FolderEntry*> candidates;
    for (const auto& entry : folders)
        if (entry.path == current)
            candidates.push_back (&entry);
    // Every other folder follows in list order. Favorites is skipped because its path names no
    // folder.
    for (const auto& entry : folders)
        if (entry.path != current && entry.path != kFavoritesPath)
            candidates.push_back (&entry);

    // The file the current preset was read from: in its own folder the entry its list shows under
    // that name, else the file a load of the name reads (a save's own file); in another folder only
    // a file of that very name. A file the name would merely be cleaned into is another preset's
    // ("C minor" is not "C# minor").
    const auto& sm = *stateManager;
    for (const auto* entry : candidates)
    {
        juce::File file;
        if (entry->path == current)
        {
            file = PresetNames::fileListedAs (sm.list_preset_files (current), name);
            if (file == juce::File())
                file = sm.find_preset_file (current, name, {});
        }
        else
        {
            file = PresetNames::exactPresetFileIn (
                PresetNames::resolveFolder (sm.presets_root, sm.user_presets_folder, entry->path), name,
                sm.preset_extension);
        }
        // Folders without a matching file are passed over, and if none matches, the first row is
        // selected at the end.
        if (file == juce::File())
            continue;

        const auto path = entry->path;
        // Every ancestor is expanded so that visibleRowOf can find the folder's row.
        for (auto ancestor = path; ancestor.containsChar ('/');)
        {
            ancestor = ancestor.upToLastOccurrenceOf ("/", false, false);
            expandedPaths.insert (ancestor);
        }
        rebuildVisibleFolders();
        // selectFolder fills filteredFiles, which is then searched. A folder with sub-folders is
        // also toggled open by this selection.
        selectFolder (visibleRowOf (path));

        // The row is matched by the file found above, not by name.
        const auto row = filteredFiles.indexOf (file);
        if (row >= 0)
        {
            selectedPreset = row;
            loadPresetDetails (row);
        }
        return;
    }
    selectFolder (0);
}

bool PresetBrowser::isFavouritesSelected() const
{
    return juce::isPositiveAndBelow (selectedFolder, (int)visibleFolders.size()) &&
           visibleFolders[(size_t)selectedFolder]->path == kFavoritesPath;
}

//==============================================================================
void PresetBrowser::selectFolder (int row)
{
    if (!juce::isPositiveAndBelow (row, (int)visibleFolders.size()))
        return;

    const auto* entry = visibleFolders[(size_t)row];
    const auto path = entry->path;
    if (entry->hasChildren)
    {
        // A folder with sub-folders opens or closes on every selection, and its row is looked up
        // again in the rebuilt list.
        if (expandedPaths.count (path) > 0)
            expandedPaths.erase (path);
        else
            expandedPaths.insert (path);
        rebuildVisibleFolders();
        row = visibleRowOf (path);
    }

    selectedFolder = row;
    // A folder change drops the preset selection and scroll and empties both the listed and the
    // filtered arrays, so applyTagFilter below keeps no earlier selection.
    selectedPreset = -1;
    presetScroll = 0;
    presetNames.clear();
    presetFolders.clear();
    presetFiles.clear();
    filteredNames.clear();
    filteredFolders.clear();
    filteredFiles.clear();

    if (stateManager != nullptr)
    {
        if (path == kFavoritesPath)
        {
            listFavourites();
        }
        else
        {
            // Each preset records its folder and file alongside its name, keeping the three arrays
            // index-aligned.
            for (const auto& preset : stateManager->list_preset_files (path))
            {
                presetNames.add (preset.name);
                presetFolders.add (path);
                presetFiles.add (preset.file);
            }
        }
    }

    applyTagFilter();
    repaint();
}

void PresetBrowser::listFavourites()
{
    presetNames.clear();
    presetFolders.clear();
    presetFiles.clear();

    // Favourites are sorted by name ignoring case, and stable_sort keeps their stored order among
    // equal names.
    auto favourites = stateManager->get_favorites();
    std::stable_sort (favourites.begin(), favourites.end(),
                      [] (const auto& a, const auto& b)
                      { return a.second.compareIgnoreCase (b.second) < 0; });

    // Each folder is listed once, however many favourites it holds.
    std::map<juce::String, std::vector<ListedPreset>> lists;
    for (const auto& [folder, name] : favourites)
    {
        auto list = lists.find (folder);
        if (list == lists.end())
            list = lists.emplace (folder, stateManager->list_preset_files (folder)).first;
        presetNames.add (name);
        presetFolders.add (folder);
        // A name its folder no longer lists gives an empty File here, which fileOfPreset then
        // reports.
        presetFiles.add (PresetNames::fileListedAs (list->second, name));
    }
}

void PresetBrowser::applyTagFilter()
{
    // These are read before the clearing. StringArray's operator[] returns an empty string for
    // selectedPreset -1, which turns off the reselection below.
    const auto keptName = filteredNames[selectedPreset];
    const auto keptFolder = filteredFolders[selectedPreset];
    filteredNames.clear();
    filteredFolders.clear();
    filteredFiles.clear();

    if (activeTags.isEmpty())
    {
        filteredNames = presetNames;
        filteredFolders = presetFolders;
        filteredFiles = presetFiles;
    }
    else if (stateManager != nullptr && juce::isPositiveAndBelow (selectedFolder, (int)visibleFolders.size()))
    {
        for (int i = 0; i < presetNames.size(); ++i)
        {
            const auto& tags = metadataOf (presetFolders[i], presetNames[i], presetFiles[i]).tags;
            // A preset is shown when it carries any one of the active tags, not all of them.
            const bool shown =
                std::any_of (activeTags.begin(), activeTags.end(),
                             [&tags] (const juce::String& tag) { return tags.contains (tag); });
            if (shown)
            {
                filteredNames.add (presetNames[i]);
                filteredFolders.add (presetFolders[i]);
                filteredFiles.add (presetFiles[i]);
            }
        }
    }

    // The selection follows its preset through the new list, or goes when the preset is hidden.
    selectedPreset = -1;
    // Both name and folder must match, since the Favorites view can list one name from several
    // folders. The last match wins.
    for (int i = 0; keptName.isNotEmpty() && i < filteredNames.size(); ++i)
        if (filteredNames[i] == keptName && filteredFolders[i] == keptFolder)
            selectedPreset = i;
    // The preset and heart hover indices point into the old list, so they are dropped.
    hoveredPreset = hoveredHeart = -1;
    clampScrollPositions();
}

void PresetBrowser::clampScrollPositions()
{
    const Geometry geo (getWidth(), getHeight());
    // The scroll can't pass the point where the last row sits at the bottom. For example, 20
    // folders with 16 fitting limit folderScroll to 0–4.
    folderScroll =
        juce::jlimit (0, juce::jmax ((int)visibleFolders.size() - geo.folderRowsFit, 0), folderScroll);
    presetScroll = juce::jlimit (0, juce::jmax (filteredNames.size() - geo.presetRowsFit, 0), presetScroll);
}

juce::String PresetBrowser::folderOfPreset (int row) const
{
    return filteredFolders[row];
}

juce::File PresetBrowser::fileOfPreset (int row) const
{
    return filteredFiles[row];
}

void PresetBrowser::selectPreset (int row)
{
    if (!juce::isPositiveAndBelow (row, filteredNames.size()))
        return;

    selectedPreset = row;
    // This keeps the row in view: above the top it becomes the first shown row, below the bottom
    // the last. With 17 rows fitting, row 20 from scroll 0 sets scroll 4.
    const int n = Geometry (getWidth(), getHeight()).presetRowsFit;
    if (row < presetScroll)
        presetScroll = row;
    else if (row >= presetScroll + n)
        presetScroll = juce::jmax (row - n + 1, 0);
    loadPresetDetails (row);

    if (onPresetSelected && stateManager != nullptr &&
        juce::isPositiveAndBelow (selectedFolder, (int)visibleFolders.size()))
    {
        const auto folder = folderOfPreset (row);
        // Rows with no folder are not loaded.
        if (folder.isNotEmpty())
        {
            const auto select = onPresetSelected;
            select (folder, filteredNames[row]);
        }
    }
    repaint();
}

const PresetMetadata& PresetBrowser::metadataOf (const juce::String& folder, const juce::String& name,
                                                 const juce::File& file)
{
    // The key joins folder and name with "/", so equal names in different folders are cached
    // apart.
    const auto key = folder + "/" + name;
    auto found = metadataCache.find (key);
    if (found == metadataCache.end())
        found = metadataCache.emplace (key, stateManager->load_preset_metadata (folder, name, file)).first;
    return found->second;
}

void PresetBrowser::loadPresetDetails (int row)
{
    if (juce::isPositiveAndBelow (row, filteredNames.size()) && stateManager != nullptr &&
        juce::isPositiveAndBelow (selectedFolder, (int)visibleFolders.size()))
        details = metadataOf (folderOfPreset (row), filteredNames[row], fileOfPreset (row));
    else
        details = {};
}

//==============================================================================
PresetBrowser::Hit PresetBrowser::areaAt (juce::Point<int> p) const
{
    const Geometry geo (getWidth(), getHeight());
    Hit hit;
    // A folder hit needs x inside the left pane and y within the pane's height. rowAt gives -1
    // above listTop, and that becomes no row.
    if (p.x >= 0 && p.x < geo.folderWidth && p.y >= Geometry::paneTop &&
        p.y < Geometry::paneTop + geo.folderHeight)
    {
        hit.area = Area::folders;
        const int row = rowAt (p.y, folderScroll);
        hit.row = juce::isPositiveAndBelow (row, (int)visibleFolders.size()) ? row : -1;
    }
    else if (p.x >= geo.folderWidth && p.x < geo.folderWidth + geo.presetWidth && p.y >= Geometry::paneTop &&
             p.y < Geometry::paneTop + geo.presetHeight)
    {
        hit.area = Area::presets;
        const int row = rowAt (p.y, presetScroll);
        hit.row = juce::isPositiveAndBelow (row, filteredNames.size()) ? row : -1;
        // The heart is the rightmost heartWidth pixels of the preset pane. With folderWidth 200
        // and presetWidth 320, that is x from 488 to 519.
        hit.heart = hit.row >= 0 && p.x >= geo.folderWidth + geo.presetWidth - Geometry::heartWidth;
    }
    return hit;
}

void PresetBrowser::mouseMove (const juce::MouseEvent& e)
{
    const auto hit = areaAt (e.getPosition());
    const int folder = hit.area == Area::folders ? hit.row : -1;
    const int preset = hit.area == Area::presets ? hit.row : -1;
    const int heart = hit.heart ? hit.row : -1;
    if (heart < 0)
        hideHeartTip(); // also one a click showed before any move over the heart
    // While the mouse stays on the same rows, the detail loading and repaint are skipped.
    if (folder == hoveredFolder && preset == hoveredPreset && heart == hoveredHeart)
        return;

    hoveredFolder = folder;
    hoveredPreset = preset;
    hoveredHeart = heart;
    if (hoveredPreset >= 0)
        loadPresetDetails (hoveredPreset);
    else
        details = {};
    // A heart whose preset can't be a favourite shows the reason after the usual description
    // delay, and any other hover hides it.
    if (hoveredHeart >= 0 &&
        !StateManager::can_be_favorite (folderOfPreset (hoveredHeart), filteredNames[hoveredHeart]))
        showHeartTip (kNameWithBarTip, e.getPosition(), PopUpTooltip::kDescriptionDelayMs);
    else
        hideHeartTip();
    repaint();
}

void PresetBrowser::mouseExit (const juce::MouseEvent&)
{
    hoveredFolder = hoveredPreset = hoveredHeart = -1;
    hideHeartTip();
    repaint();
}

void PresetBrowser::showHeartTip (const juce::String& text, juce::Point<int> at, int delayMs)
{
    PopUpTooltip::showFor (*this, text, at, delayMs);
    // heartTip is a SafePointer, so hideHeartTip only touches the tooltip while it still exists.
    heartTip = PopUpTooltip::find (this);
}

void PresetBrowser::hideHeartTip()
{
    if (auto* tip = heartTip.getComponent())
        tip->show ({}, {}, 0);
    heartTip = nullptr;
}

void PresetBrowser::mouseDown (const juce::MouseEvent& e)
{
    const auto hit = areaAt (e.getPosition());
    // Clicks outside any row, including the strip above listTop, do nothing.
    if (hit.row < 0)
        return;
    if (hit.area == Area::folders)
    {
        selectFolder (hit.row);
        return;
    }
    if (!hit.heart)
    {
        selectPreset (hit.row);
        return;
    }
    if (stateManager == nullptr)
        return;

    const auto folder = folderOfPreset (hit.row);
    const auto name = filteredNames[hit.row];
    if (folder.isEmpty())
        return;
    if (!StateManager::can_be_favorite (folder, name))
    {
        showHeartTip (kNameWithBarTip, e.getPosition(), 0);
        return;
    }
    const bool wasFavourite = stateManager->is_favorite (folder, name);
    // A false return counts as refused only when the favourite state really stayed the same.
    if (!stateManager->set_favorite (folder, name, !wasFavourite) &&
        stateManager->is_favorite (folder, name) == wasFavourite)
    {
        showHeartTip (kTooManyFavouritesTip, e.getPosition(), 0);
        return;
    }
    if (isFavouritesSelected() && wasFavourite)
    {
        // The row leaves the Favorites list; the selection and the scroll position stay where they
        // can (refiltering keeps the selected preset and clamps the scroll).
        listFavourites();
        applyTagFilter();
    }
    repaint();
}

void PresetBrowser::mouseWheelMove (const juce::MouseEvent& e, const juce::MouseWheelDetails& wheel)
{
    // Deltas accumulate, at 0.15 per row and at most one row per event, and the remainder carries
    // over. For example, deltaY -0.2 gives 0.2, which scrolls one row down and keeps 0.05.
    const float d = wheel.isReversed ? -wheel.deltaY : wheel.deltaY;
    wheelAccumulator -= d;
    int step = 0;
    if (wheelAccumulator >= 0.15f)
    {
        step = 1;
        wheelAccumulator -= 0.15f;
    }
    else if (wheelAccumulator <= -0.15f)
    {
        step = -1;
        wheelAccumulator += 0.15f;
    }
    else
    {
        return;
    }

    const Geometry geo (getWidth(), getHeight());
    const auto area = areaAt (e.getPosition()).area;
    // The scroll points at whichever pane is under the mouse. Outside both panes the wheel does
    // nothing, although the accumulator has already been reduced.
    int* scroll = nullptr;
    int limit = 0;
    if (area == Area::folders)
    {
        scroll = &folderScroll;
        limit = juce::jmax ((int)visibleFolders.size() - geo.folderRowsFit, 0);
    }
    else if (area == Area::presets)
    {
        scroll = &presetScroll;
        limit = juce::jmax (filteredNames.size() - geo.presetRowsFit, 0);
    }
    if (scroll == nullptr)
        return;

    const int next = juce::jlimit (0, limit, *scroll + step);
    if (next != *scroll)
    {
        *scroll = next;
        repaint();
    }
}

bool PresetBrowser::keyPressed (const juce::KeyPress& key)
{
    const auto mods = key.getModifiers();
    // With any modifier held, the key is left for other handlers.
    if (mods.isShiftDown() || mods.isCtrlDown() || mods.isAltDown() || mods.isCommandDown())
        return false;

    const int code = key.getKeyCode();
    if (code == juce::KeyPress::returnKey || code == juce::KeyPress::escapeKey)
    {
        if (const auto close = onClose)
            close();
        return true;
    }

    const int count = filteredNames.size();
    if (code == juce::KeyPress::upKey)
    {
        if (count > 0)
            selectPreset ((selectedPreset < 1 ? count : selectedPreset) - 1);
        return true;
    }
    if (code == juce::KeyPress::downKey)
    {
        if (count > 0)
            selectPreset (selectedPreset < 0 ? 0 : (selectedPreset + 1) % count);
        return true;
    }
    return false;
}

//==============================================================================
void PresetBrowser::resized()
{
    const int w = getWidth(), h = getHeight();
    closeButton.setBounds (w - 30, 6, 24, 20);

    const int n = activeTags.size();
    // The filter button widens for the count caption, such as "Filtering (3)", and shows as
    // toggled while any tag is active.
    const auto caption = n > 0 ? "Filtering (" + juce::String (n) + ")" : juce::String ("Filter By Tag");
    filterButton.setBounds (n > 0 ? juce::Rectangle<int> (w - 148, 4, 110, 24)
                                  : juce::Rectangle<int> (w - 128, 4, 90, 24));
    if (filterButton.getButtonText() != caption)
        filterButton.setButtonText (caption);
    filterButton.setToggleState (n > 0, juce::dontSendNotification);

    openFolderButton.setBounds (12, h - 32, 100, 24);

    if (filterPopup != nullptr)
    {
        const int pw = juce::jmin (w, 420) - 20;
        // The popup is centred, at most 400 pixels wide and at most 200 high.
        filterPopup->setBounds (w / 2 - pw / 2, 42, pw, juce::jmin (h - 92, 200));
    }
    // Resizing changes how many rows fit, so both scroll positions are clamped again.
    clampScrollPositions();
}

void PresetBrowser::setActiveTags (const juce::StringArray& tags)
{
    activeTags = tags;
    applyTagFilter();
    // resized refreshes the filter button's caption and bounds for the new tag count.
    resized();
    repaint();
}

void PresetBrowser::closeFilterPopup()
{
    if (filterPopup == nullptr)
        return;
    removeChildComponent (filterPopup.get());
    // The popup may be closing itself from its own button: it goes once that callback is over.
    releaseLater (std::move (filterPopup));
    if (isShowing())
        grabKeyboardFocus(); // the arrow keys reach the list again
}

void PresetBrowser::showFilterPopup()
{
    // A second press of the filter button closes the open popup.
    if (filterPopup != nullptr)
    {
        closeFilterPopup();
        return;
    }

    filterPopup = std::make_unique<TagFilterPopup> (activeTags);
    filterPopup->onApply = [this] (const juce::StringArray& tags) { setActiveTags (tags); };
    filterPopup->onClose = [this] { closeFilterPopup(); };
    addAndMakeVisible (*filterPopup);
    resized();
    KeyboardFocus::refuseInside (*filterPopup); // the browser keeps the keys, not a tag button
    filterPopup->toFront (true);
}
