#include "state/StateManager.h"

#include <cmath>

namespace
{
const juce::Identifier kId ("id");
const juce::Identifier kValue ("value");

juce::RangedAudioParameter* hostParameter (juce::AudioProcessorValueTreeState& apvts, ParameterIndex index)
{
    if (param_is_host[index] == 0)
        return nullptr;
    auto* parameter = apvts.getParameter (param_ids[index]);
    jassert (parameter != nullptr);
    return parameter;
}

/** Real value → normalised position as the host parameter expects it, after snapping and clamping. */
float hostPosition (ParameterIndex index, float value)
{
    const auto& range = param_ranges[index];
    const auto start = range.start;
    const auto end = range.end;

    if (range.interval > 0.0f)
        value = start + range.interval * std::floor ((value - start) / range.interval + 0.5f);

    if (value <= start || end <= start)
        value = start;
    else if (value >= end)
        value = end;

    auto position = juce::jlimit (0.0f, 1.0f, (value - start) / (end - start));
    if (range.skew != 1.0f)
        position = std::pow (position, range.skew);
    return juce::jlimit (0.0f, 1.0f, position);
}
} // namespace

void StateManager::begin_gesture (ParameterIndex index)
{
    undo_manager.beginNewTransaction();
    if (auto* parameter = hostParameter (*apvts, index))
        parameter->beginChangeGesture();
}

void StateManager::end_gesture (ParameterIndex index)
{
    if (auto* parameter = hostParameter (*apvts, index))
        parameter->endChangeGesture();
}

void StateManager::set_parameter_value (ParameterIndex index, float value)
{
    // A non-finite value would survive the snapping and clamping below and reach the DSP.
    if (!std::isfinite (value))
        return;

    if (auto* parameter = hostParameter (*apvts, index))
    {
        parameter->setValueNotifyingHost (hostPosition (index, value));
        recordHostValue (index);
    }
    else
        set_state_property (properties_tree, param_identifiers[index], (double)value, &undo_manager);
}

void StateManager::set_parameter_normalised (ParameterIndex index, float position)
{
    if (!std::isfinite (position))
        return;

    position = juce::jlimit (0.0f, 1.0f, position);

    if (auto* parameter = hostParameter (*apvts, index))
    {
        parameter->setValueNotifyingHost (position);
        recordHostValue (index);
    }
    else
        set_parameter_value (index, param_ranges[index].convertFrom0to1 (position));
}

void StateManager::recordHostValue (ParameterIndex index)
{
    // The value tree state copies values into its tree only later, from its timer, and without
    // undo (automation must stay out of the history). Recorded then, an edit would land in whatever
    // transaction is open by then, or be lost to an undo that restored the tree first. Writing the
    // raw value the value tree state holds, as its own copy would, leaves that copy nothing to do
    // and the tree nothing to push back into the parameter.
    const StateLock lock (this, true);
    auto entry = apvts->state.getChildWithProperty (kId, param_ids[index]);
    if (entry.isValid())
        entry.setProperty (kValue, (double)param_values[index]->load(), &undo_manager);
}

juce::String StateManager::get_parameter_text (ParameterIndex index)
{
    auto* parameter = hostParameter (*apvts, index);
    if (parameter == nullptr)
        return {};

    const auto& range = param_ranges[index];
    auto position =
        juce::jlimit (0.0f, 1.0f, (param_values[index]->load() - range.start) / (range.end - range.start));
    if (range.skew != 1.0f)
        position = std::pow (position, range.skew);
    return parameter->getText (position, 20);
}

void StateManager::reset_parameter (ParameterIndex index)
{
    undo_manager.beginNewTransaction ("Reset Parameter");
    set_parameter_value (index, param_defaults[index]);
}

void StateManager::set_state_property (juce::ValueTree& tree, const juce::Identifier& name,
                                       const juce::var& value, juce::UndoManager* undo)
{
    const StateLock lock (this, true);
    if (tree.isValid())
        tree.setProperty (name, value, undo);
}

void StateManager::randomize_parameters()
{
    undo_manager.beginNewTransaction ("Randomize Parameters");
    for (ParameterIndex i = 0; i < pidx::kNumParameters; ++i)
        if (param_randomize_fx[i] != 0)
            set_parameter_normalised (i, rng.nextFloat());
}

void StateManager::randomize_sends()
{
    for (ParameterIndex i = 0; i < pidx::kNumParameters; ++i)
        if (param_randomize_sends[i] != 0)
            set_parameter_normalised (i, rng.nextFloat());
}

void StateManager::set_random_seed (juce::int64 seed)
{
    rng.setSeed (seed);
}
