#pragma once
// The match protocol between the game and the match server: message kinds and
// versions, the squad snapshot's bit masks, the string table, and the value
// codec (points, angles, words, tagged values, events, compression, JSON
// bodies and the JSON-safe form). Never instanced; its only state is the
// string table, built once per process from the battle tables on first use.
//
// Values are those of the battle's event record. Inside a Json value a 2D
// point is held in its JSON-safe form {"_v": [x, y]}, so points survive inside
// lists too (`point_json`, `point_of`).
#include <array>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "core/json.hpp"
#include "core/vec2.hpp"
#include "net/proto_buf.hpp"
#include "net/proto_table.hpp"
#include "sim/sim_event.hpp"

namespace qv {

class NetProto {
 public:
  NetProto() = delete;
  using Value = BattleEvent::Value;

  // Protocol versions: this build's, and the oldest the server still seats.
  static constexpr int VERSION = 7;
  static constexpr int MIN_VERSION = 6;

  // Message kinds (byte 0 of every message); 8 to 10 are unused.
  static constexpr uint8_t C_JOIN = 1, C_INPUT = 2, C_ACTION = 3, C_LEAVE = 4, C_PING = 5,
                           C_START = 6, C_TRAIL = 7;
  static constexpr uint8_t S_QUEUE = 11, S_START = 12, S_SNAP = 13, S_OVER = 14, S_STATS = 15,
                           S_PONG = 16, S_FULL = 17, S_SNAPZ = 18, S_ROOM = 19, S_HOUSE = 20,
                           S_BSNAP = 21, S_TRAIL = 22;

  // Squad snapshot masks: unit record fields, unit flags, squad flags.
  static constexpr uint8_t U_ID = 1, U_FLAGS = 2, U_POS = 4, U_FACE = 8, U_HP = 16, U_SEQ = 32;
  static constexpr uint8_t F_MOVING = 1, F_FUSED = 2, F_FROZEN = 4, F_VETERAN = 8;
  static constexpr uint8_t Q_ALIVE = 1, Q_STARTED = 2, Q_TURBO = 4, Q_SPRINT = 8, Q_RAGE = 16,
                           Q_GUARD = 32, Q_SPELL = 64, Q_SLOW = 128;

  // Value tags (11 is the arena codec's list).
  static constexpr uint8_t T_NULL = 0, T_FALSE = 1, T_TRUE = 2, T_I8 = 3, T_I16 = 4, T_I32 = 5,
                           T_F10 = 6, T_F32 = 7, T_V2 = 8, T_STR = 9, T_RAW = 10;
  // Reals below this magnitude travel as tenths in an i16.
  static constexpr double F10_LIMIT = 3276.0;
  // The raw escape of wire words and event keys.
  static constexpr uint8_t ESCAPE = 255;

  static constexpr std::array<std::string_view, 24> VIEW_EVENTS = {
      "hit",        "die",         "fuse",    "spell", "slam",      "heal_pulse",
      "veteran",    "stun",        "thrust",  "chest_open", "chest_ready", "collect",
      "bust",       "power",       "event",   "rampage",    "blast",       "boss",
      "mine_open",  "mine_boom",   "cache_taken", "over",   "emote",       "flood"};
  static constexpr std::array<std::string_view, 11> GLOBAL_EVENTS = {
      "bust",       "event",      "boss",        "mine_open", "mine_boom", "over",
      "chest_ready", "chest_open", "cache_taken", "emote",     "flood"};
  // Words that stand at the very end of the string table.
  static constexpr std::array<std::string_view, 1> LATER = {"flood"};
  static constexpr std::array<std::string_view, 29> FIXED_WORDS = {
      "coin",  "gem",     "heart",  "boot",   "key",    "arrow",    "bolt",        "pot",
      "spear", "dash",    "discount", "dive", "guard",  "net",      "mend",        "rally",
      "sprint", "volley", "quake",  "firepot", "arrows", "gem_rain", "royal_chest", "runner",
      "glimmer", "vortex", "oasis", "ruins",  "storm"};
  static constexpr std::array<std::string_view, 3> MOD_WORDS = {"gem_rush", "bargain", "tailwind"};
  // Event keys that travel as one-byte indices.
  static constexpr std::array<std::string_view, 23> KEYS = {
      "t",     "id",   "pos",   "squad", "def",   "team",  "by",   "dmg",
      "radius", "kind", "from", "to",    "width", "chest", "fx",   "spell",
      "value", "delay", "time", "proj",  "src",   "silent", "word"};

  // Largest S_SNAPZ payload accepted (the client's inbound limit).
  static constexpr uint32_t UNZIP_MAX = 1u << 18;
  // JSON deeper than this reads as malformed.
  static constexpr int JSON_DEPTH = 64;

  // --- Vocabularies
  static const WireTable& strs();
  static int str_index(std::string_view s) { return strs().index(s); }
  static std::string_view str_at(int i) { return strs().at(i); }
  static int key_index(std::string_view k);

  // --- Points, angles, words
  // round(m × 100) clamped to -32767..32767; NaN gives 0.
  static int q(double metres) { return static_cast<int>(wire_round(metres * 100.0, -32767, 32767)); }
  static void put_v2(ByteWriter& w, Vec2 p);
  static Vec2 get_v2(ByteReader& r);
  static int angle_byte(double radians);
  static double byte_angle(int b);
  static void put_word(ByteWriter& w, std::string_view s);
  // Views into the message or the table: valid while both live.
  static std::string_view get_word(ByteReader& r);
  // A table index, or the escape and the text raw (word or key name).
  static void put_index_or_text(ByteWriter& w, int index, std::string_view s);
  // A byte length and at most 255 bytes, cut on a code-point boundary.
  static void put_text(ByteWriter& w, std::string_view s);
  static std::string_view get_text(ByteReader& r) { return r.text(r.u8()); }
  // The first 255 bytes of s or fewer: never splits a UTF-8 sequence.
  static std::string_view cut255(std::string_view s);

  // --- Tagged values and events
  static void put_value(ByteWriter& w, const Value& v);
  static Value get_value(ByteReader& r) { return get_payload(r.u8(), r); }
  // The payload of a tag already read; tags outside 1..10 give no value and
  // consume nothing.
  static Value get_payload(uint8_t tag, ByteReader& r);
  // At most 255 keys, in the record's order.
  static void put_event(ByteWriter& w, const BattleEvent& e);
  // A key index 23..254 names no key: the reader is stopped (the rest of the
  // message is not read) and the keys read so far are kept.
  static BattleEvent get_event(ByteReader& r);
  static void get_event(ByteReader& r, BattleEvent& out);

  // --- Compression of squad snapshots
  // The S_SNAPZ message that carries an S_SNAP message.
  static std::vector<uint8_t> zip(std::span<const uint8_t> snap);
  // The S_SNAP message inside; empty (with one log line) when the header
  // states more than UNZIP_MAX bytes, or the stream is broken, inflates to
  // another size or holds no squad snapshot.
  static std::vector<uint8_t> unzip(std::span<const uint8_t> msg);

  // --- JSON bodies
  static std::vector<uint8_t> json_msg(uint8_t kind, const Json& record);
  // The object after byte 0; {} when the text is no JSON object (or nests
  // deeper than JSON_DEPTH).
  static Json json_of(std::span<const uint8_t> msg);

  // --- The JSON-safe form
  static Json wire(Vec2 p);
  static Json wire(const Value& v);
  static Json wire(const Json& j);
  static Json wire(const BattleEvent& e);
  // A top-level point record becomes a point; lists and records stay Json
  // with their points in the JSON-safe form.
  static Value unwire(const Json& j);
  static BattleEvent unwire_event(const Json& j);
  // {"_v": [x, y]} exactly: a point.
  static bool point_of(const Json& j, Vec2* out = nullptr);
  static Json point_json(Vec2 p) { return Json{{"_v", Json::array({p.x, p.y})}}; }
  // Whether j nests no deeper than `limit` (counted without recursion).
  static bool depth_ok(const Json& j, int limit);
};

}  // namespace qv
