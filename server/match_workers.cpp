#include "server/match_workers.hpp"

#include <algorithm>

namespace qv {

WorkerPool::WorkerPool(int n) : n_(std::max(1, n)) {
  threads_.reserve(std::size_t(n_ - 1));
  for (int w = 1; w < n_; ++w) threads_.emplace_back([this, w] { _loop(w); });
}

WorkerPool::~WorkerPool() {
  stop_ = true;
  round_.fetch_add(1, std::memory_order_release);
  round_.notify_all();
  for (auto& t : threads_) t.join();
}

int WorkerPool::default_count() {
  const int cores = int(std::thread::hardware_concurrency());
  return std::max(1, cores - 1);
}

void WorkerPool::run(const std::function<void(int)>& job) {
  if (n_ == 1) return job(0);
  job_ = &job;
  left_.store(n_ - 1, std::memory_order_relaxed);
  round_.fetch_add(1, std::memory_order_release);
  round_.notify_all();
  job(0);
  for (int l = left_.load(std::memory_order_acquire); l != 0; l = left_.load(std::memory_order_acquire))
    left_.wait(l, std::memory_order_acquire);
}

void WorkerPool::_loop(int w) {
  uint64_t seen = 0;
  for (;;) {
    round_.wait(seen, std::memory_order_acquire);
    const uint64_t now = round_.load(std::memory_order_acquire);
    if (now == seen) continue;
    seen = now;
    if (stop_) return;
    (*job_)(w);
    if (left_.fetch_sub(1, std::memory_order_acq_rel) == 1) left_.notify_one();
  }
}

}  // namespace qv
