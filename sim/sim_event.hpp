#pragma once
// A battle event: a small ordered key/value record whose kind stands under "t".
// The battle writes its kinds with a fixed key order; owners may add kinds and
// keys of their own. Up to INLINE entries live in the record itself, so the
// battle's own events never touch the heap once the events list has grown to
// its working size; further entries spill into a vector.
#include <array>
#include <cstdint>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "core/json.hpp"
#include "core/vec2.hpp"

namespace qv {

class BattleEvent {
 public:
  using Value = std::variant<std::monostate, bool, int64_t, double, Vec2, std::string, Json>;
  struct Entry {
    std::string key;
    Value val;
  };
  static constexpr std::size_t INLINE = 10;

  BattleEvent() = default;
  explicit BattleEvent(std::string_view kind) { set("t", kind); }

  // Sets a key: replaces its value when present, else appends it last.
  BattleEvent& set(std::string_view key, Value v);
  BattleEvent& set(std::string_view key, bool v) { return set(key, Value(v)); }
  BattleEvent& set(std::string_view key, int v) { return set(key, Value(int64_t(v))); }
  BattleEvent& set(std::string_view key, int64_t v) { return set(key, Value(v)); }
  BattleEvent& set(std::string_view key, double v) { return set(key, Value(v)); }
  BattleEvent& set(std::string_view key, Vec2 v) { return set(key, Value(v)); }
  BattleEvent& set(std::string_view key, const char* v) { return set(key, std::string_view(v)); }
  BattleEvent& set(std::string_view key, std::string_view v);
  BattleEvent& set(std::string_view key, const std::string& v) {
    return set(key, std::string_view(v));
  }

  // Empties the record but keeps its storage, for readers that reuse one.
  void clear() {
    n_ = 0;
    more_.clear();
  }

  std::size_t size() const { return n_ + more_.size(); }
  const Entry& at(std::size_t i) const { return i < INLINE ? inl_[i] : more_[i - INLINE]; }
  const Value* find(std::string_view key) const;
  bool has(std::string_view key) const { return find(key) != nullptr; }

  // The kind ("t"); "" when it has none.
  std::string_view kind() const;
  bool is(std::string_view k) const { return kind() == k; }
  // Typed reads with defaults; whole numbers read as reals too.
  int64_t num_i(std::string_view key, int64_t def = 0) const;
  double num(std::string_view key, double def = 0.0) const;
  bool flag(std::string_view key, bool def = false) const;
  std::string_view str(std::string_view key, std::string_view def = "") const;
  Vec2 vec(std::string_view key, Vec2 def = {}) const;
  // The keys in order (for tests and tools).
  std::vector<std::string> keys() const;

  // Wire form: points become [x, y] lists.
  Json to_json() const;
  static BattleEvent from_json(const Json& j);

 private:
  Entry* slot(std::size_t i) { return i < INLINE ? &inl_[i] : &more_[i - INLINE]; }
  std::array<Entry, INLINE> inl_{};
  uint8_t n_ = 0;
  std::vector<Entry> more_;
};

}  // namespace qv
