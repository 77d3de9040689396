// The offline world's friends, friend requests, direct messages and blocking.
#include <algorithm>
#include <cmath>

#include "core/clock.hpp"
#include "core/hash.hpp"
#include "game/analytics.hpp"
#include "game/profile.hpp"
#include "game/profile_links.hpp"
#include "game/social.hpp"
#include "game/social_world.hpp"
#include "sim/defs.hpp"
#include "text/text.hpp"

namespace qv {

using namespace social_world;

namespace {
// Returns a reference in both cases, so callers need no null check on live_side.
SocialLive& side() { return live_side ? *live_side : unreachable; }
double now() { return static_cast<double>(clock::unix_now()); }
// Gives the stored list itself, so edits through the reference change the save data. A missing or
// wrongly typed entry is replaced by an empty list first, which lets callers loop and push without
// checks.
Json& listed(const char* key) {
  Json& l = Social::store()[key];
  if (!l.is_array()) l = Json::array();
  // A stored row without an id is known by its name.
  for (auto& r : l)
    if (r.is_object() && !r.contains("id")) r["id"] = json_str(r, "n");
  return l;
}
// The same repair as listed(), for entries keyed by player name.
Json& mapped(const char* key) {
  Json& m = Social::store()[key];
  if (!m.is_object()) m = Json::object();
  return m;
}
std::string row_id(const Json& r) { return r.contains("id") ? json_str(r, "id") : json_str(r, "n"); }
}  // namespace

// Hands out a copy. Code that means to change the offline friends has to go through
// listed("friends").
Json Social::friends() { return live() ? side().friends() : listed("friends"); }

void Social::refresh(const std::string& key) {
  if (live()) side().refresh(key);
}

// An empty object means that the id is not a friend; callers test for that with empty().
Json Social::friend_row(const std::string& id) {
  for (const auto& f : friends())
    if (json_str(f, "id") == id) return f;
  return Json::object();
}

// Offline, a player's name doubles as the id, which is why the incoming requests can be matched on
// n. The answer is friend, sent, asked or none, and the first match wins.
std::string Social::friend_state(const std::string& id) {
  if (live()) return side().friend_state(id);
  if (!friend_row(id).empty()) return "friend";
  if (mapped("freq_out").contains(id)) return "sent";
  for (const auto& r : listed("freq_in"))
    if (json_str(r, "n") == id) return "asked";
  return "none";
}

bool Social::can_add_friend() { return friends().size() < static_cast<size_t>(FRIENDS_MAX); }

// Offline the id is ignored and the name is the key. Empty names, the player's own name, existing
// friends, requests already sent and a full list are refused before anything is stored.
bool Social::add_friend(const std::string& id, const std::string& name, const std::string& face, int64_t trophies) {
  if (live()) return side().add_friend(id);
  const std::string state = friend_state(name);
  if (name.empty() || name == Profile::display_name() || state == "friend" || state == "sent" || !can_add_friend())
    return false;
  // The other player has already asked, so adding them accepts that request; sending a second one
  // would leave the pair waiting on each other.
  if (state == "asked") {
    const Json& in = listed("freq_in");
    for (size_t i = 0; i < in.size(); ++i)
      if (json_str(in[i], "n") == name) return answer_request(static_cast<int>(i), true);
  }
  // The wait left is kept in the row as a remainder, not as a time of day. tick_friends() counts
  // it down and then settles the answer.
  mapped("freq_out")[name] = Json{{"f", face}, {"t", trophies}, {"left", rng.randf_range(2.5, 7.0)}};
  Analytics::log_event("friend_request");
  save();
  return true;
}

Json Social::requests() { return live() ? side().requests() : listed("freq_in"); }

bool Social::answer_request(int i, bool yes) {
  if (live()) return side().answer_request(i, yes);
  Json& in = listed("freq_in");
  if (i < 0 || static_cast<size_t>(i) >= in.size()) return false;
  // Copied, because the erase below destroys the row and its name, face and trophies are still
  // needed.
  const Json row = in[static_cast<size_t>(i)];
  in.erase(in.begin() + i);
  if (yes && can_add_friend()) _befriend(json_str(row, "n"), json_str(row, "f", "sayyaf"), json_int(row, "t"));
  save();
  return yes;
}

// Does nothing for an existing friend, so the list holds no name twice. It does not save;
// answer_request() and tick_friends() do that after the call.
void Social::_befriend(const std::string& name, const std::string& face, int64_t trophies) {
  if (!friend_row(name).empty()) return;
  listed("friends").push_back(Json{{"id", name}, {"n", name}, {"f", face}, {"t", trophies}});
}

void Social::remove_friend(const std::string& name) {
  if (live()) {
    side().remove_friend(name);
    return;
  }
  Json& f = listed("friends");
  for (size_t i = 0; i < f.size(); ++i)
    if (json_str(f[i], "id") == name) {
      f.erase(f.begin() + static_cast<std::ptrdiff_t>(i));
      break;
    }
  // The conversation and its unread count go too, or they would come back if the same name were
  // added again.
  mapped("dms").erase(name);
  mapped("dm_unread").erase(name);
  save();
}

Json Social::suggestions() {
  if (live()) return side().suggestions();
  Json out = Json::array();
  const int64_t played = json_int(Profile::data, "matches");
  const std::string me = Profile::display_name();
  const auto& ids = profile_links::unit_ids();
  // Walks the 32 names in steps of 5 from a start that moves with the number of matches played. As
  // 5 and 32 share no factor, 32 steps visit each name once; with 3 matches played the walk goes
  // 3, 8, 13. It stops at three suggestions, and may end with fewer.
  for (int64_t k = 0; k < 32 && out.size() < 3; ++k) {
    int64_t at = (5 * k + played) % 32;
    // In C++ the remainder keeps the sign of the left side: -3 % 32 is -3, which this turns into
    // index 29.
    if (at < 0) at += 32;
    const std::string name = Defs::shown_name(PLAYERS[static_cast<size_t>(at)], !T::arabic());
    const std::string state = friend_state(name);
    if (state == "friend" || state == "asked" || name == me) continue;
    // Face and trophies come from the name's hash, so a suggestion looks the same each time it is
    // built from the same unit list. The trophies fall between 15 and 714.
    const std::string face = ids.empty() ? "sayyaf" : ids[name_hash(name) % ids.size()];
    out.push_back(Json{{"id", name}, {"n", name}, {"f", face},
                       {"t", 15 + static_cast<int64_t>(name_hash(name + "t") % 700)}});
  }
  return out;
}

std::string Social::status_of(const std::string& name) {
  if (live()) return side().status_of(name);
  // The status is worked out, not stored. The beat rises by one every 75 seconds, so repeated
  // calls within one beat agree, and invite() sees the same status as a list drawn in that beat.
  const int64_t beat = static_cast<int64_t>(std::floor(now() / 75.0)) + static_cast<int64_t>(name_hash(name) % 1000);
  // The mask clears the top bit before the roll of 0 to 9. Rolls 0 to 5 give online, 6 and 7
  // match, 8 and 9 offline, or about 60, 20 and 20 percent.
  const uint64_t roll = (Hasher().add(name).add(beat).value() & 0x7FFFFFFFFFFFFFFFULL) % 10;
  return roll <= 5 ? "online" : roll <= 7 ? "match" : "offline";
}

int Social::dm_unread(const std::string& name) {
  if (live()) return side().dm_unread(name);
  return static_cast<int>(json_int(mapped("dm_unread"), name));
}

// Sums over current friends, so a count left under another name does not show in the total.
int Social::dm_unread_total() {
  int total = 0;
  for (const auto& f : friends()) total += dm_unread(json_str(f, "id"));
  return total;
}

void Social::dm_seen(const std::string& name) {
  if (live()) {
    side().dm_seen(name);
    return;
  }
  // Removes the key rather than storing a zero, so the map holds just the names with something
  // unread.
  mapped("dm_unread").erase(name);
}

int Social::friends_waiting() { return dm_unread_total() + static_cast<int>(requests().size()); }

Json Social::blocked() { return live() ? side().blocked() : listed("blocked"); }

bool Social::is_blocked(const std::string& id) {
  if (live()) return side().is_blocked(id);
  for (const auto& b : blocked())
    if (json_str(b, "id") == id) return true;
  return false;
}

bool Social::block(const std::string& id, const Json& row) {
  if (id.empty() || is_blocked(id)) return false;
  // Logged before the split, so both modes report it, but after the check that drops empty and
  // already blocked ids.
  Analytics::log_event("block");
  if (live()) return side().block(id, row);
  listed("blocked").push_back(Json{{"id", id}, {"n", json_str(row, "n", id)}, {"f", json_str(row, "f", "sayyaf")},
                                   {"t", json_int(row, "t")}});
  for (const char* key : {"friends", "freq_in"}) {
    Json& l = listed(key);
    Json kept = Json::array();
    for (const auto& r : l)
      if (row_id(r) != id) kept.push_back(r);
    // Writes the filtered list back through the reference into the store.
    l = kept;
  }
  // A sent request must go as well, or tick_friends() could later accept it and make the blocked
  // player a friend.
  mapped("freq_out").erase(id);
  mapped("dms").erase(id);
  mapped("dm_unread").erase(id);
  save();
  return true;
}

// Lifts the block and nothing more: the friendship, requests and messages that block() removed
// stay gone.
void Social::unblock(const std::string& id) {
  if (live()) {
    side().unblock(id);
    return;
  }
  Json& l = listed("blocked");
  Json kept = Json::array();
  for (const auto& r : l)
    if (json_str(r, "id") != id) kept.push_back(r);
  l = kept;
  save();
}

// Runs three separate countdowns: answers to sent requests, new incoming requests, and messages
// from friends. It works on the offline lists directly, without asking live().
void Social::tick_friends(double dt) {
  Json& out = mapped("freq_out");
  // Finished names are gathered first and handled after the loop, since erasing from the map while
  // walking it would invalidate the iterator.
  std::vector<std::string> done;
  for (auto it = out.begin(); it != out.end(); ++it) {
    Json& r = it.value();
    r["left"] = json_num(r, "left") - dt;
    if (json_num(r, "left") <= 0) done.push_back(it.key());
  }
  for (const auto& name : done) {
    const Json r = out[name];
    out.erase(name);
    // About 85 percent accept. Room is checked again here because the list may have filled up
    // since the request was sent; a full list turns the answer into a decline.
    if (rng.randf() < 0.85 && can_add_friend()) {
      _befriend(name, json_str(r, "f", "sayyaf"), json_int(r, "t"));
      events.push_back(Json{{"kind", "accepted"}, {"n", name}, {"f", json_str(r, "f", "sayyaf")}});
    } else {
      events.push_back(Json{{"kind", "declined"}, {"n", name}});
    }
    save();
  }
  clocks.incoming -= dt;
  if (clocks.incoming <= 0) {
    // Reset before the checks below, so a turn in which nobody can ask still waits a full period
    // and does not retry on each tick.
    clocks.incoming = rng.randf_range(90.0, 240.0);
    if (listed("freq_in").size() < 3 && can_add_friend()) {
      std::vector<std::string> free;
      const std::string me = Profile::display_name();
      for (auto n : PLAYERS)
        if (friend_state(std::string(n)) == "none" && n != me && !is_blocked(std::string(n))) free.emplace_back(n);
      // With no free name the range below would be 0 to -1.
      if (!free.empty()) {
        const std::string name = free[static_cast<size_t>(rng.randi_range(0, static_cast<int64_t>(free.size()) - 1))];
        const auto& ids = profile_links::unit_ids();
        const std::string face = ids.empty() ? "sayyaf" : ids[static_cast<size_t>(rng.randi_range(0, ids.size() - 1))];
        // Keeps the newcomer near the player's level: at 200 trophies the product is 100 to 320,
        // and the added 5 to 80 gives 105 to 400. At zero trophies the addition alone decides.
        const double tro = static_cast<double>(json_int(Profile::data, "trophies")) * rng.randf_range(0.5, 1.6);
        const int64_t t = std::max<int64_t>(0, static_cast<int64_t>(tro) + rng.randi_range(5, 80));
        listed("freq_in").push_back(Json{{"id", name}, {"n", name}, {"f", face}, {"t", t}});
        events.push_back(Json{{"kind", "request"}, {"n", name}});
      }
    }
  }
  clocks.message -= dt;
  if (clocks.message <= 0) {
    clocks.message = rng.randf_range(60.0, 180.0);
    std::vector<Json> online;
    for (const auto& f : listed("friends"))
      if (status_of(json_str(f, "id")) == "online") online.push_back(f);
    if (!online.empty()) {
      const Json f = online[static_cast<size_t>(rng.randi_range(0, static_cast<int64_t>(online.size()) - 1))];
      const std::string name = json_str(f, "id");
      _push("dm:" + name, Json{{"n", name}, {"f", json_str(f, "f", "sayyaf")},
                               {"l", rng.randi_range(0, FRIEND_TALK.size() - 1)}, {"k", "f"}, {"me", false}});
      // A message in the conversation being watched counts as read at once, so it adds no unread
      // mark and raises no event. The key must match the one given to _push().
      if (watching != "dm:" + name) {
        Json& counts = mapped("dm_unread");
        counts[name] = json_int(counts, name) + 1;
        events.push_back(Json{{"kind", "dm"}, {"n", name}});
      }
    }
  }
}

}  // namespace qv
