/*
 * Each clock reads its installed replacement when one is set, else the real clock: std::time for
 * the wall clock, steady_clock seconds for the monotonic one.
 */
#include "store/wall_clock.h"

#include <chrono>

namespace {
WallClockSource g_source = nullptr;
MonotonicClockSource g_monotonic = nullptr;
}  // namespace

std::time_t WallClockNow() { return g_source ? g_source() : std::time(nullptr); }

void SetWallClockSource(WallClockSource source) { g_source = source; }

int64_t MonotonicSecondsNow() {
  if (g_monotonic) return g_monotonic();
  const auto since = std::chrono::steady_clock::now().time_since_epoch();
  // Truncated to whole seconds; steady_clock's epoch is unspecified, so only the difference
  // between two readings has meaning.
  return std::chrono::duration_cast<std::chrono::seconds>(since).count();
}

void SetMonotonicClockSource(MonotonicClockSource source) { g_monotonic = source; }
