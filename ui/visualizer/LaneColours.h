#pragma once

#include <juce_graphics/juce_graphics.h>

#include <array>

/** The colour of each lane (hard transients, soft transients, everything else), used by every
    control that shows a lane. Index 0 is lane 1. */
inline const std::array<juce::Colour, 3> kLaneColours{
    {juce::Colour (0xff66ff44), juce::Colour (0xff2d8a4e), juce::Colour (0xffd8d8d8)}};

/** The visualizer's colours besides the lane colours. */
namespace VisualizerColours
{
/** The brighter dot on top of each lane's column. Index 0 is lane 1. */
inline const std::array<juce::Colour, 3> topDot{
    {juce::Colour (0xff99ff77), juce::Colour (0xff4db86a), juce::Colour (0xfff0f0f0)}};

/** A column of a muted or not-soloed lane, and its top dot. */
inline const juce::Colour greyed{0xff404040};
inline const juce::Colour greyedTop{0xff555555};

/** The picture's background. */
inline const juce::Colour background{0xff262626};
} // namespace VisualizerColours
