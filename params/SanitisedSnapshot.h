#pragma once

#include "params/ParameterIndex.h"

#include <cstddef>

/** A view of one block's parameter values in which every value is finite and inside its row's
    range. Only sanitising makes one, so a stage that takes it needs no guard of its own; a value
    the stage computes from these still needs whatever guard its arithmetic asks for. The view
    owns nothing: the array it was made over must outlive it. */
class SanitisedSnapshot
{
public:
    /** Sanitises all pidx::kNumParameters `values` in place and views them. */
    static SanitisedSnapshot sanitiseInPlace (float* values) noexcept;

    /** Copies a sanitised snapshot into `destination` (kNumParameters floats) and views the copy. */
    static SanitisedSnapshot copyInto (const SanitisedSnapshot& source, float* destination) noexcept;

    float operator[] (size_t index) const noexcept { return values[index]; }

    /** The values as the stages that index a raw array read them. */
    const float* data() const noexcept { return values; }

    /** Stores `value` sanitised for its row: the one way to change a value after the fact. */
    void set (ParameterIndex index, float value) noexcept;

private:
    explicit SanitisedSnapshot (float* viewed) noexcept : values (viewed) {}

    float* values;
};
