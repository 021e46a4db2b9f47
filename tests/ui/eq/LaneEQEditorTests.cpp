/*
 * Drives LaneEQEditor for lane 1 through mouse events and parameter writes, then checks the
 * results in the state manager. The fixture is both a gtest test and an EqFixture: place puts the
 * editor in the tooltip host, and settle runs the update ticks until parameter writes reach the
 * editor. make rebuilds the editor, and tests call it after switchBands when they need the
 * editor's starting selection taken from the current state. openTypeMenu is replaced so that a
 * caret press records its area instead of opening a menu.
 */
#include "EqTestSupport.h"

#include "ui/eq/EqGraph.h"
#include "ui/eq/LaneEQEditor.h"

#include <gtest/gtest.h>

namespace
{
// 1-based for the parameter helpers; the editor is built with kLane − 1.
constexpr int kLane = 1;

struct LaneEditor : ::testing::Test, EqFixture
{
    std::unique_ptr<LaneEQEditor> eq;
    std::vector<juce::Rectangle<int>> menuAreas;

    LaneEditor() { make(); }

    // The default size, 525 by 247, is the one the drag and gain arithmetic in the tests below
    // assume.
    void make (int width = 525)
    {
        eq = std::make_unique<LaneEQEditor> (&sm, kLane - 1);
        eq->openTypeMenu = [this] (juce::Rectangle<int> area) { menuAreas.push_back (area); };
        place (*eq, {0, 0, width, 247});
    }

    ParameterIndex of (int bandNumber, ParameterIndex field) const { return band (kLane, bandNumber, field); }

    // Switches every band off first, so exactly the listed bands end up on.
    void switchBands (std::initializer_list<int> onBands)
    {
        for (int k = 1; k <= 8; ++k)
            set (of (k, pidx::BAND_ON), 0.0f);
        for (int k : onBands)
            set (of (k, pidx::BAND_ON), 1.0f);
        settle();
    }

    juce::Point<int> node (int bandNumber) const { return eq->nodeCentre (bandNumber - 1).toInt(); }
    juce::Point<int> buttonBody (int bandNumber) const
    {
        const auto r = eq->bandButtonBounds (bandNumber - 1);
        // Three pixels in from the right edge at mid-height hits the button's body, away from the
        // caret near its top-left corner that a later test presses.
        return {r.getRight() - 3, r.getCentreY()};
    }
};
} // namespace

// The table lists which band a double-click adds for each set of bands that are on; with all eight
// on, none is added.
TEST_F (LaneEditor, DoubleClickOnAnEmptySpotAddsTheBandTheTableNames)
{
    struct Case
    {
        std::initializer_list<int> on;
        int added; // 0: none
    };
    const Case cases[] = {{{1, 8}, 2},
                          {{1, 2, 3, 8}, 4},
                          {{2, 3, 4, 5, 6, 7}, 1},
                          {{1, 2, 3, 4, 5, 6, 7}, 8},
                          {{1, 2, 3, 4, 5, 6, 7, 8}, 0}};
    // Moves 30 pixels per case, so the first spot is at x = 330.
    int x = 300; // a new spot each time: the band added before sits on the last one
    for (const auto& c : cases)
    {
        x += 30;
        const juce::Point<int> spot{x, 200};
        switchBands (c.on);
        // The EQ is switched off first so the test can see that adding a band switches it back on.
        set (pidx::lane (kLane, pidx::LANE_OUT_EQ_ENABLE), 0.0f);
        set (of (8, pidx::BAND_TYPE), 4.0f); // High Cut: no gain is written for it
        settle();
        // Recorded so the test can show that adding band 8 leaves its gain alone.
        const float band8Gain = value (of (8, pidx::BAND_GAIN));
        eq->mouseDoubleClick (mouseEventAt (*eq, spot, leftButton, 2));
        settle();

        int added = 0;
        for (int k = 1; k <= 8; ++k)
            if (std::find (c.on.begin(), c.on.end(), k) == c.on.end() && value (of (k, pidx::BAND_ON)) > 0.5f)
                added = k;
        EXPECT_EQ (added, c.added);
        if (c.added == 0)
            continue;
        EXPECT_EQ (value (pidx::lane (kLane, pidx::LANE_OUT_EQ_ENABLE)), 1.0f) << "adding switches the EQ on";
        EXPECT_EQ (eq->getSelectedBand(), c.added - 1);
        EXPECT_NEAR (value (of (c.added, pidx::BAND_FREQ)),
                     EqGraph::xToFrequency ((float)x, (float)eq->getWidth()), 0.5f);
        if (c.added == 2 || c.added == 4)
        {
            // Gain follows the click height: 24 − 48 · 200 / 247 ≈ −14.87 dB, with +24 dB at the
            // top edge and −24 dB at the bottom.
            EXPECT_NEAR (value (of (c.added, pidx::BAND_GAIN)), 24.0f - 48.0f * 200.0f / 247.0f, 0.01f);
        }
        if (c.added == 8)
        {
            EXPECT_EQ (value (of (8, pidx::BAND_GAIN)), band8Gain);
        }
    }
}

// A width of 384 shows only the number, 385 to 704 add the short type name, and 705 and above show
// the full name.
TEST_F (LaneEditor, BandButtonLabelsGrowWithTheWidth)
{
    const struct
    {
        int width;
        const char* label;
    } cases[] = {{384, "1"}, {385, "1  LC"}, {704, "1  LC"}, {705, "1  Low Cut"}};
    for (const auto& c : cases)
    {
        eq->setSize (c.width, 247);
        EXPECT_EQ (eq->bandButtonLabel (0), c.label) << c.width;
    }
}

TEST_F (LaneEditor, ButtonsSelectToggleAndTheCaretOpensTheTypeMenu)
{
    switchBands ({1, 8});
    // Rebuilding after the switch makes the editor start with band 1, the lowest band that is on,
    // selected.
    make();
    ASSERT_EQ (eq->getSelectedBand(), 0);

    MouseDriver m{*eq};
    // Pressing the selected band's button switches the band off, and a second press switches it
    // back on.
    m.click (buttonBody (1));
    EXPECT_EQ (value (of (1, pidx::BAND_ON)), 0.0f) << "the selected band toggles off";
    m.click (buttonBody (1));
    EXPECT_EQ (value (of (1, pidx::BAND_ON)), 1.0f);

    // Pressing an unselected band's button selects it and switches it on.
    m.click (buttonBody (3));
    EXPECT_EQ (value (of (3, pidx::BAND_ON)), 1.0f) << "another band switches on";
    EXPECT_EQ (eq->getSelectedBand(), 2);

    // A press at (3, 8) from the button's top-left lands on the caret. It selects and switches on
    // band 5, binds the type dropdown to band 5's type, and records the menu area once, in global
    // coordinates.
    const auto caret = eq->bandButtonBounds (4).getTopLeft() + juce::Point<int> (3, 8);
    m.click (caret);
    EXPECT_EQ (value (of (5, pidx::BAND_ON)), 1.0f);
    EXPECT_EQ (eq->getSelectedBand(), 4);
    EXPECT_EQ (eq->getTypeDropdown().getParameterIndex(), of (5, pidx::BAND_TYPE));
    ASSERT_EQ (menuAreas.size(), 1u);
    EXPECT_EQ (menuAreas[0], eq->localAreaToGlobal (eq->bandButtonBounds (4)));
    EXPECT_EQ (eq->getTypeDropdown().getNumChoices(), 2);
    // The recording callback picks no type, so the band stays on.
    EXPECT_EQ (value (of (5, pidx::BAND_ON)), 1.0f) << "choosing nothing leaves it on";
}

TEST_F (LaneEditor, DragsMoveGainByHeightAndNotchQByDistance)
{
    set (of (3, pidx::BAND_ON), 1.0f);
    set (of (4, pidx::BAND_ON), 1.0f);
    set (of (4, pidx::BAND_TYPE), 1.0f); // Notch
    set (of (4, pidx::BAND_FREQ), 2000.0f);
    settle();

    MouseDriver m{*eq};
    // Dragging to y = 10 sets gain to 24 − 48 · 10 / 247 ≈ 22.06 dB, and x sets the frequency.
    m.press (node (3));
    m.drag ({200, 10});
    m.release ({200, 10});
    EXPECT_NEAR (value (of (3, pidx::BAND_GAIN)), 24.0f - 48.0f * 10.0f / 247.0f, 0.01f);
    EXPECT_NEAR (value (of (3, pidx::BAND_FREQ)), EqGraph::xToFrequency (200.0f, 525.0f), 0.5f);

    // Lets the first drag's writes reach the editor before band 4's node position is read.
    settle();
    const auto from = node (4);
    m.press (from);
    m.drag ({from.x, from.y - 50});
    m.release ({from.x, from.y - 50});
    // For a notch, a 50-pixel upward drag scales Q from 0.707 by 1600^(50/247) ≈ 4.45, to about
    // 3.15, and gain stays at 0.
    EXPECT_NEAR (value (of (4, pidx::BAND_Q)), 0.707f * std::pow (1600.0f, 50.0f / 247.0f), 0.01f);
    EXPECT_EQ (value (of (4, pidx::BAND_GAIN)), 0.0f);
}

TEST_F (LaneEditor, ABrickwallCutSitsOnTheZeroLineAndOnlyItsFrequencyMoves)
{
    set (of (8, pidx::BAND_SLOPE), 9.0f);
    set (of (8, pidx::BAND_Q), 4.0f);
    set (of (8, pidx::BAND_FREQ), 5000.0f);
    settle();
    eq->selectBand (7);
    // At slope index 9 the node sits at half height (123.5) and the Q slider is hidden.
    EXPECT_FLOAT_EQ (eq->nodeCentre (7).y, 247.0f / 2.0f);
    EXPECT_FALSE (eq->getQSlider().isVisible());
    EXPECT_TRUE (eq->getSlopeDropdown().isVisible());

    juce::MouseWheelDetails wheel{};
    wheel.deltaY = 0.5f;
    // The wheel over the brickwall's node leaves Q at 4.
    eq->mouseWheelMove (mouseEventAt (*eq, node (8), {}), wheel);
    EXPECT_EQ (value (of (8, pidx::BAND_Q)), 4.0f);

    MouseDriver m{*eq};
    m.press (node (8));
    m.drag ({100, 20});
    m.release ({100, 20});
    EXPECT_EQ (value (of (8, pidx::BAND_Q)), 4.0f);
    EXPECT_NEAR (value (of (8, pidx::BAND_FREQ)), EqGraph::xToFrequency (100.0f, 525.0f), 0.5f);

    // The wheel changes Q for any other type, Bell included.
    set (of (3, pidx::BAND_ON), 1.0f);
    settle();
    eq->mouseWheelMove (mouseEventAt (*eq, node (3), {}), wheel);
    // On band 3, a wheel delta of 0.5 scales Q from 0.707 by exp(0.75).
    EXPECT_NEAR (value (of (3, pidx::BAND_Q)), 0.707f * std::exp (0.75f), 0.001f);
}

TEST_F (LaneEditor, WithNoBandOnBandOneIsSelectedAndShown)
{
    // With every band off, the rebuilt editor still selects band 1 and binds the frequency slider
    // to it.
    switchBands ({});
    make();
    EXPECT_EQ (eq->getSelectedBand(), 0);
    EXPECT_TRUE (eq->getFrequencySlider().isVisible());
    EXPECT_EQ (eq->getFrequencySlider().getParameterIndex(), of (1, pidx::BAND_FREQ));
}

TEST_F (LaneEditor, AHiddenEditorEndsItsDrag)
{
    MouseDriver{*eq}.press (node (1));
    ASSERT_EQ (eq->getDragBand(), 0);
    // Hiding the editor mid-press resets the drag band to −1.
    eq->setVisible (false);
    EXPECT_EQ (eq->getDragBand(), -1);
}

TEST_F (LaneEditor, HostileStoredValuesDrawAsThePairsMembers)
{
    const float nan = std::numeric_limits<float>::quiet_NaN();
    // Raw values are stored straight into the atomics, bypassing set_parameter_value, so the
    // editor is re-read directly below.
    sm.param_values[of (1, pidx::BAND_TYPE)]->store (7.0f);
    sm.param_values[of (4, pidx::BAND_TYPE)]->store (nan);
    sm.param_values[of (4, pidx::BAND_ON)]->store (1.0f);
    sm.param_values[of (4, pidx::BAND_FREQ)]->store (nan);
    sm.param_values[of (4, pidx::BAND_GAIN)]->store (std::numeric_limits<float>::infinity());
    sm.param_values[of (8, pidx::BAND_SLOPE)]->store (-40.0f);
    eq->syncFromParameters();

    // Type 7 reads as a low shelf for band 1 and a NaN type as a bell for band 4; slope −40 reads
    // as 0. The node position, painting and curve must all stay finite.
    EXPECT_EQ (eq->getBand (0).type, EqBandType::lowShelf);
    EXPECT_EQ (eq->getBand (3).type, EqBandType::bell);
    EXPECT_EQ (eq->getBand (7).slope, 0);
    const auto c = eq->nodeCentre (3);
    EXPECT_TRUE (std::isfinite (c.x) && std::isfinite (c.y));
    EXPECT_TRUE (eq->createComponentSnapshot (eq->getLocalBounds()).isValid());
    EXPECT_TRUE (std::isfinite (eq->magnitudeAt (1000.0f)));
}

TEST_F (LaneEditor, BottomRowShowsTheSelectedBandsControlsLeftToRight)
{
    using Rect = juce::Rectangle<int>;
    const struct
    {
        const char* what;
        int bandNumber;
        float type, slope;
        bool gain, q;
    } cases[] = {
        {"bell", 3, 0.0f, 1.0f, true, true},
        {"notch", 3, 1.0f, 1.0f, false, true},
        {"low shelf", 1, 3.0f, 1.0f, true, true},
        {"low cut", 1, 2.0f, 1.0f, false, true},
        {"6 dB/oct high cut", 8, 4.0f, 0.0f, false, false},
        {"brickwall high cut", 8, 4.0f, 9.0f, false, false},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        set (of (c.bandNumber, pidx::BAND_TYPE), c.type);
        set (of (c.bandNumber, pidx::BAND_SLOPE), c.slope);
        settle();
        eq->selectBand (c.bandNumber - 1);

        // One row 34 pixels above the lower edge: the slope dropdown first for a cut, then
        // frequency, gain and Q at their own widths, 16 pixels apart.
        const int y = eq->getHeight() - 34;
        // The case table gives 2 and 4 as the low-cut and high-cut type values.
        const bool cut = c.type == 2.0f || c.type == 4.0f;
        auto& slope = eq->getSlopeDropdown();
        EXPECT_EQ (slope.isVisible(), cut);
        if (cut)
            EXPECT_EQ (slope.getBounds(), Rect (6, y, 78, 20));
        EXPECT_FALSE (eq->getTypeDropdown().isVisible());

        // For a cut, the sliders start after the slope dropdown: 6 + 78 + 16 = 100.
        int x = cut ? 100 : 6;
        const std::pair<TextParamSlider*, bool> row[] = {
            {&eq->getFrequencySlider(), true}, {&eq->getGainSlider(), c.gain}, {&eq->getQSlider(), c.q}};
        for (const auto& [slider, shown] : row)
        {
            EXPECT_EQ (slider->isVisible(), shown) << x;
            if (!shown)
                continue;
            // Each visible slider takes its ideal width, and the next one starts 16 pixels after
            // it.
            EXPECT_EQ (slider->getBounds(), Rect (x, y, slider->get_ideal_width(), 20));
            x += slider->get_ideal_width() + 16;
        }
    }
}
