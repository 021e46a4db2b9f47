#pragma once

#include <juce_events/juce_events.h>

namespace juce
{
// JUCE's Linux event loop step; the modal-loop helpers are compiled out of the plug-in build.
bool dispatchNextMessageOnSystemQueue (bool returnIfNoPendingMessages);
} // namespace juce

/** Runs the message thread's queue (this thread) for about `milliseconds`. */
inline void pumpMessages (int milliseconds)
{
    const auto end = juce::Time::getMillisecondCounter() + (juce::uint32) milliseconds;
    while (juce::Time::getMillisecondCounter() < end)
        if (! juce::dispatchNextMessageOnSystemQueue (true))
            juce::Thread::sleep (1);
}
