/*
 * Checks `HelpButtonComponent` and its panel: the box, text slices and button bounds of a 541 by
 * 293 panel with and without an update notice, and the box width within its limits. Further tests
 * cover the version caption and the dot, opening and closing by clicks, and which addresses get
 * opened. `RecordingOpener` swaps `LinkLauncher`'s opener for one that only records the addresses,
 * and restores the previous opener when it goes.
 */
#include "EditorTestSupport.h"
#include "support/MessagePump.h"
#include "ui/editor/HelpButtonComponent.h"

#include <gtest/gtest.h>

namespace
{
using Rect = juce::Rectangle<int>;

/** Records what would have been opened in a web browser. */
struct RecordingOpener
{
    juce::StringArray opened;
    // Kept so the destructor can put the earlier opener back for later tests.
    LinkLauncher::Opener previous;

    RecordingOpener()
    {
        previous = LinkLauncher::setOpener (
            [this] (const juce::URL& url)
            {
                // The address is recorded and reported as opened, so no browser starts.
                opened.add (url.toString (true));
                return true;
            });
    }
    ~RecordingOpener() { LinkLauncher::setOpener (previous); }
};

const HelpButtonComponent::Links kLinks{"https://example.invalid/manuals", "https://example.invalid/product"};
} // namespace

TEST (HelpPanel, BoxSlicesAndButtonsOfA541By293Panel)
{
    HelpButtonComponent help (kLinks);
    auto& panel = help.getPanel();
    panel.setSize (541, 293);

    auto s = panel.computeSlices();
    // The 400 by 260 box is centred with the halves rounded down: (541-400)/2 = 70 and (293-260)/2
    // = 16. The slices sit 24 in from the box's sides, which leaves 352 wide.
    EXPECT_EQ (panel.getBoxBounds(), Rect (70, 16, 400, 260));
    EXPECT_EQ (s.title, Rect (94, 27, 352, 18));
    EXPECT_EQ (s.separator, Rect (180, 50, 180, 1));
    EXPECT_EQ (s.description, Rect (94, 60, 352, 30));
    EXPECT_EQ (s.legend.getY(), 99); // rows at 99, 119 and 139
    EXPECT_EQ (s.tip, Rect (94, 165, 352, 14));
    EXPECT_EQ (s.credit, Rect (94, 253, 352, 12));
    EXPECT_EQ (panel.getManualButton().getBounds(), Rect (175, 190, 190, 24));
    EXPECT_FALSE (panel.getUpdateButton().isVisible());

    // With the notice, the box grows to 290 tall and sits at (293-290)/2 = 1. The update button
    // takes the manual button's old offset of 174, the manual button moves 30 lower, and the
    // credit moves from 253 to 268.
    help.setUpdateVersion ("1.2.0");
    EXPECT_EQ (panel.getBoxBounds(), Rect (70, 1, 400, 290));
    EXPECT_EQ (panel.getUpdateButton().getBounds(), Rect (175, 175, 190, 24));
    EXPECT_EQ (panel.getManualButton().getBounds(), Rect (175, 205, 190, 24));
    EXPECT_EQ (panel.computeSlices().credit.getY(), 268);
}

TEST (HelpPanel, BoxWidthFollowsThePanelWithinItsLimits)
{
    struct Case
    {
        int panelWidth, boxX, boxWidth;
    };
    // At 250 wide the box keeps its 260 minimum and starts at (250-260)/2 = -5. At 350 it is the
    // panel width less 32. At 1000 it is capped at 400, centred at 300.
    for (const auto& c : {Case{250, -5, 260}, Case{350, 16, 318}, Case{1000, 300, 400}})
    {
        HelpButtonComponent help (kLinks);
        help.getPanel().setSize (c.panelWidth, 300);
        EXPECT_EQ (help.getPanel().getBoxBounds().getX(), c.boxX) << c.panelWidth;
        EXPECT_EQ (help.getPanel().getBoxBounds().getWidth(), c.boxWidth) << c.panelWidth;
    }
}

TEST (HelpButton, UpdateNoticeShowsTheVersionAndTheDot)
{
    HelpButtonComponent help (kLinks);
    help.setSize (16, 16);
    help.getPanel().setSize (541, 293);
    // The 16 by 16 button is snapshotted and pixel (3, 3) is read, where the update dot is
    // expected.
    const auto dotPixel = [&]
    { return help.createComponentSnapshot (help.getLocalBounds()).getPixelAt (3, 3); };
    const auto green = juce::Colour (0xff66ff44);

    EXPECT_NE (dotPixel(), green);
    help.setUpdateVersion ("1.2.0");
    EXPECT_TRUE (help.isUpdateAvailable());
    EXPECT_EQ (help.getPanel().getUpdateButton().getButtonText(), "Update available: v1.2.0");
    EXPECT_TRUE (help.getPanel().getUpdateButton().isVisible());
    EXPECT_EQ (dotPixel(), green);

    // An empty version removes the notice, and the manual button returns to 174 below the box top,
    // where it sat before.
    help.setUpdateVersion ({});
    EXPECT_FALSE (help.isUpdateAvailable());
    EXPECT_FALSE (help.getPanel().getUpdateButton().isVisible());
    EXPECT_EQ (help.getPanel().getManualButton().getY(), help.getPanel().getBoxBounds().getY() + 174);
}

TEST (HelpButton, ClicksOpenAndCloseThePanel)
{
    juce::Component editor;
    editor.setSize (600, 400);
    HelpButtonComponent help (kLinks);
    editor.addAndMakeVisible (help);
    // The panel is added hidden, so only the help button's clicks show it.
    editor.addChildComponent (help.getPanel());
    help.setBounds (10, 10, 16, 16);
    help.getPanel().setBounds (0, 30, 541, 293);

    click (help);
    EXPECT_TRUE (help.isPanelOpen());
    EXPECT_TRUE (help.getPanel().isVisible());
    click (help);
    EXPECT_FALSE (help.getPanel().isVisible());

    click (help);
    click (help.getPanel()); // a click on the dark area closes it too
    EXPECT_FALSE (help.isPanelOpen());
    EXPECT_FALSE (help.getPanel().isVisible());
}

TEST (HelpPanel, ButtonsOpenTheirPagesOnlyWithAUsableAddress)
{
    RecordingOpener opener;
    {
        HelpButtonComponent help (kLinks);
        help.setUpdateVersion ("1.2.0");
        help.getPanel().getManualButton().triggerClick();
        help.getPanel().getUpdateButton().triggerClick();
        // Messages are pumped before checking, so openings delivered as messages are recorded too.
        pumpMessages (50);
        EXPECT_EQ (opener.opened, juce::StringArray (kLinks.manualsPage, kLinks.productPage));
    }

    opener.opened.clear();
    // With no manual address and a plain http product address, both buttons are disabled, and a
    // click on the disabled manual button opens nothing.
    HelpButtonComponent unset (HelpButtonComponent::Links{{}, "http://example.invalid/product"});
    unset.setUpdateVersion ("1.2.0");
    EXPECT_FALSE (unset.getPanel().getManualButton().isEnabled());
    EXPECT_FALSE (unset.getPanel().getUpdateButton().isEnabled());
    unset.getPanel().getManualButton().triggerClick();
    pumpMessages (50);
    EXPECT_TRUE (opener.opened.isEmpty());
}

TEST (LinkLauncher, OpensOnlyHttpsAddressesWithAHost)
{
    RecordingOpener opener;
    // The rejected addresses are an empty string, plain http, a file scheme, https without a host,
    // a host with a space and a non-web scheme.
    for (const auto* bad : {"", "http://example.invalid", "file:///etc/passwd", "https://",
                            "https:// x.invalid", "javascript:alert(1)"})
        EXPECT_FALSE (LinkLauncher::open (bad)) << bad;
    EXPECT_TRUE (opener.opened.isEmpty());

    EXPECT_TRUE (LinkLauncher::open ("https://example.invalid/a"));
    EXPECT_EQ (opener.opened, juce::StringArray ("https://example.invalid/a"));
}
