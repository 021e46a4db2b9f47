#pragma once

#include "plugin/EditorView.h"
#include "ui/binding/UiUpdateTick.h"
#include "ui/controls/LaneToggleButtons.h"
#include "ui/controls/ParameterButton.h"
#include "ui/controls/ParameterSlider.h"
#include "ui/controls/PopUpTooltip.h"
#include "ui/controls/TapModeButton.h"
#include "ui/editor/GlobalControlPanel.h"
#include "ui/editor/HelpButtonComponent.h"
#include "ui/editor/UndoRedoButtons.h"
#include "ui/eq/VisualizerParamsPanel.h"
#include "ui/fx/FXSlotPanel.h"
#include "ui/fx/FlowToggle.h"
#include "ui/presets/PresetHeader.h"
#include "ui/visualizer/StereoMeter.h"
#include "ui/visualizer/TransientVisualizer.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <array>
#include <memory>

/** The plug-in's window and the root of the interface: it builds every child, wires their callbacks,
    watches the User preset folder while open, paints the background art, places the children from
    the shared layout and runs the 16 ms interface update. */
class AudioPluginAudioProcessorEditor : public juce::AudioProcessorEditor,
                                        private juce::Timer,
                                        public PopUpTooltip::Host
{
public:
    /** One lane's row: gain knob, mute, solo and the sends to slots A, B and C. */
    struct LaneControls
    {
        std::unique_ptr<ParameterSlider> gain;
        std::unique_ptr<MuteButton> mute;
        std::unique_ptr<SoloButton> solo;
        std::array<std::unique_ptr<ParameterButton>, 3> sends;
    };

    static constexpr int kTimerIntervalMs = 16;

    /** Builds the window for the processor behind `view`, which must have a processor and a state manager. */
    explicit AudioPluginAudioProcessorEditor (const EditorView& view);
    ~AudioPluginAudioProcessorEditor() override;

    void paint (juce::Graphics& g) override;
    void resized() override;

    /** One pass of the interface update; the 16 ms timer calls it. */
    void runPendingUiUpdates();

    /** Copies the update checker's newest version into the help button and panel. */
    void refreshUpdateNotice();

    PopUpTooltip* getPopUpTooltip() override { return tooltip.get(); }

    //==============================================================================
    // The children, for the window's tests and the snapshot tool.
    LaneControls& getLane (int lane) noexcept { return lanes[(size_t)lane]; }
    ParameterSlider* getInputKnob() const noexcept { return inputKnob.get(); }
    ParameterSlider* getOutputKnob() const noexcept { return outputKnob.get(); }
    ParameterSlider* getMixKnob() const noexcept { return mixKnob.get(); }
    TapModeButton* getTapModeButton() const noexcept { return tapModeButton.get(); }
    juce::Component& getLogoArea() noexcept { return logoArea; }
    HelpButtonComponent* getHelpButton() const noexcept { return helpButton.get(); }
    UndoRedoButtons* getUndoRedoButtons() const noexcept { return undoRedoButtons.get(); }
    StereoMeter* getMeter() const noexcept { return meter.get(); }
    GlobalControlPanel* getGlobalControlPanel() const noexcept { return globalControlPanel.get(); }
    TransientVisualizer* getVisualizer() const noexcept { return visualizer.get(); }
    VisualizerParamsPanel* getParamsPanel() const noexcept { return paramsPanel.get(); }
    /** The panel of slot 0 (A), 1 (B) or 2 (C). */
    FXSlotPanel* getSlotPanel (int slot) const noexcept { return slotPanels[(size_t)slot].get(); }
    /** The flow toggles: A→B and B→C between the panels (0, 1), then on the routing diagram (2, 3). */
    FlowToggle* getFlowToggle (int i) const noexcept { return flowToggles[(size_t)i].get(); }
    PresetHeader* getPresetHeader() const noexcept { return presetHeader.get(); }
    const juce::Image& getCachedBackground() const noexcept { return cachedBackground; }

private:
    class LogoMouseListener : public juce::MouseListener
    {
    public:
        void mouseDown (const juce::MouseEvent& event) override;
    };

    class PopupDismissListener : public juce::MouseListener
    {
    public:
        void mouseDown (const juce::MouseEvent& event) override;
        AudioPluginAudioProcessorEditor* editor = nullptr;
    };

    void timerCallback() override;
    void buildLaneControls();
    void registerParameterCallbacks();
    void unregisterParameterCallbacks();
    void performanceModeChanged();
    void slotTypeChanged (int slot);
    void slotSyncChanged (int slot);
    void selectLaneTab (int lane);
    void dismissVisualizerPopups (const juce::MouseEvent& event);
    void repaintSendButtons();
    void paintBackground (juce::Graphics& g);
    static juce::Image loadBackgroundArt();

    // Declaration order is teardown order, reversed: children go before the images and the view.
    const int baseWidth = 1000, baseHeight = 750;
    EditorView view;
    StateManager* stateManager = nullptr;

    std::unique_ptr<PresetHeader> presetHeader;
    std::unique_ptr<ParameterSlider> inputKnob, outputKnob, mixKnob;
    std::unique_ptr<TransientVisualizer> visualizer;
    std::unique_ptr<VisualizerParamsPanel> paramsPanel;
    std::array<LaneControls, 3> lanes;
    std::unique_ptr<TapModeButton> tapModeButton;
    std::array<std::unique_ptr<FXSlotPanel>, 3> slotPanels;
    std::array<std::unique_ptr<FlowToggle>, 4> flowToggles;

    bool hasBackgroundArt = false;
    juce::Image cachedBackground;
    std::unique_ptr<UiUpdateTick> updateTick;
    juce::Component logoArea;
    LogoMouseListener logoListener;
    PopupDismissListener popupDismissListener;

    std::unique_ptr<HelpButtonComponent> helpButton;
    std::unique_ptr<UndoRedoButtons> undoRedoButtons;
    std::unique_ptr<PopUpTooltip> tooltip;
    std::unique_ptr<StereoMeter> meter;
    std::unique_ptr<GlobalControlPanel> globalControlPanel;

    bool closing = false;
    juce::Rectangle<int> expandedPanelBounds;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (AudioPluginAudioProcessorEditor)
};
