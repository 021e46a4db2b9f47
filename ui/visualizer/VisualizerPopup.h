#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>

/** The small cross in the top-right corner of the visualizer's popups. */
class PopupCloseButton : public juce::Component
{
public:
    PopupCloseButton();

    std::function<void()> onClick;

    bool isHovered() const noexcept { return hover; }

    void mouseEnter (const juce::MouseEvent& e) override;
    void mouseExit (const juce::MouseEvent& e) override;
    void mouseDown (const juce::MouseEvent& e) override;
    void paint (juce::Graphics& g) override;

private:
    bool hover = false;
};

/** What the visualizer's popups share: the dark rounded panel with its title, the close button,
    and closing on a click on the panel's own background. While hidden it lets every click
    through. */
class VisualizerPopup : public juce::Component
{
public:
    /** Called after the popup hid itself. */
    std::function<void()> onClose;

    /** Hides the popup and calls `onClose`. */
    void close();

    PopupCloseButton& getCloseButton() noexcept { return closeButton; }

    /** Draws the panel of a popup of size w × h with its title. */
    static void paintPanel (juce::Graphics& g, int w, int h, const juce::String& title);

    /** The font of popup titles and option rows. */
    static juce::Font labelFont();

    void mouseDown (const juce::MouseEvent& e) override;
    bool hitTest (int x, int y) override;
    void paint (juce::Graphics& g) override;

protected:
    /** A popup titled `titleText`, with a close button or without. */
    VisualizerPopup (juce::String titleText, bool withCloseButton);

    /** Places the close button, if any, in the top-right corner. */
    void placeCloseButton();

private:
    juce::String title;
    PopupCloseButton closeButton;
};
