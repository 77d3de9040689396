#pragma once
// Signal<Args...>: connect, disconnect, emit on the one game thread.
// Safe when a receiver disconnects (itself or others) or connects during an
// emit, and when a tracked receiver is gone: its slot is skipped and dropped.
#include <cstdint>
#include <functional>
#include <memory>
#include <utility>
#include <vector>

namespace qv {

using ConnectionId = uint64_t;

template <class... Args>
class Signal {
 public:
  using Slot = std::function<void(Args...)>;

  ConnectionId connect(Slot fn) { return add(std::move(fn), {}, false); }
  // The slot runs only while `owner` is alive.
  ConnectionId connect(std::weak_ptr<void> owner, Slot fn) {
    return add(std::move(fn), std::move(owner), true);
  }
  // Runs once, then disconnects itself.
  ConnectionId connect_once(Slot fn) {
    ConnectionId id = add(std::move(fn), {}, false);
    slots_.back().once = true;
    return id;
  }

  bool disconnect(ConnectionId id) {
    for (auto& s : slots_)
      if (s.id == id && s.live) {
        s.live = false;
        dirty_ = true;
        if (depth_ == 0) compact();
        return true;
      }
    return false;
  }

  void disconnect_all() {
    for (auto& s : slots_) s.live = false;
    dirty_ = true;
    if (depth_ == 0) compact();
  }

  void emit(Args... args) {
    ++depth_;
    // Slots added during this emit wait for the next one.
    size_t n = slots_.size();
    for (size_t i = 0; i < n && i < slots_.size(); ++i) {
      if (!slots_[i].live) continue;
      if (slots_[i].tracked && slots_[i].owner.expired()) {
        slots_[i].live = false;
        dirty_ = true;
        continue;
      }
      if (slots_[i].once) {
        slots_[i].live = false;
        dirty_ = true;
      }
      // Copy: the slot list may grow (reallocate) while this slot runs.
      Slot fn = slots_[i].fn;
      fn(args...);
    }
    if (--depth_ == 0 && dirty_) compact();
  }

  size_t count() const {
    size_t c = 0;
    for (const auto& s : slots_)
      if (s.live && !(s.tracked && s.owner.expired())) ++c;
    return c;
  }

 private:
  struct Entry {
    ConnectionId id;
    Slot fn;
    std::weak_ptr<void> owner;
    bool tracked = false;
    bool live = true;
    bool once = false;
  };

  ConnectionId add(Slot fn, std::weak_ptr<void> owner, bool tracked) {
    slots_.push_back(Entry{++next_, std::move(fn), std::move(owner), tracked, true, false});
    return next_;
  }

  void compact() {
    std::erase_if(slots_, [](const Entry& e) { return !e.live; });
    dirty_ = false;
  }

  std::vector<Entry> slots_;
  ConnectionId next_ = 0;
  int depth_ = 0;
  bool dirty_ = false;
};

}  // namespace qv
