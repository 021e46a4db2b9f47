#pragma once

#include <juce_core/juce_core.h>

#include <vector>

/** The visualizer's amplitude range in dB: the fixed spans of the amplitude scope, the adaptive
    zoom that follows the signal, and the mapping of levels to rows. */
namespace AmplitudeRange
{
struct Range
{
    float bottom = -70.0f;
    float top = 6.0f;
};

/** The widest range, and the limits of every range. */
constexpr float kFloorDb = -70.0f;
constexpr float kCeilingDb = 6.0f;

/** The number of amplitude scopes ("6 dB" … "64 dB"). */
constexpr int kNumScopes = 6;

/** The choice index of a scope value: rounded, limited to 0 … 5; a non-finite value is the widest. */
int scopeIndex (float scopeValue) noexcept;

/** The span in dB of a scope value: 6, 12, 18, 32, 48 or 64. */
float spanOf (float scopeValue) noexcept;

/** The fixed range of a scope value: −1.09375 × span … +0.09375 × span. */
Range fixedRange (float scopeValue) noexcept;

/** The level of a sample in dB; silence (and anything not finite) reads −100 dB. */
float levelDb (float sample) noexcept;

/** The pixel row of value `v` in a picture `height` high showing `range`; values outside the
    range sit on its edges. */
int rowOf (float v, Range range, int height) noexcept;

/** The marks of the scale for a scope value, top down: +6, 0 and the negative marks down to
    −span. */
std::vector<int> scaleMarks (float scopeValue);

/** A scale label: "0 dB", "+6 dB", "-12 dB". */
juce::String scaleLabel (int mark);

/** One step of the adaptive zoom from the level history `levels` (reordered in place) and the
    working range it eases from; returns the new working range. `levels` must not be empty. */
Range adaptiveStep (std::vector<float>& levels, Range working);
} // namespace AmplitudeRange
