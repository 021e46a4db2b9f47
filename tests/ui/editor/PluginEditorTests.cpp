#include "BinaryData.h"
#include "EditorTestSupport.h"
#include "plugin/PluginProcessor.h"
#include "support/MessagePump.h"
#include "ui/editor/PluginEditor.h"
#include "ui/eq/HeadlessWindow.h"
#include "ui/theme/ArtPreloader.h"
#include "ui/theme/KnobFrameCache.h"
#include "ui/visualizer/VisualizerSettingsPopup.h"

#include <gtest/gtest.h>

#include <functional>
#include <limits>
#include <memory>
#include <vector>

namespace
{
using Rect = juce::Rectangle<int>;

/** A processor and the window the host would get from it. */
struct EditorFixture : ::testing::Test
{
    std::unique_ptr<PluginProcessor> processor = std::make_unique<PluginProcessor>();
    StateManager& sm = *processor->stateManager;
    std::unique_ptr<juce::AudioProcessorEditor> window{processor->createEditorIfNeeded()};

    AudioPluginAudioProcessorEditor& editor()
    {
        return *dynamic_cast<AudioPluginAudioProcessorEditor*> (window.get());
    }

    ~EditorFixture() override
    {
        window.reset();
        processor.reset();
    }

    /** A change from outside the window (host automation), then the window's next tick. */
    void hostSets (ParameterIndex index, float value)
    {
        sm.set_parameter_value (index, value);
        editor().runPendingUiUpdates();
    }
};

/** Counts the repaints a component asks for while drawing it as it draws itself: off-screen no
    peer would see them. Owned by the component it is set on. */
struct RepaintCounter : juce::CachedComponentImage
{
    explicit RepaintCounter (juce::Component& c) : owner (c) { owner.setCachedComponentImage (this); }

    void paint (juce::Graphics& g) override { owner.paintEntireComponent (g, false); }
    bool invalidateAll() override
    {
        ++count;
        return true;
    }
    bool invalidate (const juce::Rectangle<int>&) override { return invalidateAll(); }
    void releaseResources() override {}

    juce::Component& owner;
    int count = 0;
};

/** Threads of this process whose name starts with `prefix` (Linux shortens names to 15 characters). */
int countThreadsNamed (const juce::String& prefix)
{
    int count = 0;
    for (const auto& entry : juce::RangedDirectoryIterator (juce::File ("/proc/self/task"), false, "*",
                                                            juce::File::findDirectories))
        if (entry.getFile().getChildFile ("comm").loadFileAsString().startsWith (prefix.substring (0, 15)))
            ++count;
    return count;
}
} // namespace

TEST_F (EditorFixture, ChildrenSitAtTheirBoundsAt1000By750)
{
    ASSERT_NE (window, nullptr);
    auto& e = editor();
    EXPECT_EQ (e.getBounds(), Rect (0, 0, 1000, 750));

    struct Case
    {
        const char* name;
        juce::Component* child;
        Rect bounds;
    };
    const Case cases[] = {
        {"logo", &e.getLogoArea(), {60, 32, 120, 38}},
        {"help", e.getHelpButton(), {41, 83, 16, 16}},
        {"undo/redo", e.getUndoRedoButtons(), {62, 83, 32, 16}},
        {"tap mode", e.getTapModeButton(), {517, 83, 65, 18}},
        {"solo 1", e.getLane (0).solo.get(), {612, 128, 26, 26}},
        {"mute 1", e.getLane (0).mute.get(), {612, 154, 26, 26}},
        {"solo 2", e.getLane (1).solo.get(), {612, 209, 26, 26}},
        {"mute 2", e.getLane (1).mute.get(), {612, 235, 26, 26}},
        {"solo 3", e.getLane (2).solo.get(), {612, 290, 26, 26}},
        {"mute 3", e.getLane (2).mute.get(), {612, 316, 26, 26}},
        {"gain 1", e.getLane (0).gain.get(), {651, 129, 52, 52}},
        {"gain 2", e.getLane (1).gain.get(), {651, 208, 52, 52}},
        {"gain 3", e.getLane (2).gain.get(), {651, 289, 52, 52}},
        {"send 1A", e.getLane (0).sends[0].get(), {718, 128, 55, 55}},
        {"send 2B", e.getLane (1).sends[1].get(), {804, 207, 55, 55}},
        {"send 3C", e.getLane (2).sends[2].get(), {890, 288, 55, 55}},
        {"help panel", &e.getHelpButton()->getPanel(), {41, 104, 541, 293}},
        {"input knob", e.getInputKnob(), {638, 462, 123, 123}},
        {"output knob", e.getOutputKnob(), {835, 462, 123, 123}},
        {"mix knob", e.getMixKnob(), {760, 554, 75, 75}},
        {"meter", e.getMeter(), {621, 650, 352, 44}},
        {"global panel", e.getGlobalControlPanel(), {617, 697, 356, 21}},
    };
    for (const auto& c : cases)
    {
        ASSERT_NE (c.child, nullptr) << c.name;
        EXPECT_EQ (c.child->getBounds(), c.bounds) << c.name;
        EXPECT_EQ (c.child->getParentComponent(), &e) << c.name;
    }
}

TEST_F (EditorFixture, SnapshotShowsTheArtAndTheMeterBed)
{
    const auto shot = window->createComponentSnapshot (window->getLocalBounds(), true, 1.0f);
    // Between the bed's edge and the meter: the bed's own fill.
    EXPECT_EQ (shot.getPixelAt (617, 660), juce::Colour (0xff0a0a0a));

    // The art, not the plain fallback fill, covers the window.
    int fallbackPixels = 0;
    for (int y = 5; y < 750; y += 37)
        for (int x = 5; x < 1000; x += 41)
            fallbackPixels += shot.getPixelAt (x, y) == juce::Colour (0xffc6c6c6) ? 1 : 0;
    EXPECT_EQ (fallbackPixels, 0);
    EXPECT_EQ (editor().getCachedBackground().getBounds(), Rect (0, 0, 1000, 750));
}

TEST_F (EditorFixture, BackgroundCacheFollowsThePhysicalScale)
{
    juce::Image target (juce::Image::ARGB, 2000, 1500, true);
    {
        juce::Graphics g (target);
        g.addTransform (juce::AffineTransform::scale (2.0f));
        editor().paint (g);
    }
    EXPECT_EQ (editor().getCachedBackground().getBounds(), Rect (0, 0, 2000, 1500));

    // A zero-sized target keeps the cache as it is.
    juce::Image tiny (juce::Image::ARGB, 1, 1, true);
    {
        juce::Graphics g (tiny);
        g.addTransform (juce::AffineTransform::scale (0.0001f));
        editor().paint (g);
    }
    EXPECT_EQ (editor().getCachedBackground().getBounds(), Rect (0, 0, 2000, 1500));
}

TEST_F (EditorFixture, PerformanceModeFromTheHostReachesTheTapButtonOnTheNextTick)
{
    auto* tap = editor().getTapModeButton();
    EXPECT_FALSE (tap->performanceOn);
    hostSets (pidx::GLOBAL_PERFORMANCE_MODE, 1.0f);
    EXPECT_TRUE (tap->performanceOn);
    hostSets (pidx::GLOBAL_PERFORMANCE_MODE, 0.0f);
    EXPECT_FALSE (tap->performanceOn);
}

TEST_F (EditorFixture, EveryPerformanceModeChangeRepaintsTheSendsSoAGateLitOneGoesDark)
{
    std::vector<RepaintCounter*> counters;
    for (int lane = 0; lane < 3; ++lane)
        for (auto& send : editor().getLane (lane).sends)
            counters.push_back (new RepaintCounter (*send));
    const auto repaintedSends = [&counters]
    {
        int n = 0;
        for (auto* counter : counters)
            n += counter->count > 0 ? 1 : 0;
        return n;
    };
    const auto resetCounts = [&counters]
    {
        for (auto* counter : counters)
            counter->count = 0;
    };
    const auto centreOf = [] (juce::Component& c)
    {
        const auto shot = c.createComponentSnapshot (c.getLocalBounds(), true, 1.0f);
        return shot.getPixelAt (shot.getWidth() / 2, shot.getHeight() / 2);
    };

    auto& send = *editor().getLane (1).sends[1]; // lane 2, slot B: gate 4
    auto& tap = *editor().getTapModeButton();
    sm.set_parameter_value (send.getParameterIndex(), 0.0f);
    const auto unlit = centreOf (send);
    processor->sendGates[4] = 1; // a held MIDI note, the same for the whole test

    // Each way round, the engine gate still held: the mode change alone must repaint, since the
    // gate mask it would otherwise wait for does not change.
    for (const bool byTapButton : {false, true})
    {
        SCOPED_TRACE (byTapButton ? "tap-mode button" : "state manager");
        for (const bool on : {true, false})
        {
            resetCounts();
            if (byTapButton)
                click (tap);
            else
                sm.set_parameter_value (pidx::GLOBAL_PERFORMANCE_MODE, on ? 1.0f : 0.0f);
            editor().runPendingUiUpdates();

            ASSERT_EQ (tap.performanceOn, on);
            EXPECT_EQ (send.isOn(), on);
            EXPECT_EQ (repaintedSends(), 9) << (on ? "on" : "off");
            if (on)
                EXPECT_NE (centreOf (send), unlit);
            else
                EXPECT_EQ (centreOf (send), unlit);
        }
    }

    // Nothing changed: nothing repainted.
    resetCounts();
    editor().runPendingUiUpdates();
    EXPECT_EQ (repaintedSends(), 0);
}

TEST_F (EditorFixture, ANonFinitePerformanceModeReadsAsOffForTheTapButtonAndTheSends)
{
    constexpr auto mode = pidx::GLOBAL_PERFORMANCE_MODE;
    auto& tap = *editor().getTapModeButton();
    auto& send = *editor().getLane (1).sends[1];
    processor->sendGates[4] = 1;
    editor().runPendingUiUpdates();

    for (const float wild : {std::numeric_limits<float>::quiet_NaN(), std::numeric_limits<float>::infinity(),
                             -std::numeric_limits<float>::infinity()})
    {
        SCOPED_TRACE (wild);
        sm.param_values[mode]->store (wild);
        sm.dirty_flags[mode] = true;
        sm.changed_flag = true;
        editor().runPendingUiUpdates();
        EXPECT_FALSE (tap.performanceOn);
        EXPECT_EQ (tap.getCaption(), "LATCH MODE");
        EXPECT_FALSE (send.isOn());
    }
}

TEST_F (EditorFixture, SlotParametersAreWatchedWhileTheWindowIsOpen)
{
    const auto registered = [this] (ParameterIndex index)
    {
        const std::shared_lock<std::shared_mutex> lock (sm.registry_mutex);
        return sm.component_registry[index].count (window.get()) == 1;
    };
    for (ParameterIndex index : {197u, 249u, 301u, 198u, 250u, 302u, 201u, 253u, 305u})
        EXPECT_TRUE (registered (index)) << index;

    // A type change and a wild type value run through the callbacks without harm.
    hostSets (pidx::slot (1, pidx::FX_EFFECT), 3.0f);
    sm.param_values[pidx::slot (1, pidx::FX_EFFECT)]->store (std::numeric_limits<float>::quiet_NaN());
    sm.set_parameter_value (pidx::slot (1, pidx::FX_SYNC), 1.0f);
    editor().runPendingUiUpdates();

    window.reset();
    for (ParameterIndex index : {197u, 249u, 301u, 198u, 250u, 302u, 201u, 253u, 305u})
        EXPECT_FALSE (registered (index)) << index;
}

TEST_F (EditorFixture, BypassFromTheHostBlinksTheButtonOnTheNextTick)
{
    auto& bypass = editor().getGlobalControlPanel()->getBypassButton();
    EXPECT_FALSE (bypass.isBlinking());
    hostSets (pidx::GLOBAL_BYPASS, 1.0f);
    EXPECT_TRUE (bypass.isBlinking());
    hostSets (pidx::GLOBAL_BYPASS, 0.0f);
    EXPECT_FALSE (bypass.isBlinking());
    EXPECT_TRUE (bypass.isBrightPhase());
}

TEST_F (EditorFixture, AReceivedNewerVersionShowsTheNotice)
{
    auto* help = editor().getHelpButton();
    sm.update_checker->handleReceivedVersion ("1.1.0");
    editor().runPendingUiUpdates();
    EXPECT_FALSE (help->isUpdateAvailable());
    EXPECT_FALSE (help->getPanel().getUpdateButton().isVisible());

    sm.update_checker->handleReceivedVersion ("1.2.0");
    editor().runPendingUiUpdates();
    EXPECT_TRUE (help->isUpdateAvailable());
    EXPECT_EQ (help->getPanel().getUpdateButton().getButtonText(), "Update available: v1.2.0");

    // A window opened later shows the stored version at once.
    window.reset();
    window.reset (processor->createEditorIfNeeded());
    EXPECT_TRUE (editor().getHelpButton()->isUpdateAvailable());
}

TEST_F (EditorFixture, UndoButtonStepsBackThroughKnobEdits)
{
    sm.undo_manager.clearUndoHistory();
    auto* knob = editor().getInputKnob();
    const float start = sm.param_values[pidx::GLOBAL_INPUT_GAIN]->load();
    std::vector<float> seen{start};
    for (int i = 0; i < 3; ++i)
    {
        const auto down = mouseEventOn (*knob);
        knob->mouseDown (down);
        const auto drag = down.withNewPosition (down.position + juce::Point<float> (0.0f, -10.0f));
        knob->mouseDrag (drag);
        knob->mouseUp (drag);
        sm.apvts->copyState(); // the value tree state's own timer would do this between gestures
        seen.push_back (sm.param_values[pidx::GLOBAL_INPUT_GAIN]->load());
        ASSERT_NE (seen.back(), seen[seen.size() - 2]);
    }

    auto& undo = editor().getUndoRedoButtons()->getUndoButton();
    for (int i = 3; i > 0; --i)
    {
        click (undo);
        EXPECT_EQ (sm.param_values[pidx::GLOBAL_INPUT_GAIN]->load(), seen[(size_t)i - 1]) << i;
    }
}

TEST_F (EditorFixture, OpenCloseCyclesKeepOnePrerenderThreadAndRenewTheFolderWatch)
{
    window.reset();
    for (int cycle = 0; cycle < 10; ++cycle)
    {
        sm.user_presets_folder.deleteRecursively();
        window.reset (processor->createEditorIfNeeded());
        EXPECT_NE (sm.watcher, nullptr) << cycle;
        EXPECT_GE (sm.watch_id, 0) << cycle;
        EXPECT_TRUE (sm.user_presets_folder.isDirectory()) << cycle;
        // One thread for the process, whichever window started it; it ends once every frame is drawn.
        EXPECT_TRUE (KnobFrameCache::hasPrerenderer()) << cycle;
        EXPECT_LE (countThreadsNamed ("KnobFramePrerender"), 1) << cycle;
        window.reset();
        EXPECT_EQ (sm.watcher, nullptr) << cycle;
    }
}

TEST_F (EditorFixture, AWindowOpenedAgainSoonReusesTheDecodedArt)
{
    window.reset();
    // JUCE's image cache keys an image decoded from memory by the address of its data.
    for (const void* art :
         {static_cast<const void*> (BinaryData::bg_png), static_cast<const void*> (BinaryData::undoredo_png)})
        EXPECT_TRUE (
            juce::ImageCache::getFromHashCode ((juce::int64) (juce::pointer_sized_int)art).isValid());
}

TEST (EditorArt, TheHostsCreationOfTheProcessorDecodesTheArtAheadOfTheWindow)
{
    juce::ImageCache::releaseUnusedImages();
    const ArtPreloader::Source art[] = {ArtPreloader::knobStrip(), ArtPreloader::backgroundArt(),
                                        ArtPreloader::undoRedoArt()};
    std::unique_ptr<juce::AudioProcessor> processor (createPluginFilter());
    for (const auto& source : art)
        EXPECT_TRUE (ArtPreloader::isHeld (source)) << source.size;

    // The window takes all three and holds the knob strip for every later window.
    std::unique_ptr<juce::AudioProcessorEditor> window (processor->createEditorIfNeeded());
    for (const auto& source : art)
        EXPECT_FALSE (ArtPreloader::isHeld (source)) << source.size;
    EXPECT_TRUE (KnobFrameCache::isStripLoaded());
    window.reset();
    processor.reset();
}

TEST_F (EditorFixture, ClosingWhileTheProcessorIsGoingLeavesItsStateAlone)
{
    auto* tap = editor().getTapModeButton();
    processor->isBeingDestroyed = true;
    editor().runPendingUiUpdates(); // does nothing from now on

    window.reset();
    EXPECT_NE (sm.watcher, nullptr); // left to the state manager's own teardown
    const std::shared_lock<std::shared_mutex> lock (sm.registry_mutex);
    EXPECT_EQ (sm.component_registry[pidx::GLOBAL_PERFORMANCE_MODE].count (tap), 1u);
}

TEST_F (EditorFixture, HeldPerformanceGatesLightTheirSendButtons)
{
    auto& send = *editor().getLane (1).sends[1]; // lane 2, slot B: gate 4
    sm.set_parameter_value (send.getParameterIndex(), 0.0f);
    processor->sendGates[4] = 1;
    EXPECT_FALSE (send.isOn()); // a gate means nothing while performance mode is off

    hostSets (pidx::GLOBAL_PERFORMANCE_MODE, 1.0f);
    EXPECT_TRUE (send.isOn());
    processor->sendGates[4] = 0;
    EXPECT_FALSE (send.isOn());
}

namespace
{
/** The window on a desktop, pressed and typed at through its peer, as a host's window would be:
    JUCE moves keyboard focus on each press and hands each key to the focused component and its
    parents. */
struct KeysInTheWindow : EditorFixture
{
    HeadlessWindow host{editor()};

    ~KeysInTheWindow() override
    {
        runPostedMessages(); // closed overlays go while the window still exists
        for (const auto& name : {"Keys Saved", "Keys Returned", "Keys Cancelled"})
            sm.get_user_preset_file (name).deleteFile(); // the presets root is shared by the process
    }

    /** Runs what was posted so far: a button's click and an overlay's release come as messages. */
    static void runPostedMessages()
    {
        bool reached = false;
        juce::MessageManager::callAsync ([&reached] { reached = true; });
        while (!reached)
            juce::dispatchNextMessageOnSystemQueue (false);
    }

    /** A key typed into the window; whether anything in it took the key. */
    bool type (int keyCode)
    {
        const bool used = host.getPeer()->handleKeyPress (juce::KeyPress (keyCode));
        runPostedMessages();
        return used;
    }

    void clickOn (juce::Component& c)
    {
        host.click (editor().getLocalArea (&c, c.getLocalBounds()).getCentre());
        runPostedMessages();
    }

    /** The sound: every parameter and the preset's name. (The modified mark is left out: the host's
        echo of an edit may raise it a little later.) */
    std::pair<std::vector<float>, juce::String> sound()
    {
        std::vector<float> values;
        for (ParameterIndex i = 0; i < pidx::kNumParameters; ++i)
            values.push_back (sm.param_values[i]->load());
        return {values, sm.get_preset_display_name (false)};
    }

    static juce::Button* focusedButton()
    {
        return dynamic_cast<juce::Button*> (juce::Component::getCurrentlyFocusedComponent());
    }

    /** After an edit that "INIT" or a preset step would take back, Return, then Tab and Return,
        reach nothing in the window and change nothing. */
    void expectKeysLeaveTheSound (const juce::String& after)
    {
        SCOPED_TRACE ("after " + after.toStdString());
        const auto reverbSize = pidx::slot (0, pidx::FX_REVERB_SIZE);
        sm.set_parameter_value (reverbSize, sm.param_values[reverbSize]->load() > 0.5f ? 0.2f : 0.8f);
        sm.set_parameter_value (pidx::laneSend (1, 1),
                                sm.param_values[pidx::laneSend (1, 1)]->load() > 0.5f ? 0.0f : 1.0f);
        const auto before = sound();
        EXPECT_EQ (focusedButton(), nullptr);
        EXPECT_FALSE (type (juce::KeyPress::returnKey));
        EXPECT_FALSE (type (juce::KeyPress::tabKey));
        EXPECT_EQ (focusedButton(), nullptr);
        EXPECT_FALSE (type (juce::KeyPress::returnKey));
        EXPECT_EQ (sound(), before);
    }
};

/** Every component of `root` but text fields: what must never hold keyboard focus. */
void forEachControlIn (juce::Component& root, const std::function<void (juce::Component&)>& check)
{
    if (dynamic_cast<juce::TextEditor*> (&root) != nullptr)
        return;
    check (root);
    for (auto* child : root.getChildren())
        forEachControlIn (*child, check);
}
} // namespace

TEST_F (KeysInTheWindow, NoControlWantsKeyboardFocusByAClickOrByTab)
{
    const auto refusesFocus = [] (juce::Component& c)
    {
        EXPECT_FALSE (c.getWantsKeyboardFocus()) << typeid (c).name() << " " << c.getName();
        EXPECT_FALSE (c.getMouseClickGrabsKeyboardFocus()) << typeid (c).name() << " " << c.getName();
    };
    forEachControlIn (editor(), refusesFocus);

    // The overlays ask for focus themselves (the browser) or keep it in their text fields; none of
    // their buttons takes it.
    auto& bar = *editor().getPresetHeader();
    const auto noButtonWantsFocus = [] (juce::Component& c) {
        EXPECT_FALSE (c.getWantsKeyboardFocus() && dynamic_cast<juce::Button*> (&c) != nullptr)
            << c.getName();
    };
    bar.showPresetBrowser();
    bar.getBrowser()->getFilterButton().triggerClick();
    runPostedMessages();
    ASSERT_NE (bar.getBrowser()->getFilterPopup(), nullptr);
    forEachControlIn (*bar.getBrowser(), noButtonWantsFocus);
    bar.showSavePresetModal();
    forEachControlIn (*bar.getSaveDialog(), noButtonWantsFocus);
}

TEST_F (KeysInTheWindow, ReturnAndTabChangeNothingInAFreshWindowAndAfterAClickOnAnyControl)
{
    host.getPeer()->handleFocusGain();
    expectKeysLeaveTheSound ("opening the window");

    auto& e = editor();
    // The reported steps: SEND A goes on, and Return leaves it on.
    clickOn (*e.getLane (0).sends[0]);
    EXPECT_EQ (sm.param_values[pidx::laneSend (1, 0)]->load(), 1.0f);
    expectKeysLeaveTheSound ("lane 1 send A");

    auto& bar = *e.getPresetHeader();
    auto& visualizer = *e.getVisualizer();
    auto& panel = *e.getParamsPanel();
    const std::vector<std::pair<juce::String, juce::Component*>> controls{
        {"lane 1 solo", e.getLane (0).solo.get()},
        {"lane 2 mute", e.getLane (1).mute.get()},
        {"lane 1 knob", e.getLane (0).gain.get()},
        {"LATCH MODE", e.getTapModeButton()},
        {"chain LED", e.getFlowToggle (0)},
        {"routing LED", e.getFlowToggle (3)},
        {"effect selector", &e.getSlotPanel (0)->getSelector()},
        {"sync switch", &e.getSlotPanel (1)->getSyncButton()},
        {"mix knob", e.getMixKnob()},
        {"bypass", &e.getGlobalControlPanel()->getBypassButton()},
        {"undo", &e.getUndoRedoButtons()->getUndoButton()},
        {"redo", &e.getUndoRedoButtons()->getRedoButton()},
        {"help (open)", e.getHelpButton()},
        {"help (close)", e.getHelpButton()},
        {"INIT", &bar.getInitButton()},
        {"<", &bar.getPreviousButton()},
        {">", &bar.getNextButton()},
        {"visualizer settings", visualizer.getSettingsButton()},
        {"settings row", &visualizer.getSettingsPopup()->getZoomRow()},
        {"popup close", &visualizer.getSettingsPopup()->getCloseButton()},
        {"visualizer", &visualizer},
        {"panel arrow (expand)", &panel.getArrowButton()},
        {"detection filter editor", &panel.getDetectionEditor (0)},
        {"panel arrow (collapse)", &panel.getArrowButton()},
        {"logo", &e.getLogoArea()},
    };
    for (const auto& [name, control] : controls)
    {
        ASSERT_NE (control, nullptr) << name;
        clickOn (*control);
        expectKeysLeaveTheSound (name);
    }
}

TEST_F (KeysInTheWindow, ClosingTheBrowserOrTheSaveDialogLeavesNoButtonToClickOnReturn)
{
    auto& bar = *editor().getPresetHeader();
    const auto openBrowser = [&]
    {
        clickOn (bar.getNameButton());
        ASSERT_TRUE (bar.isBrowserVisible());
        EXPECT_TRUE (bar.getBrowser()->hasKeyboardFocus (false)); // its arrows, Return and Escape
    };
    const auto openDialog = [&] (const juce::String& name)
    {
        clickOn (bar.getSaveButton());
        ASSERT_TRUE (bar.isSaveDialogVisible());
        auto& editor = bar.getSaveDialog()->getNameEditor();
        EXPECT_TRUE (editor.hasKeyboardFocus (false));
        editor.setText (name);
        runPostedMessages(); // the dialog hears of the new name
    };

    const std::vector<std::pair<juce::String, std::function<void()>>> closings{
        {"the browser's X",
         [&]
         {
             openBrowser();
             clickOn (bar.getBrowser()->getCloseButton());
         }},
        {"Return in the browser",
         [&]
         {
             openBrowser();
             EXPECT_TRUE (type (juce::KeyPress::returnKey));
         }},
        {"the dialog's Cancel",
         [&]
         {
             openDialog ("Keys Cancelled");
             clickOn (bar.getSaveDialog()->getCancelButton());
         }},
        {"the dialog's Save",
         [&]
         {
             openDialog ("Keys Saved");
             clickOn (bar.getSaveDialog()->getSaveButton());
             EXPECT_EQ (sm.get_preset_display_name (false), "Keys Saved");
         }},
        // Return twice: the first saves, the second must reach nothing.
        {"Return in the dialog's name field",
         [&]
         {
             openDialog ("Keys Returned");
             EXPECT_TRUE (type (juce::KeyPress::returnKey));
             EXPECT_EQ (sm.get_preset_display_name (false), "Keys Returned");
         }},
    };
    for (const auto& [name, close] : closings)
    {
        close();
        EXPECT_FALSE (bar.isBrowserVisible()) << name;
        EXPECT_FALSE (bar.isSaveDialogVisible()) << name;
        bar.hidePresetBrowser(); // whatever stayed open, the next case starts from a closed bar
        bar.hideSavePresetModal();
        runPostedMessages();
        expectKeysLeaveTheSound (name);
    }
}
