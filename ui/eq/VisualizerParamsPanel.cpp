/*
 * Runs the threshold and EQ panel over the visualizer. The constructor builds every child hidden
 * except the arrow, restores the stored tab and EQ mode, and registers parameter callbacks. Three
 * pieces of state drive everything else: `activeTab`, `eqModeInput` and `expanded`. `selectTab`,
 * `selectMode` and `setEqExpanded` change them and then call `layoutContent`, which sets
 * visibility and refreshes the mode buttons' power state. Changes to the watched parameters also
 * refresh the power state. While expanded, a timer rechecks the sample rate, and a mouse listener
 * on the top-level component collapses the panel on presses outside it.
 */
#include "ui/eq/VisualizerParamsPanel.h"

#include "params/ParameterTable.h"
#include "state/StateManager.h"

#include <cmath>

namespace
{
// Period of the sample-rate recheck; the timer runs only between expanding and collapsing.
constexpr int kRateCheckMs = 500;

/** Tab 1 reads the lane of threshold A, tab 2 threshold B's; the threshold of a tab. */
constexpr int thresholdOf (int tab)
{
    // Tab 2 gives index 1, and any other tab gives 0; `togglePower` only ever passes 1 or 2.
    return tab == 2 ? 1 : 0;
}

/** A stored tab: 1, 2 or 3 as an integer, tab 1 for anything else (NaN included). */
int storedTab (const StateManager* manager)
{
    // Without a manager the stored value reads as 1.
    const float v = manager != nullptr ? manager->param_values[pidx::TD_UI_ACTIVE_LANE]->load() : 1.0f;
    // Values are truncated, so 2.7 gives tab 2 while 0.5 or 4.0 give tab 1; NaN fails both
    // comparisons and also gives 1.
    return v >= 1.0f && v < 4.0f ? (int)v : 1;
}

struct CutPair
{
    ParameterIndex low, high;
};

// Tab 1 gives threshold A's two cut switches and any other tab gives B's; callers keep tab 3 away
// from this.
CutPair cutsOf (int tab)
{
    return tab == 1 ? CutPair{pidx::TD_EQ_LOWCUT_A, pidx::TD_EQ_HIGHCUT_A}
                    : CutPair{pidx::TD_EQ_LOWCUT_B, pidx::TD_EQ_HIGHCUT_B};
}

// A switch counts as on above 0.5; the manager must be non-null, which every caller checks first.
bool isOn (const StateManager* manager, ParameterIndex index)
{
    return manager->param_values[index]->load() > 0.5f;
}
} // namespace

VisualizerParamsPanel::VisualizerParamsPanel (StateManager* manager, const EditorView& viewToUse)
    : stateManager (manager), view (viewToUse)
{
    // Tab buttons carry lane numbers 1..3 and route clicks to `selectTab`; they start hidden until
    // `layoutContent` shows them.
    for (int n = 1; n <= 3; ++n)
    {
        auto& tab = tabButtons[(size_t)(n - 1)];
        tab = std::make_unique<LaneSelectorButton> (n);
        tab->onClick = [this] (int lane) { selectTab (lane); };
        addChildComponent (*tab);
    }

    // The stored tab is read before the buttons are marked, so exactly one button starts selected.
    activeTab = storedTab (stateManager);
    for (int n = 1; n <= 3; ++n)
        tabButtons[(size_t)(n - 1)]->selected = n == activeTab;

    const ParameterIndex thresholds[] = {pidx::TD_THRESHOLD_A, pidx::TD_THRESHOLD_B};
    const ParameterIndex sensitivities[] = {pidx::TD_SENSITIVITY_A, pidx::TD_SENSITIVITY_B};
    const ParameterIndex holds[] = {pidx::TD_HOLD_A, pidx::TD_HOLD_B};
    for (size_t t = 0; t < 2; ++t)
    {
        thresholdSliders[t] = std::make_unique<TextParamSlider> (stateManager, thresholds[t]);
        sensitivitySliders[t] = std::make_unique<TextParamSlider> (stateManager, sensitivities[t]);
        holdSliders[t] = std::make_unique<TextParamSlider> (stateManager, holds[t]);
        const int tab = (int)t + 1;
        sensitivitySliders[t]->onInteraction = [this, tab] { selectTab (tab); };
        holdSliders[t]->onInteraction = [this, tab] { selectTab (tab); };
    }
    // Each slider of the three groups shares one font scale and starts hidden.
    for (auto* group : {&thresholdSliders, &sensitivitySliders, &holdSliders})
        for (auto& slider : *group)
        {
            slider->fontScale = 0.45f;
            addChildComponent (*slider);
        }

    // Detection editor t belongs to tab t+1, so tab 3 has no detection editor.
    for (size_t t = 0; t < 2; ++t)
    {
        const int tab = (int)t + 1;
        detectionEditors[t] = std::make_unique<VisualEQ> (stateManager, t == 0 ? VisualEQ::Threshold::A
                                                                               : VisualEQ::Threshold::B);
        detectionEditors[t]->onInteraction = [this, tab] { selectTab (tab); };
    }
    // Lane editors take a 0-based lane index, while the tab they select is 1-based.
    for (size_t n = 0; n < 3; ++n)
    {
        const int tab = (int)n + 1;
        laneEditors[n] = std::make_unique<LaneEQEditor> (stateManager, (int)n);
        laneEditors[n]->onInteraction = [this, tab] { selectTab (tab); };
    }
    // Runs before the editors are added; if the view reports no usable rate, each editor keeps its
    // own default.
    refreshSampleRate();
    for (auto& e : detectionEditors)
        addChildComponent (*e);
    for (auto& e : laneEditors)
        addChildComponent (*e);

    monitorButtons[0] = std::make_unique<HeadphoneButton> (stateManager, pidx::TD_EQ_SOLO_A);
    monitorButtons[1] = std::make_unique<HeadphoneButton> (stateManager, pidx::TD_EQ_SOLO_B);
    for (auto& b : monitorButtons)
        addChildComponent (*b);

    inputModeButton = std::make_unique<EqModeButton> ("InputEQ", true);
    outputModeButton = std::make_unique<EqModeButton> ("OutputEQ", false);
    addChildComponent (*inputModeButton);
    addChildComponent (*outputModeButton);
    // Without a manager the panel starts in output mode.
    eqModeInput = stateManager != nullptr && stateManager->param_values[pidx::TD_UI_EQ_MODE]->load() > 0.5f;
    if (eqModeInput && activeTab == 3)
        eqModeInput = false; // lane 3 has no detection filter; the stored mode is left as it is
    inputModeButton->setSelected (eqModeInput);
    outputModeButton->setSelected (!eqModeInput);
    // Both mode buttons share the same handlers, and the bool argument tells which mode was
    // pressed.
    for (auto* b : {inputModeButton.get(), outputModeButton.get()})
    {
        b->onModeSelected = [this] (bool mode) { selectMode (mode); };
        b->onPowerToggled = [this] (bool mode) { togglePower (mode); };
    }

    resetButton = std::make_unique<ResetEqButton>();
    resetButton->onClick = [this] { resetEq(); };
    addChildComponent (*resetButton);
    arrowButton = std::make_unique<ArrowButton> (*this);
    addAndMakeVisible (*arrowButton);

    // Registered only after every child exists, because the callback touches the mode buttons and
    // the detection editors.
    registerCallbacks();
}

VisualizerParamsPanel::~VisualizerParamsPanel()
{
    // Stopped first so the rate check cannot fire during teardown.
    stopTimer();
    // Unregisters the same list `registerCallbacks` used, but skips this when the manager is
    // itself being destroyed.
    if (stateManager != nullptr && !stateManager->destroying)
        for (auto index : watchedIndices())
            stateManager->unregister_component (index, this);
    if (auto* home = topLevel.getComponent())
        home->removeMouseListener (this);
}

std::vector<ParameterIndex> VisualizerParamsPanel::watchedIndices() const
{
    // The list holds 4 cut switches, then for each of the three lanes its output-EQ enable and 8
    // band-on flags, giving 4 + 3 × 9 = 31 indices.
    std::vector<ParameterIndex> indices{pidx::TD_EQ_LOWCUT_A, pidx::TD_EQ_HIGHCUT_A, pidx::TD_EQ_LOWCUT_B,
                                        pidx::TD_EQ_HIGHCUT_B};
    for (int n = 1; n <= 3; ++n)
    {
        indices.push_back (pidx::lane (n, pidx::LANE_OUT_EQ_ENABLE));
        for (int k = 1; k <= 8; ++k)
            indices.push_back (pidx::laneBand (n, k, pidx::BAND_ON));
    }
    return indices;
}

void VisualizerParamsPanel::registerCallbacks()
{
    if (stateManager == nullptr)
        return;
    for (auto index : watchedIndices())
        stateManager->register_component (index, this, [this] { refreshEqButtonState(); });
}

void VisualizerParamsPanel::refreshSampleRate()
{
    const auto rate = (float)view.getSampleRate();
    // The negated comparison rejects zero, negative and NaN rates, so the editors keep whatever
    // rate they last had.
    if (!(rate > 0.0f))
        return;
    for (auto& e : detectionEditors)
        e->setSampleRate (rate);
    for (auto& e : laneEditors)
        e->setSampleRate (rate);
}

void VisualizerParamsPanel::timerCallback()
{
    // The host may move the rate while the window is open; the curves follow it.
    refreshSampleRate();
}

//==============================================================================
void VisualizerParamsPanel::selectTab (int tab)
{
    // Out-of-range tabs such as 0 or 4 fall back to tab 1, matching `storedTab`.
    if (tab < 1 || tab > 3)
        tab = 1;
    activeTab = tab;
    // Stored so that a new panel restores this tab through `storedTab`.
    if (stateManager != nullptr)
        stateManager->set_parameter_value (pidx::TD_UI_ACTIVE_LANE, (float)tab);

    for (int n = 1; n <= 3; ++n)
    {
        auto& button = *tabButtons[(size_t)(n - 1)];
        // Only buttons whose selection actually changes are repainted.
        if (button.selected != (n == tab))
        {
            button.selected = n == tab;
            button.repaint();
        }
    }

    // Lane 3 has no detection filter, so input mode is dropped; unlike the constructor, this also
    // stores mode 0.
    if (tab == 3 && eqModeInput)
    {
        eqModeInput = false;
        if (stateManager != nullptr)
            stateManager->set_parameter_value (pidx::TD_UI_EQ_MODE, 0.0f);
        inputModeButton->setSelected (false);
        outputModeButton->setSelected (true);
        layoutContent();
    }

    // While collapsed, no editor is marked showing; `setEqExpanded` sets them when the panel
    // opens.
    if (expanded)
    {
        detectionEditors[0]->setShowing (tab == 1);
        detectionEditors[1]->setShowing (tab == 2);
    }

    layoutContent();
    if (onTabChanged)
        onTabChanged (tab);
}

void VisualizerParamsPanel::setEqExpanded (bool shouldExpand)
{
    // Returns early when the state is unchanged, so the listener, the timer and the callback fire
    // only on a real change.
    if (shouldExpand == expanded)
        return;
    expanded = shouldExpand;

    detectionEditors[0]->setShowing (expanded && activeTab == 1);
    detectionEditors[1]->setShowing (expanded && activeTab == 2);
    // Must follow the update of `expanded`, because the listener is added only while expanded.
    rehomeMouseListener();

    if (expanded)
    {
        // The rate is read at once and then every 500 ms.
        refreshSampleRate();
        startTimer (kRateCheckMs);
    }
    else
        stopTimer();

    layoutContent();
    // Bounds for the expanded layout are set only in `resized`, so it is called here after
    // visibility is decided.
    resized();
    repaint();
    if (onExpandChanged)
        onExpandChanged (expanded);
}

void VisualizerParamsPanel::rehomeMouseListener()
{
    // Walks up to the root of the current hierarchy, which may change when the panel is
    // reparented.
    juce::Component* home = this;
    while (home->getParentComponent() != nullptr)
        home = home->getParentComponent();

    // When the root changes, the old root stops forwarding presses to the panel.
    if (home != topLevel.getComponent())
    {
        if (auto* old = topLevel.getComponent())
            old->removeMouseListener (this);
        topLevel = home;
    }

    // Registered at most once, and only while expanded. The panel itself as its own home hears
    // its own presses anyway.
    if (auto* current = topLevel.getComponent(); current != nullptr && current != this)
    {
        // Removing before adding keeps the listener registered at most once; while collapsed it
        // stays removed.
        current->removeMouseListener (this);
        if (expanded)
            current->addMouseListener (this, true);
    }
}

void VisualizerParamsPanel::parentHierarchyChanged()
{
    rehomeMouseListener();
}

void VisualizerParamsPanel::mouseDown (const juce::MouseEvent& e)
{
    if (!expanded)
        return;
    // Presses on the panel or any descendant, such as a tab button whose parent is the panel,
    // never collapse it.
    for (auto* c = e.eventComponent; c != nullptr; c = c->getParentComponent())
        if (c == this)
            return;

    // The press arrives through the root's listener, so its position is converted to panel
    // coordinates; any point outside the panel's bounds collapses it.
    const auto p = e.getEventRelativeTo (this).position;
    if (p.x < 0.0f || p.y < 0.0f || p.x >= (float)getWidth() || p.y >= (float)getHeight())
        setEqExpanded (false);
}

bool VisualizerParamsPanel::hitTest (int x, int y)
{
    // While collapsed, only the arrow's area takes presses and everything else falls through to
    // components below.
    return expanded || arrowButton->getBounds().contains (x, y);
}

void VisualizerParamsPanel::paint (juce::Graphics& g)
{
    // Expanded, the panel hides the moving picture below it: its scale labels would otherwise
    // show through the editors' translucent backgrounds.
    if (expanded)
    {
        g.setColour (juce::Colour (0xff141414));
        g.fillRoundedRectangle (getLocalBounds().toFloat(), 4.0f);
    }
}

//==============================================================================
void VisualizerParamsPanel::layoutContent()
{
    // Collapsed, every child except the arrow is hidden, including editors left visible by an
    // earlier expanded layout.
    if (!expanded)
    {
        for (auto* child : getChildren())
            child->setVisible (child == arrowButton.get());
        return;
    }

    const int tab = activeTab;
    for (auto& b : tabButtons)
        b->setVisible (true);
    // Detection editors show only in input mode and only on their own tab.
    detectionEditors[0]->setVisible (eqModeInput && tab == 1);
    detectionEditors[1]->setVisible (eqModeInput && tab == 2);
    // Lane editor n shows on tab n+1 in output mode.
    for (int n = 0; n < 3; ++n)
        laneEditors[(size_t)n]->setVisible (!eqModeInput && tab == n + 1);
    for (size_t t = 0; t < 2; ++t)
    {
        // On tab 3 neither threshold's sliders nor monitor button is shown, since t covers only
        // tabs 1 and 2.
        const bool shown = tab == (int)t + 1;
        thresholdSliders[t]->setVisible (shown);
        sensitivitySliders[t]->setVisible (shown);
        holdSliders[t]->setVisible (shown);
        monitorButtons[t]->setVisible (shown);
    }
    // InputEQ is hidden on tab 3, where `selectTab` has already forced output mode.
    inputModeButton->setVisible (tab != 3);
    outputModeButton->setVisible (true);
    if (tab == 3)
        outputModeButton->setSelected (true);
    resetButton->setVisible (true);
    arrowButton->setVisible (true);

    refreshEqButtonState();
}

void VisualizerParamsPanel::resized()
{
    // For a width of 600, d = 243 and e = 69. The mode buttons then sit at x 349 and 422, the
    // monitor at 495, and reset at 521 with width 71. The threshold slider starts at 86 with f =
    // 117, hold at 207 with width 67, and sensitivity at 286 with g = 59.
    const int w = getWidth(), h = getHeight();
    if (expanded)
    {
        for (int n = 0; n < 3; ++n)
            tabButtons[(size_t)n]->setBounds (8 + 26 * n, 8, 22, 22);

        const int d = (w - 114) / 2;
        const int e = (w - d - 148) / 3;
        inputModeButton->setBounds (d + 106, 8, e, 22);
        outputModeButton->setBounds (d + e + 110, 8, e, 22);

        const int x2 = d + 2 * e + 114;
        for (auto& b : monitorButtons)
            b->setBounds (x2, 8, 22, 22);
        resetButton->setBounds (x2 + 26, 8, w - x2 - 34, 22);

        const int f = (d - 8) / 2;
        const int g = (d - 8 - f) / 2;
        for (size_t t = 0; t < 2; ++t)
        {
            thresholdSliders[t]->setBounds (86, 8, f, 22);
            holdSliders[t]->setBounds (f + 90, 8, g + 8, 22);
            sensitivitySliders[t]->setBounds (f + g + 110, 8, g, 22);
        }

        for (auto& e2 : detectionEditors)
            e2->setBounds (8, 38, w - 16, h - 46);
        for (auto& e2 : laneEditors)
            e2->setBounds (8, 38, w - 16, h - 46);
        arrowButton->setVisible (true);
    }
    // The arrow always sits bottom-centred in the last 20 pixels, and `toFront` keeps it above the
    // editors.
    arrowButton->setBounds ((w - 60) / 2, h - kCollapsedHeight, 60, kCollapsedHeight);
    arrowButton->toFront (false);
}

//==============================================================================
void VisualizerParamsPanel::refreshEqButtonState()
{
    // Skipped while collapsed; `layoutContent` calls it again on expanding.
    if (!expanded || stateManager == nullptr)
        return;

    // The short-circuit on tab 3 keeps `cutsOf` from being asked for a lane without a detection
    // filter.
    const bool inputPowered = activeTab != 3 && (isOn (stateManager, cutsOf (activeTab).low) ||
                                                 isOn (stateManager, cutsOf (activeTab).high));
    bool outputPowered = false;
    // Output counts as powered only when the lane's enable is on and at least one of its 8 bands
    // is on; the loop stops at the first band that is on.
    if (isOn (stateManager, pidx::lane (activeTab, pidx::LANE_OUT_EQ_ENABLE)))
        for (int k = 1; k <= 8 && !outputPowered; ++k)
            outputPowered = isOn (stateManager, pidx::laneBand (activeTab, k, pidx::BAND_ON));

    inputModeButton->setPowered (inputPowered);
    outputModeButton->setPowered (outputPowered);
    updateEqDimming();
}

void VisualizerParamsPanel::updateEqDimming()
{
    if (stateManager == nullptr)
        return;
    // Both detection editors are dimmed independently of the tab, each when both of its cuts are
    // off.
    for (int t = 0; t < 2; ++t)
    {
        const auto cuts = cutsOf (t + 1);
        detectionEditors[(size_t)t]->setDimmed (!isOn (stateManager, cuts.low) &&
                                                !isOn (stateManager, cuts.high));
    }
}

void VisualizerParamsPanel::selectMode (bool inputMode)
{
    if (inputMode == eqModeInput)
        return;
    eqModeInput = inputMode;
    if (stateManager != nullptr)
        stateManager->set_parameter_value (pidx::TD_UI_EQ_MODE, inputMode ? 1.0f : 0.0f);
    inputModeButton->setSelected (inputMode);
    outputModeButton->setSelected (!inputMode);
    layoutContent();
}

void VisualizerParamsPanel::togglePower (bool inputMode)
{
    if (stateManager == nullptr)
        return;

    // The switch is an undo step of its own, apart from any edit before it.
    stateManager->undo_manager.beginNewTransaction();
    // Any tab other than 1 acts on threshold B; the InputEQ button is hidden on tab 3.
    if (inputMode)
    {
        const int tab = activeTab == 1 ? 1 : 2;
        const auto cuts = cutsOf (tab);
        auto& saved = savedCuts[(size_t)thresholdOf (tab)];
        const bool low = isOn (stateManager, cuts.low), high = isOn (stateManager, cuts.high);
        // Switching off records which cuts were on, and switching on restores them. If only the
        // low cut was on, saved becomes {true, false} and the next press turns only the low cut
        // back on. With nothing recorded, both cuts turn on.
        if (low || high)
        {
            saved = {low, high};
            stateManager->set_parameter_value (cuts.low, 0.0f);
            stateManager->set_parameter_value (cuts.high, 0.0f);
        }
        else
        {
            const bool none = !saved.first && !saved.second;
            stateManager->set_parameter_value (cuts.low, none || saved.first ? 1.0f : 0.0f);
            stateManager->set_parameter_value (cuts.high, none || saved.second ? 1.0f : 0.0f);
        }
        updateEqDimming();
        return;
    }

    // Output mode flips only the lane's enable and leaves the band flags as they are.
    const auto enable = pidx::lane (activeTab, pidx::LANE_OUT_EQ_ENABLE);
    stateManager->set_parameter_value (enable, isOn (stateManager, enable) ? 0.0f : 1.0f);
}

void VisualizerParamsPanel::resetEq()
{
    if (stateManager == nullptr)
        return;

    if (eqModeInput)
    {
        if (activeTab == 3)
            return;
        // Relies on B's six cut parameters lying at the same distance from their A counterparts as
        // the low-cut switches.
        const ParameterIndex offset = activeTab == 1 ? 0 : pidx::TD_EQ_LOWCUT_B - pidx::TD_EQ_LOWCUT_A;
        stateManager->undo_manager.beginNewTransaction ("Init EQ");
        // These match the `Cut` defaults in `VisualEQ`; the on/off switches are left untouched.
        const std::pair<ParameterIndex, float> values[] = {
            {pidx::TD_EQ_LOWCUT_FREQ_A, 80.0f}, {pidx::TD_EQ_LOWCUT_Q_A, 0.707f},
            {pidx::TD_EQ_LOWCUT_SLOPE_A, 1.0f}, {pidx::TD_EQ_HIGHCUT_FREQ_A, 12000.0f},
            {pidx::TD_EQ_HIGHCUT_Q_A, 0.707f},  {pidx::TD_EQ_HIGHCUT_SLOPE_A, 1.0f}};
        for (const auto& [index, value] : values)
            stateManager->set_parameter_value (index + offset, value);
        return;
    }

    stateManager->undo_manager.beginNewTransaction ("Init EQ");
    // Every field from `BAND_ON` through `BAND_SLOPE` of each of the 8 bands returns to its table
    // default, so those fields must form one contiguous index range.
    for (int k = 1; k <= 8; ++k)
        for (ParameterIndex field = pidx::BAND_ON; field <= pidx::BAND_SLOPE; ++field)
        {
            const auto index = pidx::laneBand (activeTab, k, field);
            stateManager->set_parameter_value (index, param_defaults[index]);
        }
}
