// The squad battle screen's set-up, frame loop, start following, storm news,
// quick chat and leaving. Events are in match_events.cpp, effects in
// match_fx.cpp, mirroring and camera in match_sync.cpp.
#include "view/battle/match_view.hpp"
#include "view/battle/hud.hpp"

#include <algorithm>
#include <cmath>

#include "core/log.hpp"
#include "core/qmath.hpp"
#include "game/profile.hpp"
#include "game/skin_rules.hpp"
#include "game/social.hpp"
#include "net/net_client.hpp"
#include "net/net_sim.hpp"
#include "platform/scene/mesh.hpp"
#include "sim/trail_run.hpp"
#include "text/text.hpp"
#include "ui/settings.hpp"
#include "ui/sfx.hpp"
#include "ui/voice.hpp"
#include "view/art/art.hpp"
#include "view/art/chant.hpp"
#include "view/art/fx.hpp"
#include "view/world/map_view.hpp"
#include "view/art/sparks.hpp"
#include "view/art/unit_view.hpp"

namespace qv {
using namespace prim;

// ---- the game's feedback services --------------------------------------------

void ServiceFeedback::play(std::string_view name, float db, double gap) { Sfx::play(name, db, gap); }
void ServiceFeedback::say(std::string_view line, double gap) { Sfx::say(Voice::pick(line), gap); }
void ServiceFeedback::feel(std::string_view kind) { Settings::feel(kind); }
void ServiceFeedback::buzz(int ms) { Settings::buzz(ms); }
void ServiceFeedback::music(std::string_view track) { Sfx::music(track); }
void ServiceFeedback::music_pitch(float pitch) { Sfx::music_pitch(pitch); }
void ServiceFeedback::duck(double seconds, float db) { Sfx::duck(seconds, db); }

namespace {

// A layer that shows nothing and reads no input: the screen before the
// heads-up layer of its own is plugged in.
class BareHud : public MatchHudApi {
 public:
  void banner(const std::string&, Color, std::string_view) override {}
  void feed(const std::string&) override {}
  void emote(int, const std::string&) override {}
  void collected(std::string_view, glm::vec3) override {}
  void damage_number(glm::vec3, int, bool) override {}
  void fused(std::string_view) override {}
  void knocked(const std::string&) override {}
  void show_results(bool) override {}
  void kill_pop(glm::vec3, int, Color) override {}
  void squad_hit(int) override {}
  Vec2 move_dir() const override { return {}; }
  bool turbo() const override { return false; }
  bool aiming() const override { return false; }
  Vec2 aim_vec() const override { return {}; }
  int aim_slot() const override { return 0; }
};


// A value that is not an object gives an empty map, and entries that are not numbers are left out.
// Fractions are cut toward zero, so 3.9 becomes 3.
std::map<std::string, int> json_levels(const Json& j) {
  std::map<std::string, int> out;
  if (!j.is_object()) return out;
  for (auto it = j.begin(); it != j.end(); ++it)
    if (it.value().is_number()) out[it.key()] = int(it.value().get<double>());
  return out;
}

// The first draw is moved up by 16 bits and the second fills the 16 bits below it: draws of 3 and
// 5 give 3 * 65536 + 5 = 196613.
int64_t random_seed() { return int64_t(Rng::unseeded().randi()) * 65536 + Rng::unseeded().randi_range(0, 65535); }

}  // namespace

// Construction sets nothing but the node's name. The work waits for setup(), so the owner can fill
// in the mode, seeds, net client, feedback and hud first.
MatchView::MatchView() : Node3D("MatchView") {}
MatchView::~MatchView() = default;

// Null before setup() has made or borrowed a battle, so callers test the result.
Sim::Squad* MatchView::me() { return sim ? sim->squad(player) : nullptr; }

std::string MatchView::_squad_name(int squad) const {
  const Sim::Squad* s = sim ? sim->squad(squad) : nullptr;
  return s ? std::string(Defs::shown_name(s->name, !T::arabic())) : std::string();
}

void MatchView::entered_tree() {
  if (!set_up) setup();
}

// ---- set-up ----------------------------------------------------------------

void MatchView::setup() {
  // Both entered_tree() and frame() can get here. The flag is raised before the work starts, so a
  // second call, even one made from inside setup(), returns at once instead of building the world
  // twice.
  if (set_up) return;
  set_up = true;
  // A feedback service or hud supplied by the owner is kept; the defaults fill in for null ones.
  if (!feedback) feedback = std::make_shared<ServiceFeedback>();
  if (!hud) hud = std::make_shared<Hud>();
  // Looks and quick chat draw from a generator of their own, so cosmetic rolls do not use up
  // numbers from the battle's seed. Setting look_seed makes them repeatable.
  look_rng_.seed(uint64_t(look_seed ? *look_seed : random_seed()));
  // Covers the tutorial and the training ground but not trail runs, which therefore get the battle
  // track and, if the setting is on, the crowd.
  const bool guided_mode = is_tutorial || !training_id.empty();
  const bool trail_run = trail.is_object() && !trail.empty();

  // 1-2. Detail and the save.
  UnitView::fancy = Settings::quality() >= 1;
  if (!Profile::data.is_object() || !Profile::data.contains("v")) Profile::load_data();

  // 3. Music and the crowd.
  music_track = Settings::track(guided_mode ? "calm" : "battle");
  feedback->music(music_track);
  feedback->music_pitch(1.0f);
  if (Settings::on("nature") && !guided_mode) _chant = std::make_unique<Chant>();

  // 4. Options by the kind of battle.
  Sim::Options o;
  // Without a human player the save's unlocks, levels and name do not apply, so the options keep
  // their defaults.
  if (!autoplay) {
    o.allowed = Profile::unlocked_ids();
    o.levels = json_levels(Profile::levels());
    o.bot_level = Profile::bot_level();
    o.player_name = Profile::display_name();
  }
  // The order of these branches is the order of precedence: showcase, tutorial, trail, training,
  // then the ordinary battle. Showcase starts from fresh options, which throws away what was just
  // read from the profile.
  if (showcase) {
    o = Sim::Options();
    o.solo = true;
    for (const auto& def : Defs::UNITS) o.levels[std::string(def.id)] = Defs::MAX_LEVEL;
    // Besides marking the battle as not recorded, this sets the bots' ease to 0.0 in step 5,
    // unless guided is set.
    record = false;
  } else if (is_tutorial) {
    o.solo = true;
    o.tutorial = true;
    // The unlocked list from the profile gives way to the starters, so the tutorial offers the
    // same units however far the save has got.
    o.allowed.clear();
    for (auto id : Profile::STARTERS) o.allowed.emplace_back(id);
    o.map = "tutorial";
    record = false;
  } else if (trail_run) {
    o.solo = true;
    o.trail = true;
    o.bot_level = 1;
    // The chapter's own map, as the run itself reads the chapter.
    o.map = std::string(TrailRun::chapter_row(json_int(trail, "chapter", 1)).map);
    record = false;
  } else if (!training_id.empty()) {
    o.solo = true;
    o.tutorial = true;
    o.map = "training";
    record = false;
  } else {
    o.map = map_name;
    o.mod = mod;
    // Zero means no choice was made and leaves the default squad count in place.
    if (squads > 0) o.squads = squads;
    if (!friends.empty()) o.friends = friends;
  }
  if (trail_run && !showcase && !is_tutorial) {
    // The run builds a whole new set of options from the allowed units and levels gathered above.
    // It replaces o entirely, so the player's name and the map have to be carried across by hand.
    Sim::Options t = Sim::Options::from_json(TrailRun::sim_opts(trail, o.allowed, o.levels));
    t.player_name = o.player_name;
    t.map = o.map;  // the chapter's map
    o = std::move(t);
  }
  opts = o;

  // 5. The battle.
  if (net && net->sim) {
    // Online, sim is a borrowed pointer into the net client. own_ and driver_ stay empty and bots
    // stays null; later code uses these to tell that it must not step the battle itself.
    sim = net->sim.get();
    player = net->sim->you;
    bots = nullptr;
  } else {
    // -1 stands for no human squad. The list of people handed to the driver is then empty.
    player = autoplay ? -1 : 0;
    const int64_t seed = battle_seed ? *battle_seed : random_seed();
    own_ = std::make_unique<Sim>(seed, player, o);
    sim = own_.get();
    std::vector<int> people;
    if (player >= 0) people.push_back(player);
    // Derived from the battle seed, so the same battle_seed deals the bots the same seeds again.
    Rng seeds(uint64_t(seed) ^ 0x5bd1e995u);
    driver_ = std::make_unique<BattleDriver>(
        *sim, [&seeds](int) { return int64_t(seeds.randi()); }, people);
    // Points into the driver, so it is good for only as long as driver_ lives.
    bots = &driver_->bots();
    // The screen reacts while the step is still running. The controller's copy is put aside and
    // delivered by _step_local() once the step has finished.
    driver_->on_event([this](const Sim::Event& e) {
      _handle(e);
      if (tutorial && tutorial->wants_events()) controller_copy_.push_back(e);
    });
    const double ease = guided ? 1.0 : record ? Profile::bot_ease() : 0.0;
    for (auto& b : *bots) b.ease = ease;
  }

  // 6. Skins.
  UnitView::skins.clear();
  if (net && net->sim) {
    for (const auto& [idx, rec] : net->sim->skins) {
      std::map<std::string, std::string> set;
      if (rec.is_object())
        for (auto it = rec.begin(); it != rec.end(); ++it)
          if (it.value().is_string()) set[it.key()] = it.value().get<std::string>();
      if (!set.empty()) UnitView::skins[idx] = set;
    }
  } else if (!guided && !guided_mode) {
    // One draw seeds a separate generator, so the number of skins rolled does not shift what
    // look_rng_ gives later on.
    Rng skin_rng(look_rng_.randi());
    for (size_t i = 0; i < sim->squads.size(); ++i) {
      std::map<std::string, std::string> set;
      if (int(i) == player && !autoplay) {
        const Json worn = Profile::worn_now();
        if (worn.is_object())
          for (auto it = worn.begin(); it != worn.end(); ++it)
            if (it.value().is_string()) set[it.key()] = it.value().get<std::string>();
      } else {
        // Everyone but the human gets a rolled outfit; in autoplay that means each squad.
        set = SkinRules::showcase(skin_rng);
      }
      if (!set.empty()) UnitView::skins[int(i)] = set;
    }
  }

  // 7. The world and the shared particles.
  map_view = std::make_shared<MapView>();
  add_child(map_view);
  map_view->build(sim->map);
  sparks = std::make_shared<Sparks>();
  add_child(sparks);

  // 8. Chests.
  for (const auto& c : sim->chests) {
    static constexpr const char* NAMES[] = {"chest_wood", "chest_silver", "chest_gold"};
    // Keeps the index inside both three-entry tables: a tier of 5 is shown as gold.
    const int tier = std::clamp(c.tier, 0, 2);
    auto node = Art::gear(NAMES[tier]);
    if (!node || node->child_count() == 0) {
      // No packaged model: a plain box chest in the tier's wood or metal.
      node = std::make_shared<Node3D>(NAMES[tier]);
      static constexpr Color TONE[] = {Color::rgb(0x8A5A32), Color::rgb(0xB9C0C8), Color::rgb(0xFFC531)};
      Art::box(*node, {1.0f, 0.6f, 0.7f}, {0.0f, 0.3f, 0.0f}, Color::rgb(0x6B4226));
      Art::box(*node, {1.06f, 0.16f, 0.76f}, {0.0f, 0.62f, 0.0f}, TONE[tier]);
    }
    node->position = MapView::v3(c.pos);
    // Turns the model's +Z side toward the middle of the map. A chest at x = 10, y = 0 gets a yaw
    // of -90 degrees, which points +Z along -X.
    const float yaw = std::atan2(-c.pos.x, -c.pos.y);
    node->rotation = glm::angleAxis(yaw, glm::vec3(0, 1, 0));
    // Better chests are larger: 1.0, 1.12 and 1.24 for tiers 0 to 2.
    node->scale = glm::vec3(1.0f + 0.12f * float(tier));
    add_child(node);
    // One node is pushed per chest, with or without a packaged model, so an index here matches the
    // same index in sim->chests. The cache markers below keep the same rule.
    _chests.push_back(node);
  }

  // 9. Cache markers.
  for (const auto& c : sim->caches) {
    auto node = std::make_shared<Node3D>("cache");
    if (c.kind == "sluice") {
      auto ring = Art::torus(*node, 2.25f, 2.5f, {0, 0.06f, 0}, Color::rgb(0x8FE6FF));
      // Squashes the torus to a tenth of its height so that it lies on the ground as a flat ring.
      ring->scale.y = 0.1f;
      for (int k = 0; k < 6; ++k) {
        // Six marks stand 60 degrees apart at radius 2.38, inside the band from 2.25 to 2.5. For k
        // = 1 the mark is at about x = 2.06, z = 1.19, and turning it by the same angle makes its
        // long side point outward.
        const float a = float(k) * m::TAU_F / 6.0f;
        Art::box(*node, {0.12f, 0.05f, 0.4f}, {2.38f * std::sin(a), 0.07f, 2.38f * std::cos(a)},
                 Color::rgb(0xE8FBFF), glm::vec3(0, glm::degrees(a), 0));
      }
    } else if (c.kind == "glimmer") {
      // Two cones, each 0.3 tall and centred at 1.0 and 0.7, meet at height 0.85 and form one
      // floating gem.
      Art::cyl(*node, 0.0f, 0.3f, 0.3f, {0, 1.0f, 0}, Color::rgb(0xFFF2A0), 8, 1.5f);
      Art::cyl(*node, 0.3f, 0.0f, 0.3f, {0, 0.7f, 0}, Color::rgb(0xFFF2A0), 8, 1.5f);
    } else {
      auto a = Art::torus(*node, 0.75f, 1.0f, {0, 0.06f, 0}, Color::rgb(0xFFE08A));
      a->scale.y = 0.1f;
      auto b = Art::torus(*node, 0.3f, 0.48f, {0, 0.07f, 0}, Color::rgb(0xFFF4C8));
      b->scale.y = 0.1f;
    }
    for (auto* m : Art::meshes(*node)) {
      m->cast_shadow = false;
      if (auto mat = m->material_override ? m->material_override : nullptr) {
        // The change goes onto a copy, because another mesh may share this material and would lose
        // its shading as well.
        auto u = mat->copy();
        u->unshaded = true;
        m->material_override = u;
      }
    }
    node->position = MapView::v3(c.pos);
    add_child(node);
    _caches.push_back(node);
  }

  // 10. Camera.
  cam = std::make_shared<Camera3D>("cam");
  cam->fov = 30.0f;
  cam->near = 1.0f;
  cam->far = 200.0f;
  cam->current = true;
  add_child(cam);
  // In autoplay player is -1, so the camera starts on squad 0.
  if (const auto* s = sim->squad(std::max(0, player))) cam_target = MapView::v3(s->pos, 0.6f);
  _place_camera();

  // 11. Aim preview.
  auto aim_mat = _fx_mat(Color(1, 1, 1, 0.38f));
  // The line and the disc are built at unit size, start hidden and share one material, so a change
  // to that material shows on both.
  _aim_line = std::make_shared<MeshInstance>(box({1.0f, 0.02f, 1.0f}), "aim_line");
  _aim_line->material_override = aim_mat;
  _aim_line->cast_shadow = false;
  _aim_line->visible = false;
  add_child(_aim_line);
  _aim_circle = std::make_shared<MeshInstance>(cylinder(1.0f, 1.0f, 0.02f, 40), "aim_disc");
  _aim_circle->material_override = aim_mat;
  _aim_circle->cast_shadow = false;
  _aim_circle->visible = false;
  add_child(_aim_circle);

  // 12. The heads-up layer on a canvas layer of its own above the world.
  hud->attach(this);
  layer = std::make_shared<Layer2D>(10, "hud");
  // The layer's callbacks hold the hud weakly, so they do not keep it alive; once it is released
  // they skip it.
  std::weak_ptr<MatchHudApi> weak_hud = hud;
  layer->on_draw = [this, weak_hud](Canvas& c) {
    if (auto h = weak_hud.lock()) h->draw(c, content);
    if (tutorial) tutorial->draw(c);
  };
  // Presses go to the guided controller first, then to the layer.
  layer->takes_presses = true;
  layer->pressed.connect([this, weak_hud](Vec2 at) {
    auto h = weak_hud.lock();
    if (!h) return;
    // A layer fed raw touches has offered this one to the controller already.
    if (tutorial && !h->raw_input() && (tutorial->_closing || tutorial->tap(*h, at))) return;
    // Reached when there is no controller, when the hud reads raw touches, or when the controller
    // turned the tap down. While a controller is closing, other presses stop above.
    h->press(at);
  });
  add_child(layer);
  // 13. The guided controller.
  if (make_controller) tutorial = make_controller(*this);
  else tutorial = make_guided(*this);  // the tutorial, the training ground or none
  // The trail controller is made only if the step before gave none, so a controller from
  // make_controller takes precedence.
  if (!tutorial && trail_run && sim) tutorial = make_trail(*this, trail);

  // 14. The start.
  if (intro && !is_tutorial && !autoplay && !(net && net->sim)) {
    // A local start runs on its own clock: _intro() counts this down, _begin_countdown() follows,
    // and _go() ends the countdown.
    intro_left = INTRO_TIME;
    feedback->play("whoosh", -2.0f);
  } else if (intro && net && net->sim && !is_tutorial) {
    // Online the server's wait decides the phase, so it is read now and again after each poll in
    // frame().
    _follow_start();
  } else if (!is_tutorial && !autoplay) {
    if (!sim->mod.empty()) {
      hud->banner(qv::format("%s: %s", T::t("mod_" + sim->mod), T::t("modd_" + sim->mod)),
                  Color::rgb(0xE9D2FF));
    } else {
      hud->banner(std::string(T::t("map_" + sim->map.name)), Color::rgb(0xFFE9A8));
    }
  }
}

// ---- frame loop ------------------------------------------------------------

void MatchView::_set_input() {
  if (autoplay || !sim || sim->over || player < 0) return;
  const bool auto_trail = tutorial && trail.is_object() && trail.value("auto", false);
  if (auto_trail) {
    // In an automatic trail run the controller's direction replaces the stick altogether, and
    // turbo stays off.
    sim->set_move(player, tutorial->auto_dir, false);
    return;
  }
  const Vec2 stick = hud->move_dir();
  const bool idle = stick.x == 0.0f && stick.y == 0.0f;
  // Here the controller steers only while the stick is exactly at rest; any push by the player
  // takes over at once.
  if (tutorial && idle && (tutorial->auto_dir.x != 0.0f || tutorial->auto_dir.y != 0.0f)) {
    sim->set_move(player, tutorial->auto_dir, tutorial->auto_turbo);
  } else {
    sim->set_move(player, stick, hud->turbo());
  }
}

void MatchView::frame(double delta) {
  if (!set_up) setup();
  if (!sim) return;
  // The negated comparison also catches NaN, which fails every comparison. A bad delta counts as
  // zero time, so it cannot spoil the clocks it is added to.
  if (!(delta >= 0.0) || !std::isfinite(delta)) delta = 0.0;
  steps_last_frame = 0;
  const bool online = net && net->sim;

  // 1. Captain frozen.
  if (_human()) {
    if (auto* s = me()) {
      const bool held = s->captain && s->captain->alive && s->captain->frozen > 0.0;
      // Buzzes on the change from free to frozen, not on each frozen frame.
      if (held && !_was_held) feedback->buzz(90);
      _was_held = held;
    }
  }
  // 2. The crowd.
  if (_chant) {
    // Excitement fades by 0.1 a second, so a heat of 0.5 is gone after five seconds.
    _heat = std::max(0.0f, _heat - 0.1f * float(delta));
    _chant->drive(_heat, sim->remaining() < 60.0, !sim->over && !before_go() && !paused, float(delta));
  }
  // 3. Online: input, poll, start following.
  if (online) {
    if (!paused && !before_go() && !autoplay) {
      const bool auto_trail = tutorial && trail.is_object() && trail.value("auto", false);
      if (sim->over) {
        // Once the battle is over the stick is set to rest, so the last direction does not stay in
        // force.
        sim->set_move(player, {}, false);
      } else if (auto_trail) {
        sim->set_move(player, tutorial->auto_dir, false);
      } else {
        sim->set_move(player, hud->move_dir(), hud->turbo());
      }
    }
    // Comes before the pause check on purpose: a paused screen still has to keep up with the
    // online battle.
    net->poll(delta);
    // Polling can remove or replace the replica, leaving sim dangling. Only the pointer's value is
    // compared here, and nothing may read through sim before this test.
    if (!net->sim || net->sim.get() != sim) return;  // the replica went away
    _follow_start();
  }
  // 4. Paused.
  if (paused) return;
  // 5. Intro.
  if (intro_left > 0.0) {
    _intro(delta);
    return;
  }
  // 6. Countdown (local).
  if (!online && count_left > 0.0) {
    // No battle step is run during the countdown. The frame that reaches zero calls _go() and
    // still returns here, so the first steps come a frame later.
    _clock += delta;
    count_left -= delta;
    if (count_left <= 0.0) _go();
    _sync(delta);
    _advance_fx(delta);
    _camera(delta);
    hud->update(delta);
    return;
  }
  // 7. Clocks.
  if (go_age >= 0.0) go_age += delta;
  _clock += delta;
  // 8. Local input.
  if (!online) _set_input();
  // 9. Online: the replica's events once a frame.
  if (online) {
    _handle_all(sim->events);
    _drop_departed();
    if (tutorial) tutorial->update(delta);
    // Online the freeze merely runs out; it does not hold back the battle as it does locally.
    _freeze = std::max(0.0, _freeze - delta);
    _mirror(delta);
    return;
  }
  // 10-11. Local steps.
  if (_freeze > 0.0) {
    // A frozen frame adds no time to the accumulator, which holds the battle still while the
    // effects and camera below go on with the real delta.
    _freeze = std::max(0.0, _freeze - delta);
  } else {
    // speed scales battle time alone: at 2.0 twice as many ticks fall due, while effects and the
    // hud keep real time.
    _acc += delta * speed;
  }
  _step_local();
  // 12. Controller, mirror, effects, camera, layer.
  if (tutorial) tutorial->update(delta);
  _mirror(delta);
  // Quick-chat replies of nearby bots.
  for (size_t i = 0; i < _replies.size();) {
    _replies[i].left -= delta;
    if (_replies[i].left > 0.0) {
      ++i;
      continue;
    }
    const auto* s = sim->squad(_replies[i].squad);
    if (s && s->alive && hud) hud->emote(s->idx, Social::bot_word());
    // Erasing moves the next reply into slot i, so i is not advanced on this path.
    _replies.erase(_replies.begin() + long(i));
  }
}

// The shared tail of a running frame, local or online. Intro and countdown use shorter lists of
// their own, without trails and the aim preview.
void MatchView::_mirror(double delta) {
  _sync(delta);
  _trails(delta);
  _advance_fx(delta);
  _aim_preview();
  _camera(delta);
  hud->update(delta);
}

void MatchView::_step_local() {
  if (!driver_) return;
  // Time is spent in whole ticks and the rest is kept: with 2.5 ticks saved up, two steps run and
  // half a tick waits. MAX_STEPS bounds the work after a long frame, and what is still owed stays
  // in _acc for later frames.
  while (_acc >= Defs::TICK && steps_last_frame < MAX_STEPS) {
    _acc -= Defs::TICK;
    ++steps_last_frame;
    // Bots think, the battle steps, the screen handles each event; then the
    // controller gets the whole list.
    controller_copy_.clear();
    driver_->step();
    if (tutorial && tutorial->wants_events())
      for (size_t i = 0; i < controller_copy_.size(); ++i) tutorial->event(controller_copy_[i]);
  }
}

void MatchView::_handle_all(std::vector<Sim::Event>& list) {
  // The replica's list: the screen first, then the controller, then cleared.
  for (size_t i = 0; i < list.size(); ++i) _handle(list[i]);
  if (tutorial && tutorial->wants_events())
    for (size_t i = 0; i < list.size(); ++i) tutorial->event(list[i]);
  // Emptied here so that the next frame does not handle the same events again.
  list.clear();
}

void MatchView::_intro(double delta) {
  const bool online = net && net->sim;
  // Online the time left is set by _follow_start(), so counting it down here too would take it off
  // twice.
  if (!online) intro_left -= delta;
  _clock += delta;
  _sync(delta);
  _advance_fx(delta);
  if (hud->intro_style() == "flyover") {
    // Progress of the flight from 0 to 1. It begins after the first INTRO_ART seconds and is
    // complete 0.3 seconds before the intro ends, so the camera rests on the squad for a moment.
    double k = std::clamp((INTRO_TIME - std::max(0.0, intro_left) - INTRO_ART) / (INTRO_TIME - INTRO_ART - 0.3), 0.0,
                          1.0);
    // Eases both ends of the flight: 0.25 becomes about 0.16, while 0.5 stays 0.5.
    k = k * k * (3.0 - 2.0 * k);
    glm::vec3 to{0.0f, 0.6f, 0.0f};
    if (const auto* s = sim->squad(std::max(0, player))) to = MapView::v3(s->pos, 0.6f);
    const glm::vec3 from{0.0f, 0.6f, 2.0f};
    cam_target = from + (to - from) * float(k);
    // Closes in from 96 to 29; halfway through, the distance is 62.5.
    cam_dist = float(96.0 + (29.0 - 96.0) * k);
    _place_camera();
  } else {
    _camera(delta);
  }
  hud->update(delta);
  if (!online && intro_left <= 0.0) {
    intro_left = 0.0;
    feedback->play("whoosh", -4.0f);
    _begin_countdown();
  }
}

void MatchView::_begin_countdown() {
  // Online, _follow_start() has already put the server's remaining wait into count_left, and a
  // full countdown would overwrite it.
  if (!(net && net->sim)) count_left = Defs::COUNTDOWN;
  feedback->say("ready");
  if (bots)
    for (auto& b : *bots) b.pick_first();
}

void MatchView::_go() {
  intro_left = 0.0;
  count_left = 0.0;
  // Zero marks the battle as started. _follow_start() returns at once from then on, so the start
  // sounds are not repeated on each online frame.
  go_age = 0.0;
  feedback->say("start");
  feedback->play("whoosh", -4.0f);
}

void MatchView::_follow_start() {
  if (!intro || go_age >= 0.0 || is_tutorial || !net || !net->sim) return;
  const double w = net->sim->wait_left();
  if (w > Defs::COUNTDOWN) {
    // The wait includes the countdown, so the intro gets what lies before it: with two seconds
    // more than COUNTDOWN left, intro_left is 2, or INTRO_TIME if that is shorter.
    intro_left = std::min(INTRO_TIME, w - Defs::COUNTDOWN);
  } else if (w > 0.0) {
    if (intro_left > 0.0) feedback->play("whoosh", -4.0f);
    intro_left = 0.0;
    // Noted before count_left is overwritten, because this branch runs on each frame of the
    // countdown but the "ready" call and its set-up belong to the first one.
    const bool was_counting = count_left > 0.0;
    count_left = w;
    if (!was_counting) _begin_countdown();
  } else {
    // With no wait left the battle starts directly, even if neither intro nor countdown was shown.
    _go();
  }
}

// ---- storm news ------------------------------------------------------------

void MatchView::_storm_news(const std::array<double, 3>& plan) {
  std::string state;
  if (plan[2] <= 0.0) {
    state = "close";
  } else if (plan[1] < sim->storm_radius - 0.01) {
    // The planned radius must be smaller by more than 0.01, so a rounding difference raises no
    // warning: 39.995 against a radius of 40 stays quiet.
    state = "warn";
  }
  if (state == _storm_state) return;
  // Remembered before the silent modes leave, so that news is given on a change of state and not
  // on each call.
  _storm_state = state;
  if (autoplay || tutorial) return;
  if (state == "warn") {
    hud->banner(std::string(T::t("storm_soon")), Color::rgb(0xFFB36A));
    hud->feed(std::string(T::t("storm_square")));
    feedback->play("quake", -9.0f);
    feedback->buzz(30);
  } else if (state == "close") {
    hud->feed(std::string(T::t("storm")));
    // Takes the larger value so that a stronger shake already under way is not weakened.
    _shake = std::max(_shake, 0.2f);
  }
}

// ---- quick chat ------------------------------------------------------------

void MatchView::player_emoted(const std::string& word) {
  // Online the word goes to the net sim and no replies are made up here. Locally at most one
  // nearby bot answers.
  if (!sim) return;
  if (net && net->sim) {
    net->sim->emote(word);
    return;
  }
  const auto* mine = me();
  if (!mine) return;
  for (const auto& s : sim->squads) {
    if (s->idx == player || !s->alive || !s->started) continue;
    if ((s->pos - mine->pos).length() > 14.0f) continue;
    // Each bot in range gets an even chance in squad order, and the first to pass ends the search.
    // With two in range the odds are 50% for the first, 25% for the second and 25% for silence.
    if (look_rng_.randf() >= 0.5) continue;
    // The reply waits 0.6 to 1.4 seconds in frame(), which checks again that the squad is alive
    // before showing it.
    _replies.push_back({s->idx, look_rng_.randf_range(0.6, 1.4)});
    break;
  }
}

// ---- leaving ---------------------------------------------------------------

void MatchView::exiting_tree() {
  if (net) {
    // Leaving on purpose during a running battle drops the connection; after the end, or when the
    // screen goes away for another reason, it is closed instead.
    const bool mid = sim && !sim->over;
    if (_quitting && mid) {
      net->drop();
    } else {
      net->close();
    }
  }
}

}  // namespace qv
