/*
 * Builds and drives the four captioned knob cells of one effect's control set. Each cell has a
 * free knob, an optional tempo-synced twin at the same bounds, and a caption, all added hidden to
 * the slot panel's parent. setVisible hides everything but shows only unpaired cells, and
 * showPairsFor then picks the free or the synced knob of each pair. That split makes the order
 * matter: showing the set must come before its pairs are chosen.
 */
#include "ui/fx/EffectUIBase.h"

#include "ui/editor/EditorLayout.h"

// Components start hidden: nothing shows until the panel's first updateVisibility.
EffectUIBase::EffectUIBase (StateManager* manager, const std::array<CellSpec, kCells>& spec)
{
    for (size_t i = 0; i < cells.size(); ++i)
    {
        auto& cell = cells[i];
        cell.knob = std::make_unique<ParameterSlider> (manager, spec[i].free);
        // A cell gets a twin only when its spec names a synced parameter; the null twin is what
        // marks the cell as unpaired everywhere below.
        if (spec[i].synced != ParameterControl::kUnbound)
            cell.syncedKnob = std::make_unique<ParameterSlider> (manager, spec[i].synced);
        cell.caption = std::make_unique<FXKnobLabel> (spec[i].caption);
    }
}

EffectUIBase::~EffectUIBase() = default;

void EffectUIBase::addKnobsTo (juce::Component& parent)
{
    for (auto& cell : cells)
    {
        parent.addChildComponent (*cell.knob);
        if (cell.syncedKnob != nullptr)
            parent.addChildComponent (*cell.syncedKnob);
    }
}

void EffectUIBase::addCaptionsTo (juce::Component& parent)
{
    for (auto& cell : cells)
        parent.addChildComponent (*cell.caption);
}

void EffectUIBase::addToParent (juce::Component& parent)
{
    addKnobsTo (parent);
    addCaptionsTo (parent);
}

void EffectUIBase::layout (juce::Point<int> position, juce::Point<int> size, int knobSize)
{
    const auto grid = EditorLayout::slotPanel (position, size, 0, knobSize);
    for (size_t i = 0; i < cells.size(); ++i)
    {
        auto& cell = cells[i];
        cell.knob->setBounds (grid.knobs[i]);
        if (cell.syncedKnob != nullptr)
            cell.syncedKnob->setBounds (grid.knobs[i]);
        cell.caption->setBounds (grid.knobCaptions[i]);
    }
}

void EffectUIBase::setVisible (bool shouldBeVisible)
{
    for (auto& cell : cells)
    {
        cell.caption->setVisible (shouldBeVisible);
        // Unpaired cells simply follow; a paired cell is only ever hidden here, so showing the set
        // reveals neither of its knobs until showPairsFor runs.
        if (cell.syncedKnob == nullptr)
            cell.knob->setVisible (shouldBeVisible);
        else if (!shouldBeVisible)
        {
            cell.knob->setVisible (false);
            cell.syncedKnob->setVisible (false);
        }
    }
}

void EffectUIBase::setCallback (std::function<void()> fn)
{
    for (auto& cell : cells)
    {
        // Each knob gets its own copy of fn.
        cell.knob->onInteraction = fn;
        if (cell.syncedKnob != nullptr)
            cell.syncedKnob->onInteraction = fn;
    }
}

void EffectUIBase::setSynced (bool) {}

bool EffectUIBase::isShown() const
{
    // Visibility is read from the first unpaired cell's knob, the one setVisible drives directly;
    // if every cell were paired, this would report false.
    for (const auto& cell : cells)
        if (cell.syncedKnob == nullptr)
            return cell.knob->isVisible();
    return false;
}

ParameterSlider* EffectUIBase::getVisibleKnob (int cell) const
{
    // cell must be 0 … 3, as the index is not checked. The free knob wins if both are somehow
    // visible.
    const auto& c = cells[(size_t)cell];
    if (c.knob->isVisible())
        return c.knob.get();
    if (c.syncedKnob != nullptr && c.syncedKnob->isVisible())
        return c.syncedKnob.get();
    return nullptr;
}

void EffectUIBase::showPairsFor (bool synced)
{
    // Returns early while the set is hidden, so a sync change can never reveal a hidden effect's
    // pair.
    if (!isShown())
        return;
    for (auto& cell : cells)
        if (cell.syncedKnob != nullptr)
        {
            cell.knob->setVisible (!synced);
            cell.syncedKnob->setVisible (synced);
        }
}
