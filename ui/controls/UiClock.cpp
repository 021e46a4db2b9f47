/*
 * Reads time from a replaceable function, falling back to steady_clock milliseconds when none is
 * set.
 */
#include "ui/controls/UiClock.h"

#include <chrono>

namespace
{
std::function<int64_t()>& source()
{
    static std::function<int64_t()> s;
    return s;
}
} // namespace

int64_t UiClock::nowMs()
{
    if (auto& s = source())
        return s();
    const auto sinceStart = std::chrono::steady_clock::now().time_since_epoch();
    return std::chrono::duration_cast<std::chrono::milliseconds> (sinceStart).count();
}

void UiClock::setSource (std::function<int64_t()> newSource)
{
    source() = std::move (newSource);
}

UiClock::ScopedManualClock::ScopedManualClock (int64_t startMs) : now (startMs)
{
    // The lambda captures this, so the object must outlive every nowMs call until its destructor
    // clears the source.
    setSource ([this] { return now; });
}

UiClock::ScopedManualClock::~ScopedManualClock()
{
    setSource ({});
}
