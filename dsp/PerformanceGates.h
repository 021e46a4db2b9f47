#pragma once

#include "params/SanitisedSnapshot.h"

#include <juce_audio_basics/juce_audio_basics.h>

#include <array>
#include <atomic>
#include <cstdint>

/** MIDI-held gates of the nine lane sends (lane 1 A, B, C … lane 3 A, B, C). In performance mode a
    note-on holds a send on until its note-off; "all notes off" and "all sound off" release all. */
namespace PerformanceGates
{
using Gates = std::array<std::atomic<uint8_t>, 9>;

/** The gate a MIDI note drives (0–8), or −1 for a note outside the gate table. */
int gateForNote (int noteNumber) noexcept;

/** Applies one MIDI message to the gates; see handleMidi. */
void handleMessage (const juce::MidiMessage& message, float performanceMode, Gates& gates) noexcept;

/** Applies the block's MIDI to the gates, in order. `performanceMode` is the raw switch value;
    note-ons only open gates while it is above 0.5, note-offs and CC 120/123 close them in any mode. */
void handleMidi (const juce::MidiBuffer& midi, float performanceMode, Gates& gates) noexcept;

/** While the snapshot's performance mode is above 0.5, writes 1.0 into the snapshot entry of every
    held send, so the effects engines see it as on. */
void applyToSnapshot (SanitisedSnapshot& snapshot, const Gates& gates) noexcept;
} // namespace PerformanceGates
