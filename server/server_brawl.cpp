/*
 * Runs one arena battle on the server, for the gems, last and duo battles. The constructor plans
 * the seats, builds the Brawl simulation from them, then attaches players and gives every other
 * knight a bot. Messages become queued inputs or direct actions; once the wait is over, _play
 * moves the bots and steps the simulation each tick. Events are drained from the simulation after
 * calls that change it, and each player's result is made once, on leaving or at the end. A
 * knight's index is shared by the simulation, the names, the skins and the bots.
 */
#include "server/server_brawl.hpp"

#include <algorithm>
#include <cmath>

#include "core/format.hpp"
#include "core/log.hpp"
#include "core/rng.hpp"
#include "game/profile.hpp"
#include "sim/defs.hpp"

namespace qv {
namespace {

// Rounds before clamping, so 2.5 gives 3 and 0.2 gives 1. The value must not be NaN; level_of
// checks that first.
int level_clamp(double v) { return int(std::clamp(std::round(v), 1.0, double(Defs::MAX_LEVEL))); }

// Rounds to the nearest multiple of step, as 3.14159 with 0.01 gives 3.14; keeps the records sent
// out short.
double round_to(double v, double step) { return std::round(v / step) * step; }

double lerp(double a, double b, double k) { return a + (b - a) * k; }

template <std::size_t N>
bool in_list(const std::array<std::string_view, N>& a, std::string_view s) {
  return std::find(a.begin(), a.end(), s) != a.end();
}

}  // namespace

// ---- static setup rules ----------------------------------------------------------

std::vector<int> ServerBrawl::seat_plan(std::string_view battle, const std::vector<Json>& joins) {
  // Gives each join its seat, by position in joins; -1 means none was left. In last, seats simply
  // follow join order.
  std::vector<int> seat(joins.size(), -1);
  if (battle == "last") {
    for (std::size_t i = 0; i < joins.size() && i < 16; ++i) seat[i] = int(i);
    return seat;
  }
  // Party groups in order of first appearance, then largest first.
  std::vector<std::pair<std::string, std::vector<int>>> groups;
  for (std::size_t i = 0; i < joins.size(); ++i) {
    const Json& j = joins[i];
    // A join without a party gets a key from its own position, so it makes a group of one.
    std::string key = j.is_object() && j.contains("party") && j["party"].is_string() && !j["party"].get<std::string>().empty()
                          ? j["party"].get<std::string>()
                          : "solo" + std::to_string(i);
    auto it = std::find_if(groups.begin(), groups.end(), [&](const auto& g) { return g.first == key; });
    if (it == groups.end()) {
      groups.push_back({key, {}});
      it = groups.end() - 1;
    }
    it->second.push_back(int(i));
  }
  // The largest groups choose while whole sides and pairs are still free. The stable sort keeps
  // equal groups in order of arrival.
  std::stable_sort(groups.begin(), groups.end(), [](const auto& a, const auto& b) { return a.second.size() > b.second.size(); });
  if (battle == "duo") {
    int counter = 0;
    for (const auto& g : groups) {
      // Pairs start on an even seat, so partners are always seats i and i ^ 1, which the landing
      // code relies on. counter stays even through this loop for that reason.
      if (g.second.size() < 2 || counter + 1 >= 16) continue;
      seat[std::size_t(g.second[0])] = counter;
      seat[std::size_t(g.second[1])] = counter + 1;
      counter += 2;
    }
    // Everyone not yet seated fills up in order. A party of three and a single give the party
    // seats 0 and 1, its third member seat 2 and the single seat 3, so those two become partners.
    for (const auto& g : groups)
      for (int m : g.second)
        if (seat[std::size_t(m)] < 0 && counter < 16) seat[std::size_t(m)] = counter++;
    return seat;
  }
  // In gems seats 0 to 2 are one side and 3 to 5 the other.
  std::array<std::vector<int>, 2> free{std::vector<int>{0, 1, 2}, std::vector<int>{3, 4, 5}};
  for (const auto& g : groups) {
    // A group goes to the side with more free seats, side 0 on a tie, and spills over when that
    // fills up. A pair takes 0 and 1, the next two singles 3 and 4, and a third single finds one
    // seat free on each side and takes 2.
    int side = free[0].size() >= free[1].size() ? 0 : 1;
    for (int m : g.second) {
      if (free[std::size_t(side)].empty()) side = 1 - side;
      if (free[std::size_t(side)].empty()) break;
      seat[std::size_t(m)] = free[std::size_t(side)].front();
      free[std::size_t(side)].erase(free[std::size_t(side)].begin());
    }
  }
  return seat;
}

// A missing, non-numeric or non-finite level counts as 1; anything else is rounded and clamped.
int ServerBrawl::level_of(const Json& join, std::string_view fighter) {
  const Json& lv = json_obj(join, "levels");
  if (!lv.is_object()) return 1;
  auto it = lv.find(std::string(fighter));
  if (it == lv.end() || !it->is_number()) return 1;
  const double d = it->get<double>();
  return std::isfinite(d) ? level_clamp(d) : 1;
}

// The wanted hero counts only if it exists and is allowed. Otherwise the first allowed one in
// ORDER is taken, and sayyaf if there is none. A join without an allowed list gets the starters,
// while an empty list allows nothing and so ends at sayyaf.
std::string ServerBrawl::_pick_of(const Json& join) {
  std::vector<std::string> allowed;
  if (join.is_object() && join.contains("allowed") && join["allowed"].is_array()) {
    for (const Json& a : join["allowed"])
      if (a.is_string()) allowed.push_back(a.get<std::string>());
  } else {
    for (auto s : Profile::STARTERS) allowed.emplace_back(s);
  }
  auto ok = [&](std::string_view f) { return std::find(allowed.begin(), allowed.end(), f) != allowed.end(); };
  const std::string hero = json_str(join, "hero", "");
  if (Brawl::KITS.find(hero) && ok(hero)) return hero;
  for (auto f : Brawl::ORDER)
    if (ok(f)) return std::string(f);
  return "sayyaf";
}

// ---- making the battle ---------------------------------------------------------------

ServerBrawl::ServerBrawl(int64_t match_id, int64_t seed, std::vector<JoinEntry> joins, const Json& cfg_in) {
  seed_value = seed;
  id_ = match_id;
  const Json& cfg = cfg_in.is_object() ? cfg_in : Json::object();
  const std::string b = json_str(cfg, "battle", "gems");
  // An unknown battle name is played as gems.
  battle_ = BrawlProto::is_battle(b) ? b : "gems";
  const bool gems = battle_ == "gems";
  // Last and duo share one mode of the simulation; the duo flag in opts tells them apart.
  const std::string mode = gems ? "gems" : "last";
  _pace(cfg);
  aoi = std::max(0.0, _setting(cfg, "aoi", gems ? 0.0 : 40.0));
  const int seats = BrawlProto::seats(battle_);
  // Joins past the seat count are cut from the end, so the earliest keep their place.
  if (joins.size() > std::size_t(seats)) {
    log::f("MATCH", "arena match %d: %d joins cut to %d", match_id, int(joins.size()), seats);
    joins.resize(std::size_t(seats));
  }
  bot_only_ = joins.empty();

  Rng rng{uint64_t(seed)};
  std::vector<Json> js;
  for (const auto& j : joins) js.push_back(j.join);
  const std::vector<int> plan = seat_plan(battle_, js);

  std::vector<std::string_view> maps;
  if (gems) {
    maps.assign(MapData::ARENAS.begin(), MapData::ARENAS.end());
  } else {
    maps.assign(Brawl::LAST_MAPS.begin(), Brawl::LAST_MAPS.end());
  }
  const std::string want_map = json_str(cfg, "map", "");
  // A map is drawn only when the config names none that this mode has. The twist is drawn after it
  // from the same generator, so fixing the map can change which twist a seed gives.
  std::string map = std::find(maps.begin(), maps.end(), want_map) != maps.end()
                        ? want_map
                        : std::string(maps[rng.randi() % maps.size()]);
  std::string twist = cfg.contains("twist") && cfg["twist"].is_string() ? cfg["twist"].get<std::string>()
                                                                          : std::string(Brawl::twist_draw(mode, rng));

  picks.assign(std::size_t(seats), "");
  for (std::size_t i = 0; i < joins.size(); ++i)
    if (plan[i] >= 0) picks[std::size_t(plan[i])] = _pick_of(joins[i].join);
  const int bot_level = level_clamp(_setting(cfg, "bot_level", 3.0));
  // Every seat starts at the bots' level, then each seated player's own level for the picked
  // fighter goes over it.
  std::vector<int> levels(std::size_t(seats), bot_level);
  for (std::size_t i = 0; i < joins.size(); ++i)
    if (plan[i] >= 0) levels[std::size_t(plan[i])] = level_of(joins[i].join, picks[std::size_t(plan[i])]);
  const double knight_level = _setting(cfg, "knight_level", 0.0);
  // Replaces every level, the players' included, so all knights fight on equal terms.
  if (knight_level > 0.0) std::fill(levels.begin(), levels.end(), level_clamp(knight_level));
  opts = Json{{"mode", mode}, {"map", map}, {"duo", battle_ == "duo"}, {"twist", twist}, {"levels", levels}};
  sim = std::make_unique<Brawl>(seed, -1, picks, Brawl::Options::from_json(opts));
  const double time_left = _setting(cfg, "time_left", 0.0);
  // Sets the clock ahead rather than shortening the battle: with a match_time of 180 and 30 s left
  // it starts at 150. More time left than the match has starts it at 0.
  if (time_left > 0.0) sim->time = std::max(0.0, sim->match_time - time_left);

  const std::vector<std::string> names = Defs::match_names(seed, 16, "");
  const std::size_t knights = sim->knights.size();
  raw_names.resize(knights);
  for (std::size_t i = 0; i < knights; ++i) raw_names[i] = i < names.size() ? names[i] : std::string("?");
  skins.assign(knights, Json::object());
  seat_knight_.assign(knights, 0);

  // Maps level 1 to 0 and level 20 to 1. In gems level 3 gives k of about 0.105 and a skill of 0.5
  // + 0.42 * 0.105, about 0.54; a full ease then takes off 35 percent, leaving about 0.35.
  const double k = double(bot_level - 1) / 19.0;
  bot_ease = std::clamp(_setting(cfg, "bot_ease", 0.0), 0.0, 1.0);
  bot_skill = (gems ? lerp(0.5, 0.92, k) : lerp(0.25, 0.9, k)) * (1.0 - 0.35 * bot_ease);

  // Marks which gems sides have a person on them. It has to be complete before the bots are made,
  // because it decides their skill.
  std::vector<uint8_t> team_held(2, 0);
  for (std::size_t i = 0; i < joins.size(); ++i) {
    if (plan[i] < 0 || std::size_t(plan[i]) >= knights) continue;
    auto p = std::make_unique<Player>();
    const Json& j = joins[i].join;
    p->key = joins[i].key;
    p->send = std::move(joins[i].send);
    p->idx = p->hero = plan[i];
    p->name = j.contains("name") && j["name"].is_string() ? first_chars(j["name"].get<std::string>(), 14)
                                                          : std::string("?");
    // A friendly match keeps no user, and _result_for stores no result for a player without one.
    p->user = friendly ? std::string() : json_str(j, "user", "");
    _draw_ticket(*p, "arena match");
    Brawl::Hero& h = *sim->knights[std::size_t(p->idx)];
    h.is_bot = false;
    h.name = p->name;
    raw_names[std::size_t(p->idx)] = p->name;
    if (j.contains("skins") && j["skins"].is_object()) skins[std::size_t(p->idx)] = j["skins"];
    if (gems && h.team >= 0 && h.team < 2) team_held[std::size_t(h.team)] = 1;
    seat_knight_[std::size_t(p->idx)] = 1;
    if (!gems) {
      const std::string oath = json_str(j, "oath", "");
      // A known oath becomes the knight's only offer and is sworn at once, before the first tick.
      // Any other value is ignored.
      if (in_list(Brawl::OATHS, oath)) {
        h.offers = {oath};
        sim->swear(p->idx, oath);
      }
    }
    // by_key borrows the player that players owns. The address stays the same when the vector
    // grows, since only the unique_ptr moves.
    by_key[p->key] = p.get();
    players.push_back(std::move(p));
  }

  for (std::size_t i = 0; i < knights; ++i) {
    if (seat_knight_[i]) continue;
    const Brawl::Hero& h = *sim->knights[i];
    // Bots fighting beside a person in gems play at ALLY_SKILL; all others use the skill worked
    // out from level and ease.
    const double skill = gems && h.team >= 0 && h.team < 2 && team_held[std::size_t(h.team)] ? ALLY_SKILL : bot_skill;
    _bot_for(int(i), BrawlBot::seat_seed(seed, int(i)), skill);
  }

  if (!gems) {
    std::vector<Vec2> taken;
    // The bots' landing spots are settled now so that the start record can carry them. In duo a
    // bot whose partner is a person is left out, as it will land beside that partner once they
    // have chosen.
    for (std::size_t i = 0; i < knights; ++i) {
      if (seat_knight_[i]) continue;
      if (sim->duo && (i ^ 1) < knights && seat_knight_[i ^ 1]) continue;
      const Vec2 p = sim->landing_spot(taken);
      taken.push_back(p);
      bot_lands[int(i)] = p;
    }
    // In a pair of two bots the odd one gives up its own spot for one near its partner.
    if (sim->duo)
      for (std::size_t i = 1; i < knights; i += 2)
        if (bot_lands.count(int(i)) && bot_lands.count(int(i - 1))) bot_lands[int(i)] = sim->landing_near(bot_lands[int(i - 1)]);
  }

  // Without a delay in the config the wait covers the intro, then the countdown in gems or the
  // choice of landing in the others, plus a margin.
  wait = _setting(cfg, "delay", gems ? BrawlProto::INTRO_GEMS + BrawlProto::COUNT + Defs::START_MARGIN
                                   : BrawlProto::INTRO_LAST + BrawlProto::LAND_PICK + Defs::START_MARGIN);
  _zero_stats({"junk"});
  out_ = ByteWriter(4096);
  // Events raised while setting up, such as by an oath, are pulled out of the simulation and
  // thrown away, so the first tick starts with an empty list.
  _take_events();
  events.clear();
}

ServerBrawl::~ServerBrawl() = default;


// Tells whether a person was seated here at the start. leave() does not clear the mark, so
// somebody who left still shows as human on the final board.
bool ServerBrawl::_seat_of_knight(int idx) const {
  return idx >= 0 && std::size_t(idx) < seat_knight_.size() && seat_knight_[std::size_t(idx)];
}

// ---- the start record ------------------------------------------------------------------

Json ServerBrawl::start_record(const Player& p) const {
  // Spots are listed only until the landing is done; a record made later carries an empty list.
  Json lands = Json::array();
  if (!landed)
    for (const auto& [i, pt] : bot_lands) lands.push_back(Json::array({i, round_to(pt.x, 0.01), round_to(pt.y, 0.01)}));
  Json humans = Json::array();
  for (const auto& q : players) humans.push_back(q->hero);
  Json rec{{"lands", lands},
              {"battle", battle_},
              {"bv", BrawlProto::VERSION},
              {"match", id_},
              {"seed", seed_value},
              {"you", p.hero},
              {"picks", picks},
              {"opts", opts},
              {"names", raw_names},
              {"skins", skins},
              {"humans", humans}};
  _start_tail(rec, p);
  return rec;
}

// ---- sending and counting ---------------------------------------------------------------

void ServerBrawl::_take_events() {
  // Empties the simulation's list as well, so no event is passed on twice.
  for (auto& e : sim->events) events.push_back(std::move(e));
  sim->events.clear();
}

// ---- messages -------------------------------------------------------------------------------

void ServerBrawl::on_message(ConnKey key, std::span<const uint8_t> msg, std::optional<double> at) {
  Player* seat = _heard(key, msg);
  if (!seat) return;
  Player& p = *seat;
  bool junk = false;
  switch (msg[0]) {
    case NetProto::C_INPUT:
      // The size must match exactly; a shorter or longer input is counted as junk and never
      // parsed.
      if (msg.size() == BrawlProto::INPUT_SIZE) {
        _input(p, msg, at);
      } else {
        junk = true;
      }
      break;
    case NetProto::C_ACTION: {
      const Json a = NetProto::json_of(msg);
      if (!a.is_object() || !a.contains("a") || !a["a"].is_string()) {
        junk = true;
      } else {
        _action(p, a);
      }
      break;
    }
    case NetProto::C_LEAVE:
      leave(key, true);
      break;
    default:
      junk = true;
      break;
  }
  if (junk) {
    ++p.junk;
    stats["junk"] += 1;
  }
}

// Does not touch the simulation itself: the input gets a time and goes into the player's queue, to
// be applied when due.
void ServerBrawl::_input(Player& p, std::span<const uint8_t> msg, std::optional<double> at) {
  BrawlProto::Input in;
  if (!BrawlProto::read_input(msg, in)) return;
  Player::In e;
  e.move = in.move;
  e.aim = in.aim;
  e.presses = in.presses;
  e.seq = in.seq;
  // An arrival time that is missing, or at -1e8 or below, is replaced by the match's own clock.
  const double arrived = at && *at > -1e8 ? *at : clock_;
  e.when = input_when(p, clock_, in.clock_ms / 1000.0, arrived);
  _queue_input(p.queue, e, [&](const Player::In& first) { _apply_input(p, first); });
}

void ServerBrawl::_apply_due(Player& p, double until) {
  _apply_queue(p.queue, until, [&](const Player::In& in) { _apply_input(p, in); });
}

// The sequence number and time are recorded before the early return, so they move on even while
// the battle is waiting, is over or the player is cut off.
void ServerBrawl::_apply_input(Player& p, const Player::In& in) {
  p.in_seq = in.seq;
  p.in_when = in.when;
  if (done_ || wait > 0.0 || !p.connected) return;
  const int k = p.hero;
  sim->set_move(k, in.move);
  if (in.presses) {
    int tried = 0, ok = 0;
    // Tries one press if its bit is set and counts whether the simulation took it. The presses run
    // in the fixed order below: with roll and fire in one input, the roll comes first. If one of
    // the two fails, refused goes up by 1.
    auto press = [&](int bit, auto&& f) {
      if (!(in.presses & bit)) return;
      ++tried;
      if (f()) ++ok;
    };
    press(BrawlProto::P_ROLL, [&] { return sim->roll(k, in.aim); });
    press(BrawlProto::P_KIT, [&] { return sim->use_kit(k); });
    press(BrawlProto::P_TOOL, [&] { return sim->use_tool(k, in.aim); });
    press(BrawlProto::P_FIRE, [&] { return sim->fire(k, in.aim); });
    press(BrawlProto::P_SUPER, [&] { return sim->use_super(k, in.aim); });
    stats["refused"] += double(tried - ok);
  }
  _take_events();
}

void ServerBrawl::_action(Player& p, const Json& a) {
  const std::string what = a["a"].get<std::string>();
  const bool last = battle_ != "gems";
  auto junk = [&] {
    ++p.junk;
    stats["junk"] += 1;
  };
  if (what == "emote") {
    _emote(p, a, "hero", p.hero);
  } else if (what == "land") {
    // A badly formed request, one after the landing or one in gems is junk. A well-formed spot
    // that cannot be landed on is merely refused and leaves the player's junk count alone.
    if (!last || landed || !a.contains("x") || !a.contains("y") || !a["x"].is_number() || !a["y"].is_number()) return junk();
    const double x = a["x"].get<double>(), y = a["y"].get<double>();
    const Vec2 pt{float(x), float(y)};
    // can_land is asked last, so it never sees a point that is not finite or is far outside.
    if (!std::isfinite(x) || !std::isfinite(y) || std::abs(x) > 1e6 || std::abs(y) > 1e6 || !sim->can_land(pt)) {
      stats["refused"] += 1;
      return;
    }
    p.land = pt;
    // Set anew with each request, so choosing another spot without the flag takes the ready mark
    // back.
    p.ready = a.contains("ready") && a["ready"].is_boolean() && a["ready"].get<bool>();
    // Only ever shortens the wait; if less than READY_WAIT is left it stays as it is.
    if (_all_ready() && wait > READY_WAIT) wait = READY_WAIT;
  } else if (what == "watch") {
    if (!last || !a.contains("i") || !a["i"].is_number()) return junk();
    const double i = a["i"].get<double>();
    // The range is checked while the value is still a double, so the cast to int below cannot
    // overflow.
    if (!std::isfinite(i) || i < 0 || i >= double(sim->knights.size())) return junk();
    p.watch = int(i);
  } else {
    junk();
  }
}

bool ServerBrawl::_all_ready() const {
  // A player who is cut off does not hold up the others.
  return std::all_of(players.begin(), players.end(), [](const auto& q) { return q->ready || !q->connected; });
}

// ---- the landing -----------------------------------------------------------------------------

void ServerBrawl::_commit_landing() {
  // Finds each knight a spot in order of preference: the player's own choice, a place near a
  // partner whose spot is known, the spot planned for a bot, and last a fresh one. Then it lands
  // them all and sends out a single landing event.
  landed = true;
  const std::size_t n = sim->knights.size();
  std::vector<std::optional<Vec2>> at(n);
  std::vector<Vec2> taken;
  // A land.x that is not finite means the player has chosen nothing.
  for (const auto& p : players)
    if (std::isfinite(p->land.x) && std::size_t(p->hero) < n) {
      at[std::size_t(p->hero)] = p->land;
      taken.push_back(p->land);
    }
  // All planned spots are listed before any fresh one is drawn, so landing_spot is told about
  // every one of them.
  for (const auto& [i, pt] : bot_lands) taken.push_back(pt);
  for (std::size_t i = 0; i < n; ++i) {
    if (at[i]) continue;
    // Flipping the lowest bit gives the partner: 4 and 5 belong together. If neither chose, 4 gets
    // a fresh spot and 5 then lands near it.
    const std::size_t mate = i ^ 1;
    // Two bots already had their spots placed side by side in the constructor, so both keep their
    // plans.
    const bool both_bot_lands = bot_lands.count(int(i)) && mate < n && bot_lands.count(int(mate));
    if (sim->duo && mate < n && at[mate] && !both_bot_lands) {
      at[i] = sim->landing_near(*at[mate]);
    } else if (auto it = bot_lands.find(int(i)); it != bot_lands.end()) {
      at[i] = it->second;
    } else {
      at[i] = sim->landing_spot(taken);
      taken.push_back(*at[i]);
    }
  }
  Json rows = Json::array();
  for (std::size_t i = 0; i < n; ++i) {
    // Bots come down up to BOT_LATE later than people. The delay comes from the simulation's own
    // generator, so the order of this loop is part of what a seed reproduces.
    const double late = bot_of.count(int(i)) ? sim->rng.randf() * BOT_LATE : 0.0;
    sim->land(int(i), *at[i], late);
    const Brawl::Hero& h = *sim->knights[i];
    // The rows carry the position the knight really has after landing, which need not be the one
    // asked for.
    const Vec2 pos = h.unit ? h.unit->pos : *at[i];
    rows.push_back(Json::array({int(i), NetProto::point_json(pos), round_to(h.falling, 0.01)}));
  }
  _take_events();
  BattleEvent e("landing");
  e.set("at", BattleEvent::Value(rows));
  events.push_back(std::move(e));
}

// ---- bots, silence, leaving ----------------------------------------------------------------------

void ServerBrawl::_bot_for(int idx, uint64_t seed, double skill) {
  // Calling this for a knight that has a bot changes nothing: the first bot stays, with its seed
  // and skill.
  if (bot_of.count(idx)) return;
  bot_of[idx] = std::make_unique<BrawlBot>(*sim, idx, seed, skill);
  // The order of joining is kept apart from the map, so that bots act in a defined order.
  bot_order_.push_back(idx);
  if (Brawl::Hero* h = sim->hero(idx)) h->is_bot = true;
}

void ServerBrawl::_drop_bot(int idx) {
  bot_of.erase(idx);
  std::erase(bot_order_, idx);
  if (Brawl::Hero* h = sim->hero(idx)) {
    h->is_bot = false;
    // Without this the knight would keep walking in the direction the bot last set.
    sim->set_move(idx, Vec2());
  }
}

// Drops the inputs not yet applied and stops the knight where it stands.
void ServerBrawl::_hush(Player& p) {
  p.queue.clear();
  sim->set_move(p.hero, Vec2());
}

// The seed comes from the match's seed and the knight, through a different rule than for the bots
// seated at the start.
void ServerBrawl::_stand_in(Player& p) { _bot_for(p.hero, BrawlBot::stand_in_seed(seed_value, p.hero), ALLY_SKILL); }

void ServerBrawl::_play_again(Player& p) { _drop_bot(p.hero); }

// With for_good the ticket is cleared and the outcome settled; without it the ticket is kept and a
// bot just takes over the knight. The simulation has to give the knight up before its result is
// made.
void ServerBrawl::leave(ConnKey key, bool for_good) {
  Player* seat = _leaving(key);
  if (!seat) return;
  Player& p = *seat;
  Brawl::Hero& h = *sim->knights[std::size_t(p.hero)];
  if (for_good) {
    p.ticket.clear();
    if (!done_) {
      // Leaving for good counts as quitting in gems, or while the knight still lives. A knight
      // already out has finished its battle, so only the time of leaving is noted, for the seconds
      // in its result.
      if (battle_ == "gems" || h.alive) {
        p.quit = true;
      } else {
        p.left_t = sim->time;
      }
    }
  }
  p.queue.clear();
  if (for_good && !done_ && battle_ != "gems") {
    sim->give_up(p.hero);
    _take_events();
    // The result is made now only if the knight has its final place; otherwise it waits for
    // _finish.
    if (h.place > 0) _result_for(p);
  }
  if (!done_) _bot_for(p.hero, BrawlBot::stand_in_seed(seed_value, p.hero), ALLY_SKILL);
  _abandon_if_empty();
}

// Inputs from before the break are thrown away, then the knight is taken back from its bot.
void ServerBrawl::_rejoined(Player& p) {
  p.queue.clear();
  _drop_bot(p.hero);
}

// ---- the tick -------------------------------------------------------------------------------

void ServerBrawl::_waiting() {
  // The end of the wait commits the landing once; gems has no landing.
  if (wait <= 0.0 && battle_ != "gems" && !landed) _commit_landing();
}

double ServerBrawl::_play(double dt, std::chrono::steady_clock::time_point t0) {
  const bool gems = battle_ == "gems";
  // The loop runs over a copy of the order, so bots added or dropped meanwhile cannot upset it; a
  // dropped one is skipped by the lookup.
  bot_turn_.assign(bot_order_.begin(), bot_order_.end());
  for (int idx : bot_turn_) {
    auto it = bot_of.find(idx);
    if (it == bot_of.end()) continue;
    if (gems) {
      it->second->update(dt);
    } else if ((bot_ticks + idx) % 2 == 0) {
      it->second->update(2.0 * dt);
    }
  }
  ++bot_ticks;
  // Counted from the tick's start: the silence and input steps go with the bots.
  const double bot_us = _us_since(t0);
  sim->step(dt);
  if (!sim->over) _count_away(dt);
  _take_events();
  // A battle that runs past HARD_END is ended by force with no winner. The forced flag keeps that
  // apart from a normal end in the records.
  if (!sim->over && sim->time > HARD_END) {
    forced = true;
    sim->over = true;
    sim->winner = -1;
  }
  return bot_us;
}

Json ServerBrawl::_over_record() const {
  Json board = Json::array();
  // Rows follow the ranking, best first, so the knight's own index goes along as hero.
  for (int i : sim->ranking()) {
    const Brawl::Hero& h = *sim->knights[std::size_t(i)];
    board.push_back(Json{{"hero", i},
                         {"name", std::size_t(i) < raw_names.size() ? raw_names[std::size_t(i)] : std::string()},
                         {"def", h.def_id},
                         {"team", h.team},
                         {"kos", h.kos},
                         {"deaths", h.deaths},
                         {"dealt", int64_t(std::round(h.dealt))},
                         {"healed", int64_t(std::round(h.healed))},
                         {"taken", h.taken},
                         {"place", h.place},
                         {"human", _seat_of_knight(i)}});
  }
  const bool gems = battle_ == "gems";
  return Json{{"battle", battle_},
              {"winner", forced ? -1 : sim->winner},
              {"gems", gems ? Json::array({sim->team_gems(0), sim->team_gems(1)}) : Json::array({0, 0})},
              {"board", board},
              {"seconds", int64_t(std::max(0.0, sim->time))}};
}

// ---- results -----------------------------------------------------------------------------------

void ServerBrawl::_finish() {
  for (auto& p : players) _result_for(*p);
}

void ServerBrawl::_result_for(Player& p) {
  // A player who left may have had the result already, so the call from _finish must not make a
  // second one.
  if (p.told_stats) return;
  p.told_stats = true;
  const Brawl::Hero& h = *sim->knights[std::size_t(p.hero)];
  const bool gems = battle_ == "gems";
  std::string outcome;
  int rank = 0;
  if (gems) {
    if (sim->over) {
      // A finished battle is judged by its winner, even for somebody who quit. Before the end a
      // quitter loses, and anyone else is judged by the gems both sides hold now.
      outcome = sim->winner == -1 ? "draw" : sim->winner == h.team ? "win" : "loss";
    } else if (p.quit) {
      outcome = "loss";
    } else {
      const int mine = sim->team_gems(h.team), theirs = sim->team_gems(1 - h.team);
      outcome = mine == theirs ? "draw" : mine > theirs ? "win" : "loss";
    }
    rank = outcome == "win" ? 1 : outcome == "draw" ? 2 : 3;
  } else {
    // A knight with no place yet is first if the battle ended normally, since it outlasted the
    // rest. In a battle cut short it shares the rank of the sides still standing: with 3 left,
    // rank 3.
    rank = h.place > 0 ? h.place : (sim->over && !forced) ? 1 : sim->sides_left();
    outcome = rank == 1 ? "win" : "out";
  }
  const std::vector<int> order = sim->ranking();
  // Somebody who left after being knocked out gets the time up to leaving, not the whole battle's.
  const double secs = p.left_t >= 0.0 && !gems ? p.left_t : sim->time;
  Json st{{"battle", battle_},
          {"outcome", outcome},
          {"rank", rank},
          {"kos", h.kos},
          {"deaths", h.deaths},
          {"dealt", int64_t(std::round(h.dealt))},
          {"healed", int64_t(std::round(h.healed))},
          {"taken", h.taken},
          {"gems", h.gems},
          {"best", !order.empty() && order.front() == p.hero},
          {"seconds", int64_t(std::max(0.0, secs))},
          {"fighter", h.def_id},
          {"twist", sim->twist},
          {"ground", sim->map.key}};
  if (gems) {
    st["side_gems"] = sim->team_gems(h.team);
    st["foe_gems"] = sim->team_gems(1 - h.team);
  }
  _send(p, NetProto::json_msg(NetProto::S_STATS, st));
  // Players without an account still got their figures above, but nothing is stored for them.
  if (p.user.empty()) return;
  // The share of the battle spent away: 30 s out of 120 gives 0.25. The divisor is at least 1, so
  // a battle that hardly began cannot divide by zero.
  double away = round_to(std::clamp(p.away / std::max(sim->time, 1.0), 0.0, 1.0), 0.01);
  // Quitting last or duo, or a match everybody abandoned, counts as away throughout. A gems
  // quitter keeps the measured share.
  if ((p.quit && !gems) || abandoned_) away = 1.0;
  st["away"] = away;
  results.push_back(Json{{"user", p.user}, {"rank", rank}, {"gems", h.taken}, {"stats", st}, {"mode", battle_}});
}

// ---- signature and summary ---------------------------------------------------------------------

std::string ServerBrawl::signature() const {
  // Joins ranking, winner, both sides' gems, the simulation's id counter and the time into one
  // line, such as "[2, 0, 1]|0|[10, 4]|57|120.00". Two runs of the same battle can be compared by
  // it, so changing the format breaks comparison with older lines.
  std::string r = "[";
  const std::vector<int> order = sim->ranking();
  for (std::size_t i = 0; i < order.size(); ++i) r += (i ? ", " : "") + std::to_string(order[i]);
  r += "]";
  return r + "|" + std::to_string(forced ? -1 : sim->winner) + "|[" + std::to_string(sim->team_gems(0)) + ", " +
         std::to_string(sim->team_gems(1)) + "]|" + std::to_string(sim->_next_id) + "|" + qv::format("%.2f", sim->time);
}

Json ServerBrawl::summary() const {
  // Kept above zero even for a battle that has not begun.
  const double s = std::max(0.001, sim->time);
  auto st = [&](const char* k) {
    // A counter that was never set reads as 0, and looking it up does not add it to the map.
    auto it = stats.find(k);
    return it == stats.end() ? 0.0 : it->second;
  };
  Json out{{"match", id_},
           {"battle", battle_},
           {"humans", players.size()},
           {"bots", bot_order_.size()},
           {"map", sim->map.key},
           {"twist", sim->twist},
           {"game_s", round_to(sim->time, 0.1)}};
  _cost_figures(out, s);
  out["junk"] = int64_t(st("junk"));
  out["refused"] = int64_t(st("refused"));
  out["sig"] = signature();
  _traffic(out, s);
  return out;
}

}  // namespace qv
