#pragma once

#include <juce_core/juce_core.h>

#include <atomic>
#include <functional>
#include <thread>

/** A non-recursive watch on one folder (Linux inotify). Every report — a file created, changed,
    moved or deleted directly in the folder, the folder itself going away, or a lost batch of
    reports — calls the callback once, on the watcher's own thread. When the folder is deleted and
    comes back, the watch follows it. Destruction and `removeWatch` wait for that thread, so no
    callback runs or starts once they have returned. */
class FolderWatcher
{
public:
    FolderWatcher() = default;
    ~FolderWatcher();

    /** Starts watching `folder`; returns a watch id (≥ 0), or -1 when the folder cannot be watched
        or a watch exists already. */
    int addWatch (const juce::File& folder, std::function<void()> onReport);

    /** Ends the watch `id` and waits until the watcher's thread has finished; harmless twice. */
    void removeWatch (int id);

    /** Whether a watch is running. */
    bool isWatching() const noexcept { return thread.joinable(); }

private:
    void run();
    bool armWatch();

    juce::File watchedFolder;
    std::function<void()> callback;
    int inotifyFd = -1;
    int wakeFd = -1;
    int watchDescriptor = -1;
    std::atomic<bool> stopRequested{false};
    std::thread thread;

    JUCE_DECLARE_NON_COPYABLE (FolderWatcher)
};
