#pragma once
// A battle event: a small ordered key/value record whose kind stands under "t".
// The battle writes its kinds with a fixed key order; owners may add kinds and
// keys of their own. Up to INLINE entries live in the record itself, so the
// battle's own events never touch the heap once the events list has grown to
// its working size; further entries spill into a vector. Inline entries are
// made only when first used (a battle makes thousands of short events a
// second) and outlive `clear`, so a reused record keeps its buffers.
#include <cstddef>
#include <cstdint>
#include <new>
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

  // An entry's key. Short keys (every key the battles write) sit inline,
  // zero-padded, so copying and comparing one is a few word moves; longer
  // ones, which only come from outside, live on the heap.
  class Key {
   public:
    static constexpr std::size_t SHORT = 16;
    Key() noexcept = default;
    explicit Key(std::string_view k) { assign(k); }
    Key(const Key& o) { assign(o.view()); }
    Key(Key&& o) noexcept : w_{o.w_[0], o.w_[1]}, n_(o.n_), far_(o.far_) { o._reset(); }
    Key& operator=(const Key& o) {
      if (this != &o) assign(o.view());
      return *this;
    }
    Key& operator=(Key&& o) noexcept;
    ~Key() { delete[] far_; }

    void assign(std::string_view k);
    std::string_view view() const {
      return n_ <= SHORT ? std::string_view(reinterpret_cast<const char*>(w_), n_)
                         : std::string_view(far_, n_);
    }
    operator std::string_view() const { return view(); }
    std::string str() const { return std::string(view()); }
    std::size_t size() const { return n_; }
    bool empty() const { return n_ == 0; }

    friend bool operator==(const Key& a, std::string_view b) { return a.view() == b; }
    friend bool operator==(const Key& a, const Key& b) { return a.view() == b.view(); }

   private:
    friend class BattleEvent;
    void _reset() {
      w_[0] = w_[1] = 0;
      n_ = 0;
      far_ = nullptr;
    }
    // Sets a short key from its padded words.
    void _set_short(const uint64_t (&w)[2], uint32_t n) {
      delete[] far_;
      far_ = nullptr;
      w_[0] = w[0];
      w_[1] = w[1];
      n_ = n;
    }
    uint64_t w_[2] = {0, 0};
    uint32_t n_ = 0;
    char* far_ = nullptr;
  };

  struct Entry {
    Key key;
    Value val;
  };
  static constexpr std::size_t INLINE = 10;

  BattleEvent() noexcept {}
  explicit BattleEvent(std::string_view kind) { set("t", kind); }
  BattleEvent(const BattleEvent& o);
  BattleEvent(BattleEvent&& o) noexcept;
  BattleEvent& operator=(const BattleEvent& o);
  BattleEvent& operator=(BattleEvent&& o) noexcept;
  ~BattleEvent();

  // Sets a key: replaces its value when present, else appends it last.
  BattleEvent& set(std::string_view key, Value v);
  BattleEvent& set(std::string_view key, bool v);
  BattleEvent& set(std::string_view key, int v) { return set(key, int64_t(v)); }
  BattleEvent& set(std::string_view key, int64_t v);
  BattleEvent& set(std::string_view key, double v);
  BattleEvent& set(std::string_view key, Vec2 v);
  BattleEvent& set(std::string_view key, const char* v) { return set(key, std::string_view(v)); }
  BattleEvent& set(std::string_view key, std::string_view v);
  BattleEvent& set(std::string_view key, const std::string& v) {
    return set(key, std::string_view(v));
  }

  // Empties the record but keeps its storage, for readers that reuse one.
  void clear() {
    n_ = 0;
    keys_ = 0;
    more_.clear();
  }

  std::size_t size() const { return n_ + more_.size(); }
  const Entry& at(std::size_t i) const { return i < INLINE ? inl()[i] : more_[i - INLINE]; }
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
  Entry* inl() { return std::launder(reinterpret_cast<Entry*>(buf_)); }
  const Entry* inl() const { return std::launder(reinterpret_cast<const Entry*>(buf_)); }
  // A short key's padded words, for `_find` and `_grab` to share.
  struct Probe {
    uint64_t w[2] = {0, 0};
    uint64_t bit = 0;  // its bit in `keys_`; 0 for a long key
    uint32_t n = 0;
    bool short_ = true;
    std::string_view text;
    explicit Probe(std::string_view k);
  };
  const Entry* _find(const Probe& key) const;
  Entry& _add(const Probe& key);
  // The slot for a new last entry: an inline one made earlier is handed back
  // as it was left (its key and value are overwritten by the caller).
  Entry& _grab();
  template <class T, class A>
  BattleEvent& _put(std::string_view key, A&& v);

  alignas(Entry) unsigned char buf_[INLINE * sizeof(Entry)];
  // One bit per short key present (a hash of it): most keys a battle sets are
  // new to the record, and a clear bit says so without a search.
  uint64_t keys_ = 0;
  uint8_t n_ = 0;     // inline entries in use
  uint8_t made_ = 0;  // inline entries constructed (n_ <= made_)
  std::vector<Entry> more_;
};

}  // namespace qv
