/*
 * Tests PopUpTooltip inside a TooltipHost: its delayed appearance, its placement around an anchor
 * point, its handling of the edges and its colours. Delays run on UiClock's manual clock, and the
 * timer callback is called by hand. Each test therefore decides exactly when the tooltip checks
 * its deadline.
 */
#include "ui/ControlTestSupport.h"
#include "ui/controls/UiClock.h"

#include <gtest/gtest.h>

#include <cmath>

namespace
{
// The text's width in the tooltip font, rounded up; the box is this plus 16 pixels.
int textWidth (const juce::String& text)
{
    return (int)std::ceil (PopUpTooltip::font().getStringWidthFloat (text));
}
} // namespace

TEST (PopUpTooltip, ADescriptionAppearsAfterItsDelayRightOfAndBelowTheAnchor)
{
    UiClock::ScopedManualClock clock;
    TooltipHost host;
    auto& tip = host.tooltip;
    const juce::String text ("Click and drag to scroll the available effects!");

    // With a 1500 ms delay the tip is still hidden at 1499 ms and appears on the callback at 1500
    // ms.
    tip.show (text, {100, 100}, 1500);
    clock.advance (1499);
    tip.timerCallback();
    EXPECT_FALSE (tip.isVisible());

    clock.advance (1);
    tip.timerCallback();
    ASSERT_TRUE (tip.isVisible());
    // The box sits 10 pixels right of and 20 below the anchor (100, 100) and is 24 pixels tall.
    EXPECT_EQ (tip.getBounds(), juce::Rectangle<int> (110, 120, textWidth (text) + 16, 24));
}

TEST (PopUpTooltip, NearTheEdgesTheBoxFlipsToTheOtherSideOfThePointer)
{
    TooltipHost host;
    auto& tip = host.tooltip;
    // Anchored at (990, 740) the box goes left of and above the pointer: its right edge is 10 left
    // of it and its bottom edge 10 above it.
    tip.show ("Gain", {990, 740}, 0);
    EXPECT_TRUE (tip.isVisible());
    EXPECT_EQ (tip.getRight(), 980);
    EXPECT_EQ (tip.getBottom(), 730);
}

TEST (PopUpTooltip, ATextWiderThanTheEditorStartsAtTheLeftEdge)
{
    TooltipHost host;
    auto& tip = host.tooltip;
    // Sixty repeats of "wide " make the text wider than the host. The box is not shrunk but pinned
    // to x = 0.
    tip.show (juce::String::repeatedString ("wide ", 60), {500, 100}, 0);
    EXPECT_EQ (tip.getX(), 0);
    EXPECT_GT (tip.getWidth(), host.getWidth());
}

TEST (PopUpTooltip, AnEmptyTextCancelsAPendingRequestAndHides)
{
    UiClock::ScopedManualClock clock;
    TooltipHost host;
    auto& tip = host.tooltip;
    tip.show ("Soon", {10, 10}, 1500);
    // An empty text drops the pending 1500 ms request, so a later callback shows nothing. It also
    // hides a tip already shown.
    tip.show ({}, {}, 0);
    clock.advance (5000);
    tip.timerCallback();
    EXPECT_FALSE (tip.isVisible());
    EXPECT_FALSE (tip.isPending());

    tip.show ("Now", {10, 10}, 0);
    tip.show ({}, {}, 0);
    EXPECT_FALSE (tip.isVisible());
}

TEST (PopUpTooltip, PaintsADarkBoxWithLightText)
{
    TooltipHost host;
    host.tooltip.show ("Threshold", {20, 20}, 0);
    const auto image = host.tooltip.createComponentSnapshot (host.tooltip.getLocalBounds(), true, 1.0f);
    // Three pixels in from the left at mid-height is box background. The scan from x = 8 to 8
    // short of the right edge looks for text brighter than 0.6.
    const auto centreLeft = image.getPixelAt (3, image.getHeight() / 2);
    EXPECT_LT (centreLeft.getBrightness(), 0.2f);
    bool lightText = false;
    for (int x = 8; x < image.getWidth() - 8; ++x)
        lightText = lightText || image.getPixelAt (x, image.getHeight() / 2).getBrightness() > 0.6f;
    EXPECT_TRUE (lightText);
}
