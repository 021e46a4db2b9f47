/*
 * Makes and edits views in which every value has passed sanitiseParameterValue for its row;
 * copyInto skips the check because its source already passed it.
 */
#include "params/SanitisedSnapshot.h"

#include "params/ParameterTable.h"

#include <algorithm>

SanitisedSnapshot SanitisedSnapshot::sanitiseInPlace (float* values) noexcept
{
    for (size_t i = 0; i < pidx::kNumParameters; ++i)
        values[i] = sanitiseParameterValue ((ParameterIndex)i, values[i]);
    return SanitisedSnapshot (values);
}

SanitisedSnapshot SanitisedSnapshot::copyInto (const SanitisedSnapshot& source, float* destination) noexcept
{
    std::copy (source.values, source.values + pidx::kNumParameters, destination);
    return SanitisedSnapshot (destination);
}

void SanitisedSnapshot::set (ParameterIndex index, float value) noexcept
{
    // Writes through to the viewed array itself, which the snapshot does not own.
    values[index] = sanitiseParameterValue (index, value);
}
