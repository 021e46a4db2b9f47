#pragma once

#include "ui/controls/ParameterButton.h"
#include "ui/fx/EffectUIBase.h"
#include "ui/fx/FXKnobLabel.h"
#include "ui/fx/FXSelector.h"
#include "ui/fx/SlotParameterIndices.h"

#include <array>
#include <map>
#include <memory>
#include <string>

/** The controls of one effect slot: its effect selector, its "sync" switch with caption, and one
    control set per effect type, of which only the current effect's is shown. The panel is no
    component: it places its controls straight into the parent it is given (the editor), which
    lays it out and tells it when the slot's effect or sync state changed. */
class FXSlotPanel
{
public:
    static constexpr int kNumEffects = 9;

    /** Builds the controls of slot `slotName` ("A", "B" or "C"), all hidden. Throws
        std::runtime_error "Invalid FX slot: <name>" for any other name. */
    FXSlotPanel (StateManager* manager, std::string slotName, ParameterIndex effectIndex,
                 ParameterIndex syncIndex);
    ~FXSlotPanel();

    /** Adds selector, sync switch and caption (visible), then every effect's controls (hidden). */
    void addToParent (juce::Component& parent);

    /** Places every control for the slot rectangle at `position` of `size`; `offset` lifts the
        selector, `knobSize` is the knobs' square size. */
    void layout (juce::Point<int> position, juce::Point<int> size, int offset, int knobSize);

    /** Shows exactly the current effect's controls, the sync switch only for a tempo-synced effect,
        and gives the shown controls the slot's sync state. */
    void updateVisibility();

    /** The slot's effect type now (the sanitised value, rounded): 0 … 8. */
    int currentEffectType() const;

    /** Whether the slot's sync switch is on. */
    bool isSynced() const;

    /** Whether effect type `type` has tempo-synced controls (delay, flanger, grain, reverb, repeater). */
    static bool isSyncCapable (int type) noexcept;

    /** The slot records by name, filled by the first panel built and kept for the process. */
    static const std::map<std::string, SlotParameterIndices>& slotParameterTable();

    FXSelector& getSelector() const { return *selector; }
    ParameterButton& getSyncButton() const { return *syncButton; }
    FXKnobLabel& getSyncCaption() const { return *syncCaption; }
    /** The control set of effect type `type` (0 … 8), or null outside that range. */
    EffectUIBase* getEffectUI (int type) const;
    const std::string& getSlotName() const noexcept { return slotName; }

private:
    std::unique_ptr<FXSelector> selector;
    std::unique_ptr<ParameterButton> syncButton;
    std::unique_ptr<FXKnobLabel> syncCaption;
    StateManager* stateManager = nullptr;
    std::string slotName;
    ParameterIndex effectIndex, syncIndex;
    std::array<std::unique_ptr<EffectUIBase>, kNumEffects> effectUIs;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (FXSlotPanel)
};

/** The editor's factory of its three slot panels. */
std::unique_ptr<FXSlotPanel> makeFxSlotPanel (StateManager* manager, std::string slotName,
                                              ParameterIndex effectIndex, ParameterIndex syncIndex);
