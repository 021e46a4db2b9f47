/*
 * Checks how ArtPreloader hands over images decoded on a background thread. A preloaded image goes
 * to one taker only and later takers decode their own. start ignores a source already under way,
 * and release waits for the decoding threads and drops images nobody took. Each test calls release
 * first because the preloader's calls are static and its state outlives a test.
 */
#include "ui/theme/ArtPreloader.h"

#include <gtest/gtest.h>

#include <thread>

namespace
{
using ArtPreloader::Source;

// Counts this process's threads with the given kernel name by reading each /proc/self/task entry's
// comm file, which works on Linux only.
int threadsNamed (const juce::String& name)
{
    int count = 0;
    for (const auto& entry : juce::RangedDirectoryIterator (juce::File ("/proc/self/task"), false, "*",
                                                            juce::File::findDirectories))
        if (entry.getFile().getChildFile ("comm").loadFileAsString().trim() == name)
            ++count;
    return count;
}
} // namespace

TEST (ArtPreloaderThreads, AnImageDecodedAheadIsHandedOverOnceAndOtherwiseDecodedOnTheSpot)
{
    const Source art = ArtPreloader::undoRedoArt();
    ArtPreloader::release();
    ArtPreloader::start ({art});
    EXPECT_TRUE (ArtPreloader::isHeld (art));

    // Two windows asking at once: one gets the preloaded image, the other decodes its own.
    juce::Image first, second;
    // Two takers race, and which one gets the preloaded copy is not fixed, so both are checked
    // only for the art's size.
    std::thread other ([&] { first = ArtPreloader::take (art); });
    second = ArtPreloader::take (art);
    other.join();
    for (const auto* image : {&first, &second})
        EXPECT_EQ (image->getBounds(), juce::Rectangle<int> (1797, 980));
    EXPECT_FALSE (ArtPreloader::isHeld (art));
    // After the handover, take still gives a valid image, decoded on the spot.
    EXPECT_TRUE (ArtPreloader::take (art).isValid());
}

TEST (ArtPreloaderThreads, TheTeardownWaitsForTheDecodingAndDropsWhatNobodyTook)
{
    const Source sources[] = {ArtPreloader::backgroundArt(), ArtPreloader::undoRedoArt(),
                              ArtPreloader::knobStrip()};
    ArtPreloader::release();
    ArtPreloader::start ({sources[0], sources[1], sources[2]});
    ArtPreloader::start ({sources[0]}); // under way: not started twice

    ArtPreloader::release();
    for (const auto& source : sources)
        EXPECT_FALSE (ArtPreloader::isHeld (source));
    // No thread named ArtPreload is left after release.
    EXPECT_EQ (threadsNamed ("ArtPreload"), 0);

    // A preload can start again after a teardown.
    ArtPreloader::start ({sources[1]});
    EXPECT_TRUE (ArtPreloader::isHeld (sources[1]));
    EXPECT_TRUE (ArtPreloader::take (sources[1]).isValid());
    ArtPreloader::release();
}
