/*
 * Checks how the effect routing stage spreads three lanes over the effect slots and the output,
 * first on its own and then inside the whole plugin. `RoutingRig` writes a separate tone per lane
 * into work buffers 0–2, runs `EffectRouting::process` and then `sumOutput` into a host buffer.
 * `weight` then projects a buffer onto each lane's tone to read how much of that lane arrived
 * there, both at the output and on the FX Bus in work buffer 15. The pipeline cases drive a
 * `PluginProcessor` with parameters and MIDI. They cover the performance-mode send gate, the
 * master lane never being ducked, the sidechain gain it publishes, and that a fully loaded master
 * path makes no heap allocation.
 */
#include "params/ParameterTable.h"
#include "plugin/EffectRouting.h"
#include "plugin/PipelineFixture.h"
#include "support/AllocationCounter.h"
#include "support/Snapshots.h"

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <memory>
#include <vector>

namespace
{
constexpr double kPi = 3.14159265358979323846;
constexpr float kRate = 48000.0f;
constexpr int kBlock = 480;
constexpr std::array<double, 3> kToneHz{500.0, 700.0, 1100.0};

// Each tone makes whole cycles in one 480-sample block (5, 7 and 11 cycles at 500, 700 and 1100
// Hz), so over a block the three are orthogonal and one lane's projection ignores the others.
float tone (int lane, long long i)
{
    return 0.25f * (float)std::sin (2.0 * kPi * kToneHz[(size_t)lane] * (double)i / kRate);
}

/** The routing stage alone, with real engines and compressors, lanes written straight into work
    buffers 0–2. */
struct RoutingRig
{
    // All 16 work buffers and the host buffer are sized to one block, and both engines are
    // prepared before any block runs. Every slot is set to overdrive at dry/wet 0, and the
    // sidechain master starts at 0.
    RoutingRig()
    {
        for (auto& b : work)
            b.setSize (2, kBlock);
        host.setSize (2, kBlock);
        for (auto* e : {&mainEngine, &masterEngine})
            e->prepare (kBlock, 2, kRate);
        snapshot = snapshotWithoutSends();
        for (int slot = 0; slot < 3; ++slot)
        {
            snapshot[(size_t)pidx::slot (slot, pidx::FX_EFFECT)] = (float)EffectType::overdrive;
            snapshot[(size_t)pidx::slot (slot, pidx::FX_DRYWET)] = 0.0f;
        }
        snapshot[pidx::GLOBAL_SC_MASTER] = 0.0f;
        snapshot[pidx::GLOBAL_SC_RATIO] = 1.0f; // routing cases: a master keys, but nothing ducks
    }

    // Fills every lane for both channels, the right one multiplied by `rightSign`. It then
    // sanitises the current snapshot, so edits made between blocks take effect, and wires the
    // context to the rig's engines and compressors. It runs routing, sums into `host`, and returns
    // the path and gain that routing reports.
    EffectRouting::Result runBlock (long long start,
                                    const std::array<std::function<float (long long)>, 3>& lanes)
    {
        for (int lane = 0; lane < 3; ++lane)
            for (int c = 0; c < 2; ++c)
                for (int i = 0; i < kBlock; ++i)
                    work[(size_t)lane].setSample (
                        c, i, (c == 0 ? 1.0f : rightSign) * lanes[(size_t)lane](start + i));

        EffectRouting::Context ctx;
        auto sanitised = SanitisedSnapshot::sanitiseInPlace (snapshot.data());
        ctx.snapshot = &sanitised;
        ctx.workBuffers = work.data();
        ctx.numChannels = 2;
        ctx.numSamples = kBlock;
        ctx.audible = audible;
        ctx.mainEngine = &mainEngine;
        ctx.masterEngine = &masterEngine;
        ctx.firstCompressor = &first;
        ctx.secondCompressor = &second;
        const auto result = EffectRouting::process (ctx);
        EffectRouting::sumOutput (ctx, result, host.getArrayOfWritePointers());
        return result;
    }

    // Blocks start at b × kBlock, so the tones keep a continuous phase from block to block; only
    // the last block's result is returned.
    EffectRouting::Result runTones (int blocks)
    {
        EffectRouting::Result result;
        for (int b = 0; b < blocks; ++b)
            result = runBlock ((long long)b * kBlock, {[] (long long i) { return tone (0, i); },
                                                       [] (long long i) { return tone (1, i); },
                                                       [] (long long i) { return tone (2, i); }});
        return result;
    }

    // Least-squares weight of one lane in channel `c`: dot(buffer, tone) / dot(tone, tone). The
    // right channel is compared with the negated tone, to match the default `rightSign` of −1. A
    // buffer holding exactly 0.5 × tone gives 0.5.
    static double weight (const juce::AudioBuffer<float>& b, int lane, long long start, int c)
    {
        double dot = 0, norm = 0;
        for (int i = 0; i < kBlock; ++i)
        {
            const double t = (c == 0 ? 1.0 : -1.0) * tone (lane, start + i);
            dot += b.getSample (c, i) * t;
            norm += t * t;
        }
        return dot / norm;
    }

    std::vector<float> snapshot;
    std::array<juce::AudioBuffer<float>, 16> work;
    juce::AudioBuffer<float> host;
    FxSlotEngine mainEngine, masterEngine;
    SidechainCompressor first{kRate}, second{kRate};
    std::array<bool, 3> audible{true, true, true};
    float rightSign = -1.0f; ///< the right channel of every lane is the left one times this
};

// Each lane's `sends` string lists the slot letters it sends to, and `master` 0 means no master
// lane. `output` and `fxBus` hold the expected weight of each lane at the host output and in work
// buffer 15.
struct RoutingCase
{
    const char* name;
    std::array<const char*, 3> sends;
    bool flowAB;
    int master;
    std::array<bool, 3> audible;
    EffectRouting::Path path;
    std::array<double, 3> output, fxBus;
};

TEST (EffectRouting, SendsChainingAndMasterLaneRouteEachToneAtItsWeight)
{
    using P = EffectRouting::Path;
    // clang-format off
    const RoutingCase cases[] = {
        {"no sends",                   {"", "", ""},    false, 0, {true, true, true},  P::none,   {1, 1, 1},       {0, 0, 0}},
        {"lane 2 to B",                {"", "B", ""},   false, 0, {true, true, true},  P::plain,  {1, 1, 1},       {0, 1, 0}},
        {"one lane per slot",          {"A", "B", "C"}, false, 0, {true, true, true},  P::plain,  {.25, .25, .5},  {.25, .25, .5}},
        {"two lanes into A",           {"A", "A", ""},  false, 0, {true, true, true},  P::plain,  {1, 1, 1},       {1, 1, 0}},
        {"A chained into B",           {"A", "B", ""},  true,  0, {true, true, true},  P::plain,  {1, 1, 1},       {1, 1, 0}},
        {"muted lane leaves the mask", {"A", "B", ""},  false, 0, {false, true, true}, P::plain,  {0, 1, 1},       {0, 1, 0}},
        {"master 3 without sends",     {"", "", ""},    false, 3, {true, true, true},  P::master, {1, 1, 1},       {0, 0, 0}},
        {"master 2 with a send",       {"B", "A", ""},  false, 2, {true, true, true},  P::master, {1, 1, 1},       {1, 1, 0}},
        {"master 1, all send to A",    {"A", "A", "A"}, false, 1, {true, true, true},  P::master, {1, 1, 1},       {1, 1, 1}},
        {"master 2, A and C share",    {"A", "B", "C"}, false, 2, {true, true, true},  P::master, {.5, 1, .5},     {.5, 1, .5}},
    };
    // clang-format on

    for (const auto& rc : cases)
    {
        RoutingRig rig;
        rig.audible = rc.audible;
        // Each letter turns on one send: "AB" on lane 1 sets laneSend(1, 0) and laneSend(1, 1) to
        // 1.
        for (int lane = 0; lane < 3; ++lane)
            for (const char* s = rc.sends[(size_t)lane]; *s != 0; ++s)
                rig.snapshot[(size_t)pidx::laneSend (lane + 1, *s - 'A')] = 1.0f;
        rig.snapshot[pidx::FX_FLOW_FLOW_AB] = rc.flowAB ? 1.0f : 0.0f;
        rig.snapshot[pidx::GLOBAL_SC_MASTER] = (float)rc.master;

        // Three blocks are run, and the weights below are read from the third, which starts at 2 ×
        // kBlock.
        const auto result = rig.runTones (3);
        EXPECT_EQ (result.path, rc.path) << rc.name;
        for (int lane = 0; lane < 3; ++lane)
            for (int c = 0; c < 2; ++c)
            {
                EXPECT_NEAR (RoutingRig::weight (rig.host, lane, 2 * kBlock, c), rc.output[(size_t)lane],
                             1e-3)
                    << rc.name << ": output, lane " << lane + 1;
                const double fx =
                    rc.path == P::none ? 0.0 : RoutingRig::weight (rig.work[15], lane, 2 * kBlock, c);
                EXPECT_NEAR (fx, rc.fxBus[(size_t)lane], 1e-3) << rc.name << ": FX Bus, lane " << lane + 1;
            }
    }
}

TEST (EffectRouting, MasterLaneIndexRoundsHalvesAwayAndIgnoresNonFiniteValues)
{
    struct Case
    {
        float value;
        int lane;
    };
    // Halves round away from zero (0.5 → 1, 1.5 → 2, 2.5 → 3). Negatives give 0, values above 3
    // give 3, and NaN or infinity give 0.
    const Case cases[] = {{0.0f, 0},
                          {0.49f, 0},
                          {0.5f, 1},
                          {1.5f, 2},
                          {2.5f, 3},
                          {-2.0f, 0},
                          {7.0f, 3},
                          {std::numeric_limits<float>::quiet_NaN(), 0},
                          {std::numeric_limits<float>::infinity(), 0}};
    auto snapshot = snapshotAtDefaults();
    for (const auto& c : cases)
    {
        snapshot[pidx::GLOBAL_SC_MASTER] = c.value;
        EXPECT_EQ (
            EffectRouting::masterLaneFromSnapshot (SanitisedSnapshot::sanitiseInPlace (snapshot.data())),
            c.lane)
            << c.value;
    }
}

TEST (EffectRouting, DuckingIsAStaticGainOnTheOtherLanesAndNeverOnTheMaster)
{
    struct Case
    {
        float keyDb, ratio, expectedDb;
    };
    // The expected gains fit a static curve with a −24 dB threshold. A −12 dB key is 12 dB over,
    // and ratio 4 cuts it by 12 × (1 − 1/4) = 9 dB; a −30 dB key stays under and is not cut.
    const Case cases[] = {
        {-30.0f, 4.0f, 0.0f}, {-12.0f, 4.0f, -9.0f}, {-18.0f, 64.0f, -6.0f * 63.0f / 64.0f}};
    for (const auto& c : cases)
    {
        // Lane 2 is the master; lane 1 goes through slot A, lane 3 reaches the output directly.
        RoutingRig rig;
        rig.rightSign = 1.0f; // a key whose channels cancel would duck nothing
        rig.snapshot[pidx::GLOBAL_SC_MASTER] = 2.0f;
        rig.snapshot[pidx::GLOBAL_SC_RATIO] = c.ratio;
        rig.snapshot[(size_t)pidx::laneSend (1, 0)] = 1.0f;
        const float key = std::pow (10.0f, c.keyDb / 20.0f);
        EffectRouting::Result result;
        // 200 blocks (2 s) give the compressor time to settle on its static gain before the last
        // block is measured.
        for (int b = 0; b < 200; ++b)
            result = rig.runBlock ((long long)b * kBlock,
                                   {[] (long long) { return 0.1f; }, [key] (long long) { return key; },
                                    [] (long long) { return 0.01f; }});
        const float gain = std::pow (10.0f, c.expectedDb / 20.0f);
        // The host output is the unducked key plus lanes 1 and 3, each at the ducked gain.
        EXPECT_NEAR (rig.host.getSample (0, kBlock - 1), key + 0.1f * gain + 0.01f * gain, 2e-4f) << c.keyDb;
        EXPECT_NEAR (rig.host.getSample (1, kBlock - 1), key + 0.1f * gain + 0.01f * gain, 2e-4f);
        EXPECT_NEAR (result.lowestGain, gain, 2e-4f);
        EXPECT_NEAR (rig.work[15].getSample (0, kBlock - 1), 0.1f * gain, 2e-5f); // "FX Bus": ducked effects
    }
}

//==============================================================================
using namespace pipeline_test;

double rms (const std::vector<float>& x, size_t from, size_t to)
{
    double sum = 0;
    for (size_t i = from; i < to; ++i)
        sum += (double)x[i] * x[i];
    return std::sqrt (sum / (double)(to - from));
}

/** Runs `blocks` blocks of a quiet sine with `midi` at the start of the first; returns the RMS
    of the last block's left output. */
double runWithMidi (PluginProcessor& p, const juce::MidiBuffer& midi, int blocks = 6)
{
    juce::AudioBuffer<float> buffer (2, 512);
    // Static, so the sine keeps running across every call, even across processors; only its level
    // matters here.
    static long long t = 0;
    for (int b = 0; b < blocks; ++b)
    {
        for (int c = 0; c < 2; ++c)
            for (int i = 0; i < 512; ++i)
                buffer.setSample (c, i, 0.3f * (float)std::sin (0.01 * (double)(t + i)));
        t += 512;
        juce::MidiBuffer m;
        if (b == 0)
            m = midi;
        p.processBlock (buffer, m);
    }
    // Only the last block's left channel is measured, after earlier blocks have settled.
    std::vector<float> left (buffer.getReadPointer (0), buffer.getReadPointer (0) + 512);
    return rms (left, 0, 512);
}

TEST (EffectRoutingInPipeline, HeldGateSwitchesTheSendOnUntilReleasedOrAllNotesOff)
{
    // Slot A crushes to one bit: a quiet signal sent there comes out silent.
    auto p = makeProcessor (512);
    setParameter (*p, pidx::slot (0, pidx::FX_EFFECT), (float)EffectType::bitcrush);
    setParameter (*p, pidx::slot (0, pidx::FX_BITCRUSH_BITS), 1.0f);
    setParameter (*p, pidx::slot (0, pidx::FX_DRYWET), 100.0f);
    const auto event = [] (const juce::MidiMessage& m)
    {
        juce::MidiBuffer b;
        b.addEvent (m, 0);
        return b;
    };
    const auto note35On = event (juce::MidiMessage::noteOn (1, 35, (juce::uint8)100)); // lane 3 → A
    // Level with no MIDI, used as the reference for the steps that should not be silent.
    const double dry = runWithMidi (*p, {});
    ASSERT_GT (dry, 0.1);

    struct Step
    {
        float performanceMode;
        juce::MidiBuffer midi;
        bool silent;
    };
    // All steps run on the same processor, so each starts from the gate state the previous step
    // left. A note-off, all-notes-off, or all-sound-off on another channel each closes the send
    // again. Black key 34 does not open it.
    const Step steps[] = {
        {0.5f, note35On, false}, // 0.5 is not performance mode
        {1.0f, note35On, true},
        {1.0f, {}, true}, // held across blocks
        {1.0f, event (juce::MidiMessage::noteOff (1, 35)), false},
        {1.0f, note35On, true},
        {1.0f, event (juce::MidiMessage::allNotesOff (1)), false},
        {1.0f, note35On, true},
        {1.0f, event (juce::MidiMessage::allSoundOff (2)), false},
        {1.0f, event (juce::MidiMessage::noteOn (1, 34, (juce::uint8)100)), false}, // a black key
    };
    for (size_t s = 0; s < std::size (steps); ++s)
    {
        setParameter (*p, pidx::GLOBAL_PERFORMANCE_MODE, steps[s].performanceMode);
        const double level = runWithMidi (*p, steps[s].midi);
        if (steps[s].silent)
            EXPECT_LT (level, 1e-6) << "step " << s;
        else
            EXPECT_GT (level, 0.5 * dry) << "step " << s;
    }
}

TEST (EffectRoutingInPipeline, MasterLaneIsNeverDuckedAndAnEmptyBlockPublishesUnity)
{
    // With detection out of reach lane 3 carries the whole input, so as master it keys and is never ducked.
    auto p = makeProcessor (512);
    detectNothing (*p);
    setParameter (*p, pidx::GLOBAL_SC_MASTER, 3.0f);
    const auto input = constant (2, 6000, 0.5f);
    const auto out = run (*p, input, 512);
    // Output equals the input delayed by 480 samples to within 1e-6, so lane 3, as master, reaches
    // the output with no gain reduction.
    EXPECT_LT (maxDifference (out[0], delayedWithFade (input[0], 480)), 1e-6f);
    EXPECT_LT (p->sidechainGain.load(), 0.5f); // the first compressor ducks the (silent) others

    // A zero-sample block puts the published sidechain gain back to 1.
    juce::AudioBuffer<float> empty (2, 0);
    juce::MidiBuffer midi;
    p->processBlock (empty, midi);
    EXPECT_EQ (p->sidechainGain.load(), 1.0f);
}

TEST (EffectRoutingInPipeline, PublishedGainIsTheMinimumOfTheWholeHostBlock)
{
    // A burst early in a block four times the prepared size, then silence: the last piece alone
    // would publish a milder gain than the block's lowest.
    Signal input = constant (2, 2048, 0.0f);
    // A 0.9 burst over samples 100–399, with silence around it.
    for (int c = 0; c < 2; ++c)
        std::fill (input[(size_t)c].begin() + 100, input[(size_t)c].begin() + 400, 0.9f);

    // One 2048-sample block on a processor prepared for 512, against the same input fed as four
    // 512-sample blocks; the first must publish the lowest gain the pieces saw.
    auto whole = makeProcessor (512);
    setParameter (*whole, pidx::GLOBAL_SC_MASTER, 3.0f);
    run (*whole, input, 2048);

    auto pieces = makeProcessor (512);
    setParameter (*pieces, pidx::GLOBAL_SC_MASTER, 3.0f);
    float lowest = 1.0f, last = 1.0f;
    for (int start = 0; start < 2048; start += 512)
    {
        Signal piece (2);
        for (int c = 0; c < 2; ++c)
            piece[(size_t)c].assign (input[(size_t)c].begin() + start,
                                     input[(size_t)c].begin() + start + 512);
        run (*pieces, piece, 512);
        last = pieces->sidechainGain.load();
        lowest = std::min (lowest, last);
    }
    EXPECT_LT (lowest, last);
    EXPECT_EQ (whole->sidechainGain.load(), lowest);
}

TEST (EffectRoutingInPipeline, MasterPathWithAllSlotsActiveAllocatesNothing)
{
    auto p = makeProcessor (512, 48000.0, 2, true);
    setParameter (*p, pidx::GLOBAL_SC_MASTER, 3.0f);
    setParameter (*p, pidx::GLOBAL_PERFORMANCE_MODE, 1.0f);
    const float types[3] = {(float)EffectType::bitcrush, (float)EffectType::overdrive,
                            (float)EffectType::waveshaper};
    for (int slot = 0; slot < 3; ++slot)
    {
        setParameter (*p, pidx::slot (slot, pidx::FX_EFFECT), types[slot]);
        // Lanes 3 and 1 send to every slot, and slot A flows into B, so every slot runs on the
        // master path.
        setParameter (*p, pidx::laneSend (3, slot), 1.0f);
        setParameter (*p, pidx::laneSend (1, slot), 1.0f);
    }
    setParameter (*p, pidx::FX_FLOW_FLOW_AB, 1.0f);

    // Block sizes include 1, 0, the prepared 512, and 3000, which is larger than the prepared
    // size.
    const int sizes[] = {512, 1, 1024, 3000, 0, 77};
    juce::AudioBuffer<float> buffer (10, 3000);
    juce::MidiBuffer notes;
    notes.addEvent (juce::MidiMessage::noteOn (1, 26, (juce::uint8)90), 3);
    notes.addEvent (juce::MidiMessage::controllerEvent (1, 123, 0), 50);
    // Both MIDI buffers reserve space in advance, so adding events inside the counted loop needs
    // no new memory.
    notes.ensureSize (4096);
    juce::MidiBuffer midi;
    midi.ensureSize (4096);
    // The host's buffer reaches its largest allocation before counting (JUCE's resize can grow it
    // once through malloc, which the sanitizer builds count).
    for (const auto n : sizes)
        buffer.setSize (10, n, false, false, true);

    // Allocations are counted only from here, after all setup.
    AllocationCounter counter;
    for (int block = 0; block < 600; ++block)
    {
        const int n = sizes[block % 6];
        buffer.setSize (10, n, false, false, true);
        for (int c = 0; c < 2; ++c)
            for (int i = 0; i < n; ++i)
                buffer.setSample (c, i, 0.4f * (float)std::sin (0.02 * (double)(block * 100 + i)));
        midi.clear();
        if (block % 10 == 0)
            midi.addEvents (notes, 0, -1, 0);
        p->processBlock (buffer, midi);
    }
    EXPECT_EQ (counter.count(), 0u);
}
} // namespace
