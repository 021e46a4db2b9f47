#include "Art.h"

#include <juce_events/juce_events.h>

#include <functional>
#include <iostream>

namespace
{
struct Picture
{
    const char* fileName;
    std::function<juce::Image()> draw;
};

int usage()
{
    std::cerr << "usage: vortell_art <resources folder> [--overlay <png file>]\n";
    return 2;
}
} // namespace

/** Draws every interface image into the resources folder; with --overlay it also writes the
    background with the window's child bounds marked, to check the art against the layout. */
int main (int argc, char** argv)
{
    juce::ScopedJuceInitialiser_GUI gui;
    if (argc != 2 && argc != 4)
        return usage();
    const juce::File folder = juce::File::getCurrentWorkingDirectory().getChildFile (argv[1]);
    juce::File overlay;
    if (argc == 4)
    {
        if (juce::String (argv[2]) != "--overlay")
            return usage();
        overlay = juce::File::getCurrentWorkingDirectory().getChildFile (argv[3]);
    }
    if (!folder.isDirectory())
    {
        std::cerr << "not a folder: " << folder.getFullPathName() << "\n";
        return 1;
    }

    juce::Image bg;
    const Picture pictures[] = {
        {"bg.png", [&bg] { return bg = Art::background(); }},
        {"button_strip.png", Art::buttonStrip},
        {"switch_strip.png", Art::switchStrip},
        {"mute_strip.png", Art::muteStrip},
        {"solo_strip.png", Art::soloStrip},
        {"fxselect_strip.png", Art::fxSelectStrip},
        {"knob.png", Art::knob},
        {"fs_knob_strip.png", [] { return Art::knobStrip (256, Art::knobArcColour()); }},
        {"fs_knobGREEN_strip.png", [] { return Art::knobStrip (16, Art::knobGreenArcColour()); }},
        {"led_ON.png", Art::ledOn},
        {"undoredo.png", Art::undoRedo},
        {"hp-sym.png", Art::headphone},
    };
    for (const auto& picture : pictures)
    {
        const auto file = folder.getChildFile (picture.fileName);
        const auto image = picture.draw();
        if (!Art::writePng (image, file))
        {
            std::cerr << "could not write " << file.getFullPathName() << "\n";
            return 1;
        }
        std::cout << picture.fileName << "  " << image.getWidth() << " x " << image.getHeight() << "  "
                  << file.getSize() << " bytes\n";
    }
    if (overlay != juce::File() && !Art::writePng (Art::backgroundOverlay (bg), overlay))
    {
        std::cerr << "could not write " << overlay.getFullPathName() << "\n";
        return 1;
    }
    return 0;
}
