// The live side's tribe half: the player's tribe, its week and card
// requests, the tribe list, the board and player cards.
#include <algorithm>

#include "core/clock.hpp"
#include "core/log.hpp"
#include "game/backend.hpp"
#include "game/profile.hpp"
#include "net/realtime.hpp"
#include "net/social_live.hpp"

namespace qv {

namespace {
// Returns a copy of the array under key, or an empty array when j is not an object or the value is
// missing, null or of another type. Callers loop over the result without checking it first.
Json array_of(const Json& j, const char* key) {
  if (!j.is_object()) return Json::array();
  auto it = j.find(key);
  return it != j.end() && it->is_array() ? *it : Json::array();
}
// Gives a writable reference into the save, so changes through it change Profile::data. A missing
// or wrongly typed "fighters" table or entry is replaced by {} on the way, which means that merely
// asking for an id creates its entry. Use it for writing, not for checks.
Json& fighter(const std::string& id) {
  Json& all = Profile::data["fighters"];
  if (!all.is_object()) all = Json::object();
  Json& f = all[id];
  if (!f.is_object()) f = Json::object();
  return f;
}
int64_t now() { return clock::unix_now(); }
// Turns the reason of a refusal into the word handed to say(). Joining and founding have separate
// sets, so "full" means something only when joining and "coins" only when founding. An unknown or
// empty reason ends in the general failure word of its set.
std::string tribe_word(const std::string& why, bool joining) {
  if (joining) {
    if (why == "full") return "tribe_full_now";
    if (why == "need") return "tribe_need_more";
    if (why == "gone") return "tribe_no_more";
    return "tribe_join_failed";
  }
  if (why == "taken") return "tribe_taken";
  if (why == "name") return "tribe_bad_name";
  if (why == "coins") return "tribe_no_coins";
  return "tribe_create_failed";
}
// Builds the row shape that the member list and the board share: board rows add tribe and rank,
// member rows add a role that defaults to "member". "me" also requires a non-empty own id,
// otherwise a row without an id would match a player who has none yet.
Json person_row(const Json& p, const std::string& me, bool board) {
  Json r{{"id", json_str(p, "id")},     {"name", json_str(p, "name")}, {"face", json_str(p, "face", "sayyaf")},
         {"trophies", json_int(p, "trophies")}, {"me", json_str(p, "id") == me && !me.empty()},
         {"ti", json_str(p, "ti")},     {"fr", json_str(p, "fr")}};
  if (board) {
    r["tribe"] = json_str(p, "tribe");
    r["rank"] = json_int(p, "rank");
  } else {
    r["role"] = json_str(p, "role", "member");
  }
  return r;
}
}  // namespace

// One answer replaces the tribe, its members, week and card requests together, so they stay
// consistent with each other. A failed answer or one without a result object changes none of them,
// but the "tribe" mark in going_ is removed either way.
void LiveSocial::load_tribe() {
  if (!up()) return;
  going_.insert("tribe");
  social(Json{{"do", "tribe"}}, false, [this](const Json& a) {
    going_.erase("tribe");
    if (!json_bool(a, "ok")) return;
    const Json& r = json_obj(a, "result");
    if (!r.is_object()) return;
    auto it = r.find("tribe");
    if (it == r.end() || !it->is_object() || json_str(*it, "id").empty()) {
      // A founding not yet confirmed (id "") stays.
      if (!tribe_.empty() && !json_str(tribe_, "id").empty()) left_tribe();
      return;
    }
    // The old id has to be read before tribe_ is overwritten, because the chat check further down
    // compares against it.
    const std::string old = json_str(tribe_, "id");
    tribe_ = *it;
    const std::string me_id = me();
    Json ms = Json::array();
    for (const auto& m : array_of(r, "members"))
      if (m.is_object()) ms.push_back(person_row(m, me_id, false));
    members_ = std::move(ms);
    week_ = r.contains("week") && r["week"].is_object() ? r["week"] : Json::object();
    asks_ = array_of(r, "asks");
    // The answer gives the wait as seconds from now, and it is stored as a point in time so that
    // request_wait() can count down without new reads. A wait of 120 read at time 1000 gives 1120;
    // a negative wait counts as 0.
    ask_after_ = now() + std::max<int64_t>(0, json_int(r, "wait"));
    const std::string id = json_str(tribe_, "id");
    // Reloading the same tribe keeps its chat and its messages. A confirmed founding gets here
    // because its id changes from "" to the real one. After join() the id is already the same, so
    // there it is the missing chat entry that leads to joining.
    if (id != old || !chats_.count("tribe")) {
      chats_["tribe"].clear();
      join_chat("tribe", id, 3);
    }
  });
}

// Clears the local side only and sends no request to leave the tribe; leave() does that itself. It
// also serves as the rollback when a join or a founding is refused. ask_after_ is kept, so a
// running request wait carries on until the next load_tribe() sets it.
void LiveSocial::left_tribe() {
  tribe_ = Json::object();
  members_ = Json::array();
  week_ = Json::object();
  asks_ = Json::array();
  chats_.erase("tribe");
  if (Realtime* rt = socket()) rt->leave("tribe");
}

// Replaces the shown list as a whole once the answer is in, while known_tribes_ only gains or
// updates entries. Tribes from earlier answers can therefore still be found by tribe_by_id().
void LiveSocial::load_tribes() {
  going_.insert("tribes");
  social(Json{{"do", "tribes"}}, false, [this](const Json& a) {
    going_.erase("tribes");
    if (!json_bool(a, "ok")) return;
    Json list = Json::array();
    for (const auto& t : array_of(json_obj(a, "result"), "tribes")) {
      // The id is the key in known_tribes_ and what join() is called with, so a row without one is
      // of no use here.
      if (!t.is_object() || json_str(t, "id").empty()) continue;
      known_tribes_[json_str(t, "id")] = t;
      list.push_back(t);
    }
    tribes_ = std::move(list);
  });
}

// Fills the board rows and the player's own rank from one answer; a failed answer keeps the
// previous board.
void LiveSocial::load_board() {
  going_.insert("board");
  social(Json{{"do", "board"}}, false, [this](const Json& a) {
    going_.erase("board");
    if (!json_bool(a, "ok")) return;
    const Json& r = json_obj(a, "result");
    const std::string me_id = me();
    Json rows = Json::array();
    for (const auto& p : array_of(r, "players"))
      if (p.is_object()) rows.push_back(person_row(p, me_id, true));
    board_ = std::move(rows);
    my_rank_ = static_cast<int>(json_int(r, "me"));
    // Here "tribes" is an object keyed by tribe id, unlike the array that load_tribes() reads.
    // Caching it lets tribe_by_id() resolve the tribe ids in the board rows.
    const Json& ts = json_obj(r, "tribes");
    if (ts.is_object())
      for (auto it = ts.begin(); it != ts.end(); ++it)
        if (it->is_object()) known_tribes_[it.key()] = *it;
  });
}

Json LiveSocial::tribe_by_id(const std::string& id) {
  // An empty id must stop here: a tribe still being founded has the id "" and would match the
  // comparison below.
  if (id.empty()) return Json::object();
  if (json_str(tribe_, "id") == id) return tribe_;
  auto it = known_tribes_.find(id);
  return it == known_tribes_.end() ? Json::object() : it->second;
}

// The member count must be below TRIBE_SIZE, while trophies equal to the need are enough: a need
// of 500 lets in a player with exactly 500.
bool LiveSocial::can_join(const Json& t) {
  return tribe_.empty() && t.is_object() && json_int(t, "members") < Social::TRIBE_SIZE &&
         json_int(Profile::data, "trophies") >= json_int(t, "need") && up();
}

// Shows the tribe at once from the cached copy and lets the answer confirm or undo it. The member
// list stays empty until load_tribe() brings the real one. Since can_join() requires that there is
// no tribe, left_tribe() is a full undo on refusal.
bool LiveSocial::join(const std::string& id) {
  Json t = tribe_by_id(id);
  // An unknown id yields {}, which is still an object, so can_join() alone would not stop it.
  if (t.empty() || !can_join(t)) return false;
  tribe_ = t;
  members_ = Json::array();
  social(Json{{"do", "tribe_join"}, {"id", id}}, true, [this](const Json& a) {
    if (json_bool(a, "ok")) {
      load_tribe();
      return;
    }
    left_tribe();
    say(tribe_word(json_str(a, "why"), true));
  });
  return true;
}

// The local state goes first and the answer is not looked at, so the screen changes without
// waiting.
void LiveSocial::leave() {
  if (tribe_.empty()) return;
  left_tribe();
  social(Json{{"do", "tribe_leave"}}, true, {});
}

bool LiveSocial::can_create() {
  return tribe_.empty() && json_int(Profile::data, "coins") >= Social::CREATE_COST && up();
}

// Shows the new tribe at once with the id "", which marks it as not yet confirmed. On success
// load_tribe() replaces it with the real record; on refusal left_tribe() removes it and the reason
// is shown. Coins are checked but not changed here.
bool LiveSocial::create(const std::string& name, const std::string& badge, const std::string& color) {
  if (!can_create()) return false;
  const int64_t trophies = json_int(Profile::data, "trophies");
  tribe_ = Json{{"id", ""},         {"name", name}, {"badge", badge},       {"color", color},
                {"need", 0},        {"members", 1}, {"trophies", trophies}, {"rank", 0}};
  // The founder's own row carries "me" and the role "leader", the two fields can_kick() goes by,
  // so the list works before the first load.
  members_ = Json::array({Json{{"id", me()},
                               {"name", Profile::display_name()},
                               {"face", json_str(Profile::data, "avatar", "sayyaf")},
                               {"trophies", trophies},
                               {"role", "leader"},
                               {"me", true}}});
  social(Json{{"do", "tribe_create"}, {"name", name}, {"badge", badge}, {"color", color}}, true,
         [this](const Json& a) {
           if (json_bool(a, "ok")) {
             load_tribe();
             return;
           }
           left_tribe();
           say(tribe_word(json_str(a, "why"), false));
         });
  return true;
}

// The player's own row decides, whatever the role of the member in question. While members_ has no
// such row, as right after join(), the result is false.
bool LiveSocial::can_kick(const std::string& id) {
  const std::string me_id = me();
  if (id.empty() || id == me_id) return false;
  for (const auto& m : members_)
    if (json_bool(m, "me")) return json_str(m, "role") == "leader";
  return false;
}

void LiveSocial::kick(const std::string& id) {
  for (size_t i = 0; i < members_.size(); ++i)
    if (json_str(members_[i], "id") == id) {
      // Erasing shifts the later rows down, so the loop has to end here instead of going on with
      // i.
      members_.erase(members_.begin() + static_cast<std::ptrdiff_t>(i));
      break;
    }
  social(Json{{"do", "tribe_kick"}, {"id", id}}, false, [this](const Json&) { t_.erase("tribe"); });
}

Json LiveSocial::week() {
  return Json{{"points", json_num(week_, "points")}, {"mine", json_int(week_, "mine")},
              {"claimed", json_int(week_, "claimed")}};
}

// Seven days stand in while no week has been read or when it has no "left".
int LiveSocial::days_left() { return week_.contains("left") ? static_cast<int>(json_int(week_, "left", 7)) : 7; }

// Returns the index of the tier that can be claimed now, or -1. "claimed" counts the tiers already
// taken and so is also the index of the next one: with 1 claimed, the points are compared with
// WEEK_TIERS[1], and with 3 claimed nothing is left. Tiers are thus taken strictly in order.
int LiveSocial::week_claimable() {
  if (tribe_.empty() || week_.empty()) return -1;
  const int64_t i = json_int(week_, "claimed");
  if (i < 0 || i >= 3) return -1;
  return json_num(week_, "points") >= Social::WEEK_TIERS[static_cast<size_t>(i)].points ? static_cast<int>(i) : -1;
}

// Claims one tier per call and returns its cards, or 0 when there is nothing to claim.
int LiveSocial::claim_week() {
  const int i = week_claimable();
  if (i < 0) return 0;
  // Raised before the request goes out, so a second call can't claim the same tier while the
  // answer is pending.
  week_["claimed"] = i + 1;
  const int cards = Social::WEEK_TIERS[static_cast<size_t>(i)].cards;
  Profile::queue_chest(cards);
  social(Json{{"do", "tribe_claim"}}, true, [this](const Json& a) {
    if (!json_bool(a, "ok")) t_.erase("tribe");
  });
  return cards;
}

// Finds the player's own request that still lacks cards. One with got equal to need is complete
// and no longer blocks a new request.
Json LiveSocial::mine_open() {
  const std::string me_id = me();
  for (const auto& r : asks_)
    if (json_str(r, "user") == me_id && json_int(r, "got") < json_int(r, "need", Social::REQUEST_NEED)) return r;
  return Json::object();
}

Json LiveSocial::my_request() {
  const Json r = mine_open();
  if (r.empty()) return Json::object();
  return Json{{"unit", json_str(r, "unit")}, {"got", json_int(r, "got")}};
}

// Never below 0, which can_request() relies on when it compares with exactly 0.
int64_t LiveSocial::request_wait() { return std::max<int64_t>(0, ask_after_ - now()); }

bool LiveSocial::can_request() {
  return !tribe_.empty() && mine_open().empty() && request_wait() == 0 && up();
}

bool LiveSocial::request(const std::string& unit) {
  if (!can_request()) return false;
  const auto ids = Profile::unlocked_ids();
  if (std::find(ids.begin(), ids.end(), unit) == ids.end()) return false;
  asks_.push_back(Json{{"id", -1},
                       {"user", me()},
                       {"n", Profile::display_name()},
                       {"f", json_str(Profile::data, "avatar", "sayyaf")},
                       {"unit", unit},
                       {"got", 0},
                       {"need", Social::REQUEST_NEED},
                       {"gave", Json::array()},
                       {"t", 0}});
  ask_after_ = now() + Social::REQUEST_WAIT;
  social(Json{{"do", "tribe_ask"}, {"unit", unit}}, true, [this](const Json&) { t_.erase("tribe"); });
  return true;
}

// Lists the open requests of other members, with "gave" turned from a list of ids into whether
// this player has given. Positions in this list, not in asks_, are what can_donate() and donate()
// take.
Json LiveSocial::others_asks() {
  const std::string me_id = me();
  Json out = Json::array();
  for (const auto& r : asks_) {
    if (!r.is_object() || json_str(r, "user") == me_id) continue;
    if (json_int(r, "got") >= json_int(r, "need", Social::REQUEST_NEED)) continue;
    Json c = r;
    bool gave = false;
    for (const auto& g : array_of(r, "gave")) gave = gave || (g.is_string() && g.get<std::string>() == me_id);
    c["gave"] = gave;
    out.push_back(std::move(c));
  }
  return out;
}

bool LiveSocial::can_donate(int i) {
  const Json list = others_asks();
  if (i < 0 || static_cast<size_t>(i) >= list.size() || !up()) return false;
  const Json& r = list[static_cast<size_t>(i)];
  if (json_bool(r, "gave")) return false;
  // Read with json_obj() and not fighter(), so that a check doesn't add entries to the save.
  const Json& all = json_obj(Profile::data, "fighters");
  return json_int(json_obj(all, json_str(r, "unit")), "copies") >= 1;
}

bool LiveSocial::donate(int i) {
  if (!can_donate(i)) return false;
  // Nothing changes between the check and this second call, so the index still names the same
  // request. r is a copy with the reduced "gave", which is why the original is looked up by id
  // below.
  const Json r = others_asks()[static_cast<size_t>(i)];
  const std::string me_id = me();
  for (auto& a : asks_)
    if (a.is_object() && a["id"] == r["id"]) {
      if (!a["gave"].is_array()) a["gave"] = Json::array();
      a["gave"].push_back(me_id);
      a["got"] = json_int(a, "got") + 1;
    }
  // The save changes for the screen; the answer's progress replaces it, so
  // it isn't written here.
  Json& f = fighter(json_str(r, "unit"));
  // can_donate() has made sure of at least one copy, so this can't go below 0.
  f["copies"] = json_int(f, "copies") - 1;
  Profile::data["coins"] = json_int(Profile::data, "coins") + Social::DONATE_COINS;
  // The tribe's points stop at WEEK_CAP; the player's own share on the next line has no such
  // limit.
  week_["points"] = std::min<double>(WEEK_CAP, json_num(week_, "points") + Social::DONATE_POINTS);
  week_["mine"] = json_int(week_, "mine") + Social::DONATE_POINTS;
  social(Json{{"do", "tribe_give"}, {"ask", r["id"]}}, true, [this](const Json&) { t_.erase("tribe"); });
  return true;
}

Json LiveSocial::profile_of(const std::string& id, const std::string& name) {
  return profile_of(id, name, "sayyaf", 0, "");
}

// Returns a complete card of placeholder values marked "loading" and keeps it in cards_, replacing
// an earlier card of that id. The answer later updates the entry in cards_ and passes it to
// filled; the returned copy does not change. If up() is false no request is sent and filled is not
// called.
Json LiveSocial::profile_of(const std::string& id, const std::string& name, const std::string& face, int64_t trophies,
                            const std::string& tribe_id, std::function<void(const Json&)> filled) {
  const int64_t t = std::max<int64_t>(0, trophies);
  Json stats = Json::object();
  for (const char* k : {"top3", "busts", "monsters", "gems", "fusions", "chests", "powers", "best_streak", "seconds"})
    stats[k] = 0;
  Json card{{"id", id},
            {"d", Json{{"trophies", t}, {"peak", t}, {"avatar", face}, {"matches", 0}, {"wins", 0}, {"best", 0},
                       {"stats", stats}, {"picks", Json::array()}, {"history", Json::array()}}},
            {"name", name},
            {"owned", STARTERS},
            {"tribe", tribe_by_id(tribe_id)},
            {"emotes", Json::array()},
            {"mine", false},
            {"loading", true},
            {"style", Json::object()}};
  cards_[id] = card;
  if (!up()) return card;
  social(Json{{"do", "card"}, {"id", id}}, false, [this, id, filled](const Json& a) {
    // Looked up again by id, since cards_ may have changed while the request was under way.
    Json c = cards_.contains(id) ? cards_[id] : Json::object();
    // Removed on failure too, so the card stops loading and keeps its placeholder values.
    c.erase("loading");
    if (json_bool(a, "ok")) {
      const Json& r = json_obj(a, "result");
      // Name, owned and "d" keep their placeholder when the answer lacks them or has the wrong
      // type. Emotes, style and tribe become empty instead, so a tribe guessed from tribe_id
      // disappears if the player is in none.
      if (r.contains("name") && r["name"].is_string()) c["name"] = r["name"];
      if (r.contains("owned") && r["owned"].is_number()) c["owned"] = r["owned"];
      c["emotes"] = array_of(r, "emotes");
      if (r.contains("d") && r["d"].is_object()) c["d"] = r["d"];
      c["style"] = r.contains("style") && r["style"].is_object() ? r["style"] : Json::object();
      if (r.contains("tribe") && r["tribe"].is_object()) {
        c["tribe"] = r["tribe"];
        const std::string tid = json_str(r["tribe"], "id");
        if (!tid.empty()) known_tribes_[tid] = r["tribe"];
      } else {
        c["tribe"] = Json::object();
      }
    }
    cards_[id] = c;
    if (filled) filled(c);
  });
  return card;
}

}  // namespace qv
