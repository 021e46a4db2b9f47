#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

/** The knob film strip (128 frames, 32 per row in 4 rows, minimum to maximum in reading order)
    and its rescaled frames, shared by every knob of every instance in the process, with the one
    low-priority thread that renders the small frames ahead of time.

    The strip, the cache set-up and the thread slot change only under the lock of the processors'
    last-instance teardown, which also releases all of them; the frames themselves live under a
    cache lock of their own, so a paint never waits for a frame being rendered. */
class KnobFrameCache
{
public:
    static constexpr int kNumFrames = 128;
    static constexpr int kFramesPerRow = 32;
    static constexpr int kSmallSize = 128;
    static constexpr int kLargeSize = 256;

    /** Loads the strip when it is not loaded and sets up the cache when it is not set up. */
    static void load();

    static bool isStripLoaded();
    /** Whether the cache has its 128 (possibly empty) entries per size. */
    static bool isSetUp();

    /** Frame `index` at the small or large size, from the cache or rendered now (and kept);
        an empty image when the cache is not set up or the strip is missing. Any thread. */
    static juce::Image renderFrame (int index, bool large);

    /** The strip's full-size cell of frame `index`; empty without a strip. */
    static juce::Image stripCell (int index);

    /** Whether the entry of frame `index` at that size is filled. */
    static bool isCached (int index, bool large);

    /** The frame showing position `v` (0 … 1): round(127 · v), clamped. */
    static int frameIndexFor (float v);

    /** Starts the pre-render thread unless one exists or the strip is not loaded; the thread
        outlives editors and is stopped by the last instance. Returns whether it started one. */
    static bool startPrerenderer();

    /** Whether the process-wide pre-render thread exists (running or finished). */
    static bool hasPrerenderer();

    /** Waits up to `timeoutMs` for the pre-render thread to finish; true when it has (tests). */
    static bool waitForPrerenderer (int timeoutMs);

    /** The pre-render thread: renders the small frames 0 … 127 once, then ends. */
    class Prerenderer : public juce::Thread
    {
    public:
        Prerenderer();
        void run() override;
    };

private:
    /** The last instance's teardown: stops the thread, drops the strip and empties the cache. */
    static void release();
};
