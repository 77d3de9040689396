#pragma once
// A monotonic clock in microseconds and a wall clock in whole Unix seconds,
// both replaceable by a fake in tests.
#include <cstdint>

namespace qv::clock {

int64_t mono_usec();
int64_t unix_now();
// Local time-zone offset from UTC in seconds at the wall clock's time.
int64_t local_offset();

// While alive, the clocks read from this object; it nests (the newest wins).
class FakeClock {
 public:
  explicit FakeClock(int64_t unix_seconds = 1767225600, int64_t mono_us = 0, int64_t tz_offset = 0);
  ~FakeClock();
  FakeClock(const FakeClock&) = delete;
  FakeClock& operator=(const FakeClock&) = delete;

  void advance_usec(int64_t us);
  void advance_sec(double s);
  void set_unix(int64_t s) { wall_ = s; }
  void set_offset(int64_t s) { offset_ = s; }

  int64_t mono = 0;

 private:
  friend int64_t qv::clock::mono_usec();
  friend int64_t qv::clock::unix_now();
  friend int64_t qv::clock::local_offset();
  int64_t wall_;
  int64_t offset_;
  int64_t sub_us_ = 0;
  FakeClock* prev_;
};

}  // namespace qv::clock
