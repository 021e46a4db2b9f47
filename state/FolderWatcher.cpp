/*
 * Watches one folder through inotify on a thread of its own. addWatch opens an inotify descriptor
 * and an eventfd, arms the watch and starts run, which polls both and calls the callback for each
 * event it reads. removeWatch sets the stop flag, wakes the poll through the eventfd, joins the
 * thread and only then closes both descriptors and drops the callback.
 */
#include "state/FolderWatcher.h"

#include <poll.h>
#include <sys/eventfd.h>
#include <sys/inotify.h>
#include <unistd.h>

#include <cstdint>

namespace
{
constexpr uint32_t kWatchMask = IN_CREATE | IN_DELETE | IN_MODIFY | IN_CLOSE_WRITE | IN_MOVED_FROM |
                                IN_MOVED_TO | IN_ATTRIB | IN_DELETE_SELF | IN_MOVE_SELF | IN_ONLYDIR;
} // namespace

FolderWatcher::~FolderWatcher()
{
    // removeWatch ignores its id, so 0 ends the single watch; with no thread running it returns at
    // once.
    removeWatch (0);
}

bool FolderWatcher::armWatch()
{
    watchDescriptor = inotify_add_watch (inotifyFd, watchedFolder.getFullPathName().toRawUTF8(), kWatchMask);
    return watchDescriptor >= 0;
}

int FolderWatcher::addWatch (const juce::File& folder, std::function<void()> onReport)
{
    // A joinable thread means a watch exists; a second start would overwrite descriptors the
    // running thread still reads.
    if (thread.joinable() || !folder.isDirectory())
        return -1;

    inotifyFd = inotify_init1 (IN_NONBLOCK | IN_CLOEXEC);
    wakeFd = eventfd (0, EFD_NONBLOCK | EFD_CLOEXEC);
    watchedFolder = folder;

    if (inotifyFd < 0 || wakeFd < 0 || !armWatch())
    {
        if (inotifyFd >= 0)
            ::close (inotifyFd);
        if (wakeFd >= 0)
            ::close (wakeFd);
        inotifyFd = wakeFd = watchDescriptor = -1;
        return -1;
    }

    callback = std::move (onReport);
    stopRequested = false;
    thread = std::thread ([this] { run(); });
    return 0;
}

void FolderWatcher::removeWatch (int)
{
    if (!thread.joinable())
        return;

    stopRequested = true;
    const uint64_t one = 1;
    // The eventfd becomes readable, so a poll waiting with no time-out returns and the loop sees
    // stopRequested.
    [[maybe_unused]] const auto written = ::write (wakeFd, &one, sizeof (one));
    thread.join();

    ::close (inotifyFd);
    ::close (wakeFd);
    inotifyFd = wakeFd = watchDescriptor = -1;
    callback = nullptr;
}

void FolderWatcher::run()
{
    alignas (inotify_event) char buffer[8192];

    while (!stopRequested)
    {
        pollfd fds[2] = {{inotifyFd, POLLIN, 0}, {wakeFd, POLLIN, 0}};
        // The time-out lets a deleted folder be watched again once it is back.
        const auto ready = ::poll (fds, 2, watchDescriptor < 0 ? 200 : -1);
        if (stopRequested)
            break;

        // While the watch is lost, the time-out brings control here; once the folder exists again
        // it is re-armed and reported once.
        if (watchDescriptor < 0 && watchedFolder.isDirectory() && armWatch())
            callback();

        if (ready <= 0 || (fds[0].revents & POLLIN) == 0)
            continue;

        const auto length = ::read (inotifyFd, buffer, sizeof (buffer));
        for (ssize_t offset = 0; length > 0 && offset < length;)
        {
            const auto* event = reinterpret_cast<const inotify_event*> (buffer + offset);
            // Each record is a fixed header followed by len bytes of name, so the next starts
            // sizeof (inotify_event) + len further on.
            offset += (ssize_t)(sizeof (inotify_event) + event->len);

            if ((event->mask & IN_IGNORED) != 0)
            {
                // The kernel dropped the watch (folder deleted or moved): report it and re-arm.
                watchDescriptor = -1;
                if (!stopRequested)
                    callback();
                if (watchedFolder.isDirectory())
                    armWatch();
                continue;
            }

            if (!stopRequested)
                callback();
        }
    }
}
