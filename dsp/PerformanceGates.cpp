/*
 * Maps nine MIDI notes to nine atomic gates and lets held gates force lane sends on in a parameter
 * snapshot. handleMidi passes each message in order to handleMessage, which closes every gate on
 * CC 120 or 123, closes one gate on its note-off and opens it on note-on only while performance
 * mode is above 0.5. applyToSnapshot later reads the gates with relaxed loads and writes them into
 * the snapshot.
 */
#include "dsp/PerformanceGates.h"

#include "params/ParameterIndex.h"

namespace PerformanceGates
{
namespace
{
// The position in this table is the gate number. For example, note 31 is index 4, which
// applyToSnapshot turns into lane 4 / 3 + 1 = 2 and send 4 % 3 = 1.
constexpr std::array<int, 9> kGateNotes{24, 26, 28, 29, 31, 33, 35, 36, 38};
constexpr int kAllSoundOff = 120;
constexpr int kAllNotesOff = 123;
} // namespace

int gateForNote (int noteNumber) noexcept
{
    for (size_t g = 0; g < kGateNotes.size(); ++g)
        if (kGateNotes[g] == noteNumber)
            return (int)g;
    return -1;
}

void handleMessage (const juce::MidiMessage& message, float performanceMode, Gates& gates) noexcept
{
    if (message.isController())
    {
        const int cc = message.getControllerNumber();
        if (cc == kAllNotesOff || cc == kAllSoundOff)
            for (auto& gate : gates)
                gate.store (0, std::memory_order_relaxed);
        // Every controller returns here, so a controller never reaches the note handling below,
        // whatever its number.
        return;
    }

    // isNoteOn() excludes velocity 0, which isNoteOff() counts as a release.
    const bool on = message.isNoteOn();
    if (!on && !message.isNoteOff())
        return;

    const int gate = gateForNote (message.getNoteNumber());
    if (gate < 0)
        return;

    if (!on)
        gates[(size_t)gate].store (0, std::memory_order_relaxed);
    else if (performanceMode > 0.5f)
        gates[(size_t)gate].store (1, std::memory_order_relaxed);
}

void handleMidi (const juce::MidiBuffer& midi, float performanceMode, Gates& gates) noexcept
{
    for (const auto metadata : midi)
        handleMessage (metadata.getMessage(), performanceMode, gates);
}

void applyToSnapshot (SanitisedSnapshot& snapshot, const Gates& gates) noexcept
{
    if (!(snapshot[pidx::GLOBAL_PERFORMANCE_MODE] > 0.5f))
        return;

    for (size_t g = 0; g < gates.size(); ++g)
        if (gates[g].load (std::memory_order_relaxed) != 0)
            snapshot.set (pidx::laneSend ((int)(g / 3) + 1, (int)(g % 3)), 1.0f);
}
} // namespace PerformanceGates
