/*
 * Converts a row's value to host text and back; the text gets one space plus the row's unit, which
 * is the same suffix text_to_value strips before matching labels or reading a number.
 */
#include "params/ParameterValueText.h"

#include "params/ParameterTable.h"

#include <cmath>
#include <cstdio>

juce::String value_to_text (ParameterIndex index, float value, int maximumLength)
{
    const auto& choices = param_choices[index];
    const auto n = (long long) choices.size();

    juce::String text;
    // Truncate in floating point first: converting a huge or non-finite float to an integer is undefined.
    const double truncated = std::isfinite (value) ? std::trunc ((double) value) : 0.0;
    // With three labels, 2.7 truncates to 2 and shows the third label; -0.5 truncates to 0 and so
    // also shows the first label.
    const bool inList = n > 0 && truncated >= 0.0 && truncated < (double) n;

    if (inList)
        text = choices[(size_t) truncated];
    else if (std::isfinite (value) && value == std::floor (value) && std::abs (value) < 1.0e15f)
        text = juce::String ((long long) truncated);
    else
    {
        char buffer[64];
        std::snprintf (buffer, sizeof (buffer), "%.2f", (double) value);
        text = buffer;
    }

    text << " " << param_units[index];

    if (maximumLength > 0 && text.length() > maximumLength)
        text = text.substring (0, maximumLength);
    return text;
}

float text_to_value (ParameterIndex index, const juce::String& text, float currentValue)
{
    const auto suffix = " " + param_units[index];
    // Everything from the first unit suffix onward is dropped.
    const auto cut = text.indexOfIgnoreCase (suffix);
    const auto kept = cut >= 0 ? text.substring (0, cut) : text;

    for (size_t k = 0; k < param_choices[index].size(); ++k)
        if (kept == param_choices[index][k])
            return (float) k;

    const auto number = (float) kept.getDoubleValue();
    return std::isfinite (number) ? number : currentValue;
}
