#pragma once

#include "params/ParameterIndex.h"
#include "params/ParameterTable.h"

#include <array>
#include <vector>

/** A parameter snapshot holding every parameter's default value. */
inline std::array<float, pidx::kNumParameters> snapshotAtDefaults()
{
    std::array<float, pidx::kNumParameters> s{};
    for (size_t i = 0; i < s.size(); ++i)
        s[i] = param_defaults[i];
    return s;
}

/** A parameter snapshot at the defaults with every lane send off and no slot chaining: the effects
    engines start idle, and a test or benchmark turns on just the sends it is about. */
inline std::vector<float> snapshotWithoutSends()
{
    const auto defaults = snapshotAtDefaults();
    std::vector<float> s (defaults.begin(), defaults.end());
    for (int lane = 1; lane <= 3; ++lane)
        for (int slot = 0; slot < 3; ++slot)
            s[(size_t)pidx::laneSend (lane, slot)] = 0.0f;
    s[pidx::FX_FLOW_FLOW_AB] = s[pidx::FX_FLOW_FLOW_BC] = 0.0f;
    return s;
}
