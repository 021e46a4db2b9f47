#pragma once

#include "state/StateManager.h"
#include "ui/controls/SmallButton.h"

#include <juce_gui_basics/juce_gui_basics.h>

/** The two small square buttons that step the state manager's undo history back and forward, on
    mouse-down, under its exclusive state lock. They never look disabled: with nothing to undo a
    click only shows the pressed look. */
class UndoRedoButtons : public juce::Component
{
public:
    /** One of the two buttons; `Direction` tells which history step it takes. */
    class StepButton : public SmallButton
    {
    public:
        enum class Direction
        {
            undo,
            redo
        };

        StepButton (StateManager* manager, Direction direction);

        const juce::Image& getIcon() const noexcept { return icon; }
        void setIcon (juce::Image newIcon) { icon = std::move (newIcon); }
        bool isPressed() const noexcept { return pressed; }

        void paint (juce::Graphics& g) override;
        void mouseDown (const juce::MouseEvent& event) override;
        void mouseUp (const juce::MouseEvent& event) override;

    private:
        StateManager* stateManager;
        Direction direction;
        juce::Image icon;
        bool pressed = false;
    };

    /** Steps the history back. */
    class UndoButton : public StepButton
    {
    public:
        explicit UndoButton (StateManager* manager) : StepButton (manager, Direction::undo) {}
    };

    /** Steps the history forward. */
    class RedoButton : public StepButton
    {
    public:
        explicit RedoButton (StateManager* manager) : StepButton (manager, Direction::redo) {}
    };

    explicit UndoRedoButtons (StateManager* manager);

    /** Cuts the undo and redo glyphs out of the embedded art, once. */
    void loadIcons();

    /** The two glyphs of an undo/redo art image as white-on-transparent icons of 1/40 × 1/20 of its
        size; both empty when the image is not valid. */
    static std::pair<juce::Image, juce::Image> makeIcons (const juce::Image& art);

    UndoButton& getUndoButton() noexcept { return undoButton; }
    RedoButton& getRedoButton() noexcept { return redoButton; }

    void paint (juce::Graphics& g) override;
    void resized() override;

private:
    UndoButton undoButton;
    RedoButton redoButton;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (UndoRedoButtons)
};
