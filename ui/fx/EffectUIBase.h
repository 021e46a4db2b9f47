#pragma once

#include "ui/controls/ParameterSlider.h"
#include "ui/fx/FXKnobLabel.h"

#include <array>
#include <functional>
#include <memory>

/** The controls of one effect in a slot panel: a 2 × 2 grid of captioned knobs. A cell may hold a
    pair, a free knob and a tempo-synced one in the same place, of which the slot's sync switch
    shows one. The controls are placed straight into the panel's parent and start hidden. */
class EffectUIBase
{
public:
    static constexpr int kCells = 4;

    /** One grid cell: the knob's parameter, the synced twin's (kUnbound: no pair) and the caption. */
    struct CellSpec
    {
        ParameterIndex free;
        ParameterIndex synced;
        const char* caption;
    };

    virtual ~EffectUIBase();

    /** Adds the knobs (and any switch), then the captions, to `parent` as hidden children. */
    virtual void addToParent (juce::Component& parent);

    /** Places the grid in the slot rectangle at `position` of `size`, knobs of `knobSize` square. */
    virtual void layout (juce::Point<int> position, juce::Point<int> size, int knobSize);

    /** Shows or hides every control; showing leaves a pair as it is for setSynced to decide. */
    virtual void setVisible (bool shouldBeVisible);

    /** Gives every knob `fn` as its interaction callback. */
    virtual void setCallback (std::function<void()> fn);

    /** Takes the slot's sync state; nothing for an effect without synced controls. */
    virtual void setSynced (bool synced);

    /** The free knob of `cell` (0 … 3: row by row), the synced twin (null without a pair), the
        knob visible there now (null when none) and the cell's caption. */
    ParameterSlider& getKnob (int cell) const { return *cells[(size_t)cell].knob; }
    ParameterSlider* getSyncedKnob (int cell) const { return cells[(size_t)cell].syncedKnob.get(); }
    ParameterSlider* getVisibleKnob (int cell) const;
    FXKnobLabel& getCaption (int cell) const { return *cells[(size_t)cell].caption; }

    /** Whether the effect's controls are shown. */
    bool isShown() const;

protected:
    EffectUIBase (StateManager* manager, const std::array<CellSpec, kCells>& spec);

    void addKnobsTo (juce::Component& parent);
    void addCaptionsTo (juce::Component& parent);

    /** Shows the free or the synced knob of each pair, only while the effect is shown. */
    void showPairsFor (bool synced);

private:
    struct Cell
    {
        std::unique_ptr<ParameterSlider> knob, syncedKnob;
        std::unique_ptr<FXKnobLabel> caption;
    };
    std::array<Cell, kCells> cells;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (EffectUIBase)
};

/** An effect with a free/tempo-synced knob pair, which follows the slot's sync switch. */
class TempoSyncedEffectUI : public EffectUIBase
{
public:
    void setSynced (bool synced) override { showPairsFor (synced); }

protected:
    using EffectUIBase::EffectUIBase;
};
