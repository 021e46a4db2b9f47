/*
 * Derives the sidechain master lane's live colour from the master-lane parameter and the editor
 * view's sidechain gain. It is drawn as a dot beside the popup's master row and as the text of the
 * SC button. Each component registers a repaint on the master-lane parameter and polls the gain
 * every 33 ms, repainting only when the gain moved more than 0.001. Each destructor stops the
 * polling before removing the callback.
 */
#include "ui/visualizer/SidechainSettings.h"

#include "params/ParameterIndex.h"
#include "params/ParameterTable.h"
#include "state/StateManager.h"
#include "ui/controls/PopUpTooltip.h"
#include "ui/controls/TextParamSlider.h"
#include "ui/theme/Typefaces.h"
#include "ui/visualizer/LaneColours.h"

#include <cmath>

namespace
{
constexpr int kPollMs = 33;

void registerMasterCallback (StateManager* manager, juce::Component* component)
{
    if (manager != nullptr)
        manager->register_component (pidx::GLOBAL_SC_MASTER, component,
                                     [component] { component->repaint(); });
}

// Unregistering is skipped while the manager is destroying, so a component torn down during that
// teardown does not call back into it.
void unregisterMasterCallback (StateManager* manager, juce::Component* component)
{
    if (manager != nullptr && !manager->destroying)
        manager->unregister_component (pidx::GLOBAL_SC_MASTER, component);
}

/** Whether the gain moved enough to be worth a repaint; stores it when it did. */
bool gainMoved (float gain, float& lastGain)
{
    // lastGain starts at −1, so the first gain in 0 … 1 always counts as moved.
    if (std::abs (gain - lastGain) <= 0.001f)
        return false;
    lastGain = gain;
    return true;
}
} // namespace

namespace SidechainColour
{
int masterLane (StateManager* manager)
{
    if (manager == nullptr)
        return 0;
    const auto value = manager->param_values[pidx::GLOBAL_SC_MASTER]->load();
    if (!std::isfinite (value))
        return 0;
    // Rounding sends halves away from zero, so 1.5 reads lane 2. Any result outside 1 … 3, such as
    // 0 or 4, means no master lane.
    const auto lane = std::round (value);
    return lane >= 1.0f && lane <= 3.0f ? (int)lane : 0;
}

float duckingGain (const EditorView& view)
{
    if (view.isBeingDestroyed())
        return 1.0f;
    const auto gain = view.getSidechainGain();
    // Clamping keeps the blend in live between the lane colour and gold.
    return std::isfinite (gain) ? juce::jlimit (0.0f, 1.0f, gain) : 1.0f;
}

juce::Colour live (int lane, float gain)
{
    // Gain 1 gives the plain lane colour; gain 0.25 gives a colour three quarters of the way to
    // gold.
    return kLaneColours[(size_t)juce::jlimit (1, 3, lane) - 1].interpolatedWith (juce::Colour (0xffffd700),
                                                                                 1.0f - gain);
}
} // namespace SidechainColour

//==============================================================================
SidechainSettingsPopup::SidechainSettingsPopup (StateManager* manager, const EditorView& editorView)
    : VisualizerPopup ("Sidechain Settings", true), stateManager (manager), view (editorView)
{
    masterRow = std::make_unique<TextParamSlider> (manager, pidx::GLOBAL_SC_MASTER);
    masterRow->centred = true;
    ratioRow = std::make_unique<TextParamSlider> (manager, pidx::GLOBAL_SC_RATIO);
    attackRow = std::make_unique<TextParamSlider> (manager, pidx::GLOBAL_SC_ATTACK);
    releaseRow = std::make_unique<TextParamSlider> (manager, pidx::GLOBAL_SC_RELEASE);
    for (auto* row : {masterRow.get(), ratioRow.get(), attackRow.get(), releaseRow.get()})
        addAndMakeVisible (row);

    registerMasterCallback (manager, this);
    startTimer (kPollMs);
}

SidechainSettingsPopup::~SidechainSettingsPopup()
{
    stop();
    unregisterMasterCallback (stateManager, this);
}

void SidechainSettingsPopup::stop()
{
    stopped = true;
    stopTimer();
}

void SidechainSettingsPopup::timerCallback()
{
    // No poll while the popup is hidden, the editor is being torn down or no master lane is
    // chosen; in the last case the dot is not drawn.
    if (stopped || !isVisible() || view.isBeingDestroyed() || SidechainColour::masterLane (stateManager) <= 0)
        return;
    if (gainMoved (SidechainColour::duckingGain (view), lastGain))
        repaint();
}

juce::Rectangle<float> SidechainSettingsPopup::dotBounds() const
{
    const auto lane = SidechainColour::masterLane (stateManager);
    if (lane <= 0)
        return {};
    const auto row = masterRow->getBounds();
    const auto rh = (float)row.getHeight();
    // Rebuilds the master row's text so its measured width, in the same mono font at 0.7 × row
    // height, can put the dot 4 pixels past the right edge of the centred text.
    const auto text = param_labels[pidx::GLOBAL_SC_MASTER] + ": " + "Lane " + juce::String (lane);
    const auto tw = Typefaces::monoFont (0.7f * rh).getStringWidthFloat (text);
    const auto diameter = 0.525f * rh;
    const auto x = (float)(row.getX() + row.getWidth() / 2) + 4.0f + tw / 2.0f;
    // 0.2625 is half the 0.525 diameter, so the dot is centred vertically on the row; a 17-pixel
    // row gives a dot about 8.9 pixels across.
    const auto y = (float)(row.getY() + row.getHeight() / 2) - 0.2625f * rh;
    return {x, y, diameter, diameter};
}

void SidechainSettingsPopup::paint (juce::Graphics& g)
{
    VisualizerPopup::paint (g);
    const auto lane = SidechainColour::masterLane (stateManager);
    if (lane <= 0)
        return;
    g.setColour (SidechainColour::live (lane, SidechainColour::duckingGain (view)));
    g.fillEllipse (dotBounds());
}

void SidechainSettingsPopup::resized()
{
    const auto w = getWidth();
    placeCloseButton();
    masterRow->setBounds (1, 24, w - 16, 17);
    // The left column takes 52% of w − 16: at w = 216, ratio gets 104 pixels, and attack and
    // release share an 88-pixel column starting at x = 120.
    const auto b = (int)((float)(w - 16) * 0.52f);
    ratioRow->setBounds (8, 47, b, 17);
    attackRow->setBounds (b + 16, 47, w - 16 - b - 8, 17);
    releaseRow->setBounds (b + 16, 70, w - 16 - b - 8, 17);
}

//==============================================================================
SCButton::SCButton (StateManager* manager, const EditorView& editorView)
    : stateManager (manager), view (editorView)
{
    setMouseCursor (juce::MouseCursor::PointingHandCursor);
    registerMasterCallback (manager, this);
    startTimer (kPollMs);
}

SCButton::~SCButton()
{
    stop();
    unregisterMasterCallback (stateManager, this);
}

void SCButton::stop()
{
    stopped = true;
    stopTimer();
}

void SCButton::timerCallback()
{
    // Unlike the popup, the button polls whether it is visible or not.
    if (stopped || view.isBeingDestroyed() || SidechainColour::masterLane (stateManager) <= 0)
        return;
    if (gainMoved (SidechainColour::duckingGain (view), lastGain))
        repaint();
}

juce::Colour SCButton::textColour() const
{
    const auto lane = SidechainColour::masterLane (stateManager);
    // With no master lane the text is plain white, brighter on hover. With a master lane it takes
    // the live colour at alpha 0xff on hover and 230 otherwise.
    if (lane <= 0)
        return juce::Colours::white.withAlpha ((juce::uint8) (hover ? 0xe6 : 0xb2));
    return SidechainColour::live (lane, SidechainColour::duckingGain (view))
        .withAlpha ((juce::uint8) (hover ? 0xff : 230));
}

void SCButton::mouseEnter (const juce::MouseEvent& e)
{
    hover = true;
    repaint();
    PopUpTooltip::showFor (*this, "Sidechain Settings", e.getPosition(), PopUpTooltip::kDescriptionDelayMs);
}

void SCButton::mouseExit (const juce::MouseEvent&)
{
    hover = false;
    repaint();
    PopUpTooltip::hideFor (*this);
}

void SCButton::mouseDown (const juce::MouseEvent&)
{
    if (onClick)
        onClick();
}

void SCButton::paint (juce::Graphics& g)
{
    const auto w = getWidth(), h = getHeight();
    g.setColour (juce::Colour (hover ? 0x99101010u : 0x80101010u));
    g.fillRoundedRectangle (2.0f, 2.0f, (float)w - 4.0f, (float)h - 4.0f, 4.0f);
    g.setColour (textColour());
    g.setFont (juce::Font (12.0f, juce::Font::bold));
    g.drawText ("SC", 2, 2, w - 4, h - 4, juce::Justification::centred, true);
}
