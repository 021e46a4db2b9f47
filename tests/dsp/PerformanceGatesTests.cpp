/*
 * Tests that map MIDI notes onto nine atomic gates and write held gates into the lane sends of a
 * parameter snapshot. handleMidi applies a buffer's events in order. It opens gates only when
 * performance mode is above 0.5 but releases them in any mode. The gates keep their values between
 * calls. applyToSnapshot then sets the send of each held gate to 1 while performing.
 */
#include "dsp/PerformanceGates.h"
#include "params/ParameterIndex.h"

#include <gtest/gtest.h>

#include <vector>

namespace
{
using Gates = PerformanceGates::Gates;

// Loads each atomic gate into a plain vector so that whole gate sets compare with EXPECT_EQ.
std::vector<uint8_t> read (const Gates& gates)
{
    std::vector<uint8_t> v;
    for (const auto& g : gates)
        v.push_back (g.load());
    return v;
}

// Messages take sample positions 0, 1, 2 and so on, so the buffer keeps the order in which they
// were listed.
void send (Gates& gates, float performanceMode, std::initializer_list<juce::MidiMessage> messages)
{
    juce::MidiBuffer midi;
    int position = 0;
    for (const auto& m : messages)
        midi.addEvent (m, position++);
    PerformanceGates::handleMidi (midi, performanceMode, gates);
}

TEST (PerformanceGates, NineWhiteKeysOpenTheirGatesInPerformanceModeOnly)
{
    // White keys 24 to 38 open gates 0 to 8 in order, on any channel (here 1 + g % 16).
    const int notes[] = {24, 26, 28, 29, 31, 33, 35, 36, 38};
    for (int g = 0; g < 9; ++g)
    {
        Gates gates{};
        send (gates, 1.0f, {juce::MidiMessage::noteOn (1 + g % 16, notes[g], 0.8f)});
        std::vector<uint8_t> expected (9, 0);
        expected[(size_t)g] = 1;
        EXPECT_EQ (read (gates), expected) << "note " << notes[g];

        Gates off{};
        send (off, 0.5f, {juce::MidiMessage::noteOn (1, notes[g], 0.8f)}); // 0.5 is not on
        EXPECT_EQ (read (off), std::vector<uint8_t> (9, 0));
    }

    Gates gates{};
    // Black keys inside the range (25, 27, 30) and notes outside it (23, 39, 60) open nothing.
    send (gates, 1.0f,
          {juce::MidiMessage::noteOn (1, 25, 1.0f), juce::MidiMessage::noteOn (1, 27, 1.0f),
           juce::MidiMessage::noteOn (1, 30, 1.0f), juce::MidiMessage::noteOn (1, 23, 1.0f),
           juce::MidiMessage::noteOn (1, 39, 1.0f), juce::MidiMessage::noteOn (1, 60, 1.0f)});
    EXPECT_EQ (read (gates), std::vector<uint8_t> (9, 0));
}

TEST (PerformanceGates, ReleasesInAnyModeAndAllOffClearsEverything)
{
    Gates gates{};
    send (gates, 1.0f,
          {juce::MidiMessage::noteOn (1, 29, 1.0f), juce::MidiMessage::noteOn (2, 24, 1.0f),
           juce::MidiMessage::noteOn (3, 38, 1.0f)});
    send (gates, 1.0f, {juce::MidiMessage::controllerEvent (1, 64, 127)}); // held across blocks
    // Notes 24, 29 and 38 hold gates 0, 3 and 8; the CC 64 message leaves them unchanged.
    EXPECT_EQ (read (gates), (std::vector<uint8_t>{1, 0, 0, 1, 0, 0, 0, 0, 1}));

    send (gates, 0.0f, {juce::MidiMessage::noteOff (1, 29)});
    // In mode 0, a velocity-0 note-on on channel 5 releases note 24, although channel 2 opened it.
    send (gates, 0.0f, {juce::MidiMessage::noteOn (5, 24, (juce::uint8)0)}); // velocity 0 releases
    EXPECT_EQ (read (gates), (std::vector<uint8_t>{0, 0, 0, 0, 0, 0, 0, 0, 1}));

    for (int cc : {123, 120})
    {
        send (gates, 1.0f,
              {juce::MidiMessage::noteOn (1, 31, 1.0f), juce::MidiMessage::noteOn (1, 38, 1.0f)});
        // CC 123 and CC 120, on channel 16 and in mode 0, close every gate.
        send (gates, 0.0f, {juce::MidiMessage::controllerEvent (16, cc, 0)});
        EXPECT_EQ (read (gates), std::vector<uint8_t> (9, 0)) << "CC " << cc;
    }

    // Events apply in order: on then off in one block leaves the gate closed, off then on open.
    send (gates, 1.0f, {juce::MidiMessage::noteOn (1, 33, 1.0f), juce::MidiMessage::noteOff (1, 33)});
    EXPECT_EQ (gates[5].load(), 0);
    send (gates, 1.0f, {juce::MidiMessage::noteOff (1, 33), juce::MidiMessage::noteOn (1, 33, 1.0f)});
    EXPECT_EQ (gates[5].load(), 1);
}

TEST (PerformanceGates, HeldGatesReadAsOneInTheSnapshotWhilePerforming)
{
    Gates gates{};
    send (gates, 1.0f, {juce::MidiMessage::noteOn (1, 29, 1.0f)});

    std::vector<float> snapshot (pidx::kNumParameters, 0.0f);
    snapshot[(size_t)pidx::laneSend (3, 2)] = 0.7f;
    // Held gate 3 (note 29) shows up as lane 2 send 0 set to 1; sends with no held gate keep their
    // values, 0.7 and 0.
    snapshot[pidx::GLOBAL_PERFORMANCE_MODE] = 1.0f;
    auto sanitised = SanitisedSnapshot::sanitiseInPlace (snapshot.data());
    PerformanceGates::applyToSnapshot (sanitised, gates);
    EXPECT_EQ (snapshot[(size_t)pidx::laneSend (2, 0)], 1.0f);
    EXPECT_EQ (snapshot[(size_t)pidx::laneSend (3, 2)], 0.7f);
    EXPECT_EQ (snapshot[(size_t)pidx::laneSend (1, 0)], 0.0f);

    snapshot[(size_t)pidx::laneSend (2, 0)] = 0.0f;
    // At 0.5, performance mode counts as off, so the held gate writes nothing.
    snapshot[pidx::GLOBAL_PERFORMANCE_MODE] = 0.5f;
    sanitised = SanitisedSnapshot::sanitiseInPlace (snapshot.data());
    PerformanceGates::applyToSnapshot (sanitised, gates);
    EXPECT_EQ (snapshot[(size_t)pidx::laneSend (2, 0)], 0.0f);
}
} // namespace
