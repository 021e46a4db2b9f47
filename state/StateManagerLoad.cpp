#include "state/StateManager.h"

#include <array>
#include <cmath>
#include <optional>
#include <unordered_map>
#include <vector>

namespace
{
const juce::Identifier kId ("id");
const juce::Identifier kValue ("value");
const juce::Identifier kParam ("PARAM");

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

/** Whether the text, after white space and a sign, starts with a digit or a point and a digit.
    JUCE reads any other text as 0, which would set a parameter to a value nobody wrote. */
bool startsWithNumber (const juce::String& text)
{
    auto c = text.getCharPointer().findEndOfWhitespace(); // read in place: a trimmed copy would be freed first
    if (*c == '-' || *c == '+')
        ++c;
    if (*c == '.')
        ++c;
    return *c >= '0' && *c <= '9';
}

/** The number an entry's text holds, kept as the plug-in keeps a value (a float's), or nothing
    when the text does not start with a number or its number is not finite (also once narrowed to
    float): such an entry leaves its parameter alone. Text after the number is not kept: written
    back escaped, it could grow the next state past what the plug-in reads. */
std::optional<double> numberIn (const juce::String& text)
{
    if (!startsWithNumber (text) || hasOverlongExponent (text))
        return std::nullopt;

    const auto number = text.getDoubleValue();
    if (!std::isfinite (number) || !std::isfinite ((float)number))
        return std::nullopt;
    return (double)(float)number;
}

/** The number of an element's attribute, or nothing when it is absent or unusable. */
std::optional<double> numberOf (const juce::XmlElement& element, const juce::String& attribute)
{
    if (!element.hasAttribute (attribute))
        return std::nullopt;
    return numberIn (element.getStringAttribute (attribute));
}

/** The root's first child of exactly this name (XmlElement's own lookup ignores letter case). */
const juce::XmlElement* childNamed (const juce::XmlElement& root, const juce::Identifier& name)
{
    for (const auto* child : root.getChildIterator())
        if (child->getTagName() == name.toString())
            return child;
    return nullptr;
}

/** A document's parameter values: per parameter index, the number it holds, if any. */
using Values = std::array<std::optional<double>, pidx::kNumParameters>;

/** An element's attribute texts by name, the first of each name. XmlElement finds an attribute by
    walking its list, so looking up each parameter in an element of many attributes would cost
    their number times 206; they are taken off a copy one at a time instead. */
using Attributes = std::unordered_map<juce::String, juce::String, JuceStringHash>;

Attributes attributesOf (const juce::XmlElement& element)
{
    Attributes attributes;
    juce::XmlElement rest (element);
    for (auto name = rest.getAttributeName (0); name.isNotEmpty(); name = rest.getAttributeName (0))
    {
        attributes.emplace (name, rest.getAttributeValue (0));
        rest.removeAttribute (name);
    }
    return attributes;
}

/** The number of an attribute, or nothing when it is absent or unusable. */
std::optional<double> numberOf (const Attributes& attributes, const juce::String& name)
{
    const auto found = attributes.find (name);
    return found != attributes.end() ? numberIn (found->second) : std::nullopt;
}

/** A document written before each lane had its 8-band output EQ: one low and one high cut per lane. */
bool isOlderEqLayout (const Attributes& properties)
{
    return properties.count ("TD_OUT_EQ_LOWCUT_A") > 0 && properties.count ("LANE_1_OUT_EQ_1_ON") == 0;
}

void migrateOlderEqLayout (const Attributes& properties, Values& values)
{
    static const char* const letters[] = {"_A", "_B", "_C"};
    static const char* const pieces[] = {"", "_FREQ", "_Q", "_SLOPE"};
    static const char* const targets[] = {"ON", "FREQ", "Q", "SLOPE"};

    for (int lane = 0; lane < 3; ++lane)
    {
        const juce::String prefix = "LANE_" + juce::String (lane + 1) + "_OUT_EQ_";
        const auto set = [&values, &prefix] (const juce::String& name, std::optional<double> value)
        {
            if (value.has_value())
                values[(size_t)findParameterIndex (prefix + name)] = value;
        };
        const auto copyBand = [&] (const juce::String& oldBase, const juce::String& band)
        {
            for (int k = 0; k < 4; ++k)
                set (band + "_" + targets[k], numberOf (properties, oldBase + pieces[k] + letters[lane]));
        };

        set ("ENABLE", 1.0);
        set ("1_TYPE", (double)EqBandType::lowCut);
        copyBand ("TD_OUT_EQ_LOWCUT", "1");
        set ("8_TYPE", (double)EqBandType::highCut);
        copyBand ("TD_OUT_EQ_HIGHCUT", "8");
    }
}

/** Longest preset name or folder path a load keeps, in characters: longer than any the plug-in
    gives itself (a file name holds at most 255 bytes, a path 4096), and short enough that every
    state written after the load stays far inside what the plug-in reads. */
constexpr int kMaxPresetTextLength = 4096;

/** The preset information of a document's PRESET element: its name and folder when within
    kMaxPresetTextLength, its modified mark as a flag, and nothing else. */
juce::ValueTree presetInfoOf (const juce::XmlElement& preset)
{
    juce::ValueTree kept (StateIds::PRESET);
    for (const auto& id : {StateIds::PRESET_NAME, StateIds::PRESET_FOLDER})
    {
        const auto& text = preset.getStringAttribute (id.toString());
        if (preset.hasAttribute (id.toString()) && text.length() <= kMaxPresetTextLength)
            kept.setProperty (id, text, nullptr);
    }
    const auto modified = StateIds::PRESET_MODIFIED.toString();
    if (preset.hasAttribute (modified))
        kept.setProperty (StateIds::PRESET_MODIFIED, (bool)juce::var (preset.getStringAttribute (modified)),
                          nullptr);
    return kept;
}

/** A loaded document in the plug-in's own form: the numbers it holds for parameters and its preset
    information, taken from the elements and attributes the plug-in writes and from nothing else.
    Other names are never taken in, `base64:` ones among them (JUCE's value trees decode those as
    binary data of whatever size they declare), so everything the plug-in writes after a load,
    project states and presets alike, is no larger than its own. */
struct OwnForm
{
    Values values;
    /** The host parameters PARAMETERS names, in the order it first names them. */
    std::vector<ParameterIndex> hostOrder;
    bool hasParameters = false;
    /** Empty when the document has no PRESET element. */
    juce::ValueTree preset{StateIds::PRESET};
};

OwnForm readOwnForm (const juce::XmlElement& root,
                     const std::unordered_map<juce::String, size_t, JuceStringHash>& indexById)
{
    OwnForm form;
    if (const auto* parameters = childNamed (root, StateIds::PARAMETERS))
    {
        form.hasParameters = true;
        std::vector<bool> named (pidx::kNumParameters, false);
        for (const auto* child : parameters->getChildIterator())
        {
            const auto found = indexById.find (child->getStringAttribute (kId));
            if (found == indexById.end() || param_is_host[found->second] == 0)
                continue;
            if (!named[found->second])
                form.hostOrder.push_back (found->second);
            named[found->second] = true;
            if (const auto number = numberOf (*child, kValue.toString()))
                form.values[found->second] = number;
        }
    }

    if (const auto* element = childNamed (root, StateIds::PROPERTIES))
    {
        const auto properties = attributesOf (*element);
        for (ParameterIndex i = 0; i < pidx::kNumParameters; ++i)
            if (param_is_host[i] == 0)
                form.values[i] = numberOf (properties, param_ids[i]);
        if (isOlderEqLayout (properties))
            migrateOlderEqLayout (properties, form.values);
    }

    if (const auto* preset = childNamed (root, StateIds::PRESET))
        form.preset = presetInfoOf (*preset);
    return form;
}
} // namespace

bool StateManager::load_state (juce::XmlElement* xml, bool is_preset)
{
    if (xml == nullptr || !xml->getTagName().equalsIgnoreCase (StateIds::STATE.toString()))
        return false;

    const auto incoming = readOwnForm (*xml, index_by_id);
    const bool withOutputEq = is_preset && read_save_eq_to_preset (presets_root.getFullPathName());

    // A preset that gives no value to any parameter it may set is no preset of this plug-in (every
    // one it writes holds them all); loading it would only rename the current sound.
    if (is_preset)
    {
        bool setsAny = false;
        for (ParameterIndex i = 0; i < pidx::kNumParameters && !setsAny; ++i)
            setsAny = incoming.values[i].has_value() && is_in_preset_scope (i, withOutputEq);
        if (!setsAny)
            return false;
    }

    undo_manager.beginNewTransaction ("Load State");

    const StateLock lock (this, true);

    if (!is_preset)
    {
        if (incoming.hasParameters)
        {
            // Every host parameter gets an entry: one the state does not name, or names without a
            // usable value, keeps its current value instead of the default (no entry) or zero (an
            // empty value) that the value tree state would otherwise apply.
            juce::ValueTree parameters (StateIds::PARAMETERS);
            std::vector<bool> named (pidx::kNumParameters, false);
            const auto append = [&] (ParameterIndex i)
            {
                juce::ValueTree child (kParam);
                child.setProperty (kId, param_ids[i], nullptr);
                child.setProperty (kValue, incoming.values[i].value_or ((double)param_values[i]->load()),
                                   nullptr);
                parameters.appendChild (child, nullptr);
                named[i] = true;
            };
            for (const auto i : incoming.hostOrder)
                append (i);
            for (ParameterIndex i = 0; i < pidx::kNumParameters; ++i)
                if (param_is_host[i] != 0 && !named[i])
                    append (i);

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

        for (const auto i : incoming.hostOrder)
        {
            const auto target = currentById.find (param_ids[i]);
            if (is_in_preset_scope (i, withOutputEq) && incoming.values[i].has_value() &&
                target != currentById.end())
                target->second.setProperty (kValue, *incoming.values[i], nullptr);
        }
        apvts->replaceState (current);
        undo_manager.clearUndoHistory(); // its steps name the tree entries just replaced
    }

    for (ParameterIndex i = 0; i < pidx::kNumParameters; ++i)
    {
        if (param_is_host[i] != 0 || (is_preset && !is_in_preset_scope (i, withOutputEq)))
            continue;
        if (const auto& value = incoming.values[i])
            properties_tree.setProperty (param_identifiers[i], *value, &undo_manager);
    }

    preset_state.copyPropertiesFrom (incoming.preset, &undo_manager);

    modified_flag.exchange (false);
    return true;
}
