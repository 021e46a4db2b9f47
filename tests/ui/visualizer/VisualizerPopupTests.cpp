/*
 * Tests the visualizer's popups and sidechain controls over a VisualizerSource at 48 kHz: the
 * amplitude range choices and their marks, the settings popup's closing rules, the sidechain
 * button's colours, the lane dot beside the master text, and the timers after shutdown. Mouse
 * input goes through MouseDriver, and drawing is checked on component snapshots.
 */
#include "VisualizerTestSupport.h"

#include "../ControlTestSupport.h"
#include "ui/controls/TextParamSlider.h"
#include "ui/theme/Typefaces.h"
#include "ui/visualizer/AmpRangePopup.h"
#include "ui/visualizer/LaneColours.h"
#include "ui/visualizer/SidechainSettings.h"
#include "ui/visualizer/VisualizerSettingsPopup.h"

#include <gtest/gtest.h>

namespace
{
struct PopupFixture : ::testing::Test
{
    VisualizerSource source{48000.0};
};
} // namespace

TEST_F (PopupFixture, AmpRangeMarksTheCurrentScopeAndAChoiceSetsItAndCloses)
{
    AmpRangePopup popup (&source.sm);
    popup.setBounds (0, 0, AmpRangePopup::kWidth, AmpRangePopup::kHeight);
    int closed = 0;
    popup.onClose = [&] { ++closed; };

    source.sm.set_parameter_value (pidx::TD_AMPLITUDE_SCOPE, 3.0f);
    popup.setVisible (true);
    for (int k = 0; k < 6; ++k)
        EXPECT_EQ (popup.getOption (k).isSelected(), k == 3) << k;
    EXPECT_EQ (popup.getOption (3).getLabel(), "32 dB");
    EXPECT_EQ (popup.getOption (2).getBounds(), juce::Rectangle<int> (6, 68, 58, 22));

    MouseDriver option{popup.getOption (0)};
    // Choosing option 0 sets scope 0, hides the popup, calls onClose once and moves the mark.
    option.press ({10, 10});
    EXPECT_FLOAT_EQ (valueOf (source.sm, pidx::TD_AMPLITUDE_SCOPE), 0.0f);
    EXPECT_FALSE (popup.isVisible());
    EXPECT_EQ (closed, 1);
    EXPECT_TRUE (popup.getOption (0).isSelected());
    EXPECT_FALSE (popup.getOption (3).isSelected());
}

TEST_F (PopupFixture, TheFixedRangeFollowsAChosenSpanAtTheNextReRead)
{
    auto v = source.make();
    v->getAmpRangePopup()->setVisible (true);
    MouseDriver option{v->getAmpRangePopup()->getOption (0)};
    option.press ({10, 10});
    // Fifteen frames give the visualizer the re-read the test name refers to; scope 0 then has the
    // −6.5625 dB bottom that fixedRange gives it.
    for (int i = 0; i < 15; ++i)
        v->pumpFrame();
    EXPECT_FLOAT_EQ (v->getDisplayedRange().bottom, -6.5625f);
}

TEST_F (PopupFixture, ASelectedOptionLooksSelectedEvenWhenHovered)
{
    AmpRangePopup popup (&source.sm);
    popup.setBounds (0, 0, AmpRangePopup::kWidth, AmpRangePopup::kHeight);
    popup.setVisible (true);
    auto& option = popup.getOption (5);
    // With the scope at its default, option 5 is the selected one.
    ASSERT_TRUE (option.isSelected());
    auto plain = option.createComponentSnapshot (option.getLocalBounds());
    MouseDriver{option}.enter ({5, 5});
    ASSERT_TRUE (option.isHovered());
    auto hovered = option.createComponentSnapshot (option.getLocalBounds());
    // Every pixel must match: hovering a selected option changes nothing drawn.
    for (int x = 0; x < option.getWidth(); ++x)
        for (int y = 0; y < option.getHeight(); ++y)
            ASSERT_EQ (plain.getPixelAt (x, y), hovered.getPixelAt (x, y));
}

TEST_F (PopupFixture, TheSettingsPopupClosesOnItsBackgroundAndItsCrossButNotOnARow)
{
    VisualizerSettingsPopup popup (&source.sm);
    popup.setBounds (0, 0, 130, 89);
    popup.setVisible (true);
    int closed = 0;
    popup.onClose = [&] { ++closed; };
    EXPECT_EQ (popup.getZoomRow().getBounds(), juce::Rectangle<int> (8, 66, 114, 17));
    EXPECT_EQ (popup.getCloseButton().getBounds(), juce::Rectangle<int> (112, 4, 14, 14));

    // A click on a row goes to the row only (the zoom row toggles).
    MouseDriver row{popup.getZoomRow()};
    // The zoom parameter ends at 1 after one click, while the popup stays open.
    row.click ({20, 8});
    EXPECT_TRUE (popup.isVisible());
    EXPECT_FLOAT_EQ (valueOf (source.sm, pidx::TD_ADAPTIVE_ZOOM), 1.0f);

    MouseDriver{popup}.press ({60, 43}); // between two rows
    EXPECT_FALSE (popup.isVisible());
    EXPECT_EQ (closed, 1);
    EXPECT_FALSE (popup.hitTest (60, 43)); // hidden, it lets clicks through

    popup.setVisible (true);
    MouseDriver{popup.getCloseButton()}.press ({7, 7});
    EXPECT_FALSE (popup.isVisible());
    EXPECT_EQ (closed, 2);
}

TEST_F (PopupFixture, TheSidechainColourFollowsMasterLaneAndDucking)
{
    SCButton button (&source.sm, source.view());
    button.setSize (24, 24);
    // Off, the text is white at alpha 0xb2; hovering raises it to 0xe6.
    EXPECT_EQ (button.textColour(), juce::Colours::white.withAlpha ((juce::uint8)0xb2)); // Off
    MouseDriver{button}.enter ({5, 5});
    EXPECT_EQ (button.textColour(), juce::Colours::white.withAlpha ((juce::uint8)0xe6));
    MouseDriver{button}.exit ({50, 50});

    source.sm.set_parameter_value (pidx::GLOBAL_SC_MASTER, 1.0f);
    // With a master lane set, the text is green at alpha 230; a gain of 0 turns it gold, while a
    // NaN gain or a processor being destroyed keeps it green.
    EXPECT_EQ (button.textColour(), juce::Colour (0xff66ff44).withAlpha ((juce::uint8)230));
    source.sidechainGain = 0.0f;
    EXPECT_EQ (button.textColour(), juce::Colour (0xffffd700).withAlpha ((juce::uint8)230));
    source.sidechainGain = std::numeric_limits<float>::quiet_NaN();
    EXPECT_EQ (button.textColour(), juce::Colour (0xff66ff44).withAlpha ((juce::uint8)230));
    source.sidechainGain = 0.0f;
    source.destroyed = true; // a processor being destroyed reads as no ducking
    EXPECT_EQ (button.textColour(), juce::Colour (0xff66ff44).withAlpha ((juce::uint8)230));
}

TEST_F (PopupFixture, TheSidechainDotSitsRightOfTheCentredMasterText)
{
    SidechainSettingsPopup popup (&source.sm, source.view());
    popup.setBounds (0, 0, 180, 95);
    EXPECT_TRUE (popup.dotBounds().isEmpty()); // Off: no dot
    EXPECT_EQ (popup.getMasterRow().getBounds(), juce::Rectangle<int> (1, 24, 164, 17));

    source.sm.set_parameter_value (pidx::GLOBAL_SC_MASTER, 2.0f);
    // The master text is measured in the mono font at 0.7 of the 17-pixel row height.
    const auto tw = Typefaces::monoFont (0.7f * 17.0f).getStringWidthFloat ("SC Master: Lane 2");
    const auto dot = popup.dotBounds();
    // Row x 1 plus half the 164-pixel row, plus a 4-pixel gap, plus half the text width puts the
    // dot just right of the centred text; its diameter is 0.525 × 17 = 8.925.
    EXPECT_FLOAT_EQ (dot.getX(), 1.0f + 82.0f + 4.0f + tw / 2.0f);
    EXPECT_FLOAT_EQ (dot.getY(), 24.0f + 8.0f - 0.2625f * 17.0f);
    EXPECT_FLOAT_EQ (dot.getWidth(), 0.525f * 17.0f);

    popup.setVisible (true);
    const auto image = popup.createComponentSnapshot (popup.getLocalBounds());
    // Lane 2 is drawn in kLaneColours[1], the lane number less one.
    EXPECT_EQ (image.getPixelAt ((int)dot.getCentreX(), (int)dot.getCentreY()), kLaneColours[1]);
}

TEST_F (PopupFixture, AfterShutdownNeitherSidechainTimerPolls)
{
    auto v = source.make();
    // A master lane is set, so the sidechain controls have something to poll before shutdown stops
    // them.
    source.sm.set_parameter_value (pidx::GLOBAL_SC_MASTER, 1.0f);
    v->shutdown();
    EXPECT_TRUE (v->getSCButton()->isStopped());
    EXPECT_TRUE (v->getSidechainPopup()->isStopped());
    EXPECT_FALSE (v->getSCButton()->isTimerRunning());
}
