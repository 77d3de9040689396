/*
 * Stores a battle record as a small list of named values, kept in the order they were first set.
 * The first entries live in raw storage inside the object and the rest spill into a vector. Each
 * access turns its key into a Probe, which _find compares as whole words after a one-bit filter;
 * setters overwrite a found entry or have _add append one. Entries built once are kept and reused
 * after a clear, so the object tracks both the slots in use and the slots constructed. Typed
 * getters fall back to the caller's default, and JSON conversion works both ways.
 */
#include "sim/sim_event.hpp"

#include <bit>
#include <cstring>

namespace qv {

namespace {

// The keys' words are built in registers, never stored bytewise and read back
// whole (a stalled store forward on every key); the inline bytes are the
// words' memory, hence the byte order.
static_assert(std::endian::native == std::endian::little);

// memcpy allows any alignment. The result is widened to 64 bits so that load_upto8 can shift it by
// up to 32.
inline uint64_t load4(const char* p) {
  uint32_t v;
  std::memcpy(&v, p, 4);
  return v;
}

inline uint64_t load8(const char* p) {
  uint64_t v;
  std::memcpy(&v, p, 8);
  return v;
}

// The n <= 8 bytes at p, zero above, reading nothing past p[n - 1].
inline uint64_t load_upto8(const char* p, std::size_t n) {
  // Two overlapping loads cover 4 to 8 bytes. For "abcdef" they read "abcd" and "cdef"; the second
  // moves up 16 bits, so c and d fall on their own copies and the OR leaves them unchanged.
  if (n >= 4) return load4(p) | (load4(p + n - 4) << (8 * (n - 4)));
  if (n == 0) return 0;
  const auto b = [&](std::size_t i) { return uint64_t(uint8_t(p[i])) << (8 * i); };
  // Covers 1 to 3 bytes without a branch: n = 1 reads byte 0 three times, n = 2 reads 0, 1, 1 and
  // n = 3 reads 0, 1, 2.
  return b(0) | b(n / 2) | b(n - 1);
}

// The key's zero-padded words; n <= 16.
inline void pack(const char* p, std::size_t n, uint64_t (&w)[2]) {
  if (n > 8) {
    w[0] = load8(p);
    w[1] = load_upto8(p + 8, n - 8);
  } else {
    w[0] = load_upto8(p, n);
    w[1] = 0;
  }
}

}  // namespace

void BattleEvent::Key::assign(std::string_view k) {
  if (k.size() <= SHORT) {
    uint64_t w[2];
    pack(k.data(), k.size(), w);
    _set_short(w, uint32_t(k.size()));
    return;
  }
  // The copy is made before the old block is freed, so k may point into this key's own text, and a
  // failed allocation leaves the key as it was.
  char* p = new char[k.size()];
  std::memcpy(p, k.data(), k.size());
  delete[] far_;
  far_ = p;
  w_[0] = w_[1] = 0;
  n_ = uint32_t(k.size());
}

// Takes over the long key's block. Without the reset of o, two keys would free the same memory;
// without the self test, a key would free its own.
BattleEvent::Key& BattleEvent::Key::operator=(Key&& o) noexcept {
  if (this == &o) return *this;
  delete[] far_;
  w_[0] = o.w_[0];
  w_[1] = o.w_[1];
  n_ = o.n_;
  far_ = o.far_;
  o._reset();
  return *this;
}

BattleEvent::Probe::Probe(std::string_view k) : n(uint32_t(k.size())), text(k) {
  short_ = k.size() <= Key::SHORT;
  if (!short_) return;
  pack(k.data(), k.size(), w);
  const uint64_t h = (w[0] * 0x9E3779B97F4A7C15ull) ^ (w[1] * 0xC2B2AE3D27D4EB4Full) ^ n;
  // The shift leaves the top six bits, a position from 0 to 63. Different keys can share a bit, so
  // a set bit only means "perhaps present".
  bit = uint64_t(1) << ((h * 0x2545F4914F6CDD1Dull) >> 58);
}

BattleEvent::BattleEvent(const BattleEvent& o) { *this = o; }

BattleEvent::BattleEvent(BattleEvent&& o) noexcept : keys_(o.keys_), more_(std::move(o.more_)) {
  Entry* from = o.inl();
  // The storage here is still raw, so entries are constructed in place and not assigned.
  for (uint8_t i = 0; i < o.n_; ++i) new (inl() + i) Entry(std::move(from[i]));
  n_ = made_ = o.n_;
  o.clear();
}

BattleEvent& BattleEvent::operator=(const BattleEvent& o) {
  if (this == &o) return *this;
  clear();
  const Entry* from = o.inl();
  // At most INLINE entries come from o's inline part, so after clear() _grab stays inline here;
  // the overflow is copied as a whole below.
  for (uint8_t i = 0; i < o.n_; ++i) {
    Entry& e = _grab();
    e.key = from[i].key;
    e.val = from[i].val;
  }
  more_ = o.more_;
  keys_ = o.keys_;
  return *this;
}

BattleEvent& BattleEvent::operator=(BattleEvent&& o) noexcept {
  if (this == &o) return *this;
  clear();
  Entry* from = o.inl();
  for (uint8_t i = 0; i < o.n_; ++i) {
    Entry& e = _grab();
    e.key = std::move(from[i].key);
    e.val = std::move(from[i].val);
  }
  more_ = std::move(o.more_);
  keys_ = o.keys_;
  o.clear();
  return *this;
}

BattleEvent::~BattleEvent() {
  Entry* e = inl();
  // Counts to made_, not n_: slots left over from an earlier, longer filling still hold live
  // entries.
  for (uint8_t i = 0; i < made_; ++i) e[i].~Entry();
}

const BattleEvent::Entry* BattleEvent::_find(const Probe& k) const {
  const Entry* e = inl();
  if (k.short_) {
    // Long keys never equal a short one, so a clear bit settles it.
    if (!(keys_ & k.bit)) return nullptr;
    for (uint8_t i = 0; i < n_; ++i) {
      const Key& x = e[i].key;
      // The length is compared too, because zero padding alone cannot tell a key from the same key
      // with a zero byte at its end.
      if (x.n_ == k.n && x.w_[0] == k.w[0] && x.w_[1] == k.w[1]) return e + i;
    }
  } else {
    for (uint8_t i = 0; i < n_; ++i)
      if (e[i].key == k.text) return e + i;
  }
  for (const Entry& m : more_)
    if (m.key == k.text) return &m;
  return nullptr;
}

// Keeps n_ <= made_ <= INLINE. A reused slot still holds its old key and value, so the caller must
// overwrite both. Growing more_ can move its entries, which ends earlier pointers to them.
BattleEvent::Entry& BattleEvent::_grab() {
  if (n_ < INLINE) {
    Entry* e = inl() + n_;
    if (n_ == made_) {
      new (e) Entry();
      ++made_;
    }
    ++n_;
    return *e;
  }
  return more_.emplace_back();
}

// The caller must have looked the key up first; nothing here prevents a duplicate.
BattleEvent::Entry& BattleEvent::_add(const Probe& k) {
  keys_ |= k.bit;
  if (k.short_ && n_ == made_ && n_ < INLINE) {
    // A fresh slot (the battle's usual case) holds no long key to free.
    Entry* e = new (inl() + n_) Entry();
    e->key.w_[0] = k.w[0];
    e->key.w_[1] = k.w[1];
    e->key.n_ = k.n;
    ++made_;
    ++n_;
    return *e;
  }
  Entry& e = _grab();
  if (k.short_)
    e.key._set_short(k.w, k.n);
  else
    e.key.assign(k.text);
  return e;
}

// A key already present keeps its place and may change its type: setting a, b, a leaves the order
// a, b.
template <class T, class A>
BattleEvent& BattleEvent::_put(std::string_view key, A&& v) {
  const Probe k(key);
  if (Entry* e = const_cast<Entry*>(_find(k))) {
    e->val.template emplace<T>(std::forward<A>(v));
    return *this;
  }
  Entry& e = _add(k);
  if constexpr (std::is_same_v<T, std::string>) {
    // A reused slot that held text keeps its buffer.
    if (auto* p = std::get_if<std::string>(&e.val)) {
      p->assign(v.data(), v.size());
      return *this;
    }
  }
  e.val.template emplace<T>(std::forward<A>(v));
  return *this;
}

BattleEvent& BattleEvent::set(std::string_view key, Value v) {
  const Probe k(key);
  if (Entry* e = const_cast<Entry*>(_find(k))) {
    e->val = std::move(v);
    return *this;
  }
  _add(k).val = std::move(v);
  return *this;
}

BattleEvent& BattleEvent::set(std::string_view key, bool v) { return _put<bool>(key, v); }
BattleEvent& BattleEvent::set(std::string_view key, int64_t v) { return _put<int64_t>(key, v); }
BattleEvent& BattleEvent::set(std::string_view key, double v) { return _put<double>(key, v); }
BattleEvent& BattleEvent::set(std::string_view key, Vec2 v) { return _put<Vec2>(key, v); }
BattleEvent& BattleEvent::set(std::string_view key, std::string_view v) {
  return _put<std::string>(key, v);
}

// The pointer leads into the event itself, so it must not outlive a change to the event.
const BattleEvent::Value* BattleEvent::find(std::string_view key) const {
  const Entry* e = _find(Probe(key));
  return e ? &e->val : nullptr;
}

std::string_view BattleEvent::kind() const { return str("t"); }

int64_t BattleEvent::num_i(std::string_view key, int64_t def) const {
  const Value* v = find(key);
  if (!v) return def;
  if (auto p = std::get_if<int64_t>(v)) return *p;
  // Cuts towards zero: 2.9 gives 2 and -2.9 gives -2.
  if (auto p = std::get_if<double>(v)) return int64_t(*p);
  if (auto p = std::get_if<bool>(v)) return *p ? 1 : 0;
  return def;
}

// Unlike num_i, a stored bool is not converted and yields the default.
double BattleEvent::num(std::string_view key, double def) const {
  const Value* v = find(key);
  if (!v) return def;
  if (auto p = std::get_if<double>(v)) return *p;
  if (auto p = std::get_if<int64_t>(v)) return double(*p);
  return def;
}

// Strict about the type: a stored integer 1 yields the default, not true.
bool BattleEvent::flag(std::string_view key, bool def) const {
  const Value* v = find(key);
  if (!v) return def;
  if (auto p = std::get_if<bool>(v)) return *p;
  return def;
}

// The view points at the stored text, or at the caller's default, and lives no longer than that.
std::string_view BattleEvent::str(std::string_view key, std::string_view def) const {
  const Value* v = find(key);
  if (!v) return def;
  if (auto p = std::get_if<std::string>(v)) return *p;
  return def;
}

Vec2 BattleEvent::vec(std::string_view key, Vec2 def) const {
  const Value* v = find(key);
  if (!v) return def;
  if (auto p = std::get_if<Vec2>(v)) return *p;
  return def;
}

std::vector<std::string> BattleEvent::keys() const {
  std::vector<std::string> out;
  for (std::size_t i = 0; i < size(); ++i) out.push_back(at(i).key.str());
  return out;
}

Json BattleEvent::to_json() const {
  Json j = Json::object();
  for (std::size_t i = 0; i < size(); ++i) {
    const Entry& e = at(i);
    std::visit(
        [&](const auto& x) {
          using X = std::decay_t<decltype(x)>;
          if constexpr (std::is_same_v<X, std::monostate>)
            j[e.key.str()] = nullptr;
          else if constexpr (std::is_same_v<X, Vec2>)
            j[e.key.str()] = Json::array({x.x, x.y});
          else
            j[e.key.str()] = x;
        },
        e.val);
  }
  return j;
}

BattleEvent BattleEvent::from_json(const Json& j) {
  BattleEvent ev;
  // Anything but an object gives an empty event.
  if (!j.is_object()) return ev;
  for (auto it = j.begin(); it != j.end(); ++it) {
    const Json& v = it.value();
    // The order of tests matters: integers are numbers too, so they are caught first, and 3 stays
    // an integer while 3.5 becomes a double. An array of exactly two numbers comes back as a Vec2,
    // the form to_json writes; other arrays and objects are kept as Json.
    if (v.is_boolean())
      ev.set(it.key(), Value(v.get<bool>()));
    else if (v.is_number_integer())
      ev.set(it.key(), Value(v.get<int64_t>()));
    else if (v.is_number())
      ev.set(it.key(), Value(v.get<double>()));
    else if (v.is_string())
      ev.set(it.key(), Value(v.get<std::string>()));
    else if (v.is_array() && v.size() == 2 && v[0].is_number() && v[1].is_number())
      ev.set(it.key(), Value(Vec2(v[0].get<double>(), v[1].get<double>())));
    else if (v.is_null())
      ev.set(it.key(), Value());
    else
      ev.set(it.key(), Value(v));
  }
  return ev;
}

}  // namespace qv
