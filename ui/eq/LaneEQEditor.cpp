/*
 * Lets the user edit one lane's bands on a frequency graph and keeps the graph in step with the
 * state manager. Every band field and the lane's EQ switch call syncFromParameters, which copies
 * stored values into `bands`, shows the right controls for the selected band and repaints. Clicks,
 * drags, double-clicks and wheel moves write through set_parameter_value inside
 * begin_gesture/end_gesture pairs. Each such edit switches the lane on inside the same undo step.
 * A node drag keeps its two gestures open from mouseDown until endDrag, which mouseUp, hiding and
 * the destructor all call. paint builds every band's filter, evaluates the product of the active
 * bands per pixel column and draws that curve.
 */
#include "ui/eq/LaneEQEditor.h"

#include "state/StateManager.h"
#include "ui/controls/PopUpTooltip.h"
#include "ui/eq/EqGraph.h"

#include <cmath>

namespace
{
constexpr float kNodeDiameter = 16.0f;
constexpr float kHitRadius = 11.0f;
// A band's Q times this damping is used as the node's magnitude, so its node height follows Q.
constexpr float kButterworthDamping = 1.4144272f; // Q 0.707 sits on the 0 dB line

bool isCut (EqBandType t) noexcept
{
    return t == EqBandType::lowCut || t == EqBandType::highCut;
}

/** Bell and the shelves move their gain vertically; Notch and the cuts their Q. */
bool movesGain (EqBandType t) noexcept
{
    return t == EqBandType::bell || t == EqBandType::lowShelf || t == EqBandType::highShelf;
}

/** A cut at 6 dB/oct or Brickwall has no Q to change. */
bool hasFixedQ (const EqBand& b) noexcept
{
    return isCut (b.type) && (b.slope == 0 || b.slope == 9);
}

float gainAtY (float y, float h) noexcept
{
    // This inverts decibelsToY and clamps to the ±24 dB range; y = h/4 gives +12 dB.
    return h > 0.0f ? juce::jlimit (-24.0f, 24.0f, 24.0f - 48.0f * y / h) : 0.0f;
}

float frequencyAtX (float x, float w) noexcept
{
    return juce::jlimit (20.0f, 20000.0f, EqGraph::xToFrequency (x, w));
}
} // namespace

// The lane is clamped to 0 … 2. The sub-controls start bound to band 0 until selectBand rebinds
// them.
LaneEQEditor::LaneEQEditor (StateManager* manager, int laneIndex)
    : stateManager (manager), lane (juce::jlimit (0, 2, laneIndex)),
      typeDropdown (manager, bandIndex (0, pidx::BAND_TYPE)),
      frequencySlider (manager, bandIndex (0, pidx::BAND_FREQ)),
      gainSlider (manager, bandIndex (0, pidx::BAND_GAIN)), qSlider (manager, bandIndex (0, pidx::BAND_Q)),
      slopeDropdown (manager, bandIndex (0, pidx::BAND_SLOPE))
{
    for (auto* s : {&frequencySlider, &gainSlider, &qSlider})
        s->fontScale = 0.6f;
    slopeDropdown.setColour (ParameterDropdown::backgroundColourId, juce::Colour (0xff2a2a2a));
    slopeDropdown.setColour (ParameterDropdown::textColourId, juce::Colour (0xffcccccc));
    slopeDropdown.setColour (2, EqGraph::kAccent);
    // Touching the slope control switches a disabled lane on as its own undo step.
    slopeDropdown.onInteraction = [this]
    {
        if (!laneEnabled && stateManager != nullptr)
        {
            stateManager->undo_manager.beginNewTransaction();
            stateManager->set_parameter_value (enableIndex(), 1.0f);
        }
    };

    openTypeMenu = [this] (juce::Rectangle<int> area) { typeDropdown.show_popup_menu (area); };

    frequencySlider.setVisible (true);
    // The controls are added hidden; resized decides which ones show for the selected band's type.
    addChildComponent (typeDropdown);
    addChildComponent (frequencySlider);
    addChildComponent (gainSlider);
    addChildComponent (qSlider);
    addChildComponent (slopeDropdown);

    if (stateManager != nullptr)
    {
        stateManager->register_component (enableIndex(), this, [this] { syncFromParameters(); });
        // The registration assumes BAND_ON … BAND_SLOPE are contiguous field indices; every field
        // of every band triggers a full resync.
        for (int k = 0; k < kNumBands; ++k)
            for (ParameterIndex field = pidx::BAND_ON; field <= pidx::BAND_SLOPE; ++field)
                stateManager->register_component (bandIndex (k, field), this,
                                                  [this] { syncFromParameters(); });
    }

    syncFromParameters();
    // The first band that is on gets selected; if none is on, the controls keep their band-0
    // binding.
    for (int k = 0; k < kNumBands; ++k)
        if (bands[(size_t)k].on)
        {
            selectBand (k);
            break;
        }
}

LaneEQEditor::~LaneEQEditor()
{
    // endDrag runs first so an open drag's gestures are closed. Unregistering is skipped while the
    // manager is being destroyed.
    endDrag();
    if (stateManager == nullptr || stateManager->destroying)
        return;
    stateManager->unregister_component (enableIndex(), this);
    for (int k = 0; k < kNumBands; ++k)
        for (ParameterIndex field = pidx::BAND_ON; field <= pidx::BAND_SLOPE; ++field)
            stateManager->unregister_component (bandIndex (k, field), this);
}

ParameterIndex LaneEQEditor::bandIndex (int k, ParameterIndex field) const noexcept
{
    // lane and k are 0-based here, while pidx takes 1-based lane and band numbers.
    return pidx::laneBand (lane + 1, k + 1, field);
}

ParameterIndex LaneEQEditor::enableIndex() const noexcept
{
    return pidx::lane (lane + 1, pidx::LANE_OUT_EQ_ENABLE);
}

ParameterIndex LaneEQEditor::verticalIndex (int k) const noexcept
{
    // The result depends on the band's current type: gain for bell and shelves, Q for notch and
    // the cuts.
    return bandIndex (k, movesGain (bands[(size_t)k].type) ? pidx::BAND_GAIN : pidx::BAND_Q);
}

juce::String LaneEQEditor::typeName (EqBandType type, bool shortName)
{
    switch (type)
    {
    case EqBandType::bell:
        return "Bell";
    case EqBandType::notch:
        return "Notch";
    case EqBandType::lowCut:
        return shortName ? "LC" : "Low Cut";
    case EqBandType::lowShelf:
        return shortName ? "LS" : "Low Shelf";
    case EqBandType::highCut:
        return shortName ? "HC" : "High Cut";
    case EqBandType::highShelf:
        return shortName ? "HS" : "High Shelf";
    }
    return {};
}

//==============================================================================
void LaneEQEditor::syncFromParameters()
{
    if (stateManager != nullptr)
    {
        laneEnabled = EqGraph::storedSwitch (stateManager, enableIndex());
        for (int k = 0; k < kNumBands; ++k)
        {
            auto& b = bands[(size_t)k];
            b.on = EqGraph::storedSwitch (stateManager, bandIndex (k, pidx::BAND_ON));
            b.type =
                bandTypeForBand (k + 1, EqGraph::storedValue (stateManager, bandIndex (k, pidx::BAND_TYPE)));
            b.frequency = EqGraph::storedValue (stateManager, bandIndex (k, pidx::BAND_FREQ));
            b.gain = EqGraph::storedValue (stateManager, bandIndex (k, pidx::BAND_GAIN));
            b.q = EqGraph::storedValue (stateManager, bandIndex (k, pidx::BAND_Q));
            b.slope = cutSlopeIndex (EqGraph::storedValue (stateManager, bandIndex (k, pidx::BAND_SLOPE)));
        }
    }
    // resized runs because the selected band's type decides which sliders show and where they sit.
    resized();
    repaint();
}

void LaneEQEditor::selectBand (int k)
{
    // k is clamped to 0 … kNumBands − 1; all five controls are rebound to that band's parameters.
    selected = juce::jlimit (0, kNumBands - 1, k);
    typeDropdown.bind_parameter (bandIndex (selected, pidx::BAND_TYPE));
    frequencySlider.bind_parameter (bandIndex (selected, pidx::BAND_FREQ));
    gainSlider.bind_parameter (bandIndex (selected, pidx::BAND_GAIN));
    qSlider.bind_parameter (bandIndex (selected, pidx::BAND_Q));
    slopeDropdown.bind_parameter (bandIndex (selected, pidx::BAND_SLOPE));
    resized();
    repaint();
}

void LaneEQEditor::setSampleRate (float rate)
{
    // Rates that are not positive (NaN included) are ignored, and so is an unchanged rate, which
    // saves a repaint.
    if (!(rate > 0.0f) || rate == sampleRate)
        return;
    sampleRate = rate;
    repaint();
}

float LaneEQEditor::nodeY (const EqBand& b) const noexcept
{
    if (movesGain (b.type))
        return EqGraph::decibelsToY (b.gain, (float)getHeight());
    // Fixed-Q cuts sit on the 0 dB line. For other Q-moving types, Q 2 gives magnitude ≈ 2.83 and
    // y ≈ 0.31 × height.
    const float q = hasFixedQ (b) ? 1.0f : b.q * kButterworthDamping;
    return EqGraph::magnitudeToY (q, (float)getHeight());
}

juce::Point<float> LaneEQEditor::nodeCentre (int k) const
{
    const auto& b = bands[(size_t)k];
    const float h = (float)getHeight();
    // y is kept 8 pixels, half a node, away from the top and bottom so the whole disc stays
    // visible.
    return {EqGraph::frequencyToX (b.frequency, (float)getWidth()),
            juce::jmax (8.0f, juce::jmin (h - 8.0f, nodeY (b)))};
}

int LaneEQEditor::nodeAt (float x, float y) const
{
    for (int i = 0; i < kNumBands; ++i)
    {
        // The search starts at the selected band and wraps around, so the selected node wins where
        // nodes overlap. Bands that are off are never hit.
        const int k = (selected + i) % kNumBands;
        if (bands[(size_t)k].on && nodeCentre (k).getDistanceFrom ({x, y}) <= kHitRadius)
            return k;
    }
    return -1;
}

juce::Rectangle<int> LaneEQEditor::bandButtonBounds (int k) const
{
    // The buttons share the width in eighths after the fixed spacing: width 400 gives bw = 45, and
    // button k starts at 6 + 48k.
    const int bw = (getWidth() - 33) / 8;
    return {6 + k * (bw + 3), 6, juce::jmax (bw, 0), 16};
}

int LaneEQEditor::bandButtonAt (int x, int y) const
{
    for (int k = 0; k < kNumBands; ++k)
        if (bandButtonBounds (k).contains (x, y))
            return k;
    return -1;
}

juce::String LaneEQEditor::bandButtonLabel (int k) const
{
    juce::String label (k + 1);
    const int w = getWidth();
    // The type name is added from 385 pixels and uses the long form from 705: at 500 wide band 2
    // reads "2  LS" for a low shelf.
    if (w >= 385)
        label << "  " << typeName (bands[(size_t)k].type, w < 705);
    return label;
}

void LaneEQEditor::designBands (std::array<EqBandFilter, kNumBands>& designs) const
{
    for (int k = 0; k < kNumBands; ++k)
    {
        const auto& b = bands[(size_t)k];
        const float p[6] = {1.0f, (float)(int)b.type, b.frequency, b.gain, b.q, (float)b.slope};
        // Every band is designed whether or not it is on; callers skip bands that are off when
        // multiplying.
        updateBandCoefficients (designs[(size_t)k], p, b.type, true, sampleRate);
    }
}

double LaneEQEditor::magnitudeAt (float frequencyHz) const
{
    std::array<EqBandFilter, kNumBands> designs;
    designBands (designs);
    // With no band on the product stays 1.0, which is 0 dB.
    const double w = prewarp (evaluationFrequency (frequencyHz, sampleRate), sampleRate);
    double m = 1.0;
    for (int k = 0; k < kNumBands; ++k)
        if (bands[(size_t)k].on)
            m *= bandMagnitude (designs[(size_t)k], w);
    return m;
}

//==============================================================================
void LaneEQEditor::enableLane()
{
    // The value is written only when the lane is off. Callers open their gesture first, so the
    // switch lands in their undo step.
    if (!laneEnabled && stateManager != nullptr)
        stateManager->set_parameter_value (enableIndex(), 1.0f);
}

void LaneEQEditor::mouseDown (const juce::MouseEvent& e)
{
    if (stateManager == nullptr)
        return;

    const int x = e.getPosition().x, y = e.getPosition().y;
    if (const int b = bandButtonAt (x, y); b >= 0)
    {
        if (onInteraction)
            onInteraction();
        // The press is one undo step: the lane's switch and the band's together (the band
        // switches are stored values, so the step needs no host gesture).
        const auto onIndex = bandIndex (b, pidx::BAND_ON);
        stateManager->begin_gesture (onIndex);
        enableLane();

        const auto area = bandButtonBounds (b);
        // The caret is the first 14 pixels of a button, or the whole button if it is narrower.
        const bool onCaret = x < area.getX() + juce::jmin (area.getWidth(), 14);
        const auto band = bands[(size_t)b];
        // A caret click always turns the band on. A plain click turns off a band that is both
        // selected and on; any other click turns it on. For example, clicking an unselected band
        // that is already on only selects it.
        const bool newOn = onCaret ? true : !(b == selected && band.on);
        if (newOn != band.on)
        {
            bands[(size_t)b].on = newOn;
            stateManager->set_parameter_value (onIndex, newOn ? 1.0f : 0.0f);
        }
        // The gesture is closed before selectBand, so rebinding the controls is not part of the
        // undo step.
        stateManager->end_gesture (onIndex);
        selectBand (b);
        if (onCaret)
        {
            // The hover tooltip is hidden before the type menu opens at the button's screen area.
            PopUpTooltip::hideFor (*this);
            if (openTypeMenu)
                openTypeMenu (localAreaToGlobal (area));
        }
        return;
    }

    const int b = nodeAt (e.position.x, e.position.y);
    if (b < 0)
        return;
    if (onInteraction)
        onInteraction();
    // endDrag closes any gesture still open from an earlier drag before the new one opens.
    endDrag();
    selectBand (b);
    dragBand = b;
    lastDragY = e.position.y;
    // The vertical parameter is fixed at press time, so the drag keeps writing the parameter its
    // gesture was opened on.
    dragVertical = verticalIndex (b);
    stateManager->begin_gesture (bandIndex (b, pidx::BAND_FREQ));
    stateManager->begin_gesture (dragVertical);
    enableLane(); // inside the drag's undo step
}

void LaneEQEditor::mouseDrag (const juce::MouseEvent& e)
{
    if (dragBand < 0 || stateManager == nullptr)
        return;

    auto& b = bands[(size_t)dragBand];
    const float w = (float)getWidth(), h = (float)getHeight();
    // Frequency and gain follow the pointer position directly. Q changes relative to the move
    // since the last event, so lastDragY is updated on every event.
    b.frequency = frequencyAtX (e.position.x, w);
    stateManager->set_parameter_value (bandIndex (dragBand, pidx::BAND_FREQ), b.frequency);

    // Only the parameter the press opened a gesture on may move.
    if (dragVertical == bandIndex (dragBand, pidx::BAND_GAIN))
    {
        b.gain = gainAtY (e.position.y, h);
        stateManager->set_parameter_value (dragVertical, b.gain);
    }
    else if (!hasFixedQ (b))
    {
        b.q = EqGraph::draggedQ (b.q, lastDragY, e.position.y, h);
        stateManager->set_parameter_value (dragVertical, b.q);
    }
    lastDragY = e.position.y;
    repaint();
}

void LaneEQEditor::mouseUp (const juce::MouseEvent&)
{
    if (dragBand < 0)
        return;
    endDrag();
    repaint();
}

void LaneEQEditor::endDrag()
{
    if (dragBand < 0)
        return;
    const int b = dragBand;
    // dragBand is cleared before the gestures end, so a second call during ending returns early.
    dragBand = -1;
    if (stateManager != nullptr && !stateManager->destroying)
    {
        stateManager->end_gesture (bandIndex (b, pidx::BAND_FREQ));
        stateManager->end_gesture (dragVertical);
    }
}

void LaneEQEditor::visibilityChanged()
{
    // A drag hidden partway through still gets its gestures closed.
    if (!isVisible())
        endDrag();
}

void LaneEQEditor::mouseDoubleClick (const juce::MouseEvent& e)
{
    // Double-clicks on the band buttons are ignored; a double-click on a node resets only that
    // node's vertical parameter.
    if (stateManager == nullptr || bandButtonAt (e.getPosition().x, e.getPosition().y) >= 0)
        return;

    if (const int b = nodeAt (e.position.x, e.position.y); b >= 0)
    {
        stateManager->reset_parameter (verticalIndex (b));
        return;
    }

    int add = -1;
    // The band to add is the first one that is off among bands 1 … 6, then band 0, then band 7. If
    // bands 1 … 6 are on and band 0 is off, band 0 is chosen. If every band is on, nothing is
    // added.
    for (int k = 1; k <= 6 && add < 0; ++k)
        if (!bands[(size_t)k].on)
            add = k;
    if (add < 0)
        add = bands[0].on ? (bands[7].on ? -1 : 7) : 0;
    if (add < 0)
        return;

    if (onInteraction)
        onInteraction();
    const auto onIndex = bandIndex (add, pidx::BAND_ON);
    stateManager->begin_gesture (onIndex);
    enableLane();
    stateManager->set_parameter_value (bandIndex (add, pidx::BAND_FREQ),
                                       frequencyAtX (e.position.x, (float)getWidth()));
    // Gain is set from y only for types that move gain; for the others the Q stays as stored.
    if (movesGain (bands[(size_t)add].type))
        stateManager->set_parameter_value (bandIndex (add, pidx::BAND_GAIN),
                                           gainAtY (e.position.y, (float)getHeight()));
    stateManager->set_parameter_value (onIndex, 1.0f);
    stateManager->end_gesture (onIndex);
    // The sync refreshes `bands` before selection, since this path writes parameters without
    // updating the local copy.
    syncFromParameters();
    selectBand (add);
}

void LaneEQEditor::mouseWheelMove (const juce::MouseEvent& e, const juce::MouseWheelDetails& wheel)
{
    const int b = nodeAt (e.position.x, e.position.y);
    if (b < 0 || stateManager == nullptr || hasFixedQ (bands[(size_t)b]))
        return;

    const auto qIndex = bandIndex (b, pidx::BAND_Q);
    stateManager->begin_gesture (qIndex);
    enableLane();
    auto& band = bands[(size_t)b];
    // Each wheel event is its own undo step, and the wheel moves Q for every type without a fixed
    // Q, bell included. A deltaY of 0.1 multiplies Q by about 1.16.
    band.q = clampQ (band.q * std::exp (1.5f * wheel.deltaY));
    stateManager->set_parameter_value (qIndex, band.q);
    stateManager->end_gesture (qIndex);
    repaint();
}

void LaneEQEditor::mouseMove (const juce::MouseEvent& e)
{
    const auto p = e.getPosition();
    const int button = bandButtonAt (p.x, p.y);
    // Buttons take priority over nodes; repainting and the cursor change only happen when the
    // hovered item changes.
    const int node = button >= 0 ? -1 : nodeAt (e.position.x, e.position.y);
    if (button == hoverButton && node == hoverNode)
        return;

    hoverButton = button;
    hoverNode = node;
    setMouseCursor (button >= 0 || node >= 0 ? juce::MouseCursor::PointingHandCursor
                                             : juce::MouseCursor::NormalCursor);
    repaint();
    if (button < 0)
        PopUpTooltip::hideFor (*this);
    else
        PopUpTooltip::showFor (*this,
                               "Band " + juce::String (button + 1) + " (" +
                                   typeName (bands[(size_t)button].type, false) +
                                   "): click to select, click again to toggle, caret to change type",
                               p, PopUpTooltip::kDescriptionDelayMs);
}

void LaneEQEditor::mouseExit (const juce::MouseEvent&)
{
    if (hoverNode >= 0 || hoverButton >= 0)
    {
        hoverNode = hoverButton = -1;
        setMouseCursor (juce::MouseCursor::NormalCursor);
        repaint();
    }
    PopUpTooltip::hideFor (*this);
}

//==============================================================================
void LaneEQEditor::resized()
{
    const auto& b = bands[(size_t)selected];
    const bool cut = isCut (b.type);
    gainSlider.setVisible (movesGain (b.type));
    qSlider.setVisible (!hasFixedQ (b));
    slopeDropdown.setVisible (cut);
    frequencySlider.setVisible (true);
    // The type dropdown is never shown in the layout; it is used only for its popup, through
    // openTypeMenu.
    typeDropdown.setVisible (false);

    // The control row sits 34 pixels above the bottom. Cuts put the slope dropdown first and start
    // the sliders at x = 100. Each slider takes its ideal width plus a 16-pixel gap.
    const int y = getHeight() - 34;
    int x = 6;
    if (cut)
    {
        slopeDropdown.setBounds (6, y, 78, 20);
        x = 100;
    }
    frequencySlider.setBounds (x, y, frequencySlider.get_ideal_width(), 20);
    x += frequencySlider.getWidth() + 16;
    if (gainSlider.isVisible())
    {
        gainSlider.setBounds (x, y, gainSlider.get_ideal_width(), 20);
        x += gainSlider.getWidth() + 16;
    }
    if (qSlider.isVisible())
        qSlider.setBounds (x, y, qSlider.get_ideal_width(), 20);
}

void LaneEQEditor::paint (juce::Graphics& g)
{
    const int w = getWidth(), h = getHeight();
    EqGraph::paintBackground (g, w, h);
    // Clipping to the bounds keeps grid labels and curves that go past the edges, such as the −60
    // dB floor, inside the editor.
    g.reduceClipRegion (getLocalBounds());
    EqGraph::paintFrequencyGrid (g, w, h, (float)h - 47.0f);
    EqGraph::paintLevelGrid (g, w, h, 12);

    bool anyOn = false;
    for (const auto& b : bands)
        anyOn = anyOn || b.on;

    if (w > 0)
    {
        std::array<EqBandFilter, kNumBands> designs;
        designBands (designs);
        // warped, totalYs and bandYs are members and are resized on every paint, so their storage
        // is reused from one paint to the next.
        EqGraph::columnFrequencies (warped, w, sampleRate);
        totalYs.resize ((size_t)w);
        bandYs.resize ((size_t)w);
        const bool selectedOn = bands[(size_t)selected].on;
        for (size_t x = 0; x < (size_t)w; ++x)
        {
            double total = 1.0, own = 1.0;
            for (int k = 0; k < kNumBands; ++k)
                if (bands[(size_t)k].on)
                {
                    const double m = bandMagnitude (designs[(size_t)k], warped[x]);
                    total *= m;
                    if (k == selected)
                        own = m;
                }
            totalYs[x] = EqGraph::magnitudeToY (total, (float)h);
            // The selected band's own curve is stroked only when that band is on and the lane is
            // enabled. Otherwise it is a flat 0 dB line that is not drawn.
            bandYs[x] = EqGraph::magnitudeToY (selectedOn ? own : 1.0, (float)h);
        }

        juce::Path open, closed, bandOpen, bandClosed;
        if (selectedOn && laneEnabled)
        {
            EqGraph::buildCurve (bandYs, w, h, bandOpen, bandClosed);
            g.setColour (juce::Colour (0x40ffffff));
            g.strokePath (bandOpen, juce::PathStrokeType (1.0f));
        }
        EqGraph::buildCurve (totalYs, w, h, open, closed);
        // The curve is grey when the lane is off or no band is on, and its alphas are lower while
        // the lane is disabled.
        const auto rgb = anyOn && laneEnabled ? EqGraph::kAccent : juce::Colour (0xff808080);
        g.setColour (rgb.withAlpha ((juce::uint8) (laneEnabled ? 0x26 : 0x14)));
        g.fillPath (closed);
        g.setColour (rgb.withAlpha ((juce::uint8) (laneEnabled ? 0xcc : 0x4c)));
        g.strokePath (open, juce::PathStrokeType (2.0f));
    }

    paintNodes (g);
    paintButtons (g);
    EqGraph::paintFrame (g, w, h);
}

void LaneEQEditor::paintNodes (juce::Graphics& g)
{
    g.setFont (EqGraph::boldFont (9.0f));
    for (int k = 0; k < kNumBands; ++k)
    {
        // Only bands that are on get a node. Dragged or hovered nodes get a halo and a lighter
        // fill, and the selected node gets a brighter, thicker outline.
        if (!bands[(size_t)k].on)
            continue;
        const auto disc = juce::Rectangle<float> (kNodeDiameter, kNodeDiameter).withCentre (nodeCentre (k));
        const bool isSelected = k == selected;
        if (laneEnabled)
        {
            if (k == dragBand || k == hoverNode)
            {
                g.setColour (juce::Colour (0x4c44cc66));
                g.fillEllipse (disc.expanded (3.0f));
                g.setColour (juce::Colour (0xff63d47f));
            }
            else
                g.setColour (EqGraph::kAccent);
            g.fillEllipse (disc);
            g.setColour (juce::Colours::white.withAlpha ((juce::uint8) (isSelected ? 0xf2 : 0x80)));
            g.drawEllipse (disc, isSelected ? 1.5f : 1.0f);
        }
        else
        {
            g.setColour (juce::Colour (0xff404040));
            g.fillEllipse (disc);
            g.setColour (juce::Colour (0xff606060));
            g.drawEllipse (disc, 1.0f);
        }
        g.setColour (juce::Colour (laneEnabled ? 0xe61a1a1a : 0x801a1a1a));
        g.drawText (juce::String (k + 1), disc, juce::Justification::centred, false);
    }
}

void LaneEQEditor::paintButtons (juce::Graphics& g)
{
    g.setFont (EqGraph::boldFont (9.0f));
    for (int k = 0; k < kNumBands; ++k)
    {
        const auto area = bandButtonBounds (k);
        const auto r = area.toFloat();
        // A button is lit only when its band is on and the lane is enabled; a band that is on in a
        // disabled lane looks the same as one that is off.
        const bool lit = bands[(size_t)k].on && laneEnabled;
        g.setColour (lit ? EqGraph::kAccent : juce::Colour (0x40808080));
        g.fillRoundedRectangle (r, 3.0f);
        if (k == hoverButton)
        {
            g.setColour (juce::Colours::white.withAlpha ((juce::uint8)0x33));
            g.fillRoundedRectangle (r, 3.0f);
        }
        if (k == selected)
        {
            g.setColour (juce::Colours::white.withAlpha ((juce::uint8)0xe6));
            g.drawRoundedRectangle (r.getX() + 0.5f, 6.5f, juce::jmax (r.getWidth() - 1.0f, 0.0f), 15.0f,
                                    3.0f, 1.0f);
        }

        const auto ink = lit ? juce::Colour (0xff1a1a1a) : juce::Colours::white.withAlpha ((juce::uint8)0x80);
        g.setColour (ink);
        // The 6-pixel caret is centred in the same first 14 pixels that mouseDown treats as the
        // caret area.
        const float cx = (float)(area.getX() + juce::jmin (area.getWidth(), 14) / 2 - 3);
        juce::Path caret;
        caret.addTriangle (cx, 12.0f, cx + 6.0f, 12.0f, cx + 3.0f, 16.0f);
        g.fillPath (caret);
        g.drawText (bandButtonLabel (k), area, juce::Justification::centred, true);
    }
}
