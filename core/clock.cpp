/*
 * Reads the system clocks unless a fake is installed in one shared pointer; fakes form a chain
 * through prev_, so they must be destroyed in reverse order of creation.
 */
#include "core/clock.hpp"

#include <chrono>
#include <ctime>

namespace qv::clock {
namespace {
FakeClock* g_fake = nullptr;
}

FakeClock::FakeClock(int64_t unix_seconds, int64_t mono_us, int64_t tz_offset)
    : mono(mono_us), wall_(unix_seconds), offset_(tz_offset), prev_(g_fake) {
  g_fake = this;
}

FakeClock::~FakeClock() { g_fake = prev_; }

void FakeClock::advance_usec(int64_t us) {
  mono += us;
  sub_us_ += us;
  // Carries whole seconds and keeps the rest, so small steps aren't lost: two advances of 1500000
  // add 1 second, then 2.
  wall_ += sub_us_ / 1000000;
  sub_us_ %= 1000000;
}

void FakeClock::advance_sec(double s) { advance_usec(static_cast<int64_t>(s * 1e6)); }

int64_t mono_usec() {
  if (g_fake) return g_fake->mono;
  using namespace std::chrono;
  return duration_cast<microseconds>(steady_clock::now().time_since_epoch()).count();
}

int64_t unix_now() {
  if (g_fake) return g_fake->wall_;
  using namespace std::chrono;
  return duration_cast<seconds>(system_clock::now().time_since_epoch()).count();
}

int64_t local_offset() {
  if (g_fake) return g_fake->offset_;
  std::time_t t = static_cast<std::time_t>(unix_now());
  std::tm local{};
  localtime_r(&t, &local);
  return local.tm_gmtoff;
}

}  // namespace qv::clock
