/*
 * Maps frequency, level and linear magnitude to graph pixels and back, draws the shared
 * background, grid and frame, and builds curve paths for the EQ editors. The x axis is log10 of
 * frequency over three decades from 20 Hz. The y axis is linear in dB over 48 dB, centred on the
 * middle. magnitudeToY uses the same dB slope as decibelsToY, so curves and level lines agree.
 * Editors take pre-warped column frequencies from columnFrequencies, work out one y per column,
 * and pass those values to buildCurve. storedValue and storedSwitch read parameters in a form the
 * editors can use without further checks.
 */
#include "ui/eq/EqGraph.h"

#include "dsp/CutFilter.h"
#include "params/ParameterTable.h"
#include "state/StateManager.h"
#include "ui/theme/Typefaces.h"

#include <cmath>

namespace EqGraph
{
namespace
{
// log10 20, log10 20 / 3 and ln 1600, used by the x mapping and by draggedQ.
constexpr float kLog20 = 1.30103f;
constexpr float kLog20Over3 = 0.4336767f;
constexpr float kLn1600 = 7.377759f;

const juce::Colour kGrid{0x20ffffff};
} // namespace

float frequencyToX (float frequencyHz, float width) noexcept
{
    if (!(frequencyHz >= 20.0f))
        return 0.0f;
    // Dividing by three decades puts 1 kHz at 3/3 − 0.4337 = 0.566 of the width; 20 kHz gives
    // exactly the full width.
    return (std::log10 (std::min (frequencyHz, 20000.0f)) / 3.0f - kLog20Over3) * width;
}

float xToFrequency (float x, float width) noexcept
{
    // The inverse of frequencyToX: x = width / 2 gives 10^(1.5 + 1.301) ≈ 632 Hz. A width that is
    // not positive returns 20 Hz.
    return width > 0.0f ? std::pow (10.0f, 3.0f * x / width + kLog20) : 20.0f;
}

float decibelsToY (float dB, float height) noexcept
{
    // The slope is −1/48 of the height per dB: 0 dB sits at half height and +18 dB at 0.125 ×
    // height.
    return (dB * -0.0208333f + 0.5f) * height;
}

float magnitudeToY (double magnitude, float height) noexcept
{
    const double m = magnitude > 0.001 ? magnitude : 0.001; // NaN lands on the floor too
    // This is 20·log10 m divided by −48, matching decibelsToY; the 0.001 floor lands at 1.75 ×
    // height, below the bottom edge.
    return (float)(std::log10 (m) * -0.4166667 + 0.5) * height;
}

float draggedQ (float q, float fromY, float toY, float height) noexcept
{
    if (!(height > 0.0f))
        return clampQ (q);
    // The change is relative to the pointer's move: going up half the height multiplies q by 40,
    // and going down half divides it by 40.
    return clampQ (q * std::exp ((fromY - toY) * kLn1600 / height));
}

float clampCollapsing (float value, float lo, float hi) noexcept
{
    // With lo 5, hi 3 and value 4.5, the distances are 0.5 and 1.5, so the result is 5; a tie goes
    // to lo.
    if (lo > hi)
        return std::abs (value - lo) <= std::abs (value - hi) ? lo : hi;
    return value < lo ? lo : (value > hi ? hi : value);
}

void columnFrequencies (std::vector<double>& warped, int width, float sampleRate)
{
    warped.resize ((size_t)std::max (width, 0));
    for (int x = 0; x < width; ++x)
    {
        const float f = evaluationFrequency (xToFrequency ((float)x, (float)width), sampleRate);
        // tan(π f / fs) is the bilinear-transform pre-warp of each column's evaluation frequency.
        warped[(size_t)x] = std::tan (juce::MathConstants<double>::pi * (double)f / (double)sampleRate);
    }
}

float storedValue (const StateManager* manager, ParameterIndex index)
{
    const auto* value = manager != nullptr ? manager->param_values[index] : nullptr;
    // A missing manager or missing value slot falls back to the row's default before sanitising.
    return sanitiseParameterValue (index, value != nullptr ? value->load() : param_defaults[index]);
}

bool storedSwitch (const StateManager* manager, ParameterIndex index)
{
    const auto* value = manager != nullptr ? manager->param_values[index] : nullptr;
    // The comparison is false for NaN, so a NaN switch reads as off; a missing manager or slot is
    // off as well.
    return value != nullptr && value->load() > 0.5f;
}

void paintBackground (juce::Graphics& g, int width, int height)
{
    g.setColour (juce::Colour (0x991a1a1a));
    g.fillRoundedRectangle (0.0f, 0.0f, (float)width, (float)height, 4.0f);
}

void paintFrequencyGrid (juce::Graphics& g, int width, int height, float labelTop)
{
    static const float frequencies[] = {50.0f, 100.0f, 200.0f, 500.0f, 1000.0f, 2000.0f, 5000.0f, 10000.0f};
    static const char* labels[] = {"50", "100", "200", "500", "1k", "2k", "5k", "10k"};

    g.setFont (labelFont (9.0f));
    for (size_t i = 0; i < 8; ++i)
    {
        const int x = (int)frequencyToX (frequencies[i], (float)width);
        // Labels are drawn even when the height leaves no room for the lines.
        if (height > 0)
        {
            g.setColour (kGrid.withAlpha ((juce::uint8)0x66));
            g.fillRect (x, 0, 1, height);
        }
        g.setColour (juce::Colours::white.withAlpha ((juce::uint8)0x4c));
        g.drawText (labels[i], juce::Rectangle<float> ((float)x - 15.0f, labelTop, 30.0f, 12.0f),
                    juce::Justification::centred, false);
    }
}

void paintLevelGrid (juce::Graphics& g, int width, int height, int labelRise)
{
    g.setFont (labelFont (8.0f));
    for (int dB = -18; dB <= 18; dB += 6)
    {
        // Seven lines from −18 to +18 dB; the 0 dB line gets a stronger alpha.
        const int y = (int)decibelsToY ((float)dB, (float)height);
        if (width > 0)
        {
            g.setColour (kGrid.withAlpha ((juce::uint8) (dB == 0 ? 0x80 : 0x40)));
            g.fillRect (0, y, width, 1);
        }
        g.setColour (juce::Colours::white.withAlpha ((juce::uint8)0x4c));
        const auto text = dB > 0 ? "+" + juce::String (dB) : juce::String (dB);
        g.drawText (text, juce::Rectangle<int> (width - 26, y - labelRise, 24, 12),
                    juce::Justification::centredRight, false);
    }
}

void paintFrame (juce::Graphics& g, int width, int height)
{
    g.setColour (juce::Colours::white.withAlpha ((juce::uint8)0x26));
    g.drawRoundedRectangle (0.5f, 0.5f, (float)width - 1.0f, (float)height - 1.0f, 4.0f, 1.0f);
}

void buildCurve (const std::vector<float>& ys, int width, int height, juce::Path& open, juce::Path& closed)
{
    open.clear();
    closed.clear();
    // ys must hold at least width entries. The open path ends at column width − 1, and the closed
    // shape goes from there to x = width on the bottom edge.
    if (width <= 0 || ys.empty())
        return;

    open.preallocateSpace (3 * width + 8);
    open.startNewSubPath (0.0f, ys[0]);
    for (int x = 1; x < width; ++x)
        open.lineTo ((float)x, ys[(size_t)x]);

    // The closed copy is taken before its bottom edge is added, so the open path stays without a
    // bottom edge and can be stroked.
    closed = open;
    closed.lineTo ((float)width, (float)height);
    closed.lineTo (0.0f, (float)height);
    closed.closeSubPath();
}

juce::Font labelFont (float height)
{
    return Typefaces::monoFont (height);
}

juce::Font boldFont (float height)
{
    return Typefaces::monoFont (height).boldened();
}
} // namespace EqGraph
