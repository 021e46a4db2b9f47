#include "state/StateManager.h"

#include <cmath>

void StateManager::raiseChangeFlags (int index)
{
    if (index >= 0)
        dirty_flags[(size_t)index].store (true);

    if (!modified_flag.exchange (true))
        preset_display_dirty.store (true);

    changed_flag.store (true);
}

void StateManager::valueTreePropertyChanged (juce::ValueTree& tree, const juce::Identifier& property)
{
    if (tree == preset_state)
    {
        // The modified mark is set by the interface's update pass after it has drawn the name: the
        // name must be drawn once more to show the mark.
        if (property == StateIds::PRESET_MODIFIED)
            preset_display_dirty.store (true);
        return;
    }

    int index = -1;

    if (tree == properties_tree)
    {
        double value = 0.0;
        {
            const StateLock lock (this, false);
            value = (double)tree.getProperty (property);
        }

        const auto name = property.toString();
        const auto stored = state_values.find (name);
        const auto known = index_by_id.find (name);

        if (stored != state_values.end() && known != index_by_id.end())
        {
            // Loads and edits refuse non-finite values; this keeps the mirror finite whatever else
            // writes the tree.
            const auto asFloat = (float)value;
            if (std::isfinite (asFloat))
                stored->second.store (asFloat);
            index = (int)known->second;
        }
    }

    raiseChangeFlags (index);
}

void StateManager::parameterChanged (const juce::String& parameterID, float newValue)
{
    const auto known = index_by_id.find (parameterID);
    if (known == index_by_id.end())
    {
        raiseChangeFlags (-1);
        return;
    }

    // The value tree state reports each parameter's first notification even at the value it
    // already holds, such as a host's first echo of the values it was given: that is no change.
    if (notified_host_values[known->second].exchange (newValue) == newValue)
        return;
    raiseChangeFlags ((int)known->second);
}

void StateManager::register_component (unsigned long index, juce::Component* component,
                                       std::function<void()> callback)
{
    jassert (index < pidx::kNumParameters);

    if (!callback)
    {
        juce::Component::SafePointer<juce::Component> safe (component);
        callback = [safe]
        {
            if (auto* target = safe.getComponent())
                target->repaint();
        };
    }

    const std::unique_lock<std::shared_mutex> lock (registry_mutex);
    component_registry[index][component] = std::move (callback);
}

void StateManager::unregister_component (unsigned long index, juce::Component* component)
{
    if (destroying)
        return;

    jassert (index < pidx::kNumParameters);
    const std::unique_lock<std::shared_mutex> lock (registry_mutex);
    component_registry[index].erase (component);
}
