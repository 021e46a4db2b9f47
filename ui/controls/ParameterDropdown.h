#pragma once

#include "ui/controls/ParameterControl.h"

/** A parameter with a choice list: shows the current choice with a small arrow, opens a menu of
    every choice on a left click (asynchronously) and steps through the choices with the wheel. */
class ParameterDropdown : public ParameterControl
{
public:
    /** The dark popup menu look with the interface's monospaced font. */
    class MenuLookAndFeel : public juce::LookAndFeel_V4
    {
    public:
        MenuLookAndFeel();

        void drawPopupMenuBackground (juce::Graphics& g, int width, int height) override;
        void drawPopupMenuItem (juce::Graphics& g, const juce::Rectangle<int>& area, bool isSeparator,
                                bool isActive, bool isHighlighted, bool isTicked, bool hasSubMenu,
                                const juce::String& text, const juce::String& shortcutKeyText,
                                const juce::Drawable* icon, const juce::Colour* textColour) override;
        juce::Font getPopupMenuFont() override;
        int getPopupMenuBorderSize() override;
    };

    enum ColourIds
    {
        backgroundColourId = 0,
        textColourId = 1
    };

    ParameterDropdown (StateManager* manager, ParameterIndex index);
    ~ParameterDropdown() override;

    /** Number of choices of the bound parameter. */
    int getNumChoices() const;

    /** The choice the current value stands for, from its position in the range. */
    int getChoiceIndex() const;

    /** The text shown for choice `i`: the entry, with the unit after a numeric entry. */
    juce::String getChoiceText (int i) const;

    /** The value choice `i` is written as. */
    float getChoiceValue (int i) const;

    /** The menu of every choice, the current one ticked. */
    juce::PopupMenu build_menu();

    /** Opens the menu over `targetArea` (screen coordinates; empty: the dropdown itself). */
    void show_popup_menu (juce::Rectangle<int> targetArea = {});

    /** Applies a menu result: item id r picks choice r − 1, in a gesture of its own; 0 does nothing. */
    void apply_menu_result (int result);

    float getWheelAccumulator() const noexcept { return wheelAccumulator; }

    void paint (juce::Graphics& g) override;
    void mouseDown (const juce::MouseEvent& e) override;
    void mouseUp (const juce::MouseEvent& e) override;
    void mouseWheelMove (const juce::MouseEvent& e, const juce::MouseWheelDetails& wheel) override;

private:
    /** Writes choice `i` in a gesture of its own. */
    void writeChoice (int i);

    MenuLookAndFeel menuLookAndFeel;
    float wheelAccumulator = 0.0f;

    JUCE_DECLARE_WEAK_REFERENCEABLE (ParameterDropdown)
};
