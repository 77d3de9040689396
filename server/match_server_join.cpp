// Joining: refusals, token checks, one seat per account, rejoins, private
// rooms and trail seats. Every backend answer may come after the connection
// closed or the entry went on as a guest, so each resumed step tests again.
#include <algorithm>

#include "core/format.hpp"
#include "net/brawl_proto.hpp"
#include "net/proto.hpp"
#include "server/match_server.hpp"
#include "server/match_server_lines.hpp"
#include "server/server_match.hpp"
#include "server/server_trail.hpp"
#include "sim/defs.hpp"
#include "sim/map_data.hpp"

namespace qv {
namespace {

// Counts characters, not bytes: UTF-8 continuation bytes (10xxxxxx) never raise the count, so a
// cut cannot split a character. With "héllo" and n = 2 the loop stops at the first l, i = 3, and
// returns the three bytes of "hé".
std::string cut(const std::string& s, std::size_t n) {
  std::size_t count = 0, i = 0;
  for (; i < s.size(); ++i)
    if ((static_cast<unsigned char>(s[i]) & 0xC0) != 0x80) {
      if (count == n) break;
      ++count;
    }
  return s.substr(0, i);
}

// An absent or null value, or a j that is no object, gives "". Other non-strings come back as
// their JSON text, so a room code sent as the number 1234 reads "1234".
std::string text_of(const Json& j, std::string_view key) {
  if (!j.is_object()) return "";
  auto it = j.find(std::string(key));
  if (it == j.end() || it->is_null()) return "";
  return it->is_string() ? it->get<std::string>() : json_dump(*it);
}

}  // namespace

// The order of the tests matters. A new trail run leaves first because _join_trail tests its own
// version; a rejoin of any battle stays here, since _take_back needs just the match and ticket.
// Unknown battle names become "squad".
void MatchServer::_join(ConnKey key, const Json& j) {
  std::string battle = j.contains("battle") && j["battle"].is_string() ? j["battle"].get<std::string>() : "squad";
  const bool has_back = j.contains("back") && !j["back"].is_null();
  if (battle == "trail" && !has_back) return _join_trail(key, j);
  const bool arena = std::find(BrawlProto::BATTLES.begin(), BrawlProto::BATTLES.end(), battle) != BrawlProto::BATTLES.end();
  if (!arena) battle = "squad";
  const int64_t v = json_int(j, "v", 0);
  if (v < NetProto::MIN_VERSION || v > NetProto::VERSION || (arena && json_int(j, "bv", 0) != BrawlProto::VERSION))
    return refuse(key, "version");
  // A second join from a connection that already has a place is dropped without an answer.
  if (_placed(key)) return;
  if (house.join(key, j)) return;
  if (j.contains("back") && j["back"].is_object()) return _take_back(key, j["back"]);

  auto e = std::make_shared<QueueEntry>();
  e->key = key;
  const Json& filler = j.contains("filler") ? j["filler"] : Json();
  if (accounts.enabled() && filler.is_string() &&
      HouseDesk::same_word(filler.get<std::string>(), MatchAccounts::filler_word(accounts.http_key())))
    e->join = MatchAccounts::filler_join(j);
  else
    e->join = MatchAccounts::guest_join(j);
  // Set after the join is built, so these values replace whatever guest_join or filler_join put
  // there.
  e->join["battle"] = battle;
  e->join["hero"] = cut(text_of(j, "hero"), 16);
  e->join["oath"] = cut(text_of(j, "oath"), 16);
  e->t = _now();
  e->ready = true;
  e->party_ask = json_bool(j, "party") && !j.contains("room");
  if (j.contains("room") && j["room"].is_object() && battle == "squad") {
    e->room = cut(text_of(j["room"], "code"), 16);
    e->host = json_bool(j["room"], "host");
  }
  const std::string token = json_str(j, "token");
  const bool room = j.contains("room") && j["room"].is_object() && battle == "squad";
  if (accounts.enabled() && !token.empty()) {
    // With a token the entry waits as not ready. It takes its queue place at once, so a slow
    // answer costs it no position, but a room entry stays only in checking until _check calls
    // _enter_room. checking is filled before the call because the callback looks for this very
    // entry there.
    e->ready = false;
    checking[key] = e;
    if (!room) queue.push_back(e);
    _check(e, token);
    return;
  }
  if (room) return _enter_room(e);
  queue.push_back(e);
}

void MatchServer::_check(const EntryPtr& e, const std::string& token) {
  // The answer may arrive after the server is destroyed. The weak pointer expires with self_, so
  // each callback tests it before touching any member.
  std::weak_ptr<bool> alive = self_;
  accounts.check(token, [this, alive, e](Json acc) {
    if (alive.expired()) return;
    // Compares the entry as well as the key, so a late answer cannot remove the check of a newer
    // entry under the same key.
    if (auto c = checking.find(e->key); c != checking.end() && c->second == e) checking.erase(c);
    if (e->ready || e->gone) return;
    // From here until the entry is placed, a close still marks it gone.
    auto mark = std::make_shared<bool>(true);
    alive_[e->key] = mark;
    // Removes only this step's own mark; a later step may have stored another one under the same
    // key. The lambdas share ownership of the mark, so gone can still read it after the erase.
    const auto settled = [this, e, mark] {
      if (auto a = alive_.find(e->key); a != alive_.end() && a->second == mark) alive_.erase(a);
    };
    const auto gone = [e, mark] { return e->gone || !*mark; };
    if (!e->trail.empty()) {
      settled();
      if (gone()) return;
      return _seat_trail(e, acc);
    }
    // The common end for guests and accounts. An empty account also comes here and plays on with
    // the guest join built in _join. A room entry becomes a member only at this point; party_ask
    // is never set together with a room, so the party answer cannot enter a room twice.
    const auto finish = [this, e, settled, gone] {
      settled();
      if (gone()) return;
      e->ready = true;
      if (!e->room.empty()) _enter_room(e);
    };
    if (acc.empty() || json_str(acc, "user").empty()) return finish();
    const std::string user = json_str(acc, "user");
    // On false, _one_seat has already refused the connection or given it its old seat, so only the
    // mark is left to drop.
    if (!_one_seat(e, user)) return settled();
    // join_for replaces the whole join, so the player's choices for this match are saved here and
    // written back over the account's version.
    const Json keep{{"battle", e->join["battle"]}, {"hero", e->join["hero"]}, {"oath", e->join["oath"]}};
    e->join = MatchAccounts::join_for(e->join, acc);
    for (auto it = keep.begin(); it != keep.end(); ++it) e->join[it.key()] = it.value();
    house.mark(*e, acc);
    if (!e->party_ask) return finish();
    accounts.party_seat(user, json_str(e->join, "battle", "squad"), [alive, e, finish, gone](Json seat) {
      if (alive.expired()) return;
      // The entry may have become ready or gone while the party was asked for. The party is then
      // left out, and finish still clears the mark.
      if (e->ready || gone()) return finish();
      const std::string party = json_str(seat, "party");
      if (!party.empty()) {
        e->join["party"] = party;
        e->join["party_size"] = json_int(seat, "size", 1);
      }
      finish();
    });
  });
}

// A live match seat wins over the new connection, which is refused; a seat whose player dropped is
// handed to it by ticket; and a waiting entry in the queue or a room loses to it. Trail matches
// are passed over here, since _seat_trail handles them. False means e must go no further.
bool MatchServer::_one_seat(const EntryPtr& e, const std::string& user) {
  for (auto& m : matches) {
    if (m->done() || m->battle() == "trail") continue;
    for (std::size_t i = 0; i < m->seat_count(); ++i) {
      SeatRecord& s = m->seat(i);
      if (s.user != user || s.key == e->key) continue;
      if (s.connected) {
        _unqueue(e->key);
        refuse(e->key, "elsewhere");
        flag(e->key, "two_seats", Json{{"match", m->id()}}, user);
        return false;
      }
      if (!s.ticket.empty()) {
        _unqueue(e->key);
        _take_back(e->key, Json{{"match", m->id()}, {"ticket", s.ticket}});
        return false;
      }
    }
  }
  // Keys are gathered first because _leave_room changes the rooms being walked, and closes the
  // whole room when the key is its host.
  std::vector<ConnKey> older;
  for (const auto& q : queue)
    if (q != e && q->key != e->key && json_str(q->join, "user") == user) older.push_back(q->key);
  for (const auto& [code, room] : rooms)
    for (const auto& q : room.members)
      if (q != e && q->key != e->key && json_str(q->join, "user") == user) older.push_back(q->key);
  for (ConnKey k : older) {
    refuse(k, "elsewhere");
    _leave_room(k);
    _unqueue(k);
  }
  return true;
}

// An unknown match and a ticket that is not accepted get the same answer, "match_over".
void MatchServer::_take_back(ConnKey key, const Json& back) {
  MatchSession* m = _match_by_id(json_int(back, "match", -1));
  if (!m) return refuse(key, "match_over");
  const TakeBack r = m->take_back(key, json_str(back, "ticket"), _seat_send(key));
  if (!r.ok) return refuse(key, "match_over");
  _link(key, m);
  // The replaced connection loses its by_peer entry before it is closed, so its close no longer
  // leads to the match that the new connection now plays in.
  if (r.old && *r.old != key) {
    by_peer.erase(*r.old);
    listener_->close(*r.old);
  }
  if (!cfg.quiet) srv::say(format("match %d: a player came back", m->id()));
}

// ---- private rooms ------------------------------------------------------------------

void MatchServer::_enter_room(const EntryPtr& e) {
  // The host creates the room and is its first member, so the max_humans cap counts the host: with
  // the default 10, nine others fit. A code under four bytes is refused like one already in use.
  if (e->host) {
    if (e->room.size() < 4 || rooms.count(e->room)) return refuse(e->key, "room_taken");
    rooms[e->room] = Room{e->key, {e}, _now()};
  } else {
    auto it = rooms.find(e->room);
    if (it == rooms.end()) return refuse(e->key, "no_room");
    if (int(it->second.members.size()) >= cfg.max_humans) return refuse(e->key, "full");
    it->second.members.push_back(e);
  }
  by_room[e->key] = e->room;
  _room_told(e->room);
}

// Sends the full member list to every member after each arrival or departure, so clients need no
// earlier state.
void MatchServer::_room_told(const std::string& code) {
  auto it = rooms.find(code);
  if (it == rooms.end()) return;
  Json players = Json::array();
  for (const auto& m : it->second.members)
    players.push_back(Json{{"name", json_str(m->join, "name", "?")},
                           {"avatar", json_str(m->join, "avatar", "sayyaf")},
                           {"user", json_str(m->join, "user")},
                           {"host", m->key == it->second.host}});
  const auto msg = NetProto::json_msg(NetProto::S_ROOM, Json{{"code", code}, {"players", players}});
  for (const auto& m : it->second.members) send(m->key, msg);
}

void MatchServer::_leave_room(ConnKey key) {
  auto b = by_room.find(key);
  if (b == by_room.end()) return;
  // A copy, because the erase below destroys the string that b points to.
  const std::string code = b->second;
  by_room.erase(b);
  auto it = rooms.find(code);
  if (it == rooms.end()) return;
  auto& mem = it->second.members;
  mem.erase(std::remove_if(mem.begin(), mem.end(), [key](const EntryPtr& e) { return e->key == key; }), mem.end());
  if (it->second.host == key || mem.empty()) return _close_room(code, "room_closed");
  _room_told(code);
}

// The room leaves the map before anyone is refused, and each member leaves by_room before its own
// refusal, so a _leave_room for that key finds nothing left to close.
void MatchServer::_close_room(const std::string& code, const std::string& reason) {
  auto it = rooms.find(code);
  if (it == rooms.end()) return;
  const Entries members = std::move(it->second.members);
  rooms.erase(it);
  for (const auto& m : members) {
    by_room.erase(m->key);
    refuse(m->key, reason);
  }
}

// Age runs from the room's creation, and later arrivals do not renew it: a room opened at 100 s is
// closed by the first call after 1000 s. Codes are collected first because closing erases from the
// map being walked.
void MatchServer::_old_rooms() {
  const double now = _now();
  std::vector<std::string> old;
  for (const auto& [code, room] : rooms)
    if (now - room.t > ROOM_MAX_AGE) old.push_back(code);
  for (const auto& c : old) _close_room(c, "room_closed");
}

// Only the host can start the room; an order from anyone else is ignored.
void MatchServer::_start_room(ConnKey key, const Json& order) {
  auto b = by_room.find(key);
  if (b == by_room.end()) return;
  auto it = rooms.find(b->second);
  if (it == rooms.end() || it->second.host != key) return;
  Json s = _settings();
  s["friendly"] = true;
  const std::string map = order.contains("map") && order["map"].is_string() ? order["map"].get<std::string>() : "random";
  const bool big = json_bool(order, "big");
  const auto in = [&map](const auto& list) { return std::find(list.begin(), list.end(), map) != list.end(); };
  // Extra maps have no wide form here, so big is ignored for them. An unknown name or "random"
  // picks a random wide layout when big is set, and otherwise leaves the map to _settings.
  if (in(MapData::EXTRA)) s["map"] = map;
  else if (in(MapData::LAYOUTS)) s["map"] = big ? map + std::string(MapData::WIDE) : map;
  else if (big) s["map"] = std::string(MapData::LAYOUTS[rng_.randi() % MapData::LAYOUTS.size()]) + std::string(MapData::WIDE);
  const int members = int(it->second.members.size());
  const int64_t squads = order.contains("squads") && order["squads"].is_number() ? json_int(order, "squads", Defs::SQUAD_COUNT)
                                                                                 : Defs::SQUAD_COUNT;
  // At least two squads and no fewer than the members: one member asking for 1 gets 2.
  s["squads"] = std::clamp<int64_t>(squads, std::max(2, members), Defs::SQUAD_COUNT);
  const std::string mod = order.contains("mod") && order["mod"].is_string() ? order["mod"].get<std::string>() : "random";
  if (mod == "none") s["mod"] = "";
  else if (std::find(Defs::MODS.begin(), Defs::MODS.end(), mod) != Defs::MODS.end()) s["mod"] = mod;
  else if (mod == "tailwind") s["mod"] = "chest_rush";
  std::vector<JoinEntry> joins;
  std::string names;
  // Copied because erasing the room destroys its list, and the members are still needed for _link
  // afterwards.
  const Entries mem = it->second.members;
  for (const auto& m : mem) {
    joins.push_back(JoinEntry{m->key, m->join, _seat_send(m->key)});
    names += (names.empty() ? "" : ", ") + json_str(m->join, "name", "?");
    by_room.erase(m->key);
  }
  rooms.erase(it);
  auto match = std::make_unique<ServerMatch>(next_id++, _seed(), std::move(joins), s);
  MatchSession* p = match.get();
  matches.push_back(std::move(match));
  for (const auto& m : mem) _link(m->key, p);
  p->begin();
  if (!cfg.quiet)
    srv::say(format("match %d starts: a private room of %d (%s), %d bots, map %s", p->id(), members, names,
                    int64_t(p->bots().size()), p->map_key()));
}

// ---- trail runs ---------------------------------------------------------------------

void MatchServer::_join_trail(ConnKey key, const Json& j) {
  if (json_int(j, "v", 0) != 7) return refuse(key, "version");
  if (_placed(key)) return;
  const std::string token = json_str(j, "token");
  const std::string run = cut(text_of(j, "trail"), 64);
  // There is no guest fallback for trail runs: without accounts, a token or a run name the join is
  // refused. A non-empty e->trail is also what makes _check turn to _seat_trail.
  if (!accounts.enabled() || token.empty() || run.empty()) return refuse(key, "trail_offline");
  auto e = std::make_shared<QueueEntry>();
  e->key = key;
  e->join = MatchAccounts::guest_join(j);
  e->join["battle"] = "trail";
  e->t = _now();
  e->ready = false;
  e->trail = run;
  checking[key] = e;
  _check(e, token);
}

// Looks for the account's unfinished run first. The same run is taken back if its player dropped
// and refused if still connected; a different run is ended as "replaced", and the search goes on.
// Only then is a new seat asked for.
void MatchServer::_seat_trail(const EntryPtr& e, const Json& account) {
  const std::string user = json_str(account, "user");
  if (account.empty() || user.empty()) return refuse(e->key, "trail_offline");
  for (auto& m : matches) {
    auto* t = dynamic_cast<ServerTrail*>(m.get());
    if (!t || t->done() || t->reported || t->seat_count() == 0 || t->seat(0).user != user) continue;
    if (t->ticket == e->trail) {
      if (t->seat(0).connected) return refuse(e->key, "elsewhere");
      return _take_back(e->key, Json{{"match", t->id()}, {"ticket", t->seat(0).ticket}});
    }
    t->_fall("replaced");
  }
  e->join = MatchAccounts::join_for(e->join, account);
  e->join["battle"] = "trail";
  if (cfg.trail_level > 0) {
    const int lv = std::clamp(cfg.trail_level, 1, Defs::MAX_LEVEL);
    for (auto it = e->join["levels"].begin(); it != e->join["levels"].end(); ++it) it.value() = lv;
  }
  // The number is taken now, so the seat and the report name one match.
  const int64_t n = next_id++;
  // A new mark for the second wait, as _check has dropped its own. If it is cleared before the
  // seat arrives, no match is made.
  auto mark = std::make_shared<bool>(true);
  alive_[e->key] = mark;
  std::weak_ptr<bool> alive = self_;
  accounts.trail_seat(user, e->trail, accounts.match_id(n), [this, alive, e, n, mark](Json a) {
    if (alive.expired()) return;
    if (auto f = alive_.find(e->key); f != alive_.end() && f->second == mark) alive_.erase(f);
    if (!*mark || e->gone) return;
    if (!json_bool(a, "ok") || !a.contains("seat") || !a["seat"].is_object()) {
      const std::string why = json_str(a, "why");
      // The backend's reason is passed on with a prefix; with no reason given the player gets
      // "trail_offline".
      return refuse(e->key, "trail_" + (why.empty() ? std::string("offline") : why));
    }
    Json s{{"tick", cfg.tick},
           {"snap", cfg.snap},
           {"delay", cfg.short_s > 0.0 ? 0.5 : TrailRun::NET_DELAY},
           {"drop", cfg.trail_drop > 0.0 ? cfg.trail_drop : ServerTrail::DROP_WAIT}};
    auto t = std::make_unique<ServerTrail>(n, _seed(), JoinEntry{e->key, e->join, _seat_send(e->key)}, a["seat"], s);
    ServerTrail* p = t.get();
    matches.push_back(std::move(t));
    _link(e->key, p);
    p->begin();
    if (!cfg.quiet) {
      const std::string daily = json_str(p->trail_cfg, "daily");
      srv::say(format("match %d starts: a trail run of %s (chapter %d%s)", n, json_str(e->join, "name", "?"),
                      json_int(p->trail_cfg, "chapter", 1), daily.empty() ? std::string() : ", curse " + daily));
    }
  });
}

void MatchServer::_trail_report(MatchSession& m, const Json& row) {
  // Only the id is captured, because the match may be gone when the answer comes. It is looked up
  // again, and a missing match makes the cast null, so the answer is dropped.
  const int64_t id = m.id();
  std::weak_ptr<bool> alive = self_;
  accounts.trail_report(json_str(row, "user"), json_str(row, "run"), accounts.match_id(id), row["trail"],
                        json_bool(row, "doubled"), row.contains("ad") ? row["ad"] : Json(""),
                        [this, alive, id](Json answer) {
                          if (alive.expired()) return;
                          if (auto* t = dynamic_cast<ServerTrail*>(_match_by_id(id))) t->paid_by(answer);
                        });
}

}  // namespace qv
