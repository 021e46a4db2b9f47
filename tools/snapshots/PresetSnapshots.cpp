/*
 * Writes a folder tree of presets under the state manager's preset root and marks three
 * favourites. It then opens the editor and drives the preset bar, the browser, the tag filter
 * popup, heart clicks and the save dialog through direct calls and hand-built mouse events,
 * capturing each state. Later steps depend on the folder, tag filter and hover that earlier steps
 * left behind. The settings.xml contents and favorite_keys are saved before one error case and
 * restored after it.
 */
#include "PresetSnapshots.h"

#include "plugin/PluginProcessor.h"
#include "support/MessagePump.h"
#include "ui/editor/PluginEditor.h"
#include "ui/presets/PresetFiles.h"
#include "ui/presets/PresetHeader.h"

namespace
{
/** A library a producer might have: factory folders, an artist pack, user presets. */
void writeLibrary (const juce::File& root)
{
    // Preset paths are relative to root, and the folder part decides where the browser lists each
    // preset. Tags are given as one comma-separated string.
    writePreset (root, "Factory/Basic Split", "Halvorn", "Hard hits to A, tails to the reverb in C.",
                 "Clean,Drums");
    writePreset (root, "Factory/Crushed Room", "Halvorn",
                 "Bitcrushed transients over a dark room reverb; soft hits stay dry so the groove breathes.",
                 "Dark,Lo-Fi,Drums,Aggressive,Industrial");
    writePreset (root, "Factory/Glass Shimmer", "Halvorn", "Pitched shimmer on the soft lane.",
                 "Bright,Airy");
    // An empty description is passed here and at several presets below.
    writePreset (root, "Factory/Tape Stutter", "Halvorn", {}, "Glitchy,Rhythmic");
    for (const auto* name : {"808 Punch", "Break Chopper", "Ghost Notes", "Snare Bloom", "Tight Hats"})
        writePreset (root, juce::String ("Factory/Drums/") + name, "Halvorn", "For drum loops.",
                     "Drums,Punchy");
    writePreset (root, "Factory/FX/Risers Everywhere", "Halvorn", {}, "Riser,Transition");
    // Vocals is created with no presets, for the empty-folder picture.
    root.getChildFile ("Factory/Vocals").createDirectory();
    writePreset (root, "Artist Packs/Mira Sol/Night Drive", "Mira Sol", "Delay throws on every snare.",
                 "Dark,Electronic");
    writePreset (root, "User/My Groove Glue", "Me", {}, "Warm");
    // This preset is written from its path alone.
    writePreset (root, "User/Live/Stage Safe");
}
} // namespace

void addPresetSnapshots (SnapshotWriter& out)
{
    PluginProcessor processor;
    auto& sm = *processor.stateManager;
    writeLibrary (sm.presets_root);
    sm.set_favorite ("Factory", "Crushed Room", true);
    sm.set_favorite ("Factory/Drums", "Ghost Notes", true);
    sm.set_favorite ("Artist Packs/Mira Sol", "Night Drive", true);

    std::unique_ptr<juce::AudioProcessorEditor> window (processor.createEditorIfNeeded());
    auto& editor = *static_cast<AudioPluginAudioProcessorEditor*> (window.get());
    auto& bar = *editor.getPresetHeader();

    // The bar: a long name with the modified mark, at the editor's size.
    sm.load_preset ("Factory", "Crushed Room");
    sm.set_preset_name ("Crushed Room With A Very Long Name Indeed");
    sm.set_parameter_value (pidx::laneSend (1, 0), 1.0f);
    editor.runPendingUiUpdates();
    out.add ("presets/bar_long_name_modified", bar, 6);
    // Ghost Notes is loaded so the browser opens on Factory/Drums.
    sm.load_preset ("Factory/Drums", "Ghost Notes");
    editor.runPendingUiUpdates();
    out.add ("presets/bar", bar, 6);

    // The browser: opened on the current preset (Factory/Drums), a hovered row with its details.
    bar.showPresetBrowser();
    auto& browser = *bar.getBrowser();
    // Row 0 is centred at y 70 and each row adds 24, so row 2 is at y 118, all at x 200.
    const auto rowCentre = [] (int row)
    { return juce::Point<float> (200.0f, 58.0f + 24.0f * (float)row + 12.0f); };
    // The move is sent with no modifiers and a click count of 0.
    const auto hover = [&browser] (juce::Point<float> p)
    {
        const auto now = juce::Time::getCurrentTime();
        browser.mouseMove (juce::MouseEvent (juce::Desktop::getInstance().getMainMouseSource(), p, {},
                                             juce::MouseInputSource::defaultPressure, 0.0f, 0.0f, 0.0f, 0.0f,
                                             &browser, &browser, now, p, now, 0, false));
    };
    out.add ("presets/browser_opened", browser, 6);
    browser.selectFolder (browser.visibleRowOf ("Factory"));
    browser.selectFolder (browser.visibleRowOf ("Factory"));
    hover (rowCentre (1));
    out.add ("presets/browser_hover_details", browser, 6);
    out.add ("editor/window_preset_browser", editor, 0);

    browser.selectFolder (browser.visibleRowOf (PresetBrowser::kFavoritesPath));
    // The 135-pixel shift is the same offset clickHeart uses to reach the heart.
    hover (rowCentre (2) + juce::Point<float> (135.0f, 0.0f));
    out.add ("presets/browser_favorites", browser, 6);

    browser.selectFolder (browser.visibleRowOf ("Factory/Vocals"));
    // This point is used again below to move the hover to an empty part of the browser.
    hover ({450.0f, 200.0f});
    out.add ("presets/browser_empty_folder", browser, 6);

    // The tag filter popup over the browser, then the filtered list.
    browser.selectFolder (browser.visibleRowOf ("Factory"));
    browser.showFilterPopup();
    auto& popup = *browser.getFilterPopup();
    const auto& words = PresetTags::vocabulary();
    // Tags are toggled without notification, so nothing reacts until onApply is called below.
    for (const auto* word : {"Dark", "Drums"})
        popup.getTagButton (words.indexOf (word)).setToggleState (true, juce::dontSendNotification);
    out.add ("presets/tag_popup", popup, 6);
    out.add ("presets/browser_tag_popup_open", browser, 6);
    out.add ("editor/window_tag_popup", editor, 0);
    // Scrolling by the full content height brings the last tags into view.
    popup.getTagArea().setViewPosition (0, popup.getTagArea().getContentHeight());
    out.add ("presets/tag_popup_scrolled", popup, 6);
    // The selected tags are applied only if a handler is set.
    if (popup.onApply)
        popup.onApply (popup.collectSelectedTags());
    browser.showFilterPopup(); // a second click on the filter button closes the popup
    hover (rowCentre (0));
    out.add ("presets/browser_filtered", browser, 6);

    // Hearts that cannot change say why: a name holding "|" (a file copied in), then a settings.xml
    // whose favourites would be written back larger than it may be read.
    const auto clickHeart = [&browser, &rowCentre, &hover] (const juce::String& name)
    {
        const auto p =
            rowCentre (browser.getFilteredNames().indexOf (name)) + juce::Point<float> (135.0f, 0.0f);
        hover (p);
        const auto now = juce::Time::getCurrentTime();
        browser.mouseDown (juce::MouseEvent (juce::Desktop::getInstance().getMainMouseSource(), p,
                                             juce::ModifierKeys::leftButtonModifier,
                                             juce::MouseInputSource::defaultPressure, 0.0f, 0.0f, 0.0f, 0.0f,
                                             &browser, &browser, now, p, now, 1, false));
    };
    // The preset named with "|" is written into User. Clearing the tag filter makes sure it is
    // listed.
    writePreset (sm.presets_root, "User/Kick|Snare", "Me");
    browser.setActiveTags ({});
    browser.selectFolder (browser.visibleRowOf ("User"));
    clickHeart ("Kick|Snare");
    out.add ("editor/window_heart_name_with_bar", editor, 0);
    const auto settings = sm.presets_root.getChildFile ("settings.xml");
    // The settings file and the favourite keys are kept so both can be put back after this case.
    const auto keptSettings = settings.loadFileAsString();
    // The favourites attribute is filled with 300000 ">" characters.
    settings.replaceWithText ("<Settings favorites=\"User/" + juce::String::repeatedString (">", 300000) +
                              "\"/>");
    const auto keptFavourites = sm.favorite_keys;
    clickHeart ("My Groove Glue");
    out.add ("editor/window_heart_too_many_favorites", editor, 0);
    settings.replaceWithText (keptSettings);
    sm.favorite_keys = keptFavourites;
    hover ({450.0f, 200.0f});

    // The save dialog: a long name, a creator, a description, tags; then a refused name and a failed save.
    bar.showSavePresetModal();
    auto& dialog = *bar.getSaveDialog();
    dialog.getNameEditor().setText ("Crushed Room: Extra Long Name For The Big Room Version", false);
    // setText is called with notification off, so the name is checked by hand after each change.
    dialog.validateName();
    dialog.getCreatorEditor().setText ("Mira Sol", false);
    dialog.getDescriptionEditor().setText ("Bitcrushed transients over a dark room; soft hits stay dry.",
                                           false);
    for (const auto* word : {"Dark", "Lo-Fi", "Drums", "Industrial", "Full Mix"})
        dialog.getTagButton (words.indexOf (word)).setToggleState (true, juce::dontSendNotification);
    out.add ("presets/save_dialog", dialog, 6);
    out.add ("editor/window_save_dialog", editor, 0);

    // The tag area is scrolled to its end before the refused-name capture.
    dialog.getTagArea().setViewPosition (0, dialog.getTagArea().getContentHeight());
    dialog.getNameEditor().setText (".hidden", false);
    dialog.validateName();
    out.add ("presets/save_dialog_refused_name", dialog, 6);

    // A directory named Blocked.vortell in the user folder sits at that name, so the save of
    // "Blocked" below ends in the error picture.
    sm.user_presets_folder.getChildFile ("Blocked.vortell").createDirectory();
    dialog.getNameEditor().setText ("Blocked", false);
    dialog.validateName();
    dialog.savePreset();
    out.add ("presets/save_dialog_error", dialog, 6);
    // The dialog is closed before the editor is destroyed.
    bar.hideSavePresetModal();

    window.reset();
    pumpMessages (20); // the overlays closed above go once their posted release has run
}
