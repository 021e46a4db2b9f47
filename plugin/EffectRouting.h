#pragma once

#include "dsp/PerformanceGates.h"
#include "dsp/SidechainCompressor.h"
#include "fx/FxSlotEngine.h"

#include <juce_audio_basics/juce_audio_basics.h>

#include <array>
#include <vector>

/** Lane sends into the effects engines and the sidechain ducking of one block, and the sum of
    lanes and effects into the output. Work buffers are numbered as in the pipeline: 0–2 lanes,
    3 key, 4–6 master-lane slot inputs, 7 main output (master path), 8–10 main slot inputs
    (master path), 11 dry others, 12–14 main slot inputs, 15 effect output. */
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
    float* snapshot = nullptr;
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
int masterLaneFromSnapshot (const float* snapshot) noexcept;

/** Writes held performance gates into the snapshot, feeds the slot inputs, and runs the engines
    and the ducking. */
Result process (const Context& context) noexcept;

/** Writes the output sum of the chosen path into `output` (first C channels, n samples) and, on
    the master path, fills work buffer 15 for the "FX Bus" bus. */
void sumOutput (const Context& context, const Result& result, float* const* output) noexcept;
} // namespace EffectRouting
