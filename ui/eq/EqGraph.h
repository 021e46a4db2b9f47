#pragma once

#include "params/ParameterIndex.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <vector>

class StateManager;

/** What the two EQ editors share: the display mapping (three decades from 20 Hz across the width,
    ±24 dB down the height), the grid, the frame, the curve paths, the accent colour and the way
    stored values are read before they choose anything. */
namespace EqGraph
{
const juce::Colour kAccent{0xff44cc66};
const juce::Colour kIdle{0x40808080};

/** x of a frequency: 0 below 20 Hz (and for NaN), the right edge from 20 kHz on. */
float frequencyToX (float frequencyHz, float width) noexcept;

/** The frequency at x. */
float xToFrequency (float x, float width) noexcept;

/** y of a level in dB: +24 at the top, −24 at the bottom. */
float decibelsToY (float dB, float height) noexcept;

/** y of a linear magnitude (floored at −60 dB). */
float magnitudeToY (double magnitude, float height) noexcept;

/** The Q a drag moves to: `q` times 1600 for every full height the pointer went up, limited to
    0.025 … 40. */
float draggedQ (float q, float fromY, float toY, float height) noexcept;

/** `value` limited to lo … hi; when the bounds have crossed, the nearer of the two. */
float clampCollapsing (float value, float lo, float hi) noexcept;

/** The pre-warped evaluation frequency of each of `width` pixel columns. */
void columnFrequencies (std::vector<double>& warped, int width, float sampleRate);

/** A stored value made usable: its default when not finite, then limited to its row's range. */
float storedValue (const StateManager* manager, ParameterIndex index);

/** Whether a stored switch is on (above 0.5; NaN is off). */
bool storedSwitch (const StateManager* manager, ParameterIndex index);

/** The tinted, rounded background of an editor. */
void paintBackground (juce::Graphics& g, int width, int height);

/** Vertical lines at 50 Hz … 10 kHz, labelled in a 12-pixel row whose top is `labelTop`. */
void paintFrequencyGrid (juce::Graphics& g, int width, int height, float labelTop);

/** Horizontal lines at −18 … +18 dB; each label's box starts `labelRise` above its line. */
void paintLevelGrid (juce::Graphics& g, int width, int height, int labelRise);

/** The thin outline around an editor. */
void paintFrame (juce::Graphics& g, int width, int height);

/** The open curve through one y per pixel column, and the same closed along the bottom. */
void buildCurve (const std::vector<float>& ys, int width, int height, juce::Path& open, juce::Path& closed);

/** The grid label font. */
juce::Font labelFont (float height);

/** The bold font of node numbers and band buttons. */
juce::Font boldFont (float height);
} // namespace EqGraph
