#include "ui/editor/PluginEditor.h"

#include "ui/controls/KeyboardFocus.h"
#include "ui/editor/EditorLayout.h"
#include "ui/editor/LinkLauncher.h"
#include "ui/theme/ArtPreloader.h"
#include "ui/visualizer/AmpRangePopup.h"
#include "ui/visualizer/SidechainSettings.h"
#include "ui/visualizer/VisualizerSettingsPopup.h"

namespace
{
const juce::Colour kFallbackFill{0xffc6c6c6};
const juce::Colour kMeterBedFill{0xff0a0a0a}, kMeterBedOutline{0xff2a2a2a};

/** The slot parameters whose changes show or re-sync a slot panel's controls. */
constexpr ParameterIndex slotEffect (int slot)
{
    return pidx::slot (slot, pidx::FX_EFFECT);
}
constexpr ParameterIndex slotSync (int slot)
{
    return pidx::slot (slot, pidx::FX_SYNC);
}
constexpr ParameterIndex slotPitchMode (int slot)
{
    return pidx::slot (slot, pidx::FX_PITCH_HZ_MODE);
}

void placeIfPresent (juce::Component* child, juce::Rectangle<int> bounds)
{
    if (child != nullptr)
        child->setBounds (bounds);
}
} // namespace

AudioPluginAudioProcessorEditor::AudioPluginAudioProcessorEditor (const EditorView& viewToUse)
    : juce::AudioProcessorEditor (viewToUse.getProcessor()), view (viewToUse),
      stateManager (viewToUse.getStateManager())
{
    jassert (stateManager != nullptr);

    // The large art decodes on other threads while this one builds the children; what the host's
    // creation of the processor already started is not started again.
    ArtPreloader::startWindowArt();

    // The User folder is watched while the window is open (the state manager creates it when missing).
    stateManager->start_watching();

    presetHeader = std::make_unique<PresetHeader> (stateManager);
    addAndMakeVisible (*presetHeader);

    inputKnob = std::make_unique<ParameterSlider> (stateManager, pidx::GLOBAL_INPUT_GAIN);
    outputKnob = std::make_unique<ParameterSlider> (stateManager, pidx::GLOBAL_OUTPUT_GAIN);
    mixKnob = std::make_unique<ParameterSlider> (stateManager, pidx::GLOBAL_MIX);
    for (auto* knob : {inputKnob.get(), outputKnob.get(), mixKnob.get()})
    {
        addAndMakeVisible (*knob);
        knob->largeFrames = true;
    }

    buildLaneControls();

    tapModeButton = std::make_unique<TapModeButton> (stateManager);
    addAndMakeVisible (*tapModeButton);
    // The sends draw the engine's gates only in performance mode, and the update tick watches the
    // gates only then: a send lit by a gate is redrawn when the mode goes off, and when it comes back
    // on with the same gates held the tick sees no change of the gate mask to redraw for.
    tapModeButton->onModeChanged = [this] { repaintSendButtons(); };
    stateManager->register_component (pidx::GLOBAL_PERFORMANCE_MODE, tapModeButton.get(),
                                      [this] { performanceModeChanged(); });

    for (auto& lane : lanes)
        for (auto& send : lane.sends)
        {
            send->gateCapable = true;
            send->processorView = view; // held performance gates light the button
        }

    // Each slot panel puts its controls straight into the window.
    const char* slotNames[] = {"A", "B", "C"};
    for (int slot = 0; slot < 3; ++slot)
    {
        auto& panel = slotPanels[(size_t)slot];
        panel = makeFxSlotPanel (stateManager, slotNames[slot], slotEffect (slot), slotSync (slot));
        panel->addToParent (*this);
    }
    const ParameterIndex flowIndices[] = {pidx::FX_FLOW_FLOW_AB, pidx::FX_FLOW_FLOW_BC, pidx::FX_FLOW_FLOW_AB,
                                          pidx::FX_FLOW_FLOW_BC};
    for (size_t i = 0; i < flowToggles.size(); ++i)
    {
        flowToggles[i] = std::make_unique<FlowToggle> (stateManager, flowIndices[i]);
        addAndMakeVisible (*flowToggles[i]);
    }

    visualizer = std::make_unique<TransientVisualizer> (stateManager, view);
    addAndMakeVisible (*visualizer);
    for (auto index : {pidx::TD_THRESHOLD_A, pidx::TD_THRESHOLD_B})
        stateManager->register_component (index, visualizer.get(), {});
    paramsPanel = std::make_unique<VisualizerParamsPanel> (stateManager, view);
    addAndMakeVisible (*paramsPanel);

    // Wiring: a grabbed line selects its tab and an opened popup collapses the EQ area in the
    // threshold panel; an opened popup hides the visualizer's other two.
    visualizer->onThresholdGrabbed = [this] (bool first) { selectLaneTab (first ? 1 : 2); };
    visualizer->onSettingsPopupOpened = [this]
    {
        paramsPanel->setEqExpanded (false);
        visualizer->getSidechainPopup()->setVisible (false);
        visualizer->getAmpRangePopup()->setVisible (false);
    };
    visualizer->onSidechainPopupOpened = [this]
    {
        paramsPanel->setEqExpanded (false);
        visualizer->getSettingsPopup()->setVisible (false);
        visualizer->getAmpRangePopup()->setVisible (false);
    };
    visualizer->onAmpRangePopupOpened = [this]
    {
        paramsPanel->setEqExpanded (false);
        visualizer->getSettingsPopup()->setVisible (false);
        visualizer->getSidechainPopup()->setVisible (false);
    };
    paramsPanel->onExpandChanged = [this] (bool expanded)
    {
        if (!expanded)
            return resized();
        visualizer->getSettingsPopup()->setVisible (false);
        visualizer->getSidechainPopup()->setVisible (false);
        visualizer->getAmpRangePopup()->setVisible (false);
        paramsPanel->setBounds (expandedPanelBounds);
        paramsPanel->toFront (false);
    };
    popupDismissListener.editor = this;
    addMouseListener (&popupDismissListener, true);

    for (int lane = 0; lane < 3; ++lane)
    {
        auto& controls = lanes[(size_t)lane];
        const auto select = [this, lane] { selectLaneTab (lane + 1); };
        const std::initializer_list<ParameterControl*> controlsOfLane{
            controls.gain.get(),     controls.mute.get(),     controls.solo.get(),
            controls.sends[0].get(), controls.sends[1].get(), controls.sends[2].get()};
        for (auto* control : controlsOfLane)
            control->onInteraction = select;
    }

    helpButton = std::make_unique<HelpButtonComponent>();
    addAndMakeVisible (*helpButton);
    addChildComponent (helpButton->getPanel());

    undoRedoButtons = std::make_unique<UndoRedoButtons> (stateManager);
    addAndMakeVisible (*undoRedoButtons);
    tooltip = std::make_unique<PopUpTooltip>();
    addChildComponent (*tooltip);
    meter = std::make_unique<StereoMeter> (view);
    addAndMakeVisible (*meter);
    globalControlPanel = std::make_unique<GlobalControlPanel> (view);
    addAndMakeVisible (*globalControlPanel);

    registerParameterCallbacks();

    // The knob frames are drawn ahead on a low-priority thread that outlives this window.
    ParameterSlider::start_prerender_thread();

    setOpaque (true);
    setSize (baseWidth, baseHeight);
    setColour (0, kFallbackFill);
    setResizable (false, false);

    UiUpdateTick::Hooks hooks;
    hooks.updateNotice = [this] { refreshUpdateNotice(); };
    hooks.sendButtons = [this] { repaintSendButtons(); };
    hooks.presetDisplay = [this]
    {
        if (presetHeader != nullptr)
            presetHeader->updatePresetDisplay();
    };
    updateTick = std::make_unique<UiUpdateTick> (*stateManager, std::move (hooks), view);
    startTimer (kTimerIntervalMs);

    // The decoded art (12 MB) is only needed while the cache is built; the image cache keeps it a few
    // seconds after that for a window opened again soon, then lets it go.
    hasBackgroundArt = loadBackgroundArt().isValid();

    addAndMakeVisible (logoArea);
    logoArea.setMouseCursor (LinkLauncher::isUsable (LinkLauncher::homePage())
                                 ? juce::MouseCursor::PointingHandCursor
                                 : juce::MouseCursor::NormalCursor);
    logoArea.addMouseListener (&logoListener, false);

    // Keys the window does not use go to the host. Nothing here takes focus, on a click, when the
    // window opens or when an overlay that held it closes: a button holding it would click on Return.
    KeyboardFocus::refuseInside (*this);

    refreshUpdateNotice();
}

AudioPluginAudioProcessorEditor::~AudioPluginAudioProcessorEditor()
{
    closing = true;
    removeMouseListener (&popupDismissListener);
    logoArea.removeMouseListener (&logoListener);
    stopTimer();

    // While the processor is going, its state manager tears the watch and the registry down itself.
    const bool processorGoing = view.isBeingDestroyed();
    if (!processorGoing)
        stateManager->stop_watching();

    if (visualizer != nullptr)
        visualizer->shutdown();
    if (meter != nullptr)
        meter->stop();

    if (!processorGoing)
        unregisterParameterCallbacks();
    // The decoded art stays in JUCE's image cache for its few seconds' timeout rather than being
    // released here: a window closed and opened again (as hosts often do) then skips decoding the
    // large background and undo/redo art, most of an opening's time.
}

void AudioPluginAudioProcessorEditor::buildLaneControls()
{
    for (int n = 1; n <= 3; ++n)
    {
        auto& lane = lanes[(size_t)(n - 1)];
        lane.gain = std::make_unique<ParameterSlider> (stateManager, pidx::lane (n, pidx::LANE_GAIN));
        lane.mute = std::make_unique<MuteButton> (stateManager, pidx::lane (n, pidx::LANE_MUTE));
        lane.solo = std::make_unique<SoloButton> (stateManager, pidx::lane (n, pidx::LANE_SOLO));
        for (int slot = 0; slot < 3; ++slot)
            lane.sends[(size_t)slot] =
                std::make_unique<ParameterButton> (stateManager, pidx::laneSend (n, slot));

        addAndMakeVisible (*lane.gain);
        addAndMakeVisible (*lane.mute);
        addAndMakeVisible (*lane.solo);
        for (auto& send : lane.sends)
            addAndMakeVisible (*send);
    }
}

void AudioPluginAudioProcessorEditor::registerParameterCallbacks()
{
    for (int slot = 0; slot < 3; ++slot)
        stateManager->register_component (slotEffect (slot), this, [this, slot] { slotTypeChanged (slot); });
    for (int slot = 0; slot < 3; ++slot)
        stateManager->register_component (slotSync (slot), this, [this, slot] { slotSyncChanged (slot); });
    for (int slot = 0; slot < 3; ++slot)
        stateManager->register_component (slotPitchMode (slot), this,
                                          [this, slot] { slotSyncChanged (slot); });
}

void AudioPluginAudioProcessorEditor::unregisterParameterCallbacks()
{
    if (visualizer != nullptr)
        for (auto index : {pidx::TD_THRESHOLD_A, pidx::TD_THRESHOLD_B})
            stateManager->unregister_component (index, visualizer.get());
    if (tapModeButton != nullptr)
        stateManager->unregister_component (pidx::GLOBAL_PERFORMANCE_MODE, tapModeButton.get());
    for (int slot = 0; slot < 3; ++slot)
        stateManager->unregister_component (slotEffect (slot), this);
    for (int slot = 0; slot < 3; ++slot)
        stateManager->unregister_component (slotSync (slot), this);
    for (int slot = 0; slot < 3; ++slot)
        stateManager->unregister_component (slotPitchMode (slot), this);
}

void AudioPluginAudioProcessorEditor::timerCallback()
{
    runPendingUiUpdates();
}

void AudioPluginAudioProcessorEditor::runPendingUiUpdates()
{
    updateTick->run (closing);
}

void AudioPluginAudioProcessorEditor::refreshUpdateNotice()
{
    if (stateManager->update_checker == nullptr || helpButton == nullptr)
        return;
    helpButton->setUpdateVersion (stateManager->update_checker->getLatestVersion());
}

void AudioPluginAudioProcessorEditor::performanceModeChanged()
{
    if (tapModeButton != nullptr)
        tapModeButton->refreshFromParameter();
}

void AudioPluginAudioProcessorEditor::slotTypeChanged (int slot)
{
    if (auto* panel = slotPanels[(size_t)slot].get())
        panel->updateVisibility();
}

void AudioPluginAudioProcessorEditor::slotSyncChanged (int slot)
{
    // The type is read as the panel reads it (sanitised), so both agree on which set is shown.
    auto* panel = slotPanels[(size_t)slot].get();
    if (panel == nullptr)
        return;
    if (auto* effectUI = panel->getEffectUI (panel->currentEffectType()))
        effectUI->setSynced (panel->isSynced());
}

void AudioPluginAudioProcessorEditor::selectLaneTab (int lane)
{
    if (paramsPanel != nullptr)
        paramsPanel->selectTab (lane);
}

void AudioPluginAudioProcessorEditor::repaintSendButtons()
{
    for (auto& lane : lanes)
        for (auto& send : lane.sends)
            if (send != nullptr)
                send->repaint();
}

void AudioPluginAudioProcessorEditor::LogoMouseListener::mouseDown (const juce::MouseEvent&)
{
    LinkLauncher::open (LinkLauncher::homePage());
}

void AudioPluginAudioProcessorEditor::PopupDismissListener::mouseDown (const juce::MouseEvent& event)
{
    if (editor != nullptr)
        editor->dismissVisualizerPopups (event);
}

void AudioPluginAudioProcessorEditor::dismissVisualizerPopups (const juce::MouseEvent& event)
{
    // A press inside the visualizer or the threshold panel is theirs; any other press hides the
    // visualizer's three popups and collapses the panel's EQ area.
    if (visualizer == nullptr || paramsPanel == nullptr)
        return;
    for (auto* c = event.eventComponent; c != nullptr; c = c->getParentComponent())
        if (c == visualizer.get() || c == paramsPanel.get())
            return;
    visualizer->getSettingsPopup()->setVisible (false);
    visualizer->getSidechainPopup()->setVisible (false);
    visualizer->getAmpRangePopup()->setVisible (false);
    paramsPanel->setEqExpanded (false);
}

//==============================================================================
void AudioPluginAudioProcessorEditor::paint (juce::Graphics& g)
{
    if (hasBackgroundArt)
        paintBackground (g);
    else
        g.fillAll (findColour (0));

    const auto bed = EditorLayout::compute (getWidth(), getHeight()).meterBed.toFloat();
    g.setColour (kMeterBedFill);
    g.fillRoundedRectangle (bed, 6.0f);
    g.setColour (kMeterBedOutline);
    g.drawRoundedRectangle (bed.getX() + 0.5f, bed.getY() + 0.5f, std::max (bed.getWidth() - 1.0f, 0.0f),
                            std::max (bed.getHeight() - 1.0f, 0.0f), 6.0f, 1.0f);
}

void AudioPluginAudioProcessorEditor::paintBackground (juce::Graphics& g)
{
    const float s = g.getInternalContext().getPhysicalPixelScaleFactor();
    const int wp = juce::roundToInt (s * (float)getWidth()), hp = juce::roundToInt (s * (float)getHeight());

    // A zero-sized target (a collapsed or not yet shown window) keeps whatever cache there is.
    if (wp > 0 && hp > 0 &&
        (!cachedBackground.isValid() || cachedBackground.getWidth() != wp ||
         cachedBackground.getHeight() != hp))
    {
        const auto backgroundImage = loadBackgroundArt();
        cachedBackground = juce::Image (juce::Image::ARGB, wp, hp, true);
        juce::Graphics cg (cachedBackground);
        cg.setImageResamplingQuality (juce::Graphics::highResamplingQuality);
        const float iw = (float)backgroundImage.getWidth(), ih = (float)backgroundImage.getHeight();
        const float k = std::max ((float)wp / iw, (float)hp / ih);
        cg.drawImageTransformed (backgroundImage,
                                 juce::AffineTransform::scale (k).translated (((float)wp - k * iw) / 2.0f,
                                                                              ((float)hp - k * ih) / 2.0f));
    }

    if (!cachedBackground.isValid())
        return;

    juce::Graphics::ScopedSaveState state (g);
    g.addTransform (juce::AffineTransform::scale (1.0f / s));
    g.drawImageAt (cachedBackground, 0, 0);
}

juce::Image AudioPluginAudioProcessorEditor::loadBackgroundArt()
{
    return ArtPreloader::takeThroughImageCache (ArtPreloader::backgroundArt());
}

void AudioPluginAudioProcessorEditor::resized()
{
    const auto layout = EditorLayout::compute (getWidth(), getHeight());

    placeIfPresent (presetHeader.get(), layout.presetHeader);
    logoArea.setBounds (layout.logo);
    placeIfPresent (helpButton.get(), layout.help);
    placeIfPresent (undoRedoButtons.get(), layout.undoRedo);
    placeIfPresent (tapModeButton.get(), layout.tapMode);

    for (size_t n = 0; n < 3; ++n)
    {
        auto& lane = lanes[n];
        const auto& bounds = layout.lanes[n];
        placeIfPresent (lane.solo.get(), bounds.solo);
        placeIfPresent (lane.mute.get(), bounds.mute);
        placeIfPresent (lane.gain.get(), bounds.gain);
        for (size_t slot = 0; slot < 3; ++slot)
            placeIfPresent (lane.sends[slot].get(), bounds.sends[slot]);
    }

    // The threshold panel (brought to the front) takes its bounds after the visualizer's; the help
    // panel and the preset bar's overlays lie over the visualizer's area.
    placeIfPresent (visualizer.get(), layout.visualizer);
    expandedPanelBounds = layout.visualizer;
    if (paramsPanel != nullptr)
    {
        paramsPanel->setBounds (paramsPanel->isExpanded() ? expandedPanelBounds : layout.paramsPanel);
        if (paramsPanel->isExpanded())
            paramsPanel->toFront (false);
    }
    if (helpButton != nullptr)
        helpButton->getPanel().setBounds (layout.visualizer);
    if (presetHeader != nullptr)
    {
        presetHeader->overlayBounds = layout.visualizer;
        presetHeader->applyOverlayBounds();
    }

    for (size_t slot = 0; slot < slotPanels.size(); ++slot)
        if (auto* panel = slotPanels[slot].get())
            panel->layout (layout.slotAreas[slot].getPosition(),
                           {layout.slotAreas[slot].getWidth(), layout.slotAreas[slot].getHeight()},
                           layout.slotOffset, layout.laneKnobSize);
    const juce::Rectangle<int> flowBounds[] = {layout.flowABPanels, layout.flowBCPanels, layout.flowABDiagram,
                                               layout.flowBCDiagram};
    for (size_t i = 0; i < flowToggles.size(); ++i)
        placeIfPresent (flowToggles[i].get(), flowBounds[i]);
    for (auto& panel : slotPanels)
        if (panel != nullptr)
            panel->updateVisibility();

    placeIfPresent (inputKnob.get(), layout.inputKnob);
    placeIfPresent (outputKnob.get(), layout.outputKnob);
    placeIfPresent (mixKnob.get(), layout.mixKnob);
    placeIfPresent (meter.get(), layout.meter);
    placeIfPresent (globalControlPanel.get(), layout.globalPanel);
}
