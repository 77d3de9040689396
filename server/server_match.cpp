#include "server/server_match.hpp"

#include <algorithm>
#include <cmath>

#include "core/clock.hpp"
#include "core/format.hpp"
#include "core/log.hpp"
#include "core/rng.hpp"
#include "game/profile.hpp"
#include "game/skin_rules.hpp"
#include "platform/net/crypto.hpp"
#include "text/wordfilter.hpp"

namespace qv {
namespace {

int64_t num_i(const Json& j, const char* key, int64_t def) {
  if (!j.is_object() || !j.contains(key) || !j[key].is_number()) return def;
  const double d = j[key].get<double>();
  if (!std::isfinite(d)) return def;
  return static_cast<int64_t>(std::clamp(d, -9.0e15, 9.0e15));
}

double num_d(const Json& j, const char* key, double def) {
  if (!j.is_object() || !j.contains(key) || !j[key].is_number()) return def;
  const double d = j[key].get<double>();
  return std::isfinite(d) ? d : def;
}

std::string seat_name(const Json& join) {
  std::string n = json_str(join, "name", "?");
  if (!join.contains("name") || !join["name"].is_string()) n = "?";
  return ServerMatch::first_chars(n, 14);
}

double round_to(double v, double step) { return std::round(v / step) * step; }

}  // namespace

std::string ServerMatch::first_chars(std::string_view s, std::size_t n) {
  std::size_t i = 0, k = 0;
  while (i < s.size() && k < n) {
    const auto c = static_cast<unsigned char>(s[i]);
    const std::size_t w = c < 0x80 ? 1 : (c >> 5) == 6 ? 2 : (c >> 4) == 14 ? 3 : (c >> 3) == 30 ? 4 : 1;
    i = std::min(s.size(), i + w);
    ++k;
  }
  return std::string(s.substr(0, i));
}

std::map<std::string, double>& ServerMatch::enc_prof() {
  static std::map<std::string, double> p;
  return p;
}

std::map<std::string, double>& ServerMatch::enc_bytes() {
  static std::map<std::string, double> p;
  return p;
}

double ServerMatch::_us_since(std::chrono::steady_clock::time_point t0) {
  return std::chrono::duration<double, std::micro>(std::chrono::steady_clock::now() - t0).count();
}

// ---- making a squad match ------------------------------------------------------

ServerMatch::ServerMatch(int64_t match_id, int64_t seed, std::vector<JoinEntry> joins, const Json& settings) {
  seed_value = seed;
  id_ = match_id;
  battle_ = "squad";
  const Json& set = settings.is_object() ? settings : Json::object();
  tick_rate = static_cast<int>(std::clamp<int64_t>(num_i(set, "tick", 30), 1, 1000));
  snap_every = static_cast<int>(std::clamp<int64_t>(num_i(set, "snap", 2), 1, 1000));
  aoi = num_d(set, "aoi", 36.0);
  wait = num_d(set, "delay", DEFAULT_DELAY);
  friendly = json_bool(set, "friendly");
  bot_ease = std::clamp(num_d(set, "bot_ease", 0.0), 0.0, 1.0);
  if (joins.size() > std::size_t(Defs::SQUAD_COUNT)) {
    log::f("MATCH", "match %d: %d joins cut to %d", match_id, int(joins.size()), Defs::SQUAD_COUNT);
    joins.resize(std::size_t(Defs::SQUAD_COUNT));
  }

  std::map<int, Sim::Human> humans;
  int64_t level_sum = 0;
  for (std::size_t i = 0; i < joins.size(); ++i) {
    const Json& j = joins[i].join;
    Sim::Human h;
    for (auto it = json_obj(j, "levels").begin(); it != json_obj(j, "levels").end(); ++it)
      if (it.value().is_number_integer()) h.levels[it.key()] = int(std::clamp<int64_t>(it.value().get<int64_t>(), 1, Defs::MAX_LEVEL));
    for (const Json& a : json_list(j, "allowed"))
      if (a.is_string()) h.allowed.push_back(a.get<std::string>());
    h.name = seat_name(j);
    humans[int(i)] = std::move(h);
    level_sum += std::clamp<int64_t>(num_i(j, "bot_level", 1), 1, Defs::MAX_LEVEL);
  }
  bot_only_ = joins.empty();

  // Drawn whether or not the settings name a map or a mod, so one seed
  // always gives the same mod.
  Rng rng(static_cast<uint64_t>(seed));
  const uint32_t map_draw = rng.randi();
  const double chance = rng.randf();
  const uint32_t mod_draw = chance < Defs::MOD_CHANCE ? rng.randi() : 0;
  std::string map = set.contains("map") && set["map"].is_string() ? set["map"].get<std::string>()
                                                                   : std::string(MapData::LAYOUTS[map_draw % 3]);
  std::string mod = set.contains("mod") && set["mod"].is_string()
                        ? set["mod"].get<std::string>()
                        : (chance < Defs::MOD_CHANCE ? std::string(Defs::MODS[mod_draw % 3]) : std::string());
  int bot_level = 3;
  if (set.contains("bot_level") && set["bot_level"].is_number()) {
    bot_level = int(std::clamp<int64_t>(num_i(set, "bot_level", 3), 1, Defs::MAX_LEVEL));
  } else if (!joins.empty()) {
    bot_level = int(std::clamp<double>(std::round(double(level_sum) / double(joins.size())), 1, Defs::MAX_LEVEL));
  }

  if (set.contains("sim_opts") && set["sim_opts"].is_object()) {
    sim = std::make_unique<Sim>(seed, 0, Sim::Options::from_json(set["sim_opts"]));
  } else {
    Sim::Options o;
    o.humans = humans;
    o.map = map;
    o.mod = mod;
    o.bot_level = bot_level;
    const int want = int(std::clamp<int64_t>(num_i(set, "squads", Defs::SQUAD_COUNT), 1, Defs::SQUAD_COUNT));
    o.squads = std::clamp(want, std::max<int>(2, int(joins.size())), Defs::SQUAD_COUNT);
    sim = std::make_unique<Sim>(seed, -1, std::move(o));
  }
  const double time_left = num_d(set, "time_left", 0.0);
  if (time_left > 0.0) sim->time = std::max(0.0, sim->match_time - time_left);

  std::vector<int> people;
  for (const auto& [i, h] : sim->humans) people.push_back(i);
  driver_ = std::make_unique<BattleDriver>(*sim, seed, people);
  driver_->on_event([this](const Sim::Event& e) { events.push_back(e); });
  for (auto& b : driver_->bots()) {
    b.ease = bot_ease;
    bot_order_.push_back(b.idx);
  }

  for (std::size_t i = 0; i < joins.size(); ++i) {
    auto p = std::make_unique<Player>();
    const Json& j = joins[i].join;
    p->key = joins[i].key;
    p->send = std::move(joins[i].send);
    p->idx = int(i);
    p->name = seat_name(j);
    p->user = friendly ? std::string() : json_str(j, "user", "");
    if (j.contains("mods") && j["mods"].is_array()) {
      for (const Json& m : j["mods"])
        if (m.is_string()) p->mods.push_back(m.get<std::string>());
    } else {
      for (auto m : Defs::OLD_MODS) p->mods.emplace_back(m);
    }
    if (auto t = net::random_hex(8)) {
      p->ticket = *t;
    } else {
      log::f("MATCH", "match %d: no secure random source, seat %d cannot rejoin", match_id, int(i));
    }
    by_key[p->key] = p.get();
    players.push_back(std::move(p));
  }

  Rng srng(static_cast<uint64_t>(seed * 7 + 3));
  for (std::size_t i = 0; i < sim->squads.size(); ++i) {
    if (i < joins.size()) {
      const Json& sk = joins[i].join.contains("skins") ? joins[i].join["skins"] : Json();
      skins.push_back(sk.is_object() ? sk : Json::object());
    } else {
      Json rec = Json::object();
      for (const auto& [f, s] : SkinRules::showcase(srng)) rec[f] = s;
      skins.push_back(rec);
    }
  }

  for (const char* k : {"bot_us", "sim_us", "net_us", "ticks", "snaps", "events", "events_sent", "bytes_out",
                        "bytes_in", "msgs_out", "msgs_in", "max_tick_us", "refused"})
    stats[k] = 0.0;
  stats["started_ms"] = double(clock::mono_usec() / 1000);
  chests0 = int(sim->chests.size());
  out_ = ByteWriter(2048);
}

ServerMatch::~ServerMatch() = default;


// ---- the start record --------------------------------------------------------

Json ServerMatch::_start_record(const Player& p) const {
  Json names = Json::array();
  for (const auto& s : sim->squads) names.push_back(s->name);
  Json sk = Json::array();
  for (const auto& s : skins) sk.push_back(s);
  Json humans = Json::array();
  for (const auto& q : players) humans.push_back(q->idx);
  const bool knows_mod = std::find(p.mods.begin(), p.mods.end(), sim->mod) != p.mods.end();
  Json rec{{"match", id_},       {"seed", seed_value}, {"you", p.idx},   {"map", map_key()},
           {"mod", knows_mod ? sim->mod : std::string()}, {"names", names},   {"skins", sk},
           {"humans", humans}};
  _start_tail(rec, p);
  return rec;
}

void ServerMatch::begin() {
  for (auto& p : players) _send(*p, NetProto::json_msg(NetProto::S_START, start_record(*p)));
}

// ---- sending -----------------------------------------------------------------

void ServerMatch::_send(Player& p, std::span<const uint8_t> msg) {
  if (!_deliver(p, msg)) stats["refused"] += 1;
}

// ---- messages ----------------------------------------------------------------

void ServerMatch::on_message(ConnKey key, std::span<const uint8_t> msg, std::optional<double> at) {
  Player* p = seat_of(key);
  if (!p || msg.empty()) return;
  _count_in(*p, msg.size());
  p->heard = clock_;
  if (p->silent) _heard_again(*p);
  switch (msg[0]) {
    case NetProto::C_INPUT:
      if (msg.size() >= 4) _input(*p, msg, at);
      break;
    case NetProto::C_ACTION:
      _action(*p, NetProto::json_of(msg));
      break;
    case NetProto::C_LEAVE:
      leave(key, true);
      break;
    default:
      break;
  }
}

void ServerMatch::_input(Player& p, std::span<const uint8_t> msg, std::optional<double> at) {
  auto s8 = [](uint8_t b) { return b > 127 ? int(b) - 256 : int(b); };
  Player::Input in;
  in.move = Vec2(float(s8(msg[1]) / 127.0), float(s8(msg[2]) / 127.0));
  in.turbo = msg[3] & 1;
  in.when = clock_;
  if (msg.size() >= 9) {
    const uint32_t ms = uint32_t(msg[5]) | (uint32_t(msg[6]) << 8) | (uint32_t(msg[7]) << 16) | (uint32_t(msg[8]) << 24);
    in.when = input_when(p, clock_, ms / 1000.0, at.value_or(clock_));
  }
  in.seq = msg.size() >= 5 ? msg[4] : p.in_seq;
  p.inputs.push_back(in);
  if (p.inputs.size() > INPUTS_MAX) {
    const Player::Input first = p.inputs.front();
    p.inputs.pop_front();
    _apply_input(p, first);
  }
}

void ServerMatch::_apply_input(Player& p, const Player::Input& in) {
  Sim::Squad* s = sim->squad(p.idx);
  if (!s || !s->alive) return;
  sim->set_move(p.idx, in.move, in.turbo);
  p.in_seq = in.seq;
  p.in_when = in.when;
}

void ServerMatch::_apply_due(Player& p, double until) {
  while (!p.inputs.empty() && p.inputs.front().when <= until) {
    const Player::Input in = p.inputs.front();
    p.inputs.pop_front();
    _apply_input(p, in);
  }
}

void ServerMatch::_action(Player& p, const Json& a) {
  Sim::Squad* s = sim->squad(p.idx);
  if (!s || !s->alive || !a.is_object()) return;
  const std::string what = json_str(a, "a", "");
  // Numbers from the wire: absent takes the default, anything else that is
  // not a finite number voids the action.
  auto number = [&](const char* k, double def, double& out) {
    if (!a.contains(k)) {
      out = def;
      return true;
    }
    if (!a[k].is_number()) return false;
    out = a[k].get<double>();
    return std::isfinite(out);
  };
  double i = 0.0, sl = 0.0, x = 0.0, y = 0.0;
  if (what == "choose") {
    if (!number("i", 0.0, i)) return;
    sim->choose(p.idx, int(std::clamp(i, -1.0e6, 1.0e6)));
  } else if (what == "reroll") {
    sim->reroll(p.idx);
  } else if (what == "cast") {
    if (wait > 0.0 || !number("s", 0.0, sl)) return;
    sim->cast(p.idx, int(std::clamp(sl, 0.0, 1.0)));
  } else if (what == "power") {
    if (wait > 0.0 || !number("s", 0.0, sl) || !number("x", 0.0, x) || !number("y", 0.0, y)) return;
    sim->use_power(p.idx, Vec2(float(std::clamp(x, -1e6, 1e6)), float(std::clamp(y, -1e6, 1e6))).limit_length(1.0),
                   int(std::clamp(sl, 0.0, 1.0)));
  } else if (what == "emote") {
    while (!p.emotes.empty() && p.emotes.front() < clock_ - EMOTE_WINDOW) p.emotes.pop_front();
    if (!p.emotes.empty() && clock_ - p.emotes.back() < EMOTE_GAP) return;
    if (p.emotes.size() >= EMOTE_MAX_N) return;
    const std::string w = a.contains("w") && a["w"].is_string() ? a["w"].get<std::string>() : std::string();
    const std::string masked = WordFilter::mask(first_chars(w, std::size_t(Profile::EMOTE_MAX)));
    if (masked.empty()) return;
    p.emotes.push_back(clock_);
    BattleEvent e("emote");
    e.set("squad", p.idx);
    e.set("word", masked);
    events.push_back(std::move(e));
  }
}

// ---- input timing --------------------------------------------------------------

double ServerMatch::input_when(Player& p, double clock, double sent, double arrived) {
  const double offset = arrived - sent;
  while (!p.offs.empty() && p.offs.back().offset >= offset) p.offs.pop_back();
  p.offs.push_back({clock, offset});
  while (!p.offs.empty() && p.offs.front().clock < clock - INPUT_WINDOW) p.offs.pop_front();
  const double least = p.offs.empty() ? offset : p.offs.front().offset;
  const double lateness = offset - least;
  p.late += 0.1 * (lateness - p.late);
  p.late_dev += 0.1 * (std::abs(lateness - p.late) - p.late_dev);
  const double wanted = least + std::clamp(p.late + 2.0 * p.late_dev, 0.0, INPUT_MARGIN_MAX);
  if (p.delay < -0.5) {
    p.delay = wanted;
  } else if (p.delay - wanted > CLOCK_SLIP) {
    p.delay = wanted;
    p.last_when = std::min(p.last_when, sent + p.delay);
    for (auto& in : p.inputs) in.when = std::min(in.when, p.last_when);
  } else if (wanted > p.delay) {
    p.delay = std::min(wanted, p.delay + 0.008);
  } else {
    p.delay = std::max(wanted, p.delay - 0.002);
  }
  p.last_when = std::max(sent + p.delay, p.last_when);
  return p.last_when;
}

// ---- silence, leaving, bots -------------------------------------------------------

void ServerMatch::_bot_for(int idx) {
  if (driver_->bot(idx)) return;
  auto& bs = driver_->bots();
  bs.emplace_back(*sim, idx, seed_value * 77 + idx);
  bs.back().ease = bot_ease;
  bot_order_.push_back(idx);
  if (Sim::Squad* s = sim->squad(idx)) s->is_bot = true;
}

void ServerMatch::_drop_bot(int idx) {
  auto& bs = driver_->bots();
  std::erase_if(bs, [&](const BotBrain& b) { return b.idx == idx; });
  std::erase(bot_order_, idx);
  if (Sim::Squad* s = sim->squad(idx)) s->is_bot = false;
}

void ServerMatch::_silence() {
  if (!hear_check) return;
  if (wait > 0.0 || sim->over) {
    for (auto& p : players) p->heard = clock_;
    return;
  }
  for (auto& pp : players) {
    Player& p = *pp;
    if (!p.connected) continue;
    const double q = clock_ - p.heard;
    Sim::Squad* s = sim->squad(p.idx);
    const bool alive = s && s->alive;
    if (q > SILENT_STOP && !p.silent) {
      p.silent = true;
      p.inputs.clear();
      if (alive) sim->set_move(p.idx, Vec2(), false);
    }
    if (q > SILENT_BOT && p.silent && !driver_->bot(p.idx) && alive) _bot_for(p.idx);
  }
}

void ServerMatch::_heard_again(Player& p) {
  p.silent = false;
  if (done_ || !p.connected) return;
  Sim::Squad* s = sim->squad(p.idx);
  if (s && s->alive) {
    _drop_bot(p.idx);
    sim->set_move(p.idx, Vec2(), false);
  }
  _restart_timing(p);
}

void ServerMatch::leave(ConnKey key, bool for_good) {
  Player* p = seat_of(key);
  if (!p || !p->connected) return;
  p->connected = false;
  p->gone_at = clock_;
  Sim::Squad* s = sim->squad(p->idx);
  const bool alive = s && s->alive;
  if (for_good) {
    p->ticket.clear();
    p->quit = !done_ && alive;
  }
  p->inputs.clear();
  if (!done_ && alive) _bot_for(p->idx);
  if (!done_ && !bot_only_ && _everyone_gone()) _abandon();
}

void ServerMatch::_abandon() {
  abandoned_ = true;
  for (auto& p : players)
    if (!p->told_stats) _stats_for(*p);
  done_ = true;
}

TakeBack ServerMatch::take_back(ConnKey key, const std::string& ticket, SendFn send) {
  TakeBack out;
  Player* p = _rebind(key, ticket, std::move(send), out);
  if (!p) return out;
  p->inputs.clear();
  Sim::Squad* s = sim->squad(p->idx);
  if (s && s->alive) _drop_bot(p->idx);
  _send(*p, NetProto::json_msg(NetProto::S_START, start_record(*p)));
  return out;
}

// ---- the tick ----------------------------------------------------------------------

void ServerMatch::update(double dt) {
  if (done_) {
    linger_ += dt;
    return;
  }
  if (!bot_only_ && std::all_of(players.begin(), players.end(), [&](const auto& p) {
        return !p->connected && p->gone_at >= 0.0 && clock_ - p->gone_at > ABANDON;
      })) {
    _abandon();
    return;
  }
  const auto t0 = std::chrono::steady_clock::now();
  _silence();
  for (auto& p : players) _apply_due(*p, clock_ + dt / 2.0);
  double bot_us = 0.0;
  if (wait > 0.0) {
    wait -= dt;
    if (wait <= Defs::COUNTDOWN + Defs::START_MARGIN)
      for (auto& b : driver_->bots()) b.pick_first();
  } else {
    // The driver runs the bots, then steps the battle once and hands over
    // its events (into `events`); the bots' time is counted apart.
    const auto b0 = std::chrono::steady_clock::now();
    driver_->think();
    bot_us = _us_since(b0);
    driver_->advance();
    advanced_ = true;
    if (!sim->over) {
      for (auto& p : players) {
        Sim::Squad* s = sim->squad(p->idx);
        if (s && s->alive && (!p->connected || (p->silent && driver_->bot(p->idx)))) p->away += dt;
      }
    }
  }
  ++tick;
  clock_ += dt;
  stats["ticks"] += 1;
  const double pre = _us_since(t0);
  stats["bot_us"] += bot_us;
  stats["sim_us"] += pre - bot_us;
  const auto t1 = std::chrono::steady_clock::now();
  if (!players.empty() && (tick % snap_every == 0 || sim->over)) {
    _snapshots();
  } else if (players.empty()) {
    events.clear();
  }
  stats["net_us"] += _us_since(t1);
  stats["max_tick_us"] = std::max(stats["max_tick_us"], _us_since(t0));
  if (sim->over && !done_) {
    const Json over{{"results", sim->results}};
    const std::vector<uint8_t> msg = NetProto::json_msg(NetProto::S_OVER, over);
    for (auto& p : players) {
      if (!p->told_stats) _stats_for(*p);
      _send(*p, msg);
    }
    done_ = true;
  }
}

// ---- end stats and result rows -------------------------------------------------------

void ServerMatch::_stats_for(Player& p) { _stats_for_base(p, true); }

void ServerMatch::_stats_for_base(Player& p, bool send_it) {
  p.told_stats = true;
  const std::vector<int> order = sim->ranking();
  const auto at = std::find(order.begin(), order.end(), p.idx);
  const int rank = at == order.end() ? int(order.size()) + 1 : int(at - order.begin()) + 1;
  const Sim::Squad* s = sim->squad(p.idx);
  if (!s) return;
  const int64_t seconds = std::isfinite(sim->time) && sim->time > 0 ? int64_t(std::trunc(sim->time)) : 0;
  if (send_it) {
    Json picks = Json::object();
    for (const auto& [id, n] : s->stat_picks) picks[id] = n;
    const Json st{{"gems", s->gems},         {"monsters", s->stat_monsters}, {"chests", s->stat_chests},
                  {"fusions", s->stat_fusions}, {"powers", s->stat_powers}, {"busts", s->stat_busts},
                  {"picks", picks},          {"rampages", s->stat_rampages}, {"bosses", s->stat_bosses},
                  {"most", s->stat_most},    {"got", s->stat_gems},      {"bust_time", s->bust_time},
                  {"rank", rank},            {"spells", s->stat_spells}, {"coins_got", s->stat_coins},
                  {"royal", s->stat_royal},  {"thieves", s->stat_thieves}, {"seconds", seconds}};
    _send(p, NetProto::json_msg(NetProto::S_STATS, st));
  }
  if (p.user.empty()) return;
  Json stats_row = Profile::match_stats(*s, sim->time, s->alive);
  double life = (!s->alive && s->bust_time > 0.0) ? s->bust_time : sim->time;
  life = std::max(life, 1.0);
  double away = abandoned_ && p.quit ? 1.0 : round_to(std::clamp(p.away / life, 0.0, 1.0), 0.01);
  stats_row["away"] = away;
  results.push_back(Json{{"user", p.user}, {"rank", rank}, {"gems", s->gems}, {"stats", stats_row}});
}

// ---- signature and summary ------------------------------------------------------------

std::string ServerMatch::signature() const {
  auto list = [](const std::vector<int>& v) {
    std::string s = "[";
    for (std::size_t i = 0; i < v.size(); ++i) s += (i ? ", " : "") + std::to_string(v[i]);
    return s + "]";
  };
  std::vector<int> gems;
  for (const auto& s : sim->squads) gems.push_back(s->gems);
  return list(sim->results) + "|" + list(gems) + "|" + std::to_string(sim->_next_id) + "|" +
         qv::format("%.2f", sim->time);
}

Json ServerMatch::summary() const {
  const double s = std::max(0.001, sim->time);
  auto st = [&](const char* k) {
    auto it = stats.find(k);
    return it == stats.end() ? 0.0 : it->second;
  };
  std::string map = sim->map.key;
  if (map.size() > MapData::WIDE.size() && map.ends_with(MapData::WIDE)) map.resize(map.size() - MapData::WIDE.size());
  int bots_now = int(bot_order_.size());
  Json out{{"match", id_},
           {"humans", players.size()},
           {"bots", bots_now},
           {"map", map},
           {"mod", sim->mod},
           {"game_s", round_to(sim->time, 0.1)},
           {"ticks", int64_t(st("ticks"))},
           {"cpu_ms_per_game_s", round_to((st("bot_us") + st("sim_us") + st("net_us")) / 1000.0 / s, 0.01)},
           {"sim_ms_per_s", round_to(st("sim_us") / 1000.0 / s, 0.01)},
           {"bots_ms_per_s", round_to(st("bot_us") / 1000.0 / s, 0.01)},
           {"net_ms_per_s", round_to(st("net_us") / 1000.0 / s, 0.01)},
           {"max_tick_ms", round_to(st("max_tick_us") / 1000.0, 0.01)},
           {"events", int64_t(st("events"))},
           {"next_id", sim->_next_id},
           {"sig", signature()}};
  _traffic(out, s);
  return out;
}

}  // namespace qv
