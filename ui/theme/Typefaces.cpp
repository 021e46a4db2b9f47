/*
 * Builds each embedded typeface lazily from its compiled-in bytes and keeps it in a process-wide
 * cache guarded by one mutex. The first lookup registers release with SharedResources; release
 * empties both slots, so a later lookup builds them again. The font helpers fall back to a default
 * font of the asked height when a typeface could not be made.
 */
#include "ui/theme/Typefaces.h"

#include "BinaryData.h"
#include "plugin/SharedResources.h"

#include <mutex>

namespace
{
struct Cache
{
    std::mutex mutex;
    juce::Typeface::Ptr mono, light;
};

Cache& cache()
{
    static Cache c;
    return c;
}

void release()
{
    auto& c = cache();
    const std::lock_guard<std::mutex> lock (c.mutex);
    c.mono = nullptr;
    c.light = nullptr;
}

// The member pointer picks the mono or light slot, so both typefaces share one lookup path. A
// creation that yields null leaves the slot null, and the next call tries again.
juce::Typeface::Ptr get (juce::Typeface::Ptr Cache::*slot, const char* data, int size)
{
    // Registered outside the cache's lock: the release runs under the instance registry's lock,
    // so taking the two the other way round here could deadlock.
    static std::once_flag registered;
    std::call_once (registered, [] { SharedResources::addReleaseFunction (release); });

    auto& c = cache();
    const std::lock_guard<std::mutex> lock (c.mutex);
    auto& typeface = c.*slot;
    if (typeface == nullptr)
        typeface = juce::Typeface::createSystemTypefaceFor (data, (size_t)size);
    return typeface;
}

juce::Font fontOf (juce::Typeface::Ptr typeface, float height)
{
    if (typeface == nullptr)
        return juce::Font (height);
    return juce::Font (typeface).withHeight (height);
}
} // namespace

juce::Typeface::Ptr Typefaces::mono()
{
    return get (&Cache::mono, BinaryData::DejaVuSansMono_ttf, BinaryData::DejaVuSansMono_ttfSize);
}

juce::Typeface::Ptr Typefaces::light()
{
    return get (&Cache::light, BinaryData::DejaVuSansExtraLight_ttf,
                BinaryData::DejaVuSansExtraLight_ttfSize);
}

juce::Font Typefaces::monoFont (float height)
{
    return fontOf (mono(), height);
}

juce::Font Typefaces::lightFont (float height)
{
    return fontOf (light(), height);
}
