#pragma once
// The match server's worker threads. Every match stays on the worker it was
// placed on (the least loaded one); once a tick all workers step their own
// matches at the same time while the socket thread, which is worker 0, steps
// its share too. Nothing else touches a match while the workers run, and what
// a match sends goes into its worker's outbox, handed to the sockets after the
// tick, so no simulation ever sees a second thread and no battle depends on
// the worker count.
#include <atomic>
#include <cstdint>
#include <functional>
#include <span>
#include <thread>
#include <vector>

namespace qv {

class WorkerPool {
 public:
  // n workers, at least 1; worker 0 is the calling thread.
  explicit WorkerPool(int n);
  ~WorkerPool();
  WorkerPool(const WorkerPool&) = delete;
  WorkerPool& operator=(const WorkerPool&) = delete;

  // One per core less one for the sockets, at least 1.
  static int default_count();

  int size() const { return n_; }
  // Runs job(w) on every worker w at once; returns when every one is done.
  void run(const std::function<void(int)>& job);

 private:
  void _loop(int w);

  int n_ = 1;
  std::vector<std::thread> threads_;
  const std::function<void(int)>* job_ = nullptr;
  std::atomic<uint64_t> round_{0};
  std::atomic<int> left_{0};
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

  void add(int64_t key, std::span<const uint8_t> b) {
    msgs.push_back({key, bytes.size(), b.size()});
    bytes.insert(bytes.end(), b.begin(), b.end());
  }
  std::span<const uint8_t> of(const Msg& m) const { return {bytes.data() + m.at, m.size}; }
  void clear() {
    bytes.clear();
    msgs.clear();
  }
};

}  // namespace qv
