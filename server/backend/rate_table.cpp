/*
 * Keeps a row per key with its times, oldest first, and the end of its block. Times are pruned
 * from the front, which needs callers to pass a clock that does not run backwards. Only add and
 * block create rows, both through row(), which calls make_room when the table is full.
 */
#include "server/backend/rate_table.hpp"

#include <tuple>

namespace qv::backend {

namespace {
const std::deque<int64_t> kNone;
}

// A time exactly one window old no longer counts: with a window of 60000, a time of 1000 is out at
// 61000.
bool RateTable::spent(const Row& r, int64_t now) const {
  return r.until <= now && (r.at.empty() || r.at.back() <= now - window_);
}

// The result refers into the row, so a later add or block may change or erase it.
const std::deque<int64_t>& RateTable::recent(const std::string& key, int64_t now) {
  auto it = rows_.find(key);
  if (it == rows_.end()) return kNone;
  auto& at = it->second.at;
  while (!at.empty() && at.front() <= now - window_) at.pop_front();
  return at;
}

RateTable::Row& RateTable::row(const std::string& key, int64_t now) {
  auto it = rows_.find(key);
  if (it != rows_.end()) return it->second;
  if (rows_.size() >= keys_) make_room(now);
  return rows_[key];
}

void RateTable::add(const std::string& key, int64_t now) {
  Row& r = row(key, now);
  while (!r.at.empty() && r.at.front() <= now - window_) r.at.pop_front();
  r.at.push_back(now);
}

void RateTable::block(const std::string& key, int64_t now, int64_t until) {
  Row& r = row(key, now);
  r.at.clear();
  r.until = until;
}

bool RateTable::blocked(const std::string& key, int64_t now) {
  auto it = rows_.find(key);
  if (it == rows_.end()) return false;
  if (now < it->second.until) return true;
  it->second.until = 0;
  if (spent(it->second, now)) rows_.erase(it);
  return false;
}

void RateTable::make_room(int64_t now) {
  // One pass: drop what is spent, and keep in mind the row least worth
  // keeping should nothing be spent.
  auto victim = rows_.end();
  std::tuple<bool, size_t, int64_t> least{true, SIZE_MAX, INT64_MAX};
  for (auto it = rows_.begin(); it != rows_.end();) {
    const Row& r = it->second;
    if (spent(r, now)) {
      it = rows_.erase(it);
      continue;
    }
    size_t live = 0;
    for (auto t = r.at.rbegin(); t != r.at.rend() && *t > now - window_; ++t) ++live;
    // Tuples compare left to right: unblocked first, then fewest live times, then oldest. back()
    // is read only for unblocked rows, which hold a time or they would be spent.
    const std::tuple<bool, size_t, int64_t> rank{r.until > now, live, r.until > now ? r.until : r.at.back()};
    if (rank < least) {
      least = rank;
      victim = it;
    }
    ++it;
  }
  if (rows_.size() >= keys_ && victim != rows_.end()) rows_.erase(victim);
}

}  // namespace qv::backend
