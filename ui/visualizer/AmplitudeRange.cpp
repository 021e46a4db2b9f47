/*
 * Turns the amplitude-scope parameter into dB spans and fixed ranges, maps levels to pixel rows
 * and scale marks, and runs the adaptive zoom that follows a level history. Every span lookup goes
 * through scopeIndex, which rounds and clamps the raw value.
 */
#include "ui/visualizer/AmplitudeRange.h"

#include <algorithm>
#include <array>
#include <cmath>

namespace AmplitudeRange
{
namespace
{
constexpr std::array<float, kNumScopes> kSpans{{6.0f, 12.0f, 18.0f, 32.0f, 48.0f, 64.0f}};

/** Moves one edge toward its target: quickly when the range grows, slowly when it shrinks. */
float ease (float old, float target, bool outward) noexcept
{
    // An edge within half a dB of its target stays put, so the range settles instead of creeping.
    // Otherwise it keeps 60% of the gap when growing and 97% when shrinking: old −40, target −50,
    // outward gives −44.
    if (std::abs (old - target) <= 0.5f)
        return old;
    const auto c = outward ? 0.6f : 0.97f;
    return target + (old - target) * c;
}
} // namespace

int scopeIndex (float scopeValue) noexcept
{
    if (!std::isfinite (scopeValue))
        return kNumScopes - 1;
    return (int)std::clamp (scopeValue + 0.5f, 0.0f, (float)(kNumScopes - 1));
}

float spanOf (float scopeValue) noexcept
{
    return kSpans[(size_t)scopeIndex (scopeValue)];
}

Range fixedRange (float scopeValue) noexcept
{
    const auto span = spanOf (scopeValue);
    // For span 32 the range is −35 … +3 dB, 1.1875 spans tall with a little room above 0 dB.
    return {-1.09375f * span, 0.09375f * span};
}

float levelDb (float sample) noexcept
{
    const auto magnitude = std::abs (sample);
    if (!std::isfinite (magnitude))
        return -100.0f;
    return 20.0f * std::log10 (std::max (magnitude, 0.00001f));
}

int rowOf (float v, Range range, int height) noexcept
{
    const auto span = range.top - range.bottom;
    if (!(span > 0.0f) || !std::isfinite (v))
        return height;
    const auto clamped = std::clamp (v, range.bottom, range.top);
    // Example: height 100, range −70 … 6 and v = −32 give 100 − 38 / 76 × 100 = row 50.
    return (int)std::floor ((float)height - (clamped - range.bottom) / span * (float)height);
}

std::vector<int> scaleMarks (float scopeValue)
{
    const auto span = spanOf (scopeValue);
    std::vector<int> marks{6, 0};
    for (int mark : {-6, -12, -18, -32, -48, -64})
        if ((float)mark >= -span)
            marks.push_back (mark);
    return marks;
}

juce::String scaleLabel (int mark)
{
    if (mark == 0)
        return "0 dB";
    return (mark > 0 ? "+" : "") + juce::String (mark) + " dB";
}

Range adaptiveStep (std::vector<float>& levels, Range working)
{
    const auto n = levels.size();
    const auto at = [&] (double fraction)
    {
        // The index is capped at n − 1, so the 0.995 quantile of a short history is its last
        // element.
        const auto index = std::min ((size_t)((double)n * fraction), n - 1);
        std::nth_element (levels.begin(), levels.begin() + (std::ptrdiff_t)index, levels.end());
        return levels[index];
    };
    const auto median = at (0.5);
    const auto loud = at (0.995);

    // When almost everything is below −60 dB, the range drifts 8% per step toward −70 … +6 instead
    // of zooming into noise.
    if (loud < -60.0f)
        return {0.92f * working.bottom + 0.08f * kFloorDb, 0.92f * working.top + 0.08f * kCeilingDb};

    auto top = std::clamp (loud + 4.0f, kFloorDb, kCeilingDb);
    auto bottom = std::clamp (median - 0.5f, kFloorDb, kCeilingDb);
    // At least 12 dB stays visible around the midpoint: top −10 and bottom −16 become −19 … −7.
    if (top - bottom < 12.0f)
    {
        const auto mid = (top + bottom) * 0.5f;
        top = std::min (mid + 6.0f, kCeilingDb);
        bottom = std::max (mid - 6.0f, kFloorDb);
    }

    if (working.bottom <= -69.0f && working.top >= 5.0f)
        return {bottom, top};

    return {ease (working.bottom, bottom, bottom < working.bottom),
            ease (working.top, top, top > working.top)};
}
} // namespace AmplitudeRange
