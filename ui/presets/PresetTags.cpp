/*
 * Holds the fixed tag word list and lays tag buttons out in wrapping rows. vocabulary() wraps the
 * C array in a StringArray, and inVocabularyOrder filters and sorts by that list. flow turns a
 * list of words into one rectangle per word. TagArea is a Viewport whose inner content component
 * holds the buttons. It re-flows them in setButtons and in every resize, and sets the content to
 * the rows' total height so the vertical scroll bar appears only when the rows overflow.
 */
#include "ui/presets/PresetTags.h"

const char* const presetTagVocabulary[38] = {
    "Aggressive", "Subtle",     "Warm",      "Cold",    "Dark",       "Bright",       "Clean", "Dirty",
    "Glitchy",    "Smooth",     "Punchy",    "Thick",   "Airy",       "Lo-Fi",        "Crisp", "Crunchy",
    "Electronic", "Acoustic",   "Cinematic", "Ambient", "Industrial", "Experimental", "Drums", "Bass",
    "Synth",      "Vocal",      "Guitar",    "Keys",    "Percussion", "Full Mix",     "Lead",  "Pad",
    "FX",         "Transition", "Riser",     "Impact",  "Texture",    "Rhythmic"};

namespace PresetTags
{
const juce::StringArray& vocabulary()
{
    // A function-local static: built on the first call and shared by every later one, with
    // initialisation the language makes happen once.
    static const juce::StringArray words (presetTagVocabulary, 38);
    return words;
}

// The result follows vocabulary order and holds each word at most once, however often tags repeats
// it; matching is case-sensitive, since StringArray::contains ignores case only when asked.
juce::StringArray inVocabularyOrder (const juce::StringArray& tags)
{
    juce::StringArray ordered;
    for (const auto& word : vocabulary())
        if (tags.contains (word))
            ordered.add (word);
    return ordered;
}

std::vector<juce::Rectangle<int>> flow (const juce::StringArray& words, int width, const Flow& style)
{
    std::vector<juce::Rectangle<int>> bounds;
    int x = 0, y = 0;
    for (const auto& word : words)
    {
        const int w = style.width (word.length());
        // The x > 0 test places a word wider than the whole width alone on its own row instead of
        // wrapping before it forever. For example, at width 100 with widths 60 and 50 and gap 2,
        // the second word would end at 112, so it starts a new row at y = 20.
        if (x + w > width && x > 0)
        {
            x = 0;
            y += style.rowStep;
        }
        bounds.emplace_back (x, y, w, style.height);
        x += w + style.gap;
    }
    return bounds;
}
} // namespace PresetTags

TagArea::TagArea (PresetTags::Flow styleToUse) : style (std::move (styleToUse))
{
    // false: the viewport does not delete the content, which is a member of this class.
    setViewedComponent (&content, false);
    // A vertical scroll bar shown only when needed, no horizontal one, and the wheel may scroll
    // vertically even while no bar is shown.
    setScrollBarsShown (true, false, true, false);
    setScrollBarThickness (kScrollBarThickness);
    auto& bar = getVerticalScrollBar();
    bar.setColour (juce::ScrollBar::thumbColourId, juce::Colours::white.withAlpha ((juce::uint8)0x4c));
    bar.setColour (juce::ScrollBar::trackColourId, juce::Colours::white.withAlpha ((juce::uint8)0x1a));
}

TagArea::~TagArea()
{
    // The content is a member: the viewport lets go of it before it goes.
    setViewedComponent (nullptr, false);
}

void TagArea::setButtons (std::vector<juce::Button*> buttonsToShow)
{
    // The buttons become children of the content component, not of the viewport, so they scroll
    // with it; the caller keeps ownership.
    buttons = std::move (buttonsToShow);
    for (auto* button : buttons)
        content.addAndMakeVisible (button);
    layoutButtons();
}

int TagArea::wholeRowsHeight (int available) const
{
    // This counts the rows whose bottom fits, then gives the height down to the last one's bottom.
    // With rowStep 20 and height 18, available 65 gives (65 + 2) / 20 = 3 rows and 2 * 20 + 18 =
    // 58. Under one row, available 10 gives 0 rows and returns 10 itself.
    const int rows = (juce::jmax (available, 0) + style.rowStep - style.height) / style.rowStep;
    return rows > 0 ? (rows - 1) * style.rowStep + style.height : juce::jmax (available, 0);
}

void TagArea::resized()
{
    // The buttons are laid out first so the content has its new size when Viewport::resized
    // updates the scroll bars.
    layoutButtons();
    juce::Viewport::resized();
}

void TagArea::layoutButtons()
{
    juce::StringArray words;
    for (auto* button : buttons)
        words.add (button->getButtonText());

    // The rows are laid out for the full width first; only when they overflow does the scroll bar
    // take its strip at the right and the rows flow again beside it.
    const int fullWidth = getWidth();
    auto bounds = PresetTags::flow (words, fullWidth, style);
    const auto heightOf = [] (const std::vector<juce::Rectangle<int>>& placed)
    { return placed.empty() ? 0 : placed.back().getBottom(); };
    int width = fullWidth;
    // Overflow is judged against the viewport's own height, from the bottom of the last rectangle,
    // which lies on the lowest row.
    if (heightOf (bounds) > getHeight())
    {
        // The narrower width leaves room for the scroll bar plus a 2-pixel gap, and never goes
        // below zero.
        width = juce::jmax (fullWidth - kScrollBarThickness - 2, 0);
        bounds = PresetTags::flow (words, width, style);
    }

    // flow returns one rectangle per word and there is one word per button, so both vectors have
    // the same length.
    for (size_t i = 0; i < buttons.size(); ++i)
        buttons[i]->setBounds (bounds[i]);
    content.setSize (width, heightOf (bounds));
}
