/*
 * Checks the embedded resources: every image decodes at the size its users cut frames from, and
 * BinaryData's name list and lookups give the expected results. It also checks that the two
 * embedded typefaces load under their names and are made again after the last plug-in instance is
 * gone.
 */
#include "BinaryData.h"
#include "plugin/SharedResources.h"
#include "ui/theme/Typefaces.h"

#include <gtest/gtest.h>

namespace
{
struct ImageResource
{
    const char* name;
    int width, height;
};

// Every embedded image, with the pixel size its users cut frames from.
const ImageResource kImages[] = {
    {"bg_png", 2000, 1500},
    {"button_strip_png", 480, 240},
    {"switch_strip_png", 400, 100},
    {"mute_strip_png", 200, 100},
    {"solo_strip_png", 200, 100},
    {"fxselect_strip_png", 468, 378},
    {"knob_png", 200, 200},
    {"fs_knob_strip_png", 8192, 1024}, // 128 frames of 256 × 256 in 4 rows of 32
    {"fs_knobGREEN_strip_png", 512, 64},
    {"led_ON_png", 100, 100},
    {"undoredo_png", 1797, 980},
    {"hpsym_png", 750, 500},
};

TEST (EmbeddedResources, EveryImageDecodesAtItsSize)
{
    for (const auto& expected : kImages)
    {
        int size = 0;
        const auto* data = BinaryData::getNamedResource (expected.name, size);
        // ASSERT stops the test at the first missing resource, before it loads from a null
        // pointer.
        ASSERT_NE (data, nullptr) << expected.name;
        const auto image = juce::ImageFileFormat::loadFrom (data, (size_t)size);
        ASSERT_TRUE (image.isValid()) << expected.name;
        EXPECT_EQ (image.getWidth(), expected.width) << expected.name;
        EXPECT_EQ (image.getHeight(), expected.height) << expected.name;
    }
}

TEST (EmbeddedResources, ListAndLookups)
{
    // Fourteen resources: the twelve images listed above, then the two fonts at indices 12 and 13.
    ASSERT_EQ (BinaryData::namedResourceListSize, 14);
    EXPECT_STREQ (BinaryData::namedResourceList[0], "bg_png");
    EXPECT_STREQ (BinaryData::namedResourceList[12], "DejaVuSansMono_ttf");
    EXPECT_STREQ (BinaryData::namedResourceList[13], "DejaVuSansExtraLight_ttf");

    // size starts at -1 so the test shows the lookup sets it: to the resource's size on a hit and
    // to 0 on a miss.
    int size = -1;
    EXPECT_NE (BinaryData::getNamedResource ("bg_png", size), nullptr);
    EXPECT_EQ (size, BinaryData::bg_pngSize);
    EXPECT_EQ (BinaryData::getNamedResource ("bg.png", size), nullptr); // a file name is not a resource name
    EXPECT_EQ (size, 0);
    EXPECT_STREQ (BinaryData::getNamedResourceOriginalFilename ("hpsym_png"), "hp-sym.png");
}

TEST (Typefaces, EmbeddedFontsAreTheOnesNamed)
{
    ASSERT_NE (Typefaces::mono(), nullptr);
    ASSERT_NE (Typefaces::light(), nullptr);
    EXPECT_EQ (Typefaces::mono()->getName(), "DejaVu Sans Mono");
    EXPECT_EQ (Typefaces::light()->getName(), "DejaVu Sans");
    EXPECT_EQ (Typefaces::light()->getStyle(), "ExtraLight");

    const auto mono = Typefaces::monoFont (12.0f);
    EXPECT_FLOAT_EQ (mono.getHeight(), 12.0f);
    // Equal widths for "iiii" and "WWWW" show the mono font is monospaced, while the light font's
    // widths differ.
    EXPECT_FLOAT_EQ (mono.getStringWidthFloat ("iiii"), mono.getStringWidthFloat ("WWWW"));
    const auto light = Typefaces::lightFont (12.0f);
    EXPECT_LT (light.getStringWidthFloat ("iiii"), light.getStringWidthFloat ("WWWW"));
}

TEST (Typefaces, ReleasedWithTheLastInstanceAndMadeAgain)
{
    // Skipped while any instance is live, because the typefaces are released only when the count
    // falls to zero.
    if (SharedResources::instanceCount() != 0)
        GTEST_SKIP() << "another test holds a live instance";
    const auto before = Typefaces::mono();
    // One register and unregister takes the count from zero to one and back, releasing the
    // typefaces, so the next mono() call makes a new object.
    SharedResources::registerInstance();
    SharedResources::unregisterInstance();
    const auto after = Typefaces::mono();
    ASSERT_NE (after, nullptr);
    EXPECT_NE (after.get(), before.get());
    EXPECT_EQ (after->getName(), "DejaVu Sans Mono");
}
} // namespace
