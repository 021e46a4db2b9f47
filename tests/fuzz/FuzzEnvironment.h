#pragma once

#include "state/StateManager.h"

#include <juce_events/juce_events.h>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>

/** The libFuzzer entry points a target defines. */
extern "C" int LLVMFuzzerInitialize (int* argc, char*** argv);
extern "C" int LLVMFuzzerTestOneInput (const uint8_t* data, size_t size);

/** What every fuzz target needs before its first input: JUCE initialised on this thread (it acts
    as the message thread) and a throw-away presets root, so no run touches a user's folders.
    Targets create it on the heap and never delete it: libFuzzer ends with exit(), and shutting
    JUCE down from a static destructor would run after JUCE's own statics are gone. */
class FuzzEnvironment
{
public:
    FuzzEnvironment() { StateManager::setPresetsRootOverride (root); }

    /** A scratch folder that lives as long as the process. */
    const juce::File& scratch() const noexcept { return root; }

    /** Stops the run the way a sanitizer finding would, so libFuzzer keeps the input. */
    static void fail [[noreturn]] (const char* what)
    {
        std::fprintf (stderr, "FUZZ FAILURE: %s\n", what);
        std::abort();
    }

private:
    juce::ScopedJuceInitialiser_GUI juce;
    juce::File root = juce::File::createTempFile ("vortell-fuzz");
};
