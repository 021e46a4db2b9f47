/*
 * Tests the lane strip's buttons. A ParameterButton drives a send: outside performance mode each
 * press toggles it. In performance mode a press holds the send only while down, and two presses
 * under 150 ms apart latch it on until a later single press. SoloButton and MuteButton are the
 * lane pads. The manual clock sets the gaps between presses, MouseDriver delivers them, and the
 * gesture log checks that gesture begins and ends pair up.
 */
#include "ui/ControlTestSupport.h"
#include "ui/controls/LaneToggleButtons.h"
#include "ui/controls/ParameterButton.h"
#include "ui/controls/TapModeButton.h"
#include "ui/controls/UiClock.h"

#include <gtest/gtest.h>

#include <functional>

namespace
{
struct SendButton : ::testing::Test, ControlFixture
{
    const ParameterIndex send = pidx::laneSend (2, 1); // lane 2, slot B: gate byte 4
    ParameterButton button{&sm, send};
    MouseDriver mouse{button};
    // With the manual clock, gaps between presses are set with advance, and no result depends on
    // how fast the test runs.
    UiClock::ScopedManualClock clock;

    SendButton()
    {
        button.setSize (55, 55);
        button.gateCapable = true;
    }

    // Writes the global performance-mode parameter directly, as a host or a state load would,
    // rather than through the tap-mode button.
    void performanceMode (bool on)
    {
        sm.set_parameter_value (pidx::GLOBAL_PERFORMANCE_MODE, on ? 1.0f : 0.0f);
    }
};
} // namespace

TEST_F (SendButton, OutsidePerformanceModeEachPressToggles)
{
    performanceMode (false);
    // The press alone turns the send on, and the release leaves it on.
    mouse.press ({5, 5});
    EXPECT_FLOAT_EQ (value (send), 1.0f);
    mouse.release ({5, 5});
    EXPECT_FLOAT_EQ (value (send), 1.0f);
    clock.advance (50); // quick presses are plain toggles here
    mouse.click ({5, 5});
    EXPECT_FLOAT_EQ (value (send), 0.0f);
    // Two presses give a count of 2 on both sides of the send's gesture pair.
    EXPECT_EQ (gestures.of (send), std::make_pair (2, 2));
}

TEST_F (SendButton, InPerformanceModeAPressHoldsTheSendOnlyWhileDown)
{
    performanceMode (true);
    mouse.press ({5, 5});
    EXPECT_FLOAT_EQ (value (send), 1.0f);
    // isGateHeld reports the hold that stays open while the button is down.
    EXPECT_TRUE (button.isGateHeld());
    mouse.release ({5, 5});
    EXPECT_FLOAT_EQ (value (send), 0.0f);
    EXPECT_TRUE (gestures.balanced());
}

TEST_F (SendButton, TwoPressesWithin149MsLatchAnd150MsDoNot)
{
    performanceMode (true);
    // A 1000 ms pause keeps each pair apart from the last. A second press 149 ms after the first
    // latches. One at 150 ms is just another held press, which closes on release.
    for (const auto& [gap, latches] : {std::pair{149, true}, {150, false}})
    {
        SCOPED_TRACE (gap);
        clock.advance (1000);
        mouse.click ({5, 5});
        clock.advance (gap);
        mouse.click ({5, 5});
        EXPECT_EQ (button.isLatched(), latches);
        EXPECT_FLOAT_EQ (value (send), latches ? 1.0f : 0.0f);
        if (latches)
        {
            // A single press on the latched send holds it until release, then it closes.
            clock.advance (1000);
            mouse.press ({5, 5});
            EXPECT_FLOAT_EQ (value (send), 1.0f);
            mouse.release ({5, 5});
            EXPECT_FLOAT_EQ (value (send), 0.0f);
            EXPECT_FALSE (button.isLatched());
        }
    }
    EXPECT_TRUE (gestures.balanced());
}

TEST_F (SendButton, ARightClickOnALatchedSendResetsItAndClearsTheLatch)
{
    performanceMode (true);
    // Two clicks 100 ms apart latch the send before the right click.
    mouse.click ({5, 5});
    clock.advance (100);
    mouse.click ({5, 5});
    ASSERT_TRUE (button.isLatched());
    clock.advance (1000);
    // The right click comes 1000 ms later, well outside the pairing window.
    mouse.click ({5, 5}, rightButton);
    EXPECT_FALSE (button.isLatched());
    EXPECT_FLOAT_EQ (value (send), 0.0f);
}

TEST_F (SendButton, AHeldGateClosesWhenTheButtonIsHiddenDuringThePress)
{
    performanceMode (true);
    button.setVisible (true);
    mouse.press ({5, 5});
    // Hiding the button mid-press ends the hold and its gesture without any release.
    button.setVisible (false);
    EXPECT_FLOAT_EQ (value (send), 0.0f);
    EXPECT_TRUE (gestures.balanced());
}

TEST_F (SendButton, AReleaseUndoesOnlyTheGateItsPressOpenedWhateverTheModeIsByThen)
{
    TapModeButton tap (&sm);
    tap.setSize (65, 18);

    struct Case
    {
        const char* what;
        bool modeAtPress;
        bool latchingPress; // the press is the second of a quick pair
        bool switchByTapButton;
        float afterRelease;
    };
    // The latching case runs last: the latch it leaves would change how the next press behaves.
    const Case cases[] = {
        {"held gate, mode switched off by a state load", true, false, false, 0.0f},
        {"held gate, mode switched off by the tap-mode button", true, false, true, 0.0f},
        {"toggle, mode switched on", false, false, false, 1.0f},
        {"toggle, mode switched on by the tap-mode button", false, false, true, 1.0f},
        {"latching press, mode switched off", true, true, false, 1.0f},
    };

    // Counts every press, the first of a latching pair included, because each press must add
    // exactly one begin and one end on the send.
    int presses = 0;
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        // Each case starts with the send off and 1000 ms after the last press, so no press pairs
        // with the previous case.
        sm.set_parameter_value (send, 0.0f);
        performanceMode (c.modeAtPress);
        clock.advance (1000);
        if (c.latchingPress)
        {
            mouse.click ({5, 5});
            clock.advance (100);
            ++presses;
        }

        mouse.press ({5, 5});
        ++presses;
        ASSERT_FLOAT_EQ (value (send), 1.0f);
        // The mode flips while the button is held, either by a click on the tap-mode button or by
        // a direct write. The assertion below confirms the flip.
        if (c.switchByTapButton)
            MouseDriver{tap}.click ({5, 5});
        else
            performanceMode (!c.modeAtPress);
        ASSERT_EQ (value (pidx::GLOBAL_PERFORMANCE_MODE) > 0.5f, !c.modeAtPress);

        mouse.release ({5, 5});
        // The release acts on what its own press did, not on the mode now. A held gate closes, and
        // a toggle or a latch stays on.
        EXPECT_FLOAT_EQ (value (send), c.afterRelease);
        EXPECT_FALSE (button.isGateHeld());
        EXPECT_EQ (gestures.of (send), std::make_pair (presses, presses));
    }
    EXPECT_TRUE (gestures.balanced());
}

TEST_F (SendButton, APressAfterTheLatchedSendWasTurnedOffElsewhereHoldsItLikeAFirstPress)
{
    performanceMode (true);
    // A project state with the send off, taken before anything was latched.
    sm.set_parameter_value (send, 0.0f);
    // The saved state is a STATE element with stateVersion 1 wrapping a copy of the parameter
    // tree.
    juce::XmlElement sendOffState ("STATE");
    sendOffState.setAttribute ("stateVersion", 1);
    sendOffState.addChildElement (sm.apvts->copyState().createXml().release());

    struct Case
    {
        const char* what;
        std::function<void()> turnOff;
    };
    // Three ways to turn the send off without the button: undo, loading the saved state, and a
    // host write of normalised 0.
    const Case cases[] = {
        {"undo", [this] { sm.undo_manager.undo(); }},
        {"state load", [&] { sm.load_state (&sendOffState, false); }},
        {"host", [this] { sm.apvts->getParameter (param_ids[send])->setValueNotifyingHost (0.0f); }},
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        clock.advance (1000);
        mouse.click ({5, 5});
        clock.advance (100);
        mouse.click ({5, 5});
        ASSERT_TRUE (button.isLatched());
        ASSERT_FLOAT_EQ (value (send), 1.0f);

        c.turnOff();
        ASSERT_FLOAT_EQ (value (send), 0.0f);
        // Taken before the next press, so the check below sees that the press adds exactly one
        // begin and one end.
        const auto before = gestures.of (send);

        clock.advance (1000);
        // Although the button was latched, this press acts like a first press. It holds the send,
        // and the release closes it and clears the latch.
        mouse.press ({5, 5});
        EXPECT_FLOAT_EQ (value (send), 1.0f);
        EXPECT_TRUE (button.isGateHeld());
        mouse.release ({5, 5});
        EXPECT_FLOAT_EQ (value (send), 0.0f);
        EXPECT_FALSE (button.isLatched());
        EXPECT_EQ (gestures.of (send), std::make_pair (before.first + 1, before.second + 1));
    }
    EXPECT_TRUE (gestures.balanced());
}

TEST_F (SendButton, TheEnginesGateLightsTheButtonOnlyInPerformanceMode)
{
    // Nine gate bytes read through EditorView; this button's send reads byte 4.
    std::array<std::atomic<uint8_t>, 9> gates{};
    EditorView::Sources sources;
    sources.sendGates = &gates;
    button.processorView = EditorView (sources);
    // With byte 4 set the button is lit only in performance mode, and byte 3 alone does not light
    // it.
    gates[4] = 1;
    performanceMode (false);
    EXPECT_FALSE (button.isOn());
    performanceMode (true);
    EXPECT_TRUE (button.isOn());
    gates[4] = 0;
    gates[3] = 1;
    EXPECT_FALSE (button.isOn());
}

namespace
{
struct LanePads : ::testing::Test, ControlFixture
{
    ParameterIndex solo (int lane) const { return pidx::lane (lane, pidx::LANE_SOLO); }
};

// Reads the middle pixel of a 1× snapshot.
juce::Colour centreOf (juce::Component& c)
{
    const auto image = c.createComponentSnapshot (c.getLocalBounds(), true, 1.0f);
    return image.getPixelAt (image.getWidth() / 2, image.getHeight() / 2);
}
} // namespace

TEST_F (LanePads, SoloingALaneUnsolosTheOthersFirstEachInAGestureOfItsOwn)
{
    sm.set_parameter_value (solo (1), 1.0f);
    sm.set_parameter_value (solo (3), 1.0f);
    SoloButton two (&sm, solo (2));
    two.setSize (26, 26);
    // Clearing the log leaves only the gestures the click makes.
    gestures.log.clear();

    // Soloing lane 2 clears the solos on lanes 1 and 3, each in a gesture of its own.
    MouseDriver{two}.click ({5, 5});
    EXPECT_FLOAT_EQ (value (solo (1)), 0.0f);
    EXPECT_FLOAT_EQ (value (solo (3)), 0.0f);
    EXPECT_FLOAT_EQ (value (solo (2)), 1.0f);
    EXPECT_EQ (gestures.of (solo (1)), std::make_pair (1, 1));
    EXPECT_EQ (gestures.of (solo (3)), std::make_pair (1, 1));
    EXPECT_TRUE (gestures.balanced());

    // The click is one undo step.
    {
        const StateLock lock (&sm, true);
        sm.undo_manager.undo();
    }
    // After the undo all three solos are as they were. The redo then restores the click's result
    // for the next part.
    EXPECT_FLOAT_EQ (value (solo (1)), 1.0f);
    EXPECT_FLOAT_EQ (value (solo (3)), 1.0f);
    EXPECT_FLOAT_EQ (value (solo (2)), 0.0f);
    {
        const StateLock lock (&sm, true);
        sm.undo_manager.redo();
    }

    // Unsoloing touches no other lane.
    sm.set_parameter_value (solo (1), 1.0f);
    MouseDriver{two}.click ({5, 5});
    EXPECT_FLOAT_EQ (value (solo (2)), 0.0f);
    EXPECT_FLOAT_EQ (value (solo (1)), 1.0f);
}

TEST_F (LanePads, TheMutePadLightsWhenTheLaneIsMutedAndTogglesOnAPress)
{
    const auto mute = pidx::lane (1, pidx::LANE_MUTE);
    MuteButton pad (&sm, mute);
    pad.setSize (26, 26);
    EXPECT_FALSE (pad.isLit()); // the default 1 means audible
    const auto plain = centreOf (pad);

    // A click stores 0, muted, which lights the pad and changes its centre colour.
    MouseDriver{pad}.click ({5, 5});
    EXPECT_FLOAT_EQ (value (mute), 0.0f);
    EXPECT_TRUE (pad.isLit());
    EXPECT_NE (centreOf (pad), plain);
}

TEST_F (LanePads, APressedPadIsDrawnBrighter)
{
    SoloButton pad (&sm, solo (1));
    pad.setSize (26, 26);
    const auto corner = [&pad]
    {
        const auto image = pad.createComponentSnapshot (pad.getLocalBounds(), true, 1.0f);
        return image.getPixelAt (6, 6);
    };
    sm.set_parameter_value (solo (1), 0.0f);
    const auto before = corner();
    MouseDriver{pad}.press ({5, 5}, rightButton); // a reset: the value stays 0
    EXPECT_TRUE (pad.isPressed());
    // The pressed state alone, with no change of value, brightens pixel (6, 6).
    EXPECT_GT (corner().getPerceivedBrightness(), before.getPerceivedBrightness());
    MouseDriver{pad}.release ({5, 5});
}
