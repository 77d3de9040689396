#pragma once
// The match server's worker threads. Every match stays on the worker it was
// placed on (the least loaded one); once a tick all workers step their own
// matches at the same time, the socket thread stepping worker 0's itself,
// then handing each worker's sends to the sockets as soon as it is done. Nothing else
// touches a match while the workers run, and what a match sends goes into its
// worker's outbox, so no simulation ever sees a second thread and no battle
// depends on the worker count.
#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <span>
#include <thread>
#include <vector>

namespace qv {

class WorkerPool {
 public:
  // n workers, at least 1. Worker 0 runs on the caller; each of the others
  // is a thread of its own.
  explicit WorkerPool(int n);
  ~WorkerPool();
  WorkerPool(const WorkerPool&) = delete;
  WorkerPool& operator=(const WorkerPool&) = delete;

  // One per core less one for the sockets, at least 1.
  static int default_count();

  int size() const { return n_; }
  // Runs job(w) on every worker w at once (job(0) on the caller); then, on
  // the caller, done(w) for each worker in order as soon as that worker has
  // finished. Returns when every done(w) has run.
  void run(const std::function<void(int)>& job, const std::function<void(int)>& done = {});

 private:
  void _loop(int w);

  int n_ = 1;
  std::vector<std::thread> threads_;
  const std::function<void(int)>* job_ = nullptr;
  std::atomic<uint64_t> round_{0};
  std::unique_ptr<std::atomic<uint64_t>[]> finished_;  // the last round each worker finished
  bool stop_ = false;
};

// Messages one worker's matches sent during a tick, in order, kept in one
// buffer that is reused tick after tick.
struct Outbox {
  struct Msg {
    int64_t key = 0;
    std::size_t at = 0, size = 0;
  };
  std::vector<uint8_t> bytes;
  std::vector<Msg> msgs;
  // Filled when the worker makes its own sends: the connections that refused
  // one (told to their matches on the loop's thread) and what went out.
  std::vector<int64_t> refused;
  int64_t sent_bytes = 0, sent_msgs = 0;
  // Microseconds the worker spent stepping its matches this tick.
  int64_t step_us = 0;

  void add(int64_t key, std::span<const uint8_t> b) {
    msgs.push_back({key, bytes.size(), b.size()});
    bytes.insert(bytes.end(), b.begin(), b.end());
  }
  std::span<const uint8_t> of(const Msg& m) const { return {bytes.data() + m.at, m.size}; }
  void clear() {
    bytes.clear();
    msgs.clear();
    refused.clear();
    sent_bytes = sent_msgs = step_us = 0;
  }
};

}  // namespace qv
