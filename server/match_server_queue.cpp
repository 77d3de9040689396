// The queue pass: token-check time-outs, house summons, groups started battle
// by battle, and the outlook every 15th pass.
#include <algorithm>
#include <cmath>

#include "core/format.hpp"
#include "net/brawl_proto.hpp"
#include "net/proto.hpp"
#include "server/match_server.hpp"
#include "server/match_server_lines.hpp"
#include "server/server_match.hpp"
#include "sim/defs.hpp"
#include "sim/map_data.hpp"

namespace qv {

namespace {
// Squad size comes from the config, the other battles' from the SEATS table. A name the table
// lacks falls back to max_humans.
int seats_of(const std::string& battle, int max_humans) {
  if (battle == "squad") return max_humans;
  for (const auto& [b, n] : BrawlProto::SEATS)
    if (b == battle) return n;
  return max_humans;
}
}  // namespace

// Works on a snapshot per battle: ready entries are copied into their own list, grouped by
// Matchmaker::pick, and each group goes to _start_match, which takes it out of the queue.
void MatchServer::_matchmake() {
  if (queue.empty()) return;
  const double now = _now();
  bool any_ready = false;
  for (const auto& e : queue) {
    // A token check that outlasts CHECK_MAX no longer holds the player back: the entry counts as
    // ready from this pass on.
    if (!e->ready && now - e->t > CHECK_MAX) {
      e->ready = true;
      checking.erase(e->key);
    }
    any_ready = any_ready || e->ready;
  }
  if (!any_ready) return;
  // A negative wait_max means unset and becomes the normal wait plus 7 s, so a wait of 8 gives a
  // ceiling of 15.
  const double wait_max = cfg.wait_max >= 0.0 ? cfg.wait_max : cfg.wait + 7.0;
  static const std::array<std::string, 4> kBattles = {"squad", "gems", "last", "duo"};
  const auto battle_of = [](const EntryPtr& e) { return json_str(e->join, "battle", "squad"); };
  // Looks at every queued entry of the battle, ready or not, so a second searcher still being
  // checked already keeps the first from starting on the short lone wait.
  const auto wait_of = [&](const std::string& b) {
    Entries all;
    for (const auto& e : queue)
      if (battle_of(e) == b) all.push_back(e);
    return Matchmaker::wait_for(all, cfg.wait, cfg.hold);
  };
  for (const auto& b : kBattles) {
    Entries ready;
    for (const auto& e : queue)
      if (e->ready && battle_of(e) == b) ready.push_back(e);
    if (ready.empty()) continue;
    if (b == "squad") {
      // A lone searcher's match starts after the lone wait: the house is
      // told how long it has, so nobody it sends comes after the start.
      const double wait = wait_of(b);
      // The time left is the wait less what the entry has already waited: with a wait of 5 s and 2
      // s gone the house is told 3, and never less than 0.
      for (const auto& e : ready)
        if (!Matchmaker::filler(*e, cfg.hold)) house.summon(*e, cfg.max_humans, std::max(0.0, wait - (now - e->t)));
    }
    for (auto& g : Matchmaker::pick(ready, now, wait_of(b), seats_of(b, cfg.max_humans), cfg.hold, wait_max))
      _start_match(std::move(g));
  }
  if (passes % 15 != 0) return;
  for (const auto& e : queue) {
    const std::string b = battle_of(e);
    const double w = wait_of(b);
    Json o;
    // An entry still being checked belongs to no group yet, so it is shown alone with the whole
    // wait ahead.
    if (!e->ready) {
      o = Json{{"humans", 1}, {"left", w}};
    } else {
      Entries ready;
      for (const auto& q : queue)
        if (q->ready && battle_of(q) == b) ready.push_back(q);
      const Outlook ol = Matchmaker::outlook(e, ready, now, w, seats_of(b, cfg.max_humans), cfg.hold, wait_max);
      o = Json{{"humans", ol.humans}, {"left", std::round(ol.left * 10.0) / 10.0}};
    }
    o["max"] = seats_of(b, cfg.max_humans);
    send(e->key, NetProto::json_msg(NetProto::S_QUEUE, o));
  }
}

// The order matters: level and ease are read from the whole group, fillers may then be dropped,
// and only what remains leaves the queue and gets a seat.
void MatchServer::_start_match(Entries group) {
  Json s = _settings();
  static const std::array<std::string, 4> kMaps = {"oasis+big", "ruins+big", "souq+big", "deera"};
  const std::string battle = json_str(group.front()->join, "battle", "squad");
  int people = 0;
  double level_sum = 0.0, ease = 0.0;
  for (const auto& e : group) {
    // Fillers and house entries are left out, so they sway neither the bots' level nor the ease.
    if (!Matchmaker::real(*e, cfg.hold)) continue;
    ++people;
    level_sum += json_num(e->join, "bot_level", 1.0);
    // The level is a mean but the ease is the highest in the group: levels 3 and 6 give 4.5,
    // rounded to 5, while eases 0 and 0.4 give 0.4.
    ease = std::max(ease, std::clamp(json_num(e->join, "ease", 0.0), 0.0, 1.0));
  }
  int bot_level = MatchAccounts::FILLER_LEVEL;
  if (people > 0) {
    bot_level = int(std::clamp(std::round(level_sum / people), 1.0, double(Defs::MAX_LEVEL)));
    s["bot_level"] = bot_level;
    s["bot_ease"] = ease;
  }
  // One eased player is enough to keep fillers out. This runs before the queue is trimmed, so the
  // dropped fillers stay queued for a later group.
  if (ease > 0.0)
    group.erase(std::remove_if(group.begin(), group.end(), [this](const EntryPtr& e) { return Matchmaker::filler(*e, cfg.hold); }),
                group.end());
  for (const auto& e : group) queue.erase(std::remove(queue.begin(), queue.end(), e), queue.end());
  std::vector<JoinEntry> joins;
  std::string names;
  for (const auto& e : group) {
    Json j = Matchmaker::filler(*e, cfg.hold) ? MatchAccounts::filler_join(e->join, bot_level) : e->join;
    if (Matchmaker::filler(*e, cfg.hold)) j["battle"] = battle;
    names += (names.empty() ? "" : ", ") + format("%s %d", json_str(e->join, "name", "?"), json_int(e->join, "trophies", 0));
    joins.push_back(JoinEntry{e->key, std::move(j), _seat_send(e->key)});
  }
  const int64_t id = next_id++;
  std::unique_ptr<MatchSession> m;
  if (battle != "squad" && brawl_maker()) {
    Json a{{"battle", battle}, {"tick", cfg.tick}, {"snap", cfg.snap}, {"bot_level", bot_level}, {"bot_ease", ease}};
    if (!cfg.ground.empty()) a["map"] = cfg.ground;
    // With no twist set the key is left out and the battle draws its own; "none" still sets the
    // key, which stops that draw.
    if (!cfg.twist.empty()) a["twist"] = cfg.twist == "none" ? std::string() : cfg.twist;
    if (cfg.knight_level > 0) a["knight_level"] = cfg.knight_level;
    if (cfg.short_s > 0.0) {
      a["delay"] = 0.5;
      a["time_left"] = cfg.short_s;
    }
    m = brawl_maker()(id, _seed(), std::move(joins), a);
  } else {
    s["map"] = kMaps[rng_.randi() % kMaps.size()];
    m = std::make_unique<ServerMatch>(id, _seed(), std::move(joins), s);
  }
  // Moving the unique_ptr into the list does not move the session, so p stays valid. Every
  // connection is linked before begin() runs.
  MatchSession* p = m.get();
  matches.push_back(std::move(m));
  for (const auto& e : group) _link(e->key, p);
  p->begin();
  if (!cfg.quiet) {
    const std::string twist = p->twist_name();
    srv::say(format("match %d starts: %d people (%s), %d bots, map %s%s", id, int64_t(group.size()), names,
                    int64_t(p->bots().size()), p->map_key(), twist.empty() ? std::string() : ", twist " + twist));
  }
}

}  // namespace qv
