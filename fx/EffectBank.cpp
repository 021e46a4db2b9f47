#include "fx/EffectBank.h"

#include "params/ParameterTable.h"

EffectBank::EffectBank (float sampleRate)
    : waveshaper (std::make_unique<WaveshaperEffect> (sampleRate)),
      overdrive (std::make_unique<OverdriveEffect> (sampleRate)),
      bitcrush (std::make_unique<BitcrushEffect> (sampleRate))
{
}

EffectBank::~EffectBank()
{
    // Reverse member order, newest effect first.
    bitcrush.reset();
    overdrive.reset();
    waveshaper.reset();
}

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

void EffectBank::processSample (float* outLeft, float* outRight, const FxSlotParams& record, float inLeft,
                                float inRight, double bpm) noexcept
{
    (void)bpm;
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
    case (int)EffectType::flanger:
    case (int)EffectType::grain:
    default:
        break;
    }
}

void EffectBank::reset() noexcept {}
