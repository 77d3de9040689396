// Custom-game rooms and the invite list, in both modes. Live, the code comes
// from the live side (game/ has no secure random source) and readiness from
// the match server's roster; offline, invited made-up friends become ready
// after a moment of their own.
#include <algorithm>

#include "core/clock.hpp"
#include "core/log.hpp"
#include "game/analytics.hpp"
#include "game/social.hpp"
#include "game/social_world.hpp"

namespace qv {

using namespace social_world;

// An empty object means that no room is open, which is what has_room() tests.
Json Social::room = Json::object();
Json Social::joining = Json::object();
std::vector<std::string> Social::room_in;
// Filled by start_room() offline with the settings and ready friends of the game to play.
Json Social::custom = Json::object();
std::vector<Json> Social::invites;

namespace {
SocialLive& side() { return live_side ? *live_side : unreachable; }
// Seconds from a clock that does not jump when the system time is changed. The t of an invite has
// to come from the same clock for expire_invites() to work.
double mono_now() { return static_cast<double>(clock::mono_usec()) / 1e6; }
bool has_room() { return Social::room.is_object() && !Social::room.empty(); }
// Check has_room() before calling this. It creates the invited key when missing, which would turn
// an empty room into one that looks open.
Json& invited_list() {
  Json& l = Social::room["invited"];
  if (!l.is_array()) l = Json::array();
  return l;
}
std::string row_key(const Json& r) { return r.contains("id") ? json_str(r, "id") : json_str(r, "n"); }
}  // namespace

int Social::room_max(const Json& r) {
  int64_t squads = json_int(r, "squads", ROOM_SQUADS);
  if (squads <= 0) squads = ROOM_SQUADS;
  // One squad is the player's own, so 10 squads leave 9 places. A missing, zero or negative count
  // falls back to ROOM_SQUADS first.
  return static_cast<int>(squads) - 1;
}

bool Social::open_room() {
  // An open room is kept as it is, with its settings and guests.
  if (has_room()) return true;
  Json r{{"map", "random"}, {"mod", "random"}, {"squads", ROOM_SQUADS}, {"big", false}, {"invited", Json::array()}};
  if (live()) {
    // A room without a code could be joined by anyone who guesses "": none.
    std::string code = side().room_code();
    if (code.empty()) {
      log::line("SOCIAL", "no room opened: no code for it");
      events.push_back(Json{{"say", "cg_room_failed"}});
      return false;
    }
    r["code"] = std::move(code);
    r["host"] = true;
    room_in.clear();
  }
  // Assigned at the very end, so a failed code leaves no half-made room behind.
  room = std::move(r);
  return true;
}

void Social::close_room() {
  room = Json::object();
  room_in.clear();
}

bool Social::invite(const std::string& id) {
  if (!has_room() || id.empty()) return false;
  if (live()) return side().invite(id);
  const Json f = friend_row(id);
  // Offline a guest must be a friend, not yet invited, and online in the current beat of
  // status_of().
  if (f.empty() || !invited(id).empty() || status_of(id) != "online") return false;
  Json& l = invited_list();
  if (static_cast<int>(l.size()) >= room_max(room)) return false;
  l.push_back(Json{{"id", id}, {"n", json_str(f, "n", id)}, {"f", json_str(f, "f", "sayyaf")},
                   {"wait", rng.randf_range(1.0, 3.5)}});
  return true;
}

Json Social::invited(const std::string& id) {
  if (!has_room()) return Json::object();
  for (const auto& r : invited_list())
    if (r.is_object() && row_key(r) == id) return r;
  return Json::object();
}

void Social::uninvite(const std::string& id) {
  if (!has_room()) return;
  Json& l = invited_list();
  for (size_t i = 0; i < l.size(); ++i)
    if (l[i].is_object() && row_key(l[i]) == id) {
      l.erase(l.begin() + static_cast<std::ptrdiff_t>(i));
      return;
    }
}

void Social::tick_rooms(double dt) {
  if (!has_room()) return;
  for (auto& r : invited_list()) {
    if (!r.is_object()) continue;
    // A wait of zero is the sign for ready. From 2.0 with steps of 0.5 a friend is ready after
    // four ticks.
    const double w = json_num(r, "wait", 0.0) - dt;
    r["wait"] = w > 0 ? w : 0.0;
  }
}

void Social::start_room() {
  if (!has_room()) return;
  if (live()) {
    // Live the room stays open and is just marked as started; offline it is turned into custom and
    // emptied.
    room["start"] = true;
    room["started"] = true;
    const int players = static_cast<int>(room_in.size());
    // The player is one of those in the room and is not counted as a friend; the floor of 0 covers
    // an empty list.
    Analytics::log_event("custom_game", Json{{"friends", std::max(0, players - 1)}});
    return;
  }
  Json names = Json::array();
  // Friends whose wait has not run out are left behind. A row without a wait counts as not ready
  // here.
  for (const auto& r : invited_list())
    if (r.is_object() && json_num(r, "wait", 1.0) <= 0) names.push_back(json_str(r, "n", row_key(r)));
  const int64_t squads = json_int(room, "squads", ROOM_SQUADS);
  // The room's values are read before it is emptied below. The type of big is tested first,
  // because get<bool>() throws on another type.
  custom = Json{{"map", json_str(room, "map", "random")},
                {"mod", json_str(room, "mod", "random")},
                {"squads", squads > 0 ? squads : ROOM_SQUADS},
                {"big", room.contains("big") && room["big"].is_boolean() && room["big"].get<bool>()},
                {"friends", names}};
  room = Json::object();
  Analytics::log_event("custom_game", Json{{"friends", static_cast<int>(names.size())}});
}

void Social::accept_invite(int i) {
  if (i < 0 || static_cast<size_t>(i) >= invites.size()) return;
  // Copied, since the invite is removed from the list before its contents are used.
  const Json inv = invites[static_cast<size_t>(i)];
  if (inv.contains("party")) {
    invites.erase(invites.begin() + i);
    side().accept_party(inv);
    return;
  }
  // Joining a room ends the player's own and drops the other invites, while accepting a party
  // above removes just that one.
  invites.clear();
  close_room();
  joining = Json{{"code", json_str(inv, "room")}, {"n", json_str(inv, "n")}};
}

void Social::decline_invite(int i) {
  if (i < 0 || static_cast<size_t>(i) >= invites.size()) return;
  const Json inv = invites[static_cast<size_t>(i)];
  // Only a party invite is answered; a room invite just disappears from the list.
  if (inv.contains("party")) side().decline_party(inv);
  invites.erase(invites.begin() + i);
}

void Social::add_invite(Json inv) {
  const std::string from = json_str(inv, "from");
  // Keeps one invite per sender: a newer one replaces the older and moves to the end of the list.
  invites.erase(std::remove_if(invites.begin(), invites.end(),
                               [&](const Json& o) { return json_str(o, "from") == from; }),
                invites.end());
  invites.push_back(std::move(inv));
}

void Social::expire_invites() {
  const double now = mono_now();
  // An invite goes as soon as its age reaches INVITE_LIFE. One without a t counts from 0 on this
  // clock.
  invites.erase(std::remove_if(invites.begin(), invites.end(),
                               [&](const Json& o) { return now - json_num(o, "t", 0.0) >= INVITE_LIFE; }),
                invites.end());
}

}  // namespace qv
