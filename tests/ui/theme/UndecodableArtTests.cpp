#include "BinaryData.h"
#include "plugin/SharedResources.h"
#include "ui/ControlTestSupport.h"
#include "ui/controls/LaneToggleButtons.h"
#include "ui/controls/ParameterSlider.h"
#include "ui/editor/UndoRedoButtons.h"
#include "ui/theme/ArtPreloader.h"
#include "ui/theme/PngDecoder.h"

#include <gtest/gtest.h>

#include <map>
#include <mutex>

namespace
{
/** Art that never decodes, counting the attempts per image. Each paint asks for its art again, so
    an image that failed once must not be decoded again (some of it under the teardown lock). */
struct UndecodableArt : ::testing::Test, ControlFixture
{
    static inline std::mutex mutex;
    static inline std::map<const void*, int> attempts;

    static juce::Image refuse (const void* data, size_t)
    {
        const std::lock_guard<std::mutex> lock (mutex);
        ++attempts[data];
        return {};
    }

    static int attemptsOf (const void* data)
    {
        const std::lock_guard<std::mutex> lock (mutex);
        return attempts[data];
    }

    /** The last instance's teardown: the shared art is dropped and tried again on the next use. */
    static void startOver()
    {
        SharedResources::registerInstance();
        SharedResources::unregisterInstance();
        ArtPreloader::release();
        juce::ImageCache::releaseUnusedImages();
    }

    static juce::Image paint (juce::Component& c) { return c.createComponentSnapshot (c.getLocalBounds()); }

    void SetUp() override
    {
        ASSERT_EQ (SharedResources::instanceCount(), 0);
        startOver();
        const std::lock_guard<std::mutex> lock (mutex);
        attempts.clear();
    }

    // The tests after these find the real art again.
    void TearDown() override { startOver(); }

    ScopedPngDecoder standIn{&refuse};
};
} // namespace

TEST_F (UndecodableArt, AKnobTriesItsStripOnceAndDrawsTheVectorKnob)
{
    sm.set_parameter_normalised (pidx::GLOBAL_MIX, 0.5f);
    ParameterSlider knob (&sm, pidx::GLOBAL_MIX);
    knob.setSize (100, 100);
    paint (knob);
    const auto image = paint (knob);
    EXPECT_EQ (attemptsOf (BinaryData::fs_knob_strip_png), 1);

    // At mid-range the pointer stands straight up inside the ring; the rest is see-through.
    EXPECT_EQ (image.getPixelAt (50, 30), juce::Colours::black);
    EXPECT_EQ (image.getPixelAt (1, 50), juce::Colours::black);
    EXPECT_EQ (image.getPixelAt (50, 75).getAlpha(), 0);

    startOver();
    paint (knob);
    EXPECT_EQ (attemptsOf (BinaryData::fs_knob_strip_png), 2) << "a later instance tries again";
}

TEST_F (UndecodableArt, APadTriesItsStripOnceAndDrawsItsLetteredFallback)
{
    const auto mute = pidx::lane (1, pidx::LANE_MUTE);
    sm.set_parameter_value (mute, 1.0f);
    MuteButton pad (&sm, mute);
    pad.setSize (26, 26);
    paint (pad);
    const auto image = paint (pad);
    EXPECT_EQ (attemptsOf (BinaryData::mute_strip_png), 1);
    EXPECT_EQ (image.getPixelAt (4, 4), juce::Colour (0xff808080)); // unlit grey, outside the letter
}

TEST_F (UndecodableArt, UndoAndRedoTryTheirArtOnceAndKeepTheirFrames)
{
    UndoRedoButtons buttons (&sm);
    buttons.setSize (60, 30);
    paint (buttons);
    const auto image = paint (buttons);
    EXPECT_EQ (attemptsOf (BinaryData::undoredo_png), 1);
    EXPECT_FALSE (buttons.getUndoButton().getIcon().isValid());
    EXPECT_GT (image.getPixelAt (1, 15).getAlpha(), 0) << "the frame is drawn without its glyph";
}
