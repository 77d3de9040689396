// The trail controller: driving or mirroring the run, its cues, the choices,
// the adverts and the end of the screen.
#include "view/trail/trail.hpp"

#include <algorithm>
#include <cmath>

#include "core/format.hpp"
#include "core/log.hpp"
#include "net/net_client.hpp"
#include "net/net_sim.hpp"
#include "net/proto.hpp"
#include "net/trail_net.hpp"
#include "sim/trail_ground.hpp"
#include "text/text.hpp"
#include "ui/ads.hpp"
#include "view/art/unit_view.hpp"
#include "view/battle/match_view.hpp"
#include "view/trail/trail_arena.hpp"
#include "view/world/map_view.hpp"

namespace qv {

// Drives one trail match from the screen's frame, event and tap calls. Offline, update steps the
// run and _sync then passes its speed, direction and cues to the screen and the arena; online,
// _net_update copies the server's snapshots into the same run object, and choices go out through
// _ask, one waiting at a time. An advert holds both paths while ad_t is zero or more, until it is
// dismissed or _ad_done applies its reward. finish ends it all, emitting the result at most once
// before the return to the menu.
TrailArenaMaker& trail_arena_maker() {
  // Handed out by reference, so assigning to it changes what later trails get. An empty maker
  // leaves arena null, which is why each use of arena tests it first.
  static TrailArenaMaker maker = [](Trail& t) -> std::unique_ptr<TrailArenaApi> {
    // The arena gets a way to ask for the run, not the run itself. Capturing t by reference holds
    // because the Trail owns the arena, and arena, declared after run, is destroyed before it.
    return std::make_unique<TrailArena>(t.mv, [&t]() -> const TrailRun* { return t.run.get(); });
  };
  return maker;
}

namespace {

constexpr Color GOLD = Color::rgb(0xFFD23F);
constexpr Color FURY = Color::rgb(0xFF4A3A);

}  // namespace

std::unique_ptr<MatchController> make_trail(MatchView& mv, const Json& trail) {
  return std::make_unique<Trail>(mv, trail);
}

Trail::Trail(MatchView& screen, Json config) : Tutorial(screen), cfg(std::move(config)) {
  // The run and the later cfg.value lookups need an object, so any other JSON becomes an empty
  // one.
  if (!cfg.is_object()) cfg = Json::object();
  run = std::make_unique<TrailRun>(*mv.sim, mv.player, cfg);
  chapter = run->chapter;
  // A client without a sim counts as no client: net stays null and the trail is offline. Practice
  // is ruled out online whatever the config says.
  net = mv.net && mv.net->sim ? mv.net : nullptr;
  online = net != nullptr;
  practice = !online && (mv.practice || json_bool(cfg, "practice"));
  // Starting from the run's own count keeps the first _sync from overwriting mv.speed unless the
  // run has changed its speed since.
  _speed_n = run->speed_n;
  if (auto& make = trail_arena_maker()) arena = make(*this);
  if (online && !run->captive.empty()) UnitView::captive = run->captive;
}

Trail::~Trail() = default;

Color Trail::hex_colour(std::string_view s) {
  // A missing colour arrives as "" and fails the length test, giving white. Digits of either case
  // shift in one by one: "#FF4A3A" goes 15, 255, 4084 and so on up to 0xFF4A3A.
  if (s.size() != 7 || s[0] != '#') return Color::white();
  uint32_t v = 0;
  for (char ch : s.substr(1)) {
    int d = -1;
    if (ch >= '0' && ch <= '9') d = ch - '0';
    else if (ch >= 'a' && ch <= 'f') d = ch - 'a' + 10;
    else if (ch >= 'A' && ch <= 'F') d = ch - 'A' + 10;
    if (d < 0) return Color::white();
    v = v * 16 + uint32_t(d);
  }
  return Color::rgb(v);
}

bool Trail::ads_real() { return Ads::available(); }

bool Trail::ads_offered() { return Ads::available() || Ads::debug_build || Ads::forced; }

// ---- the frame -----------------------------------------------------------------

void Trail::update(double dt) {
  // The negated test also catches NaN, which would otherwise stay in age and clock for good.
  if (!(dt >= 0.0) || !std::isfinite(dt)) dt = 0.0;
  age += dt;
  clock += dt;
  for (auto& [k, t] : _pressed) t += dt;
  // Nothing below runs during an advert, so the run, the arena and the server's snapshots all
  // wait. A real advert is ended by its callback; the test panel counts to AD_TIME and then grants
  // the reward itself.
  if (ad_t >= 0.0) {
    if (ad_real) return;
    ad_t += dt;
    if (ad_t >= AD_TIME) _ad_done();
    return;
  }
  if (arena) arena->update(dt);
  if (_card >= 0.0) {
    _card += dt;
    if (_card > CARD_TIME) _card = -1.0;
  }
  if (online) {
    _net_update(dt);
    return;
  }
  run->update(dt, mv.speed);
  _sync();
  if (json_bool(cfg, "auto") && run->state == "end" && run->state_t > 0.5 && cfg.value("auto_finish", true)) finish();
}

bool Trail::allows(std::string_view what) const {
  if (what != "banner" || !run) return true;
  const std::string& st = run->state;
  return st != "boon" && st != "camp" && st != "down";
}

void Trail::event(const Sim::Event& e) {
  // Online the run is a mirror that changes through adopt, so battle events must not move it too.
  if (online) return;
  run->event(e);
  _sync();
}

void Trail::_sync() {
  // Speed is copied only when the run's count moves, so a value set on mv.speed elsewhere lasts
  // until then.
  if (run->speed_n != _speed_n) {
    _speed_n = run->speed_n;
    mv.speed = run->speed;
  }
  auto_dir = run->auto_dir;
  // The arena syncs before the cues play: a spikes cue looks up its plate by id and is dropped if
  // the row isn't built yet.
  if (arena) arena->sync();
  Json cues = run->take_cues();
  if (cues.is_array())
    for (const Json& c : cues) _cue(c);
}

// ---- the mirror ------------------------------------------------------------------

void Trail::_net_update(double dt) {
  NetClient& n = *net;
  const bool timed = run->mode == "survive" || run->mode == "treasure";
  if (n.trail_n != _seen_n && n.trail.is_object() && !n.trail.empty()) {
    _seen_n = n.trail_n;
    Json s = TrailRun::from_wire(n.trail);
    // A snapshot without the flag counts as carrying new ground. Otherwise the ground is taken out
    // before adopt, and the flag in the client's copy is cleared so the same ground isn't taken as
    // new again.
    const bool ground_new = s.contains("ground_new") ? s["ground_new"].is_boolean() && s["ground_new"].get<bool>() : true;
    s.erase("ground_new");
    if (!ground_new) s.erase("ground");
    n.trail["ground_new"] = false;
    // These are read before adopt overwrites them, both to steady the clocks and to notice that a
    // choice was answered.
    const std::string was_state = run->state;
    const int was_stage = run->stage;
    std::string was_offer;
    for (const auto& b : run->boons) was_offer += b.type + ":" + b.id + ",";
    const int was_rerolls = run->rerolls + run->paid_left;
    const bool was_revived = run->revived;
    const double was_st = run->state_t, was_mt = run->mode_t;
    run->adopt(s);
    // Small differences keep the local clock so it doesn't jump: local 1.9 against the server's
    // 1.5 stays 1.9, while 1.9 against 1.0 becomes 1.0. After a change of state or stage the old
    // reading means nothing, so the server's is taken as it is.
    if (run->state == was_state && run->stage == was_stage) {
      if (std::abs(was_st - run->state_t) <= CLOCK_SLACK) run->state_t = was_st;
      if (std::abs(was_mt - run->mode_t) <= CLOCK_SLACK) run->mode_t = was_mt;
    }
    std::string offer;
    for (const auto& b : run->boons) offer += b.type + ":" + b.id + ",";
    // No reply is matched to a request here; a visible change in the mirror counts as the answer.
    // The reroll counts are included because a reroll could bring the same boons back.
    const bool changed = run->state != was_state || run->stage != was_stage || offer != was_offer ||
                         run->rerolls + run->paid_left != was_rerolls || run->revived != was_revived;
    if (!_asked.empty() && changed) {
      choice_rtt += clock - _asked_t;
      ++choices_answered;
      choice_times.push_back(clock - _asked_t);
      _asked.clear();
    }
  } else {
    // Between snapshots the clocks run on locally. state_t counts plain seconds while mode_t
    // follows the run's speed: at speed 2 a frame of 0.05 takes 0.1 off, stopping at zero.
    run->state_t += dt;
    if (run->state == "fight" && timed) run->mode_t = std::max(0.0, run->mode_t - dt * run->speed);
  }
  // Without this a choice that got no answer would block every later _ask.
  if (!_asked.empty() && clock - _asked_t > ASK_GIVE_UP) _asked.clear();
  if (n.sim) {
    const std::string& st = run->state;
    n.sim->predict = run->speed > 0.99 && (st == "start" || st == "intro" || st == "fight" || st == "loot");
    if (n.trail_events.is_array() && !n.trail_events.empty()) {
      for (const Json& e : n.trail_events) {
        // Events join the screen's own queue to be shown like local ones; those of an empty kind
        // are skipped.
        Sim::Event ev = NetProto::unwire_event(e);
        if (!ev.kind().empty()) mv.sim->events.push_back(std::move(ev));
      }
    }
  }
  // Cleared even when there is no sim, so old events can't pile up or play twice.
  n.trail_events = Json::array();
  Json cues = std::exchange(n.trail_cues, Json::array());
  if (cues.is_array())
    for (const Json& c : cues) _cue(c);  // positions come as [x, y] or tagged points
  if (paid.empty() && n.trail_paid.is_object() && !n.trail_paid.empty()) {
    // Stored before result() is called below, so the result passed on already says paid. Later
    // answers are ignored.
    paid = n.trail_paid;
    TrailNet::paid(paid, result());
    if (json_bool(paid, "ok")) mv.feedback->play("coin", 0.0f, 0.05);
  }
  _sync();
  if (json_bool(cfg, "auto")) _net_hand();
}

void Trail::_net_hand() {
  // The automatic player goes through press like a person, and waits while a choice is unanswered.
  if (!_asked.empty()) return;
  const std::string& st = run->state;
  const double t = run->state_t;
  if (st == "boon" && t > 0.65) {
    // The last fighter on offer wins, else the first card: with fighters at 0 and 2 it presses
    // boon2.
    int at = 0;
    for (size_t i = 0; i < run->boons.size(); ++i)
      if (run->boons[i].type == "fighter") at = int(i);
    press("boon" + std::to_string(at));
  } else if (st == "camp" && t > 0.5) {
    press(json_bool(cfg, "auto_home") ? "home" : "on");
  } else if (st == "down" && t > 0.5) {
    // A rise is paid by an advert: with none to offer, giving up is the way on.
    press(run->revived || !ads_offered() ? "giveup" : "revive");
  } else if (st == "end" && t > 1.2 && cfg.value("auto_finish", true)) {
    if (!_done_sent) press("done");
    else if (!paid.empty() && clock - _done_t > 2.5) finish();
  } else if (st == "fight" || st == "intro") {
    run->autoplay();
  }
}

void Trail::_ask(const Json& a, std::string_view key) {
  // A second choice is dropped, not queued, while one is waiting.
  if (!_asked.empty() || !net) return;
  _asked = std::string(key);
  _asked_t = clock;
  net->trail_choice(a);
}

bool Trail::_link_ended() const {
  // Lets the done button close the screen when no payment answer can be expected.
  return !net || net->state == "failed" || net->state == "over" || net->state == "closed";
}

// ---- cues ------------------------------------------------------------------------

std::string Trail::_text(const Json& c) const {
  const std::string key = json_str(c, "key", "");
  std::vector<FmtArg> args;
  if (auto it = c.find("args"); it != c.end() && it->is_array())
    for (const Json& a : *it) {
      // Units travel as ids and are named here. Integers are tested before other numbers because
      // is_number is true for them as well.
      if (a.is_object() && a.contains("unit") && a["unit"].is_string())
        args.emplace_back(std::string(T::unit_name(a["unit"].get<std::string>())));
      else if (a.is_number_integer()) args.emplace_back(a.get<int64_t>());
      else if (a.is_number()) args.emplace_back(a.get<double>());
      else if (a.is_string()) args.emplace_back(a.get<std::string>());
      else if (a.is_boolean()) args.emplace_back(a.get<bool>());
    }
  return format_args(T::t(key), args);
}

void Trail::_cue(const Json& c) {
  if (!c.is_object()) return;
  const std::string kind = json_str(c, "c", "");
  MatchFeedback* fb = mv.feedback.get();
  Vec2 p;
  // Cues that need a place are skipped without a readable one, though fury and boss_down still
  // shake the screen.
  const bool at = c.contains("pos") && trail_point(c["pos"], p);
  if (kind == "banner") {
    if (mv.hud) mv.hud->banner(_text(c), Trail::hex_colour(json_str(c, "col", "")));
  } else if (kind == "feed") {
    if (mv.hud) mv.hud->feed(_text(c));
  } else if (kind == "sfx") {
    if (fb) fb->play(json_str(c, "n", ""), float(json_num(c, "db", 0.0)), 0.05);
  } else if (kind == "feel") {
    if (fb) fb->feel(json_str(c, "n", ""));
  } else if (kind == "say") {
    if (fb) fb->say(json_str(c, "n", ""), json_num(c, "gap", 1.3));
  } else if (kind == "card") {
    _card = 0.0;
  } else if (kind == "captive") {
    UnitView::captive = json_str(c, "id", "");
  } else if (kind == "collected") {
    if (mv.hud && at) mv.hud->collected(json_str(c, "kind", ""), MapView::v3(p, 0.6f));
  } else if (kind == "elite") {
    if (!at) return;
    mv._ring_fx(MapView::v3(p, 0.12f), GOLD, 0.4f, 3.4f, 0.5f);
    mv._sparks(MapView::v3(p, 1.0f), GOLD, 14, 5.0f, 0.6f, 0.28f, 5.0f);
  } else if (kind == "elite_down") {
    if (at) mv._ring_fx(MapView::v3(p, 0.12f), GOLD, 0.4f, 3.0f, 0.4f);
  } else if (kind == "fury") {
    // Taking the larger value keeps a stronger shake already running from being cut down.
    mv._shake = std::max(mv._shake, 0.8f);
    if (!at) return;
    mv._ring_fx(MapView::v3(p, 0.12f), FURY, 0.6f, 9.0f, 0.7f);
    mv._sparks(MapView::v3(p, 2.0f), FURY, 30, 8.0f, 0.9f, 0.36f, 6.0f);
  } else if (kind == "boss_down") {
    mv._shake = std::max(mv._shake, 1.0f);
    if (!at) return;
    // Three rings whose last two arguments grow together: 6, 10, 14 and 0.5, 0.75, 1.0.
    for (int k = 0; k < 3; ++k) mv._ring_fx(MapView::v3(p, 0.12f), GOLD, 0.5f, 6.0f + 4.0f * float(k), 0.5f + 0.25f * float(k));
    mv._sparks(MapView::v3(p, 2.0f), GOLD, 40, 9.0f, 1.2f, 0.4f, 7.0f);
  } else if (arena) {
    // Kinds not handled above, such as spikes, drop and burn, are left to the arena.
    arena->cue(c);
  }
}

// ---- input -----------------------------------------------------------------------

bool Trail::tap(MatchHudApi& /*hud*/, Vec2 pos) {
  // Taps count as taken while closing or during an advert, so they can't reach the battle behind.
  if (_closing || ad_t >= 0.0) return true;
  for (const auto& [key, r] : _rects) {
    if (!r.contains(pos)) continue;
    const std::string k = key;
    _pressed[k] = 0.0;
    _feel_tap();
    press(k);
    return true;
  }
  const std::string& st = run->state;
  // In these states a tap that misses the buttons is taken as well.
  return st == "boon" || st == "camp" || st == "down" || st == "end";
}

// The delay keeps a tap made just as the offer opens from picking a card.
bool Trail::_pick_ready() const { return run->state == "boon" && run->state_t > TrailRun::PICK_AFTER; }

void Trail::press(std::string_view key) {
  if (_closing) return;
  if (online) _press_online(key);
  else _press_offline(key);
}

void Trail::_press_offline(std::string_view key) {
  TrailRun& r = *run;
  if (key == "quit") {
    r.quit();
  } else if (key.size() == 5 && key.substr(0, 4) == "boon" && key[4] >= '0' && key[4] <= '2') {
    if (_pick_ready()) r.pick(key[4] - '0');
  } else if (key == "reroll") {
    // The free reroll is tried first; the advert comes up only when that is refused and a paid one
    // remains.
    if (!r.reroll() && r.paid_left > 0 && ads_offered()) _ad("reroll");
  } else if (key == "home") {
    r.home();
  } else if (key == "on") {
    r.onward();
  } else if (key == "revive") {
    if (r.state == "down" && !r.revived && ads_offered()) _ad("revive");
  } else if (key == "giveup") {
    r.give_up();
  } else if (key == "double") {
    if (r.state == "end" && !doubled && !practice && ads_offered()) _ad("double");
  } else if (key == "done") {
    // Returns without _sync, as finish has already told the screen to go back to the menu.
    finish();
    return;
  }
  _sync();
}

void Trail::_press_online(std::string_view key) {
  TrailRun& r = *run;
  if (key == "quit") {
    _ask(Json{{"a", "quit"}}, key);
  } else if (key.size() == 5 && key.substr(0, 4) == "boon" && key[4] >= '0' && key[4] <= '2') {
    // The offer key goes with the index, tying the pick to the offer that was on screen.
    if (_pick_ready()) _ask(Json{{"a", "pick"}, {"i", key[4] - '0'}, {"key", r.offer_key()}}, key);
  } else if (key == "reroll") {
    if (r.rerolls > 0) _ask(Json{{"a", "reroll"}, {"key", r.offer_key()}}, key);
    else if (r.paid_left > 0 && ads_offered() && _asked.empty()) _ad("reroll");
  } else if (key == "home") {
    _ask(Json{{"a", "home"}}, key);
  } else if (key == "on") {
    _ask(Json{{"a", "onward"}}, key);
  } else if (key == "giveup") {
    _ask(Json{{"a", "give_up"}}, key);
  } else if (key == "revive") {
    // An advert starts only with no choice waiting; otherwise _ask would drop the revive after the
    // advert had been watched.
    if (r.state == "down" && !r.revived && ads_offered() && _asked.empty()) _ad("revive");
  } else if (key == "double") {
    if (!_done_sent && !doubled && ads_offered()) _ad("double");
  } else if (key == "done") {
    // The first press reports done and stays for the payment; a later one closes once that has
    // come or the link has ended. A double sets _done_sent too, so after it a press can only
    // close.
    if (!_done_sent) {
      _done_sent = true;
      _done_t = clock;
      if (net) net->trail_choice(Json{{"a", "done"}});
    } else if (!paid.empty() || _link_ended()) {
      finish();
    }
  }
}

// ---- adverts -----------------------------------------------------------------------

void Trail::_ad(std::string_view why) {
  _feel_tap();
  if (ad_t >= 0.0 || Ads::showing) return;
  // Set before the show, because the answer may come inside Ads::show and reads it.
  ad_for = std::string(why);
  if (!Ads::available()) {
    // The test panel: debug and test builds, or the developer flag.
    if (!Ads::debug_build && !Ads::forced) {
      mv.feedback->play("tick", 0.0f, 0.05);
      return;
    }
    ad_real = false;
    ad_t = 0.0;
    return;
  }
  const std::string place = why == "double" ? "double_bag" : std::string(why);
  std::weak_ptr<int> life = life_;
  const bool shown = Ads::show(place, [this, life](bool earned) {
    // Must come before any use of this: the answer can arrive after the trail is destroyed.
    if (life.expired()) return;
    ad_real = false;
    if (earned) {
      if (ad_for == "double") ad_ticket = Ads::last_ticket;
      _ad_done();
    } else {
      ad_t = -1.0;
    }
  });
  if (shown) {
    // The service may have finished at once (a stand-in); only a show still
    // running holds the pause.
    if (Ads::showing) {
      // If the answer has already come, setting ad_t here would pause the trail with nothing left
      // to end it.
      ad_t = 0.0;
      ad_real = true;
    }
  } else {
    mv.feedback->play("tick", 0.0f, 0.05);
  }
}

void Trail::_ad_done() {
  ad_t = -1.0;
  ad_real = false;
  if (online) {
    if (ad_for == "revive") {
      _ask(Json{{"a", "revive"}}, "revive");
    } else if (ad_for == "double") {
      doubled = true;
      _done_sent = true;
      _done_t = clock;
      // Sent past _ask so a waiting choice can't swallow it, and it stands in for done as well.
      if (net) net->trail_choice(Json{{"a", "double"}, {"ad", ad_ticket}});
      mv.feedback->play("coin", 0.0f, 0.05);
    } else if (ad_for == "reroll") {
      _ask(Json{{"a", "reroll"}, {"paid", true}, {"key", run->offer_key()}}, "reroll");
    }
    return;
  }
  if (ad_for == "revive") {
    run->revive();
  } else if (ad_for == "double") {
    doubled = true;
    mv.feedback->play("coin", 0.0f, 0.05);
  } else if (ad_for == "reroll") {
    run->reroll(true);
  }
  _sync();
}

// ---- the end -------------------------------------------------------------------------

Json Trail::result() const {
  Json r = run->report();
  // The run's own payout is left alone; doubling is applied to the report, so 120 becomes 240
  // however often this is called.
  if (doubled) r["payout"] = json_int(r, "payout", 0) * 2;
  r["doubled"] = doubled;
  r["ad"] = ad_ticket;
  r["online"] = online;
  r["practice"] = practice;
  r["paid"] = !paid.empty();
  return r;
}

void Trail::finish() {
  if (_closing) return;
  // Set first, so a listener of the signals below that calls finish again gets nowhere. A run
  // without an outcome leaves without emitting a result.
  _closing = true;
  mv.speed = 1.0;
  if (!_result_sent && !run->outcome.empty()) {
    _result_sent = true;
    mv.trail_done.emit(result());
  }
  mv.back_to_menu.emit();
}

void Trail::link_later() {
  TrailNet::given = Json{{"later", true}, {"result", result()}};
  TrailNet::refresh(true);
}

}  // namespace qv
