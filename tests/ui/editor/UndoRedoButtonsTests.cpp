/*
 * Checks that UndoRedoButtons step the state manager's undo history one edit per click. The
 * fixture binds the buttons to a test processor's state manager and makes each edit as a full
 * gesture, so every edit becomes one undoable step. Other tests cover the pressed look while the
 * button is held, the icons cut from a two-glyph image, and the buttons splitting the component's
 * width between them.
 */
#include "EditorTestSupport.h"
#include "ui/editor/UndoRedoButtons.h"

#include <gtest/gtest.h>

namespace
{
struct UndoFixture : ::testing::Test
{
    TestProcessor processor;
    // Must come after processor, because members initialise in declaration order and this
    // reference dereferences processor.manager.
    StateManager& sm = *processor.manager;
    UndoRedoButtons buttons{&sm};

    /** One knob gesture, as a knob makes it. */
    void edit (ParameterIndex index, float value)
    {
        // Bracketing the set in a gesture is what makes one click undo exactly one edit call in
        // the tests below.
        sm.begin_gesture (index);
        sm.set_parameter_value (index, value);
        sm.end_gesture (index);
        sm.apvts->copyState(); // the value tree state's own timer would do this between gestures
    }
};
} // namespace

TEST_F (UndoFixture, AnEmptyHistoryChangesNothing)
{
    // Clears whatever construction recorded, so both clicks find nothing to step and the value
    // must stay put.
    sm.undo_manager.clearUndoHistory();
    const float before = valueOf (sm, pidx::GLOBAL_MIX);
    click (buttons.getUndoButton());
    click (buttons.getRedoButton());
    EXPECT_EQ (valueOf (sm, pidx::GLOBAL_MIX), before);
}

TEST_F (UndoFixture, ThreeEditsAreUndoneByThreeClicksAndRedoneInOrder)
{
    sm.undo_manager.clearUndoHistory();
    const float in0 = valueOf (sm, pidx::GLOBAL_INPUT_GAIN), out0 = valueOf (sm, pidx::GLOBAL_OUTPUT_GAIN);
    edit (pidx::GLOBAL_INPUT_GAIN, 3.0f);
    edit (pidx::GLOBAL_OUTPUT_GAIN, -4.0f);
    edit (pidx::GLOBAL_MIX, 40.0f);
    // Mix is not read before its edit, so its undone value is taken from the defaults, on the
    // assumption that it started there.
    const float mix0 = param_defaults[pidx::GLOBAL_MIX];

    click (buttons.getUndoButton());
    EXPECT_EQ (valueOf (sm, pidx::GLOBAL_MIX), mix0);
    // Output gain is still at its edited value: one click reverted only the newest edit.
    EXPECT_EQ (valueOf (sm, pidx::GLOBAL_OUTPUT_GAIN), -4.0f);
    click (buttons.getUndoButton(), juce::ModifierKeys::rightButtonModifier); // any button steps
    EXPECT_EQ (valueOf (sm, pidx::GLOBAL_OUTPUT_GAIN), out0);
    click (buttons.getUndoButton());
    EXPECT_EQ (valueOf (sm, pidx::GLOBAL_INPUT_GAIN), in0);

    // One redo reapplies only the oldest undone edit (input gain); output gain stays at its
    // original value.
    click (buttons.getRedoButton());
    EXPECT_EQ (valueOf (sm, pidx::GLOBAL_INPUT_GAIN), 3.0f);
    EXPECT_EQ (valueOf (sm, pidx::GLOBAL_OUTPUT_GAIN), out0);
}

TEST_F (UndoFixture, PressedLookLastsWhileTheButtonIsHeld)
{
    auto& undo = buttons.getUndoButton();
    const auto event = mouseEventOn (undo);
    undo.mouseDown (event);
    EXPECT_TRUE (undo.isPressed());
    undo.mouseUp (event);
    EXPECT_FALSE (undo.isPressed());
}

TEST (UndoRedoIcons, GlyphsBecomeWhiteStrokesOnTransparentIcons)
{
    // Left half dark (the undo glyph's strokes), right half light (ground only).
    juce::Image art (juce::Image::RGB, 1797, 980, true);
    {
        juce::Graphics g (art);
        g.fillAll (juce::Colours::white);
        g.setColour (juce::Colours::black);
        g.fillRect (0, 0, 898, 980);
    }

    // The image is 1797 wide with its left 898 columns black, so the undo icon is cut from the
    // dark half and the redo icon from the white half.
    const auto [undo, redo] = UndoRedoButtons::makeIcons (art);
    ASSERT_TRUE (undo.isValid());
    EXPECT_EQ (undo.getBounds(), juce::Rectangle<int> (0, 0, 44, 49));
    // The dark strokes come out white and opaque in the undo icon, while the redo icon's ground at
    // the same pixel is fully transparent.
    EXPECT_EQ (undo.getPixelAt (20, 20), juce::Colours::white);
    EXPECT_EQ (redo.getPixelAt (20, 20).getAlpha(), 0);

    // An invalid source image yields an invalid undo icon rather than a crash.
    EXPECT_FALSE (UndoRedoButtons::makeIcons (juce::Image()).first.isValid());
}

TEST (UndoRedoIcons, EmbeddedArtGivesBothIcons)
{
    // No state manager is given, so this only exercises layout and the embedded art.
    UndoRedoButtons buttons (nullptr);
    buttons.setSize (60, 30);
    // A 60 by 30 component splits into two 30 by 30 squares, with undo on the left.
    EXPECT_EQ (buttons.getUndoButton().getBounds(), juce::Rectangle<int> (0, 0, 30, 30));
    EXPECT_EQ (buttons.getRedoButton().getBounds(), juce::Rectangle<int> (30, 0, 30, 30));
    ASSERT_TRUE (buttons.getUndoButton().getIcon().isValid());
    EXPECT_EQ (buttons.getRedoButton().getIcon().getWidth(), 44);
    EXPECT_EQ (buttons.getRedoButton().getIcon().getHeight(), 49);
}
