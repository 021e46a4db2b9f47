/*
 * Keeps one process-wide knob film strip and two caches of its frames, rescaled to the small and
 * the large size and filled on demand. load() takes the strip from the art preloader and sizes
 * both caches. renderFrame() then serves a frame from its cache, or cuts it from the strip and
 * rescales it; the pre-render thread calls it for every small frame. Changes to the strip, the
 * cache size and the thread happen under the SharedResources teardown lock, while frames need only
 * cacheLock. release() is registered once as a teardown function and empties everything.
 */
#include "ui/theme/KnobFrameCache.h"

#include "plugin/SharedResources.h"
#include "ui/theme/ArtPreloader.h"

#include <cmath>
#include <memory>
#include <mutex>
#include <vector>

namespace
{
struct Shared
{
    juce::CriticalSection cacheLock; // the strip handle and both frame vectors
    juce::Image strip;               // under cacheLock; replaced only under the teardown lock
    std::vector<juce::Image> small;  // under cacheLock
    std::vector<juce::Image> large;  // under cacheLock
    std::unique_ptr<KnobFrameCache::Prerenderer> prerenderer; // under the teardown lock
    // Both load() and startPrerenderer() go through this flag, so release() is registered with
    // SharedResources only once.
    std::once_flag releaseRegistered;
};

Shared& shared()
{
    static Shared s;
    return s;
}

void registerReleaseOnce (void (*release)())
{
    std::call_once (shared().releaseRegistered, [release] { SharedResources::addReleaseFunction (release); });
}

// The strip is split into 32 columns and 128 / 32 = 4 rows. For example, a 4096×512 strip gives
// 128×128 cells, and frame 33 starts at (128, 128). Integer division drops any leftover pixels at
// the right and bottom edges.
juce::Rectangle<int> cellOf (const juce::Image& strip, int index)
{
    const int cellW = strip.getWidth() / KnobFrameCache::kFramesPerRow;
    const int cellH = strip.getHeight() / (KnobFrameCache::kNumFrames / KnobFrameCache::kFramesPerRow);
    return {cellW * (index % KnobFrameCache::kFramesPerRow), cellH * (index / KnobFrameCache::kFramesPerRow),
            cellW, cellH};
}
} // namespace

void KnobFrameCache::load()
{
    registerReleaseOnce (&KnobFrameCache::release);
    auto& s = shared();
    const auto teardownLock = SharedResources::lock();

    // The strip is taken without cacheLock, so readers of the cache are not held up by a decode.
    // The teardown lock stops release() from running in between.
    if (!isStripLoaded())
    {
        auto image = ArtPreloader::take (ArtPreloader::knobStrip());
        const juce::ScopedLock lock (s.cacheLock);
        s.strip = image;
    }

    const juce::ScopedLock lock (s.cacheLock);
    // The vectors are reassigned only when their size is wrong, which keeps frames already
    // rendered. After release() has cleared them, this refills them with empty entries.
    if (s.small.size() != (size_t)kNumFrames)
    {
        s.small.assign ((size_t)kNumFrames, juce::Image());
        s.large.assign ((size_t)kNumFrames, juce::Image());
    }
}

bool KnobFrameCache::isStripLoaded()
{
    const juce::ScopedLock lock (shared().cacheLock);
    return shared().strip.isValid();
}

bool KnobFrameCache::isSetUp()
{
    const juce::ScopedLock lock (shared().cacheLock);
    return shared().small.size() == (size_t)kNumFrames;
}

bool KnobFrameCache::isCached (int index, bool large)
{
    auto& s = shared();
    const juce::ScopedLock lock (s.cacheLock);
    const auto& frames = large ? s.large : s.small;
    return index >= 0 && (size_t)index < frames.size() && frames[(size_t)index].isValid();
}

int KnobFrameCache::frameIndexFor (float v)
{
    if (!std::isfinite (v))
        v = 0.0f;
    // A non-finite value maps to frame 0. For example, v = 0.5 gives round(63.5) = 64, and values
    // outside 0 … 1 clamp to 0 or 127.
    return juce::jlimit (0, kNumFrames - 1, (int)std::round ((float)(kNumFrames - 1) * v));
}

juce::Image KnobFrameCache::stripCell (int index)
{
    juce::Image strip;
    {
        const juce::ScopedLock lock (shared().cacheLock);
        strip = shared().strip;
    }
    if (!strip.isValid())
        return {};
    return strip.getClippedImage (cellOf (strip, juce::jlimit (0, kNumFrames - 1, index)));
}

juce::Image KnobFrameCache::renderFrame (int index, bool large)
{
    auto& s = shared();
    index = juce::jlimit (0, kNumFrames - 1, index);
    juce::Image strip;
    {
        const juce::ScopedLock lock (s.cacheLock);
        // An unset cache gives an empty image, so load() must run before any frame can be
        // rendered.
        if (s.small.size() != (size_t)kNumFrames)
            return {};
        const auto& frames = large ? s.large : s.small;
        if (frames[(size_t)index].isValid())
            return frames[(size_t)index];
        strip = s.strip;
    }

    // The slow part runs without the lock, so paints never wait for the thread's rendering.
    if (!strip.isValid())
        return {};
    const int size = large ? kLargeSize : kSmallSize;
    auto frame = strip.getClippedImage (cellOf (strip, index))
                     .rescaled (size, size, juce::Graphics::mediumResamplingQuality);

    const juce::ScopedLock lock (s.cacheLock);
    if (s.small.size() != (size_t)kNumFrames)
        return frame; // emptied meanwhile by the teardown: hand the frame out unstored
    // Two threads may render the same frame at once. The first frame stored is kept, and both
    // callers return that one.
    auto& entry = (large ? s.large : s.small)[(size_t)index];
    if (!entry.isValid())
        entry = frame;
    return entry;
}

KnobFrameCache::Prerenderer::Prerenderer() : juce::Thread ("KnobFramePrerender") {}

void KnobFrameCache::Prerenderer::run()
{
    for (int i = 0; i < kNumFrames; ++i)
    {
        if (threadShouldExit())
            return;
        renderFrame (i, false);
    }
}

bool KnobFrameCache::startPrerenderer()
{
    registerReleaseOnce (&KnobFrameCache::release);
    const auto teardownLock = SharedResources::lock();
    auto& s = shared();
    if (s.prerenderer != nullptr || !isStripLoaded())
        return false;
    s.prerenderer = std::make_unique<Prerenderer>();
    s.prerenderer->startThread (juce::Thread::Priority::low);
    return true;
}

bool KnobFrameCache::hasPrerenderer()
{
    const auto teardownLock = SharedResources::lock();
    return shared().prerenderer != nullptr;
}

bool KnobFrameCache::waitForPrerenderer (int timeoutMs)
{
    const auto teardownLock = SharedResources::lock();
    auto& thread = shared().prerenderer;
    return thread == nullptr || thread->waitForThreadToExit (timeoutMs);
}

void KnobFrameCache::release()
{
    // Runs under the teardown lock, from the last processor's destructor.
    auto& s = shared();
    if (s.prerenderer != nullptr)
    {
        // Waits up to 3 seconds; run() checks threadShouldExit before each frame, so it stops
        // after at most one more rescale.
        s.prerenderer->stopThread (3000);
        s.prerenderer.reset();
    }

    const juce::ScopedLock lock (s.cacheLock);
    s.strip = {};
    s.small.clear();
    s.large.clear();
}
