/*
 * Decodes the embedded control strips on first request and keeps one image per strip until the
 * SharedResources teardown clears them. get() decodes under the teardown lock and halves some
 * strips in each dimension. It also records strips that failed, so those are not decoded again.
 * drawFrame() draws the left or right half of a two-frame strip and, for a pressed control, adds a
 * tinted overlay in the frame's shape.
 */
#include "ui/theme/StripImages.h"

#include "plugin/SharedResources.h"
#include "ui/theme/PngDecoder.h"

#include <BinaryData.h>

#include <array>
#include <mutex>

// Halves each side but never goes below 1 pixel, so a 300×41 image becomes 150×20. A negative size
// or a failed decode gives an empty image.
juce::Image load_half_size_image (const void* data, int size)
{
    const auto image = decode_png (data, (size_t)juce::jmax (size, 0));
    if (!image.isValid())
        return {};
    return image.rescaled (juce::jmax (image.getWidth() / 2, 1), juce::jmax (image.getHeight() / 2, 1),
                           juce::Graphics::mediumResamplingQuality);
}

namespace
{
struct Source
{
    const char* data;
    int size;
    bool halfSize;
};

// get() and isLoaded() index arrays of this length by the strip's enum value.
constexpr size_t kNumStrips = 6;

Source sourceOf (StripImages::Strip strip)
{
    switch (strip)
    {
    case StripImages::Strip::button:
        return {BinaryData::button_strip_png, BinaryData::button_strip_pngSize, true};
    case StripImages::Strip::switchLever:
        return {BinaryData::switch_strip_png, BinaryData::switch_strip_pngSize, true};
    case StripImages::Strip::mute:
        return {BinaryData::mute_strip_png, BinaryData::mute_strip_pngSize, false};
    case StripImages::Strip::solo:
        return {BinaryData::solo_strip_png, BinaryData::solo_strip_pngSize, false};
    case StripImages::Strip::fxSelector:
        return {BinaryData::fxselect_strip_png, BinaryData::fxselect_strip_pngSize, true};
    case StripImages::Strip::ledOn:
        return {BinaryData::led_ON_png, BinaryData::led_ON_pngSize, true};
    }
    // A value outside the named cases gives a source with no data.
    return {nullptr, 0, false};
}

// Every access runs under the teardown lock of SharedResources.
std::array<juce::Image, kNumStrips>& strips()
{
    static std::array<juce::Image, kNumStrips> images;
    return images;
}

// A strip that did not decode is not tried again until the teardown: every paint asks for it, and
// decoding again under the teardown lock would gain nothing but stall the paints.
std::array<bool, kNumStrips>& undecodable()
{
    static std::array<bool, kNumStrips> failed{};
    return failed;
}

void releaseStrips()
{
    for (auto& image : strips())
        image = {};
    // Clearing the failure marks lets the first get() after a teardown try every strip again.
    undecodable().fill (false);
}
} // namespace

juce::Image StripImages::get (Strip strip)
{
    static std::once_flag registered;
    std::call_once (registered, [] { SharedResources::addReleaseFunction (&releaseStrips); });

    const auto teardownLock = SharedResources::lock();
    auto& image = strips()[(size_t)strip];
    auto& failed = undecodable()[(size_t)strip];
    if (!image.isValid() && !failed)
    {
        const auto source = sourceOf (strip);
        image = source.halfSize ? load_half_size_image (source.data, source.size)
                                : decode_png (source.data, (size_t)source.size);
        // The failure is recorded under the same lock, so later calls return the empty image
        // without decoding.
        failed = !image.isValid();
    }
    return image;
}

bool StripImages::isLoaded (Strip strip)
{
    const auto teardownLock = SharedResources::lock();
    return strips()[(size_t)strip].isValid();
}

void StripImages::drawFrame (juce::Graphics& g, const juce::Image& strip, bool on, bool pressed,
                             juce::Rectangle<int> area)
{
    // The strip holds two frames side by side, off on the left and on on the right. For example, a
    // 200-pixel-wide strip draws source x 100 … 200 when on.
    const int frameWidth = strip.getWidth() / 2;
    g.setImageResamplingQuality (juce::Graphics::highResamplingQuality);
    g.drawImage (strip, area.getX(), area.getY(), area.getWidth(), area.getHeight(), on ? frameWidth : 0, 0,
                 frameWidth, strip.getHeight());
    // The highlight takes the frame's own shape, so a rounded pad does not gain a square halo.
    if (pressed)
    {
        g.setColour (pressHighlight);
        // The final true fills the frame's alpha mask with the current colour instead of drawing
        // the frame's own pixels.
        g.drawImage (strip, area.getX(), area.getY(), area.getWidth(), area.getHeight(), on ? frameWidth : 0,
                     0, frameWidth, strip.getHeight(), true);
    }
}
