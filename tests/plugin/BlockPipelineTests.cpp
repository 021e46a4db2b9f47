/*
 * Drives a PluginProcessor block by block through the pipeline_test fixture and checks what
 * processBlock produces end to end. The checks cover output equal to the input delayed by the
 * lookahead, identical results for any block size, and the fade-in after construction and after
 * transport jumps. They also cover tempo taken from the play head, bypass, the gain and mix
 * formulas, clamping of stored values, refusal of unusable prepare arguments, peak meters,
 * MIDI-driven send gates, and heap allocation during processing. Each test builds its own
 * processor, and any test that installs a ManualPlayHead detaches it with setPlayHead (nullptr)
 * before the head is destroyed.
 */
#include "PipelineFixture.h"

#include "support/AllocationCounter.h"

using namespace pipeline_test;

namespace
{
constexpr int kDefaultLatency48k = 480; // 10 ms lookahead at 48 kHz

/** A play head whose position the test moves by hand. */
struct ManualPlayHead : juce::AudioPlayHead
{
    juce::Optional<PositionInfo> getPosition() const override
    {
        // An empty Optional stands for a host that gives no position at all, which the tempo test
        // uses to reach the 120 bpm fallback.
        if (!present)
            return {};
        PositionInfo info;
        info.setIsPlaying (playing);
        info.setTimeInSamples (time);
        if (hasTempo)
            info.setBpm (bpm);
        return info;
    }

    bool present = true, playing = true, hasTempo = true;
    int64_t time = 0;
    double bpm = 120.0;
};

/** Runs one block of `n` samples of constant 1.0 and returns channel 0. */
std::vector<float> runConstantBlock (PluginProcessor& p, int n)
{
    // Feeds two channels of 1.0 as one block of n samples, so the returned samples show the gain
    // and fade shapes directly.
    return run (p, constant (2, n, 1.0f), n)[0];
}
} // namespace

TEST (BlockPipeline, DefaultParametersOutputTheInputDelayedByTheLookahead)
{
    auto p = makeProcessor();
    const auto input = noise (2, 4000);
    // The 1e-6 tolerance allows float rounding but no processing of the signal.
    const auto out = run (*p, input, 512);
    for (int c = 0; c < 2; ++c)
        EXPECT_LT (maxDifference (out[(size_t)c], delayedWithFade (input[(size_t)c], kDefaultLatency48k)),
                   1e-6f);
}

TEST (BlockPipeline, BlockSizesGiveBitIdenticalOutput)
{
    // Includes blocks longer than twice the prepared size, which must be processed in full. The
    // detector seeds its envelopes from the RMS of the first block that carries signal, so a common
    // lead-in gives every run the same first block.
    const auto leadIn = noise (2, 512, 3);
    // Fixed seeds make every render see the same lead-in and the same noise.
    const auto input = noise (2, 9000, 7);
    const auto render = [&] (int blockSize)
    {
        auto p = makeProcessor (512);
        setParameter (*p, pidx::GLOBAL_INPUT_GAIN, 3.0f);
        setParameter (*p, pidx::GLOBAL_OUTPUT_GAIN, -4.5f);
        setParameter (*p, pidx::GLOBAL_MIX, 70.0f);
        setParameter (*p, pidx::laneSend (3, 1), 1.0f); // through the effects engine
        run (*p, leadIn, 512);
        // Block size 1 covers per-sample calls, and 1000 and 3000 cover blocks larger than the
        // prepared 512.
        return run (*p, input, blockSize);
    };

    const auto reference = render (64);
    // Ensures the output is not silent, which would make the equality checks below pass trivially.
    EXPECT_GT (std::abs (reference[0][5000]), 0.0f);
    for (const int blockSize : {1, 256, 1000, 3000})
    {
        SCOPED_TRACE (blockSize);
        const auto out = render (blockSize);
        // Exact vector equality, so any dependence on block boundaries, even a rounding
        // difference, fails here.
        EXPECT_EQ (out[0], reference[0]);
        EXPECT_EQ (out[1], reference[1]);
    }
}

TEST (BlockPipeline, FirstSamplesAfterConstructionFadeIn)
{
    auto p = makeProcessor (32);
    // A lookahead of 0 removes the delay, so the fade ramp starts at the very first output sample.
    setParameter (*p, pidx::TD_LOOKAHEAD, 0.0f);
    const auto first = runConstantBlock (*p, 32);
    const auto second = runConstantBlock (*p, 32);
    const auto third = runConstantBlock (*p, 32);
    for (int i = 0; i < 32; ++i)
    {
        // The ramp is linear over 64 samples: sample i of the first block is i/64, the second
        // block continues at (32+i)/64, and from sample 64 on the gain is 1.
        EXPECT_FLOAT_EQ (first[(size_t)i], (float)i / 64.0f);
        EXPECT_FLOAT_EQ (second[(size_t)i], (float)(32 + i) / 64.0f);
        EXPECT_FLOAT_EQ (third[(size_t)i], 1.0f);
    }
}

TEST (BlockPipeline, TransportJumpsRestartTheFadeInOnlyBeyondTheTolerance)
{
    // Tolerance at 48 kHz with 256-sample blocks: max(2400, 512) samples.
    struct Case
    {
        int64_t jumpTo;
        bool stopFirst;
        bool expectFade;
    };
    // Four 256-sample blocks starting at 50000 end at 51024, where a continuous transport starts
    // the next block.
    constexpr int64_t next = 50000 + 256 * 4; // where the fifth block should start
    const Case cases[] = {
        {next, false, false},        // the expected next position
        {next + 2400, false, false}, // within the tolerance
        {next - 2400, false, false},
        {next + 2401, false, true},   // just beyond it
        {next + 100000, false, true}, // locate forward
        {0, false, true},             // loop back
        {next + 100000, true, false}, // pressing play again does not fade
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.jumpTo);
        auto p = makeProcessor (256);
        setParameter (*p, pidx::TD_LOOKAHEAD, 0.0f);
        ManualPlayHead head;
        head.time = 50000;
        p->setPlayHead (&head);
        for (int block = 0; block < 4; ++block, head.time += 256)
            runConstantBlock (*p, 256);

        if (c.stopFirst)
        {
            head.playing = false;
            // A block with the transport stopped makes the next position change count as a restart
            // of playback, not a jump.
            runConstantBlock (*p, 256);
            head.playing = true;
        }
        // A jump of up to 2400 samples either side of next is accepted. At next + 2401 the fade
        // restarts, which shows as 0 at sample 0 and 32/64 = 0.5 at sample 32.
        head.time = c.jumpTo;
        const auto out = runConstantBlock (*p, 256);
        EXPECT_FLOAT_EQ (out[0], c.expectFade ? 0.0f : 1.0f);
        EXPECT_FLOAT_EQ (out[32], c.expectFade ? 0.5f : 1.0f);
        EXPECT_FLOAT_EQ (out[64], 1.0f);
        p->setPlayHead (nullptr);
    }
}

TEST (BlockPipeline, HostTempoIsUsedOnlyWhenMeaningful)
{
    struct Case
    {
        bool present;
        bool hasTempo;
        double bpm;
        double expected;
    };
    // Tempo falls back to 120 when there is no position, no bpm, or a bpm that is not positive and
    // finite; other values are clamped to 20..999.
    const Case cases[] = {
        {true, true, 174.0, 174.0},
        {false, false, 0.0, 120.0},
        {true, false, 0.0, 120.0},
        {true, true, 0.0, 120.0},
        {true, true, -90.0, 120.0},
        {true, true, std::numeric_limits<double>::quiet_NaN(), 120.0},
        {true, true, std::numeric_limits<double>::infinity(), 120.0},
        {true, true, 1.0e9, 999.0},
        {true, true, 0.5, 20.0},
    };
    for (const auto& c : cases)
    {
        auto p = makeProcessor (64);
        ManualPlayHead head;
        head.present = c.present;
        head.hasTempo = c.hasTempo;
        head.bpm = c.bpm;
        p->setPlayHead (&head);
        runConstantBlock (*p, 64);
        EXPECT_DOUBLE_EQ (p->getEffectsTempo(), c.expected) << c.bpm;
        p->setPlayHead (nullptr);
    }
}

TEST (BlockPipeline, GlobalBypassOutputsTheDelayedInputWithoutInputGain)
{
    auto p = makeProcessor();
    setParameter (*p, pidx::GLOBAL_BYPASS, 1.0f);
    setParameter (*p, pidx::GLOBAL_INPUT_GAIN, 6.0f);
    setParameter (*p, pidx::GLOBAL_OUTPUT_GAIN, -12.0f);
    const auto input = noise (2, 3000);
    // In bypass neither input gain nor output gain applies; only the lookahead delay and the
    // fade-in remain, so the tolerance is tighter.
    const auto out = run (*p, input, 500);
    for (int c = 0; c < 2; ++c)
        EXPECT_LT (maxDifference (out[(size_t)c], delayedWithFade (input[(size_t)c], kDefaultLatency48k)),
                   1e-7f);

    // The meters show the bypassed signal of the last block.
    float peak = 0.0f;
    // With 500-sample blocks the last block covers samples 2500-2999, the range the meter must
    // reflect.
    for (size_t i = 2500; i < 3000; ++i)
        peak = std::max (peak, std::abs (out[0][i]));
    EXPECT_FLOAT_EQ (p->outputPeakL.load(), peak);
}

TEST (BlockPipeline, OutputGainAndMixFollowTheirFormulas)
{
    struct Case
    {
        float mixPercent, outputDb, inputDb;
    };
    for (const auto& c : {Case{100.0f, -6.0f, 0.0f}, Case{50.0f, -6.0f, 0.0f}, Case{0.0f, -12.0f, 4.0f},
                          Case{25.0f, 3.0f, -3.0f}})
    {
        SCOPED_TRACE (c.mixPercent);
        auto p = makeProcessor();
        setParameter (*p, pidx::GLOBAL_MIX, c.mixPercent);
        setParameter (*p, pidx::GLOBAL_OUTPUT_GAIN, c.outputDb);
        setParameter (*p, pidx::GLOBAL_INPUT_GAIN, c.inputDb);
        const auto input = noise (2, 3000);
        const auto out = run (*p, input, 512);

        // The first block starts at the output-gain target, so the gain is constant from sample 0.
        const auto wet = std::pow (10.0f, 0.05f * c.outputDb);
        const auto mix = c.mixPercent * 0.01f;
        // Output gain scales only the wet part. For mix 50 % and -6 dB, wet is about 0.501, so the
        // gain is 0.5 + 0.5 × 0.501 ≈ 0.751 times the input gain; at mix 0 the output gain has no
        // effect.
        const auto expectedGain = std::pow (10.0f, 0.05f * c.inputDb) * ((1.0f - mix) + mix * wet);
        EXPECT_LT (maxDifference (out[1], delayedWithFade (input[1], kDefaultLatency48k, expectedGain)),
                   1e-6f);
    }
}

TEST (BlockPipeline, StateChangeSnapsTheOutputGainInsteadOfGliding)
{
    auto p = makeProcessor (256);
    setParameter (*p, pidx::TD_LOOKAHEAD, 0.0f);
    // Four blocks of 1.0 finish the fade-in, so the later samples show only the output gain.
    run (*p, constant (2, 1024, 1.0f), 256);

    setParameter (*p, pidx::GLOBAL_OUTPUT_GAIN, -15.0f);
    const auto glide = runConstantBlock (*p, 256);
    EXPECT_GT (glide[0], 0.9f); // a 50 ms glide from 0 dB

    p->reset(); // like a state load, the next block starts at the target
    const auto snapped = runConstantBlock (*p, 256);
    // -15 dB is 10^(-15/20) = 10^-0.75 ≈ 0.178, applied from the first sample after reset.
    EXPECT_FLOAT_EQ (snapped[0], std::pow (10.0f, -0.75f));
}

TEST (BlockPipeline, HostileStoredValuesAreSanitisedBeforeUse)
{
    auto p = makeProcessor();
    setParameter (*p, pidx::GLOBAL_OUTPUT_GAIN, std::numeric_limits<float>::quiet_NaN()); // default 0 dB
    setParameter (*p, pidx::GLOBAL_INPUT_GAIN, 1.0e9f);                                   // clamped to +15 dB
    setParameter (*p, pidx::GLOBAL_MIX, -std::numeric_limits<float>::infinity());         // default 100 %
    setParameter (*p, pidx::TD_LOOKAHEAD, 1.0e12f);                                       // clamped to 20 ms
    const auto input = noise (2, 4000);
    const auto out = run (*p, input, 512);
    // 20 ms at 48 kHz is 960 samples, so the reported latency follows the clamped lookahead, not
    // the stored 1e12.
    EXPECT_EQ (p->getCurrentLatency(), 960);
    // 10^0.75 is the +15 dB of clamped input gain; an output gain of 0 dB and a mix of 100 % leave
    // it unchanged.
    EXPECT_LT (maxDifference (out[0], delayedWithFade (input[0], 960, std::pow (10.0f, 0.75f))), 1e-5f);
}

TEST (BlockPipeline, UnusablePrepareArgumentsLeaveTheProcessorSilent)
{
    const auto nan = std::numeric_limits<double>::quiet_NaN();
    const auto inf = std::numeric_limits<double>::infinity();
    // Sample rates that are zero, negative, non-finite or huge, and block sizes that are zero or
    // negative, must all be refused.
    const std::pair<double, int> cases[] = {{0.0, 512},     {-48000.0, 512}, {nan, 512},    {inf, 512},
                                            {1.0e300, 512}, {48000.0, 0},    {48000.0, -64}};
    for (const bool preparedBefore : {false, true})
    {
        for (const auto& [rate, size] : cases)
        {
            SCOPED_TRACE (testing::Message() << rate << " " << size << " " << preparedBefore);
            auto p = std::make_unique<PluginProcessor>();
            if (preparedBefore)
                p->prepareToPlay (48000.0, 512);
            p->prepareToPlay (rate, size);
            EXPECT_FALSE (p->isPrepared());
            for (const bool hostBypass : {false, true})
            {
                // Both processBlock and processBlockBypassed (the last argument) must then write
                // exact zeros, not pass the 0.5 input through.
                const auto out = run (*p, constant (2, 600, 0.5f), 300, 0, hostBypass);
                for (const auto& channel : out)
                    EXPECT_EQ (maxDifference (channel, std::vector<float> (600, 0.0f)), 0.0f);
            }
        }
    }
}

TEST (BlockPipeline, AnEmptyBlockZeroesThePeaks)
{
    auto p = makeProcessor();
    run (*p, constant (2, 2048, 0.5f), 512);
    EXPECT_GT (p->outputPeakL.load(), 0.4f);
    juce::AudioBuffer<float> empty (2, 0);
    juce::MidiBuffer midi;
    // A zero-length block still resets the meters: peaks go to 0 and sidechain gain goes to 1.
    p->processBlock (empty, midi);
    EXPECT_EQ (p->outputPeakL.load(), 0.0f);
    EXPECT_EQ (p->outputPeakR.load(), 0.0f);
    EXPECT_EQ (p->sidechainGain.load(), 1.0f);
}

TEST (BlockPipeline, PerformanceGatesFollowNotesAtAnyPositionOfALongBlock)
{
    auto p = makeProcessor (128);
    setParameter (*p, pidx::GLOBAL_PERFORMANCE_MODE, 1.0f);
    juce::AudioBuffer<float> buffer (2, 1000);
    buffer.clear();
    juce::MidiBuffer midi;
    midi.addEvent (juce::MidiMessage::noteOn (1, 29, (juce::uint8)100), 900); // lane 2 → A, in the last piece
    midi.addEvent (juce::MidiMessage::noteOn (3, 38, (juce::uint8)100), 5);   // lane 3 → C
    midi.addEvent (juce::MidiMessage::noteOn (1, 25, (juce::uint8)100), 10); // a black key: ignored
    p->processBlock (buffer, midi);
    // The gate index is 3 × (lane − 1) + slot, so lane 2 slot A is gate 3 and lane 3 slot C is
    // gate 8.
    EXPECT_EQ (p->sendGates[3].load(), 1);
    EXPECT_EQ (p->sendGates[8].load(), 1);
    EXPECT_EQ (p->sendGates[1].load() + p->sendGates[2].load(), 0);
    // The processor consumes the MIDI it handles and leaves the buffer empty.
    EXPECT_TRUE (midi.isEmpty());

    // A note-off clears its gate even with performance mode off; a note-on then does nothing.
    setParameter (*p, pidx::GLOBAL_PERFORMANCE_MODE, 0.0f);
    midi.addEvent (juce::MidiMessage::noteOn (1, 29, (juce::uint8)0), 300); // velocity 0 = note-off
    midi.addEvent (juce::MidiMessage::noteOn (1, 24, (juce::uint8)100), 400);
    p->processBlock (buffer, midi);
    EXPECT_EQ (p->sendGates[3].load(), 0);
    EXPECT_EQ (p->sendGates[0].load(), 0);
    // Gate 8 received no note-off, so it stays held across the mode change.
    EXPECT_EQ (p->sendGates[8].load(), 1);
}

TEST (BlockPipeline, ProcessBlockAllocatesNothingAfterPrepare)
{
    // The fourth argument gives the multi-bus layout that the ten-channel buffer below matches.
    auto p = makeProcessor (512, 48000.0, 2, true);
    setParameter (*p, pidx::laneSend (1, 0), 1.0f);
    setParameter (*p, pidx::GLOBAL_PERFORMANCE_MODE, 1.0f);
    ManualPlayHead head;
    p->setPlayHead (&head);

    // Every buffer, MIDI event and size the loop uses is made before counting starts.
    const int sizes[] = {512, 1, 64, 1023, 1024, 1025, 3000, 5000, 17, 0, 256};
    juce::AudioBuffer<float> buffer (10, 5000);
    juce::MidiBuffer notes, empty;
    notes.addEvent (juce::MidiMessage::noteOn (1, 26, (juce::uint8)90), 3);
    notes.addEvent (juce::MidiMessage::noteOff (1, 26), 900);
    notes.ensureSize (4096);
    empty.ensureSize (4096);
    juce::Random random (3);

    size_t allocations = 0;
    for (int block = 0; block < 3000; ++block)
    {
        const auto n = sizes[(size_t)block % std::size (sizes)];
        for (int c = 0; c < 10; ++c)
            for (int i = 0; i < n; ++i)
                buffer.setSample (c, i, random.nextFloat() - 0.5f);
        // A non-owning view over the first n samples of each channel, so no buffer is resized
        // inside the counted region.
        juce::AudioBuffer<float> view (buffer.getArrayOfWritePointers(), 10, n);
        auto& midi = block % 7 == 0 ? notes : empty;
        const auto midiCopy = midi; // outside the counted scope: the pipeline empties the buffer
        // Bypass turns on every 97th block, the lookahead steps through 0, 4, …, 20 ms every 500
        // blocks, and the play head returns to 0 every 300 blocks to force a fade restart.
        setParameter (*p, pidx::GLOBAL_BYPASS, block % 97 == 0 ? 1.0f : 0.0f);
        setParameter (*p, pidx::TD_LOOKAHEAD, (float)(block / 500) * 4.0f);
        head.time = block % 300 == 0 ? 0 : head.time + n;

        {
            AllocationCounter counter;
            // Every 51st block goes through the host-bypass path instead.
            if (block % 51 == 0)
                p->processBlockBypassed (view, midi);
            else
                p->processBlock (view, midi);
            allocations += counter.count();
        }
        // Restores the note events the pipeline consumed, outside the counted scope.
        midi = midiCopy;
    }
    EXPECT_EQ (allocations, 0u);
    p->setPlayHead (nullptr);
}
