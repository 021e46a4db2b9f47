#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>
#include <vector>

/** The 38 words a preset can be tagged with, in the order both the save dialog and the tag filter
    show them. No word holds a comma, so the comma-joined form in preset files splits back exactly. */
extern const char* const presetTagVocabulary[38];

namespace PresetTags
{
/** The vocabulary as one array, made on first use and kept. */
const juce::StringArray& vocabulary();

/** `tags` reordered into vocabulary order (words outside the vocabulary dropped). */
juce::StringArray inVocabularyOrder (const juce::StringArray& tags);

/** How tag buttons flow into rows. */
struct Flow
{
    std::function<int (int characters)> width; ///< a button's width for a word of that many characters
    int height = 18;
    int gap = 2;      ///< between two buttons of a row
    int rowStep = 20; ///< from one row's top to the next
};

/** Places one button per word left to right from (0, 0), a button that would pass `width` starting
    a new row unless it is the first of its row. */
std::vector<juce::Rectangle<int>> flow (const juce::StringArray& words, int width, const Flow& style);
} // namespace PresetTags

/** A tag area that scrolls: the tag buttons keep their sizes and rows, and the rows that do not fit
    are reached with the wheel or the thin scroll bar instead of being hidden. */
class TagArea : public juce::Viewport
{
public:
    explicit TagArea (PresetTags::Flow style);
    ~TagArea() override;

    /** Adopts the buttons (not owned) in display order. */
    void setButtons (std::vector<juce::Button*> buttonsToShow);

    /** Re-flows the buttons for the current size. */
    void resized() override;

    /** The tallest height up to `available` that shows whole rows only, so no row is cut at the
        bottom edge (the scroll bar tells that more follow). */
    int wholeRowsHeight (int available) const;

    /** The height all rows need at the current width. */
    int getContentHeight() const { return content.getHeight(); }

    static constexpr int kScrollBarThickness = 6;

private:
    void layoutButtons();

    PresetTags::Flow style;
    juce::Component content;
    std::vector<juce::Button*> buttons;
};
