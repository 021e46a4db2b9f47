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
