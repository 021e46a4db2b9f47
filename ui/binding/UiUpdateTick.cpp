/*
 * Runs one interface update pass by draining the state manager's atomic flags. Each flag is
 * cleared with exchange(false) before its work, so a change raised during the work is picked up by
 * the next pass. Parameter callbacks run first, then the preset-name and notice hooks and the
 * performance gate check. The modified mark comes last and is written under the state lock.
 * position and lastGateMask persist between passes.
 */
#include "ui/binding/UiUpdateTick.h"

#include <vector>

UiUpdateTick::UiUpdateTick (StateManager& managerToUse) : manager (managerToUse) {}

UiUpdateTick::UiUpdateTick (StateManager& managerToUse, Hooks hooksToUse, EditorView processorToRead)
    : manager (managerToUse), hooks (std::move (hooksToUse)), processor (processorToRead)
{
}

void UiUpdateTick::run (bool editorClosing)
{
    // Returning here clears no flag, so pending news is still raised for a later pass.
    if (editorClosing || processor.isBeingDestroyed())
        return;

    if (manager.changed_flag.exchange (false))
        runParameterCallbacks();

    if (manager.preset_display_dirty.exchange (false) && hooks.presetDisplay)
        hooks.presetDisplay();

    checkPerformanceGates();

    if (manager.status_dirty.exchange (false) && hooks.updateNotice)
        hooks.updateNotice();

    // The preset tree is only written with the state lock held.
    const StateLock lock (&manager, true);
    if (manager.modified_flag.exchange (false))
        manager.preset_state.setProperty (StateIds::PRESET_MODIFIED, true, nullptr);
}

void UiUpdateTick::runParameterCallbacks()
{
    // Scans the indices as a ring, starting at position. The scan stops after one full lap (with 4
    // indices starting at 0 it checks 0, 1, 2 and 3) or as soon as 32 callbacks have run.
    constexpr size_t numIndices = pidx::kNumParameters;
    size_t p = position;
    size_t visited = 0;
    int handled = 0;
    bool capped = false;

    for (;;)
    {
        if (manager.dirty_flags[p].exchange (false))
        {
            runCallbacksOf (p);
            ++handled;
        }

        // Advanced before the exit checks, so the next pass starts just after the last index
        // checked.
        p = (p + 1) % numIndices;

        if (visited > numIndices - 2)
            break;
        ++visited;

        if (handled >= kMaxIndicesPerTick)
        {
            capped = true;
            break;
        }
    }

    position = p;

    // The flags not examined yet stay raised; the next pass carries on from here.
    if (capped)
        manager.changed_flag.store (true);
}

void UiUpdateTick::runCallbacksOf (size_t index)
{
    // The components are copied out under a shared lock, and each one is looked up again before
    // its call, so a component removed by an earlier callback is skipped.
    std::vector<juce::Component*> components;
    {
        const std::shared_lock<std::shared_mutex> lock (manager.registry_mutex);
        for (const auto& entry : manager.component_registry[index])
            components.push_back (entry.first);
    }

    for (auto* component : components)
    {
        std::function<void()> callback;
        {
            const std::shared_lock<std::shared_mutex> lock (manager.registry_mutex);
            const auto& entries = manager.component_registry[index];
            const auto found = entries.find (component);
            if (found == entries.end())
                continue;
            // A copy, so the callback can run after the lock is released.
            callback = found->second;
        }

        // Called without the lock, so a callback may register or unregister components.
        if (callback)
            callback();
    }
}

void UiUpdateTick::checkPerformanceGates()
{
    // Outside performance mode the mask is not read and lastGateMask keeps its old value.
    if (manager.param_values[pidx::GLOBAL_PERFORMANCE_MODE]->load() <= 0.5f)
        return;

    const auto mask = processor.getSendGateMask();

    // The hook fires only when the mask differs from the previous one.
    if (mask != lastGateMask)
    {
        if (hooks.sendButtons)
            hooks.sendButtons();
        lastGateMask = mask;
    }
}
