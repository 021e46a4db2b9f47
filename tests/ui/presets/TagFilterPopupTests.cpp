/*
 * Checks the 38-word tag vocabulary and the tag filter popup built from it. The tests cover the
 * popup's starting selection, the size and layout of its buttons, scrolling to tags out of view,
 * and how Done and Clear report through onApply and onClose.
 */
#include "PresetUiTestSupport.h"

#include "ui/presets/TagFilterPopup.h"

#include <gtest/gtest.h>

TEST (TagVocabulary, HasThirtyEightCommaFreeWordsInItsOrder)
{
    const auto& words = PresetTags::vocabulary();
    ASSERT_EQ (words.size(), 38);
    EXPECT_EQ (words[0], "Aggressive");
    EXPECT_EQ (words[29], "Full Mix");
    EXPECT_EQ (words[37], "Rhythmic");
    for (const auto& word : words)
        EXPECT_FALSE (word.containsChar (',')) << word;
    // inVocabularyOrder drops words outside the vocabulary, such as "nope", and orders the rest by
    // their position in it.
    EXPECT_EQ (PresetTags::inVocabularyOrder ({"Pad", "Aggressive", "nope", "Dark"}),
               juce::StringArray ({"Aggressive", "Dark", "Pad"}));
}

TEST (TagFilterPopup, StartsFromTheActiveTagsAndSizesButtonsByTheirWords)
{
    TagFilterPopup popup ({"Dark", "Drums"});
    popup.setSize (400, 200);
    EXPECT_EQ (popup.collectSelectedTags(), juce::StringArray ({"Dark", "Drums"}));
    // At a width of 400, Done ends 8 px from the right edge (332 + 60 = 392), and Clear ends 6 px
    // to its left (266 + 60 = 326).
    EXPECT_EQ (popup.getDoneButton().getBounds(), juce::Rectangle<int> (332, 166, 60, 26));
    EXPECT_EQ (popup.getClearButton().getBounds(), juce::Rectangle<int> (266, 166, 60, 26));

    const auto& words = PresetTags::vocabulary();
    EXPECT_EQ (popup.getTagButton (words.indexOf ("Crisp")).getWidth(), 46); // 5 characters
    EXPECT_EQ (popup.getTagButton (words.indexOf ("Warm")).getWidth(), 45);  // 4: the minimum
    EXPECT_EQ (popup.getTagButton (0).getHeight(), 18);
}

TEST (TagFilterPopup, TagsThatDoNotFitAreReachedByScrollingNotHidden)
{
    TagFilterPopup popup ({});
    popup.setSize (400, 200); // the size the browser gives it in the editor
    auto& area = popup.getTagArea();
    // The area is inset 8 px at each side (8 + 384 = 392). Its 123 px hold six rows of 18 px
    // buttons placed 21 px apart (5 × 21 + 18 = 123).
    EXPECT_EQ (area.getBounds(), juce::Rectangle<int> (8, 32, 384, 123)); // six whole rows
    ASSERT_GT (area.getContentHeight(), area.getHeight());

    // Kept only to show in the failure message below.
    int lastRowTop = -1;
    for (int i = 0; i < 38; ++i)
    {
        auto& button = popup.getTagButton (i);
        EXPECT_TRUE (button.isVisible()) << i;
        EXPECT_EQ ((button.getY()) % 21, 0) << i; // rows 21 px apart
        lastRowTop = button.getY();
    }

    // Scrolled to the end, the last word lies inside the visible area and a click on it toggles it.
    area.setViewPosition (0, area.getContentHeight());
    auto& last = popup.getTagButton (37);
    EXPECT_TRUE (area.getViewArea().contains (last.getBounds())) << lastRowTop;
    // The popup started with no tags, so clicking the last one selects only it.
    last.triggerClick();
    pumpMessages (5);
    EXPECT_EQ (popup.collectSelectedTags(), juce::StringArray ("Rhythmic"));
}

// Toggling a tag reports nothing. Done calls onApply with the selection and then onClose once.
// Clear calls onApply with an empty list and does not close the popup.
TEST (TagFilterPopup, DoneAppliesThenClosesAndClearAppliesNothingChosen)
{
    TagFilterPopup popup ({"Dark"});
    popup.setSize (400, 200);
    juce::StringArray applied;
    int applies = 0, closes = 0;
    popup.onApply = [&] (const juce::StringArray& tags)
    {
        applied = tags;
        ++applies;
    };
    popup.onClose = [&] { ++closes; };

    popup.getTagButton (PresetTags::vocabulary().indexOf ("Pad")).triggerClick();
    pumpMessages (5);
    EXPECT_EQ (applies, 0);
    popup.getDoneButton().triggerClick();
    pumpMessages (5);
    // The starting "Dark" stays selected beside the clicked "Pad", and both come in vocabulary
    // order.
    EXPECT_EQ (applied, juce::StringArray ({"Dark", "Pad"}));
    EXPECT_EQ (closes, 1);

    popup.getClearButton().triggerClick();
    pumpMessages (5);
    EXPECT_TRUE (applied.isEmpty());
    EXPECT_EQ (applies, 2);
    EXPECT_EQ (closes, 1);
}
