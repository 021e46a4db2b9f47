/*
 * Draws a choice parameter as a rounded box with an arrow and lets it be changed through a popup
 * menu or the wheel. The current choice comes from the normalised value spread evenly over the
 * choice list, and writing choice i maps i / (n − 1) back through the range. A left press opens
 * the menu asynchronously; its callback holds a weak reference, so a result arriving after the
 * dropdown is gone is dropped. Menu picks and wheel steps each write through writeChoice in a
 * gesture of their own. The press's own gesture is closed on mouseUp.
 */
#include "ui/controls/ParameterDropdown.h"

#include "params/ParameterTable.h"
#include "state/StateManager.h"
#include "ui/theme/Typefaces.h"

#include <cmath>

ParameterDropdown::MenuLookAndFeel::MenuLookAndFeel()
{
    // A transparent background leaves only what drawPopupMenuBackground paints, so the menu's
    // rounded corners and shadow show.
    setColour (juce::PopupMenu::backgroundColourId, juce::Colours::transparentBlack);
}

void ParameterDropdown::MenuLookAndFeel::drawPopupMenuBackground (juce::Graphics& g, int width, int height)
{
    const auto w = (float)width;
    const auto h = (float)height;
    // The shadow is drawn for the full menu rectangle before the rounded body covers its centre.
    juce::DropShadow (juce::Colour (0x80000000), 6, {0, 2}).drawForRectangle (g, {0, 0, width, height});
    g.setColour (juce::Colour (0xf21e1e1e));
    g.fillRoundedRectangle (0.0f, 0.0f, w, h, 4.0f);
    g.setColour (juce::Colour (0x33ffffff));
    // The 0.5 px inset puts the 1 px border on whole pixels, and jmax keeps a tiny menu from
    // getting a negative size.
    g.drawRoundedRectangle (0.5f, 0.5f, juce::jmax (w - 1.0f, 0.0f), juce::jmax (h - 1.0f, 0.0f), 4.0f, 1.0f);
}

void ParameterDropdown::MenuLookAndFeel::drawPopupMenuItem (juce::Graphics& g,
                                                            const juce::Rectangle<int>& area,
                                                            bool isSeparator, bool isActive,
                                                            bool isHighlighted, bool isTicked, bool,
                                                            const juce::String& text, const juce::String&,
                                                            const juce::Drawable*, const juce::Colour*)
{
    const int x = area.getX();
    const int y = area.getY();
    const int w = area.getWidth();
    const int h = area.getHeight();

    if (isSeparator)
    {
        g.setColour (juce::Colours::white.withAlpha ((juce::uint8)0x1a));
        // Separators are one pixel high at most and inset 4 px on each side.
        g.fillRect (x + 4, y, juce::jmax (w - 8, 0), juce::jmin (h, 1));
        return;
    }

    if (isHighlighted && isActive)
    {
        g.setColour (juce::Colours::white.withAlpha ((juce::uint8)0x1a));
        g.fillRect (x + 2, y, juce::jmax (w - 4, 0), h);
    }

    const auto font = getPopupMenuFont();
    g.setFont (font);
    // The tick column is 16 px wide, or narrower when the item is small: at width 20 it is 4 px.
    const int tickWidth = juce::jmin (juce::jmax (w - 16, 0), 16);
    if (isTicked)
    {
        g.setColour (juce::Colours::white.withAlpha ((juce::uint8)0xe6));
        g.drawText (juce::String::charToString ((juce::juce_wchar)0x2713), x + 8, y, tickWidth, h,
                    juce::Justification::centred, false);
    }

    // Disabled items are drawn at 40 % alpha, the highlighted item at full alpha and the others at
    // 80 %.
    const float alpha = !isActive ? 0.4f : (isHighlighted ? 1.0f : 0.8f);
    g.setColour (juce::Colours::white.withAlpha (alpha));
    // The text always starts after the tick column, ticked or not, so the entries line up.
    g.drawText (text, x + 8 + tickWidth, y, juce::jmax (w - 16, 0) - tickWidth, h,
                juce::Justification::centredLeft, true);
}

juce::Font ParameterDropdown::MenuLookAndFeel::getPopupMenuFont()
{
    return Typefaces::monoFont (13.0f);
}

int ParameterDropdown::MenuLookAndFeel::getPopupMenuBorderSize()
{
    return 2;
}

ParameterDropdown::ParameterDropdown (StateManager* manager, ParameterIndex index)
    : ParameterControl (manager, index)
{
    // Not opaque: the rounded corners must show what lies behind them, not stale pixels.
    setOpaque (false);
    setColour (backgroundColourId, juce::Colours::white);
    setColour (textColourId, juce::Colours::black);
}

ParameterDropdown::~ParameterDropdown()
{
    // A menu must not outlive the look-and-feel it draws with.
    juce::PopupMenu::dismissAllActiveMenus();
}

int ParameterDropdown::getNumChoices() const
{
    return (int)param_choices[parameterIndex].size();
}

int ParameterDropdown::getChoiceIndex() const
{
    const int n = getNumChoices();
    if (n == 0)
        return 0;
    // With 4 choices and a normalised value of 0.5, this gives round (0.5 × 3) = round (1.5) = 2.
    // An empty list gives 0.
    return juce::jlimit (0, n - 1, (int)std::round (currentNormalised() * (float)(n - 1)));
}

juce::String ParameterDropdown::getChoiceText (int i) const
{
    const auto& entry = param_choices[parameterIndex][(size_t)i];
    const auto& unit = param_units[parameterIndex];
    // The unit is added only after an entry that starts with a digit: "16" with unit "ms" reads
    // "16 ms", while a word entry is left as it is.
    if (unit.isNotEmpty() && entry.isNotEmpty() && juce::CharacterFunctions::isDigit (entry[0]))
        return entry + " " + unit;
    return entry;
}

float ParameterDropdown::getChoiceValue (int i) const
{
    const int n = getNumChoices();
    // With 5 choices, choice 2 is written at position 0.5 of the range; a single choice is written
    // at the range's start.
    return param_ranges[parameterIndex].convertFrom0to1 (n > 1 ? (float)i / (float)(n - 1) : 0.0f);
}

void ParameterDropdown::paint (juce::Graphics& g)
{
    const auto w = (float)getWidth();
    const auto h = (float)getHeight();

    g.setColour (findColour (backgroundColourId));
    g.fillRoundedRectangle (0.0f, 0.0f, w, h, 4.0f);

    // The text height follows the box: 55 % of its height.
    g.setFont (Typefaces::monoFont (0.55f * h));
    g.setColour (findColour (textColourId));

    if (getNumChoices() == 0)
        g.drawText ("N/A", getLocalBounds(), juce::Justification::centred, false);
    else
    {
        juce::Path arrow;
        // The arrow takes the left 16 px, and the choice text is centred in the rest.
        arrow.addTriangle (8.0f, h / 2.0f - 2.4f, 16.0f, h / 2.0f - 2.4f, 12.0f, h / 2.0f + 3.2f);
        g.fillPath (arrow);
        g.drawText (getChoiceText (getChoiceIndex()),
                    juce::Rectangle<int> (16, 0, juce::jmax (getWidth() - 16, 0), getHeight()),
                    juce::Justification::centred, true);
    }

    g.setColour (juce::Colour (0x33ffffff));
    g.drawRoundedRectangle (0.5f, 0.5f, juce::jmax (w - 1.0f, 0.0f), juce::jmax (h - 1.0f, 0.0f), 4.0f, 1.0f);
}

juce::PopupMenu ParameterDropdown::build_menu()
{
    juce::PopupMenu menu;
    // The menu draws with the member look-and-feel, which is why the destructor dismisses open
    // menus.
    menu.setLookAndFeel (&menuLookAndFeel);
    const int current = getChoiceIndex();
    for (int i = 0; i < getNumChoices(); ++i)
        menu.addItem (i + 1, getChoiceText (i), true, i == current);
    return menu;
}

void ParameterDropdown::show_popup_menu (juce::Rectangle<int> targetArea)
{
    if (getNumChoices() == 0)
        return;

    // An empty target area means the menu opens over the dropdown's own screen bounds.
    const auto area = targetArea.isEmpty() ? getScreenBounds() : targetArea;
    const auto options = juce::PopupMenu::Options()
                             .withTargetComponent (this)
                             .withTargetScreenArea (area)
                             .withMinimumWidth (area.getWidth())
                             .withMaximumNumColumns (1);

    juce::WeakReference<ParameterDropdown> safeThis (this);
    build_menu().showMenuAsync (options,
                                [safeThis] (int result)
                                {
                                    if (auto* dropdown = safeThis.get())
                                        dropdown->apply_menu_result (result);
                                });
}

void ParameterDropdown::apply_menu_result (int result)
{
    // Results outside 1 … n, including the dismissal result 0, write nothing.
    if (result > 0 && result <= getNumChoices())
        writeChoice (result - 1);
}

void ParameterDropdown::writeChoice (int i)
{
    // openGesture first closes any gesture still open, so this write gets its own begin and end.
    openGesture();
    if (stateManager != nullptr)
        stateManager->set_parameter_value (parameterIndex, getChoiceValue (i));
    closeGesture();
    repaint();
}

void ParameterDropdown::mouseDown (const juce::MouseEvent& e)
{
    beginPress();
    // A right press resets inside the press's gesture and opens no menu; mouseUp closes that
    // gesture.
    if (e.mods.isRightButtonDown())
    {
        if (stateManager != nullptr)
            stateManager->reset_parameter (parameterIndex);
        return;
    }
    show_popup_menu();
}

void ParameterDropdown::mouseUp (const juce::MouseEvent& e)
{
    closeGesture();
    reshowDescriptionAfterRelease (e);
}

void ParameterDropdown::mouseWheelMove (const juce::MouseEvent&, const juce::MouseWheelDetails& wheel)
{
    const int n = getNumChoices();
    if (n == 0)
        return;

    // Wheel deltas add up until their size reaches 0.15, and then exactly one step is taken: two
    // deltas of 0.1 step on the second. A positive delta moves to the earlier choice.
    wheelAccumulator += wheel.deltaY;
    if (std::abs (wheelAccumulator) < 0.15f)
        return;

    const int current = getChoiceIndex();
    const int next = juce::jlimit (0, n - 1, wheelAccumulator > 0.0f ? current - 1 : current + 1);
    wheelAccumulator = 0.0f;
    // At either end of the list the accumulator is emptied, but no write is made and onInteraction
    // is not fired.
    if (next == current)
        return;

    if (onInteraction)
        onInteraction();
    writeChoice (next);
}
