#include "support/AllocationCounter.h"
#include "support/MessagePump.h"
#include "support/TempFolder.h"
#include "ui/ControlTestSupport.h"
#include "ui/eq/HeadlessWindow.h"

#include "plugin/PluginProcessor.h"
#include "ui/editor/LinkLauncher.h"
#include "ui/editor/PluginEditor.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cmath>
#include <dlfcn.h>
#include <map>
#include <set>
#include <thread>
#include <vector>

// A seeded random stream of mouse events, browser, dialog, help, undo/redo and editor close/reopen,
// with audio and host automation running on their own thread. A failure names its seed; set
// VORTELL_MONKEY_SEED to replay one seed and VORTELL_MONKEY_EVENTS for a longer run.
namespace
{
#if defined(__has_feature)
#if __has_feature(thread_sanitizer)
#define VORTELL_MONKEY_UNDER_TSAN 1
#endif
#endif

#if defined(VORTELL_MONKEY_UNDER_TSAN)
constexpr int kDefaultEvents = 200; // fewer never reach the save dialog on seed 1
const std::vector<int> kSeeds{1};
#else
constexpr int kDefaultEvents = 200;
const std::vector<int> kSeeds{1, 20261216};
#endif

int environmentInt (const char* name, int fallback)
{
    const auto text = juce::SystemStats::getEnvironmentVariable (name, {});
    return text.isEmpty() ? fallback : text.getIntValue();
}

/** Every file below `folder` with its size and time of last change. */
std::map<juce::String, juce::String> listing (const juce::File& folder)
{
    std::map<juce::String, juce::String> files;
    if (folder.isDirectory())
        for (const auto& entry :
             juce::RangedDirectoryIterator (folder, true, "*", juce::File::findFilesAndDirectories))
            files[entry.getFile().getFullPathName()] =
                juce::String (entry.getFileSize()) + "@" +
                juce::String (entry.getModificationTime().toMilliseconds());
    return files;
}

/** Menus open as real windows of the X display. Without a window manager JUCE's look-ups of
    window-manager properties fail with X errors, which Xlib's default handler turns into an exit;
    hosts install handlers that ignore them, as JUCE's own standalone apps do. */
class IgnoredXErrors
{
public:
    IgnoredXErrors()
    {
        if ((library = dlopen ("libX11.so.6", RTLD_LAZY | RTLD_LOCAL)) != nullptr)
            if ((setHandler = reinterpret_cast<SetHandler> (dlsym (library, "XSetErrorHandler"))) != nullptr)
                previous = setHandler (&ignore);
    }
    ~IgnoredXErrors()
    {
        if (setHandler != nullptr)
            setHandler (previous);
        if (library != nullptr)
            dlclose (library);
    }

private:
    using Handler = int (*) (void*, void*);
    using SetHandler = Handler (*) (Handler);
    static int ignore (void*, void*) { return 0; }

    void* library = nullptr;
    SetHandler setHandler = nullptr;
    Handler previous = nullptr;
};

/** Audio at random block sizes with random host automation, counting the thread's allocations. */
class AudioThread
{
public:
    AudioThread (PluginProcessor& p, int seed, bool automate)
        : processor (p), random ((juce::int64)seed * 7919 + 1)
    {
        processor.prepareToPlay (48000.0, kPrepared);
        channels = std::max (processor.getTotalNumInputChannels(), processor.getTotalNumOutputChannels());
        buffer.setSize (channels, 4 * kPrepared);
        midi.ensureSize (1024);
        // The host automates half the parameters; automation is not the user's edit and stays out
        // of the undo history, so undo and redo are checked on the other half.
        for (auto* parameter : processor.getParameters())
            if (random.nextBool() && automate)
            {
                automated.push_back (parameter);
                if (auto* ranged = dynamic_cast<juce::RangedAudioParameter*> (parameter))
                    automatedIds.insert (ranged->getParameterID());
            }
        thread = std::thread ([this] { run(); });
    }

    void stop()
    {
        running = false;
        if (thread.joinable())
            thread.join();
        processor.releaseResources();
    }

    ~AudioThread() { stop(); }

    std::atomic<size_t> allocations{0};
    std::atomic<int> blocks{0};
    std::set<juce::String> automatedIds;

private:
    static constexpr int kPrepared = 512;

    void run()
    {
        double phase = 0.0;
        while (running)
        {
            const auto numSamples = 1 + random.nextInt (4 * kPrepared);
            buffer.setSize (channels, numSamples, false, false, true);
            for (int c = 0; c < channels; ++c)
                for (int i = 0; i < numSamples; ++i)
                    buffer.setSample (c, i,
                                      0.5f * (float)std::sin (phase + 0.03 * i) *
                                          (random.nextInt (500) == 0 ? 4.0f : 1.0f));
            phase += 0.03 * numSamples;
            midi.clear();

            {
                AllocationCounter counter;
                for (int n = automated.empty() ? 0 : random.nextInt (4); --n >= 0;)
                {
                    auto* parameter = automated[(size_t)random.nextInt ((int)automated.size())];
                    const auto value = random.nextFloat();
                    parameter->setValue (value);
                    parameter->sendValueChangedMessageToListeners (value);
                }
                processor.processBlock (buffer, midi);
                allocations += counter.count();
            }
            ++blocks;
            std::this_thread::sleep_for (std::chrono::microseconds (300 + random.nextInt (1500)));
        }
    }

    PluginProcessor& processor;
    juce::Random random;
    int channels = 2;
    juce::AudioBuffer<float> buffer;
    juce::MidiBuffer midi;
    std::vector<juce::AudioProcessorParameter*> automated;
    std::atomic<bool> running{true};
    std::thread thread;
};

/** The editor in a headless window, and a mouse that presses, drags and scrolls on it. */
class Monkey
{
public:
    Monkey (PluginProcessor& p, int seed) : processor (p), random (seed) { open(); }
    ~Monkey() { close(); }

    void open()
    {
        editor.reset (processor.createEditorIfNeeded());
        window = std::make_unique<HeadlessWindow> (*editor);
    }

    void close()
    {
        window.reset();
        editor.reset();
    }

    AudioPluginAudioProcessorEditor& view()
    {
        return *dynamic_cast<AudioPluginAudioProcessorEditor*> (editor.get());
    }

    /** One random act. */
    void step()
    {
        const auto roll = random.nextInt (100);
        if (roll < 2)
        {
            // Now and then the host closes the window, sometimes in the middle of a drag.
            if (random.nextBool())
                send (randomPointOn (pickComponent()), juce::ModifierKeys::leftButtonModifier);
            close();
            pumpMessages (1);
            open();
            release();
        }
        else if (roll < 6)
            random.nextBool() ? processor.stateManager->undo_manager.undo()
                              : processor.stateManager->undo_manager.redo();
        else if (roll < 9)
            view().getPresetHeader()->toggleBrowser();
        else if (roll < 11)
            clickOn (view().getPresetHeader()->getSaveButton());
        else if (roll < 13)
            clickOn (*view().getHelpButton());
        else
            mouse();

        seenBrowser += view().getPresetHeader()->isBrowserVisible() ? 1 : 0;
        seenSaveDialog += view().getPresetHeader()->isSaveDialogVisible() ? 1 : 0;
        seenHelp += view().getHelpButton()->isPanelOpen() ? 1 : 0;

        // Menus are the system's windows: none may stay open over the next event.
        juce::PopupMenu::dismissAllActiveMenus();
        if (random.nextInt (8) == 0)
        {
            view().runPendingUiUpdates();
            pumpMessages (1);
        }
    }

    /** Steps after which the browser, the save dialog or the help panel was open: the monkey must
        reach the overlays to test them. */
    int seenBrowser = 0, seenSaveDialog = 0, seenHelp = 0;

    /** Lets go of the mouse away from every component. */
    void release() { send ({-50, -50}, {}); }

private:
    void mouse()
    {
        auto& target = pickComponent();
        const auto at = randomPointOn (target);
        const auto shift = random.nextInt (4) == 0 ? juce::ModifierKeys::shiftModifier : 0;
        const auto left = juce::ModifierKeys::leftButtonModifier | shift;
        switch (random.nextInt (6))
        {
        case 0: // click
            send (at, left);
            send (at, shift);
            break;
        case 1: // double-click
            send (at, left);
            send (at, shift);
            time -= 250;
            send (at, left);
            send (at, shift);
            break;
        case 2: // right-click
            send (at, juce::ModifierKeys::rightButtonModifier | shift);
            send (at, shift);
            break;
        case 3: // drag
        {
            send (at, left);
            auto p = at;
            for (int n = 1 + random.nextInt (8); --n >= 0;)
            {
                p += {random.nextInt ({-60, 61}), random.nextInt ({-60, 61})};
                send (p, left);
            }
            send (p, shift);
            break;
        }
        case 4: // wheel
        {
            juce::MouseWheelDetails wheel{};
            wheel.deltaY = (random.nextFloat() - 0.5f) * 2.0f;
            wheel.deltaX = random.nextInt (5) == 0 ? wheel.deltaY : 0.0f;
            juce::ModifierKeys::currentModifiers = juce::ModifierKeys (shift);
            window->getPeer()->handleMouseWheel (juce::MouseInputSource::InputSourceType::mouse, at.toFloat(),
                                                 time += 300, wheel);
            juce::ModifierKeys::currentModifiers = {};
            break;
        }
        default: // a move over the window
            send (at, {});
            break;
        }
        release();
    }

    void clickOn (juce::Component& component)
    {
        if (!component.isShowing())
            return;
        const auto at = window->getLocalPoint (&component, component.getLocalBounds().getCentre());
        send (at, juce::ModifierKeys::leftButtonModifier);
        send (at, {});
        release();
    }

    /** A random showing component of the window, overlays and popups included. */
    juce::Component& pickComponent()
    {
        std::vector<juce::Component*> showing;
        std::function<void (juce::Component&)> collect = [&] (juce::Component& c)
        {
            for (auto* child : c.getChildren())
                if (child->isShowing() && !child->getLocalBounds().isEmpty())
                {
                    showing.push_back (child);
                    collect (*child);
                }
        };
        collect (*editor);
        return showing.empty() ? *editor : *showing[(size_t)random.nextInt ((int)showing.size())];
    }

    juce::Point<int> randomPointOn (juce::Component& c)
    {
        const auto local = juce::Point<int> (random.nextInt (std::max (1, c.getWidth())),
                                             random.nextInt (std::max (1, c.getHeight())));
        return window->getLocalPoint (&c, local);
    }

    void send (juce::Point<int> at, juce::ModifierKeys mods)
    {
        juce::ModifierKeys::currentModifiers = mods;
        window->getPeer()->handleMouseEvent (juce::MouseInputSource::InputSourceType::mouse, at.toFloat(),
                                             mods, juce::MouseInputSource::defaultPressure, 0.0f,
                                             time += 100);
        juce::ModifierKeys::currentModifiers = {};
    }

    PluginProcessor& processor;
    juce::Random random;
    juce::int64 time = 1000000;
    std::unique_ptr<juce::AudioProcessorEditor> editor;
    std::unique_ptr<HeadlessWindow> window;
};

/** The value of every parameter, host and stored. */
std::vector<float> values (StateManager& sm)
{
    std::vector<float> v;
    for (ParameterIndex i = 0; i < pidx::kNumParameters; ++i)
        v.push_back (sm.param_values[(size_t)i]->load());
    return v;
}

/** What a run does besides the mouse: host automation, and the round trip of the undo history. */
struct Run
{
    bool automate = true;
    bool checkUndoRoundTrip = true;
};

void runMonkey (int seed, int events, Run run)
{
    SCOPED_TRACE ("monkey seed " + std::to_string (seed) +
                  " (replay: VORTELL_MONKEY_SEED=" + std::to_string (seed) + ")");
    const auto suiteRoot = StateManager::defaultPresetsRoot();
    const auto before = listing (suiteRoot);
    const auto root = makeUniqueTempFolder ("vortell-monkey");
    StateManager::setPresetsRootOverride (root);
    IgnoredXErrors xErrors;
    auto previousOpener = LinkLauncher::setOpener ([] (const juce::URL&) { return true; });
    auto previousStarter = LinkLauncher::setProcessStarter ([] (const juce::StringArray&) { return true; });

    {
        auto processor = std::make_unique<PluginProcessor>();
        auto& sm = *processor->stateManager;
        GestureCounter gestures{*processor};
        std::set<juce::String> automatedIds;
        {
            AudioThread audio (*processor, seed, run.automate);
            {
                Monkey monkey (*processor, seed);
                for (int e = 0; e < events; ++e)
                    monkey.step();
                monkey.release();
                EXPECT_GT (monkey.seenBrowser, 0);
                EXPECT_GT (monkey.seenSaveDialog, 0);
                EXPECT_GT (monkey.seenHelp, 0);
                pumpMessages (5);
            }
            pumpMessages (5);
            audio.stop();
            automatedIds = audio.automatedIds;
            EXPECT_GT (audio.blocks.load(), 0);
            EXPECT_EQ (audio.allocations.load(), 0u) << "allocations on the audio thread";
        }

        EXPECT_FALSE (gestures.perParameter.empty()) << "the monkey began no host gesture";
        for (const auto& [index, counts] : gestures.perParameter)
            EXPECT_EQ (counts.first, counts.second)
                << "gestures of " << processor->getParameters()[index]->getName (64) << " begun and ended";

        for (auto* parameter : processor->getParameters())
        {
            const auto v = parameter->getValue();
            EXPECT_TRUE (std::isfinite (v) && v >= 0.0f && v <= 1.0f)
                << parameter->getName (64) << " is " << v;
        }
        for (ParameterIndex i = 0; i < pidx::kNumParameters; ++i)
            if (param_is_host[(size_t)i])
            {
                const auto v = sm.param_values[(size_t)i]->load();
                const auto& range = param_ranges[(size_t)i];
                EXPECT_TRUE (std::isfinite (v) && v >= range.start && v <= range.end)
                    << param_ids[(size_t)i] << " is " << v;
            }

        // The whole history, undone and then redone as many steps, lands where it started. Steps
        // the monkey itself undid last stay undone: redoing them too would go past that point.
        if (run.checkUndoRoundTrip)
        {
            const auto end = values (sm);
            int undone = 0;
            for (; sm.undo_manager.canUndo() && undone < 100000; ++undone)
                sm.undo_manager.undo();
            for (int n = 0; n < undone; ++n)
                sm.undo_manager.redo();
            const auto redone = values (sm);
            for (size_t i = 0; i < end.size(); ++i)
            {
                if (automatedIds.count (param_ids[i]) == 0)
                {
                    EXPECT_TRUE (redone[i] == end[i] || (std::isnan (redone[i]) && std::isnan (end[i])))
                        << param_ids[i] << ": " << end[i] << " before undo, " << redone[i] << " after redo";
                }
            }
        }
    }

    LinkLauncher::setOpener (previousOpener);
    LinkLauncher::setProcessStarter (previousStarter);
    StateManager::setPresetsRootOverride (suiteRoot);
    EXPECT_EQ (listing (suiteRoot), before) << "files written outside the monkey's presets folder";
    root.deleteRecursively();
}
void runSeeds (Run run)
{
    const auto events = environmentInt ("VORTELL_MONKEY_EVENTS", kDefaultEvents);
    if (const auto seed = environmentInt ("VORTELL_MONKEY_SEED", 0); seed != 0)
        return runMonkey (seed, events, run);
    for (const auto seed : kSeeds)
    {
        runMonkey (seed, events, run);
        if (::testing::Test::HasFailure())
            return;
    }
}

} // namespace

TEST (MonkeyThreads, RandomMouseAndEditorReopeningWithAudioAndAutomationRunning)
{
    runSeeds ({true, false});
}

TEST (MonkeyThreads, UndoThenRedoOfTheWholeHistoryReturnsToTheSameStateWithAudioRunning)
{
    runSeeds ({false, true});
}

TEST (MonkeyThreads, UndoThenRedoOfTheWholeHistoryReturnsToTheSameStateWithAutomationRunning)
{
    runSeeds ({true, true});
}
