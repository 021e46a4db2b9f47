/*
 * Compares the project's decode_png with JUCE's own image loader on every embedded PNG, line by
 * line and including the originalImageHadAlpha property. It also checks that damaged or foreign
 * data gives an invalid image.
 */
#include "BinaryData.h"
#include "ui/theme/PngDecoder.h"

#include <gtest/gtest.h>

#include <cstring>

namespace
{
/** Whether both images have the same format, size and bytes on every line. */
::testing::AssertionResult sameImage (const juce::Image& a, const juce::Image& b)
{
    // Format and bounds are compared first, so the line comparison below reads the same number of
    // bytes from both images.
    if (a.getFormat() != b.getFormat() || a.getBounds() != b.getBounds())
        return ::testing::AssertionFailure() << "format or size differs";
    const juce::Image::BitmapData da (a, juce::Image::BitmapData::readOnly);
    const juce::Image::BitmapData db (b, juce::Image::BitmapData::readOnly);
    for (int y = 0; y < a.getHeight(); ++y)
        if (std::memcmp (da.getLinePointer (y), db.getLinePointer (y),
                         (size_t)(a.getWidth() * da.pixelStride)) != 0)
            return ::testing::AssertionFailure() << "line " << y << " differs";
    return ::testing::AssertionSuccess();
}
} // namespace

TEST (PngDecoder, EveryEmbeddedImageDecodesToJucesPixels)
{
    int images = 0;
    for (int i = 0; i < BinaryData::namedResourceListSize; ++i)
    {
        const char* name = BinaryData::namedResourceList[i];
        if (!juce::String (BinaryData::getNamedResourceOriginalFilename (name)).endsWith (".png"))
            continue;
        int size = 0;
        const auto* data = BinaryData::getNamedResource (name, size);
        const auto ours = decode_png (data, (size_t)size);
        const auto juces = juce::ImageFileFormat::loadFrom (data, (size_t)size);
        ASSERT_TRUE (juces.isValid()) << name;
        EXPECT_TRUE (sameImage (ours, juces)) << name;
        // The two defaults differ (-1 and -2), so a property missing on either side fails instead
        // of matching.
        EXPECT_EQ (ours.getProperties()->getWithDefault ("originalImageHadAlpha", -1),
                   juces.getProperties()->getWithDefault ("originalImageHadAlpha", -2))
            << name;
        ++images;
    }
    // Fails if no PNG was found, so the loop cannot pass without checking anything.
    EXPECT_GT (images, 0);
}

TEST (PngDecoder, DamagedOrForeignDataGivesNoImage)
{
    const auto* png = BinaryData::undoredo_png;
    const auto size = (size_t)BinaryData::undoredo_pngSize;
    const char notPng[] = "GIF89a, certainly not a PNG";
    struct Case
    {
        const char* what;
        const void* data;
        size_t size;
    };
    // A null pointer with size zero must also give an invalid image rather than be read.
    const Case cases[] = {
        {"cut in the middle of its pixels", png, size / 2},
        {"cut inside its header", png, 20},
        {"only the signature", png, 8},
        {"not a PNG", notPng, sizeof (notPng)},
        {"nothing", nullptr, 0},
    };
    for (const auto& c : cases)
        EXPECT_FALSE (decode_png (c.data, c.size).isValid()) << c.what;
}
