#pragma once

#include "fx/BitcrushEffect.h"
#include "fx/DelayEffect.h"
#include "fx/FlangerEffect.h"
#include "fx/FxSlotParams.h"
#include "fx/GrainEffect.h"
#include "fx/OverdriveEffect.h"
#include "fx/WaveshaperEffect.h"
#include "fx/reverb/ReverbEffect.h"

#include <memory>

/** The state of one effect slot for every effect that is not a pitch shifter or repeater. All
    states exist at once, so switching a slot's effect type keeps each effect's memory until the
    bank is reset. */
class EffectBank
{
public:
    explicit EffectBank (float sampleRate);
    ~EffectBank();

    /** Once per block for an active slot, before any sample of that block. */
    void updateParameters (const FxSlotParams& record) noexcept;

    /** One stereo sample of the effect that `record.effectType` selects; block-effect types and
        unknown types pass the input through. */
    void processSample (float* outLeft, float* outRight, const FxSlotParams& record, float inLeft,
                        float inRight, double bpm) noexcept;

    /** Clears the time-based states (echoes, grains, reverb tails); the memoryless and filter
        effects carry on. */
    void reset() noexcept;

    std::unique_ptr<WaveshaperEffect> waveshaper;
    std::unique_ptr<OverdriveEffect> overdrive;
    std::unique_ptr<BitcrushEffect> bitcrush;
    std::unique_ptr<DelayEffect> delay;
    std::unique_ptr<GrainEffect> grain;
    std::unique_ptr<ReverbEffect> reverb;
    std::unique_ptr<FlangerEffect> flanger;

private:
    EffectBank (const EffectBank&) = delete;
    EffectBank& operator= (const EffectBank&) = delete;
};
