#pragma once
// The one service every screen uses for player-to-player features. Each call
// decides which world answers: the live side (registered by net/ at start-up)
// when the backend owns the progress, else the offline world kept in the
// save's "social" section. Only static state: never instanced.
#include <array>
#include <cstdint>
#include <map>
#include <string>
#include <string_view>
#include <vector>

#include "core/json.hpp"
#include "core/rng.hpp"

namespace qv {

// What the live world answers. The defaults are the answers of a backend that
// is known but unreachable: empty lists, zeros and "offline".
class SocialLive {
 public:
  virtual ~SocialLive() = default;
  virtual void setup() {}
  virtual void tick(double /*dt*/) {}
  virtual bool send(const std::string& /*channel*/, const std::string& /*text*/) { return false; }
  virtual Json chat_list(const std::string& /*channel*/) { return Json::array(); }
  virtual int unread() { return 0; }
  virtual void seen() {}
  virtual Json tribes() { return Json::array(); }
  virtual Json tribe() { return Json::object(); }
  virtual Json tribe_by_id(const std::string& /*id*/) { return Json::object(); }
  virtual bool can_join(const Json& /*tribe*/) { return false; }
  virtual bool join(const std::string& /*id*/) { return false; }
  virtual void leave() {}
  virtual bool can_create() { return false; }
  virtual bool create(const std::string& /*name*/, const std::string& /*badge*/, const std::string& /*color*/) {
    return false;
  }
  virtual Json members() { return Json::array(); }
  virtual Json week() { return Json{{"points", 0.0}, {"mine", 0}, {"claimed", 0}}; }
  virtual int days_left() { return 7; }
  virtual Json board() { return Json::array(); }
  virtual int my_rank() { return 0; }
  virtual Json profile_of(const std::string& id, const std::string& name) {
    return Json{{"id", id}, {"name", name}, {"loading", true}};
  }
  virtual Json friends() { return Json::array(); }
  virtual Json requests() { return Json::array(); }
  virtual std::string friend_state(const std::string& /*id*/) { return "none"; }
  virtual bool add_friend(const std::string& /*id*/) { return false; }
  virtual std::string status_of(const std::string& /*id*/) { return "offline"; }
  virtual int dm_unread(const std::string& /*id*/) { return 0; }
  virtual Json blocked() { return Json::array(); }
  virtual bool block(const std::string& /*id*/, const Json& /*row*/) { return false; }
  virtual void forget() {}
  // Rooms and invites: the live invite, a fresh room code from a secure
  // source ("" when it fails), and party invites handed to the party.
  virtual bool invite(const std::string& /*id*/) { return false; }
  virtual std::string room_code() { return {}; }
  virtual void accept_party(const Json& /*inv*/) {}
  virtual void decline_party(const Json& /*inv*/) {}
  // The rest of the live friends and tribe operations, by the facade's names.
  virtual bool answer_request(int /*i*/, bool /*yes*/) { return false; }
  virtual void remove_friend(const std::string& /*id*/) {}
  virtual void dm_seen(const std::string& /*id*/) {}
  virtual bool is_blocked(const std::string& /*id*/) { return false; }
  virtual void unblock(const std::string& /*id*/) {}
  virtual Json suggestions() { return Json::array(); }
  virtual void refresh(const std::string& /*key*/) {}
  virtual bool can_kick(const std::string& /*id*/) { return false; }
  virtual void kick(const std::string& /*id*/) {}
  virtual int week_claimable() { return -1; }
  virtual int claim_week() { return 0; }
  virtual int64_t request_wait() { return 0; }
  virtual bool can_request() { return false; }
  virtual Json my_request() { return Json::object(); }
  virtual bool request(const std::string& /*unit*/) { return false; }
  virtual Json asks() { return Json::array(); }
  virtual bool can_donate(int /*i*/) { return false; }
  virtual bool donate(int /*i*/) { return false; }
};

class Social {
 public:
  static constexpr int CHAT_KEEP = 40;
  static constexpr int TEXT_MAX = 60;
  static constexpr int TRIBE_SIZE = 30;
  static constexpr int TRIBE_NAME_MAX = 16;
  static constexpr int CREATE_COST = 300;
  static constexpr int BOARD_SIZE = 50;
  static constexpr int WORLD = 48000;
  struct Tier {
    int points, cards;
  };
  static constexpr std::array<Tier, 3> WEEK_TIERS = {{{300, 3}, {700, 4}, {1200, 5}}};
  static constexpr int WEEK_CAP = 1500;
  static constexpr double MATE_RATE = 1.2;
  static constexpr int REQUEST_NEED = 4;
  static constexpr int REQUEST_WAIT = 4 * 3600;
  static constexpr int DONATE_COINS = 15;
  static constexpr int DONATE_POINTS = 5;
  static constexpr std::array<int, 3> WEEK_MATCH_POINTS = {12, 6, 2};
  static constexpr int FRIENDS_MAX = 30;
  static constexpr int TRIBE_COUNT = 60;
  static constexpr std::array<std::string_view, 6> BADGES = {"star", "gem", "flame", "sun", "peak", "bolt"};
  static constexpr std::array<std::string_view, 6> COLORS = {"#E0483A", "#2F8CE8", "#4CC96A",
                                                             "#B45CF0", "#F39A2D", "#1FA8A0"};
  static constexpr std::array<std::string_view, 10> EMOTE_POOL = {"هلا", "كفو",  "ههه",   "يلا", "قوية",
                                                                  "لا!", "شكراً", "هجوم", "gg",  "واو"};
  static constexpr std::array<std::string_view, 10> EMOTE_POOL_EN = {"Hi!", "Nice!", "Haha",   "Go!", "Strong",
                                                                     "No!", "Thanks", "Attack", "gg",  "Wow"};
  static constexpr std::array<int, 12> NEEDS = {0, 0, 0, 50, 100, 100, 200, 300, 400, 600, 800, 1000};

  struct Pair {
    std::string_view ar, en;
  };
  static const std::array<Pair, 12> TRIBE_NAMES;
  static const std::array<Pair, 16> TRIBE_WORDS_A;
  static const std::array<Pair, 18> TRIBE_WORDS_B;
  static const std::array<std::string_view, 32> PLAYERS;
  static const std::array<Pair, 26> TALK;
  static const std::array<Pair, 12> TRIBE_TALK;
  static const std::array<Pair, 9> REPLIES;
  static const std::array<Pair, 6> FRIEND_TALK;

  // --- Public state
  static std::vector<Json> events;
  static std::string watching;
  static bool panel_open;
  static std::string tab;
  static int unread;
  static Rng rng;  // the facade's generator; seeded from entropy on the first setup
  static uint64_t seed_test;  // != 0: the first setup's seed instead of entropy

  // The live side registers itself here at start-up (nullptr: none).
  static void set_live(SocialLive* side);
  static bool live();

  static void setup();
  static void reset();
  static void tick(double dt);
  static bool send(const std::string& channel, std::string_view text);
  static Json chat_list(const std::string& channel);
  static Json chat_shown(const std::string& channel);
  static std::string text_of(const Json& line);
  static bool is_note(const Json& line);
  static void seen();
  static int unread_count();

  static Json tribe_list();
  static Json find_tribes(std::string_view query);
  static std::string fold(std::string_view text);
  static std::string tribe_name(const Json& tribe);
  static Json my_tribe();
  static std::string my_tribe_id();
  static int rank_of(const Json& tribe);
  static Json tribe_by_id(const std::string& id);
  static bool can_join(const Json& tribe);
  static bool join(const std::string& id);
  static void leave();
  static bool can_create();
  static bool create(std::string_view name, const std::string& badge, const std::string& color);
  static Json members();
  // The made-up tribes have no kicking: only a live tribe's leader can.
  static bool can_kick(const std::string& id);
  static void kick(const std::string& id);

  static Json& week();
  static int days_left();
  static int64_t week_id();
  static void on_match(int place);
  static int week_claimable();
  static int claim_week();
  static int64_t request_wait();
  static bool can_request();
  static Json my_request();
  static bool request(const std::string& unit);
  static Json asks();
  static bool can_donate(int i);
  static bool donate(int i);
  static Json board();
  static int my_rank();
  static Json profile_of(const std::string& id, const std::string& name, const std::string& face,
                         int64_t trophies = -1, const std::string& tribe_id = "?");

  static Json friends();
  static Json friend_row(const std::string& id);
  static std::string friend_state(const std::string& id);
  static bool can_add_friend();
  static bool add_friend(const std::string& id, const std::string& name, const std::string& face,
                         int64_t trophies);
  static Json requests();
  static bool answer_request(int i, bool yes);
  static void remove_friend(const std::string& name);
  static Json suggestions();
  // Live only: the live side loads a list again ("friends"); nothing offline.
  static void refresh(const std::string& key);
  static std::string status_of(const std::string& name);
  static int dm_unread(const std::string& name);
  static int dm_unread_total();
  static void dm_seen(const std::string& name);
  static int friends_waiting();
  static Json blocked();
  // The newest line `chat_shown(channel)` would end with, or null: without
  // copying the whole list (the courtyard asks every frame).
  static Json last_shown(const std::string& channel);
  static bool is_blocked(const std::string& id);
  static bool block(const std::string& id, const Json& row = Json::object());
  static void unblock(const std::string& id);
  static std::string bot_word();

  // --- Custom-game rooms and invites (both modes)
  static constexpr double INVITE_LIFE = 60.0;
  static constexpr int ROOM_SQUADS = 10;
  static Json room;                      // {} when no room is being set up
  static Json joining;                   // {code, n} of an accepted room invite
  static std::vector<std::string> room_in;  // user ids in the player's room on the match server
  static Json custom;                    // an offline custom game's settings, {} when none
  static std::vector<Json> invites;      // room and party invites, oldest first
  // False (and a "say" event) when a live room could not get its code.
  static bool open_room();
  static void close_room();
  static bool invite(const std::string& id);
  static Json invited(const std::string& id);
  static void uninvite(const std::string& id);
  static void start_room();
  static void accept_invite(int i);
  static void decline_invite(int i);
  // Offline readiness: every invited row's wait counts down by dt.
  static void tick_rooms(double dt);
  // Keeps one invite per sender: a newer one replaces the sender's older one.
  static void add_invite(Json inv);
  // Drops invites older than INVITE_LIFE on the monotonic clock.
  static void expire_invites();
  static int room_max(const Json& room);

  // --- Offline world's inner steps (tests and developer modes)
  static Json& store();  // the save's social section, repaired
  static void _push(const std::string& channel, Json line);
  static std::array<std::string, 2> _someone(const std::string& channel);
  static void _build_tribes();
  static void _befriend(const std::string& name, const std::string& face, int64_t trophies);
  static void _enter_week(const Json& tribe);
  static void _forget_board();  // the board is made once a process; this makes it again
  static uint64_t name_hash(std::string_view s);
  // Pending replies, by channel (seconds left).
  static std::map<std::string, double> pending;

 private:
  static void say_global();
  static void say_tribe();
  static void note_tribe(std::string_view kind, const std::string& name, const std::string& unit = "");
  static void recruit();
  static void tick_goals(double dt);
  static void tick_friends(double dt);
  static void save();
};

}  // namespace qv
