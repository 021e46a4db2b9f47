/*
 * Checks `GlobalControlPanel` against a `TestProcessor`'s `StateManager`, reached through an
 * `EditorView` whose sources carry that manager and a destroying flag. The tests cover the layout
 * at two widths and the bypass button's blink after clicks, host changes and opening while
 * bypassed. Host changes reach the button only when a `UiUpdateTick` runs. When the panel is
 * destroyed, the button leaves the bypass registry unless the flag is set.
 */
#include "EditorTestSupport.h"
#include "ui/binding/UiUpdateTick.h"
#include "ui/editor/GlobalControlPanel.h"

#include <gtest/gtest.h>

namespace
{
struct PanelFixture : ::testing::Test
{
    TestProcessor processor;
    StateManager& sm = *processor.manager;
    // Every view built here points at this flag, so setting it before a panel is destroyed makes
    // the panel keep its registry entry.
    std::atomic<bool> destroying{false};

    EditorView view()
    {
        EditorView::Sources sources;
        sources.stateManager = &sm;
        sources.isBeingDestroyed = &destroying;
        return EditorView (sources);
    }

    // The parameter reads as bypassed only above 0.5.
    bool bypassed() { return valueOf (sm, pidx::GLOBAL_BYPASS) > 0.5f; }

    bool registered (juce::Component* component)
    {
        // The registry is read under its shared lock, and a count of exactly 1 means the button is
        // registered for bypass.
        const std::shared_lock<std::shared_mutex> lock (sm.registry_mutex);
        return sm.component_registry[pidx::GLOBAL_BYPASS].count (component) == 1;
    }
};
} // namespace

TEST_F (PanelFixture, SlidersAndButtonShareTheWidth)
{
    GlobalControlPanel panel (view());
    struct Case
    {
        int width, outputX, mixX, buttonX;
    };
    // The 56 extra pixels between the two widths move the output slider 18 right, the mix slider
    // 36 and the button 56, while the input slider stays at -10.
    for (const auto& c : {Case{300, 70, 150, 240}, Case{356, 88, 186, 296}})
    {
        panel.setSize (c.width, 21);
        EXPECT_EQ (panel.getInputSlider().getBounds(), juce::Rectangle<int> (-10, 2, 80, 17)) << c.width;
        EXPECT_EQ (panel.getOutputSlider().getX(), c.outputX) << c.width;
        EXPECT_EQ (panel.getMixSlider().getX(), c.mixX) << c.width;
        EXPECT_EQ (panel.getBypassButton().getBounds(), juce::Rectangle<int> (c.buttonX, 2, 56, 17))
            << c.width;
    }
    EXPECT_EQ (panel.getInputSlider().getDisplayText(), "In: 0.0dB");
    EXPECT_EQ (panel.getOutputSlider().getDisplayText(), "Out: 0.0dB");
    EXPECT_EQ (panel.getMixSlider().getDisplayText(), "Mix: 100%");
}

TEST_F (PanelFixture, PressesToggleBypassAndTheBlinkRestartsBright)
{
    GlobalControlPanel panel (view());
    auto& button = panel.getBypassButton();
    sm.undo_manager.clearUndoHistory();

    click (button);
    EXPECT_TRUE (bypassed());
    EXPECT_TRUE (button.isBlinking());
    EXPECT_TRUE (button.isBrightPhase());
    // Calling the timer callback directly advances one blink phase without waiting for a real
    // timer.
    button.timerCallback();
    EXPECT_FALSE (button.isBrightPhase());

    click (button);
    EXPECT_FALSE (bypassed());
    EXPECT_FALSE (button.isBlinking());
    EXPECT_TRUE (button.isBrightPhase());

    // Entering bypass again must start on the bright phase, whatever phase the last blink reached.
    click (button);
    EXPECT_TRUE (button.isBrightPhase());
}

TEST_F (PanelFixture, HostBypassReachesTheButtonOnTheNextTick)
{
    GlobalControlPanel panel (view());
    UiUpdateTick tick (sm);
    // A host change alone leaves the button alone until the tick runs.
    sm.set_parameter_value (pidx::GLOBAL_BYPASS, 1.0f);
    EXPECT_FALSE (panel.getBypassButton().isBlinking());
    tick.run();
    EXPECT_TRUE (panel.getBypassButton().isBlinking());

    sm.set_parameter_value (pidx::GLOBAL_BYPASS, 0.0f);
    tick.run();
    EXPECT_FALSE (panel.getBypassButton().isBlinking());
}

TEST_F (PanelFixture, OpenedWhileBypassedBlinksAtOnce)
{
    // The value is set before the panel exists, so only the constructor can pick it up.
    sm.set_parameter_value (pidx::GLOBAL_BYPASS, 1.0f);
    GlobalControlPanel panel (view());
    EXPECT_TRUE (panel.getBypassButton().isBlinking());
}

TEST_F (PanelFixture, UnregistersUnlessTheProcessorIsGoing)
{
    juce::Component* button = nullptr;
    {
        GlobalControlPanel panel (view());
        button = &panel.getBypassButton();
        EXPECT_TRUE (registered (button));
    }
    EXPECT_FALSE (registered (button));

    {
        GlobalControlPanel panel (view());
        button = &panel.getBypassButton();
        // The flag is set before the panel leaves scope, so its destructor skips unregistering.
        destroying = true;
    }
    EXPECT_TRUE (registered (button)); // left for the state manager's own teardown
}
