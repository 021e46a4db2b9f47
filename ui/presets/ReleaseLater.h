#pragma once

#include <juce_events/juce_events.h>

#include <memory>

/** Destroys a component once the message thread is free again, so that it may be closed from
    inside one of its own callbacks: the posted call owns it until it has run and been released. */
template <typename T> void releaseLater (std::unique_ptr<T> component)
{
    if (component == nullptr)
        return;
    std::shared_ptr<T> pending (std::move (component));
    juce::MessageManager::callAsync ([pending] {});
}

/** Takes a shown overlay out of its parent and releases it later; nothing when it is not shown. */
template <typename T> void closeOverlay (std::unique_ptr<T>& overlay, bool& shown)
{
    if (!shown || overlay == nullptr)
        return;
    if (auto* parent = overlay->getParentComponent())
        parent->removeChildComponent (overlay.get());
    releaseLater (std::move (overlay));
    shown = false;
}
