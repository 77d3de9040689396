/*
 * Converts words, values, battle events and snapshots to bytes and JSON, and back. An event goes
 * out as a count followed by keys and tagged values; known words shrink to a table index and
 * others follow an escape byte as text. Both ends must therefore hold the same tables in the same
 * order. Snapshots can be wrapped in a zlib stream with their size stated in front, and the JSON
 * side bounds nesting and writes points as {"_v":[x,y]}. The word tables are built once on first
 * use, and each thread keeps its own zlib states.
 */
#include "net/proto.hpp"

#include <zlib.h>

#include <cmath>
#include <limits>

#include "core/log.hpp"
#include "sim/defs.hpp"

namespace qv {

namespace {

// The order of these additions is part of the wire format, since a word travels as its position.
// Words in LATER are held back from the event list and added at the end, so they do not shift the
// entries before them.
WireTable build_strs() {
  WireTable t;
  t.add("");
  auto later = [](std::string_view s) {
    for (auto l : NetProto::LATER)
      if (l == s) return true;
    return false;
  };
  for (auto s : NetProto::VIEW_EVENTS)
    if (!later(s)) t.add(s);
  for (auto s : NetProto::FIXED_WORDS) t.add(s);
  for (const auto& u : Defs::UNITS) t.add(u.id);
  for (const auto& m : Defs::MONSTERS) t.add(m.id);
  for (const auto& s : Defs::SPELLS) t.add(s.id);
  for (auto s : NetProto::MOD_WORDS) t.add(s);
  for (auto s : NetProto::LATER) t.add(s);
  return t;
}

// Picks the smallest tag that holds the number: 127 goes as T_I8, 128 as T_I16, 40000 as T_I32.
int8_t narrow_tag(int64_t v) {
  if (v >= -128 && v <= 127) return NetProto::T_I8;
  if (v >= -32768 && v <= 32767) return NetProto::T_I16;
  return NetProto::T_I32;
}

void put_int(ByteWriter& w, int64_t v) {
  const int8_t tag = narrow_tag(v);
  w.u8(uint8_t(tag));
  if (tag == NetProto::T_I8)
    w.i8(int32_t(v));
  else if (tag == NetProto::T_I16)
    w.i16(int32_t(v));
  else
    w.u32(static_cast<uint32_t>(static_cast<uint64_t>(v)));
}

void put_real(ByteWriter& w, double v) {
  if (!std::isfinite(v)) {
    w.u8(NetProto::T_NULL);  // never a NaN or infinity on the wire
  } else if (std::fabs(v) < NetProto::F10_LIMIT) {
    w.u8(NetProto::T_F10);
    // Sent in tenths: 12.34 becomes 123 and reads back as 12.3. F10_LIMIT has to keep ten times
    // the value within 16 bits.
    w.i16(int32_t(std::llround(v * 10.0)));
  } else {
    w.u8(NetProto::T_F32);
    w.f32(v);
  }
}

}  // namespace

const WireTable& NetProto::strs() {
  static const WireTable table = build_strs();
  return table;
}

int NetProto::key_index(std::string_view k) {
  static const WireTable keys = WireTable::of(KEYS);
  return keys.index(k);
}

void NetProto::put_v2(ByteWriter& w, Vec2 p) {
  w.i16(q(p.x));
  w.i16(q(p.y));
}

Vec2 NetProto::get_v2(ByteReader& r) {
  // Two separate statements fix the order of the reads; as constructor arguments they could run in
  // either order and swap x and y.
  const double x = r.i16() / 100.0;
  const double y = r.i16() / 100.0;
  return Vec2(x, y);
}

int NetProto::angle_byte(double radians) {
  if (!std::isfinite(radians)) return 0;
  double a = std::fmod(radians, m::TAU);
  // fmod keeps the sign, so negative angles are moved up one turn: minus a quarter turn becomes
  // three quarters, which is byte 192.
  if (a < 0.0) a += m::TAU;
  // An angle just short of a full turn rounds to 256; the mask turns that into 0, the same
  // direction.
  return static_cast<int>(std::llround(a / m::TAU * 256.0)) & 255;
}

double NetProto::byte_angle(int b) { return (b & 255) / 256.0 * m::TAU; }

std::string_view NetProto::cut255(std::string_view s) {
  if (s.size() <= 255) return s;
  std::size_t n = 255;
  // Back off over continuation bytes so a sequence is never split; a run of
  // them longer than a sequence can be (invalid UTF-8) is cut where it falls.
  for (int k = 0; k < 3 && (static_cast<unsigned char>(s[n]) & 0xC0) == 0x80; ++k) --n;
  if ((static_cast<unsigned char>(s[n]) & 0xC0) == 0x80) n = 255;
  return s.substr(0, n);
}

void NetProto::put_text(ByteWriter& w, std::string_view s) {
  // The length is one byte, so the text is cut before its size is written.
  s = cut255(s);
  w.u8(uint32_t(s.size()));
  w.raw(s);
}

// The index and ESCAPE share the same byte, so no table index may equal ESCAPE.
void NetProto::put_index_or_text(ByteWriter& w, int index, std::string_view s) {
  if (index >= 0) {
    w.u8(uint32_t(index));
  } else {
    w.u8(ESCAPE);
    put_text(w, s);
  }
}

void NetProto::put_word(ByteWriter& w, std::string_view s) { put_index_or_text(w, str_index(s), s); }

std::string_view NetProto::get_word(ByteReader& r) {
  const uint8_t i = r.u8();
  if (i == ESCAPE) return get_text(r);
  return str_at(i);
}

void NetProto::put_value(ByteWriter& w, const Value& v) {
  // The cases are positions in the Value variant: reordering its types breaks this switch and the
  // one in wire(). Position 0, no value, falls to the default.
  switch (v.index()) {
    case 1:
      w.u8(std::get<bool>(v) ? T_TRUE : T_FALSE);
      return;
    case 2:
      put_int(w, std::get<int64_t>(v));
      return;
    case 3:
      put_real(w, std::get<double>(v));
      return;
    case 4:
      w.u8(T_V2);
      put_v2(w, std::get<Vec2>(v));
      return;
    case 5: {
      const std::string& s = std::get<std::string>(v);
      const int i = str_index(s);
      if (i >= 0) {
        w.u8(T_STR);
        w.u8(uint32_t(i));
      } else {
        w.u8(T_RAW);
        put_text(w, s);
      }
      return;
    }
    case 6: {
      // Json scalars travel as what they hold; lists and records are lost.
      const Json& j = std::get<Json>(v);
      // Each scalar is rewrapped as a plain alternative, so the recursion ends after one step.
      // Booleans and integers are tested before the general number case to keep their type.
      if (j.is_boolean())
        put_value(w, Value(j.get<bool>()));
      else if (j.is_number_integer())
        put_value(w, Value(j.get<int64_t>()));
      else if (j.is_number())
        put_value(w, Value(j.get<double>()));
      else if (j.is_string())
        put_value(w, Value(j.get<std::string>()));
      else
        w.u8(T_NULL);
      return;
    }
    default:
      w.u8(T_NULL);
  }
}

// The caller has already read the tag; only the bytes after it are consumed here.
NetProto::Value NetProto::get_payload(uint8_t tag, ByteReader& r) {
  switch (tag) {
    case T_FALSE:
      return Value(false);
    case T_TRUE:
      return Value(true);
    case T_I8:
      return Value(int64_t(r.i8()));
    case T_I16:
      return Value(int64_t(r.i16()));
    case T_I32:
      return Value(int64_t(r.i32()));
    case T_F10:
      return Value(r.i16() / 10.0);
    case T_F32:
      return Value(double(r.f32()));
    case T_V2:
      return Value(get_v2(r));
    case T_STR:
      return Value(std::string(str_at(r.u8())));
    case T_RAW:
      return Value(std::string(get_text(r)));
    default:
      return Value();  // no value, no payload
  }
}

void NetProto::put_event(ByteWriter& w, const BattleEvent& e) {
  // The count is one byte, so entries past the 255th are not sent. An event with one known key
  // holding 5 takes four bytes: count, key index, tag, value.
  const std::size_t n = e.size() < 255 ? e.size() : 255;
  w.u8(uint32_t(n));
  for (std::size_t i = 0; i < n; ++i) {
    const BattleEvent::Entry& en = e.at(i);
    put_index_or_text(w, key_index(en.key), en.key);
    put_value(w, en.val);
  }
}

void NetProto::get_event(ByteReader& r, BattleEvent& out) {
  out.clear();
  const int n = r.u8();
  // The reader is asked before each entry, so the loop can end earlier than the stated count.
  for (int i = 0; i < n && r.entry(); ++i) {
    const uint8_t k = r.u8();
    std::string_view key;
    if (k == ESCAPE) {
      key = get_text(r);
    } else if (k < KEYS.size()) {
      key = KEYS[k];
    } else {
      r.stop();  // no such key: the rest of the message is out of step
      return;
    }
    out.set(key, get_value(r));
  }
}

BattleEvent NetProto::get_event(ByteReader& r) {
  BattleEvent e;
  get_event(r, e);
  return e;
}

namespace {

// One deflate and one inflate state per thread, reset between messages: a
// fresh state costs far more than squeezing a snapshot of a few hundred bytes.
struct Deflater {
  // ok records whether zlib accepted the state, so the destructor, run at thread exit, ends only
  // one that was set up.
  z_stream zs{};
  bool ok = false;
  Deflater() { ok = deflateInit(&zs, 6) == Z_OK; }
  ~Deflater() {
    if (ok) deflateEnd(&zs);
  }
};
struct Inflater {
  z_stream zs{};
  bool ok = false;
  Inflater() { ok = inflateInit(&zs) == Z_OK; }
  ~Inflater() {
    if (ok) inflateEnd(&zs);
  }
};

}  // namespace

// Layout: the kind byte, four bytes of uncompressed size with the lowest first, then the zlib
// stream from byte 5. A size of 300 is written as 44, 1, 0, 0. Any failure gives an empty vector.
std::vector<uint8_t> NetProto::zip(std::span<const uint8_t> snap) {
  thread_local Deflater d;
  if (!d.ok || deflateReset(&d.zs) != Z_OK) {
    log::line("NET", "zip failed: no deflate state");
    return {};
  }
  // The bound covers the worst case, so one deflate call must finish the stream; any other result
  // counts as a failure.
  const uLong cap = deflateBound(&d.zs, uLong(snap.size()));
  std::vector<uint8_t> out(5 + cap);
  out[0] = S_SNAPZ;
  const uint32_t n = uint32_t(snap.size());
  for (int i = 0; i < 4; ++i) out[1 + i] = uint8_t(n >> (8 * i));
  d.zs.next_in = const_cast<Bytef*>(snap.data());
  d.zs.avail_in = uInt(snap.size());
  d.zs.next_out = out.data() + 5;
  d.zs.avail_out = uInt(cap);
  if (deflate(&d.zs, Z_FINISH) != Z_STREAM_END) {
    log::line("NET", "zip failed");
    return {};
  }
  out.resize(5 + d.zs.total_out);
  return out;
}

// Gives back the plain snapshot, or an empty vector with a logged reason for each refusal.
std::vector<uint8_t> NetProto::unzip(std::span<const uint8_t> msg) {
  ByteReader r(msg);
  const uint8_t kind = r.u8();
  const uint32_t stated = r.u32();
  // The header must be complete before msg.size() - 5 is computed below; on a shorter message that
  // subtraction would wrap round.
  if (kind != S_SNAPZ || !r.ok()) {
    log::line("NET", "unzip refused: no compressed snapshot header");
    return {};
  }
  // The size comes from the message, so it is bounded before a buffer of that size is allocated.
  if (stated == 0 || stated > UNZIP_MAX) {
    log::f("NET", "unzip refused: stated size %d outside 1..%d", int64_t(stated),
           int64_t(UNZIP_MAX));
    return {};
  }
  thread_local Inflater in;
  if (!in.ok || inflateReset(&in.zs) != Z_OK) {
    log::line("NET", "unzip refused: no inflate state");
    return {};
  }
  // One byte beyond the stated size catches a stream that inflates past it.
  std::vector<uint8_t> out(std::size_t(stated) + 1);
  z_stream& zs = in.zs;
  zs.next_in = const_cast<Bytef*>(msg.data() + 5);
  zs.avail_in = uInt(msg.size() - 5);
  zs.next_out = out.data();
  zs.avail_out = uInt(out.size());
  const int rc = inflate(&zs, Z_FINISH);
  const uLong got = zs.total_out;
  // With 300 stated the buffer holds 301 bytes. A 400-byte snapshot fills it without reaching the
  // end and is refused here; one of 301 does reach the end and is caught by the size comparison
  // below.
  if (rc != Z_STREAM_END) {
    log::f("NET", "unzip refused: %s", got > stated ? "inflates past its stated size"
                                                     : "broken or short stream");
    return {};
  }
  if (got != stated) {
    log::f("NET", "unzip refused: inflated %d bytes, stated %d", int64_t(got), int64_t(stated));
    return {};
  }
  out.resize(stated);
  // Reading the first byte is in bounds because a stated size of 0 was refused earlier.
  if (out[0] != S_SNAP) {
    log::line("NET", "unzip refused: no squad snapshot inside");
    return {};
  }
  return out;
}

std::vector<uint8_t> NetProto::json_msg(uint8_t kind, const Json& record) {
  const std::string text = json_dump(record);
  std::vector<uint8_t> out;
  out.reserve(1 + text.size());
  out.push_back(kind);
  out.insert(out.end(), text.begin(), text.end());
  return out;
}

Json NetProto::json_of(std::span<const uint8_t> msg) {
  if (msg.size() < 2) return Json::object();
  std::string_view text(reinterpret_cast<const char*>(msg.data()) + 1, msg.size() - 1);
  // Nesting is measured on the raw text, so the parser is never given a document deeper than the
  // limit. Every refusal gives {}, and callers always get an object.
  if (!json_depth_ok(text, JSON_DEPTH)) return Json::object();
  bool ok = false;
  Json j = json_parse(text, &ok);
  if (!ok || !j.is_object()) return Json::object();
  return j;
}

// The root counts as level 1 and scalars add none: with a limit of 1, [1] passes and [[1]] does
// not.
bool NetProto::depth_ok(const Json& j, int limit) {
  // Walks the tree with an explicit stack, so any depth is safe to ask about.
  std::vector<std::pair<const Json*, int>> todo;
  todo.emplace_back(&j, 1);
  while (!todo.empty()) {
    auto [p, d] = todo.back();
    todo.pop_back();
    if (!p->is_structured()) continue;
    if (d > limit) return false;
    for (const Json& c : *p)
      if (c.is_structured()) todo.emplace_back(&c, d + 1);
  }
  return true;
}

// Only a record whose sole key is "_v" with two numbers is a point; one further key makes it an
// ordinary record. out may be null when only the answer matters.
bool NetProto::point_of(const Json& j, Vec2* out) {
  if (!j.is_object() || j.size() != 1) return false;
  auto it = j.find("_v");
  if (it == j.end() || !it->is_array() || it->size() != 2) return false;
  const Json& x = (*it)[0];
  const Json& y = (*it)[1];
  if (!x.is_number() || !y.is_number()) return false;
  // Held within a single's range: a wild number from outside stays finite.
  auto f = [](double v) {
    constexpr double M = std::numeric_limits<float>::max();
    return v > M ? M : (v < -M ? -M : v);
  };
  if (out) *out = Vec2(f(x.get<double>()), f(y.get<double>()));
  return true;
}

namespace {

// Rounds to thousandths, so 0.12349 becomes 0.123. JSON has no NaN or infinity, so those become
// null.
Json wire_real(double v) {
  if (!std::isfinite(v)) return nullptr;
  // Past 1e12 a double holds no thousandths to round away, and scaling it
  // could overflow.
  if (std::fabs(v) >= 1e12) return v;
  return std::round(v * 1000.0) / 1000.0;
}

Json wire_point(Vec2 p) {
  // A coordinate that is not finite becomes 0 instead of null, because point_of() accepts numbers
  // only and would no longer see a point.
  auto r = [](double v) { return std::isfinite(v) ? std::round(v * 100.0) / 100.0 : 0.0; };
  return Json{{"_v", Json::array({r(p.x), r(p.y)})}};
}

Json wire_json(const Json& j, int depth) {
  if (depth > NetProto::JSON_DEPTH) return nullptr;
  Vec2 p;
  // Tested before the general object case, which would round the coordinates to thousandths
  // instead of hundredths.
  if (NetProto::point_of(j, &p)) return wire_point(p);
  if (j.is_number_float()) return wire_real(j.get<double>());
  if (j.is_array()) {
    Json out = Json::array();
    for (const Json& c : j) out.push_back(wire_json(c, depth + 1));
    return out;
  }
  if (j.is_object()) {
    Json out = Json::object();
    for (auto it = j.begin(); it != j.end(); ++it) out[it.key()] = wire_json(it.value(), depth + 1);
    return out;
  }
  return j;
}

}  // namespace

Json NetProto::wire(Vec2 p) { return wire_point(p); }

Json NetProto::wire(const Json& j) {
  // The depth is checked without recursion before the recursive copy starts; a tree that is too
  // deep becomes null as a whole.
  if (!depth_ok(j, JSON_DEPTH)) return nullptr;
  return wire_json(j, 1);
}

Json NetProto::wire(const Value& v) {
  switch (v.index()) {
    case 1:
      return std::get<bool>(v);
    case 2:
      return std::get<int64_t>(v);
    case 3:
      return wire_real(std::get<double>(v));
    case 4:
      return wire_point(std::get<Vec2>(v));
    case 5:
      return std::get<std::string>(v);
    case 6:
      return wire(std::get<Json>(v));
    default:
      return nullptr;
  }
}

Json NetProto::wire(const BattleEvent& e) {
  // Starts as an object, so an event without entries gives {} and not null.
  Json out = Json::object();
  for (std::size_t i = 0; i < e.size(); ++i) out[e.at(i).key] = wire(e.at(i).val);
  return out;
}

NetProto::Value NetProto::unwire(const Json& j) {
  Vec2 p;
  // Points come first because they are also structured and would otherwise be returned as plain
  // Json.
  if (point_of(j, &p)) return Value(p);
  if (j.is_boolean()) return Value(j.get<bool>());
  if (j.is_number_integer()) {
    // Numbers above the signed 64-bit range become doubles; read as int64_t, 2^63 would turn
    // negative.
    if (j.is_number_unsigned() && j.get<uint64_t>() > uint64_t(INT64_MAX)) return Value(j.get<double>());
    return Value(j.get<int64_t>());
  }
  if (j.is_number()) return Value(j.get<double>());
  if (j.is_string()) return Value(j.get<std::string>());
  if (j.is_structured()) {
    if (!depth_ok(j, JSON_DEPTH)) return Value();
    return Value(j);
  }
  return Value();
}

BattleEvent NetProto::unwire_event(const Json& j) {
  BattleEvent e;
  // Anything but a record within the depth limit gives an event without entries.
  if (!j.is_object() || !depth_ok(j, JSON_DEPTH)) return e;
  for (auto it = j.begin(); it != j.end(); ++it) e.set(it.key(), unwire(it.value()));
  return e;
}

}  // namespace qv
