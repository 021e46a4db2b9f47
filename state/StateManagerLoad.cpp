#include "state/StateManager.h"
#include "state/UntrustedXml.h"

#include <cmath>
#include <optional>
#include <vector>

namespace
{
const juce::Identifier kId ("id");
const juce::Identifier kValue ("value");

/** Whether the text has an exponent of more significant digits than an int holds. JUCE's text to
    number conversion accumulates the exponent in an int, which overflows on such text; a double
    could not use the exponent anyway. */
bool hasOverlongExponent (const juce::String& text)
{
    for (const auto* c = text.toRawUTF8(); *c != 0; ++c)
    {
        if (*c != 'e' && *c != 'E')
            continue;
        auto* digit = c + 1;
        if (*digit == '+' || *digit == '-')
            ++digit;
        while (*digit == '0')
            ++digit;
        int significant = 0;
        for (; *digit >= '0' && *digit <= '9'; ++digit)
            ++significant;
        if (significant > 9)
            return true;
    }
    return false;
}

/** The number a loaded entry holds, or nothing when it is absent, empty or not finite (also once
    narrowed to float): such an entry leaves its parameter alone. */
std::optional<double> finiteValue (const juce::var& value)
{
    if (value.isVoid() || value.isUndefined())
        return std::nullopt;
    if (value.isString() && (value.toString().trim().isEmpty() || hasOverlongExponent (value.toString())))
        return std::nullopt;

    const auto number = (double)value;
    if (!std::isfinite (number) || !std::isfinite ((float)number))
        return std::nullopt;
    return number;
}

/** A tree written before each lane had its 8-band output EQ: one low and one high cut per lane. */
bool isOlderEqLayout (const juce::ValueTree& properties)
{
    return properties.isValid() && properties.hasProperty ("TD_OUT_EQ_LOWCUT_A") &&
           !properties.hasProperty ("LANE_1_OUT_EQ_1_ON");
}

void migrateOlderEqLayout (juce::ValueTree& properties)
{
    static const char* const letters[] = {"_A", "_B", "_C"};
    static const char* const pieces[] = {"", "_FREQ", "_Q", "_SLOPE"};
    static const char* const targets[] = {"ON", "FREQ", "Q", "SLOPE"};

    for (int lane = 0; lane < 3; ++lane)
    {
        const juce::String prefix = "LANE_" + juce::String (lane + 1) + "_OUT_EQ_";

        const auto copyBand = [&] (const juce::String& oldBase, const juce::String& band)
        {
            for (int k = 0; k < 4; ++k)
            {
                const juce::Identifier oldName (oldBase + pieces[k] + letters[lane]);
                if (properties.hasProperty (oldName))
                    properties.setProperty (prefix + band + "_" + targets[k], properties[oldName], nullptr);
            }
        };

        properties.setProperty (prefix + "ENABLE", 1.0, nullptr);
        properties.setProperty (prefix + "1_TYPE", (double)EqBandType::lowCut, nullptr);
        copyBand ("TD_OUT_EQ_LOWCUT", "1");
        properties.setProperty (prefix + "8_TYPE", (double)EqBandType::highCut, nullptr);
        copyBand ("TD_OUT_EQ_HIGHCUT", "8");
    }
}

/** The preset information a load keeps. Whatever it holds is written into every later project
    state, so it may take no more room than a preset file may: a larger one (data of others, or text
    that grows when written back) keeps only the preset's name, folder and modified mark. */
juce::ValueTree boundedPresetInfo (const juce::ValueTree& incoming)
{
    if (!incoming.isValid())
        return incoming;
    const auto xml = incoming.createXml();
    const auto written = xml->toString (juce::XmlElement::TextFormat().singleLine().withoutHeader());
    if (written.getNumBytesAsUTF8() <= UntrustedXml::kMaxBytes)
        return incoming;

    juce::ValueTree kept (incoming.getType());
    for (const auto& id : {StateIds::PRESET_NAME, StateIds::PRESET_FOLDER, StateIds::PRESET_MODIFIED})
        if (incoming.hasProperty (id))
            kept.setProperty (id, incoming[id], nullptr);
    return kept;
}
} // namespace

bool StateManager::load_state (juce::XmlElement* xml, bool is_preset)
{
    if (xml == nullptr || !xml->getTagName().equalsIgnoreCase (StateIds::STATE.toString()))
        return false;

    undo_manager.beginNewTransaction ("Load State");

    auto tree = juce::ValueTree::fromXml (*xml);
    auto parameters = tree.getChildWithName (StateIds::PARAMETERS);
    auto properties = tree.getChildWithName (StateIds::PROPERTIES);

    if (isOlderEqLayout (properties))
        migrateOlderEqLayout (properties);

    const bool withOutputEq = is_preset && read_save_eq_to_preset (presets_root.getFullPathName());

    const StateLock lock (this, true);

    const auto hostIndexOf = [this] (const juce::ValueTree& child) -> int
    {
        const auto found = index_by_id.find (child[kId].toString());
        if (found == index_by_id.end() || param_is_host[found->second] == 0)
            return -1;
        return (int)found->second;
    };

    if (!is_preset)
    {
        if (parameters.isValid())
        {
            // An entry without a usable value keeps its parameter's current value instead of the
            // default (absent) or zero (empty) that the value tree state would otherwise apply.
            std::vector<bool> present (pidx::kNumParameters, false);
            for (auto child : parameters)
            {
                const auto index = hostIndexOf (child);
                if (index < 0)
                    continue;
                present[(size_t)index] = true;
                if (!finiteValue (child[kValue]).has_value())
                    child.setProperty (kValue, (double)param_values[(size_t)index]->load(), nullptr);
            }

            // The value tree state resets a parameter without a child to its default; a state that
            // does not mention a parameter must leave it as it is.
            for (ParameterIndex i = 0; i < pidx::kNumParameters; ++i)
            {
                if (param_is_host[i] == 0 || present[i])
                    continue;
                juce::ValueTree child ("PARAM");
                child.setProperty (kId, param_ids[i], nullptr);
                child.setProperty (kValue, (double)param_values[i]->load(), nullptr);
                parameters.appendChild (child, nullptr);
            }
            apvts->replaceState (parameters);
            undo_manager.clearUndoHistory(); // its steps name the tree entries just replaced
        }
    }
    else
    {
        auto current = apvts->copyState();
        std::unordered_map<juce::String, juce::ValueTree, JuceStringHash> currentById;
        for (auto child : current)
            currentById.emplace (child[kId].toString(), child);

        if (parameters.isValid())
        {
            for (const auto& incoming : parameters)
            {
                const auto index = hostIndexOf (incoming);
                if (index < 0 || !is_in_preset_scope ((size_t)index, withOutputEq))
                    continue;
                if (!finiteValue (incoming[kValue]).has_value())
                    continue;

                const auto target = currentById.find (incoming[kId].toString());
                if (target != currentById.end())
                    target->second.setProperty (kValue, incoming[kValue], nullptr);
            }
        }
        apvts->replaceState (current);
        undo_manager.clearUndoHistory(); // its steps name the tree entries just replaced
    }

    for (ParameterIndex i = 0; i < pidx::kNumParameters; ++i)
    {
        if (param_is_host[i] != 0 || (is_preset && !is_in_preset_scope (i, withOutputEq)))
            continue;
        if (!properties.isValid() || !properties.hasProperty (param_identifiers[i]))
            continue;

        const auto& value = properties[param_identifiers[i]];
        if (finiteValue (value).has_value())
            properties_tree.setProperty (param_identifiers[i], value, &undo_manager);
    }

    preset_state.copyPropertiesFrom (boundedPresetInfo (tree.getChildWithName (StateIds::PRESET)),
                                     &undo_manager);

    modified_flag.exchange (false);
    return true;
}
