#include "ui/theme/ArtPreloader.h"

#include "plugin/SharedResources.h"
#include "ui/theme/KnobFrameCache.h"
#include "ui/theme/PngDecoder.h"

#include <BinaryData.h>

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

namespace
{
struct Entry
{
    ArtPreloader::Source source;
    bool decoded = false;
    juce::Image image;
};

struct Preloader
{
    std::mutex mutex;
    std::condition_variable changed;
    std::vector<std::shared_ptr<Entry>> entries; // being decoded or waiting to be taken
    std::vector<const void*> undecodable;        // sources that gave no image, until the teardown
    std::thread manager;
    bool stopping = false;

    /** Stops the keeping, waits for the decoding and drops every held image. */
    void stop()
    {
        std::thread finishing;
        {
            const std::lock_guard<std::mutex> lock (mutex);
            stopping = true;
            changed.notify_all();
            finishing = std::move (manager);
        }
        if (finishing.joinable())
            finishing.join();

        const std::lock_guard<std::mutex> lock (mutex);
        entries.clear();
        undecodable.clear();
        stopping = false;
    }

    ~Preloader() { stop(); }
};

Preloader& preloader()
{
    static Preloader p;
    return p;
}

bool isUndecodable (const Preloader& p, const void* data)
{
    return std::find (p.undecodable.begin(), p.undecodable.end(), data) != p.undecodable.end();
}

juce::Image decode (ArtPreloader::Source source)
{
    return decode_png (source.data, (size_t)std::max (source.size, 0));
}

/** An image that does not decode is not tried again until the teardown: the paints that keep asking
    for it (some under the teardown lock) would otherwise decode it over and over. Under the mutex. */
void rememberIfUndecodable (Preloader& p, ArtPreloader::Source source, const juce::Image& image)
{
    if (!image.isValid() && !isUndecodable (p, source.data))
        p.undecodable.push_back (source.data);
}

void decodeInto (Entry& entry)
{
    auto image = decode (entry.source);
    auto& p = preloader();
    const std::lock_guard<std::mutex> lock (p.mutex);
    rememberIfUndecodable (p, entry.source, image);
    entry.image = std::move (image);
    entry.decoded = true;
    p.changed.notify_all();
}

/** Decodes every entry (the first on this thread, the others beside it), then keeps what nobody
    took for a while and lets it go. */
void run (std::vector<std::shared_ptr<Entry>> batch)
{
    juce::Thread::setCurrentThreadName ("ArtPreload");
    std::vector<std::thread> helpers;
    for (size_t i = 1; i < batch.size(); ++i)
        helpers.emplace_back (
            [entry = batch[i]]
            {
                juce::Thread::setCurrentThreadName ("ArtPreload");
                decodeInto (*entry);
            });
    decodeInto (*batch.front());
    for (auto& helper : helpers)
        helper.join();

    auto& p = preloader();
    std::unique_lock<std::mutex> lock (p.mutex);
    p.changed.wait_for (lock, std::chrono::milliseconds (ArtPreloader::kKeepMs),
                        [&p] { return p.stopping || p.entries.empty(); });
    p.entries.clear();
}

/** JUCE's image cache keys an image decoded from memory by the address of its data. */
juce::int64 hashOf (ArtPreloader::Source source)
{
    return (juce::int64) (juce::pointer_sized_int)source.data;
}

std::shared_ptr<Entry> findEntry (const Preloader& p, const void* data)
{
    for (const auto& entry : p.entries)
        if (entry->source.data == data)
            return entry;
    return nullptr;
}
} // namespace

void ArtPreloader::start (const std::vector<Source>& sources)
{
    static std::once_flag registered;
    std::call_once (registered, [] { SharedResources::addReleaseFunction (&ArtPreloader::release); });

    auto& p = preloader();
    std::thread finished;
    {
        const std::lock_guard<std::mutex> lock (p.mutex);
        if (p.stopping || !p.entries.empty() || sources.empty())
            return;
        // With no entries left, the last batch's thread has ended or is about to.
        finished = std::move (p.manager);
    }
    if (finished.joinable())
        finished.join();

    const std::lock_guard<std::mutex> lock (p.mutex);
    if (p.stopping || !p.entries.empty() || p.manager.joinable())
        return; // another thread started one meanwhile
    std::vector<std::shared_ptr<Entry>> batch;
    for (const auto& source : sources)
        if (!isUndecodable (p, source.data))
            batch.push_back (std::make_shared<Entry> (Entry{source, false, {}}));
    if (batch.empty())
        return;
    p.entries = batch;
    p.manager = std::thread (run, std::move (batch));
}

void ArtPreloader::startWindowArt()
{
    std::vector<Source> missing;
    if (!KnobFrameCache::isStripLoaded())
        missing.push_back (knobStrip());
    for (const auto& source : {backgroundArt(), undoRedoArt()})
        if (!juce::ImageCache::getFromHashCode (hashOf (source)).isValid())
            missing.push_back (source);
    start (missing);
}

juce::Image ArtPreloader::take (Source source)
{
    auto& p = preloader();
    {
        std::unique_lock<std::mutex> lock (p.mutex);
        if (auto entry = findEntry (p, source.data))
        {
            p.changed.wait (lock, [&entry] { return entry->decoded; });
            // Another caller may have taken it meanwhile, or the teardown dropped it: then decode here.
            const auto held = std::find (p.entries.begin(), p.entries.end(), entry);
            if (held != p.entries.end())
            {
                auto image = std::move (entry->image);
                p.entries.erase (held);
                p.changed.notify_all();
                return image;
            }
        }
        if (isUndecodable (p, source.data))
            return {};
    }
    auto image = decode (source);
    const std::lock_guard<std::mutex> lock (p.mutex);
    rememberIfUndecodable (p, source, image);
    return image;
}

juce::Image ArtPreloader::takeThroughImageCache (Source source)
{
    const auto hash = hashOf (source);
    if (auto cached = juce::ImageCache::getFromHashCode (hash); cached.isValid())
        return cached;
    auto image = take (source);
    juce::ImageCache::addImageToCache (image, hash);
    return image;
}

bool ArtPreloader::isHeld (Source source)
{
    auto& p = preloader();
    const std::lock_guard<std::mutex> lock (p.mutex);
    return findEntry (p, source.data) != nullptr;
}

void ArtPreloader::release()
{
    preloader().stop();
}

ArtPreloader::Source ArtPreloader::backgroundArt()
{
    return {BinaryData::bg_png, BinaryData::bg_pngSize};
}

ArtPreloader::Source ArtPreloader::undoRedoArt()
{
    return {BinaryData::undoredo_png, BinaryData::undoredo_pngSize};
}

ArtPreloader::Source ArtPreloader::knobStrip()
{
    return {BinaryData::fs_knob_strip_png, BinaryData::fs_knob_strip_pngSize};
}
