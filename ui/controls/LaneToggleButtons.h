#pragma once

#include "ui/controls/ParameterControl.h"
#include "ui/theme/StripImages.h"

/** What a lane's mute and solo pads share: a two-frame strip, a press highlight and a plain
    release; each pad says when it is lit and what a left press does. */
class LaneToggleButton : public ParameterControl
{
public:
    /** Whether the pad shows its lit (right) frame. */
    virtual bool isLit() const = 0;

    bool isPressed() const noexcept { return pressed; }

    void paint (juce::Graphics& g) override;
    void mouseDown (const juce::MouseEvent& e) override;
    void mouseUp (const juce::MouseEvent& e) override;

protected:
    LaneToggleButton (StateManager* manager, ParameterIndex index, StripImages::Strip strip,
                      juce::Colour litFallback, const char* letter);

    /** The edit of a left press, inside the press's gesture. */
    virtual void leftPress() = 0;

private:
    StripImages::Strip strip;
    juce::Colour litFallback;
    const char* letter;
    bool pressed = false;
};

/** A lane's mute: the parameter is 1 while the lane is audible, so the pad lights at 0. */
class MuteButton : public LaneToggleButton
{
public:
    MuteButton (StateManager* manager, ParameterIndex index);
    bool isLit() const override;

private:
    void leftPress() override;
};

/** A lane's solo, exclusive: soloing one lane first unsolos the other two. */
class SoloButton : public LaneToggleButton
{
public:
    SoloButton (StateManager* manager, ParameterIndex index);
    bool isLit() const override;

private:
    void leftPress() override;
};
