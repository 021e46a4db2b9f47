/*
 * Implements the small buttons of the visualizer parameter panel: an arrow that toggles the
 * panel's expanded state, a monitor switch bound to a stored parameter, two EQ mode buttons and an
 * EQ reset button. Each paints itself from its own hover, selection or animation state, and each
 * shows a delayed pop-up tip on entry and hides it on exit. The monitor switch follows its
 * parameter through a StateManager callback and pulses on a timer while on. It draws an icon built
 * once per process from embedded art and rescaled once per button height. The mode and reset
 * buttons only report clicks through their callbacks, leaving the panel to decide what happens.
 */
#include "BinaryData.h"
#include "plugin/SharedResources.h"
#include "state/StateManager.h"
#include "ui/controls/PopUpTooltip.h"
#include "ui/eq/EqGraph.h"
#include "ui/eq/VisualizerParamsPanel.h"

#include <cmath>
#include <mutex>

namespace
{
void showTip (juce::Component& c, const juce::MouseEvent& e, const juce::String& text)
{
    // Converts the event position into c's own coordinates, so the tip appears at the pointer even
    // when the event came from elsewhere.
    PopUpTooltip::showFor (c, text, e.getEventRelativeTo (&c).getPosition(),
                           PopUpTooltip::kDescriptionDelayMs);
}

void prepareButton (juce::Component& c)
{
    // Neither tabbing nor clicking gives these buttons keyboard focus, so a click leaves focus
    // where it was.
    c.setWantsKeyboardFocus (false);
    c.setMouseClickGrabsKeyboardFocus (false);
    c.setMouseCursor (juce::MouseCursor::PointingHandCursor);
}

juce::Rectangle<float> buttonArea (const juce::Component& c)
{
    // Insets the bounds by 1 px on each side and clamps at zero, so a 30 × 20 button gives (1, 1,
    // 28, 18) and a 1 px button gives an empty area.
    return {1.0f, 1.0f, (float)juce::jmax (c.getWidth() - 2, 0), (float)juce::jmax (c.getHeight() - 2, 0)};
}

juce::Image& iconSlot()
{
    // Shared by every HeadphoneButton; emptied only by the release function registered in
    // headphoneIcon.
    static juce::Image icon;
    return icon;
}

/** The monitor icon: the greyscale art's dark symbol as opaque white on transparent. Made once per
    process on first use and released by the last instance's teardown. */
juce::Image headphoneIcon()
{
    static std::once_flag registered;
    // std::call_once registers the release function once per process, however many buttons ask for
    // the icon.
    std::call_once (registered, [] { SharedResources::addReleaseFunction ([] { iconSlot() = {}; }); });

    // The lock is held across the check and the fill, so the release function cannot empty the
    // slot between them.
    const auto teardownLock = SharedResources::lock();
    auto& icon = iconSlot();
    if (icon.isValid())
        return icon;

    const auto source =
        juce::ImageFileFormat::loadFrom (BinaryData::hpsym_png, (size_t)BinaryData::hpsym_pngSize);
    // A failed decode returns an empty image and caches nothing, so the next call tries again.
    if (!source.isValid())
        return {};
    juce::Image out (juce::Image::ARGB, source.getWidth(), source.getHeight(), true);
    {
        const juce::Image::BitmapData src (source, juce::Image::BitmapData::readOnly);
        juce::Image::BitmapData dst (out, juce::Image::BitmapData::writeOnly);
        for (int y = 0; y < source.getHeight(); ++y)
            for (int x = 0; x < source.getWidth(); ++x)
            {
                const auto c = src.getPixelColour (x, y);
                // Alpha is 255 minus the mean of R, G and B, and the source alpha is ignored:
                // black (0,0,0) becomes 255 (opaque), white becomes 0, and mid grey (128,128,128)
                // becomes 128.
                const int alpha = 255 - (c.getRed() + c.getGreen() + c.getBlue()) / 3;
                dst.setPixelColour (
                    x, y, juce::Colours::white.withAlpha ((juce::uint8)juce::jlimit (0, 255, alpha)));
            }
    }
    icon = out;
    return icon;
}
} // namespace

//==============================================================================
VisualizerParamsPanel::ArrowButton::ArrowButton (VisualizerParamsPanel& owner) : panel (owner)
{
    prepareButton (*this);
}

void VisualizerParamsPanel::ArrowButton::mouseEnter (const juce::MouseEvent& e)
{
    // The arrow's tip always reads "Threshold Settings", whatever the expanded state.
    showTip (*this, e, "Threshold Settings");
}

void VisualizerParamsPanel::ArrowButton::mouseExit (const juce::MouseEvent&)
{
    PopUpTooltip::hideFor (*this);
}

void VisualizerParamsPanel::ArrowButton::mouseDown (const juce::MouseEvent&)
{
    // Only flips the panel's state; the chevron's direction follows on the next paint, which reads
    // isExpanded again.
    panel.setEqExpanded (!panel.isExpanded());
}

void VisualizerParamsPanel::ArrowButton::paint (juce::Graphics& g)
{
    const int w = getWidth(), h = getHeight();
    g.setColour (juce::Colour (0x80101010));
    g.fillRoundedRectangle (0.0f, 0.0f, (float)w, (float)h, 4.0f);

    // The chevron sits in the area inset 10 px left and right and 3 px top and bottom. For 40 ×
    // 16: ew 20, eh 10, centre (20, 8), half width a 8, rise b 2.
    const int ew = juce::jmax (w - 20, 0), eh = juce::jmax (h - 6, 0);
    const float cx = (float)(ew / 2 + 10), cy = (float)(eh / 2 + 3);
    const float a = 0.4f * (float)ew, b = 0.2f * (float)eh;
    // With y growing downwards, expanded puts the middle point b below the ends, so the chevron
    // points down; collapsed points it up.
    const float tip = panel.isExpanded() ? b : -b;
    juce::Path chevron;
    chevron.startNewSubPath (cx - a, cy - tip);
    chevron.lineTo (cx, cy + tip);
    chevron.lineTo (cx + a, cy - tip);
    g.setColour (juce::Colours::white.withAlpha ((juce::uint8)0xb2));
    g.strokePath (chevron,
                  juce::PathStrokeType (2.0f, juce::PathStrokeType::curved, juce::PathStrokeType::rounded));
}

//==============================================================================
VisualizerParamsPanel::HeadphoneButton::HeadphoneButton (StateManager* manager, ParameterIndex parameter)
    : stateManager (manager), index (parameter)
{
    prepareButton (*this);
    // The callback keeps the button in step with outside changes to the parameter; the direct call
    // below syncs it with the value stored now.
    if (stateManager != nullptr)
        stateManager->register_component (index, this, [this] { parameterChanged(); });
    parameterChanged();
}

VisualizerParamsPanel::HeadphoneButton::~HeadphoneButton()
{
    stopTimer();
    // While the manager is being destroyed, unregistering is skipped.
    if (stateManager != nullptr && !stateManager->destroying)
        stateManager->unregister_component (index, this);
}

bool VisualizerParamsPanel::HeadphoneButton::isOn() const
{
    return EqGraph::storedSwitch (stateManager, index);
}

void VisualizerParamsPanel::HeadphoneButton::parameterChanged()
{
    if (isOn())
    {
        // Repeated on-notifications leave a running pulse alone instead of restarting it from
        // phase 0.
        if (!isTimerRunning())
        {
            phase = 0.0f;
            startTimer (33);
        }
    }
    else
    {
        stopTimer();
        phase = 0.0f;
    }
    repaint();
}

void VisualizerParamsPanel::HeadphoneButton::timerCallback()
{
    // At one step per ~33 ms, phase passes 1 after 17 ticks (1.02) and wraps to 0.08, so one pulse
    // lasts about 0.56 s.
    phase += 0.06f;
    if (phase > 1.0f)
        phase -= 0.94f;
    repaint();
}

void VisualizerParamsPanel::HeadphoneButton::paint (juce::Graphics& g)
{
    const bool on = isOn();
    // While on, the fill pulses between 0.15 and 0.5 alpha; while off it is 0.05, or 0.15 under
    // the pointer.
    const float alpha = on ? 0.325f + 0.175f * std::sin (juce::MathConstants<float>::twoPi * phase)
                           : (hovered ? 0.15f : 0.05f);
    g.setColour (juce::Colours::white.withAlpha (alpha));
    g.fillRoundedRectangle (buttonArea (*this), 3.0f);

    // The icon fills the height inside a 3 px margin; a button 6 px tall or less draws only its
    // background.
    const int h = getHeight() - 6;
    if (h <= 0)
        return;
    // The 750 × 500 art is scaled down once per button height, not at every pulse frame.
    if (scaledIcon.getHeight() != h)
    {
        const auto icon = headphoneIcon();
        if (!icon.isValid())
            return;
        // The width keeps the art's aspect ratio: for h = 14 it is round(750 × 14 / 500) = 21, and
        // it is never below 1.
        const int iw =
            juce::jmax (1, juce::roundToInt ((float)icon.getWidth() * (float)h / (float)icon.getHeight()));
        scaledIcon = icon.rescaled (iw, h, juce::Graphics::highResamplingQuality);
    }
    // Centres the icon horizontally within the 3 px side margins; an icon wider than that space
    // gives a smaller x.
    const int x = 3 + (getWidth() - 6 - scaledIcon.getWidth()) / 2;
    g.setOpacity (on ? 1.0f : (hovered ? 0.8f : 0.35f));
    g.drawImageAt (scaledIcon, x, 3);
    g.setOpacity (1.0f);
}

void VisualizerParamsPanel::HeadphoneButton::mouseDown (const juce::MouseEvent&)
{
    if (stateManager == nullptr)
        return;
    // The flip is one begin/set/end gesture, taking 1 to 0 or 0 to 1 from the stored value read at
    // the click.
    stateManager->begin_gesture (index);
    stateManager->set_parameter_value (index, isOn() ? 0.0f : 1.0f);
    stateManager->end_gesture (index);
    repaint();
}

void VisualizerParamsPanel::HeadphoneButton::mouseEnter (const juce::MouseEvent& e)
{
    hovered = true;
    repaint();
    showTip (*this, e, "Solo sidechain EQ");
}

void VisualizerParamsPanel::HeadphoneButton::mouseExit (const juce::MouseEvent&)
{
    hovered = false;
    repaint();
    PopUpTooltip::hideFor (*this);
}

//==============================================================================
VisualizerParamsPanel::EqModeButton::EqModeButton (const juce::String& text, bool inputMode)
    : label (text), mode (inputMode)
{
    prepareButton (*this);
}

void VisualizerParamsPanel::EqModeButton::setSelected (bool shouldBeSelected)
{
    // Repaints only on a real change, so callers may call this on every update.
    if (selected != shouldBeSelected)
    {
        selected = shouldBeSelected;
        repaint();
    }
}

void VisualizerParamsPanel::EqModeButton::setPowered (bool shouldBePowered)
{
    if (powered != shouldBePowered)
    {
        powered = shouldBePowered;
        repaint();
    }
}

void VisualizerParamsPanel::EqModeButton::paint (juce::Graphics& g)
{
    const auto r = buttonArea (*this);
    // Hovered buttons get a brighter fill; the accent outline marks the selected mode and a dimmed
    // label marks an unpowered EQ.
    g.setColour (juce::Colours::white.withAlpha ((juce::uint8) (hovered ? 0x26 : 0x0d)));
    g.fillRoundedRectangle (r, 3.0f);
    if (selected)
    {
        g.setColour (EqGraph::kAccent);
        g.drawRoundedRectangle (r, 3.0f, 1.0f);
    }
    g.setColour (juce::Colours::white.withAlpha (powered ? 1.0f : 0.35f));
    g.setFont (EqGraph::labelFont (9.0f));
    g.drawText (label, r, juce::Justification::centred, true);
}

void VisualizerParamsPanel::EqModeButton::mouseDown (const juce::MouseEvent&)
{
    // A click on the already selected button toggles its power; a click on the other one selects
    // its mode. Either callback gets this button's mode, and an unset callback makes the click do
    // nothing.
    const auto& action = selected ? onPowerToggled : onModeSelected;
    if (action)
        action (mode);
}

void VisualizerParamsPanel::EqModeButton::mouseEnter (const juce::MouseEvent& e)
{
    hovered = true;
    repaint();
    // mode true is the sidechain input EQ, false the lane output EQ.
    showTip (*this, e, mode ? "Sidechain input EQ" : "Lane output EQ");
}

void VisualizerParamsPanel::EqModeButton::mouseExit (const juce::MouseEvent&)
{
    hovered = false;
    repaint();
    PopUpTooltip::hideFor (*this);
}

//==============================================================================
VisualizerParamsPanel::ResetEqButton::ResetEqButton()
{
    prepareButton (*this);
}

void VisualizerParamsPanel::ResetEqButton::paint (juce::Graphics& g)
{
    // While flashing, alpha follows 0.9 + 0.1·sin(2π·progress), between 0.8 and 1.0; otherwise it
    // is 0.85, or 0.95 under the pointer.
    const float alpha = flashing ? 0.9f + 0.1f * std::sin (juce::MathConstants<float>::twoPi * progress)
                                 : (hovered ? 0.95f : 0.85f);
    const auto r = buttonArea (*this);
    g.setColour (juce::Colours::white.withAlpha (alpha));
    g.fillRoundedRectangle (r, 3.0f);
    g.setColour (juce::Colour (0xff1a1a1a));
    g.setFont (EqGraph::labelFont (9.0f));
    g.drawText ("Init EQ", r, juce::Justification::centred, true);
}

void VisualizerParamsPanel::ResetEqButton::mouseDown (const juce::MouseEvent&)
{
    // The flash is started before onClick runs, and a second click restarts it from progress 0.
    flashing = true;
    progress = 0.0f;
    startTimer (16);
    if (onClick)
        onClick();
}

void VisualizerParamsPanel::ResetEqButton::timerCallback()
{
    // Steps of 0.15 every 16 ms pass 1 on the seventh tick (1.05), so a flash lasts about 112 ms
    // before the button settles back.
    progress += 0.15f;
    if (progress > 1.0f)
    {
        flashing = false;
        progress = 0.0f;
        stopTimer();
    }
    repaint();
}

void VisualizerParamsPanel::ResetEqButton::mouseEnter (const juce::MouseEvent& e)
{
    hovered = true;
    repaint();
    showTip (*this, e, "Initialize EQ to defaults");
}

void VisualizerParamsPanel::ResetEqButton::mouseExit (const juce::MouseEvent&)
{
    hovered = false;
    repaint();
    PopUpTooltip::hideFor (*this);
}
