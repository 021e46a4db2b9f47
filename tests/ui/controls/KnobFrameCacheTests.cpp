#include "plugin/SharedResources.h"
#include "ui/ControlTestSupport.h"
#include "ui/controls/ParameterSlider.h"
#include "ui/theme/StripImages.h"

#include <gtest/gtest.h>

// The process-wide knob strip, its frames and the pre-render thread follow the instances: the
// last one to go releases them, and the next one starts over.
TEST (KnobPrerenderThreads, TheLastInstanceReleasesStripCacheAndThreadAndTheNextRecreatesThem)
{
    ASSERT_EQ (SharedResources::instanceCount(), 0);
    TestProcessor processor;

    for (int round = 0; round < 2; ++round)
    {
        SCOPED_TRACE (round);
        SharedResources::registerInstance();
        {
            ParameterSlider knob (processor.manager.get(), pidx::GLOBAL_MIX);
            EXPECT_TRUE (KnobFrameCache::isSetUp());
            ASSERT_TRUE (KnobFrameCache::isStripLoaded());
            EXPECT_TRUE (ParameterSlider::start_prerender_thread());
            EXPECT_FALSE (ParameterSlider::start_prerender_thread()); // a second editor starts none
            EXPECT_TRUE (KnobFrameCache::hasPrerenderer());

            // Paints race the thread for the same frames; whoever renders first wins.
            for (int i = 0; i < KnobFrameCache::kNumFrames; i += 3)
                EXPECT_EQ (ParameterSlider::render_frame (i, false).getWidth(), KnobFrameCache::kSmallSize);
            StripImages::get (StripImages::Strip::mute);
        }
        if (round == 1)
        {
            ASSERT_TRUE (KnobFrameCache::waitForPrerenderer (10000));
            for (int i = 0; i < KnobFrameCache::kNumFrames; ++i)
                EXPECT_TRUE (KnobFrameCache::isCached (i, false)) << i;
        }

        SharedResources::unregisterInstance(); // round 0 stops the thread while it may still run
        EXPECT_FALSE (KnobFrameCache::isStripLoaded());
        EXPECT_FALSE (KnobFrameCache::isSetUp());
        EXPECT_FALSE (KnobFrameCache::hasPrerenderer());
        EXPECT_FALSE (StripImages::isLoaded (StripImages::Strip::mute));
        EXPECT_FALSE (ParameterSlider::render_frame (0, false).isValid());
    }
}

TEST (KnobFrames, AFrameHandedOutStaysValidWhenTheCacheIsEmptied)
{
    TestProcessor processor;
    SharedResources::registerInstance();
    ParameterSlider::load_frame_cache();
    const auto frame = ParameterSlider::render_frame (5, false);
    SharedResources::unregisterInstance();
    ASSERT_TRUE (frame.isValid());
    EXPECT_EQ (frame.getWidth(), KnobFrameCache::kSmallSize);
    EXPECT_GT (frame.getPixelAt (64, 64).getAlpha(), 0);
}
