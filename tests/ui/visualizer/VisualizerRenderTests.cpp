/*
 * Tests how TransientVisualizer turns its sample history into a picture of 3-pixel columns. It
 * covers lane colours chosen from the hard and soft flags, greying by mute and solo, huge,
 * infinite, NaN and very quiet peaks, and the scroll that moves the picture by whole columns while
 * carrying leftover samples and pixels. renderPass() returns whether it produced a frame;
 * copyCurrentImage() gives the picture and copyFrontImage() the image shown at the paint scale.
 * One test checks a scrolled picture against a full redraw of the same history, and the last one
 * checks the painted component.
 */
#include "VisualizerTestSupport.h"

#include "ui/visualizer/LaneColours.h"

#include <gtest/gtest.h>

namespace
{
/** 60 × 30 pixels at 1 kHz: 50 samples per pixel (read without stride), 150 per 3-pixel column,
    ten rows of dots. Column j of a full redraw shows samples [len − (20 − j) × 150, … + 150). */
struct RenderFixture : ::testing::Test
{
    VisualizerSource source{1000.0};
    std::unique_ptr<TransientVisualizer> v = source.make (60, 30);

    /** Three seconds at full scale with flags per column: 'h' hard, 's' soft, 'b' both, '.' none. */
    void feedColumns (const std::string& flags)
    {
        // Each flag character stands for one 150-sample column, so 20 characters fill the whole
        // 3000-sample history and line up with columns 0 … 19.
        const auto columns = (int)flags.size();
        std::vector<float> samples ((size_t)(columns * 150), 1.0f);
        std::vector<uint8_t> hard (samples.size(), 0), soft (samples.size(), 0);
        for (int c = 0; c < columns; ++c)
        {
            const auto f = flags[(size_t)c];
            // Each column gets at most one flagged sample, at its middle (offset 75), so the flag
            // falls inside that column's range.
            hard[(size_t)(c * 150 + 75)] = f == 'h' || f == 'b';
            soft[(size_t)(c * 150 + 75)] = f == 's' || f == 'b';
        }
        // Queue only: the samples reach the visualizer through the pump below.
        source.feed (samples, hard, soft, false);
        v->pumpFrame();
    }

    juce::Colour body (const juce::Image& image, int column) const
    {
        // Row 9 is the bottom dot row of the 30-pixel height; 3 × 9 + 1 = 28 is the centre of its
        // 3-pixel dot.
        return pixelAt (image, 3 * column + 1, 3 * 9 + 1);
    }
    juce::Colour topDot (const juce::Image& image, int column) const
    {
        // The centre of the top row's dot, which a full-scale column reaches.
        return pixelAt (image, 3 * column + 1, 1);
    }
};
} // namespace

TEST_F (RenderFixture, ColumnsTakeTheirLaneColourWithHardOverSoft)
{
    // Reading from the right: column 19 is hard, 18 soft, 17 unflagged and 16 both.
    feedColumns ("................b.sh");
    ASSERT_TRUE (v->renderPass());
    const auto image = v->copyCurrentImage();
    // Hard columns take lane colour 0, soft columns lane 1 and unflagged columns lane 2.
    EXPECT_EQ (body (image, 19), kLaneColours[0]);
    EXPECT_EQ (topDot (image, 19), VisualizerColours::topDot[0]);
    EXPECT_EQ (body (image, 18), kLaneColours[1]);
    EXPECT_EQ (topDot (image, 18), VisualizerColours::topDot[1]);
    EXPECT_EQ (body (image, 17), kLaneColours[2]);
    EXPECT_EQ (body (image, 16), kLaneColours[0]); // both flags: hard wins
}

TEST_F (RenderFixture, MutedAndNotSoloedLanesAreGreyed)
{
    feedColumns ("................b.sh");
    // A mute value of 0 on lane 1 greys only the hard columns.
    source.sm.set_parameter_value (pidx::lane (1, pidx::LANE_MUTE), 0.0f);
    ASSERT_TRUE (v->renderPass());
    auto image = v->copyCurrentImage();
    EXPECT_EQ (body (image, 19), VisualizerColours::greyed);
    EXPECT_EQ (topDot (image, 19), VisualizerColours::greyedTop);
    EXPECT_EQ (body (image, 18), kLaneColours[1]);

    source.sm.set_parameter_value (pidx::lane (1, pidx::LANE_MUTE), 1.0f);
    // With lane 2 soloed, the hard and unflagged columns are greyed and only the soft ones keep
    // their colour.
    source.sm.set_parameter_value (pidx::lane (2, pidx::LANE_SOLO), 1.0f);
    // resized() makes the next pass a full redraw, so every column is drawn with the new mute and
    // solo state.
    v->resized();
    ASSERT_TRUE (v->renderPass());
    image = v->copyCurrentImage();
    EXPECT_EQ (body (image, 19), VisualizerColours::greyed);
    EXPECT_EQ (body (image, 18), kLaneColours[1]);
    EXPECT_EQ (body (image, 17), VisualizerColours::greyed);
}

TEST_F (RenderFixture, PeaksFarAboveFullScaleOrNotFiniteDrawAFullColumn)
{
    std::vector<float> samples (3000, 0.0f);
    // 1e30 falls in column 19 (samples 2850 … 2999), infinity in column 18 (2700 … 2849) and NaN
    // in column 16 (2400 … 2549).
    samples[2900] = 1.0e30f;
    samples[2700] = std::numeric_limits<float>::infinity();
    samples[2500] = std::numeric_limits<float>::quiet_NaN();
    source.feed (samples, {}, {}, false);
    v->pumpFrame();
    ASSERT_TRUE (v->renderPass());
    const auto image = v->copyCurrentImage();
    // The columns are unflagged and use lane 2's top dot, so the huge and the infinite peak both
    // draw up to the top row.
    EXPECT_EQ (topDot (image, 19), VisualizerColours::topDot[2]);
    EXPECT_EQ (topDot (image, 18), VisualizerColours::topDot[2]);
    EXPECT_EQ (body (image, 16), VisualizerColours::background); // NaN reads as silence
}

TEST_F (RenderFixture, AQuietPeakBelowTheTableDrawsNothing)
{
    source.feed (std::vector<float> (3000, 0.0009f), {}, {}, false); // below 1/1023: −100 dB
    v->pumpFrame();
    ASSERT_TRUE (v->renderPass());
    // Column 19 holds only these quiet samples, so even its bottom dot stays background.
    EXPECT_EQ (body (v->copyCurrentImage(), 19), VisualizerColours::background);
}

TEST (VisualizerScroll, SamplesPerPixelCarriesAndWholeThreePixelShifts)
{
    VisualizerSource source{48000.0};
    auto v = source.make (1000, 60);
    v->renderPass(); // the full redraw after the first layout
    // 1000 pixels show the 144000-sample history, which is 144 samples per pixel.
    EXPECT_EQ (v->getSamplesPerPixel(), 144);

    source.feed (std::vector<float> (800, 0.5f), {}, {}, false);
    v->pumpFrame();
    EXPECT_TRUE (v->renderPass()); // 5 pixels: one 3-pixel shift, 2 pixels kept
    // 800 / 144 = 5 pixels with 80 samples left; 3 of the 5 pixels make one whole column shift and
    // 2 wait in the column carry.
    EXPECT_FLOAT_EQ (v->getSampleCarry(), 80.0f);
    EXPECT_FLOAT_EQ (v->getColumnCarry(), 2.0f);
    EXPECT_EQ (v->getShiftedPixels(), 3);

    // 80 + 144 = 224 samples make one more pixel with 80 left, and 2 + 1 = 3 carried pixels make
    // the second shift.
    source.feed (std::vector<float> (144, 0.5f), {}, {}, false);
    v->pumpFrame();
    EXPECT_TRUE (v->renderPass()); // one more pixel makes a second shift
    EXPECT_EQ (v->getShiftedPixels(), 6);
    EXPECT_FLOAT_EQ (v->getColumnCarry(), 0.0f);

    source.feed (std::vector<float> (100, 0.5f), {}, {}, false);
    v->pumpFrame();
    EXPECT_FALSE (v->renderPass()); // less than a pixel: no frame
    // 80 + 100 = 180 samples give one pixel and leave 36, which is not a whole 3-pixel shift, so
    // no frame is produced.
    EXPECT_FLOAT_EQ (v->getSampleCarry(), 180.0f - 144.0f);
}

TEST (VisualizerScroll, TheScrolledPictureEqualsAFullRedrawOfTheSameHistory)
{
    // 200 samples per pixel (read with a stride of 4); blocks of 600 samples move the picture by
    // exactly one 3-pixel column, so no carry is left to misalign the two pictures.
    VisualizerSource source{8000.0};
    // 8000 Hz keeps 24000 samples; over 120 pixels that is 200 per pixel, so a 600-sample block is
    // exactly one column.
    auto v = source.make (120, 45);
    v->renderPass();
    // A fixed seed gives the same blocks on every run; about one sample in eight is loud and the
    // rest stay below 0.05.
    juce::Random random (7);
    for (int frame = 0; frame < 40; ++frame)
    {
        std::vector<float> block (600);
        std::vector<uint8_t> hard (block.size()), soft (block.size());
        for (size_t i = 0; i < block.size(); ++i)
        {
            block[i] = random.nextFloat() * (random.nextInt (8) == 0 ? 1.0f : 0.05f);
            hard[i] = random.nextInt (50) == 0;
            soft[i] = random.nextInt (25) == 0;
        }
        source.feed (block, hard, soft, false);
        v->pumpFrame();
        ASSERT_TRUE (v->renderPass());
    }
    ASSERT_EQ (v->getSampleCarry(), 0.0f);
    ASSERT_EQ (v->getColumnCarry(), 0.0f);
    const auto scrolled = v->copyCurrentImage();

    // resized() forces a full redraw of the same history, which is then checked pixel by pixel
    // against the scrolled picture.
    v->resized();
    v->renderPass();
    const auto full = v->copyCurrentImage();
    for (int x = 0; x < 120; ++x)
        for (int y = 0; y < 45; ++y)
            ASSERT_EQ (pixelAt (scrolled, x, y), pixelAt (full, x, y)) << x << ", " << y;
}

TEST (VisualizerScroll, TenSecondsAt192kHzAdvanceByExactlySamplesOverSamplesPerPixel)
{
    VisualizerSource source{192000.0};
    auto v = source.make (541, 293);
    v->renderPass();
    const auto spp = v->getSamplesPerPixel();
    EXPECT_EQ (spp, 1064); // 576000 / 541

    // Ten seconds at 192 kHz come in 600 blocks of 3200: 1920000 / 1064 = 1804 pixels with 544
    // samples left, and 1804 rounded down to a multiple of 3 gives 1803 shifted pixels.
    const int total = 1920000, perFrame = 3200;
    std::vector<float> block ((size_t)perFrame, 0.25f);
    for (int done = 0; done < total; done += perFrame)
    {
        source.feed (block, {}, {}, false);
        v->pumpFrame();
        v->renderPass();
    }
    EXPECT_EQ (v->getAdvancedPixels(), total / spp);
    EXPECT_FLOAT_EQ (v->getSampleCarry(), (float)(total % spp));
    EXPECT_EQ (v->getShiftedPixels(), (total / spp) / 3 * 3);
}

TEST (VisualizerScroll, AQuietDisplayIsRedrawnInFullEvery120Passes)
{
    VisualizerSource source{48000.0};
    auto v = source.make (90, 30);
    // Counts render passes until one yields a frame and returns −1 if none does within 500.
    const auto passesUntilAFrame = [&]
    {
        for (int pass = 1; pass <= 500; ++pass)
            if (v->renderPass())
                return pass;
        return -1;
    };
    EXPECT_EQ (passesUntilAFrame(), 1);   // the full redraw after layout, itself a quiet pass
    EXPECT_EQ (passesUntilAFrame(), 119); // the 120th quiet pass in a row
    EXPECT_EQ (passesUntilAFrame(), 120);
}

TEST (VisualizerScroll, AtTwiceThePixelScaleTheShownImageIsAnOpaqueDoubleSizeCopy)
{
    VisualizerSource source{48000.0};
    auto v = source.make (100, 40);
    v->renderPass();
    EXPECT_EQ (v->copyFrontImage().getWidth(), 100); // scale 1: the picture itself

    // At paint scale 2 the shown image is a 200 × 80 copy of the 100 × 40 picture, in RGB with no
    // alpha.
    v->setPaintScaleForTest (2.0f);
    v->resized();
    ASSERT_TRUE (v->renderPass());
    const auto front = v->copyFrontImage();
    EXPECT_EQ (front.getWidth(), 200);
    EXPECT_EQ (front.getHeight(), 80);
    EXPECT_EQ (front.getFormat(), juce::Image::RGB);
    // Pixel (150, 70) maps to (75, 35) of the picture, which is still background because no audio
    // was fed.
    EXPECT_EQ (pixelAt (front, 150, 70), VisualizerColours::background);
}

TEST (VisualizerScroll, PaintShowsTheRenderedPictureUnderTheLines)
{
    VisualizerSource source{1000.0};
    auto v = source.make (300, 200);
    // 3000 samples at 1.0 fill the 1 kHz history with 0 dB columns.
    source.feed (std::vector<float> (3000, 1.0f), {}, {}, false);
    v->pumpFrame();
    v->renderPass();
    const auto snapshot = v->createComponentSnapshot (v->getLocalBounds(), true, 1.0f);
    // Threshold 1 (−6 dB) lies on row 31 of 200 over −70 … +6 dB; its line is drawn at 31.5.
    EXPECT_EQ (pixelAt (snapshot, 250, 31), juce::Colours::white);
    // Row 29 lies above the threshold line, so it must not be white.
    EXPECT_NE (pixelAt (snapshot, 250, 29), juce::Colours::white);
    EXPECT_EQ (pixelAt (snapshot, 250, 100), kLaneColours[2]); // a dot of the 0 dB columns
}
