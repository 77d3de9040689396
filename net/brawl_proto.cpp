/*
 * Turns arena words, values, events and player input into wire bytes and back. Strings and event
 * keys go out as one-byte table indexes where the table holds them and as text otherwise, so both
 * ends must hold the same tables in the same order. An event passes through put_event and
 * put_value to the string and list writers, and comes back through get_event, get_value and
 * get_at. The tables are built on first use and then shared; the rest keeps no state between
 * calls.
 */
#include "net/brawl_proto.hpp"

#include <algorithm>
#include <cmath>
#include <vector>

#include "sim/brawl.hpp"
#include "sim/defs.hpp"
#include "sim/map_data.hpp"

namespace qv {

bool BrawlProto::is_battle(std::string_view battle) {
  return std::find(BATTLES.begin(), BATTLES.end(), battle) != BATTLES.end();
}

int BrawlProto::seats(std::string_view battle) {
  for (const auto& [k, n] : SEATS)
    if (k == battle) return n;
  return 0;
}

// Sorting makes the indexes independent of the order in which the ids were gathered. EVENT_NAMES
// goes in first and unsorted, so its indexes stay put when game ids change. A new id can shift the
// words sorted after it, which changes their meaning on the wire.
WireTable BrawlProto::build_words(std::span<const std::string_view> ids) {
  std::vector<std::string_view> rest(ids.begin(), ids.end());
  std::sort(rest.begin(), rest.end());  // byte order, which is code-point order in UTF-8
  WireTable t = WireTable::of(EVENT_NAMES);
  for (auto s : rest) t.add(s);
  return t;
}

const WireTable& BrawlProto::words() {
  static const WireTable table = [] {
    std::vector<std::string_view> ids;
    for (const auto& u : Defs::UNITS) ids.push_back(u.id);
    for (const auto& g : Brawl::GUARDS) ids.push_back(g.id);
    ids.insert(ids.end(), Brawl::TOOLS.begin(), Brawl::TOOLS.end());
    ids.insert(ids.end(), Brawl::OATHS.begin(), Brawl::OATHS.end());
    ids.insert(ids.end(), Brawl::MOODS.begin(), Brawl::MOODS.end());
    for (const auto& r : Brawl::RELICS) ids.push_back(r.id);
    ids.insert(ids.end(), Brawl::TWIST_ORDER.begin(), Brawl::TWIST_ORDER.end());
    ids.insert(ids.end(), Brawl::LAST_MAPS.begin(), Brawl::LAST_MAPS.end());
    ids.insert(ids.end(), MapData::ARENAS.begin(), MapData::ARENAS.end());
    for (const auto& k : Brawl::KITS) {
      for (const Brawl::Move* mv : {&k.attack, &k.super}) {
        if (!mv->kind.empty()) ids.push_back(mv->kind);
        // proj and fx are optional, so they are tested before being dereferenced.
        if (mv->proj) ids.push_back(*mv->proj);
        if (mv->fx) ids.push_back(*mv->fx);
      }
    }
    ids.insert(ids.end(), FIXED_WORDS.begin(), FIXED_WORDS.end());
    return build_words(ids);
  }();
  return table;
}

// The index is the position in KEYS, and get_event looks it up there directly. Reordering KEYS
// therefore changes the protocol.
int BrawlProto::key_index(std::string_view k) {
  static const WireTable keys = WireTable::of(KEYS);
  return keys.index(k);
}

void BrawlProto::put_word(ByteWriter& w, std::string_view s, const WireTable& words) {
  NetProto::put_index_or_text(w, words.index(s), s);
}

std::string_view BrawlProto::get_word(ByteReader& r, const WireTable& words) {
  const uint8_t i = r.u8();
  if (i == NetProto::ESCAPE) return NetProto::get_text(r);
  return words.at(i);
}

namespace {

using Value = BrawlProto::Value;

// A known word takes two bytes, T_STR and its index. Another string is sent as T_RAW with its
// text.
void put_string(ByteWriter& w, std::string_view s, const WireTable& words) {
  const int i = words.index(s);
  if (i >= 0) {
    w.u8(NetProto::T_STR);
    w.u8(uint32_t(i));
  } else {
    w.u8(NetProto::T_RAW);
    NetProto::put_text(w, s);
  }
}

// The outermost list has depth 1. With ARR_DEPTH at 8, eight nested lists are written in full and
// a ninth becomes one null, which keeps the parent's entry count true.
void put_json(ByteWriter& w, const Json& j, const WireTable& words, int depth) {
  Vec2 p;
  if (j.is_string()) {
    put_string(w, j.get_ref<const std::string&>(), words);
  } else if (j.is_array()) {
    if (depth > BrawlProto::ARR_DEPTH) {
      w.u8(NetProto::T_NULL);  // a reader would refuse it
      return;
    }
    const std::size_t n = j.size() < 255 ? j.size() : 255;
    w.u8(BrawlProto::T_ARR);
    w.u8(uint32_t(n));
    for (std::size_t i = 0; i < n; ++i) put_json(w, j[i], words, depth + 1);
  } else if (NetProto::point_of(j, &p)) {
    w.u8(NetProto::T_V2);
    NetProto::put_v2(w, p);
  } else {
    NetProto::put_value(w, Value(j));  // scalars as themselves, records as no value
  }
}

// The case numbers follow the order of the alternatives in NetProto::Value. If that order changed,
// std::get would throw for a mismatched type. An empty value becomes a JSON null.
Json to_json(const BrawlProto::Value& v) {
  switch (v.index()) {
    case 1:
      return std::get<bool>(v);
    case 2:
      return std::get<int64_t>(v);
    case 3:
      return std::get<double>(v);
    case 4:
      return NetProto::point_json(std::get<Vec2>(v));
    case 5:
      return std::get<std::string>(v);
    case 6:
      return std::get<Json>(v);
    default:
      return nullptr;
  }
}

BrawlProto::Value get_at(ByteReader& r, const WireTable& words, int depth) {
  const uint8_t tag = r.u8();
  // T_STR is handled here because its index refers to the table passed in; tags other than T_STR
  // and T_ARR go to NetProto.
  if (tag == NetProto::T_STR) return Value(std::string(words.at(r.u8())));
  if (tag != BrawlProto::T_ARR) return NetProto::get_payload(tag, r);
  if (depth > BrawlProto::ARR_DEPTH) {
    // The refused list's entries are still unread, so the bytes after its tag can't be taken as
    // the next value. Stopping the reader avoids misreading them.
    r.stop();
    return Value();
  }
  const int n = r.u8();
  Json list = Json::array();
  // The count comes from the message and may promise more entries than there are bytes, so entry()
  // is asked before each one.
  for (int i = 0; i < n && r.entry(); ++i) list.push_back(to_json(get_at(r, words, depth + 1)));
  return Value(std::move(list));
}

}  // namespace

void BrawlProto::put_value(ByteWriter& w, const Value& v, const WireTable& words) {
  if (const auto* s = std::get_if<std::string>(&v))
    put_string(w, *s, words);
  else if (const auto* j = std::get_if<Json>(&v))
    put_json(w, *j, words, 1);
  else
    NetProto::put_value(w, v);
}

BrawlProto::Value BrawlProto::get_value(ByteReader& r, const WireTable& words) {
  return get_at(r, words, 1);
}

void BrawlProto::put_event(ByteWriter& w, const BattleEvent& e, const WireTable& words) {
  const std::size_t n = e.size() < 255 ? e.size() : 255;
  w.u8(uint32_t(n));
  for (std::size_t i = 0; i < n; ++i) {
    const BattleEvent::Entry& en = e.at(i);
    // Entries past the 255th are dropped, because the count above is a single byte.
    NetProto::put_index_or_text(w, key_index(en.key), en.key);
    put_value(w, en.val, words);
  }
}

void BrawlProto::get_event(ByteReader& r, BattleEvent& out, const WireTable& words) {
  out.clear();
  const int n = r.u8();
  for (int i = 0; i < n && r.entry(); ++i) {
    const uint8_t k = r.u8();
    // ESCAPE is tested before the range, as it announces a key sent as text. KEYS has 58 names, so
    // index 57 gives "n" and an index of 58 gives UNKNOWN_KEY. The value must be read even then,
    // or the next key would be taken from the middle of it.
    std::string_view key = k == NetProto::ESCAPE ? NetProto::get_text(r)
                           : k < KEYS.size()     ? KEYS[k]
                                                 : UNKNOWN_KEY;
    out.set(key, get_value(r, words));
  }
}

BattleEvent BrawlProto::get_event(ByteReader& r, const WireTable& words) {
  BattleEvent e;
  get_event(r, e, words);
  return e;
}

// Byte 0 is the tag, 1 and 2 the move, 3 the presses, 4 the number, 5 to 8 the clock with its low
// byte first, 9 and 10 the aim. read_input must read them in this order. The number keeps its low
// 8 bits, so 300 is sent as 44.
std::array<uint8_t, BrawlProto::INPUT_SIZE> BrawlProto::input_msg(Vec2 move, int presses,
                                                                 int number, int64_t clock_ms,
                                                                 Vec2 aim) {
  move = move.limit_length(1.0);
  aim = aim.limit_length(1.0);
  auto stick_byte = [](double v) {
    // Full deflection maps to 127 and -127. The negative one is stored as byte 129, which stick()
    // turns back into -1.0.
    return uint8_t(static_cast<int8_t>(wire_round(v * 127.0, -127, 127)));
  };
  // Keeps the low 32 bits, so the clock wraps after about 49.7 days of milliseconds.
  const uint32_t clock = static_cast<uint32_t>(static_cast<uint64_t>(clock_ms));
  return {NetProto::C_INPUT,     stick_byte(move.x), stick_byte(move.y),  uint8_t(presses),
          uint8_t(number),       uint8_t(clock),     uint8_t(clock >> 8), uint8_t(clock >> 16),
          uint8_t(clock >> 24),  stick_byte(aim.x),  stick_byte(aim.y)};
}

bool BrawlProto::read_input(std::span<const uint8_t> msg, Input& out) {
  if (msg.size() != INPUT_SIZE || msg[0] != NetProto::C_INPUT) return false;
  ByteReader r(msg, 1);
  Input in;
  // Each byte gets its own statement because C++ leaves the evaluation order of function arguments
  // open; two reads inside the Vec2 call could swap x and y.
  const double mx = stick(r.u8());
  const double my = stick(r.u8());
  // Limited again on arrival, since the bytes 127 and 127 would otherwise give a length of about
  // 1.41.
  in.move = Vec2(mx, my).limit_length(1.0);
  in.presses = r.u8() & P_ALL;
  in.seq = r.u8();
  in.clock_ms = r.u32();
  const double ax = stick(r.u8());
  const double ay = stick(r.u8());
  in.aim = Vec2(ax, ay).limit_length(1.0);
  out = in;
  return true;
}

int BrawlProto::angle16(Vec2 d) {
  double a = m::atan2(d.y, d.x);
  if (!std::isfinite(a)) return 0;
  // atan2 gives -pi to pi, and this moves the negative half up to a range of 0 to one turn. For d
  // = (0, -1), -pi/2 becomes 3pi/2, which is 0.75 of a turn and yields 49152.
  if (a < 0.0) a += m::TAU;
  // An angle just under a full turn can round to 65536; the mask brings it back to 0, the same
  // direction.
  return static_cast<int>(std::llround(a / m::TAU * 65536.0)) & 0xFFFF;
}

// The mask lets any int in by wrapping whole turns. 16384 is a quarter turn and gives about (0,
// 1).
Vec2 BrawlProto::dir16(int v) {
  const double a = (v & 0xFFFF) / 65536.0 * m::TAU;
  return Vec2(m::cos(a), m::sin(a));
}

}  // namespace qv
