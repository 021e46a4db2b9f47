#pragma once

#include "ui/presets/PresetLooks.h"
#include "ui/presets/PresetTags.h"

#include <functional>
#include <memory>
#include <vector>

/** The preset browser's tag filter: one toggle per vocabulary word, "Clear" and "Done". A toggle
    changes nothing until "Done" or "Clear" hands the chosen words to `onApply`. */
class TagFilterPopup : public juce::Component
{
public:
    /** The toggles start from `activeTags` (exact words). */
    explicit TagFilterPopup (const juce::StringArray& activeTags);
    ~TagFilterPopup() override;

    void paint (juce::Graphics& g) override;
    void resized() override;

    /** The words whose toggles are on, in vocabulary order. */
    juce::StringArray collectSelectedTags() const;

    std::function<void (const juce::StringArray&)> onApply;
    std::function<void()> onClose;

    FilterTagButton& getTagButton (int index) { return *tagButtons[(size_t)index]; }
    juce::TextButton& getClearButton() noexcept { return clearButton; }
    juce::TextButton& getDoneButton() noexcept { return doneButton; }
    TagArea& getTagArea() noexcept { return tagArea; }

    /** How the popup's tag buttons are sized and spaced. */
    static PresetTags::Flow flowStyle();

private:
    PresetBrowserLookAndFeel lookAndFeel;
    std::vector<std::unique_ptr<FilterTagButton>> tagButtons;
    juce::TextButton clearButton{"Clear"}, doneButton{"Done"};
    TagArea tagArea{flowStyle()};

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (TagFilterPopup)
};
