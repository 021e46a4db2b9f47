/*
 * Draws and edits the low and high cut filters of threshold A or B, whose eight parameters are
 * reached by shifting threshold A's indices. A timer re-reads the stored parameters into the
 * cached `low` and `high` cuts, and painting, hit-testing and `magnitudeAt` all work from that
 * cache. Dragging a node writes frequency and Q back inside a pair of open gestures, and the two
 * boxes at the top toggle each cut. When both cuts are off the view is dimmed: the remembered
 * on-states keep ghost curves and nodes drawn, and any edit first wakes each cut whose slope is
 * nonzero. The bottom slope dropdowns and sliders appear only while `showing` is set, and the Q
 * sliders only for slopes that use Q.
 */
#include "ui/eq/VisualEQ.h"

#include "dsp/CutFilter.h"
#include "state/StateManager.h"
#include "ui/controls/PopUpTooltip.h"
#include "ui/eq/EqGraph.h"

#include <cmath>

namespace
{
// Indexes the array from `indicesOf`: on, frequency, Q and slope for the low cut, then the same
// four for the high cut. Code reaches a cut's fields as `lowOn` or `highOn` plus 1, 2 or 3, so
// this order must hold.
enum Role
{
    lowOn,
    lowFreq,
    lowQ,
    lowSlopeRole,
    highOn,
    highFreq,
    highQ,
    highSlopeRole
};

constexpr float kNodeRadius = 9.0f;
constexpr float kHitRadius = 13.0f;
constexpr float kButterworthDamping = 1.4144272f; // 1 / 0.707: Q 0.707 sits on the 0 dB line

// Slope indices 0 and 9 take no Q: their node sits at magnitude 1, their Q slider is hidden and a
// vertical drag leaves Q alone.
bool usesQ (int slope) noexcept
{
    return slope != 0 && slope != 9;
}

// Threshold B's indices are threshold A's shifted by the gap between the two low-cut switches, so
// B's eight parameters must keep A's spacing in the table.
std::array<ParameterIndex, 8> indicesOf (VisualEQ::Threshold threshold)
{
    const ParameterIndex offset =
        threshold == VisualEQ::Threshold::A ? 0 : pidx::TD_EQ_LOWCUT_B - pidx::TD_EQ_LOWCUT_A;
    return {pidx::TD_EQ_LOWCUT_A + offset,    pidx::TD_EQ_LOWCUT_FREQ_A + offset,
            pidx::TD_EQ_LOWCUT_Q_A + offset,  pidx::TD_EQ_LOWCUT_SLOPE_A + offset,
            pidx::TD_EQ_HIGHCUT_A + offset,   pidx::TD_EQ_HIGHCUT_FREQ_A + offset,
            pidx::TD_EQ_HIGHCUT_Q_A + offset, pidx::TD_EQ_HIGHCUT_SLOPE_A + offset};
}

juce::Rectangle<int> lowBox (int) noexcept
{
    return {4, 4, 45, 21}; // x 4 … 48 and y 4 … 24, both ends included
}

// Mirrors `lowBox` against the right edge: at width 400 it spans x 352 … 396.
juce::Rectangle<int> highBox (int w) noexcept
{
    return {w - 48, 4, 45, 21};
}

void styleDropdown (ParameterDropdown& d)
{
    d.setColour (ParameterDropdown::backgroundColourId, juce::Colour (0xff2a2a2a));
    d.setColour (ParameterDropdown::textColourId, juce::Colour (0xffcccccc));
    d.setColour (2, EqGraph::kAccent);
}
} // namespace

VisualEQ::VisualEQ (StateManager* manager, Threshold threshold)
    : stateManager (manager), indices (indicesOf (threshold)), lowFreqSlider (manager, indices[lowFreq]),
      lowQSlider (manager, indices[lowQ]), lowSlope (manager, indices[lowSlopeRole]),
      highFreqSlider (manager, indices[highFreq]), highQSlider (manager, indices[highQ]),
      highSlope (manager, indices[highSlopeRole])
{
    for (auto* s : {&lowFreqSlider, &lowQSlider, &highFreqSlider, &highQSlider})
        s->showLabel = false;
    styleDropdown (lowSlope);
    styleDropdown (highSlope);
    lowSlope.onInteraction = [this] { slopeTouched (false); };
    highSlope.onInteraction = [this] { slopeTouched (true); };

    // The children start hidden; `resized` decides which ones show.
    for (juce::Component* c : std::initializer_list<juce::Component*>{
             &lowFreqSlider, &lowQSlider, &lowSlope, &highFreqSlider, &highQSlider, &highSlope})
        addChildComponent (c);

    // The immediate sync fills the cache before the first paint instead of waiting one poll
    // interval.
    startTimer (kPollIntervalMs);
    syncFromParameters();
}

VisualEQ::~VisualEQ()
{
    // The timer stops first so no poll runs while `endDrag` closes any open gestures.
    stopTimer();
    endDrag();
}

void VisualEQ::timerCallback()
{
    // While hidden the cache goes stale; the first poll after showing again catches up.
    if (isVisible())
        syncFromParameters();
}

void VisualEQ::syncFromParameters()
{
    if (stateManager == nullptr)
        return;

    const auto read = [this] (bool highCut)
    {
        const int base = highCut ? highOn : lowOn;
        Cut c;
        c.on = EqGraph::storedSwitch (stateManager, index (base));
        c.frequency = EqGraph::storedValue (stateManager, index (base + 1));
        c.q = EqGraph::storedValue (stateManager, index (base + 2));
        c.slope = cutSlopeIndex (EqGraph::storedValue (stateManager, index (base + 3)));
        return c;
    };
    const Cut newLow = read (false), newHigh = read (true);

    const auto same = [] (const Cut& a, const Cut& b)
    {
        return a.on == b.on && a.slope == b.slope && std::abs (a.frequency - b.frequency) <= 1.0f &&
               std::abs (a.q - b.q) <= 0.01f;
    };
    // Differences of at most 1 Hz or 0.01 in Q count as unchanged, so a poll that finds only such
    // drift leaves the cache and the display as they are.
    if (same (newLow, low) && same (newHigh, high))
        return;

    // Records the last on-pattern before both cuts went off. For example, low on and high off,
    // then low switched off: the old `low.on` is true, so low is remembered and high is not, and
    // after `dimmed` turns true the low cut stays drawn as a ghost. With both cuts off before and
    // after, the remembered states are kept.
    if (low.on)
    {
        rememberLow = low.on;
        rememberHigh = high.on;
    }
    else if (high.on)
    {
        rememberLow = false;
        rememberHigh = true;
    }
    else if (newLow.on || newHigh.on)
    {
        rememberLow = newLow.on;
        rememberHigh = newHigh.on;
    }

    dimmed = !newLow.on && !newHigh.on;
    const bool slopesChanged = newLow.slope != low.slope || newHigh.slope != high.slope;
    low = newLow;
    high = newHigh;
    // A slope change can show or hide a Q slider, so the layout is redone.
    if (slopesChanged)
        resized();
    repaint();
}

bool VisualEQ::isDrawn (bool highCut) const noexcept
{
    const auto& cut = highCut ? high : low;
    // A cut is drawn when on, or as a ghost while dimmed if it was remembered on.
    return cut.on || (dimmed && (highCut ? rememberHigh : rememberLow));
}

float VisualEQ::nodeY (const Cut& cut) const noexcept
{
    // Scaling Q by the damping places Q 0.707 at magnitude 1; the result is used directly as a
    // magnitude for the height.
    const float q = usesQ (cut.slope) ? cut.q * kButterworthDamping : 1.0f;
    return EqGraph::magnitudeToY (q, (float)getHeight());
}

juce::Point<float> VisualEQ::nodeCentre (int node, float radius) const
{
    // Node 2 is the high cut and any other node the low cut. The height is clamped so a disc of
    // `radius` stays inside the component.
    const auto& cut = node == 2 ? high : low;
    const float h = (float)getHeight();
    const float y = juce::jmax (radius, juce::jmin (h - radius, nodeY (cut)));
    return {EqGraph::frequencyToX (cut.frequency, (float)getWidth()), y};
}

int VisualEQ::nodeAt (float x, float y) const
{
    // The low cut is tested first, so where both nodes are within reach the low one wins; 0 means
    // no node.
    for (int node = 1; node <= 2; ++node)
        if (isDrawn (node == 2) && nodeCentre (node, 6.0f).getDistanceFrom ({x, y}) <= kHitRadius)
            return node;
    return 0;
}

// Designs the drawn cuts afresh on each call, so it can be used at any time without a paint. When
// no cut is drawn the result is 1.
double VisualEQ::magnitudeAt (float frequencyHz) const
{
    double m = 1.0;
    for (bool highCut : {false, true})
    {
        if (!isDrawn (highCut))
            continue;
        const auto& cut = highCut ? high : low;
        CutFilter filter;
        filter.setSlope (cut.slope);
        designCutFilter (filter, cut.frequency, cut.q, sampleRate);
        const double w = prewarp (evaluationFrequency (frequencyHz, sampleRate), sampleRate);
        m *= cutFilterMagnitude (filter, !highCut, w);
    }
    return m;
}

void VisualEQ::setShowing (bool shouldShow)
{
    showing = shouldShow;
    resized();
    repaint();
}

void VisualEQ::setDimmed (bool shouldDim)
{
    if (dimmed == shouldDim)
        return;
    dimmed = shouldDim;
    repaint();
}

void VisualEQ::setSampleRate (float rate)
{
    // `!(rate > 0)` also turns away NaN along with zero and negative rates.
    if (!(rate > 0.0f) || rate == sampleRate)
        return;
    sampleRate = rate;
    repaint();
}

//==============================================================================
void VisualEQ::wake()
{
    // Only writes parameters: the cached `on` flags change on the next poll. Each cut with a slope
    // above 0 is switched on, whether or not it was remembered.
    if (!dimmed || stateManager == nullptr)
        return;
    if (low.slope > 0)
        stateManager->set_parameter_value (index (lowOn), 1.0f);
    if (high.slope > 0)
        stateManager->set_parameter_value (index (highOn), 1.0f);
}

// The same first two branches as in `syncFromParameters`; when both cuts are off the remembered
// states are left unchanged.
void VisualEQ::rememberFromCache()
{
    if (low.on)
    {
        rememberLow = true;
        rememberHigh = high.on;
    }
    else if (high.on)
    {
        rememberLow = false;
        rememberHigh = true;
    }
}

// Uses `stateManager` without a null check; `mouseDown`, its only caller here, returns early when
// it is null.
void VisualEQ::toggleCut (bool highCut)
{
    // One undo step for the click, apart from whatever edit came before it.
    stateManager->undo_manager.beginNewTransaction();
    wake();
    rememberFromCache();
    auto& cut = highCut ? high : low;
    cut.on = !cut.on;
    stateManager->set_parameter_value (index (highCut ? highOn : lowOn), cut.on ? 1.0f : 0.0f);
    repaint();
}

// A new undo step opens only when this touch is about to switch something on, so that switch-on
// does not merge into the edit before it.
void VisualEQ::slopeTouched (bool highCut)
{
    if (stateManager == nullptr)
        return;
    auto& cut = highCut ? high : low;
    if (dimmed || !cut.on)
        stateManager->undo_manager.beginNewTransaction();
    wake();
    if (!cut.on)
    {
        cut.on = true;
        stateManager->set_parameter_value (index (highCut ? highOn : lowOn), 1.0f);
    }
}

void VisualEQ::mouseDown (const juce::MouseEvent& e)
{
    if (stateManager == nullptr)
        return;

    const auto p = e.getPosition();
    // The boxes are tested before the nodes, so a node drawn under a box cannot be grabbed there.
    if (lowBox (getWidth()).contains (p))
        return toggleCut (false);
    if (highBox (getWidth()).contains (p))
        return toggleCut (true);

    const int node = nodeAt (e.position.x, e.position.y);
    if (node == 0)
        return;

    // Closes the gestures of any drag that never got its mouse-up before new ones open.
    endDrag();
    dragNode = node;
    lastDragY = e.position.y;
    if (onInteraction)
        onInteraction();
    // The gestures open the drag's undo step first, so that waking the cuts belongs to it.
    const int base = node == 2 ? highOn : lowOn;
    // Both gestures open even for slopes without Q, so `endDrag` can always close both.
    stateManager->begin_gesture (index (base + 1));
    stateManager->begin_gesture (index (base + 2));
    wake();
}

void VisualEQ::mouseDrag (const juce::MouseEvent& e)
{
    if (dragNode == 0 || stateManager == nullptr)
        return;

    const float h = (float)getHeight();
    // Frequency follows the absolute x position, while Q changes by the vertical step since the
    // last drag event.
    float f = EqGraph::xToFrequency (e.position.x, (float)getWidth());
    const float fromY = lastDragY;
    lastDragY = e.position.y;

    const bool highCut = dragNode == 2;
    auto& cut = highCut ? high : low;
    // The cuts keep 5 % apart; with the other cut at an extreme the bounds can cross.
    if (highCut)
        f = EqGraph::clampCollapsing (f, juce::jmax (1.05f * low.frequency, 20.0f), 20000.0f);
    else
        f = EqGraph::clampCollapsing (f, 20.0f, juce::jmin (0.95f * high.frequency, 20000.0f));

    const int base = highCut ? highOn : lowOn;
    // For slopes without Q, vertical motion is ignored.
    if (usesQ (cut.slope))
    {
        cut.q = EqGraph::draggedQ (cut.q, fromY, e.position.y, h);
        stateManager->set_parameter_value (index (base + 2), cut.q);
    }
    cut.frequency = f;
    stateManager->set_parameter_value (index (base + 1), f);
    repaint();
}

void VisualEQ::mouseUp (const juce::MouseEvent&)
{
    if (dragNode == 0)
        return;
    endDrag();
    if (onDragEnd)
        onDragEnd();
    repaint();
}

void VisualEQ::endDrag()
{
    if (dragNode == 0)
        return;
    // `dragNode` is cleared before the gestures end, so a second call returns early. Gestures are
    // left open while the manager is being destroyed.
    const int base = dragNode == 2 ? highOn : lowOn;
    dragNode = 0;
    if (stateManager != nullptr && !stateManager->destroying)
    {
        stateManager->end_gesture (index (base + 1));
        stateManager->end_gesture (index (base + 2));
    }
}

void VisualEQ::visibilityChanged()
{
    // A drag cut short by the editor going away still closes its gestures.
    if (!isVisible())
        endDrag();
}

void VisualEQ::mouseMove (const juce::MouseEvent& e)
{
    const auto p = e.getPosition();
    const bool inLow = lowBox (getWidth()).contains (p), inHigh = highBox (getWidth()).contains (p);
    const int node = nodeAt (e.position.x, e.position.y);
    // Nothing repaints unless the box hovered or the node under the mouse has changed.
    if (inLow == overLowBox && inHigh == overHighBox && node == hoverNode)
        return;

    const bool leftABox = (overLowBox && !inLow) || (overHighBox && !inHigh);
    overLowBox = inLow;
    overHighBox = inHigh;
    hoverNode = node;
    setMouseCursor (node != 0 || inLow || inHigh ? juce::MouseCursor::PointingHandCursor
                                                 : juce::MouseCursor::NormalCursor);
    repaint();

    // The tooltip is hidden only on leaving a box, not on every move outside one.
    if (inLow || inHigh)
        PopUpTooltip::showFor (*this, inLow ? "Toggle lowcut filter" : "Toggle highcut filter", p,
                               PopUpTooltip::kDescriptionDelayMs);
    else if (leftABox)
        PopUpTooltip::hideFor (*this);
}

void VisualEQ::mouseExit (const juce::MouseEvent&)
{
    if (hoverNode != 0 || overLowBox || overHighBox)
    {
        hoverNode = 0;
        overLowBox = overHighBox = false;
        setMouseCursor (juce::MouseCursor::NormalCursor);
        repaint();
    }
    PopUpTooltip::hideFor (*this);
}

//==============================================================================
void VisualEQ::resized()
{
    // Visibility is updated even while hidden, so hiding takes effect before the early return.
    lowFreqSlider.setVisible (showing);
    highFreqSlider.setVisible (showing);
    lowSlope.setVisible (showing);
    highSlope.setVisible (showing);
    lowQSlider.setVisible (showing && usesQ (low.slope));
    highQSlider.setVisible (showing && usesQ (high.slope));
    if (!showing)
        return;

    // The right-hand group mirrors the left: at width 400 the high slope spans x 204 … 282, its
    // frequency 294 … 356 and its Q 362 … 394.
    const int w = getWidth(), y = getHeight() - 26;
    lowSlope.setBounds (6, y, 78, 20);
    lowFreqSlider.setBounds (96, y, 62, 20);
    lowQSlider.setBounds (164, y, 32, 20);
    highSlope.setBounds (w - 196, y, 78, 20);
    highFreqSlider.setBounds (w - 106, y, 62, 20);
    highQSlider.setBounds (w - 38, y, 32, 20);
}

void VisualEQ::paint (juce::Graphics& g)
{
    const int w = getWidth(), h = getHeight();
    EqGraph::paintBackground (g, w, h);
    g.reduceClipRegion (getLocalBounds());
    EqGraph::paintFrequencyGrid (g, w, h, (float)h - 14.0f);
    EqGraph::paintLevelGrid (g, w, h, 6);

    // With zero width no curve is built; the nodes and boxes are still painted.
    if (w > 0)
    {
        // One design per cut and paint, evaluated at every column.
        CutFilter filters[2];
        const bool drawn[2] = {isDrawn (false), isDrawn (true)};
        for (int i = 0; i < 2; ++i)
        {
            const auto& cut = i == 1 ? high : low;
            filters[i].setSlope (cut.slope);
            designCutFilter (filters[i], cut.frequency, cut.q, sampleRate);
        }

        // Fills `warped` with one evaluation frequency per column; `ys` keeps its capacity between
        // paints.
        EqGraph::columnFrequencies (warped, w, sampleRate);
        ys.resize ((size_t)w);
        for (size_t x = 0; x < (size_t)w; ++x)
        {
            double m = 1.0;
            for (int i = 0; i < 2; ++i)
                if (drawn[i])
                    m *= cutFilterMagnitude (filters[i], i == 0, warped[x]);
            ys[x] = EqGraph::magnitudeToY (m, (float)h);
        }

        juce::Path open, closed;
        EqGraph::buildCurve (ys, w, h, open, closed);
        // Grey when dimmed or when neither cut is on (then no cut is drawn and the curve stays at
        // magnitude 1), accent when a cut is on.
        juce::Colour fill{0x1a808080}, stroke{0x66808080};
        if (dimmed)
        {
            fill = juce::Colour (0x14808080);
            stroke = juce::Colour (0x4c808080);
        }
        else if (low.on || high.on)
        {
            fill = EqGraph::kAccent.withAlpha ((juce::uint8)0x26);
            stroke = EqGraph::kAccent.withAlpha ((juce::uint8)0xcc);
        }
        g.setColour (fill);
        g.fillPath (closed);
        g.setColour (stroke);
        g.strokePath (open, juce::PathStrokeType (2.0f));
    }

    for (int node = 1; node <= 2; ++node)
    {
        if (!isDrawn (node == 2))
            continue;
        const auto c = nodeCentre (node, kNodeRadius);
        const auto disc = juce::Rectangle<float> (2 * kNodeRadius, 2 * kNodeRadius).withCentre (c);
        // Dimmed nodes are flat grey with no hover or drag highlight.
        if (dimmed)
        {
            g.setColour (juce::Colour (0xff404040));
            g.fillEllipse (disc);
            g.setColour (juce::Colour (0xff606060));
            g.drawEllipse (disc, 1.0f);
            continue;
        }
        if (node == dragNode || node == hoverNode)
        {
            g.setColour (EqGraph::kAccent.withAlpha ((juce::uint8)0x4c));
            g.fillEllipse (disc.expanded (3.0f));
            g.setColour (EqGraph::kAccent.brighter (0.2f));
        }
        else
            g.setColour (EqGraph::kAccent);
        g.fillEllipse (disc);
        g.setColour (juce::Colours::white.withAlpha ((juce::uint8)0x99));
        g.drawEllipse (disc, 1.0f);
    }

    g.setFont (EqGraph::labelFont (10.0f));
    for (bool highCut : {false, true})
    {
        const auto& cut = highCut ? high : low;
        // The painted box is one pixel smaller each way than the hit box from `lowBox` and
        // `highBox`.
        const auto box = juce::Rectangle<float> (highCut ? (float)w - 48.0f : 4.0f, 4.0f, 44.0f, 20.0f);
        const bool lit = cut.on && !dimmed;
        g.setColour (lit ? EqGraph::kAccent : EqGraph::kIdle);
        g.fillRoundedRectangle (box, 3.0f);
        if ((highCut ? overHighBox : overLowBox) && !dimmed)
        {
            g.setColour (juce::Colours::white.withAlpha ((juce::uint8)0x33));
            g.fillRoundedRectangle (box, 3.0f);
        }
        // Text is brightest on a lit box, faintest while dimmed and mid-bright on an unlit box.
        g.setColour (juce::Colours::white.withAlpha ((juce::uint8) (lit ? 0xe6 : (dimmed ? 0x4c : 0x80))));
        g.drawText (highCut ? "HiCut" : "LoCut", box, juce::Justification::centred, false);
    }

    EqGraph::paintFrame (g, w, h);
}
