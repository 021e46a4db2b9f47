#pragma once

#include "ui/fx/EffectUIBase.h"
#include "ui/fx/SlotParameterIndices.h"

/** The control sets of the effects without a mode of their own, in effect type order (the pitch
    set, with its mode switch, has a file of its own). Each is built from the slot's record. */

class BitcrushEffectUI : public EffectUIBase
{
public:
    BitcrushEffectUI (StateManager* manager, const SlotParameterIndices& slot);
};

class DelayEffectUI : public TempoSyncedEffectUI
{
public:
    DelayEffectUI (StateManager* manager, const SlotParameterIndices& slot);
};

class FlangerEffectUI : public TempoSyncedEffectUI
{
public:
    FlangerEffectUI (StateManager* manager, const SlotParameterIndices& slot);
};

class GrainEffectUI : public TempoSyncedEffectUI
{
public:
    GrainEffectUI (StateManager* manager, const SlotParameterIndices& slot);
};

class OverdriveEffectUI : public EffectUIBase
{
public:
    OverdriveEffectUI (StateManager* manager, const SlotParameterIndices& slot);
};

class ReverbEffectUI : public TempoSyncedEffectUI
{
public:
    ReverbEffectUI (StateManager* manager, const SlotParameterIndices& slot);
};

/** The repeater: its fourth cell is the volume decay, so it has no mix knob. */
class ChopEffectUI : public TempoSyncedEffectUI
{
public:
    ChopEffectUI (StateManager* manager, const SlotParameterIndices& slot);
};

class WaveshaperEffectUI : public EffectUIBase
{
public:
    WaveshaperEffectUI (StateManager* manager, const SlotParameterIndices& slot);
};
