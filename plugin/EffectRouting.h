#pragma once

#include "dsp/PerformanceGates.h"
#include "dsp/SidechainCompressor.h"
#include "fx/FxSlotEngine.h"
#include "params/SanitisedSnapshot.h"

#include <juce_audio_basics/juce_audio_basics.h>

#include <array>
#include <vector>

/** What each of the processor's work buffers carries during a piece; the one numbering that the
    pipeline, the routing and the output stage share. A first index of three (the slot inputs)
    is followed by the buffers of slots B and C. */
namespace WorkBuffer
{
enum Index : int
{
    firstLane = 0,        ///< 0–2: lanes 1, 2 and 3 after split, output EQ and gain
    masterKey = 3,        ///< the master lane's own effect output, the compressors' key
    masterInputs = 4,     ///< 4–6: slot inputs of the master lane's engine
    masterMainOutput = 7, ///< the main engine's output in the master path
    masterMainInputs = 8, ///< 8–10: the main engine's slot inputs in the master path
    dryOthers = 11,       ///< the other lanes without a send, to be ducked
    mainInputs = 12,      ///< 12–14: the main engine's slot inputs in the plain path
    effectOutput = 15,    ///< what the effects add to the output: also the "FX Bus" content
    count = 16
};
} // namespace WorkBuffer

/** Lane sends into the effects engines and the sidechain ducking of one block, and the sum of
    lanes and effects into the output, over the work buffers numbered by WorkBuffer::Index. */
namespace EffectRouting
{
enum class Path
{
    none,
    plain,
    master
};

/** What the routing of one block decided, for the output sum and the "FX Bus" bus. */
struct Result
{
    Path path = Path::none;
    int masterLane = 0;
    bool mainEngineRan = false;
    bool masterHasSend = false;
    bool anyDryOthers = false;
    std::array<bool, 3> anySend{};
    float lowestGain = 1.0f; ///< the first compressor's lowest gain; 1.0 outside the master path
};

/** Everything the routing works with; the engines and compressors may be null. */
struct Context
{
    SanitisedSnapshot* snapshot = nullptr; ///< the held gates are written into it
    const PerformanceGates::Gates* sendGates = nullptr;
    juce::AudioBuffer<float>* workBuffers = nullptr;
    int numChannels = 0;
    int numSamples = 0;
    std::array<bool, 3> audible{};
    double bpm = 120.0;
    const std::vector<uint8_t>* triggerFlags = nullptr;
    FxSlotEngine* mainEngine = nullptr;
    FxSlotEngine* masterEngine = nullptr;
    SidechainCompressor* firstCompressor = nullptr;
    SidechainCompressor* secondCompressor = nullptr;
};

/** The sidechain master lane (1–3), or 0 for none, from the sanitised snapshot value rounded
    half away from zero. */
int masterLaneFromSnapshot (const SanitisedSnapshot& snapshot) noexcept;

/** Writes held performance gates into the snapshot, feeds the slot inputs, and runs the engines
    and the ducking. */
Result process (const Context& context) noexcept;

/** Writes the output sum of the chosen path into `output` (first C channels, n samples) and, on
    the master path, fills work buffer 15 for the "FX Bus" bus. */
void sumOutput (const Context& context, const Result& result, float* const* output) noexcept;
} // namespace EffectRouting
