#pragma once

#include <cstdint>
#include <functional>

/** The interface's time in milliseconds: a monotonic clock (a changed system clock never moves
    it), replaceable so that tests can step time by hand. Message thread only. */
namespace UiClock
{
/** Milliseconds since an arbitrary fixed point; never goes backwards. */
int64_t nowMs();

/** Makes `source` the clock; an empty function restores the monotonic clock. */
void setSource (std::function<int64_t()> source);

/** A clock set by hand for the lifetime of the object (tests). */
class ScopedManualClock
{
public:
    explicit ScopedManualClock (int64_t startMs = 1000000);
    ~ScopedManualClock();

    void advance (int64_t ms) { now += ms; }
    void set (int64_t ms) { now = ms; }
    int64_t get() const { return now; }

private:
    int64_t now;
};
} // namespace UiClock
