#pragma once

#include "params/ParameterIndex.h"

#include <juce_core/juce_core.h>

/** The text a host shows for value `value` of row `index`, cut to `maximumLength` characters
    (0 or less: no cut). A choice label when the truncated value names one, else the number,
    then one space and the row's unit. */
juce::String value_to_text (ParameterIndex index, float value, int maximumLength);

/** The value of a text typed for row `index`: the label's position, or the number read from the
    front of the text with the unit suffix removed. A text that reads as a non-finite number is not
    a number: `currentValue` is returned so the parameter stays where it was. */
float text_to_value (ParameterIndex index, const juce::String& text, float currentValue);
