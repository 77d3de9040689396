#pragma once
// The event loop that drives every socket, timer and request of this folder.
// Nothing runs on a thread of its own: callbacks run only inside poll() or
// wait(), on the caller's thread.
#include <cstddef>
#include <memory>

namespace qv::net {

class Loop {
 public:
  Loop();
  ~Loop();
  Loop(const Loop&) = delete;
  Loop& operator=(const Loop&) = delete;

  // The process's loop (the game polls it once a frame). Tests may make
  // loops of their own.
  static Loop& main();

  // Runs every handler that is ready now; never blocks. Returns how many ran.
  size_t poll();
  // Waits up to max_ms for one handler, then runs whatever else is ready.
  size_t wait(int max_ms);

  struct Impl;
  Impl& impl() { return *_impl; }

 private:
  std::unique_ptr<Impl> _impl;
};

}  // namespace qv::net
