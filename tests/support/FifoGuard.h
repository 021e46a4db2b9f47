#pragma once

#include <juce_core/juce_core.h>

#include <atomic>
#include <fcntl.h>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>

/** A FIFO at `path` for the length of a test. Should the code under test open it and block
    waiting for a writer, the guard opens the writing end after a patience of seconds, so that the
    test fails on `blockedSomeone()` instead of hanging. */
class FifoGuard
{
public:
    explicit FifoGuard (const juce::File& fifo) : path (fifo.getFullPathName().toStdString())
    {
        created = ::mkfifo (path.c_str(), 0600) == 0;
        watchdog = std::thread (
            [this]
            {
                if (finished.wait (kPatienceMs))
                    return;
                // Opening without waiting succeeds only while a reader is blocked in open(); the
                // reader then sees an empty file. Each later open is let through the same way.
                do
                {
                    const int fd = ::open (path.c_str(), O_WRONLY | O_NONBLOCK);
                    if (fd >= 0)
                    {
                        unblocked = true;
                        ::close (fd);
                    }
                } while (!finished.wait (20));
            });
    }

    ~FifoGuard()
    {
        finished.signal();
        watchdog.join();
        ::unlink (path.c_str());
    }

    bool wasCreated() const { return created; }
    bool blockedSomeone() const { return unblocked.load(); }

private:
    static constexpr int kPatienceMs = 5000;
    const std::string path;
    bool created = false;
    std::atomic<bool> unblocked{false};
    juce::WaitableEvent finished{true};
    std::thread watchdog;
};
