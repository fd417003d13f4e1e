// The monotonic clock as the program reads it, unpinned, while the computer's wall clock is set back and
// forward under it: a span counted on it (a CTC route's running time) must neither run backwards nor leap.
// This program moves the wall clock for itself alone: it answers the C library's clock_gettime, which every
// wall-clock reading of the standard library goes through, and hands every other clock to the system.
#include <gtest/gtest.h>
#include <sys/syscall.h>
#include <time.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstdint>

#include "store/wall_clock.h"

namespace {

constexpr int64_t kDay = 86400;
std::atomic<int64_t> g_wallClockShift{0};  // seconds added to the system's wall clock

}  // namespace

extern "C" int clock_gettime(clockid_t clock, struct timespec* now) noexcept {
  const long result = syscall(SYS_clock_gettime, clock, now);
  if (result == 0 && (clock == CLOCK_REALTIME || clock == CLOCK_REALTIME_COARSE)) now->tv_sec += g_wallClockShift;
  return static_cast<int>(result);
}

namespace {

// The wall clock set by `seconds` for the reading `read` makes.
int64_t WithWallClockSet(int64_t seconds, int64_t (*read)()) {
  g_wallClockShift = seconds;
  const int64_t value = read();
  g_wallClockShift = 0;
  return value;
}

int64_t WallSeconds() {
  return std::chrono::duration_cast<std::chrono::seconds>(std::chrono::system_clock::now().time_since_epoch()).count();
}

TEST(MonotonicClockTest, TheRealClockNeitherGoesBackNorLeapsWhenTheWallClockIsSet) {
  SetMonotonicClockSource(nullptr);
  // The wall clock this program sees does move: else the check below could not fail.
  const int64_t wall = WallSeconds();
  ASSERT_LT(WithWallClockSet(-kDay, WallSeconds), wall - kDay / 2);

  const int64_t before = MonotonicSecondsNow();
  const int64_t back = WithWallClockSet(-kDay, MonotonicSecondsNow);
  const int64_t forward = WithWallClockSet(kDay, MonotonicSecondsNow);
  const int64_t after = MonotonicSecondsNow();
  EXPECT_GE(back, before) << "a wall clock set back a day took the monotonic clock back";
  EXPECT_GE(forward, back);
  EXPECT_LT(forward - before, kDay / 2) << "a wall clock set forward a day took the monotonic clock with it";
  EXPECT_GE(after, forward);
  EXPECT_LT(after - before, kDay / 2);
}

}  // namespace
