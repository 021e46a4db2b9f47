/*
 * Builds, lays out and paints the help overlay. resized centres the box in boxBounds and places
 * its one or two buttons; computeSlices stacks the text rows down that box and paint draws them,
 * so resized must have run before anything but the dim backdrop shows. setUpdateVersion shows or
 * hides the update button and re-runs the layout, because the box height and the button rows
 * depend on it.
 */
#include "ui/editor/HelpButtonComponent.h"

#include "ui/theme/Typefaces.h"

#include <cmath>

namespace
{
constexpr int kButtonWidth = 190, kButtonHeight = 24;
constexpr int kMinPanelWidth = 292, kMaxBoxWidth = 400;
constexpr int kBoxHeight = 260, kBoxHeightWithNotice = 290;
// Offsets from the box's top: the rows are 30 px apart, a 24 px button and a 6 px gap.
constexpr int kFirstButtonY = 174, kSecondButtonY = 204;

// Indexed by lane 0 to 2 together with kLaneTexts; paintLegend draws three rows from both.
const juce::Colour kLaneColours[] = {juce::Colour (0xff66ff44), juce::Colour (0xff2d8a4e),
                                     juce::Colour (0xffd8d8d8)};
const char* const kLaneTexts[] = {"hard transients", "soft transients", "everything else"};

/** Opens `address` on click when it can be opened; otherwise the button stays disabled. */
void bindLink (juce::TextButton& button, const juce::String& address)
{
    // A disabled button does not fire its onClick, and LinkLauncher::open checks the address again
    // anyway.
    const bool usable = LinkLauncher::isUsable (address);
    button.setEnabled (usable);
    button.setMouseCursor (usable ? juce::MouseCursor::PointingHandCursor : juce::MouseCursor::NormalCursor);
    button.onClick = [address] { LinkLauncher::open (address); };
}
} // namespace

HelpButtonComponent::HelpPanel::HelpPanel (const Links& links)
{
    // Both buttons draw with the panel's own look-and-feel; the destructor detaches them again.
    for (auto* button : {&updateButton, &manualButton})
        button->setLookAndFeel (&lookAndFeel);

    manualButton.setColour (juce::TextButton::buttonColourId, juce::Colour (0xff323232));
    manualButton.setColour (juce::TextButton::textColourOffId, juce::Colours::white);
    bindLink (manualButton, links.manualsPage);
    addAndMakeVisible (manualButton);

    updateButton.setColour (juce::TextButton::buttonColourId, juce::Colour (0x4066ff44));
    updateButton.setColour (juce::TextButton::textColourOffId, juce::Colour (0xff66ff44));
    bindLink (updateButton, links.productPage);
    // Added hidden; only a non-empty version makes it visible.
    addChildComponent (updateButton);

    setVisible (false);
}

HelpButtonComponent::HelpPanel::~HelpPanel()
{
    for (auto* button : {&updateButton, &manualButton})
        button->setLookAndFeel (nullptr);
}

void HelpButtonComponent::HelpPanel::setUpdateVersion (const juce::String& version)
{
    const auto text = "Update available: v" + version;
    if (updateButton.getButtonText() != text)
        updateButton.setButtonText (text);
    updateButton.setVisible (version.isNotEmpty());
    // Laid out again at once: the box grows from 260 to 290 px and the manual button moves down a
    // row while the notice shows.
    resized();
    repaint();
}

juce::String HelpButtonComponent::HelpPanel::creditLine()
{
    return juce::CharPointer_UTF8 ("Halvorn \xc2\xb7 DejaVu fonts by Bitstream & DejaVu authors");
}

void HelpButtonComponent::HelpPanel::resized()
{
    const int w = getWidth(), h = getHeight();
    // The box keeps 16 px each side, up to 400 px: a 600 px panel gives 400 and a 300 px one gives
    // 268. Under 292 px the box stays 260 wide and overhangs the panel, e.g. x = -30 at a width of
    // 200.
    const int boxW = std::min (std::max (w, kMinPanelWidth) - 32, kMaxBoxWidth);
    const int boxH = updateButton.isVisible() ? kBoxHeightWithNotice : kBoxHeight;
    boxBounds = {(w - boxW) / 2, (h - boxH) / 2, boxW, boxH};

    const int x = boxBounds.getX() + (boxW - kButtonWidth) / 2;
    if (updateButton.isVisible())
    {
        updateButton.setBounds (x, boxBounds.getY() + kFirstButtonY, kButtonWidth, kButtonHeight);
        manualButton.setBounds (x, boxBounds.getY() + kSecondButtonY, kButtonWidth, kButtonHeight);
    }
    else
    {
        manualButton.setBounds (x, boxBounds.getY() + kFirstButtonY, kButtonWidth, kButtonHeight);
    }
}

HelpButtonComponent::HelpPanel::Slices HelpButtonComponent::HelpPanel::computeSlices() const
{
    const auto& b = boxBounds;
    juce::Rectangle<int> content (b.getX() + 24, b.getY() + 11, std::max (b.getWidth() - 48, 0),
                                  std::max (b.getHeight() - 22, 0));
    Slices s;
    // The rows add up to the content height exactly: 238 = 260 - 22 without the notice and 268 =
    // 290 - 22 with it, as the buttons slice grows from 74 to 104.
    s.title = content.removeFromTop (18);
    content.removeFromTop (5);
    s.separator = content.removeFromTop (1);
    s.separator =
        s.separator.withSizeKeepingCentre (std::min (s.separator.getWidth(), 180), s.separator.getHeight());
    content.removeFromTop (9);
    s.description = content.removeFromTop (30);
    content.removeFromTop (9);
    s.legend = content.removeFromTop (57);
    content.removeFromTop (9);
    s.tip = content.removeFromTop (14);
    s.buttons = content.removeFromTop (updateButton.isVisible() ? 104 : 74);
    s.credit = content.removeFromTop (12);
    return s;
}

void HelpButtonComponent::HelpPanel::paint (juce::Graphics& g)
{
    g.fillAll (juce::Colour (0xd1000000));
    // Nothing but the backdrop until resized has given the box a size.
    if (boxBounds.isEmpty())
        return;

    const auto box = boxBounds.toFloat();
    g.setColour (juce::Colour (0xf51e1e1e));
    g.fillRoundedRectangle (box, 8.0f);
    g.setColour (juce::Colour (0x33ffffff));
    g.drawRoundedRectangle (box.getX() + 0.5f, box.getY() + 0.5f, std::max (box.getWidth() - 1.0f, 0.0f),
                            std::max (box.getHeight() - 1.0f, 0.0f), 8.0f, 1.0f);

    const auto s = computeSlices();
    g.setColour (juce::Colours::white);
    g.setFont (Typefaces::monoFont (13.5f));
    g.drawText ("VORTELL  v" + juce::String (JucePlugin_VersionString), s.title, juce::Justification::centred,
                true);

    g.setColour (juce::Colour (0x2effffff));
    g.fillRect (s.separator);

    g.setColour (juce::Colour (0xd9ffffff));
    g.setFont (Typefaces::monoFont (11.0f));
    g.drawFittedText (
        "Split your signal by transient intensity and\nprocess each slice through its own FX chain.",
        s.description, juce::Justification::centred, 2);

    paintLegend (g, s.legend);

    g.setColour (juce::Colour (0xa6ffffff));
    g.setFont (Typefaces::monoFont (10.5f));
    g.drawText ("Dial in your lanes, then experiment with FX!", s.tip, juce::Justification::centred, true);

    g.setColour (juce::Colour (0x66ffffff));
    g.setFont (Typefaces::monoFont (9.0f));
    g.drawText (creditLine(), s.credit, juce::Justification::centred, true);
}

void HelpButtonComponent::HelpPanel::paintLegend (juce::Graphics& g, juce::Rectangle<int> area) const
{
    const auto font = Typefaces::monoFont (10.5f);
    int d = 0;
    for (const auto* text : kLaneTexts)
        d = std::max (d, (int)std::ceil (std::max (0.0f, font.getStringWidthFloat (text))));

    g.setFont (font);
    // The legend is a 7 px dot and gap (15 px), a 52 px label and d, centred in the area: with an
    // area 352 wide and d = 115, gx sits 85 px in.
    const int gx = area.getX() + (area.getWidth() - d - 67) / 2;
    for (int lane = 0; lane < 3; ++lane)
    {
        // Rows 20 px apart and 17 tall fill the 57 px legend slice exactly (2 * 20 + 17).
        const int y = area.getY() + lane * 20;
        g.setColour (kLaneColours[lane]);
        // The 7 px dot sits 5 px down, centred in the 17 px row.
        g.fillEllipse ((float)gx, (float)(y + 5), 7.0f, 7.0f);
        g.setColour (juce::Colour (0xf2ffffff));
        g.drawText ("LANE " + juce::String (lane + 1), gx + 15, y, 52, 17, juce::Justification::centredLeft,
                    true);
        g.setColour (juce::Colour (0x99ffffff));
        g.drawText (kLaneTexts[lane], gx + 67, y, d, 17, juce::Justification::centredLeft, true);
    }
}

void HelpButtonComponent::HelpPanel::mouseDown (const juce::MouseEvent&)
{
    // Presses on the buttons stay with them; any other press, inside the box or not, closes the
    // panel through onClose when it is set.
    if (onClose)
        onClose();
}
