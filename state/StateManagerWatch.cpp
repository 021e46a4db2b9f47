/*
 * Keeps the user presets folder watched, calling rescan_presets on each report. Callbacks hold
 * only a weak copy of alive_token, which stop_watching resets before removing the watch, so late
 * reports do nothing.
 */
#include "state/StateManager.h"

void StateManager::start_watching()
{
    if (watcher != nullptr)
        return;

    watcher = std::make_unique<FolderWatcher>();
    rescan_presets();

    std::weak_ptr<bool> token = alive_token;
    watch_id = watcher->addWatch (user_presets_folder,
                                  [this, token]
                                  {
                                      if (const auto alive = token.lock())
                                          rescan_presets();
                                  });

    // Dropping a failed watcher lets a later start_watching try again.
    if (watch_id < 0)
        watcher.reset();
}

void StateManager::stop_watching()
{
    if (watcher == nullptr)
        return;

    // The token goes first: a report that starts from here on does nothing.
    alive_token.reset();
    if (watch_id >= 0)
    {
        watcher->removeWatch (watch_id);
        watch_id = -1;
    }
    watcher.reset();
    // A fresh token makes the next start's callbacks live.
    alive_token = std::make_shared<bool> (true);
}
