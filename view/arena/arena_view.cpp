// The arena screen's set-up, queries, player actions, the offline start with
// its bots, the frame with its phases, the landing and the camera. The
// search and the online start are in arena_online.cpp, the world's visuals in
// arena_world.cpp.
#include "view/arena/arena_view.hpp"

#include <algorithm>
#include <cmath>

#include "core/log.hpp"
#include "game/analytics.hpp"
#include "game/arena_rank.hpp"
#include "game/profile.hpp"
#include "game/social.hpp"
#include "net/net_brawl.hpp"
#include "net/net_client.hpp"
#include "platform/scene/mesh.hpp"
#include "sim/brawl_bot.hpp"
#include "sim/defs.hpp"
#include "text/text.hpp"
#include "ui/settings.hpp"
#include "view/arena/arena_hud.hpp"
#include "view/art/art.hpp"
#include "view/art/fx.hpp"
#include "view/art/sparks.hpp"
#include "view/art/unit_view.hpp"
#include "view/world/map_view.hpp"

namespace qv {
using namespace prim;

namespace {

// Runs the arena screen as a set of phases named in the string phase: setup leads to the pick or
// straight to a battle, begin enters the intro, and from there the screen goes through the
// countdown or the landing into play. frame advances the clocks, hands the time to the method of
// the current phase, and then updates the sky, the effects and the heads-up layer. The queries and
// actions go through brawl, which offline points at the battle begin creates, while online() makes
// the same phases follow the server's clock. The cine_ values override the usual camera while they
// are zero or more, and _reset_battle must run before a new battle is built.
int64_t fresh_seed(Rng& r) { return int64_t(r.randi()) * 65536 + int64_t(r.randi_range(0, 65535)); }

double smooth(double k) {
  k = std::clamp(k, 0.0, 1.0);
  return k * k * (3.0 - 2.0 * k);
}

bool among_oaths(std::string_view id) {
  return std::find(Brawl::OATHS.begin(), Brawl::OATHS.end(), id) != Brawl::OATHS.end();
}

}  // namespace

Color ArenaView::tool_col(std::string_view tool) {
  for (const auto& t : TOOL_LOOK)
    if (t.id == tool) return t.col;
  return Color::white();
}

ArenaView::ArenaView() { name = "ArenaView"; }
ArenaView::~ArenaView() {
  // The time scale belongs to the whole scene tree, so a slowed final blow would outlive the
  // screen. exiting_tree sets _blow_t negative, which makes this a no-op after an ordinary exit.
  if (_blow_t >= 0.0) SceneTree::set_time_scale(1.0);
}

std::shared_ptr<Node> ArenaView::make(const Json& args) {
  auto av = std::make_shared<ArenaView>();
  av->hero_id = json_str(args, "hero");
  const std::string m = json_str(args, "mode");
  // An unknown mode is ignored: the view keeps its default mode, and chosen isn't set.
  if (m == "gems" || m == "last" || m == "duo") {
    av->mode = m;
    av->chosen = true;
  }
  return av;
}

void ArenaView::_log(std::string_view what, const Json& props) const {
  if (analytics)
    analytics(what, props);
  else
    Analytics::log_event(what, props);
}

// ---- entering the tree -----------------------------------------------------------

void ArenaView::setup() {
  // frame calls this too when the screen hasn't been set up yet, so a second call must change
  // nothing.
  if (set_up) return;
  set_up = true;
  // Feedback and heads-up objects given beforehand are kept; the stock ones fill the gaps.
  if (!feedback) feedback = std::make_shared<ServiceFeedback>();
  if (!ahud) ahud = std::make_shared<ArenaHud>();
  // A given look_seed makes the view's random looks repeatable. The battle draws from its own
  // seed, chosen in begin.
  _rng.seed(uint64_t(look_seed ? *look_seed : fresh_seed(Rng::unseeded())));

  // 1. The save, detail, music.
  if (!Profile::data.is_object() || !Profile::data.contains("v")) Profile::load_data();
  UnitView::fancy = Settings::quality() >= 1;
  music_track = Settings::track("battle");
  feedback->music(music_track);
  feedback->music_pitch(1.0f);
  player = 1;

  // 2. The world of the ground asked for, sparks and particles.
  map_view = std::make_shared<MapView>();
  add_child(map_view);
  map_view->build(MapData::build(1, arena.empty() ? std::string("arena") : arena));
  sparks = std::make_shared<Sparks>();
  add_child(sparks);
  fx = std::make_shared<Fx>();
  add_child(fx);

  // 3. The camera.
  cam = std::make_shared<Camera3D>("cam");
  cam->fov = 30.0f;
  cam->near = 1.0f;
  cam->far = 200.0f;
  cam->current = true;
  add_child(cam);
  cam_target = {0.0f, 0.6f, 1.0f};
  cam_dist = 52.0f;
  _place_camera();

  // 4. The aim preview, hidden until used.
  auto aim_mat = _fx_mat(Color(1, 1, 1, 0.5f));
  // Seen from both sides, without a depth test and with a raised priority, the preview shows over
  // the ground and figures. The lanes, ring and fan share this one material, so a change of colour
  // reaches them all.
  aim_mat->both_faces = true;
  aim_mat->depth_test = false;
  aim_mat->render_priority = 10;
  for (int i = 0; i < 7; ++i) {
    auto lane = std::make_shared<MeshInstance>(box({1.0f, 0.04f, 1.0f}), "aim_lane");
    lane->material_override = aim_mat;
    lane->cast_shadow = false;
    lane->visible = false;
    add_child(lane);
    _aim_lanes.push_back(lane);
  }
  _aim_ring = std::make_shared<MeshInstance>(cylinder(1.0f, 1.0f, 0.04f, 40), "aim_ring");
  _aim_fan = std::make_shared<MeshInstance>(cylinder(1.0f, 1.0f, 0.04f, 24), "aim_fan");
  for (auto* m : {_aim_ring.get(), _aim_fan.get()}) {
    m->material_override = aim_mat;
    m->cast_shadow = false;
    m->visible = false;
  }
  add_child(_aim_ring);
  add_child(_aim_fan);

  // 5. The heads-up layer over a full-screen veil (hidden, taking no touches).
  ahud->attach(this);
  _veil_layer = std::make_shared<Layer2D>(9, "veil");
  _veil_layer->visible = false;
  add_child(_veil_layer);
  layer = std::make_shared<Layer2D>(10, "hud");
  // The layer's callbacks hold the heads-up object weakly, so they don't keep it alive and simply
  // do nothing once it is gone.
  std::weak_ptr<ArenaHudApi> weak = ahud;
  layer->on_draw = [this, weak](Canvas& c) {
    if (auto h = weak.lock()) h->draw(c, content);
  };
  // The layer reads raw fingers and keys itself (the shell hands them over);
  // a press routed by the tree as well would act twice.
  layer->takes_presses = false;
  layer->pressed.connect([weak](Vec2 at) {
    if (auto h = weak.lock()) h->press(at);
  });
  add_child(layer);

  // 6. A battle the shell found, a hero given, or the pick.
  if (net && net->brawl) {
    begin_net();
  } else if (!hero_id.empty()) {
    start(hero_id);
  } else {
    phase = "pick";
    phase_t = 0.0;
  }
}

// ---- queries ------------------------------------------------------------------------

Brawl::Hero* ArenaView::my_hero() const { return brawl ? brawl->hero(player) : nullptr; }

Color ArenaView::team_col(int team) const {
  if (team == my_team) return BLUE;
  // Flipping the lowest bit pairs the sides 0 with 1, 2 with 3 and so on: for my_team 2, team 3
  // gets the partner's colour. Team numbers of LAST and above stay out of the pairing.
  if (brawl && brawl->duo && team >= 0 && team < Brawl::LAST && (team ^ 1) == my_team) return MATE;
  return RED;
}

// Decides whose sight the screen uses. In the last-knight modes, once the player has fallen, it
// passes to the living knight being watched; otherwise it stays with the player's team.
int ArenaView::eye_team() const {
  if (brawl && brawl->last_mode()) {
    const Brawl::Hero* me = my_hero();
    const Brawl::Hero* w = watched();
    if (me && !me->alive && w && w->alive && w->is_knight()) return w->team;
  }
  return my_team;
}

// A twist asked for wins, "none" turns twists off, and an empty ask draws one under the current
// rules.
std::string ArenaView::twist_now() {
  if (twist_ask == "none") return "";
  if (!twist_ask.empty()) return twist_ask;
  Rng r(uint64_t(fresh_seed(_rng)));
  return std::string(Brawl::twist_draw(rules_mode(), r));
}

// Fills every slot with the bots' level, then puts the player's own level in slot me. A negative n
// gives an empty list, and an index outside the list changes nothing.
std::vector<double> ArenaView::knight_levels(int me, const std::string& fighter, int n) {
  const double lvl = double(Profile::bot_level());
  std::vector<double> out(size_t(std::max(0, n)), lvl);
  if (me >= 0 && me < n) out[size_t(me)] = double(my_level(fighter));
  return out;
}

int ArenaView::my_level(const std::string& fighter) {
  const Json& rec = json_obj(json_obj(Profile::data, "fighters"), fighter);
  // Clamped while still 64 bits wide, so a huge number in the save can't wrap when narrowed to
  // int. A fighter without a record counts as level 1.
  return int(std::clamp<int64_t>(json_int(rec, "level", 1), 1, Defs::MAX_LEVEL));
}

std::string ArenaView::relic_name(std::string_view relic) {
  if (relic == "armor") return std::string(T::t("ar_r_armor"));
  return std::string(T::t("tr_b_" + std::string(relic)));
}

// Measures from the camera's target, not from the player's knight, so sounds follow what is on
// screen. The ground point's y is compared with world z, and both sides are squared to spare a
// root.
bool ArenaView::_near(Vec2 at, double d) const {
  const double dx = double(at.x) - cam_target.x, dy = double(at.y) - cam_target.z;
  return dx * dx + dy * dy < d * d;
}

bool ArenaView::_in_my_sight(Vec2 at) const {
  const Brawl::Hero* me = my_hero();
  if (!me || !me->alive || !cam) return false;
  bool behind = false;
  // Points behind the camera can still project inside the frame, so the behind flag has to be
  // tested along with the edges.
  const Vec2 s = cam->project(MapView::v3(at, 1.0f), &behind);
  return !behind && s.x >= 0 && s.y >= 0 && s.x <= cam->viewport_size.x && s.y <= cam->viewport_size.y;
}

double ArenaView::_high() const {
  const double half = brawl ? brawl->map.half : 45.0;
  // Maps with a half-size up to 45 use 74; larger ones grow in step, so a half-size of 60 gives
  // about 98.7.
  return 74.0 * std::max(1.0, half / 45.0);
}

double ArenaView::_match_dist() const { return large() ? LARGE_DIST : DIST; }

// _commit_landing enters play with go_age at -1, and a negative go_age during play is what marks
// the knights as still coming down.
bool ArenaView::diving() const {
  return brawl && brawl->mode == "last" && phase == "play" && go_age < 0.0 && !brawl->over;
}

bool ArenaView::celebrating() const {
  if (phase != "over" || _win < 0 || _win_t >= WIN_SHOW) return false;
  // In a duo the whole winning side celebrates, a partner who fell included.
  return brawl && brawl->duo ? ours(_win) : _win == player;
}

Brawl::Hero* ArenaView::watched() const {
  if (!brawl || _watch < 0) return nullptr;
  return brawl->hero(_watch);
}

// ---- player actions ---------------------------------------------------------------

bool ArenaView::_can_act() const { return phase == "play" && brawl && !demo && !brawl->over; }

void ArenaView::_refuse(std::string_view what) {
  ahud->refused(what);
  feedback->play("tick", -8.0f, 0.12);
}

void ArenaView::strike(Vec2 aim) {
  if (!_can_act()) return;
  if (!brawl->fire(player, aim)) {
    _refuse("attack");
    return;
  }
  // The last aim is kept when the new one is almost zero, which also avoids dividing by zero.
  if (aim.length() > 0.05f) _aim_dir = aim / aim.length();
  // Online, the swing is drawn at once instead of when the battle's event arrives. _own_strike
  // notes it down so that _own_echo can recognise that event later.
  if (online()) {
    feedback->play("whoosh", -7.0f, 0.06);
    _own_strike();
  }
}

void ArenaView::great(Vec2 aim) {
  if (!_can_act()) return;
  if (!brawl->use_super(player, aim)) _refuse("super");
}

void ArenaView::kit() {
  if (!_can_act()) return;
  if (!brawl->use_kit(player)) _refuse("kit");
}

void ArenaView::tumble() {
  if (!_can_act()) return;
  if (!brawl->roll(player, ahud->move_dir())) _refuse("roll");
}

void ArenaView::use_tool() {
  if (!_can_act()) return;
  if (!brawl->use_tool(player, {})) _refuse("tool");
}

void ArenaView::say_word(const std::string& word) {
  // Without a battle my_hero returns null, so this check also guards the use of brawl below.
  const Brawl::Hero* me = my_hero();
  if (!me || !me->alive) return;
  ahud->say(player, word);
  feedback->play("tap", -6.0f);
  for (size_t i = 0; i < brawl->knights.size(); ++i) {
    const Brawl::Hero& k = *brawl->knights[i];
    if (k.idx == player || !k.alive || (k.unit->pos - me->unit->pos).length() > 18.0f) continue;
    // A living knight within 18 units answers with a 45 percent chance after 0.7 to 1.8 s. _queues
    // speaks the reply, if the knight is then still alive and in sight.
    if (_rng.randf() < 0.45) _replies_at.push_back({_rng.randf_range(0.7, 1.8), k.idx});
  }
}

void ArenaView::watch_next() {
  if (!brawl) return;
  if (online() && brawl->duo) {
    if (const Brawl::Hero* m = brawl->hero(mate()); m && m->alive) {
      _watch = m->idx;
      return;
    }
  }
  // The knight slots in a circle from the one after the watched (after slot 0
  // when none is watched, so slot 0 comes last).
  const int n = std::min<int>(Brawl::LAST, int(brawl->heroes.size()));
  if (n <= 0) return;
  const int from = (_watch >= 0 && _watch < n ? _watch : 0) + 1;
  // With four slots and slot 2 watched, the order is 3, 0, 1, 2. The watched knight is tried last,
  // so the view stays put when no other is left standing.
  for (int k = 0; k < n; ++k) {
    const Brawl::Hero& h = *brawl->heroes[size_t((from + k) % n)];
    if (h.alive && h.is_knight()) {
      _watch = h.idx;
      return;
    }
  }
}

// ---- the offline start ------------------------------------------------------------

void ArenaView::_reset_battle() {
  for (auto& [idx, v] : _views)
    if (v) remove_child(v.get());
  _views.clear();
  for (auto& [id, v] : _units)
    if (v && v->parent() == this) remove_child(v.get());
  // Heroes' figures are in both maps and were removed by the loop over _views, so the parent check
  // keeps them from being removed twice here.
  _units.clear();
  _abots.reset();
  net_bot.reset();
  _bot_tick = 0;
  _acc = 0.0;
  _freeze = 0.0;
  go_age = -1.0;
  count_left = 0.0;
  place = 0;
  _kos_row = 0;
  _last_fall = {};
  _fell_seen = false;
  _blow_end.reset();
  // A battle reset during a slowed final blow must give the time scale back before the marker is
  // cleared.
  if (_blow_t >= 0.0) SceneTree::set_time_scale(1.0);
  _blow_t = -1.0;
  paid = Json::object();
  _said.clear();
  _later.clear();
  _replies_at.clear();
  _own_blades.clear();
  backed = -1;
  backed_won = false;
  _showdown = false;
  _over_t = 0.0;
  _win = -1;
  _win_t = 0.0;
  _watch = -1;
  land_picks.clear();
  land_at = {NO_POINT, NO_POINT};
  _land_ready = false;
  _glide_from.reset();
  // Negative values hand pitch and distance back to PITCH and cam_dist in _place_camera; yaw has
  // no such marker, so it goes to zero.
  cine_pitch = -1.0;
  cine_dist = -1.0;
  cine_yaw = 0.0;
}

void ArenaView::begin(const std::string& id) {
  // 1-2.
  hero_id = Brawl::KITS.has(id) ? id : std::string("sayyaf");
  // Drops the figures and bots of the last battle before that battle is freed below.
  _reset_battle();
  const bool is_solo = solo();
  player = is_solo ? 0 : 1;
  // 3. The battle draws every empty pick.
  std::vector<std::string> picks(8);
  picks[size_t(player)] = hero_id;
  // 4. The ground.
  std::string ground = arena;
  if (ground.empty()) {
    std::vector<std::string> list;
    if (is_solo)
      for (auto k : Brawl::LAST_MAPS) list.emplace_back(k);
    else
      for (auto k : MapData::ARENAS) list.emplace_back(k);
    ground = ArenaRank::next_ground(rules_mode(), list);
  }
  if (!demo) ArenaRank::ground_played(rules_mode(), ground);
  // 5. Options.
  Brawl::Options o;
  o.player_name = Profile::display_name();
  o.mode = rules_mode();
  o.map = ground;
  o.duo = mode == "duo";
  if (!mood_ask.empty()) o.mood = mood_ask;
  if (mood_at >= 0.0) o.mood_at = mood_at;
  if (flood_ask >= 0.0) o.flood_at = flood_ask;
  // The ease falls as form rises: form 0 gives 1, 0.25 gives 0.5, and from 0.5 upward it is 0.
  if (is_solo && !demo) o.ease = std::clamp(1.0 - ArenaRank::form() / 0.5, 0.0, 1.0);
  o.twist = twist_now();
  o.levels = knight_levels(player, hero_id, is_solo ? Brawl::LAST : Brawl::GEMS_HEROES);
  // 6. The battle.
  battle_seed_used_ = battle_seed ? *battle_seed : fresh_seed(_rng);
  own_brawl_.reset();
  // A demo passes -1 for the player, since bots play every knight there.
  own_brawl_ = std::make_unique<Brawl>(battle_seed_used_, demo ? -1 : player, picks, o);
  brawl = own_brawl_.get();
  // 7. The day's twist, when this battle drew it.
  if (!brawl->twist.empty() && !demo && brawl->twist == ArenaRank::twist_of(rules_mode()))
    ArenaRank::twist_mark(rules_mode());
  // 8.
  _fill_styles();
  // The battle may settle on another ground than the one built in setup, so the map is compared by
  // key and rebuilt when it differs.
  if (!map_view || !map_view->map || map_view->map->key != brawl->map.key) _replace_map(brawl->map.key);
  // 9.
  if (demo)
    if (Brawl::Hero* me = my_hero()) me->name = Profile::display_name();
  // Read once the battle has dealt the teams, and before _make_bots and _stand, which use it for
  // bot skill and team colours.
  my_team = my_hero() ? my_hero()->team : 0;
  // 10.
  _make_bots();
  // 11. Skins.
  UnitView::skins.clear();
  const Json worn = Profile::worn_now();
  if (worn.is_object() && !worn.empty()) {
    std::map<std::string, std::string> set;
    for (auto it = worn.begin(); it != worn.end(); ++it)
      if (it.value().is_string()) set[it.key()] = it.value().get<std::string>();
    if (!set.empty()) UnitView::skins[player] = set;
  }
  // 12.
  for (size_t i = 0; i < brawl->heroes.size(); ++i) _stand(*brawl->heroes[i]);
  _put_crown(-1);
  _build_springs();
  _build_winds();
  _build_sand();
  _build_mouths();
  _build_caravan();
  _build_winches();
  _said.clear();
  _later.clear();
  // 13. The player's oath.
  if (is_solo && !demo) {
    std::string oath = json_str(Profile::data, "arena_oath", DEFAULT_OATH);
    // A stored oath that isn't in the battle's list falls back to the default, so an outdated save
    // still starts with a known one.
    if (!among_oaths(oath)) oath = std::string(DEFAULT_OATH);
    if (Brawl::Hero* me = my_hero()) me->offers = {oath};
    brawl->swear(player, oath);
  }
  // 14.
  backed = -1;
  backed_won = false;
  _saw_night = brawl->twist == "night";
  _drop_rings();
  if (is_solo) _solo_setup();
  // 15.
  phase = "intro";
  phase_t = 0.0;
  feedback->play("whoosh", -3.0f);
  _log("arena_start", Json{{"hero", hero_id}, {"mode", rules_mode()}, {"map", brawl->map.name}});
}

void ArenaView::_make_bots() {
  _abots = std::make_unique<BrawlBots>(*brawl);
  const bool gems = !brawl->last_mode();
  const double wins = double(json_int(Profile::data, "arena_wins", 0));
  for (size_t i = 0; i < brawl->heroes.size(); ++i) {
    const Brawl::Hero& h = *brawl->heroes[i];
    if (!h.is_knight()) continue;
    if (h.idx == player && !demo) continue;
    // In a duo, slots pair by the lowest bit, 0 with 1 and 2 with 3, which makes the player's
    // partner an own-side bot although its team differs.
    const bool own = h.team == my_team || (brawl->duo && h.idx == (player ^ 1));
    // Own-side bots use 0.72, or 0.97 with star set, when opponents drop to 0.35. Otherwise gem
    // opponents start at 0.5 and gain 0.035 per win, so 10 wins give 0.85 and 12 reach the cap of
    // 0.92. In the last-knight modes skill follows form instead: form 0.5 gives 0.55.
    double skill = 0.72;
    if (own)
      skill = star ? 0.97 : 0.72;
    else if (star)
      skill = 0.35;
    else if (gems)
      skill = std::clamp(0.5 + 0.035 * wins, 0.5, 0.92);
    else
      skill = 0.2 + (0.9 - 0.2) * ArenaRank::form();
    _abots->add(h.idx, uint64_t(fresh_seed(_rng)), skill);
  }
}

void ArenaView::_solo_setup() {
  if (cam) cam->far = 320.0f;
  _amb_start();
  // The torch is made once and kept for later battles; it starts dark and hidden.
  if (!_torch_node) {
    auto torch = std::make_shared<PointLight>("torch");
    torch->color = Color::rgb(0xFFA24E);
    torch->range = 10.5f;
    torch->attenuation = 1.7f;
    torch->energy = 0.0f;
    torch->visible = false;
    add_child(torch);
    _torch_node = torch;
  }
}

void ArenaView::_free_view(int hero) {
  auto it = _views.find(hero);
  if (it == _views.end()) return;
  if (it->second) {
    // The entry in _units goes first because its key is read from the view that is about to be
    // released.
    _units.erase(it->second->uid);
    if (it->second->parent() == this) remove_child(it->second.get());
  }
  _views.erase(it);
}

void ArenaView::_stand(Brawl::Hero& h) {
  if (!h.unit) return;
  // A view still held for this hero goes first, so a stand never doubles an actor.
  _free_view(h.idx);
  auto v = UnitView::create(ActorUnit::of(*h.unit), team_col(h.team));
  v->set_swing(SWING(h.def_id).value_or(Color::white()));
  add_child(v);
  if (h.npc == "crate" && h.tier >= 3) {
    v->scale = glm::vec3(1.5f);
    auto beam = Art::cyl(*v, 0.3f, 0.6f, 12.0f, {0, 6.0f, 0}, GOLD.with_alpha(0.25f));
    auto ring = Art::torus(*v, 1.5f, 1.8f, {0, 0.1f, 0}, GOLD.with_alpha(0.85f));
    ring->scale.y = 0.2f;
    auto ball = Art::ball(*v, 0.34f, {0, 2.9f, 0}, GOLD, {1.0f, 1.5f, 1.0f}, 2.2f);
    for (auto* m : {beam.get(), ring.get(), ball.get()}) m->cast_shadow = false;
    ++made["royal_crate"];
  }
  // One figure is shared by two maps: _views finds it by hero index, _units by unit id, as events
  // name it. _free_view has to clear both.
  _views[h.idx] = v;
  _units[h.unit->id] = v;
}

// ---- local strike echo ------------------------------------------------------------

void ArenaView::_own_strike() {
  Brawl::Hero* me = my_hero();
  if (!me || !me->unit) return;
  const Brawl::Move& a = me->kit.attack;
  // A facing of 0 looks along (0, 1), which is world +z, matching the angle _arc_flash works out
  // from a direction.
  const Vec2 d{float(std::sin(me->unit->facing)), float(std::cos(me->unit->facing))};
  const Vec2 at = me->unit->pos;
  if (a.kind == "swing") {
    Brawl::Event e("swing");
    e.set("hero", player).set("pos", at).set("dir", d).set("range", a.range.value_or(2.0));
    // Sent as a light blow, since the battle has yet to say otherwise; _own_echo adds the heavy
    // impact when the event arrives.
    e.set("arc", a.arc.value_or(90.0)).set("heavy", false);
    _arc_flash(e);
  } else if (a.kind == "thrust") {
    const Vec2 end = brawl->_reach_end(at, d, a.range.value_or(3.0));
    _lance(MapView::v3(at, 1.0f), MapView::v3(end, 1.0f), Color::rgb(0xF4F8FF));
  } else {
    return;
  }
  // Blades are stored in the order struck, with the place and direction used on screen. Attacks
  // that are neither a swing nor a thrust return earlier and leave nothing to match.
  _own_blades.push_back({_clock, at, d});
}

// Returns true when the player's own strike has already been drawn, so that the event needn't draw
// it again. The oldest blade within OWN_BLADE_WAIT is used up by one event; without one, the event
// is treated as new.
bool ArenaView::_own_echo(const Brawl::Event& e) {
  if (!online() || e.num_i("hero", -1) != player) return false;
  while (!_own_blades.empty() && _clock - _own_blades.front().t > OWN_BLADE_WAIT) _own_blades.erase(_own_blades.begin());
  if (_own_blades.empty()) return false;
  const Blade b = _own_blades.front();
  _own_blades.erase(_own_blades.begin());
  if (e.flag("heavy")) {
    // Placed from the stored blade, not from the event, so the impact lines up with the swing
    // already on screen even if the knight has moved since.
    _impact(b.pos + b.dir * float(e.num("range", 2.0) * 0.7), 1.4f, pal::ORANGE_330);
    _shake = std::max(_shake, 0.15f);
    ++made["echo_heavy"];
  }
  return true;
}

// ---- the frame --------------------------------------------------------------------

void ArenaView::frame(double delta) {
  if (!set_up) setup();
  // The negated test catches NaN as well as negative time. Such a delta, or an infinite one, would
  // spoil every clock it is added to, so the frame runs with no time instead.
  if (!(delta >= 0.0) || !std::isfinite(delta)) delta = 0.0;
  steps_last_frame = 0;
  // 1.
  _clock += delta;
  phase_t += delta;
  // 2. A final blow advances on real time (the tree scaled this frame's seconds).
  _frame_dt = delta;
  // The delta arrives already slowed, so dividing by the scale gives real time back: 0.005 s at a
  // scale of 0.25 is 0.02 s. The 0.01 floor avoids dividing by zero.
  if (_blow_t >= 0.0) _blow_on(delta / std::max(SceneTree::time_scale(), 0.01));
  // 3. The camera kick eases.
  _kick += (_kick_to - _kick) * float(1.0 - std::exp(-38.0 * delta));
  _kick_to -= _kick_to * float(1.0 - std::exp(-9.0 * delta));
  // 4. By phase.
  if (phase == "pick" || phase == "search") {
    cam_target = {float(4.0 * std::sin(0.12 * _clock)), 0.6f, 1.0f};
    cam_dist = 50.0f;
    _place_camera();
    if (phase == "search" && net) _search_tick(delta);
  } else if (phase == "intro") {
    _intro_frame(delta);
  } else if (phase == "land") {
    _land_frame(delta);
  } else if (phase == "count") {
    _count_frame(delta);
  } else if (phase == "play" || phase == "over") {
    _play_frame(delta);
  }
  // 5. The last-knight modes' life of the sky and the storm.
  if (brawl && brawl->last_mode()) {
    _amb_tick(delta);
    _storm_life(delta);
    _birds_life(delta);
    _wisps(delta);
  }
  // 6-7.
  if (fx) fx->eye = cam_target;
  if (_roll_fx_t > 0.0) _roll_fx_t = std::max(0.0, _roll_fx_t - delta);
  _advance_fx(delta);
  // 8.
  ahud->update(delta);
}

void ArenaView::_intro_frame(double dt) {
  if (online()) _net_frame(dt);
  if (!brawl) return;
  NetBrawl* rep = online() ? _replica() : nullptr;
  if (!brawl->last_mode()) {
    // The camera rests on the middle until the last 1.7 s of INTRO, then glides to the player's
    // knight and to the match distance.
    const double k = smooth((phase_t - (INTRO - 1.7)) / 1.7);
    glm::vec3 to{0.0f, 0.6f, 1.0f};
    if (const Brawl::Hero* me = my_hero(); me && me->unit) to = MapView::v3(me->unit->pos, 0.6f);
    const glm::vec3 from{0.0f, 0.6f, 1.0f};
    cam_target = from + (to - from) * float(k);
    const double far = large() ? 90.0 : 52.0;
    cam_dist = float(far + (_match_dist() - far) * k);
    _place_camera();
    const bool done = rep ? rep->wait_left() <= BrawlProto::COUNT : phase_t >= INTRO;
    if (done) {
      phase = "count";
      phase_t = 0.0;
      count_left = rep ? rep->wait_left() : Defs::COUNTDOWN;
      if (!rep) count_left = 3.0;
      // Remembered so that _count_frame ticks when the next whole second is crossed, not on its
      // first frame.
      _count_ceil = int(std::ceil(count_left));
      feedback->say("ready");
    }
  } else {
    _glide();
    cam_dist = float(_high());
    _place_camera();
    const bool done = rep ? rep->wait_left() <= BrawlProto::LAND_PICK : phase_t >= INTRO_LAST;
    if (done) _start_landing();
  }
  _sync_all(dt);
}

void ArenaView::_glide() {
  const double t = _clock;
  cine_pitch = 15.0 + 3.0 * std::sin(0.21 * t);
  cine_dist = 44.0;
  cine_yaw = 0.7 + 0.085 * t;
  if (cam) cam->far = 420.0f;
  cam_target = {float(10.0 * std::sin(0.11 * t)), 1.2f, float(8.0 * std::cos(0.09 * t) - 2.0)};
  // Saved every frame, so _land_frame can start its blend from the exact pose in which the glide
  // ended.
  _glide_from = Glide{cine_pitch, cine_dist, cine_yaw};
}

void ArenaView::_land_frame(double dt) {
  if (online()) _net_frame(dt);
  // The phase is checked again because _net_frame may have moved the screen on.
  if (!brawl || phase != "land") return;
  // The landing camera: up to the high view, the glide blended away.
  const double u = smooth(phase_t / 1.1);
  const glm::vec3 goal{float(3.0 * std::sin(0.15 * _clock)), 0.6f, 2.0f};
  cam_target += (goal - cam_target) * float(u);
  cam_dist = float(_high());
  if (u < 1.0 && _glide_from) {
    // Halfway, at 0.55 s, u is 0.5 and pitch, distance and yaw are each midway between the glide
    // and the high view.
    cine_pitch = _glide_from->pitch + (PITCH - _glide_from->pitch) * u;
    cine_dist = _glide_from->dist + (_high() - _glide_from->dist) * u;
    cine_yaw = _glide_from->yaw * (1.0 - u);
  } else if (u >= 1.0) {
    // By now the blend has reached PITCH, _high() and a yaw of zero, the same pose the plain
    // camera takes, so dropping the override causes no jump.
    _glide_from.reset();
    cine_pitch = -1.0;
    cine_dist = -1.0;
    cine_yaw = 0.0;
  }
  if (cam && !_glide_from) cam->far = 320.0f;
  _place_camera();
  NetBrawl* rep = online() ? _replica() : nullptr;
  // Online, the landing ends when the replica reports it. Offline it ends on the timer or as soon
  // as the player is ready.
  const bool done = rep ? rep->landed : (phase_t >= (demo ? DEMO_LAND : LAND_PICK) || _land_ready);
  if (done) _commit_landing();
  _sync_all(dt);
}

void ArenaView::_count_frame(double dt) {
  NetBrawl* rep = online() ? _replica() : nullptr;
  if (rep) {
    _net_frame(dt);
    count_left = rep->wait_left();
  } else {
    count_left -= dt;
  }
  const int ceil_now = int(std::ceil(count_left));
  // Ticks when a whole second is crossed: going from 2.05 to 1.98 changes the ceiling from 3 to 2.
  // Zero is left out, since _go_play has its own sounds.
  if (ceil_now != _count_ceil && count_left > 0.0) feedback->play("tick", -4.0f);
  _count_ceil = ceil_now;
  _sync_all(dt);
  _camera_on(dt);
  if (count_left <= 0.0) _go_play();
}

void ArenaView::_go_play() {
  phase = "play";
  phase_t = 0.0;
  go_age = 0.0;
  count_left = 0.0;
  feedback->say("start");
  feedback->play("whoosh", -4.0f);
}

void ArenaView::_play_frame(double dt) {
  if (!brawl) return;
  // 1-2.
  if (go_age >= 0.0) go_age += dt;
  // The stick is read before the battle steps, so this frame's ticks already use it. In a demo or
  // under net_bot something else steers the knight.
  if (phase == "play" && !demo && !net_bot) brawl->set_move(player, ahud->move_dir());
  // 3. Time: online the server's, offline the accumulator (held by a hit-stop).
  if (online()) {
    // The server's time can't be held, so a hit-stop has no effect on an online battle.
    _freeze = 0.0;
    _net_frame(dt);
  } else if (_freeze > 0.0) {
    // Time spent in a hit-stop isn't added to _acc, so it is lost on purpose; otherwise the battle
    // would hurry to catch up afterwards.
    _freeze = std::max(0.0, _freeze - dt);
  } else {
    const double f = phase == "over" && _over_t < OVER_SLOW_FOR ? OVER_SLOW : 1.0;
    _acc += dt * speed * f;
  }
  // 4.
  if (!online()) _step_offline();
  // 5.
  if (phase == "over") {
    _over_t += dt;
    if (_win >= 0) _feast(dt);
  }
  // 6-10.
  _last_cues(dt);
  _queues(dt);
  // 11.
  _sync_all(dt);
  _aim_show();
  _camera_on(dt);
}

void ArenaView::_step_offline() {
  int n = 0;
  // Runs whole ticks and keeps the rest: 2.5 ticks' worth runs two and leaves half for the next
  // frame. MAX_STEPS bounds the work after a long stall, and what remains stays in _acc.
  while (_acc >= Defs::TICK && n < MAX_STEPS) {
    _acc -= Defs::TICK;
    ++n;
    if (!brawl->over && _abots) {
      ++_bot_tick;
      // Bots choose before the step that carries out their choice, and the events are shown after
      // each step, while the battle still stands as it did when they happened.
      _abots->think(_bot_tick);
    }
    brawl->step(Defs::TICK);
    _events();
  }
  steps_last_frame = n;
}

void ArenaView::_last_cues(double dt) {
  if (phase != "play" || !brawl->last_mode()) return;
  const int sides = brawl->sides_left();
  // 6. The showdown's music, once.
  if (!_showdown && sides <= (brawl->duo ? 2 : 3) && brawl->time > 20.0 && !brawl->over) {
    // Set whatever the music setting says, so the switch is considered once per battle.
    _showdown = true;
    if (!Settings::on("nature")) feedback->music("showdown");
  }
  // 7. The duel's heartbeat.
  if (sides == 2 && !brawl->over) {
    _heart_t -= dt;
    if (_heart_t <= 0.0) {
      _heart_t = HEART_EVERY;
      feedback->play("arena_heart", -3.0f);
    }
  }
  // 8. The low-health pulse.
  const Brawl::Hero* me = my_hero();
  // Sounds below 30 percent health, so under 300 of 1000, or when down. It waits for more than two
  // sides because the duel's own heartbeat uses the same sound.
  if (!demo && sides > 2 && me && me->alive && me->unit &&
      (me->unit->hp < 0.3 * me->unit->max_hp || me->down)) {
    _pulse_t -= dt;
    if (_pulse_t <= 0.0) {
      _pulse_t = PULSE_EVERY;
      feedback->play("arena_heart", -11.0f);
    }
  }
}

void ArenaView::_queues(double dt) {
  for (size_t i = 0; i < _later.size();) {
    _later[i].t -= dt;
    if (_later[i].t > 0.0) {
      ++i;
      continue;
    }
    feedback->say(_later[i].line);
    // Erasing shifts the later entries down, so i isn't advanced. The line is spoken first,
    // because the entry is gone after this.
    _later.erase(_later.begin() + long(i));
  }
  for (size_t i = 0; i < _replies_at.size();) {
    _replies_at[i].t -= dt;
    if (_replies_at[i].t > 0.0) {
      ++i;
      continue;
    }
    const int who = _replies_at[i].hero;
    _replies_at.erase(_replies_at.begin() + long(i));
    const Brawl::Hero* h = brawl->hero(who);
    // Sight is tested when the reply is spoken, not when it was queued, so a knight who has since
    // hidden stays silent.
    if (h && h->alive && brawl->sees(eye_team(), who)) ahud->say(who, Social::bot_word());
  }
}


// ---- landing ------------------------------------------------------------------------

void ArenaView::_start_landing() {
  phase = "land";
  phase_t = 0.0;
  _land_ready = false;
  land_picks.clear();
  // Spots already handed out are passed to every further landing_spot call, and the player's
  // default spot is picked last, knowing the others.
  std::vector<Vec2> taken;
  if (NetBrawl* rep = online() ? _replica() : nullptr) {
    for (const auto& [i, spot] : rep->bot_lands) {
      taken.push_back(spot);
      land_picks.push_back({i, spot, _rng.randf_range(0.5, 0.75 * LAND_PICK)});
    }
    land_at = brawl->landing_spot(taken);
    if (brawl->duo) {
      const int m = mate();
      const Brawl::Hero* mh = brawl->hero(m);
      if (mh && mh->is_bot && !rep->bot_lands.count(m)) land_picks.push_back({m, brawl->landing_near(land_at), 0.4});
    }
    // Sends the default spot straight away, so the server has one even if the player never taps
    // the map.
    rep->send_land(land_at);
  } else {
    for (size_t i = 0; i < brawl->heroes.size(); ++i) {
      const Brawl::Hero& h = *brawl->heroes[i];
      if (!h.is_knight() || (h.idx == player && !demo)) continue;
      const Vec2 spot = brawl->landing_spot(taken);
      taken.push_back(spot);
      const double t = demo ? _rng.randf_range(0.3, 2.0) : _rng.randf_range(0.5, 0.75 * LAND_PICK);
      land_picks.push_back({h.idx, spot, t});
    }
    land_at = brawl->landing_spot(taken);
    if (demo)
      for (const auto& p : land_picks)
        if (p.idx == player) land_at = p.at;
    if (brawl->duo) {
      // Gathers the first choices, then moves odd slots next to their even partners: slot 3 lands
      // near slot 2, and slot 1 near the player in slot 0.
      std::map<int, Vec2> first;
      first[player] = land_at;
      for (const auto& p : land_picks) first[p.idx] = p.at;
      for (auto& p : land_picks)
        if (p.idx % 2 == 1 && first.count(p.idx - 1)) p.at = brawl->landing_near(first[p.idx - 1]);
    }
  }
  feedback->play("whoosh", -4.0f);
  feedback->say("lk_choose");
}

bool ArenaView::choose_land(Vec2 p) {
  // A tap outside the landing phase or on ground that can't be landed on changes nothing and
  // returns false.
  if (phase != "land" || !brawl || !brawl->can_land(p)) return false;
  land_at = p;
  if (brawl->duo)
    for (auto& pick : land_picks)
      if (pick.idx == mate()) pick.at = brawl->landing_near(p);
  if (NetBrawl* rep = online() ? _replica() : nullptr) rep->send_land(p, _land_ready);
  return true;
}

void ArenaView::land_ready() {
  // Offline this flag ends the phase in _land_frame. Online it travels with the spot, and
  // choose_land repeats it, so changing the spot doesn't withdraw readiness.
  _land_ready = true;
  if (phase == "land" && has_land_at())
    if (NetBrawl* rep = online() ? _replica() : nullptr) rep->send_land(land_at, true);
}

double ArenaView::land_left() const {
  if (NetBrawl* rep = online() ? _replica() : nullptr) return std::min(LAND_PICK, rep->wait_left());
  return std::max(0.0, LAND_PICK - phase_t);
}

void ArenaView::_commit_landing() {
  if (NetBrawl* rep = online() ? _replica() : nullptr) {
    (void)rep;
    // The server has already settled the landing, so the knight's real place replaces the one
    // asked for; the camera moves there below.
    if (const Brawl::Hero* me = my_hero(); me && me->unit) land_at = me->unit->pos;
  } else {
    // The knights' late starts come from a generator of the battle's own seed.
    Rng late(uint64_t(battle_seed_used_) * 2654435761u + 17u);
    for (const auto& p : land_picks)
      if (p.idx != player || demo) brawl->land(p.idx, p.at, late.randf_range(0.0, 0.6));
    if (!demo && has_land_at()) brawl->land(player, land_at, 0.0);
  }
  for (size_t i = 0; i < brawl->heroes.size(); ++i)
    if (brawl->heroes[i]->is_knight()) _lay_mark(*brawl->heroes[i]);
  phase = "play";
  phase_t = 0.0;
  go_age = -1.0;
  cine_pitch = -1.0;
  cine_dist = -1.0;
  cine_yaw = 0.0;
  _glide_from.reset();
  if (has_land_at()) cam_target = MapView::v3(land_at, 0.6f);
  cam_dist = float(_match_dist());
  feedback->play("arena_drop", -5.0f);
  feedback->play("arena_fall", -3.0f);
  feedback->say("lk_land");
}

// ---- the camera -------------------------------------------------------------------

void ArenaView::_place_camera() {
  if (!cam) return;
  const double p = glm::radians(cine_pitch >= 0.0 ? cine_pitch : PITCH);
  glm::vec3 off = _kick;
  if (_shake > 0.0f) {
    // Shake moves the camera by at most half of _shake along x and z. It is added to the position
    // and to the look-at point alike, so the picture slides without turning.
    off.x += float(_rng.randf_range(-1.0, 1.0)) * _shake * 0.5f;
    off.z += float(_rng.randf_range(-1.0, 1.0)) * _shake * 0.5f;
  }
  const double y = cine_yaw;  // radians
  // A vector of length one from the target towards the camera: with a yaw of zero it leans towards
  // +z, and it rises to straight overhead as the pitch nears 90 degrees.
  const glm::vec3 back{float(std::cos(p) * std::sin(y)), float(std::sin(p)), float(std::cos(p) * std::cos(y))};
  const double d = cine_dist >= 0.0 ? cine_dist : double(cam_dist);
  cam->position = cam_target + off + back * float(d);
  cam->look_at(cam_target + off);
}

void ArenaView::_kick_cam(Vec2 at, float k) {
  // Besides the player's setting, a final blow or a cinematic camera also blocks the kick.
  if (!Settings::on("punch") || _blow_t >= 0.0 || cine_pitch >= 0.0 || !brawl) return;
  const Brawl::Hero* me = my_hero();
  if (!me || !me->unit) return;
  const Vec2 d = at - me->unit->pos;
  if (d.length() < 0.05f) return;
  // Pushes the view towards the blow by 0.22 to 0.42 units: a k of 0.6 gives 0.34. The length
  // check above keeps this division away from zero.
  const Vec2 n = d / d.length() * float(0.22 + 0.2 * std::clamp(double(k), 0.0, 1.0));
  // Replaces the old target instead of adding to it, so a run of blows can't push the camera
  // further and further away.
  _kick_to = {n.x, 0.0f, n.y};
}

// ---- leaving ------------------------------------------------------------------------

void ArenaView::exiting_tree() {
  // The skins are shared by all figures and would otherwise carry over to the next screen that
  // creates some.
  UnitView::skins.clear();
  // The time scale never stays slowed once the screen is gone.
  if (_blow_t >= 0.0) {
    _blow_t = -1.0;
    _blow_end.reset();
    SceneTree::set_time_scale(1.0);
  }
  if (net) {
    // A player who quits while an online battle is still running leaves through drop; other exits
    // use close.
    const bool mid = online() && brawl && !brawl->over;
    if (_quitting && mid)
      net->drop();
    else
      net->close();
  }
}

}  // namespace qv
