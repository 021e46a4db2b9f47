#pragma once

#include "params/ParameterIndex.h"

#include <cstdint>

/** One slot's parameter record, rebuilt from the parameter snapshot at every block and handed to
    every effect. The float groups are laid out contiguously in snapshot order, so a group can also
    be passed on as a plain float array. Every group but the repeater's ends with the slot's
    shared dry/wet (0–100). */
struct FxSlotParams
{
    int32_t effectType = 0;
    bool active = false;
    bool sync = false;

    struct Pitch { float freqShift, hzMode, hzFreq, stereoDetune, stereoDetuneHz, randomPitch, dryWet; };
    struct Waveshaper { float gain, fold, asym, dryWet; };
    struct Overdrive { float drive, freq, tone, dryWet; };
    struct Bitcrush { float rate, bits, wander, dryWet; };
    struct Delay { float feedback, diff, time, timeSync, width, dryWet; };
    struct Grain { float spray, rate, rateSync, pitch, shape, dryWet; };
    struct Reverb { float predelay, predelaySync, size, decay, feedback, width, dryWet; };
    struct Repeater { float rate, rateSync, numberOfRepeats, jitter, volumeDecay; };
    struct Flanger { float rate, rateSync, feedback, amount, width, dryWet; };

    Pitch pitch {};
    Waveshaper waveshaper {};
    Overdrive overdrive {};
    Bitcrush bitcrush {};
    Delay delay {};
    Grain grain {};
    Reverb reverb {};
    Repeater repeater {};
    Flanger flanger {};

    /** The record of slot `slot` (0 = A, 1 = B, 2 = C), `active` left false. */
    static FxSlotParams fromSnapshot (const float* snapshot, int slot)
    {
        using namespace pidx;
        const auto at = [snapshot, slot] (ParameterIndex field) { return snapshot[pidx::slot (slot, field)]; };
        const float dryWet = at (FX_DRYWET);

        FxSlotParams p;
        p.effectType = (int32_t) (at (FX_EFFECT) + 0.5f);
        p.sync = at (FX_SYNC) > 0.5f;
        p.pitch = {at (FX_PITCH_FREQ_SHIFT), at (FX_PITCH_HZ_MODE), at (FX_PITCH_HZ_FREQ), at (FX_PITCH_STEREO_DETUNE),
                   at (FX_PITCH_STEREO_DETUNE_HZ), at (FX_PITCH_RANDOM_PITCH), dryWet};
        p.waveshaper = {at (FX_WAVESHAPER_GAIN), at (FX_WAVESHAPER_FOLD), at (FX_WAVESHAPER_ASYM), dryWet};
        p.overdrive = {at (FX_OVERDRIVE_DRIVE), at (FX_OVERDRIVE_FREQ), at (FX_OVERDRIVE_TONE), dryWet};
        p.bitcrush = {at (FX_BITCRUSH_RATE), at (FX_BITCRUSH_BITS), at (FX_BITCRUSH_WANDER), dryWet};
        p.delay = {at (FX_DELAY_FEEDBACK), at (FX_DELAY_DIFF), at (FX_DELAY_TIME), at (FX_DELAY_TIME_SYNC),
                   at (FX_DELAY_WIDTH), dryWet};
        p.grain = {at (FX_GRAIN_SPRAY), at (FX_GRAIN_RATE), at (FX_GRAIN_RATE_SYNC), at (FX_GRAIN_PITCH),
                   at (FX_GRAIN_SHAPE), dryWet};
        p.reverb = {at (FX_REVERB_PREDELAY), at (FX_REVERB_PREDELAY_SYNC), at (FX_REVERB_SIZE), at (FX_REVERB_DECAY),
                    at (FX_REVERB_FEEDBACK), at (FX_REVERB_WIDTH), dryWet};
        p.repeater = {at (FX_CHOP_RATE), at (FX_CHOP_RATE_SYNC), at (FX_CHOP_NUMBER_OF_REPEATS), at (FX_CHOP_JITTER),
                      at (FX_CHOP_VOLUME_DECAY)};
        p.flanger = {at (FX_FLANGER_RATE), at (FX_FLANGER_RATE_SYNC), at (FX_FLANGER_FEEDBACK), at (FX_FLANGER_AMOUNT),
                     at (FX_FLANGER_WIDTH), dryWet};
        return p;
    }
};
