/*
 * Holds one instance of each of seven effects for a single slot, all built for one sample rate,
 * and sends each stereo sample to the instance that the record's effect type names. The engine
 * calls updateParameters once per block and processSample once per sample. The reverb is owned
 * here but is run over whole blocks through its own process call, not through processSample.
 */
#include "fx/EffectBank.h"

#include "params/ParameterTable.h"

EffectBank::EffectBank (float sampleRate)
    : waveshaper (std::make_unique<WaveshaperEffect> (sampleRate)),
      overdrive (std::make_unique<OverdriveEffect> (sampleRate)),
      bitcrush (std::make_unique<BitcrushEffect> (sampleRate)),
      delay (std::make_unique<DelayEffect> (sampleRate)), grain (std::make_unique<GrainEffect> (sampleRate)),
      reverb (std::make_unique<ReverbEffect> (sampleRate)), flanger (std::make_unique<FlangerEffect> (sampleRate))
{
}

EffectBank::~EffectBank()
{
    // Reverse member order, newest effect first.
    flanger.reset();
    reverb.reset();
    grain.reset();
    delay.reset();
    bitcrush.reset();
    overdrive.reset();
    waveshaper.reset();
}

// Only overdrive and bitcrush take their settings here, once per block; the other effects get
// their parameter group with every sample.
void EffectBank::updateParameters (const FxSlotParams& record) noexcept
{
    switch (record.effectType)
    {
    case (int)EffectType::overdrive:
        overdrive->setParameters (record.overdrive);
        break;
    case (int)EffectType::bitcrush:
        bitcrush->setParameters (record.bitcrush);
        break;
    default:
        break;
    }
}

// The outputs start as the dry input, so reverb, pitch, repeater and any unknown type leave the
// sample unchanged. Of these effects, only the delay, flanger and grain use bpm.
void EffectBank::processSample (float* outLeft, float* outRight, const FxSlotParams& record, float inLeft,
                                float inRight, double bpm) noexcept
{
    *outLeft = inLeft;
    *outRight = inRight;

    switch (record.effectType)
    {
    case (int)EffectType::bitcrush:
        bitcrush->processSample (*outLeft, *outRight, inLeft, inRight);
        break;
    case (int)EffectType::overdrive:
        overdrive->processSample (*outLeft, *outRight, inLeft, inRight);
        break;
    case (int)EffectType::waveshaper:
        *outLeft = WaveshaperEffect::shape (record.waveshaper, inLeft);
        *outRight = WaveshaperEffect::shape (record.waveshaper, inRight);
        break;
    case (int)EffectType::delay:
        delay->processSample (inLeft, inRight, record.delay, record.sync, bpm, *outLeft, *outRight);
        break;
    case (int)EffectType::flanger:
        flanger->processSample (inLeft, inRight, record.flanger, record.sync, bpm, *outLeft, *outRight);
        break;
    case (int)EffectType::grain:
        grain->processSample (inLeft, inRight, record.grain, record.sync, bpm, *outLeft, *outRight);
        break;
    default:
        break;
    }
}

void EffectBank::reset() noexcept
{
    delay->reset();
    grain->reset();
    reverb->reset();
}
