#pragma once
// Recent times by key (an address, a user) within a sliding window, with an
// optional block: the counters behind sign-in, chat and invite limits. The
// table holds at most `keys` keys; a new key in a full table first lets go of
// keys with nothing left in the window, then of the key with the fewest
// recent times (the oldest among them), a blocked key last, so a flood of new
// keys never frees a key that is near its limit or blocked.
#include <cstddef>
#include <cstdint>
#include <deque>
#include <map>
#include <string>

namespace qv::backend {

class RateTable {
 public:
  RateTable(size_t keys, int64_t window) : keys_(keys), window_(window) {}

  // The key's times within the window (oldest first), pruned to it; empty
  // for a key not held.
  const std::deque<int64_t>& recent(const std::string& key, int64_t now);
  // Counts one time for the key.
  void add(const std::string& key, int64_t now);
  // Blocks the key from now until `until` and forgets its times.
  void block(const std::string& key, int64_t now, int64_t until);
  bool blocked(const std::string& key, int64_t now);
  size_t size() const { return rows_.size(); }

 private:
  struct Row {
    std::deque<int64_t> at;
    int64_t until = 0;  // blocked before this time
  };
  bool spent(const Row& r, int64_t now) const;
  Row& row(const std::string& key, int64_t now);
  void make_room(int64_t now);

  size_t keys_;
  int64_t window_;
  std::map<std::string, Row> rows_;
};

}  // namespace qv::backend
