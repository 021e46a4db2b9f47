#pragma once

#include <juce_graphics/juce_graphics.h>

#include <vector>

/** Decodes the window's large embedded images on background threads, one thread per image, ahead
    of the window that needs them. A window asks with take(): it gets the decoded image, waiting
    only while that image is still being decoded, or decodes it itself when no preload holds it.
    An image nobody takes is let go a few seconds after it was decoded, so a plug-in whose window
    is never opened does not keep it; the last processor's teardown stops the threads. An image that
    does not decode is not tried again until that teardown: take() gives it empty at once. */
namespace ArtPreloader
{
/** One embedded image, known by the address of its data. */
struct Source
{
    const void* data = nullptr;
    int size = 0;
};

/** How long a decoded image nobody took is kept. */
constexpr int kKeepMs = 5000;

/** Starts decoding `sources` unless a preload is still under way or holding images; any thread
    but the audio thread. */
void start (const std::vector<Source>& sources);

/** Starts decoding the art a window's first paint needs (knob strip, background, undo/redo art)
    that is not decoded already. */
void startWindowArt();

/** The decoded image of `source`: the preloaded one (waited for while it is being decoded, then
    no longer held by the preloader), or decoded now on the calling thread; empty at once when it
    did not decode before. */
juce::Image take (Source source);

/** The image from JUCE's image cache, else take()n and put into the cache (which keeps it a few
    seconds for a window opened again soon). Message thread. */
juce::Image takeThroughImageCache (Source source);

/** Whether `source` is being decoded or waits, decoded, to be taken. */
bool isHeld (Source source);

/** Drops every held image after waiting for the decoding threads and forgets which images did not
    decode (the last instance's teardown; also for tests). */
void release();

/** The three sources of startWindowArt(). */
Source backgroundArt();
Source undoRedoArt();
Source knobStrip();
} // namespace ArtPreloader
