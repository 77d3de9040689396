/*
 * Runs one squad battle on the server, from the list of joins to the result rows. The constructor
 * turns joins and settings into a Sim, a BattleDriver and a Player for each join kept. A join's
 * position in the list is its seat: the same index names its squad in the sim, its Player, its
 * skins entry and its bot. Client messages pass through on_message, which queues moves and hands
 * actions straight to the sim. When a living player leaves, a bot takes the seat until that player
 * returns. Each tick lets the bots think before the battle advances, and the end stats go out once
 * the ranking can be read from the sim.
 */
#include "server/server_match.hpp"

#include <algorithm>
#include <cmath>

#include "core/format.hpp"
#include "core/log.hpp"
#include "core/rng.hpp"
#include "game/profile.hpp"
#include "game/skin_rules.hpp"

namespace qv {
namespace {

// Reads a number through double, so 4.9 comes back as 4. A missing key, a value that is not a
// number or a non-finite one gives `def`.
int64_t num_i(const Json& j, const char* key, int64_t def) {
  if (!j.is_object() || !j.contains(key) || !j[key].is_number()) return def;
  const double d = j[key].get<double>();
  if (!std::isfinite(d)) return def;
  // The clamp must come before the cast, since converting a double outside the int64 range is
  // undefined. 9.0e15 lies just below 2^53, so whole numbers within the limits are still exact.
  return static_cast<int64_t>(std::clamp(d, -9.0e15, 9.0e15));
}

std::string seat_name(const Json& join) {
  std::string n = json_str(join, "name", "?");
  if (!join.contains("name") || !join["name"].is_string()) n = "?";
  return ServerMatch::first_chars(n, 14);
}

// Rounds to the nearest multiple of `step`, which must not be zero: 0.4567 with step 0.01 gives
// 0.46.
double round_to(double v, double step) { return std::round(v / step) * step; }

}  // namespace

// One map for the whole process, made on the first call and handed out by reference, so entries
// outlive any single match.
std::map<std::string, double>& ServerMatch::enc_prof() {
  static std::map<std::string, double> p;
  return p;
}

std::map<std::string, double>& ServerMatch::enc_bytes() {
  static std::map<std::string, double> p;
  return p;
}

// ---- making a squad match ------------------------------------------------------

ServerMatch::ServerMatch(int64_t match_id, int64_t seed, std::vector<JoinEntry> joins, const Json& settings) {
  // The order of the steps below matters: the sim must exist before the driver, which works on it,
  // and the driver before the loop that sets the ease of its bots.
  seed_value = seed;
  id_ = match_id;
  battle_ = "squad";
  const Json& set = settings.is_object() ? settings : Json::object();
  _pace(set);
  aoi = _setting(set, "aoi", 36.0);
  wait = _setting(set, "delay", DEFAULT_DELAY);
  bot_ease = std::clamp(_setting(set, "bot_ease", 0.0), 0.0, 1.0);
  // Entries past the last seat get no Player and no squad. Later code relies on this cut, as the
  // squad count is clamped between the number of joins and SQUAD_COUNT.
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
    // A join without a bot level counts as 1 in the average taken below.
    level_sum += std::clamp<int64_t>(num_i(j, "bot_level", 1), 1, Defs::MAX_LEVEL);
  }
  bot_only_ = joins.empty();

  // Drawn whether or not the settings name a map or a mod, so one seed
  // always gives the same mod.
  Rng rng(static_cast<uint64_t>(seed));
  const uint32_t map_draw = rng.randi();
  const double chance = rng.randf();
  // This is the last draw from `rng`, so skipping it when no mod is due shifts no other result.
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
    // With no level in the settings, bots play at the rounded mean of the joins: levels 2, 3 and 5
    // give 3.33, so 3. With no joins either, the level stays 3.
    bot_level = int(std::clamp<double>(std::round(double(level_sum) / double(joins.size())), 1, Defs::MAX_LEVEL));
  }

  // Given `sim_opts`, the sim is built from them alone, and the humans, map, mod, bot level and
  // squad count worked out here are not passed on.
  if (set.contains("sim_opts") && set["sim_opts"].is_object()) {
    sim = std::make_unique<Sim>(seed, 0, Sim::Options::from_json(set["sim_opts"]));
  } else {
    Sim::Options o;
    o.humans = humans;
    o.map = map;
    o.mod = mod;
    o.bot_level = bot_level;
    const int want = int(std::clamp<int64_t>(num_i(set, "squads", Defs::SQUAD_COUNT), 1, Defs::SQUAD_COUNT));
    // There are at least two squads and at least one for each join: a setting of 1 with three
    // joins gives 3, and with no joins gives 2.
    o.squads = std::clamp(want, std::max<int>(2, int(joins.size())), Defs::SQUAD_COUNT);
    sim = std::make_unique<Sim>(seed, -1, std::move(o));
  }
  const double time_left = _setting(set, "time_left", 0.0);
  // Starts the battle part way through. With a match time of 300 and 60 left the clock starts at
  // 240; asking for more than the match time starts it at 0.
  if (time_left > 0.0) sim->time = std::max(0.0, sim->match_time - time_left);

  // The human seats are read back from the sim and not from `joins`, because `sim_opts` may have
  // set them.
  std::vector<int> people;
  for (const auto& [i, h] : sim->humans) people.push_back(i);
  driver_ = std::make_unique<BattleDriver>(*sim, seed, people);
  // The callback holds `this`, so the match must stay at the same address as long as the driver
  // lives.
  driver_->on_event([this](const Sim::Event& e) { events.push_back(e); });
  for (auto& b : driver_->bots()) {
    b.ease = bot_ease;
    // `bot_order_` mirrors the driver's bots. _bot_for and _drop_bot change both together, and the
    // summary counts bots from it.
    bot_order_.push_back(b.idx);
  }

  for (std::size_t i = 0; i < joins.size(); ++i) {
    auto p = std::make_unique<Player>();
    const Json& j = joins[i].join;
    p->key = joins[i].key;
    // Only `send` is moved out; `key` and `join` stay whole, and the skins loop below still reads
    // `join`.
    p->send = std::move(joins[i].send);
    p->idx = int(i);
    p->name = seat_name(j);
    // A friendly match leaves the user blank, which later keeps _stats_for_base from writing a
    // result row.
    p->user = friendly ? std::string() : json_str(j, "user", "");
    // An array is taken as the client's full list, even when empty. Only a join without one gets
    // OLD_MODS.
    if (j.contains("mods") && j["mods"].is_array()) {
      for (const Json& m : j["mods"])
        if (m.is_string()) p->mods.push_back(m.get<std::string>());
    } else {
      for (auto m : Defs::OLD_MODS) p->mods.emplace_back(m);
    }
    _draw_ticket(*p, "match");
    // The raw pointer stays valid when `players` grows, because the vector moves the unique_ptr
    // and not the Player.
    by_key[p->key] = p.get();
    players.push_back(std::move(p));
  }

  // A second generator with its own seed (10 gives 73) picks the bots' skins, so they do not
  // depend on how many draws the map and mod took.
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

  _zero_stats();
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
  // A client that did not list the running mod gets a blank name in its place, though the battle
  // still uses the mod.
  const bool knows_mod = std::find(p.mods.begin(), p.mods.end(), sim->mod) != p.mods.end();
  Json rec{{"match", id_},       {"seed", seed_value}, {"you", p.idx},   {"map", map_key()},
           {"mod", knows_mod ? sim->mod : std::string()}, {"names", names},   {"skins", sk},
           {"humans", humans}};
  _start_tail(rec, p);
  return rec;
}

// ---- sending -----------------------------------------------------------------

void ServerMatch::_send(Player& p, std::span<const uint8_t> msg) {
  if (!_deliver(p, msg)) stats["refused"] += 1;
}

// ---- messages ----------------------------------------------------------------

void ServerMatch::on_message(ConnKey key, std::span<const uint8_t> msg, std::optional<double> at) {
  Player* p = _heard(key, msg);
  if (!p) return;
  switch (msg[0]) {
    case NetProto::C_INPUT:
      // The shortest input has four bytes: type, move x, move y and flags. Shorter ones are
      // dropped.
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
  // Reads a byte as signed: 129 becomes -127, which scales to -1.0, and 127 scales to 1.0.
  auto s8 = [](uint8_t b) { return b > 127 ? int(b) - 256 : int(b); };
  Player::Input in;
  in.move = Vec2(float(s8(msg[1]) / 127.0), float(s8(msg[2]) / 127.0));
  in.turbo = msg[3] & 1;
  in.when = clock_;
  if (msg.size() >= 9) {
    // The client's time is in milliseconds, lowest byte first: DC 05 00 00 is 1500, passed on as
    // 1.5 seconds. Without these bytes the input counts as made now.
    const uint32_t ms = uint32_t(msg[5]) | (uint32_t(msg[6]) << 8) | (uint32_t(msg[7]) << 16) | (uint32_t(msg[8]) << 24);
    in.when = input_when(p, clock_, ms / 1000.0, at.value_or(clock_));
  }
  // An input without the sequence byte reuses the number of the last one applied.
  in.seq = msg.size() >= 5 ? msg[4] : p.in_seq;
  _queue_input(p.inputs, in, [&](const Player::Input& first) { _apply_input(p, first); });
}

void ServerMatch::_apply_input(Player& p, const Player::Input& in) {
  Sim::Squad* s = sim->squad(p.idx);
  // For a dead squad nothing is recorded either, so `in_seq` and `in_when` keep describing the
  // last input that reached the sim.
  if (!s || !s->alive) return;
  sim->set_move(p.idx, in.move, in.turbo);
  p.in_seq = in.seq;
  p.in_when = in.when;
}

void ServerMatch::_apply_due(Player& p, double until) {
  _apply_queue(p.inputs, until, [&](const Player::Input& in) { _apply_input(p, in); });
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
    // Clamped first because casting an out-of-range double to int is undefined.
    sim->choose(p.idx, int(std::clamp(i, -1.0e6, 1.0e6)));
  } else if (what == "reroll") {
    sim->reroll(p.idx);
  } else if (what == "cast") {
    // Casts and powers are refused until the start delay has run out, while choosing and rerolling
    // already work during it.
    if (wait > 0.0 || !number("s", 0.0, sl)) return;
    // The slot ends up as 0 or 1: 0.7 is cut to 0, and 5 is clamped to 1.
    sim->cast(p.idx, int(std::clamp(sl, 0.0, 1.0)));
  } else if (what == "power") {
    if (wait > 0.0 || !number("s", 0.0, sl) || !number("x", 0.0, x) || !number("y", 0.0, y)) return;
    // The clamp keeps both parts within float range and their squares finite before the length is
    // limited.
    sim->use_power(p.idx, Vec2(float(std::clamp(x, -1e6, 1e6)), float(std::clamp(y, -1e6, 1e6))).limit_length(1.0),
                   int(std::clamp(sl, 0.0, 1.0)));
  } else if (what == "emote") {
    _emote(p, a, "squad", p.idx);
  }
}

// ---- silence, leaving, bots -------------------------------------------------------

void ServerMatch::_bot_for(int idx) {
  // A seat has at most one bot, so asking again for a seat that has one changes nothing.
  if (driver_->bot(idx)) return;
  auto& bs = driver_->bots();
  // The bot's seed depends on match seed and seat: seed 10 and seat 2 give 772.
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

bool ServerMatch::_alive(const Player& p) const {
  const Sim::Squad* s = sim->squad(p.idx);
  return s && s->alive;
}

bool ServerMatch::_stood_in(const Player& p) const { return driver_->bot(p.idx) != nullptr; }

void ServerMatch::_hush(Player& p) {
  // The queue is emptied before the squad is halted, or an older input could set it moving again.
  p.inputs.clear();
  if (_alive(p)) sim->set_move(p.idx, Vec2(), false);
}

void ServerMatch::_stand_in(Player& p) {
  if (_alive(p)) _bot_for(p.idx);
}

void ServerMatch::_play_again(Player& p) {
  if (!_alive(p)) return;
  _drop_bot(p.idx);
  // Resets the move so that the bot's last direction does not carry over to the returning player.
  sim->set_move(p.idx, Vec2(), false);
}

void ServerMatch::leave(ConnKey key, bool for_good) {
  Player* p = _leaving(key);
  if (!p) return;
  const bool alive = _alive(*p);
  if (for_good) {
    p->ticket.clear();
    // Quitting counts only while the battle runs and the squad lives. Leaving after a bust is no
    // quit.
    p->quit = !done_ && alive;
  }
  p->inputs.clear();
  if (!done_ && alive) _bot_for(p->idx);
  _abandon_if_empty();
}

void ServerMatch::_rejoined(Player& p) {
  p.inputs.clear();
  if (_alive(p)) _drop_bot(p.idx);
}

// ---- the tick ----------------------------------------------------------------------

void ServerMatch::_waiting() {
  if (wait <= Defs::COUNTDOWN + Defs::START_MARGIN)
    for (auto& b : driver_->bots()) b.pick_first();
}

double ServerMatch::_play(double dt, std::chrono::steady_clock::time_point) {
  // The driver runs the bots, then steps the battle once and hands over its
  // events (into `events`); the bots' time is counted apart.
  const auto b0 = std::chrono::steady_clock::now();
  driver_->think();
  const double bot_us = _us_since(b0);
  driver_->advance();
  advanced_ = true;
  // `over` is read after the advance, so the tick that ends the battle adds no away time.
  if (!sim->over) _count_away(dt);
  return bot_us;
}

// ---- end stats and result rows -------------------------------------------------------

void ServerMatch::_stats_for(Player& p) { _stats_for_base(p, true); }

void ServerMatch::_finish() {
  for (auto& p : players)
    if (!p->told_stats) _stats_for(*p);
}

void ServerMatch::_stats_for_base(Player& p, bool send_it) {
  // Set before the early return below, so _finish passes over this player from now on.
  p.told_stats = true;
  const std::vector<int> order = sim->ranking();
  const auto at = std::find(order.begin(), order.end(), p.idx);
  // Ranks start at 1: in the order 4, 0, 2, seat 2 ranks third. A seat missing from the order
  // comes after all the others.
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
  // At least one second, so the division below cannot be by zero.
  life = std::max(life, 1.0);
  // The away share of the squad's own life: 30 seconds of 120 give 0.25. Someone who quit a match
  // that was then abandoned counts as away throughout.
  double away = abandoned_ && p.quit ? 1.0 : round_to(std::clamp(p.away / life, 0.0, 1.0), 0.01);
  stats_row["away"] = away;
  results.push_back(Json{{"user", p.user}, {"rank", rank}, {"gems", s->gems}, {"stats", stats_row}});
}

// ---- signature and summary ------------------------------------------------------------

std::string ServerMatch::signature() const {
  // Builds the lists of the signature, which looks like [2, 0, 1]|[5, 9, 3]|140|180.00. Runs that
  // differ in results, gems, next id or time to the hundredth get different texts.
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
  std::string map = sim->map.key;
  // Cuts the WIDE ending so both forms of a map report one name. A key made up of nothing but the
  // ending is kept.
  if (map.size() > MapData::WIDE.size() && map.ends_with(MapData::WIDE)) map.resize(map.size() - MapData::WIDE.size());
  int bots_now = int(bot_order_.size());
  Json out{{"match", id_},
           {"humans", players.size()},
           {"bots", bots_now},
           {"map", map},
           {"mod", sim->mod},
           {"game_s", round_to(sim->time, 0.1)}};
  _cost_figures(out, s);
  out["next_id"] = sim->_next_id;
  out["sig"] = signature();
  _traffic(out, s);
  return out;
}

}  // namespace qv
