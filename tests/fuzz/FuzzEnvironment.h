#pragma once

#include "state/StateManager.h"

#include <juce_events/juce_events.h>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>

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

    /** Replaces `file`'s content with the input bytes. A plain write: the target's own scratch
        file needs none of the safety, and all of the cost, of File::replaceWithData. */
    static void writeInput (const juce::File& file, const uint8_t* data, size_t size)
    {
        auto* out = std::fopen (file.getFullPathName().toRawUTF8(), "wb");
        const bool written = out != nullptr && (size == 0 || std::fwrite (data, 1, size, out) == size);
        if (out == nullptr || std::fclose (out) != 0 || !written)
            fail ("cannot write the input to the scratch folder");
    }

    /** Drops the names only the last input used from JUCE's string pool. Every attribute name a
        document brings in is pooled and stays until the pool's sweep half a minute later, so
        each lookup in a fuzzing run would otherwise search past thousands of invented names. */
    static void forgetPooledNames() { juce::StringPool::getGlobalPool().garbageCollect(); }

    /** Whether a check that runs each input twice is asked for (VORTELL_FUZZ_CHECK_RESET set). */
    static bool checksReset() { return std::getenv ("VORTELL_FUZZ_CHECK_RESET") != nullptr; }

private:
    /** In memory when the machine has a RAM disk: every input is written to a file first. The
        folder goes at exit, through std::filesystem since JUCE may be gone by then. */
    static juce::File makeRoot()
    {
        const juce::File shm ("/dev/shm");
        auto folder = shm.isDirectory() && shm.hasWriteAccess()
                          ? shm.getNonexistentChildFile ("vortell-fuzz", "", false)
                          : juce::File::createTempFile ("vortell-fuzz");
        if (!folder.createDirectory())
            fail ("cannot create the scratch folder");

        static std::string path;
        path = folder.getFullPathName().toStdString();
        std::atexit (
            []
            {
                std::error_code ignored;
                std::filesystem::remove_all (path, ignored);
            });
        return folder;
    }

    juce::ScopedJuceInitialiser_GUI juce;
    juce::File root = makeRoot();
};
