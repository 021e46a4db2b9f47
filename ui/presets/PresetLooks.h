#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

/** The looks of the preset bar, the browser (and its tag filter popup) and the save dialog. All of
    their texts use the embedded monospaced typeface. */

namespace PresetLooks
{
/** A rounded panel: filled, then outlined 1 pixel inside its edge. */
void paintPanel (juce::Graphics& g, juce::Rectangle<int> bounds, float corner, juce::Colour fill,
                 juce::Colour outline);

/** A text button's rounded box (corner 4) in `fill` with a faint white outline. */
void paintButtonBox (juce::Graphics& g, juce::Button& button, juce::Colour fill);
} // namespace PresetLooks

/** The preset bar's text buttons: no background, white text, an underline while hovered or held. */
class PresetHeaderLookAndFeel : public juce::LookAndFeel_V4
{
public:
    juce::Font getTextButtonFont (juce::TextButton& button, int buttonHeight) override;
    void drawButtonBackground (juce::Graphics&, juce::Button&, const juce::Colour&, bool, bool) override {}
    void drawButtonText (juce::Graphics& g, juce::TextButton& button, bool highlighted, bool down) override;
};

/** The browser's and the tag filter's buttons: dark rounded boxes. */
class PresetBrowserLookAndFeel : public juce::LookAndFeel_V4
{
public:
    juce::Font getTextButtonFont (juce::TextButton& button, int buttonHeight) override;
    void drawButtonBackground (juce::Graphics& g, juce::Button& button, const juce::Colour& colour,
                               bool highlighted, bool down) override;
    void drawButtonText (juce::Graphics& g, juce::TextButton& button, bool highlighted, bool down) override;
    void drawLabel (juce::Graphics& g, juce::Label& label) override;
};

/** The save dialog's buttons, text fields and "Include Output EQ" switch. */
class SavePresetModalLookAndFeel : public juce::LookAndFeel_V4
{
public:
    SavePresetModalLookAndFeel();

    juce::Font getTextButtonFont (juce::TextButton& button, int buttonHeight) override;
    void drawButtonBackground (juce::Graphics& g, juce::Button& button, const juce::Colour& colour,
                               bool highlighted, bool down) override;
    void drawButtonText (juce::Graphics& g, juce::TextButton& button, bool highlighted, bool down) override;
    void fillTextEditorBackground (juce::Graphics& g, int width, int height,
                                   juce::TextEditor& editor) override;
    void drawTextEditorOutline (juce::Graphics& g, int width, int height, juce::TextEditor& editor) override;
    void drawToggleButton (juce::Graphics& g, juce::ToggleButton& button, bool highlighted,
                           bool down) override;
};

/** A tag word that toggles on each click: blue when on, dark grey when off. The tag filter's and
    the save dialog's tags differ only in their outline and text colours. */
class TagToggleButton : public juce::TextButton
{
public:
    /** The outline alphas (on, off) and the off-text colour of one of the two kinds. */
    struct Style
    {
        juce::uint8 outlineOn, outlineOff;
        juce::Colour textOff;
    };

    TagToggleButton (const juce::String& word, Style style);

    void paintButton (juce::Graphics& g, bool highlighted, bool down) override;

private:
    Style style;
};

/** A tag of the browser's filter popup. */
class FilterTagButton : public TagToggleButton
{
public:
    explicit FilterTagButton (const juce::String& word);
};

/** A tag of the save dialog. */
class TagButton : public TagToggleButton
{
public:
    explicit TagButton (const juce::String& word);
};
