/*
 * Paints the latest rendered frame under the two threshold lines, with their handles and labels, a
 * dashed 0 dB row and a cached amplitude scale. It also turns the mouse into actions. A press in
 * the left strip opens the amplitude-range popup. A press near a line starts a host gesture, and
 * dragging sets that threshold's normalised value, with threshold 1 never below threshold 2. A
 * press outside an open popup closes it. resized lays out the children and reallocates the frame
 * images, then asks the render thread for a full redraw with reset scroll state.
 */
#include "ui/visualizer/TransientVisualizer.h"

#include "params/ParameterIndex.h"
#include "params/ParameterTable.h"
#include "state/StateManager.h"
#include "ui/controls/PopUpTooltip.h"
#include "ui/visualizer/AmpRangePopup.h"
#include "ui/visualizer/LaneColours.h"
#include "ui/visualizer/SidechainSettings.h"
#include "ui/visualizer/VisualizerSettingsPopup.h"

#include <algorithm>
#include <cmath>

namespace
{
/** How close to a line a press must be to grab it, in pixels. */
constexpr float kGrabDistance = 20.0f;
// Handle size in pixels. The handle box is centred vertically on the line's row.
constexpr int kHandleWidth = 36, kHandleHeight = 12;

juce::Font lineLabelFont()
{
    return juce::Font (11.0f, juce::Font::bold);
}

juce::Font scaleFont()
{
    return juce::Font (10.0f);
}

juce::Rectangle<int> labelBounds (int w, float y)
{
    // A 14 × 14 box at the right edge, ending one pixel above the line. Example: w = 400 and y =
    // 100.5 give x 382 and top 85.
    return {(int)((float)w - 18.0f), (int)(y - 15.0f), 14, 14};
}

float handleX (int w)
{
    // This centres the 36-pixel handle: for w = 400 the handle spans x 182 … 218.
    return (float)w * 0.5f - 18.0f;
}

/** Whether a drag step leaves a line at `current` where it is, the pointer pointing at `pointed`
    after moving by `movement` rows (down is positive). A line beyond the shown range is drawn on
    the edge row, not at its value: taking the pointer's value there would pull it inward while the
    pointer goes outward or stays put. It moves once the pointer moves inward to a point inside. */
bool staysBeyondRange (float current, float pointed, int movement, AmplitudeRange::Range range) noexcept
{
    // Example, with top at 6 dB and the line at 10 dB: a drag down that points at 4 dB moves the
    // line. A drag that points at 7 dB, or any upward drag, leaves it on the edge row.
    if (current > range.top)
        return !(movement > 0 && pointed < range.top);
    if (current < range.bottom)
        return !(movement < 0 && pointed > range.bottom);
    return false;
}
} // namespace

int TransientVisualizer::lineRow (float v) const noexcept
{
    return AmplitudeRange::rowOf (v, shownRange(), getHeight());
}

int TransientVisualizer::grabbedLineAt (float y, float aDb, float bDb) const noexcept
{
    // The 0.5 offset compares the pointer with the centre of the line's pixel row.
    const auto dA = std::abs (y - 0.5f - (float)lineRow (aDb));
    const auto dB = std::abs (y - 0.5f - (float)lineRow (bDb));
    // Returns 0 for threshold 1, 1 for threshold 2 and −1 for neither. Threshold 2 wins ties, and
    // wins whenever threshold 1 is out of reach. Example: dA = 3 and dB = 10 gives 0, and dA = dB
    // = 5 gives 1.
    if (dB <= kGrabDistance && (dB <= dA || dA > kGrabDistance))
        return 1;
    if (dA <= kGrabDistance)
        return 0;
    return -1;
}

//==============================================================================
void TransientVisualizer::paint (juce::Graphics& g)
{
    const auto w = getWidth(), h = getHeight();
    const auto s = g.getInternalContext().getPhysicalPixelScaleFactor();
    // The physical scale is stored for the render thread's sizing. setPaintScaleForTest mimics
    // this step.
    paintScale = s;

    {
        const std::lock_guard<std::mutex> lock (frontLock);
        if (frontImage.isValid())
        {
            const auto iw = frontImage.getWidth(), ih = frontImage.getHeight();
            // A frame at physical size is drawn 1:1 by scaling it down by s. For example, w = 400
            // at s = 2 expects 800 pixels. Any other size, such as the logical-size image that
            // resized installs, is stretched at low quality.
            if (iw == juce::roundToInt ((float)w * s) && ih == juce::roundToInt ((float)h * s))
            {
                g.drawImageTransformed (frontImage, juce::AffineTransform::scale (1.0f / s));
            }
            else
            {
                g.setImageResamplingQuality (juce::Graphics::lowResamplingQuality);
                const auto stretch = iw > 0 && ih > 0 ? juce::AffineTransform::scale ((float)w / (float)iw,
                                                                                      (float)h / (float)ih)
                                                      : juce::AffineTransform();
                g.drawImageTransformed (frontImage, stretch);
                // Medium is restored for the drawing that follows.
                g.setImageResamplingQuality (juce::Graphics::mediumResamplingQuality);
            }
        }
        else
        {
            g.fillAll (VisualizerColours::background);
        }
    }

    const float values[] = {thresholdADb.load(), thresholdBDb.load()};
    g.setColour (juce::Colours::white);
    g.setFont (lineLabelFont());
    for (int line = 0; line < 2; ++line)
    {
        // Each line is a 2-pixel band centred on its row's middle, with a label "1" or "2" just
        // above it at the right edge.
        const auto y = (float)lineRow (values[line]) + 0.5f;
        g.fillRect (0.0f, y - 1.0f, (float)w, 2.0f);
        g.drawText (line == 0 ? "1" : "2", labelBounds (w, y), juce::Justification::centred, false);
    }
    // The handles are drawn after both lines, so neither line crosses a handle.
    for (int line = 0; line < 2; ++line)
        paintHandle (g, kLaneColours[(size_t)line], handleX (w), (float)lineRow (values[line]) + 0.5f);

    // The scale image is redrawn only when its key changed.
    updateScaleImage (s);

    if (w > 0)
    {
        const auto range = shownRange();
        const auto span = range.top - range.bottom;
        if (span > 0.0f)
        {
            // y0 is the row of 0 dB. Example: for a range of −70 … 6 with h = 380, the span is 76
            // and y0 = 379.5 − 350 = 29.5. The dashes are 4 pixels long every 8 pixels.
            const auto y0 = (float)h - 0.5f + (float)h * range.bottom / span;
            g.setColour (juce::Colours::white.withAlpha ((juce::uint8)0x4c));
            for (int x = 0; x < w; x += 8)
                g.fillRect ((float)x, y0, (float)std::min (4, w - x), 1.0f);
        }
    }

    // Images are drawn with the current colour's opacity: the dashes' must not dim the scale.
    g.setOpacity (1.0f);
    // The scale image is at physical size, so it is scaled down by s like the frame.
    if (scaleImage.isValid() && s > 0.0f)
        g.drawImageTransformed (scaleImage, juce::AffineTransform::scale (1.0f / s));
}

void TransientVisualizer::paintHandle (juce::Graphics& g, juce::Colour c, float x, float y) const
{
    // The gradient runs from a brighter top to a darker bottom. Three grip lines at x + 14 … 22
    // sit 4 pixels apart around the centre.
    const auto box = juce::Rectangle<float> (x, y - 6.0f, (float)kHandleWidth, (float)kHandleHeight);
    g.setGradientFill (
        juce::ColourGradient (c.brighter (0.3f), x, y - 6.0f, c.darker (0.2f), x, y + 6.0f, false));
    g.fillRoundedRectangle (box, 6.0f);
    g.setColour (c.darker (0.4f));
    g.drawRoundedRectangle (box, 6.0f, 1.0f);
    g.setColour (c.darker (0.5f).withAlpha ((juce::uint8)0x99));
    for (float d : {-4.0f, 0.0f, 4.0f})
        g.drawLine (x + 14.0f, y + d, x + 22.0f, y + d, 1.0f);
}

void TransientVisualizer::updateScaleImage (float s)
{
    const auto w = getWidth(), h = getHeight();
    const auto range = shownRange();
    const ScaleKey key{range.bottom, range.top, scaleScope.load(), scaleHover, w, h, s};
    // The key is stored only after a real draw, so a zero scale or an empty size is tried again on
    // the next paint.
    if (key == scaleKey || !(s > 0.0f) || w < 1 || h < 1)
        return;
    scaleKey = key;

    // The image is at most 64 logical pixels wide, which covers the 55-pixel strip's marks and
    // labels, at the physical scale.
    scaleImage = juce::Image (juce::Image::ARGB, juce::roundToInt ((float)std::min (w, 64) * s),
                              juce::roundToInt ((float)h * s), true);
    juce::Graphics g (scaleImage);
    g.addTransform (juce::AffineTransform::scale (s));

    const auto markColour = juce::Colours::white.withAlpha ((juce::uint8) (scaleHover ? 0xb2 : 0x66));
    const auto labelColour = juce::Colours::white.withAlpha ((juce::uint8) (scaleHover ? 0xe6 : 0x99));
    g.setFont (scaleFont());
    const auto span = range.top - range.bottom;
    for (auto mark : AmplitudeRange::scaleMarks (key.scope))
    {
        if (!(span > 0.0f))
            break;
        // This is the same value-to-row map that the dashes use. Marks within 12 pixels of the top
        // or bottom edge are skipped, because their 12-pixel labels would clip.
        const auto y = (range.bottom - (float)mark) * (float)h / span + (float)h;
        if (y < 12.0f || y > (float)h - 12.0f)
            continue;
        g.setColour (markColour);
        g.drawLine (0.0f, y, 6.0f, y, 1.0f);
        // The labels lie over the columns (dense light dots while playing) and, at the default
        // thresholds, under the threshold lines: a dark plate behind each keeps it readable.
        const auto label = AmplitudeRange::scaleLabel (mark);
        const auto box = juce::Rectangle<int> (8, (int)(y - 6.0f), 45, 12);
        // The plate is as wide as the text but no wider than the 45-pixel box the label is clipped
        // to.
        const auto textWidth = std::min ((float)box.getWidth(), g.getCurrentFont().getStringWidthFloat (label));
        g.setColour (juce::Colour (0xd0181818));
        g.fillRoundedRectangle (box.toFloat().withWidth (textWidth).expanded (2.0f, 0.0f), 2.0f);
        g.setColour (labelColour);
        g.drawText (label, box, juce::Justification::centredLeft, true);
    }
}

void TransientVisualizer::repaintThresholdLines()
{
    const auto w = getWidth();
    const auto local = getLocalBounds();
    // For each line this marks three rows around the line, the handle box grown by half a pixel
    // and the label box, each clipped to the component.
    for (auto v : {thresholdADb.load(), thresholdBDb.load()})
    {
        const auto row = lineRow (v);
        const auto y = (float)row + 0.5f;
        repaint (local.getIntersection ({0, row - 1, w, 3}));
        const auto handle =
            juce::Rectangle<float> (handleX (w), y - 6.0f, (float)kHandleWidth, (float)kHandleHeight)
                .expanded (0.5f)
                .getSmallestIntegerContainer();
        repaint (local.getIntersection (handle));
        repaint (local.getIntersection (labelBounds (w, y)));
    }
}

//==============================================================================
void TransientVisualizer::mouseDown (const juce::MouseEvent& e)
{
    // A press inside a visible popup is left to that popup. A press anywhere else hides every
    // visible popup.
    const auto p = e.getPosition();
    bool hidSome = false, hidAmpRange = false;
    for (juce::Component* popup :
         {(juce::Component*)ampRangePopup.get(), (juce::Component*)settingsPopup.get(),
          (juce::Component*)sidechainPopup.get()})
    {
        if (popup == nullptr || !popup->isVisible())
            continue;
        if (popup->getBounds().contains (p))
            return;
        popup->setVisible (false);
        hidSome = true;
        hidAmpRange = hidAmpRange || popup == ampRangePopup.get();
    }

    const auto inStrip = p.x >= 0 && p.x < kScaleStripWidth && p.y >= 0 && p.y < getHeight();
    // After popups were hidden, the press ends there unless it falls in the strip and the
    // amplitude-range popup was not one of them. A strip click therefore closes that popup, while
    // it swaps any other open popup for it.
    if (hidSome && (!inStrip || hidAmpRange))
        return;

    if (inStrip)
    {
        openAmpRangePopup (p);
        return;
    }

    const auto a = thresholdADb.load(), b = thresholdBDb.load();
    // The cached thresholds are used here, so the grab matches the lines as they were last
    // painted.
    const auto line = grabbedLineAt ((float)p.y, a, b);
    if (line < 0)
        return;

    dragging = true;
    lastPointerY = p.y;
    PopUpTooltip::hideFor (*this);
    // Threshold 2 wins the press and may not pass threshold 1, so on one row it would pin
    // threshold 1 for good: leave the choice, its gesture and any change to the drag's direction.
    if (lineRow (a) == lineRow (b))
    {
        lineUndecided = true;
        return;
    }
    // The drag is applied at once, so the line jumps to the pointer. The movement is 0 because
    // lastPointerY was just set.
    grabLine (line);
    mouseDrag (e);
}

void TransientVisualizer::grabLine (int line)
{
    grabbedLine = (uint8_t)line;
    // The host gesture begins once per grab. endDrag ends it.
    if (stateManager != nullptr)
        stateManager->begin_gesture (line == 0 ? pidx::TD_THRESHOLD_A : pidx::TD_THRESHOLD_B);
    if (onThresholdGrabbed)
        onThresholdGrabbed (line == 0);
}

void TransientVisualizer::openAmpRangePopup (juce::Point<int> at)
{
    const auto w = getWidth(), h = getHeight();
    // The popup sits 12 pixels right of the pointer, clamped to the right edge, and 81 pixels
    // above it, clamped between the top and the bottom edge. For example, a press at y 50 places
    // it at the top.
    ampRangePopup->setBounds (std::min (w - AmpRangePopup::kWidth, at.x + 12),
                              at.y < 81 ? 0 : std::min (h - AmpRangePopup::kHeight, at.y - 81),
                              AmpRangePopup::kWidth, AmpRangePopup::kHeight);
    showOnly (ampRangePopup.get());
    if (onAmpRangePopupOpened)
        onAmpRangePopupOpened();
}

void TransientVisualizer::mouseDrag (const juce::MouseEvent& e)
{
    if (!dragging)
        return;
    const auto pointerY = e.getPosition().y;
    // An undecided press waits for the first vertical move: up takes threshold 1 and down takes
    // threshold 2.
    if (lineUndecided)
    {
        if (pointerY == lastPointerY)
            return;
        lineUndecided = false;
        grabLine (pointerY < lastPointerY ? 0 : 1);
    }
    const auto movement = pointerY - lastPointerY;
    lastPointerY = pointerY;
    // Without a state manager the direction is still tracked, but no value is set.
    if (stateManager == nullptr)
        return;

    const auto h = (float)getHeight();
    const auto range = shownRange();
    const auto y = juce::jlimit (0.0f, h, (float)pointerY);
    // The pointer row maps linearly from top to bottom: y 0 gives range.top and y = h gives
    // range.bottom.
    const auto dB = h > 0.0f ? (range.bottom - range.top) * y / h + range.top : range.top;
    // −70 … +6 dB maps linearly onto the 0 … 1 position that is passed as the normalised value.
    // For example, −32 dB gives 0.5, and anything outside clamps to the ends.
    const auto t = juce::jlimit (0.0f, 1.0f, (dB + 70.0f) / 76.0f);

    const auto own = grabbedLine == 0 ? pidx::TD_THRESHOLD_A : pidx::TD_THRESHOLD_B;
    const auto other = grabbedLine == 0 ? pidx::TD_THRESHOLD_B : pidx::TD_THRESHOLD_A;
    if (staysBeyondRange (parameterValue (own), dB, movement, range))
        return;
    const auto otherPosition = param_ranges[other].convertTo0to1 (parameterValue (other));
    // Threshold 1 is held at or above threshold 2's normalised position, and threshold 2 at or
    // below threshold 1's. The stored value is then read back into the cached threshold.
    stateManager->set_parameter_normalised (own, grabbedLine == 0 ? std::max (otherPosition, t)
                                                                  : std::min (otherPosition, t));
    (grabbedLine == 0 ? thresholdADb : thresholdBDb) = parameterValue (own);
    repaintThresholdLines();
}

void TransientVisualizer::endDrag()
{
    if (!dragging)
        return;
    // An undecided press never began a gesture, so none is ended for it.
    if (stateManager != nullptr && !lineUndecided)
        stateManager->end_gesture (grabbedLine == 0 ? pidx::TD_THRESHOLD_A : pidx::TD_THRESHOLD_B);
    grabbedLine = 0;
    dragging = false;
    lineUndecided = false;
}

void TransientVisualizer::mouseUp (const juce::MouseEvent& e)
{
    if (!dragging)
        return;
    endDrag();
    // The cursor, hover state and tooltip are re-evaluated for where the drag ended.
    mouseMove (e);
}

void TransientVisualizer::mouseMove (const juce::MouseEvent& e)
{
    const auto p = e.getPosition();
    const auto w = getWidth(), h = getHeight();
    const auto hover = p.x >= 0 && p.x < kScaleStripWidth && p.y >= 0 && p.y < h;
    // Only a change of hover repaints the strip. The hover is part of the scale key, so that
    // repaint redraws the scale in its hover colours.
    if (hover != scaleHover)
    {
        scaleHover = hover;
        repaint (0, 0, std::min (w, kScaleStripWidth), h);
    }

    if (hover)
    {
        setMouseCursor (juce::MouseCursor::PointingHandCursor);
        PopUpTooltip::showFor (*this, "Click to change amplitude range", p,
                               PopUpTooltip::kDescriptionDelayMs);
        return;
    }

    // Live parameter values are used here, so the tooltip reports the stored threshold with one
    // decimal.
    const auto a = parameterValue (pidx::TD_THRESHOLD_A), b = parameterValue (pidx::TD_THRESHOLD_B);
    const auto line = grabbedLineAt ((float)p.y, a, b);
    if (line < 0)
    {
        setMouseCursor (juce::MouseCursor::NormalCursor);
        PopUpTooltip::hideFor (*this);
        return;
    }
    setMouseCursor (juce::MouseCursor::PointingHandCursor);
    const auto text = juce::String (line == 0 ? "Threshold 1: " : "Threshold 2: ") +
                      juce::String (line == 0 ? a : b, 1) + " dB";
    PopUpTooltip::showFor (*this, text, p, PopUpTooltip::kDescriptionDelayMs);
}

void TransientVisualizer::mouseExit (const juce::MouseEvent&)
{
    // Leaving the component clears the strip hover and drops the cursor and tooltip.
    if (scaleHover)
    {
        scaleHover = false;
        repaint (0, 0, std::min (getWidth(), kScaleStripWidth), getHeight());
    }
    setMouseCursor (juce::MouseCursor::NormalCursor);
    PopUpTooltip::hideFor (*this);
}

void TransientVisualizer::resized()
{
    const auto w = getWidth(), h = getHeight();
    // Both buttons sit in the bottom-right corner. Each toFront call lands above the earlier ones,
    // so the sidechain popup ends up topmost.
    settingsButton->setBounds (w - 24, h - 24, 24, 24);
    settingsButton->toFront (false);
    scButton->setBounds (w - 52, h - 24, 24, 24);
    scButton->toFront (false);
    ampRangePopup->toFront (false);
    settingsPopup->setBounds (w - 130, h - 115, 130, 89);
    settingsPopup->toFront (false);
    sidechainPopup->setBounds (w - 208, h - 121, 180, 95);
    sidechainPopup->toFront (false);

    {
        const std::lock_guard<std::mutex> imageGuard (imageLock);
        // Both working images are recreated at logical size and cleared to the background. An
        // empty size leaves them invalid. The front image shares the current one, so paint shows
        // the background until the next frame.
        currentImage = spareImage = {};
        if (w > 0 && h > 0)
        {
            currentImage = juce::Image (juce::Image::ARGB, w, h, true, juce::SoftwareImageType());
            spareImage = juce::Image (juce::Image::ARGB, w, h, true, juce::SoftwareImageType());
            currentImage.clear (currentImage.getBounds(), VisualizerColours::background);
            spareImage.clear (spareImage.getBounds(), VisualizerColours::background);
        }
        const std::lock_guard<std::mutex> frontGuard (frontLock);
        frontImage = currentImage;
    }

    // The scroll state is reset and a full redraw requested, because the old picture no longer
    // fits the new size.
    pendingSamples = 0;
    scrollResetRequested = true;
    frameRequested = true;
    fullRedrawRequested = true;
}
