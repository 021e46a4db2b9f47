// Compares a screenshot of the Standalone app's real X window (an XWD file, as `xwd` writes it)
// with the editor drawn off-screen by the same code at its default state:
//     vortell_window_check <screenshot.xwd> <output folder>
// The editor must appear somewhere in the window (the app adds its own title and notice bars
// around it) and match the off-screen picture closely: a blank, black or half-drawn window fails.
// Both pictures and a difference picture are written to the output folder for a person to look at.
#include "plugin/PluginProcessor.h"
#include "state/StateManager.h"
#include "ui/editor/PluginEditor.h"

#include <cstdint>
#include <cstdlib>
#include <iostream>
#include <memory>
#include <optional>

namespace
{
/** The editor's size at 1×. */
constexpr int kEditorWidth = 1000, kEditorHeight = 750;

/** A channel differing by more than this counts as a different pixel. */
constexpr int kPixelTolerance = 40;
/** At least this share of the editor's pixels must match ... */
constexpr double kMinMatchingShare = 0.95;
/** ... and the mean difference per channel stay under this (0–255). */
constexpr double kMaxMeanDifference = 8.0;

juce::uint32 readBigEndian32 (const juce::MemoryBlock& data, size_t offset)
{
    const auto* bytes = static_cast<const juce::uint8*> (data.getData()) + offset;
    return (juce::uint32 (bytes[0]) << 24) | (juce::uint32 (bytes[1]) << 16) |
           (juce::uint32 (bytes[2]) << 8) | juce::uint32 (bytes[3]);
}

/** One colour channel's value scaled to 0–255 from a true-colour pixel and the channel's mask. */
juce::uint8 channel (juce::uint32 pixel, juce::uint32 mask)
{
    if (mask == 0)
        return 0;
    int shift = 0;
    while (((mask >> shift) & 1u) == 0)
        ++shift;
    const auto maximum = mask >> shift;
    return (juce::uint8) (((pixel & mask) >> shift) * 255u / maximum);
}

/** Reads a 24- or 32-bit true-colour XWD file (xwd's own format); nothing on anything else. */
std::optional<juce::Image> readXwd (const juce::File& file)
{
    juce::MemoryBlock data;
    if (!file.loadFileAsData (data) || data.getSize() < 100)
    {
        std::cerr << "no picture in the file\n";
        return std::nullopt;
    }

    juce::uint32 field[25];
    for (size_t i = 0; i < 25; ++i)
        field[i] = readBigEndian32 (data, i * 4);
    const auto headerSize = field[0], format = field[2], width = field[4], height = field[5],
               byteOrder = field[7], bitsPerPixel = field[11], bytesPerLine = field[12],
               visualClass = field[13], redMask = field[14], greenMask = field[15], blueMask = field[16],
               colours = field[19];
    constexpr juce::uint32 zPixmap = 2, trueColour = 4, directColour = 5;
    if (format != zPixmap || (visualClass != trueColour && visualClass != directColour) ||
        (bitsPerPixel != 32 && bitsPerPixel != 24) || width == 0 || height == 0 || width > 16384 ||
        height > 16384 || bytesPerLine < width * bitsPerPixel / 8)
    {
        std::cerr << "not a true-colour picture: format " << format << ", visual class " << visualClass
                  << ", " << bitsPerPixel << " bits per pixel, " << width << " x " << height << "\n";
        return std::nullopt;
    }

    const auto pixelsStart = (juce::uint64)headerSize + (juce::uint64)colours * 12;
    if (pixelsStart + (juce::uint64)bytesPerLine * height > data.getSize())
    {
        std::cerr << "the picture is cut short: " << data.getSize() << " bytes\n";
        return std::nullopt;
    }

    juce::Image image (juce::Image::RGB, (int)width, (int)height, false);
    juce::Image::BitmapData pixels (image, juce::Image::BitmapData::writeOnly);
    const auto* base = static_cast<const juce::uint8*> (data.getData()) + pixelsStart;
    const auto bytesPerPixel = bitsPerPixel / 8;
    for (juce::uint32 y = 0; y < height; ++y)
        for (juce::uint32 x = 0; x < width; ++x)
        {
            const auto* p = base + (size_t)y * bytesPerLine + (size_t)x * bytesPerPixel;
            juce::uint32 value = 0;
            for (juce::uint32 b = 0; b < bytesPerPixel; ++b)
                value |= juce::uint32 (p[b]) << (8 * (byteOrder == 0 ? b : bytesPerPixel - 1 - b));
            pixels.setPixelColour ((int)x, (int)y,
                                   juce::Colour (channel (value, redMask), channel (value, greenMask),
                                                 channel (value, blueMask)));
        }
    return image;
}

/** The editor as a host shows it at first: default state, no audio yet. */
juce::Image renderEditor()
{
    PluginProcessor processor;
    std::unique_ptr<juce::AudioProcessorEditor> editor (processor.createEditorIfNeeded());
    if (editor == nullptr)
        return {};
    editor->setBounds (0, 0, kEditorWidth, kEditorHeight);
    // The interface's first tick has run by the time a window is first seen.
    static_cast<AudioPluginAudioProcessorEditor&> (*editor).runPendingUiUpdates();
    auto image = editor->createComponentSnapshot (editor->getLocalBounds(), true, 1.0f);
    editor.reset();
    return image.convertedToFormat (juce::Image::RGB);
}

struct Comparison
{
    int x = 0, y = 0;
    double meanDifference = 1.0e9;
    double matchingShare = 0.0;
};

/** The mean channel difference of `editor` placed at (x, y) in `shot`, over every `step`-th pixel. */
Comparison compareAt (const juce::Image& shot, const juce::Image& editor, int x, int y, int step)
{
    const juce::Image::BitmapData a (shot, juce::Image::BitmapData::readOnly);
    const juce::Image::BitmapData b (editor, juce::Image::BitmapData::readOnly);
    double total = 0.0;
    long matching = 0, count = 0;
    for (int j = 0; j < editor.getHeight(); j += step)
        for (int i = 0; i < editor.getWidth(); i += step)
        {
            const auto p = a.getPixelColour (x + i, y + j), q = b.getPixelColour (i, j);
            const int dr = std::abs (p.getRed() - q.getRed()), dg = std::abs (p.getGreen() - q.getGreen()),
                      db = std::abs (p.getBlue() - q.getBlue());
            total += (dr + dg + db) / 3.0;
            matching += (dr <= kPixelTolerance && dg <= kPixelTolerance && db <= kPixelTolerance) ? 1 : 0;
            ++count;
        }
    return {x, y, total / (double)count, (double)matching / (double)count};
}

juce::Image differencePicture (const juce::Image& shot, const juce::Image& editor, int x, int y)
{
    juce::Image out (juce::Image::RGB, editor.getWidth(), editor.getHeight(), false);
    const juce::Image::BitmapData a (shot, juce::Image::BitmapData::readOnly);
    const juce::Image::BitmapData b (editor, juce::Image::BitmapData::readOnly);
    juce::Image::BitmapData o (out, juce::Image::BitmapData::writeOnly);
    for (int j = 0; j < editor.getHeight(); ++j)
        for (int i = 0; i < editor.getWidth(); ++i)
        {
            const auto p = a.getPixelColour (x + i, y + j), q = b.getPixelColour (i, j);
            o.setPixelColour (i, j,
                              juce::Colour ((juce::uint8)std::abs (p.getRed() - q.getRed()),
                                            (juce::uint8)std::abs (p.getGreen() - q.getGreen()),
                                            (juce::uint8)std::abs (p.getBlue() - q.getBlue())));
        }
    return out;
}

bool writePng (const juce::Image& image, const juce::File& file)
{
    file.deleteFile();
    juce::FileOutputStream stream (file);
    juce::PNGImageFormat png;
    return stream.openedOk() && png.writeImageToStream (image, stream);
}

int check (const juce::File& screenshotFile, const juce::File& outputFolder)
{
    outputFolder.createDirectory();
    const auto shot = readXwd (screenshotFile);
    if (!shot)
    {
        std::cerr << "cannot read the screenshot " << screenshotFile.getFullPathName() << "\n";
        return 1;
    }
    writePng (*shot, outputFolder.getChildFile ("window.png"));
    std::cout << "window " << shot->getWidth() << " x " << shot->getHeight() << "\n";
    if (shot->getWidth() < kEditorWidth || shot->getHeight() < kEditorHeight)
    {
        std::cerr << "the window is smaller than the editor\n";
        return 1;
    }

    const auto editor = renderEditor();
    if (!editor.isValid())
    {
        std::cerr << "the plug-in made no editor\n";
        return 1;
    }
    writePng (editor, outputFolder.getChildFile ("editor-offscreen.png"));

    // The editor's place in the window: coarse search, then every pixel at the best place.
    Comparison best;
    for (int y = 0; y <= shot->getHeight() - kEditorHeight; ++y)
        for (int x = 0; x <= shot->getWidth() - kEditorWidth; ++x)
        {
            const auto c = compareAt (*shot, editor, x, y, 8);
            if (c.meanDifference < best.meanDifference)
                best = c;
        }
    best = compareAt (*shot, editor, best.x, best.y, 1);
    writePng (differencePicture (*shot, editor, best.x, best.y),
              outputFolder.getChildFile ("difference.png"));

    std::cout << "editor found at (" << best.x << ", " << best.y << "): mean difference "
              << best.meanDifference << " per channel, " << best.matchingShare * 100.0
              << " % of pixels within " << kPixelTolerance << "\n";
    if (best.meanDifference > kMaxMeanDifference || best.matchingShare < kMinMatchingShare)
    {
        std::cerr << "the window does not show the editor (pictures in " << outputFolder.getFullPathName()
                  << ")\n";
        return 1;
    }
    return 0;
}
} // namespace

int main (int argc, char** argv)
{
    if (argc != 3)
    {
        std::cerr << "usage: vortell_window_check <screenshot.xwd> <output folder>\n";
        return 2;
    }
    juce::ScopedJuceInitialiser_GUI juce;
    // The off-screen editor never touches the user's preset folder.
    const auto presetsRoot = juce::File::createTempFile ("vortell-window-check");
    StateManager::setPresetsRootOverride (presetsRoot);
    const auto cwd = juce::File::getCurrentWorkingDirectory();
    const auto result = check (cwd.getChildFile (argv[1]), cwd.getChildFile (argv[2]));
    presetsRoot.deleteRecursively();
    return result;
}
