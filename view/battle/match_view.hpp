#pragma once
// Room battle/: the squad battle screen, its unit actors, effects and heads-up layer.
// The screen of every squad battle: a local battle against bots (or the
// mirror of an online one) shown in 3D. The root creates it, sets the plain
// configuration fields below, connects its signals and adds it to the scene
// tree; set-up runs as it enters. From then on each frame it steps the
// battle in fixed ticks (through the battle driver), turns the battle's
// events into effects, sounds and heads-up calls, mirrors the battle into
// actors and moves the camera. It never swaps screens: it emits signals.
//
// Driving it without a window: give it fakes of its seams (feedback, hud)
// and run its tree's frames; nothing needs GL until something draws it.
// See MatchHarness (view/battle/match_harness.hpp).
#include <array>
#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include <glm/glm.hpp>

#include "core/json.hpp"
#include "core/rng.hpp"
#include "core/signal.hpp"
#include "core/vec2.hpp"
#include "platform/scene/node.hpp"
#include "platform/scene/visual.hpp"
#include "sim/battle_driver.hpp"
#include "sim/sim.hpp"
#include "view/battle/match_seams.hpp"

namespace qv {

class Chant;
class Fx;
class MapView;
class NetClient;
class Sparks;
class UnitView;

class MatchView : public Node3D {
 public:
  // ---- constants
  static constexpr double VIEW_RANGE = 34.0;
  static constexpr double CAM_PITCH = 44.0;
  static constexpr double HOLD_GAP = 0.6;
  static constexpr int MAX_STEPS = 240;
  static constexpr double STREAK_GAP = 3.0;
  static constexpr double HIT_PUFF_GAP = 0.05;
  static constexpr float DRAIN_SAT = 0.12f, DRAIN_BRIGHT = 0.82f, DRAIN_TIME = 0.9f;
  struct HitRow {
    Color col;
    int count;
    float speed, size;
  };
  static const HitRow& HIT_FX(std::string_view src);
  static std::optional<Color> SWING(std::string_view id);
  struct TailRow {
    Color col;
    float life, size;
  };
  static const TailRow* TAILS(std::string_view kind);

  // ---- signals
  Signal<> play_again;
  Signal<> back_to_menu;
  Signal<Json> trail_done;

  // ---- configuration (set before the screen enters the tree)
  bool intro = false;
  std::string map_name = "oasis";
  int squads = 0;  // 0: the battle's default
  std::string mod;
  bool autoplay = false;
  bool record = true;
  bool friendly = false;
  bool guided = false;
  bool practice = false;
  std::vector<std::string> friends;
  NetClient* net = nullptr;  // the root keeps the connection alive
  bool is_tutorial = false;
  std::string training_id;
  Json trail = Json::object();
  double speed = 1.0;
  bool showcase = false;
  std::optional<Vec2> debug_focus;
  bool paused = false;
  static inline bool plain_kills = false;
  // Seams; null ones get the game's own services (feedback) or a bare layer.
  std::shared_ptr<MatchFeedback> feedback;
  std::shared_ptr<MatchHudApi> hud;
  // Makes the guided controller at the end of set-up (tutorial, training,
  // trail); empty: none.
  std::function<std::unique_ptr<MatchController>(MatchView&)> make_controller;
  // Generators; fixed by tests, random otherwise.
  std::optional<int64_t> battle_seed;
  std::optional<int64_t> look_seed;  // showcase skins, effects, bot words

  // ---- public state
  Sim* sim = nullptr;
  std::vector<BotBrain>* bots = nullptr;  // null online
  int player = 0;
  // The squad the screen plays for: the player's, or squad 0 when the battle
  // plays itself (it has no player, but the camera and the results follow 0).
  int own_squad() const { return autoplay ? 0 : player; }
  Sim::Squad* me();
  bool before_go() const { return intro_left > 0.0 || count_left > 0.0; }
  double intro_left = 0.0;
  double count_left = 0.0;
  double go_age = -1.0;
  std::unique_ptr<MatchController> tutorial;
  std::shared_ptr<MapView> map_view;
  std::shared_ptr<Camera3D> cam;
  glm::vec3 cam_target{0.0f, 0.6f, 0.0f};
  float cam_dist = 29.0f;
  std::shared_ptr<Sparks> sparks;
  std::map<int64_t, std::shared_ptr<UnitView>> _units;
  double _freeze = 0.0;
  static constexpr double INTRO_TIME = Defs::INTRO_TIME;
  static constexpr double INTRO_ART = Defs::INTRO_ART;
  Sim::Options opts;  // what set-up built
  std::shared_ptr<Layer2D> layer;  // the heads-up layer's canvas
  Vec2 content{1280.0f, 720.0f};   // the layer's content size
  std::string music_track;

  // ---- loop state
  double _acc = 0.0;
  double _clock = 0.0;
  bool _was_held = false;
  std::unique_ptr<Chant> _chant;
  float _heat = 0.0f;
  int steps_last_frame = 0;
  bool set_up = false;

  // ---- events and effects state
  double _spark_t = -99.0;
  double _flood_told = -1000.0;
  float _shake = 0.0f, _zoom_punch = 0.0f;
  glm::vec3 _lead{0.0f}, _kick{0.0f}, _kick_to{0.0f};
  double _held_at = -99.0;
  double _dust = 0.0, _dust_t = 0.0;
  std::map<int64_t, std::shared_ptr<Node3D>> _pickups, _projs;
  std::map<int64_t, float> _proj_far;
  std::vector<std::shared_ptr<Node3D>> _chests, _caches;
  std::shared_ptr<Node3D> _event_node;
  std::string _event_kind;
  bool _winch_told = false;
  std::shared_ptr<Fx> _kofx;
  bool _quitting = false;
  std::shared_ptr<MeshInstance> _aim_line, _aim_circle;
  int _streak = 0;
  double _streak_at = -99.0;
  std::string _storm_state;
  double _power_said = -99.0;
  bool _results_open = false;
  // The colour drain: 0 → 1 over DRAIN_TIME once the player is knocked out.
  float drain = 0.0f;
  bool draining = false;
  float saturation = 1.0f, brightness = 1.0f;
  struct Guard {
    std::shared_ptr<Node3D> node;
    int squad;
    double left, span;
  };
  std::vector<Guard> _guards;
  // Local bot replies to the player's quick chat: squad, seconds left, word.
  struct Reply {
    int squad;
    double left;
  };
  std::vector<Reply> _replies;

  // A short-lived 3D effect: `tick` runs each frame with its age until it
  // says it is done (or `span` passes); then the node leaves the screen.
  struct Effect {
    std::shared_ptr<Node3D> node;
    double age = 0.0, span = 1.0, wait = 0.0;
    std::function<bool(Effect&, float dt)> tick;
    MaterialPtr mat;
    std::string kind;
  };
  // A deque: ticks add effects while theirs is in use, and its growth
  // moves none of them.
  std::deque<Effect> _effects;
  // Effects made, by kind (tests and the benchmark read it).
  std::map<std::string, int> made;

  MatchView();
  ~MatchView() override;

  // ---- lifecycle
  // The arena screen replaces these (with _place_camera, _kick_cam and the
  // leaving of the tree).
  virtual void setup();
  virtual void frame(double delta);
  void process(double dt) override { frame(dt); }
  void quit_request() { _quitting = true; }  // window close or back
  void player_emoted(const std::string& word);

  // ---- loop parts
  virtual void _begin_countdown();
  virtual void _go();
  void _follow_start();
  void _intro(double delta);
  void _storm_news(const std::array<double, 3>& plan);
  void _set_input();
  void _step_local();
  // The battle into 3D, effects, aim preview, camera and the layer.
  void _mirror(double delta);

  // ---- events
  void _handle(const Sim::Event& e);
  void _handle_all(std::vector<Sim::Event>& list);
  // A quick-chat word from the network: at most EMOTE_MAX characters, masked.
  static std::string clean_emote(std::string_view word);
  // What each kind of event does on screen; `_handle` reads them from one table.
  // Hits, falls and marks on one unit
  void _show_hit(const Sim::Event& e, Vec2 pos);
  void _show_fall(const Sim::Event& e, Vec2 pos);
  void _show_daze(const Sim::Event& e, Vec2 pos);
  void _ring_under_unit(const Sim::Event& e, Vec2 pos);
  void _show_thrust(const Sim::Event& e, Vec2 pos);
  // Spells, powers, slams and blasts
  void _show_spell(const Sim::Event& e, Vec2 pos);
  void _show_power(const Sim::Event& e, Vec2 pos);
  void _show_slam(const Sim::Event& e, Vec2 pos);
  void _show_warning(const Sim::Event& e, Vec2 pos);
  void _show_summon(const Sim::Event& e, Vec2 pos);
  void _show_blast(const Sim::Event& e, Vec2 pos);
  // Squads: fusions, knock-outs and words
  void _show_fusion(const Sim::Event& e, Vec2 pos);
  void _show_knockout(const Sim::Event& e, Vec2 pos);
  void _show_emote(const Sim::Event& e, Vec2 pos);
  // Chests and pick-ups
  void _open_chest(const Sim::Event& e, Vec2 pos);
  void _show_chest(const Sim::Event& e, Vec2 pos);
  void _tell_pickup(const Sim::Event& e, Vec2 pos);
  void _show_cache_taken(const Sim::Event& e, Vec2 pos);
  // The battle's news and its end
  void _announce_event(const Sim::Event& e, Vec2 pos);
  void _announce_rampage(const Sim::Event& e, Vec2 pos);
  void _announce_flood(const Sim::Event& e, Vec2 pos);
  void _announce_boss(const Sim::Event& e, Vec2 pos);
  void _announce_final(const Sim::Event& e, Vec2 pos);
  void _burst_mine(const Sim::Event& e, Vec2 pos);
  void _open_results(const Sim::Event& e, Vec2 pos);

  // ---- effects (shared with the arena screen)
  bool _in_range(glm::vec3 at, double margin) const;
  static MaterialPtr _fx_mat(Color c);
  void _impact(Vec2 at, float radius, Color col, bool cracks = true);
  void _puff(glm::vec3 pos, Color col, float size);
  void _ring_fx(glm::vec3 pos, Color col, float from, float to, float time);
  std::shared_ptr<Node3D> _baked(const std::string& file, glm::vec3 at, float size = 1.0f, float turn = 0.0f);
  void _fx_sound(const std::string& name, glm::vec3 at, bool mine);
  void _burning(glm::vec3 at, float radius);
  void _fling(const std::shared_ptr<UnitView>& actor, Vec2 from, float hard = 1.0f);
  void _topple(const std::shared_ptr<UnitView>& actor);
  void _power_act(const Sim::Event& e);
  void _power_fx(const Sim::Event& e);
  void _guard_dome(int squad, double time);
  void _net_throw(const Sim::Event& e);
  void _falcon_dive(glm::vec3 a, glm::vec3 b);
  void _volley(const Sim::Event& e);
  void _ground_tint(const std::shared_ptr<Node3D>& clip);
  void _drop_gear(const std::shared_ptr<UnitView>& actor, glm::vec2 dir);
  std::map<std::string, MaterialPtr> _ground_mats;
  void _trails(double dt);
  void _sparks(glm::vec3 at, Color col, int count, float speed, float life, float size, float lift = 2.0f,
               float gravity = 12.0f, float spread = 1.0f);
  void _spark_ring(glm::vec3 at, Color col, int count, float radius, float speed, float life, float size);
  Effect& _add_fx(std::shared_ptr<Node3D> node, double span, std::string kind);
  void _advance_fx(double dt);

  // ---- spectacle
  void _kill_pop(const std::shared_ptr<UnitView>& actor, const Sim::Event& e);
  bool _fireball(const Sim::Event& e);
  void _event_marker(const Sim::Event& e);
  void _drain_colour();
  void _cheer();

  // ---- mirroring and camera
  void _sync(double dt);
  virtual void _camera(double dt);
  virtual void _place_camera();
  virtual void _kick_cam(Vec2 at, float k);
  void _hold(double s, Vec2 at, bool big = false);
  void _aim_preview();
  void _drop_departed();
  std::shared_ptr<Node3D> _make_pickup(const Sim::Pickup& p);
  std::shared_ptr<Node3D> _make_proj(const std::string& kind);
  Color _ring_color(int team) const;
  std::string _worn(std::string_view kind) const;
  Fx* _ko_layer();
  int _followed() const;
  bool _human() const { return !autoplay && player >= 0; }
  bool _mine(int squad) const { return squad == player && player >= 0; }
  std::string _squad_name(int squad) const;

 protected:
  void entered_tree() override;
  void exiting_tree() override;

 private:
  std::unique_ptr<Sim> own_;
  std::unique_ptr<BattleDriver> driver_;
  Rng look_rng_;
  std::vector<Sim::Event> controller_copy_;
  std::vector<int> gates_shut_;
  std::vector<int64_t> seen_pickups_;
  MaterialPtr white_mat_;
};

}  // namespace qv
