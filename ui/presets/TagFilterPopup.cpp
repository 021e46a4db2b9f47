/*
 * Shows every vocabulary tag as a FilterTagButton inside a scrolling tag area under a painted
 * title, each pre-toggled from activeTags. Toggling a single tag reports nothing. Clear switches
 * all tags off and reports the empty set through onApply at once, while Done reports the current
 * set and then calls onClose. collectSelectedTags reads the buttons in vocabulary order, so the
 * owner always gets tags in that order.
 */
#include "ui/presets/TagFilterPopup.h"

#include "ui/theme/Typefaces.h"

PresetTags::Flow TagFilterPopup::flowStyle()
{
    // Wider than the save dialog's tags: 6.5 pixels per character plus 14, but at least 45. "FX"
    // gives 27, raised to 45, and "Experimental" gives 92. The other values are height 18, gap 3
    // and rowStep 21.
    return {[] (int characters) { return juce::jmax ((int)(6.5f * (float)characters + 14.0f), 45); }, 18, 3,
            21};
}

TagFilterPopup::TagFilterPopup (const juce::StringArray& activeTags)
{
    setLookAndFeel (&lookAndFeel);

    std::vector<juce::Button*> shown;
    for (const auto& word : PresetTags::vocabulary())
    {
        auto button = std::make_unique<FilterTagButton> (word);
        // Matching is case-sensitive, and active tags outside the vocabulary get no button, so
        // they are missing from the next set reported.
        button->setToggleState (activeTags.contains (word), juce::dontSendNotification);
        shown.push_back (button.get());
        tagButtons.push_back (std::move (button));
    }
    addAndMakeVisible (tagArea);
    tagArea.setButtons (std::move (shown));

    clearButton.onClick = [this]
    {
        for (auto& button : tagButtons)
            button->setToggleState (false, juce::dontSendNotification);
        if (onApply)
            onApply (collectSelectedTags());
        repaint();
    };
    doneButton.onClick = [this]
    {
        // Copies: the owner may destroy the popup from inside either call.
        const auto apply = onApply;
        const auto close = onClose;
        if (apply)
            apply (collectSelectedTags());
        if (close)
            close();
    };
    for (auto* button : {&clearButton, &doneButton})
    {
        button->setMouseCursor (juce::MouseCursor::PointingHandCursor);
        addAndMakeVisible (button);
    }
}

TagFilterPopup::~TagFilterPopup()
{
    // Unsets the member look-and-feel before it is destroyed with the popup.
    setLookAndFeel (nullptr);
}

juce::StringArray TagFilterPopup::collectSelectedTags() const
{
    juce::StringArray tags;
    for (const auto& button : tagButtons)
        if (button->getToggleState())
            tags.add (button->getButtonText());
    return tags;
}

void TagFilterPopup::paint (juce::Graphics& g)
{
    PresetLooks::paintPanel (g, getLocalBounds(), 6.0f, juce::Colour (0xff282828), juce::Colour (0x4cffffff));

    g.setColour (juce::Colour (0x99ffffff));
    g.setFont (Typefaces::monoFont (12.0f));
    // The title is drawn in the top 24-pixel band, 8 pixels in from each side, above the tag area
    // that starts at y = 32.
    g.drawText ("FILTER BY TAGS", juce::Rectangle<int> (8, 0, getWidth() - 16, juce::jmin (getHeight(), 24)),
                juce::Justification::centredLeft, true);
}

void TagFilterPopup::resized()
{
    const int w = getWidth(), h = getHeight();
    const int iw = juce::jmax (w - 16, 0), ih = juce::jmax (h - 16, 0);
    // The bottom row is 26 pixels tall and sits on the 8-pixel bottom margin: at h = 300, ih = 284
    // and rowY = 266. The tag area ends 6 pixels above it, trimmed to whole rows.
    const int rowY = 8 + ih - 26;
    doneButton.setBounds (8 + iw - 60, rowY, 60, 26);
    // Clear sits left of Done with a 6-pixel gap, both 60 pixels wide and right-aligned in the
    // inner area.
    clearButton.setBounds (8 + iw - 126, rowY, 60, 26);

    // The tag rows scroll within the area between the title and the bottom row.
    tagArea.setBounds (8, 32, iw, tagArea.wholeRowsHeight (rowY - 6 - 32));
}
