/*
 * Runs one job per round on a fixed set of threads, with the caller acting as worker 0. run()
 * publishes the job, raises the round counter and wakes the threads; each runs its share and
 * stores the round number in its own slot, which the caller waits on in worker order. The
 * destructor wakes them through the same counter to make them leave. One thread at a time may call
 * run().
 */
#include "server/match_workers.hpp"

#include <algorithm>

namespace qv {

WorkerPool::WorkerPool(int n) : n_(std::max(1, n)), finished_(new std::atomic<uint64_t>[std::size_t(n_)]) {
  for (int w = 0; w < n_; ++w) finished_[std::size_t(w)].store(0, std::memory_order_relaxed);
  // Worker 0 is the caller itself: it would only wait for the others.
  threads_.reserve(std::size_t(n_ - 1));
  for (int w = 1; w < n_; ++w) threads_.emplace_back([this, w] { _loop(w); });
}

WorkerPool::~WorkerPool() {
  // A plain bool is enough: it is written before the release increment, and a worker reads it only
  // after acquiring the new round. The job pointer in run() relies on the same order.
  stop_ = true;
  round_.fetch_add(1, std::memory_order_release);
  round_.notify_all();
  for (auto& t : threads_) t.join();
}

int WorkerPool::default_count() {
  const int cores = int(std::thread::hardware_concurrency());
  // hardware_concurrency() may return 0 when the count is unknown; the floor keeps worker 0.
  return std::max(1, cores - 1);
}

void WorkerPool::run(const std::function<void(int)>& job, const std::function<void(int)>& done) {
  if (n_ == 1) {
    job(0);
    if (done) done(0);
    return;
  }
  job_ = &job;
  const uint64_t round = round_.fetch_add(1, std::memory_order_release) + 1;
  round_.notify_all();
  job(0);
  if (done) done(0);
  for (int w = 1; w < n_; ++w) {
    std::atomic<uint64_t>& f = finished_[std::size_t(w)];
    // A wake-up alone proves nothing, so the slot is read again until it holds this very round.
    for (uint64_t seen = f.load(std::memory_order_acquire); seen != round; seen = f.load(std::memory_order_acquire))
      f.wait(seen, std::memory_order_acquire);
    if (done) done(w);
  }
}

void WorkerPool::_loop(int w) {
  uint64_t seen = 0;
  std::atomic<uint64_t>& f = finished_[std::size_t(w)];
  for (;;) {
    round_.wait(seen, std::memory_order_acquire);
    const uint64_t now = round_.load(std::memory_order_acquire);
    if (now == seen) continue;
    seen = now;
    if (stop_) return;
    (*job_)(w);
    f.store(now, std::memory_order_release);
    f.notify_one();
  }
}

}  // namespace qv
