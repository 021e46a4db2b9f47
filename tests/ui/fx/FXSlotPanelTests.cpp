/*
 * Tests the per-slot FX panel, which shows one of nine effect control sets according to the slot's
 * effect parameter, next to an effect selector and a sync switch. kCells records what each
 * effect's four cells bind to in slot A, and the tests map it to every slot with pidx::slot. The
 * fixture builds each panel with makeFxSlotPanel, adds it to the host and lays it out. store()
 * writes raw values, so updateVisibility can be fed rounding, out-of-range and NaN effect values.
 * The tests also check how the sync switch and the pitch mode switch choose and rebind knobs, that
 * a rebind keeps gestures paired, and where each control is placed.
 */
#include "ui/ControlTestSupport.h"
#include "ui/fx/FXSlotPanel.h"
#include "ui/fx/PitchEffectUI.h"

#include <gtest/gtest.h>

#include <limits>

namespace
{
// Marks a cell that has no synced twin.
constexpr auto kNone = ParameterControl::kUnbound;

/** A slot panel placed in a stand-in for the editor, at slot A's rectangle of the 1000 × 750 window. */
struct SlotPanel : ::testing::Test, ControlFixture
{
    std::unique_ptr<FXSlotPanel> makePanel (int slot)
    {
        // Slot indices 0, 1 and 2 give the names A, B and C that the panel is built with.
        const char* names[] = {"A", "B", "C"};
        auto panel = makeFxSlotPanel (&sm, names[slot], pidx::slot (slot, pidx::FX_EFFECT),
                                      pidx::slot (slot, pidx::FX_SYNC));
        panel->addToParent (host);
        // With these arguments the controls land on the rectangles checked in the grid test.
        panel->layout ({35, 512}, {142, 130}, 22, 52);
        return panel;
    }

    /** Stores a value as a host or a damaged state might leave it, without snapping. */
    void store (ParameterIndex index, float v) { sm.param_values[index]->store (v); }

    /** The one effect set that is shown, or −1 (−2 when more than one is). */
    static int shownEffect (const FXSlotPanel& panel)
    {
        int shown = -1;
        for (int k = 0; k < FXSlotPanel::kNumEffects; ++k)
            if (panel.getEffectUI (k)->isShown())
                shown = shown == -1 ? k : -2;
        return shown;
    }
};

/** What each effect's four cells edit in slot A (the free and the synced parameter) and show. */
struct CellRow
{
    ParameterIndex free, synced;
    const char* caption;
};
// Rows follow effect types 0 to 8. Exactly the types 1, 2, 3, 6 and 7 have a synced twin, one cell
// each, matching the sync-capable types tested below.
const CellRow kCells[9][4] = {
    {{pidx::FX_BITCRUSH_RATE, kNone, "rate"},
     {pidx::FX_BITCRUSH_BITS, kNone, "bits"},
     {pidx::FX_BITCRUSH_WANDER, kNone, "wander"},
     {pidx::FX_DRYWET, kNone, "mix"}},
    {{pidx::FX_DELAY_FEEDBACK, kNone, "fdbk"},
     {pidx::FX_DELAY_TIME, pidx::FX_DELAY_TIME_SYNC, "time"},
     {pidx::FX_DELAY_WIDTH, kNone, "width"},
     {pidx::FX_DRYWET, kNone, "mix"}},
    {{pidx::FX_FLANGER_RATE, pidx::FX_FLANGER_RATE_SYNC, "rate"},
     {pidx::FX_FLANGER_FEEDBACK, kNone, "fdbk"},
     {pidx::FX_FLANGER_AMOUNT, kNone, "depth"},
     {pidx::FX_DRYWET, kNone, "mix"}},
    {{pidx::FX_GRAIN_SPRAY, kNone, "spray"},
     {pidx::FX_GRAIN_RATE, pidx::FX_GRAIN_RATE_SYNC, "rate"},
     {pidx::FX_GRAIN_PITCH, kNone, "pitch"},
     {pidx::FX_DRYWET, kNone, "mix"}},
    {{pidx::FX_OVERDRIVE_DRIVE, kNone, "drive"},
     {pidx::FX_OVERDRIVE_FREQ, kNone, "freq"},
     {pidx::FX_OVERDRIVE_TONE, kNone, "tone"},
     {pidx::FX_DRYWET, kNone, "mix"}},
    {{pidx::FX_PITCH_FREQ_SHIFT, kNone, "pitch"},
     {pidx::FX_PITCH_STEREO_DETUNE, kNone, "detune"},
     {pidx::FX_PITCH_RANDOM_PITCH, kNone, "rand"},
     {pidx::FX_DRYWET, kNone, "mix"}},
    {{pidx::FX_REVERB_PREDELAY, pidx::FX_REVERB_PREDELAY_SYNC, "pre"},
     {pidx::FX_REVERB_SIZE, kNone, "size"},
     {pidx::FX_REVERB_DECAY, kNone, "decay"},
     {pidx::FX_DRYWET, kNone, "mix"}},
    {{pidx::FX_CHOP_RATE, pidx::FX_CHOP_RATE_SYNC, "rate"},
     {pidx::FX_CHOP_NUMBER_OF_REPEATS, kNone, "reps"},
     {pidx::FX_CHOP_JITTER, kNone, "jitter"},
     {pidx::FX_CHOP_VOLUME_DECAY, kNone, "decay"}},
    {{pidx::FX_WAVESHAPER_GAIN, kNone, "drive"},
     {pidx::FX_WAVESHAPER_FOLD, kNone, "fold"},
     {pidx::FX_WAVESHAPER_ASYM, kNone, "asym"},
     {pidx::FX_DRYWET, kNone, "mix"}},
};
} // namespace

TEST_F (SlotPanel, EveryCellOfEveryEffectEditsItsOwnSlotsParameter)
{
    for (int slot = 0; slot < 3; ++slot)
    {
        auto panel = makePanel (slot);
        // Slots are 52 parameters apart: the effect index is 197 + 52 × slot and the sync switch
        // follows at 198, so slot C's are 301 and 302.
        EXPECT_EQ (panel->getSelector().getParameterIndex(), 197u + 52u * (unsigned)slot);
        EXPECT_EQ (panel->getSyncButton().getParameterIndex(), 198u + 52u * (unsigned)slot);
        for (int type = 0; type < 9; ++type)
            for (int cell = 0; cell < 4; ++cell)
            {
                SCOPED_TRACE (juce::String ("slot ") + juce::String (slot) + " effect " +
                              juce::String (type) + " cell " + juce::String (cell));
                const auto& expected = kCells[type][cell];
                const auto& ui = *panel->getEffectUI (type);
                EXPECT_EQ (ui.getKnob (cell).getParameterIndex(), pidx::slot (slot, expected.free));
                if (expected.synced == kNone)
                    EXPECT_EQ (ui.getSyncedKnob (cell), nullptr);
                else
                {
                    ASSERT_NE (ui.getSyncedKnob (cell), nullptr);
                    EXPECT_EQ (ui.getSyncedKnob (cell)->getParameterIndex(),
                               pidx::slot (slot, expected.synced));
                }
                EXPECT_EQ (ui.getCaption (cell).getText(), expected.caption);
            }
    }
}

TEST_F (SlotPanel, AnUnknownSlotNameThrowsAndLeavesNothingRegistered)
{
    // Both a name outside A to C and the empty name must throw runtime_error, with the name
    // appended to the message.
    for (const std::string name : {"D", ""})
    {
        try
        {
            FXSlotPanel panel (&sm, name, pidx::slot (0, pidx::FX_EFFECT), pidx::slot (0, pidx::FX_SYNC));
            ADD_FAILURE() << "no throw for '" << name << "'";
        }
        catch (const std::runtime_error& e)
        {
            EXPECT_EQ (std::string (e.what()), "Invalid FX slot: " + name);
        }
    }
    // The selector and sync switch built before the throw unregistered on their way out.
    const std::shared_lock<std::shared_mutex> lock (sm.registry_mutex);
    EXPECT_TRUE (sm.component_registry[pidx::slot (0, pidx::FX_EFFECT)].empty());
    EXPECT_TRUE (sm.component_registry[pidx::slot (0, pidx::FX_SYNC)].empty());
}

TEST_F (SlotPanel, ShowsExactlyTheCurrentEffectAndTheSyncSwitchOnlyForSyncedEffects)
{
    auto panel = makePanel (0);
    EXPECT_EQ (shownEffect (*panel), -1); // nothing until the first refresh
    EXPECT_TRUE (panel->getSelector().isVisible());
    // Sync is stored on for the whole table, so the switch's visibility depends only on the effect
    // type.
    store (pidx::slot (0, pidx::FX_SYNC), 1.0f);
    const struct
    {
        float value;
        int shown;
        bool syncSwitch;
    } cases[] = {
        {0.0f, 0, false},
        {1.0f, 1, true},
        {2.0f, 2, true},
        {3.0f, 3, true},
        {4.0f, 4, false},
        {5.0f, 5, false}, // pitch takes the middle for its own switch, even while sync is on
        {6.0f, 6, true},
        {7.0f, 7, true},
        {8.0f, 8, false},
        {4.49f, 4, false},
        {4.5f, 5, false}, // rounded half up
        {-3.0f, 0, false},
        {12.0f, 8, false},                                   // clamped to the range first
        {std::numeric_limits<float>::quiet_NaN(), 5, false}, // slot A's default: pitch
    };
    // For each raw value the panel must show exactly one set and keep the selector visible; the
    // sync switch and its caption show only for sync-capable types.
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.value);
        store (pidx::slot (0, pidx::FX_EFFECT), c.value);
        panel->updateVisibility();
        EXPECT_EQ (shownEffect (*panel), c.shown);
        EXPECT_EQ (panel->getSyncButton().isVisible(), c.syncSwitch);
        EXPECT_EQ (panel->getSyncCaption().isVisible(), c.syncSwitch);
        EXPECT_TRUE (panel->getSelector().isVisible());
    }
}

TEST (FXSlotPanelRule, OnlyDelayFlangerGrainReverbAndRepeaterAreSyncCapable)
{
    // Types outside 0 … 7 never test a bit: no negative or oversized shift.
    for (int type : {-100, -1, 0, 4, 5, 8, 9, 31, 32, 1000})
        EXPECT_FALSE (FXSlotPanel::isSyncCapable (type)) << type;
    for (int type : {1, 2, 3, 6, 7})
        EXPECT_TRUE (FXSlotPanel::isSyncCapable (type)) << type;
}

TEST_F (SlotPanel, TheSyncSwitchPicksTheFreeOrTheSyncedKnobOfEveryPair)
{
    auto panel = makePanel (0);
    const auto effect = pidx::slot (0, pidx::FX_EFFECT), sync = pidx::slot (0, pidx::FX_SYNC);
    for (int type : {1, 2, 3, 6, 7})
        for (const bool synced : {true, false})
        {
            SCOPED_TRACE (juce::String (type) + (synced ? " synced" : " free"));
            store (effect, (float)type);
            store (sync, synced ? 1.0f : 0.0f);
            panel->updateVisibility();
            const auto& ui = *panel->getEffectUI (type);
            for (int cell = 0; cell < 4; ++cell)
            {
                // Cells with a twin show the synced knob when sync is 1 and the free knob when it
                // is 0; cells without a twin always show the free knob, and captions stay visible
                // either way.
                auto* expected = ui.getSyncedKnob (cell) != nullptr && synced ? ui.getSyncedKnob (cell)
                                                                              : &ui.getKnob (cell);
                EXPECT_EQ (ui.getVisibleKnob (cell), expected) << cell;
                EXPECT_TRUE (ui.getCaption (cell).isVisible()) << cell;
            }
        }

    // A sync change while a set is hidden leaves it hidden; showing it picks the matching knob.
    store (effect, 0.0f);
    panel->updateVisibility();
    auto& delay = *panel->getEffectUI (1);
    store (sync, 1.0f);
    // setSynced goes straight to the hidden delay set; it must not reveal the synced knob, so
    // getVisibleKnob(1) stays null while the set is hidden.
    delay.setSynced (true);
    EXPECT_EQ (delay.getVisibleKnob (1), nullptr);
    EXPECT_FALSE (delay.getSyncedKnob (1)->isVisible());
    store (effect, 1.0f);
    panel->updateVisibility();
    // Only when the effect becomes delay does updateVisibility show the set, and it then picks the
    // synced knob for cell 1.
    EXPECT_EQ (delay.getVisibleKnob (1), delay.getSyncedKnob (1));
}

TEST_F (SlotPanel, PitchKnobsFollowTheModeSwitch)
{
    const auto s = SlotParameterIndices::forSlot (1);
    store (s.pitchHzMode, 1.0f);
    auto panel = makePanel (1); // built in Hz mode: bound to the Hz parameters from the start
    auto& pitch = dynamic_cast<PitchEffectUI&> (*panel->getEffectUI (5));
    EXPECT_EQ (pitch.getKnob (0).getParameterIndex(), s.pitchHzFreq);
    EXPECT_EQ (pitch.getKnob (1).getParameterIndex(), s.pitchStereoDetuneHz);
    EXPECT_EQ (pitch.getModeSwitch().getParameterIndex(), s.pitchHzMode);

    store (s.pitchHzMode, 0.0f);
    pitch.setSynced (true); // the argument plays no part
    // setSynced makes the three knobs read the mode again: with Hz mode off they bind to the
    // shift, detune and random parameters.
    EXPECT_EQ (pitch.getKnob (0).getParameterIndex(), s.pitchFreqShift);
    EXPECT_EQ (pitch.getKnob (1).getParameterIndex(), s.pitchStereoDetune);
    EXPECT_EQ (pitch.getKnob (2).getParameterIndex(), s.pitchRandomPitch);

    // With a callback installed, a click re-binds at once to the mode the click switches to.
    int calls = 0;
    pitch.setCallback ([&calls] { ++calls; });
    store (pidx::slot (1, pidx::FX_EFFECT), 5.0f);
    panel->updateVisibility();
    // The click flips the stored mode to 1, the knobs rebind at once to the Hz parameters, and the
    // callback runs exactly once.
    MouseDriver{pitch.getModeSwitch()}.click ({5, 5});
    EXPECT_EQ (value (s.pitchHzMode), 1.0f);
    EXPECT_EQ (pitch.getKnob (0).getParameterIndex(), s.pitchHzFreq);
    EXPECT_EQ (pitch.getKnob (1).getParameterIndex(), s.pitchStereoDetuneHz);
    EXPECT_EQ (calls, 1);
}

TEST_F (SlotPanel, AKnobReboundMidDragClosesItsGestureOnTheParameterItOpenedItFor)
{
    const auto s = SlotParameterIndices::forSlot (0);
    auto panel = makePanel (0);
    store (pidx::slot (0, pidx::FX_EFFECT), 5.0f);
    panel->updateVisibility();
    auto& pitch = dynamic_cast<PitchEffectUI&> (*panel->getEffectUI (5));
    auto& knob = pitch.getKnob (0);

    MouseDriver mouse{knob};
    // With Hz mode off, the press opens the gesture on the frequency-shift parameter.
    mouse.press ({20, 20});
    mouse.drag ({20, 10});
    store (s.pitchHzMode, 1.0f);
    pitch.setSynced (false); // the mode changed under the held knob
    mouse.drag ({20, 0});
    mouse.release ({20, 0});

    // Both the begin and the end land on the shift parameter the gesture opened on; the Hz
    // parameter the knob now binds to gets none.
    EXPECT_EQ (gestures.of (s.pitchFreqShift), std::make_pair (1, 1));
    EXPECT_EQ (gestures.of (s.pitchHzFreq), std::make_pair (0, 0));
    EXPECT_TRUE (gestures.balanced());
}

TEST_F (SlotPanel, ControlsLandOnTheSlotGridAndCaptionsPassClicksThrough)
{
    auto panel = makePanel (0);
    store (pidx::slot (0, pidx::FX_EFFECT), 1.0f);
    panel->updateVisibility();
    EXPECT_EQ (panel->getSelector().getBounds(), juce::Rectangle<int> (64, 455, 113, 115));
    EXPECT_EQ (panel->getSelector().getStripArea(), juce::Rectangle<int> (88, 0, 15, 115));
    EXPECT_EQ (panel->getSyncButton().getBounds(), juce::Rectangle<int> (96, 638, 30, 15));
    EXPECT_EQ (panel->getSyncCaption().getBounds(), juce::Rectangle<int> (96, 627, 30, 11));

    const auto& delay = *panel->getEffectUI (1);
    // The cells form a 2 × 2 grid of 52 px knobs, 67 px apart across (52 to 119) and 70 px down
    // (584 to 654); each caption is an 11 px row 17 px above its knob.
    const juce::Point<int> knobs[] = {{52, 584}, {119, 584}, {52, 654}, {119, 654}};
    for (int cell = 0; cell < 4; ++cell)
    {
        EXPECT_EQ (delay.getKnob (cell).getBounds(),
                   juce::Rectangle<int> (knobs[cell].x, knobs[cell].y, 52, 52));
        if (auto* twin = delay.getSyncedKnob (cell))
        {
            // A twin shares its free knob's rectangle, so switching sync swaps the knobs in place.
            EXPECT_EQ (twin->getBounds(), delay.getKnob (cell).getBounds());
        }
        auto& caption = delay.getCaption (cell);
        EXPECT_EQ (caption.getBounds(), juce::Rectangle<int> (knobs[cell].x, knobs[cell].y - 17, 52, 11));
        // The component at a caption's centre must not be the caption itself, so captions pass
        // clicks through; the sync caption is checked the same way.
        EXPECT_NE (host.getComponentAt (caption.getBounds().getCentre()), &caption);
    }
    EXPECT_NE (host.getComponentAt (panel->getSyncCaption().getBounds().getCentre()),
               &panel->getSyncCaption());
}
