#include "Art.h"

#include <juce_events/juce_events.h>

#include <iostream>

namespace
{
int usage()
{
    std::cerr << "usage: vortell_art <resources folder> [--overlay <png file>]\n";
    return 2;
}
} // namespace

/** Draws every interface image into the resources folder; with --overlay it also writes the
    background with the window's child bounds marked, to check the art against the layout, and
    beside it a preview of the window with the controls' pictures in place, at 2× and at 1×. */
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

    for (const auto& picture : Art::pictures())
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
    if (overlay != juce::File())
    {
        const auto preview = overlay.getSiblingFile (overlay.getFileNameWithoutExtension() + "-preview.png");
        const auto preview1x =
            overlay.getSiblingFile (overlay.getFileNameWithoutExtension() + "-preview-1x.png");
        const auto background = Art::background();
        const auto window = Art::preview (background);
        const auto window1x = window.rescaled (window.getWidth() / 2, window.getHeight() / 2,
                                               juce::Graphics::highResamplingQuality);
        if (!Art::writePng (Art::backgroundOverlay (background), overlay) ||
            !Art::writePng (window, preview) || !Art::writePng (window1x, preview1x))
        {
            std::cerr << "could not write " << overlay.getFullPathName() << "\n";
            return 1;
        }
    }
    return 0;
}
