#include "state/StateManager.h"

#include <gtest/gtest.h>
#include <juce_events/juce_events.h>

int main (int argc, char** argv)
{
    ::testing::InitGoogleTest (&argc, argv);
    juce::ScopedJuceInitialiser_GUI juce;

    // No test may touch a real user's preset folder.
    const auto presetsRoot = juce::File::createTempFile ("vortell-presets");
    StateManager::setPresetsRootOverride (presetsRoot);

    const auto result = RUN_ALL_TESTS();
    presetsRoot.deleteRecursively();
    return result;
}
