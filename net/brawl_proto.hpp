#pragma once
// The arena battles' share of the match protocol: their version, battle keys
// and seats, the start times the server and the arena screen share, the press
// bits and the 11-byte arena input, the bits of the arena snapshot, the arena
// event keys and word table, the list tag, the 16-bit direction and the
// signed byte. Framing, points, angle bytes and the value tags 0 to 10 are
// NetProto's.
//
// The word-table operations take the table they code against (`words()`, the
// one built from this build's arena tables, unless a caller has another).
#include <array>
#include <cstdint>
#include <span>
#include <string_view>
#include <utility>

#include "net/proto.hpp"

namespace qv {

class BrawlProto {
 public:
  BrawlProto() = delete;
  using Value = NetProto::Value;

  static constexpr int VERSION = 1;
  static constexpr std::array<std::string_view, 3> BATTLES = {"gems", "last", "duo"};
  static constexpr std::array<std::pair<std::string_view, int>, 3> SEATS = {
      {{"gems", 6}, {"last", 16}, {"duo", 16}}};
  static bool is_battle(std::string_view battle);
  // The seats of an arena battle; 0 for any other key.
  static int seats(std::string_view battle);

  // Start times in seconds.
  static constexpr double INTRO_GEMS = 3.4;
  static constexpr double COUNT = 3.0;
  static constexpr double INTRO_LAST = 2.8;
  static constexpr double LAND_PICK = 9.0;

  // Presses; the server keeps only these bits.
  static constexpr uint8_t P_FIRE = 2, P_SUPER = 4, P_ROLL = 8, P_KIT = 16, P_TOOL = 32;
  static constexpr uint8_t P_ALL = P_FIRE | P_SUPER | P_ROLL | P_KIT | P_TOOL;
  static constexpr std::size_t INPUT_SIZE = 11;

  // Snapshot head flags.
  static constexpr uint8_t G_OVER = 1, G_OVERTIME = 2, G_WHOLE = 4, G_CLOSING = 8;
  // Hero record parts.
  static constexpr uint8_t R_NEW = 1, R_STATE = 2, R_POS = 4, R_FACE = 8, R_HP = 16, R_SEQ = 32,
                           R_MAX = 64, R_SCORE = 128;
  // State byte and second state byte.
  static constexpr uint8_t S_ALIVE = 1, S_MOVING = 2, S_BUSH = 4, S_SHIELD = 8, S_ROLLING = 16,
                           S_DOWN = 32, S_FROZEN = 64, S_AIR = 128;
  static constexpr uint8_t S2_REVEAL = 1, S2_MENDING = 2, S2_SPRING = 4, S2_WADING = 8,
                           S2_SOAKED = 16, S2_CROWN = 32, S2_BOT = 64;
  // World section kinds, the flags of W_LAST and of W_VAN.
  static constexpr uint8_t W_LAST = 1, W_ZONES = 2, W_KNIGHTS = 3, W_SPRINGS = 4, W_FLOOD = 5,
                           W_VAN = 6;
  static constexpr uint8_t L_MOOD = 1, L_MOOD_DONE = 2, L_DROP = 4, L_LANDED = 8;
  static constexpr uint8_t V_HALT = 1, V_DONE = 2, V_GONE = 4;
  // Shot flags.
  static constexpr uint8_t SHOT_LOBBED = 1, SHOT_PIERCING = 2;

  // The list tag: a byte count (at most 255) and that many values.
  static constexpr uint8_t T_ARR = 11;
  // Lists nested deeper than this are malformed (and never written).
  static constexpr int ARR_DEPTH = 8;
  // The key name a key index outside KEYS reads as.
  static constexpr std::string_view UNKNOWN_KEY = "?";

  static constexpr std::array<std::string_view, 58> KEYS = {
      "t",     "pos",    "hero",   "id",     "kind",  "radius", "dmg",    "time",  "by",
      "to",    "from",   "fx",     "range",  "arc",   "gems",   "what",   "pair",  "in",
      "dir",   "winner", "team",   "on",     "wall",  "zone",   "way",    "src",   "npc",
      "mood",  "heal",   "amount", "relic",  "power", "oath",   "plate",  "hit",   "heavy",
      "heard", "squad",  "snare",  "sky",    "caravan", "loads", "heroes", "stop", "def",
      "word",  "delay",  "value",  "spread", "push",  "life",   "left",   "at",    "c",
      "r",     "half",   "e",      "n"};

  // The arena event names: the first 74 words, in this order.
  static constexpr std::array<std::string_view, 74> EVENT_NAMES = {
      "fire",        "swing",        "thrust",      "lob",          "blast",        "shot_end",
      "hit",         "die",          "back",        "take",         "gem",          "mine",
      "hold",        "over",         "overtime",    "power",        "heal",         "stun",
      "roll",        "kit",          "tool",        "oath",         "land",         "wind",
      "wind_land",   "blocked",      "dodged",      "restack",      "jar",          "sand_warn",
      "sand_in",     "sand_out",     "ambush",      "shock",        "plate",        "stand",
      "down",        "lift",         "lift_break",  "vendetta",     "vendetta_end", "avenged",
      "crown",       "crown_fall",   "drop_warn",   "drop_land",    "storm_warn",   "storm_close",
      "duel",        "dusk",         "night",       "mood",         "mood_warn",    "mood_end",
      "star",        "star_warn",    "snare",       "snare_gone",   "emote",        "swept",
      "flood_warn",  "flood_open",   "flood_left",  "tunnel_down",  "tunnel_rumble", "tunnel_up",
      "channel_shut", "caravan_go",  "caravan_stop", "caravan_turn", "caravan_fill", "caravan_last",
      "caravan_end", "caravan_gone"};
  // Fixed words of the second half of the word table.
  static constexpr std::array<std::string_view, 16> FIXED_WORDS = {
      "crate", "jar", "guard", "load", "relic", "heart", "boot", "gem",
      "win",   "bolt", "hex",  "flask", "",     "gems",  "last", "duo"};

  // The word table: EVENT_NAMES, then `ids` (the game ids of the arena tables
  // and FIXED_WORDS, in any order, repeats allowed) sorted by code point,
  // leaving out what stands already; at most 255 entries.
  static WireTable build_words(std::span<const std::string_view> ids);
  // The word table of this build's arena tables: the fighter ids, the guard,
  // tool, oath, mood, relic and twist ids, the last-standing and arena map
  // keys, every fighter kit's attack and super "kind", "proj" and "fx", and
  // FIXED_WORDS. Built on first use.
  static const WireTable& words();
  static int word_index(std::string_view s) { return words().index(s); }

  static int key_index(std::string_view k);

  static void put_word(ByteWriter& w, std::string_view s, const WireTable& words);
  static std::string_view get_word(ByteReader& r, const WireTable& words);
  // Strings by the word table, lists as T_ARR (cut to 255 entries), points
  // held in Json lists as points, the rest as NetProto::put_value.
  static void put_value(ByteWriter& w, const Value& v, const WireTable& words);
  // Lists read as Json arrays (points in their JSON-safe form); a list nested
  // deeper than ARR_DEPTH stops the reader.
  static Value get_value(ByteReader& r, const WireTable& words);
  static void put_event(ByteWriter& w, const BattleEvent& e, const WireTable& words);
  // A key index outside KEYS reads as "?" and its value is still read.
  static void get_event(ByteReader& r, BattleEvent& out, const WireTable& words);
  static BattleEvent get_event(ByteReader& r, const WireTable& words);

  // The arena input as the server reads it.
  struct Input {
    Vec2 move;  // length at most 1
    int presses = 0;  // press bits only
    int seq = 0;
    uint32_t clock_ms = 0;
    Vec2 aim;
  };
  static std::array<uint8_t, INPUT_SIZE> input_msg(Vec2 move, int presses, int number,
                                                   int64_t clock_ms, Vec2 aim);
  // False (and `out` untouched) unless the message is an arena input of
  // exactly INPUT_SIZE bytes.
  static bool read_input(std::span<const uint8_t> msg, Input& out);

  // Direction of d from +x toward +y in 1/65536 turns; dir16 reverses it.
  static int angle16(Vec2 d);
  static Vec2 dir16(int v);
  // A byte read as a signed number.
  static constexpr int s8(int b) { return (b & 255) > 127 ? (b & 255) - 256 : (b & 255); }
  // A signed input byte back to -1..1 (a stored -128 counts as -127).
  static double stick(int b) {
    int v = s8(b);
    return (v < -127 ? -127 : v) / 127.0;
  }
};

}  // namespace qv
