/*
 * Draws the preset screens' panels, buttons, labels, text fields and tag toggles in one shared
 * style. The unnamed-namespace helpers make translucent whites and draw centred button text.
 * PresetLooks paints the rounded panel and button box that the look-and-feels share. Each
 * look-and-feel class then passes its own fill greys, text alphas and font scale, with fonts from
 * Typefaces::monoFont sized as a fraction of the button height. Each drawButtonText asks
 * getTextButtonFont for its font, so the two methods agree. TagToggleButton paints itself without
 * a look-and-feel and takes its outline alphas and off-text colour from the Style its subclass
 * passes.
 */
#include "ui/presets/PresetLooks.h"

#include "ui/theme/Typefaces.h"

namespace
{
// Alpha is a byte from 0 to 255: the cast picks withAlpha's byte overload instead of the float one
// that expects 0 to 1, so 0x33 gives about 20% opacity.
juce::Colour white (int alpha)
{
    return juce::Colours::white.withAlpha ((juce::uint8)alpha);
}

/** Whether the button or one of its parents is disabled. */
bool disabled (const juce::Component& c)
{
    return !c.isEnabled();
}

// The text fills the button's whole local bounds; the final true lets drawText shorten text that
// does not fit with an ellipsis instead of clipping it.
void drawCentredText (juce::Graphics& g, juce::Button& button, juce::Font font, juce::Colour colour)
{
    g.setFont (font);
    g.setColour (colour);
    g.drawText (button.getButtonText(), button.getLocalBounds(), juce::Justification::centred, true);
}
} // namespace

void PresetLooks::paintPanel (juce::Graphics& g, juce::Rectangle<int> bounds, float corner, juce::Colour fill,
                              juce::Colour outline)
{
    // A stroke straddles its path, so the outline is drawn half a pixel in from the edge; on the
    // bounds themselves half of the 1-pixel line would fall outside and be clipped.
    const auto r = bounds.toFloat();
    g.setColour (fill);
    g.fillRoundedRectangle (r, corner);
    g.setColour (outline);
    g.drawRoundedRectangle (r.reduced (0.5f), corner, 1.0f);
}

void PresetLooks::paintButtonBox (juce::Graphics& g, juce::Button& button, juce::Colour fill)
{
    // Fill and outline share the half-pixel-inset rectangle, so the fill never shows past the
    // outline.
    const auto r = button.getLocalBounds().toFloat().reduced (0.5f);
    g.setColour (fill);
    g.fillRoundedRectangle (r, 4.0f);
    g.setColour (white (0x33));
    g.drawRoundedRectangle (r, 4.0f, 1.0f);
}

//==============================================================================
juce::Font PresetHeaderLookAndFeel::getTextButtonFont (juce::TextButton&, int buttonHeight)
{
    // The header's text is larger than the other looks' (0.7 of the height): a 30-pixel button
    // gets a 21-pixel font.
    return Typefaces::monoFont (0.7f * (float)buttonHeight);
}

void PresetHeaderLookAndFeel::drawButtonText (juce::Graphics& g, juce::TextButton& button, bool highlighted,
                                              bool down)
{
    // The font comes through getTextButtonFont, so a change to its scale also changes what is
    // drawn here.
    drawCentredText (g, button, getTextButtonFont (button, button.getHeight()),
                     disabled (button) ? white (0x80) : juce::Colours::white);
    if (highlighted || down)
    {
        // The underline sits 2 pixels above the bottom and spans the middle 80% of the width: on a
        // 100 by 30 button it runs from (10, 28) to (90, 28).
        const float w = (float)button.getWidth(), y = (float)button.getHeight() - 2.0f;
        g.setColour (white (0xcc));
        g.drawLine (0.1f * w, y, 0.9f * w, y, 1.5f);
    }
}

//==============================================================================
juce::Font PresetBrowserLookAndFeel::getTextButtonFont (juce::TextButton&, int buttonHeight)
{
    // Half the button height, so a 28-pixel button gets a 14-pixel font.
    return Typefaces::monoFont (0.5f * (float)buttonHeight);
}

void PresetBrowserLookAndFeel::drawButtonBackground (juce::Graphics& g, juce::Button& button,
                                                     const juce::Colour&, bool highlighted, bool down)
{
    // The colour JUCE passes in is ignored; the fill depends only on the state, with down taking
    // precedence over highlighted, and the held grey is the lightest of the three.
    PresetLooks::paintButtonBox (g, button,
                                 juce::Colour (down          ? 0xff545454
                                               : highlighted ? 0xff444444
                                                             : 0xff323232));
}

void PresetBrowserLookAndFeel::drawButtonText (juce::Graphics& g, juce::TextButton& button, bool highlighted,
                                               bool)
{
    // Disabled takes precedence over hovered; an enabled button not under the mouse shows its text
    // slightly dimmed.
    const auto colour = disabled (button) ? white (0x66) : highlighted ? juce::Colours::white : white (0xcc);
    drawCentredText (g, button, getTextButtonFont (button, button.getHeight()), colour);
}

void PresetBrowserLookAndFeel::drawLabel (juce::Graphics& g, juce::Label& label)
{
    // The background is filled even while editing, but the text is then left to the label's own
    // editor; drawing it here as well would show it twice.
    g.fillAll (label.findColour (juce::Label::backgroundColourId));
    if (label.isBeingEdited())
        return;
    g.setColour (label.findColour (juce::Label::textColourId));
    // The label keeps its own font height; only the face is replaced with the monospaced one.
    g.setFont (Typefaces::monoFont (label.getFont().getHeight()));
    // The text is kept 4 pixels in from each side edge.
    g.drawText (label.getText(), juce::Rectangle<int> (4, 0, label.getWidth() - 8, label.getHeight()),
                label.getJustificationType(), true);
}

//==============================================================================
SavePresetModalLookAndFeel::SavePresetModalLookAndFeel()
{
    // These colours are set on the look-and-feel, so every TextEditor that uses it picks them up
    // unless the editor sets its own.
    setColour (juce::TextEditor::textColourId, juce::Colours::white);
    setColour (juce::TextEditor::backgroundColourId, juce::Colour (0xff2d2d2d));
    setColour (juce::TextEditor::highlightColourId, juce::Colour (0xff5082b4).withAlpha (0.6f));
    setColour (juce::TextEditor::highlightedTextColourId, juce::Colours::white);
    setColour (juce::CaretComponent::caretColourId, juce::Colours::white);
}

juce::Font SavePresetModalLookAndFeel::getTextButtonFont (juce::TextButton&, int buttonHeight)
{
    // Same scale as the browser's buttons: 0.5 of the button height.
    return Typefaces::monoFont (0.5f * (float)buttonHeight);
}

void SavePresetModalLookAndFeel::drawButtonBackground (juce::Graphics& g, juce::Button& button,
                                                       const juce::Colour&, bool highlighted, bool down)
{
    // As in the browser, the passed-in colour is ignored and down takes precedence over
    // highlighted; these greys are a little lighter than the browser's.
    PresetLooks::paintButtonBox (g, button,
                                 juce::Colour (down          ? 0xff5c5c5c
                                               : highlighted ? 0xff4d4d4d
                                                             : 0xff3c3c3c));
}

void SavePresetModalLookAndFeel::drawButtonText (juce::Graphics& g, juce::TextButton& button,
                                                 bool highlighted, bool)
{
    // Disabled takes precedence; otherwise hovering raises the text from 80% to full opacity.
    const auto colour =
        disabled (button) ? white (0x66) : juce::Colours::white.withAlpha (highlighted ? 1.0f : 0.8f);
    drawCentredText (g, button, getTextButtonFont (button, button.getHeight()), colour);
}

void SavePresetModalLookAndFeel::fillTextEditorBackground (juce::Graphics& g, int width, int height,
                                                           juce::TextEditor&)
{
    // The same grey as the backgroundColourId set in the constructor, drawn with 4-pixel corners
    // to match the button boxes.
    g.setColour (juce::Colour (0xff2d2d2d));
    g.fillRoundedRectangle (0.0f, 0.0f, (float)width, (float)height, 4.0f);
}

void SavePresetModalLookAndFeel::drawTextEditorOutline (juce::Graphics& g, int width, int height,
                                                        juce::TextEditor& editor)
{
    // Passing true also counts focus held by the editor's child components, so the outline
    // brightens while any part of the field has focus.
    g.setColour (white (editor.hasKeyboardFocus (true) ? 0x66 : 0x33));
    // Half-pixel inset and 1 pixel smaller in each dimension, so the 1-pixel stroke lies wholly
    // inside the editor.
    g.drawRoundedRectangle (0.5f, 0.5f, (float)width - 1.0f, (float)height - 1.0f, 4.0f, 1.0f);
}

void SavePresetModalLookAndFeel::drawToggleButton (juce::Graphics& g, juce::ToggleButton& button,
                                                   bool highlighted, bool down)
{
    const float h = (float)button.getHeight();
    // A square 0.7 of the height, centred vertically (0.15 above and below) and 2 pixels from the
    // left: at h = 20 it sits at (2, 3) and is 14 pixels wide.
    const juce::Rectangle<float> box (2.0f, 0.15f * h, 0.7f * h, 0.7f * h);
    g.setColour (juce::Colour (0xff2d2d2d));
    g.fillRoundedRectangle (box, 3.0f);
    g.setColour (white (0x33));
    g.drawRoundedRectangle (box, 3.0f, 1.0f);

    if (button.getToggleState())
    {
        g.setColour (juce::Colours::white);
        // The tick runs from a at mid-height down to b and up to c, all offset by the box's
        // 2-pixel left edge: at h = 20 that is (5.5, 10), (9, 13.5) and (12.5, 6.5).
        const juce::Point<float> a (2.0f + 0.175f * h, 0.5f * h), b (2.0f + 0.35f * h, 0.675f * h),
            c (2.0f + 0.525f * h, 0.325f * h);
        g.drawLine ({a, b}, 2.0f);
        g.drawLine ({b, c}, 2.0f);
    }

    // Held is dimmest, hovered is full and idle is in between; the alpha replaces the one in the
    // button's textColourId.
    const float alpha = down ? 0.6f : highlighted ? 1.0f : 0.8f;
    g.setColour (button.findColour (juce::ToggleButton::textColourId).withAlpha (alpha));
    // The font follows the height but stops at 12: a 20-pixel switch gets 12, a 16-pixel one gets
    // 9.6.
    g.setFont (Typefaces::monoFont (juce::jmin (0.6f * h, 12.0f)));
    // The text starts 8 pixels past the box's width: at h = 20 that is x = 22. jmax keeps the text
    // width at zero or more on very narrow switches.
    const int x = (int)(0.7f * h) + 8;
    g.drawText (button.getButtonText(),
                juce::Rectangle<int> (x, 0, juce::jmax (button.getWidth() - x, 0), (int)h),
                juce::Justification::centredLeft, true);
}

//==============================================================================
TagToggleButton::TagToggleButton (const juce::String& word, Style styleToUse)
    : juce::TextButton (word), style (styleToUse)
{
    // TextButton toggles its state on each click only with this set; paintButton then draws from
    // getToggleState.
    setClickingTogglesState (true);
    setMouseCursor (juce::MouseCursor::PointingHandCursor);
}

void TagToggleButton::paintButton (juce::Graphics& g, bool highlighted, bool down)
{
    const bool on = getToggleState();
    // Hover and press brighten whichever base colour is current, with press brightening more.
    auto colour = juce::Colour (on ? 0xff5082b4 : 0xff323232);
    if (down)
        colour = colour.brighter (0.2f);
    else if (highlighted)
        colour = colour.brighter (0.1f);

    // The box is inset 1 pixel on every side so its 1-pixel outline is not clipped.
    const juce::Rectangle<float> r (1.0f, 1.0f, (float)getWidth() - 2.0f, (float)getHeight() - 2.0f);
    g.setColour (colour);
    g.fillRoundedRectangle (r, 3.0f);
    g.setColour (white (on ? style.outlineOn : style.outlineOff));
    g.drawRoundedRectangle (r, 3.0f, 1.0f);

    g.setFont (Typefaces::monoFont (10.0f));
    // On tags always have white text; only off tags use the style's text colour.
    g.setColour (on ? juce::Colours::white : style.textOff);
    g.drawText (getButtonText(), getLocalBounds(), juce::Justification::centred, true);
}

// The braces fill Style in field order: outline alpha when on, outline alpha when off, then the
// off-text colour.
FilterTagButton::FilterTagButton (const juce::String& word)
    : TagToggleButton (word, {0x4c, 0x26, juce::Colour (0xb2ffffff)})
{
}

// Differs from FilterTagButton only in the on-outline alpha, 0x4d against 0x4c.
TagButton::TagButton (const juce::String& word)
    : TagToggleButton (word, {0x4d, 0x26, juce::Colour (0xb2ffffff)})
{
}
