/*
 * Builds one effect slot's controls: the effect selector, a sync switch with its caption, and nine
 * effect control sets. The index of each set in the array is the effect type value that shows it.
 * The slot's parameter records are looked up by name in a process-wide table that is filled on
 * first use. updateVisibility reads the stored effect and sync values and shows just the current
 * type's set. It shows the sync switch only for types marked in a bit mask, and hands the shown
 * set the sync state.
 */
#include "ui/fx/FXSlotPanel.h"

#include "params/ParameterTable.h"
#include "state/StateManager.h"
#include "ui/editor/EditorLayout.h"
#include "ui/fx/EffectUIs.h"
#include "ui/fx/PitchEffectUI.h"

#include <stdexcept>

namespace
{
/** Bit t set: effect type t has tempo-synced controls. */
constexpr unsigned kSyncCapableTypes = 0xCE;

std::map<std::string, SlotParameterIndices>& table()
{
    // Entries are added only by fillTableOnce and never removed, so references returned by
    // recordOf stay valid for the process.
    static std::map<std::string, SlotParameterIndices> records;
    return records;
}
bool tableFilled = false;

void fillTableOnce()
{
    if (tableFilled)
        return;
    auto& records = table();
    records.emplace ("A", SlotParameterIndices::forSlot (0));
    records.emplace ("B", SlotParameterIndices::forSlot (1));
    records.emplace ("C", SlotParameterIndices::forSlot (2));
    tableFilled = true;
}

const SlotParameterIndices& recordOf (const std::string& slotName)
{
    fillTableOnce();
    const auto found = table().find (slotName);
    if (found == table().end())
        throw std::runtime_error ("Invalid FX slot: " + slotName);
    return found->second;
}
} // namespace

const std::map<std::string, SlotParameterIndices>& FXSlotPanel::slotParameterTable()
{
    fillTableOnce();
    return table();
}

bool FXSlotPanel::isSyncCapable (int type) noexcept
{
    // Type t is sync-capable when bit t of the mask is set; values outside 0 … 7 are always
    // rejected, so type 8, the waveshaper set, never shows the switch.
    return type >= 0 && type < 8 && ((kSyncCapableTypes >> (unsigned)type) & 1u) != 0;
}

FXSlotPanel::FXSlotPanel (StateManager* manager, std::string name, ParameterIndex effect, ParameterIndex sync)
    : stateManager (manager), slotName (std::move (name)), effectIndex (effect), syncIndex (sync)
{
    selector = std::make_unique<FXSelector> (manager, effectIndex);
    syncButton = std::make_unique<ParameterButton> (manager, syncIndex);
    syncButton->useSwitchStrip = true;
    syncCaption = std::make_unique<FXKnobLabel> ("sync");

    const auto& s = recordOf (slotName);
    // Array order is the type mapping: the set at index k is the one shown when the effect value
    // rounds to k, so this order must match the effect parameter's values.
    effectUIs = {
        std::make_unique<BitcrushEffectUI> (manager, s),  std::make_unique<DelayEffectUI> (manager, s),
        std::make_unique<FlangerEffectUI> (manager, s),   std::make_unique<GrainEffectUI> (manager, s),
        std::make_unique<OverdriveEffectUI> (manager, s), std::make_unique<PitchEffectUI> (manager, s),
        std::make_unique<ReverbEffectUI> (manager, s),    std::make_unique<ChopEffectUI> (manager, s),
        std::make_unique<WaveshaperEffectUI> (manager, s)};
}

// Member order makes the effect sets go first, last to first, then caption, switch and selector.
FXSlotPanel::~FXSlotPanel() = default;

std::unique_ptr<FXSlotPanel> makeFxSlotPanel (StateManager* manager, std::string slotName,
                                              ParameterIndex effectIndex, ParameterIndex syncIndex)
{
    return std::make_unique<FXSlotPanel> (manager, std::move (slotName), effectIndex, syncIndex);
}

EffectUIBase* FXSlotPanel::getEffectUI (int type) const
{
    return type >= 0 && type < kNumEffects ? effectUIs[(size_t)type].get() : nullptr;
}

void FXSlotPanel::addToParent (juce::Component& parent)
{
    // The selector, switch and caption are added visible and the effect sets hidden; the switch's
    // real visibility is set by updateVisibility.
    parent.addAndMakeVisible (*selector);
    parent.addAndMakeVisible (*syncButton);
    parent.addAndMakeVisible (*syncCaption);
    for (auto& ui : effectUIs)
        ui->addToParent (parent);
}

void FXSlotPanel::layout (juce::Point<int> position, juce::Point<int> size, int offset, int knobSize)
{
    const auto p = EditorLayout::slotPanel (position, size, offset, knobSize);
    selector->setBounds (p.selector);
    selector->setStripArea (p.selectorStrip);
    syncButton->setBounds (p.syncToggle);
    syncCaption->setBounds (p.syncCaption);
    // Every effect set is placed in the same slot rectangle, since only one is shown at a time;
    // the sets lay out with offset 0, so `offset` moves only the panel's own controls.
    for (auto& ui : effectUIs)
        ui->layout (position, size, knobSize);
}

int FXSlotPanel::currentEffectType() const
{
    // Sanitised first: a wild value never reaches the integer conversion.
    const float value = sanitiseParameterValue (effectIndex, stateManager->param_values[effectIndex]->load());
    // Adding 0.5 and truncating rounds the non-negative sanitised value: 4.6 becomes 5 and 4.4
    // becomes 4. This and isSynced dereference stateManager, so the panel must have been given
    // one.
    return (int)(value + 0.5f);
}

bool FXSlotPanel::isSynced() const
{
    return sanitiseParameterValue (syncIndex, stateManager->param_values[syncIndex]->load()) > 0.5f;
}

void FXSlotPanel::updateVisibility()
{
    const int type = currentEffectType();
    const bool syncCapable = isSyncCapable (type);
    syncButton->setVisible (syncCapable);
    syncCaption->setVisible (syncCapable);

    for (int k = 0; k < kNumEffects; ++k)
        effectUIs[(size_t)k]->setVisible (k == type);

    // Runs after setVisible, because showPairsFor does nothing for a hidden set; a type outside 0
    // … 8 gets a null set here and is skipped.
    if (auto* ui = getEffectUI (type))
        ui->setSynced (isSynced());
}
