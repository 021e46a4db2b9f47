#include "BinaryData.h"
#include "tools/art/Art.h"

#include <gtest/gtest.h>

namespace
{
/** Pixels whose channels differ by more than a rasteriser's rounding. */
int differingPixels (const juce::Image& a, const juce::Image& b)
{
    const juce::Image::BitmapData da (a, juce::Image::BitmapData::readOnly);
    const juce::Image::BitmapData db (b, juce::Image::BitmapData::readOnly);
    int count = 0;
    for (int y = 0; y < a.getHeight(); ++y)
        for (int x = 0; x < a.getWidth(); ++x)
        {
            const auto p = da.getPixelColour (x, y), q = db.getPixelColour (x, y);
            const int diff =
                juce::jmax (std::abs (p.getRed() - q.getRed()), std::abs (p.getGreen() - q.getGreen()),
                            std::abs (p.getBlue() - q.getBlue()), std::abs (p.getAlpha() - q.getAlpha()));
            count += diff > 48 ? 1 : 0;
        }
    return count;
}

// The embedded images must be what the generator draws from today's layout and code: a layout
// change that was not followed by tools/art/make-art.sh leaves printed features beside the controls.
TEST (CommittedArt, EmbeddedImagesMatchTheGenerator)
{
    const auto& pictures = Art::pictures();
    ASSERT_EQ ((int)pictures.size(), 12);
    for (size_t i = 0; i < pictures.size(); ++i)
    {
        const char* name = BinaryData::namedResourceList[i];
        ASSERT_STREQ (BinaryData::getNamedResourceOriginalFilename (name), pictures[i].fileName);
        int size = 0;
        const auto* data = BinaryData::getNamedResource (name, size);
        const auto committed = juce::ImageFileFormat::loadFrom (data, (size_t)size);
        const auto drawn = pictures[i].draw();
        ASSERT_EQ (committed.getBounds(), drawn.getBounds()) << name;
        // A feature moved by one pixel changes far more pixels than this.
        EXPECT_LE (differingPixels (committed, drawn), 20) << name << ": run tools/art/make-art.sh";
    }
}
} // namespace
