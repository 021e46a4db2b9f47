#pragma once

#include "params/ParameterIndex.h"

/** The parameters of one effect slot that its panel's controls are bound to, slot B's and C's
    being slot A's plus one and two slot strides. The slot's effect type is not among them (the
    panel is given it), nor the per-effect dry/wet rows, the delay's diffusion and the reverb's
    feedback, which no control edits. */
struct SlotParameterIndices
{
    ParameterIndex sync, dryWet;
    ParameterIndex pitchFreqShift, pitchHzMode, pitchHzFreq, pitchStereoDetune, pitchStereoDetuneHz,
        pitchRandomPitch;
    ParameterIndex waveshaperGain, waveshaperFold, waveshaperAsym;
    ParameterIndex overdriveDrive, overdriveFreq, overdriveTone;
    ParameterIndex bitcrushRate, bitcrushBits, bitcrushWander;
    ParameterIndex delayFeedback, delayTime, delayTimeSync, delayWidth;
    ParameterIndex reverbPredelay, reverbPredelaySync, reverbSize, reverbDecay, reverbWidth;
    ParameterIndex grainSpray, grainRate, grainRateSync, grainPitch, grainShape;
    ParameterIndex chopRate, chopRateSync, chopNumberOfRepeats, chopJitter, chopVolumeDecay;
    ParameterIndex flangerRate, flangerRateSync, flangerFeedback, flangerAmount, flangerWidth;

    /** The record of slot `slot` (0 = A, 1 = B, 2 = C). */
    static constexpr SlotParameterIndices forSlot (int slot)
    {
        const auto at = [slot] (ParameterIndex field) { return pidx::slot (slot, field); };
        using namespace pidx;
        return {at (FX_SYNC),
                at (FX_DRYWET),
                at (FX_PITCH_FREQ_SHIFT),
                at (FX_PITCH_HZ_MODE),
                at (FX_PITCH_HZ_FREQ),
                at (FX_PITCH_STEREO_DETUNE),
                at (FX_PITCH_STEREO_DETUNE_HZ),
                at (FX_PITCH_RANDOM_PITCH),
                at (FX_WAVESHAPER_GAIN),
                at (FX_WAVESHAPER_FOLD),
                at (FX_WAVESHAPER_ASYM),
                at (FX_OVERDRIVE_DRIVE),
                at (FX_OVERDRIVE_FREQ),
                at (FX_OVERDRIVE_TONE),
                at (FX_BITCRUSH_RATE),
                at (FX_BITCRUSH_BITS),
                at (FX_BITCRUSH_WANDER),
                at (FX_DELAY_FEEDBACK),
                at (FX_DELAY_TIME),
                at (FX_DELAY_TIME_SYNC),
                at (FX_DELAY_WIDTH),
                at (FX_REVERB_PREDELAY),
                at (FX_REVERB_PREDELAY_SYNC),
                at (FX_REVERB_SIZE),
                at (FX_REVERB_DECAY),
                at (FX_REVERB_WIDTH),
                at (FX_GRAIN_SPRAY),
                at (FX_GRAIN_RATE),
                at (FX_GRAIN_RATE_SYNC),
                at (FX_GRAIN_PITCH),
                at (FX_GRAIN_SHAPE),
                at (FX_CHOP_RATE),
                at (FX_CHOP_RATE_SYNC),
                at (FX_CHOP_NUMBER_OF_REPEATS),
                at (FX_CHOP_JITTER),
                at (FX_CHOP_VOLUME_DECAY),
                at (FX_FLANGER_RATE),
                at (FX_FLANGER_RATE_SYNC),
                at (FX_FLANGER_FEEDBACK),
                at (FX_FLANGER_AMOUNT),
                at (FX_FLANGER_WIDTH)};
    }
};
