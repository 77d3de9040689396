// The arena screen's search for an online battle, the online start, the
// online part of each frame and the payment of an online battle.
#include <algorithm>

#include "core/log.hpp"
#include "game/profile.hpp"
#include "game/social.hpp"
#include "net/backend.hpp"
#include "net/brawl_proto.hpp"
#include "net/net_brawl.hpp"
#include "net/net_client.hpp"
#include "net/online.hpp"
#include "sim/brawl_bot.hpp"
#include "text/text.hpp"
#include "view/arena/arena_view.hpp"
#include "view/art/unit_view.hpp"
#include "view/battle/hud.hpp"
#include "view/world/map_view.hpp"

namespace qv {

namespace {
// Takes a battle from the search for a server to its payment. `_search_tick` polls the connection
// until a replica is there, then `begin_net` points `brawl` at it and builds the scene, and
// `_net_frame` keeps it running. `brawl` then points into something the connection owns, so it
// lasts only as long as the replica. Most failed searches end in a local practice battle instead.
constexpr const char* kTag = "ARENA";
}  // namespace

void ArenaView::start(const std::string& id) {
  // An id that isn't in the kits falls back to "sayyaf", so the code after this has a hero to work
  // with.
  hero_id = Brawl::KITS.has(id) ? id : std::string("sayyaf");
  if (!net_url.empty() && !demo)
    _search();
  else
    begin(hero_id);
}

// Null when there is no connection, no battle yet, or a battle of another type. The pointer
// belongs to `net`, so it is fetched anew and not kept across polls.
NetBrawl* ArenaView::_replica() const {
  if (!net || !net->brawl) return nullptr;
  auto* rep = dynamic_cast<NetBrawlReplica*>(net->brawl.get());
  return rep ? &rep->battle() : nullptr;
}

// True only when the battle on screen is the replica itself; a connection that is still searching
// doesn't count.
bool ArenaView::online() const { return net && brawl && _replica() == brawl; }

bool ArenaView::ranked() const {
  return online() && Profile::enabled && Profile::server_owned() && json_bool(net->start, "ranked") &&
         !json_bool(net->start, "friendly");
}

Json ArenaView::_join_payload() const {
  Json j = Online::join_payload();
  j["battle"] = mode;
  j["hero"] = hero_id;
  j["oath"] = json_str(Profile::data, "arena_oath", DEFAULT_OATH);
  // With the profile switched off the token is taken out, so the join carries no identity from it.
  if (!Profile::enabled) j.erase("token");
  return j;
}

void ArenaView::_search() {
  const Json join = _join_payload();
  // `connect` lets the caller supply its own connection and may return null. `net` is only a view
  // of what `own_net_` holds.
  own_net_ = connect ? connect(net_url, join) : std::make_unique<NetClient>(net_url, join);
  net = own_net_.get();
  if (net) net->open();
  phase = "search";
  phase_t = 0.0;
  _log("arena_search", Json{{"hero", hero_id}, {"mode", mode}});
}

void ArenaView::cancel_search() {
  if (net) net->close();
  // The plain pointer is cleared before its owner is reset, so it never points at a freed
  // connection.
  net = nullptr;
  own_net_.reset();
  phase = "pick";
  phase_t = 0.0;
}

void ArenaView::_search_tick(double dt) {
  if (!net) return;
  // The connection keeps wall time while a final blow slows the screen.
  net->poll(dt / std::max(SceneTree::time_scale(), 0.01));
  if (net->state == "playing" && _replica()) {
    begin_net();
    return;
  }
  if (net->state != "failed") return;
  // Copied first, because the text belongs to the connection that is destroyed two lines on.
  const std::string error = net->error;
  net = nullptr;
  own_net_.reset();
  log::line(kTag, "the search failed: " + (error.empty() ? std::string("unknown") : error));
  if (error == "version") {
    phase = "pick";
    phase_t = 0.0;
    need_update.emit();
  } else if (error == "elsewhere") {
    phase = "pick";
    phase_t = 0.0;
    ahud->banner(std::string(T::t("net_elsewhere")), Color::rgb(0xFFB36A));
  } else {
    // Every other error, an empty one included, starts a local battle with the same hero, so the
    // player still gets to play.
    practice = true;
    ahud->banner(std::string(T::t("ar_practice")), pal::AMBER_190);
    begin(hero_id);
  }
}

void ArenaView::begin_net() {
  NetBrawl* rep = _replica();
  if (!rep) return;
  _reset_battle();
  // 1.
  brawl = rep;
  player = rep->you;
  mode = rep->duo ? std::string("duo") : rep->mode;
  // The replica decides which hero is played, so the earlier choice is overwritten.
  if (const Brawl::Hero* me = my_hero()) hero_id = me->def_id;
  // 2.
  if (!map_view || !map_view->map || map_view->map->key != brawl->map.key) _replace_map(brawl->map.key);
  // 3.
  _fill_styles();
  lg_prev = Hud::_league_battle();
  my_team = my_hero() ? my_hero()->team : 0;
  // 4. Skins: the start record's, the player's own worn ones over them.
  UnitView::skins.clear();
  // Keeps only string values, and a set that ends up empty makes no entry at all.
  auto put = [](int idx, const Json& rec) {
    std::map<std::string, std::string> set;
    if (rec.is_object())
      for (auto it = rec.begin(); it != rec.end(); ++it)
        if (it.value().is_string()) set[it.key()] = it.value().get<std::string>();
    if (!set.empty()) UnitView::skins[idx] = set;
  };
  for (const auto& [idx, rec] : rep->skins) put(idx, rec);
  if (const Json worn = Profile::worn_now(); worn.is_object() && !worn.empty()) {
    // Erased first because `put` writes nothing for an empty set, which would leave the start
    // record's skin in place.
    UnitView::skins.erase(player);
    put(player, worn);
  }
  // 5.
  for (size_t i = 0; i < brawl->heroes.size(); ++i)
    if (brawl->heroes[i]->alive) _stand(*brawl->heroes[i]);
  _put_crown(-1);
  _build_springs();
  _build_winds();
  _build_sand();
  _build_mouths();
  _build_caravan();
  _build_winches();
  _saw_night = brawl->twist == "night";
  _drop_rings();
  // 6-7.
  if (brawl->last_mode()) _solo_setup();
  // Has to come after `brawl` and `player` are set, as the bot is built on both.
  if (net_bot_on) net_bot = std::make_unique<BrawlBot>(*brawl, player, _rng.randi(), 0.97);
  // 8. Late joins go straight to play; else the intro ends with the server's wait.
  const double w = rep->wait_left();
  if (w <= 0.0) {
    phase = "play";
    phase_t = 0.0;
    go_age = 1.0;
    if (brawl->last_mode()) {
      if (const Brawl::Hero* me = my_hero(); me && me->unit) cam_target = MapView::v3(me->unit->pos, 0.6f);
      cam_dist = float(DIST);
    }
  } else if (brawl->last_mode()) {
    phase = "intro";
    // The intro starts part-way so that it ends with the server's wait. With 1 s left after the
    // landing choice it begins 1 s before `INTRO_LAST`; with more time than the whole intro it
    // begins at 0.
    phase_t = INTRO_LAST - std::min(INTRO_LAST, std::max(0.0, w - BrawlProto::LAND_PICK));
  } else {
    phase = "intro";
    phase_t = INTRO - std::min(INTRO, std::max(0.0, w - BrawlProto::COUNT));
  }
  // 9.
  feedback->play("whoosh", -3.0f);
  net_started.emit(net);
  _log("arena_start", Json{{"hero", hero_id},
                           {"mode", rules_mode()},
                           {"map", brawl->map.name},
                           {"online", true},
                           {"people", int(json_list(net->start, "humans").size())}});
}

// The order matters: the bot acts before the poll, and `_net_units` stands the actors before
// `_events` plays what happened to them.
void ArenaView::_net_frame(double dt) {
  NetBrawl* rep = _replica();
  if (!rep) return;
  // 1. The developer's bot plays the player's hero through the replica.
  if (net_bot && phase == "play" && !brawl->over) {
    const Brawl::Hero* me = my_hero();
    const int seq = me && me->unit ? me->unit->attack_seq : 0;
    _net_bot_acc += dt;
    // The bot runs in whole ticks: a frame of 2.5 ticks gives two updates and carries half a tick
    // over.
    while (_net_bot_acc >= Defs::TICK) {
      _net_bot_acc -= Defs::TICK;
      net_bot->update(Defs::TICK);
    }
    if (me && me->unit && me->unit->attack_seq != seq) _own_strike();
  }
  // 2.
  // The connection keeps wall time while a final blow slows the screen.
  net->poll(dt / std::max(SceneTree::time_scale(), 0.01));
  // Polling can drop or swap the replica, after which `rep` may point at freed memory, so the
  // frame ends here.
  if (_replica() != rep) return;  // the replica went away
  // 3.
  if (paid.empty() && rep->stats_end.is_object() && !rep->stats_end.empty())
    _pay(int(json_int(rep->stats_end, "rank", 0)), rep->stats_end);
  // 4.
  if (net->state == "failed" && !brawl->over && !net_lost) {
    // Set once so that the banner isn't shown again on every later frame.
    net_lost = true;
    ahud->banner(std::string(T::t("net_lost")), Color::rgb(0xFFB36A));
  }
  // 5.
  if (brawl->last_mode() && _watch >= 0) {
    const Brawl::Hero* me = my_hero();
    // Only a player whose knight is out sends the watched seat.
    if (me && !me->alive) rep->watch(_watch);
  }
  // 6-7.
  _net_units();
  _events();
}

// Brings the actors in line with the replica: living heroes get a view if theirs is missing,
// detached or made for another unit, then the views of removed units go.
void ArenaView::_net_units() {
  NetBrawl* rep = _replica();
  if (!rep) return;
  for (size_t i = 0; i < rep->heroes.size(); ++i) {
    Brawl::Hero& h = *rep->heroes[i];
    if (!h.alive || !h.unit) continue;
    auto it = _views.find(h.idx);
    // A seat's new unit replaces its view.
    if (it == _views.end() || !it->second || it->second->parent() != this || it->second->uid != h.unit->id)
      _stand(h);
  }
  for (int64_t id : rep->removed) {
    auto it = _units.find(id);
    if (it == _units.end()) continue;
    bool hero_view = false;
    for (const auto& [idx, v] : _views) hero_view = hero_view || v == it->second;
    // A view that still serves a hero is kept even if its id was listed as removed, since
    // `_sync_heroes` goes on using it.
    if (hero_view) continue;
    if (it->second && it->second->parent() == this) remove_child(it->second.get());
    _units.erase(it);
  }
  // Emptied once handled, so the same ids aren't gone through again next frame.
  rep->removed.clear();
}

// Pays once per battle, and only for a ranked one whose mode has a payment; a filled `paid` is the
// mark that it is done.
void ArenaView::_pay(int r, const Json& st) {
  if (!paid.empty() || !ranked() || !Profile::battle_pay_of(mode)) return;
  Profile::record_battle(mode, r, st);
  // If the profile left no result, the bare rank is stored, so `paid` is never empty and a second
  // payment can't follow.
  paid = Profile::last.is_object() && !Profile::last.empty() ? Profile::last : Json{{"rank", r}};
  LiveBackend::expect_match(int(json_int(Profile::data, "matches", 0)));
  Social::on_match(Profile::battle_pay(mode, "tribe", r));
  feedback->play("coin", -4.0f);
}

}  // namespace qv
