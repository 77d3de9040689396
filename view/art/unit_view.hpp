#pragma once
// The 3D actor of one battle unit (fighter, monster or object). Each frame
// the screen hands it what the simulation says of the unit through sync();
// it glides after the unit, plays idle, run, attack and hit poses, marks the
// team, fused heroes and elites, shows ice, nets and daze stars, draws
// weapon trails and cut arcs, and fades at the edge of the view. The model
// child carries the body so pose offsets never move the actor off its point.
#include <map>
#include <memory>
#include <string>
#include <vector>

#include <glm/glm.hpp>

#include "platform/anim/animation.hpp"
#include "platform/scene/visual.hpp"
#include "sim/sim.hpp"
#include "view/art/art.hpp"

namespace qv {

// What the actor reads of a unit: filled from a squad battle's or an arena
// battle's record (see from_sim), or by hand in tests.
struct ActorUnit {
  int64_t id = 0;
  std::string def_id;
  int team = -1;
  glm::vec2 pos{0.0f};   // plane point
  float facing = 0.0f;   // radians, faces (sin, cos)
  bool fused = false;
  std::string elite;
  int attack_seq = 0;
  float frozen = 0.0f;
  bool moving = false;
  bool has_target = false;
  float cd = 0.0f;
  // Of the definition row.
  float range = 0.0f, dmg = 0.0f, interval = 0.0f;

  static ActorUnit of(const Sim::Unit& u);
};

class UnitView : public Node3D {
 public:
  static constexpr float FADE = 0.25f;
  static constexpr float TRAIL_LIFE = 0.22f;
  static constexpr const char* ICE = "assets/fx/ice.glb";
  static constexpr const char* ICE_BREAK = "assets/fx/ice_break.glb";
  static constexpr const char* STARS = "assets/trail/fx_burst.glb";
  static constexpr const char* CAGE = "assets/trail/cage.glb";
  // Glow colours of staff and wand tips ("naffat"'s pot: #FFB03A).
  static const std::map<std::string, Color, std::less<>>& STAFFS();
  static Color elite_color(const std::string& elite);

  // ---- statics shared by all actors ----
  static bool fancy;
  static std::string captive;
  // team -> fighter id -> skin id
  static std::map<int, std::map<std::string, std::string>> skins;
  static MaterialPtr ice_mat();
  static MaterialPtr trail_mat();

  // ---- fields other parts read or set ----
  int64_t uid = 0;
  int team = -1;
  std::string def_id;
  std::shared_ptr<Node3D> model;
  std::shared_ptr<AnimationPlayer> anim;
  LookPtr look;
  float still = 0.0f;
  std::string pose;
  std::shared_ptr<MeshInstance> disc;
  std::shared_ptr<Node3D> ice;
  float head_height = 2.5f;
  float base_scale = 1.0f;
  float ghost() const { return ghost_; }
  void set_ghost(float g);

  // Builds a new actor; the caller adds it to its scene.
  static std::shared_ptr<UnitView> create(const ActorUnit& u, Color ring);
  void sync(const ActorUnit& u, float dt, bool on_screen, bool fast = false);

  void hit();
  void hurt();
  void act(const std::string& name, float speed = 1.0f);
  void dazed(float seconds);
  void netted(float hold, float lands_in = 0.0f);
  void hop(float height, float time = 0.4f);
  void set_swing(Color c) { _slash_col = c; }

  // The look's idle, run and attack names (defaults "Idle", "Running_A").
  std::string idle_name() const;
  std::string run_name() const;
  std::vector<std::string> attack_names() const;
  Color glow_color() const;  // the look's "glow", default #C9B48C

  // ---- private state, open for tests and the screens' tools ----
  int _attack_seq = 0;
  size_t _attack_i = 0;
  float _busy = 0.0f;
  std::string _cur;
  float _pop = 0.0f, _punch = 0.0f;
  bool _was_visible = true;
  float _shown = 1.0f;
  bool _synced = false;
  std::vector<std::weak_ptr<Node>> _fade_mis;
  bool _melee = false;
  float _lunge = 0.0f;
  float _slash_in = -1.0f;
  Color _slash_col = Color::white();
  int _slash_side = 1;
  float _hop = 0.0f, _hop_t = 0.4f, _hop_h = 0.0f;
  float _lean = 0.0f;
  float _netted = 0.0f, _net_t = 0.0f;
  float _dazed = 0.0f;
  std::shared_ptr<Node3D> _stars;
  float _held_for = 0.0f, _ice_t = 0.0f;
  std::shared_ptr<Node3D> _held;
  std::vector<std::pair<std::shared_ptr<Node3D>, glm::vec3>> _parts;
  glm::vec3 _grip{0.0f}, _tip{0.0f};
  std::shared_ptr<MeshInstance> _trail;
  struct Sample {
    float age;
    glm::vec3 grip, tip;
  };
  std::vector<Sample> _trail_pts;
  float _trail_for = 0.0f;
  float _swing_t = 0.0f, _swing_len = 0.4f;
  std::shared_ptr<MeshInstance> _glow;
  Color _glow_col = Color::white();
  float _charge = 0.0f, _flash = 0.0f;
  std::shared_ptr<Node3D> _drum;
  float _drum_in = -1.0f, _drum_t = 0.0f;
  float _recoil = 0.0f, _away = 0.0f;

  // What the last sync did, for tests: the held state (0 free, 1 net
  // flying, 2 struggle, 3 dazed, 4 about to freeze, 5 iced), the roll, the
  // animation speed it asked for and the attack speed last used.
  int held_state = 0;
  float roll = 0.0f;
  float anim_speed = 1.0f;
  float attack_speed = 0.0f;
  int arcs_made = 0;
  std::string last_attack;
  float clock = 0.0f;
  // The live effect nodes (cut arcs, drum rings, ice pieces) with their tweens.
  struct Effect {
    std::shared_ptr<Node3D> node;
    int kind;  // 0 arc, 1 drum ring, 2 ice break
    float t = 0.0f;
    float side = 1.0f;
    MaterialPtr mat;
    std::shared_ptr<AnimationPlayer> player;
  };
  std::vector<Effect> _effects;
  // Ice-break pieces live in the parent; this holds them until they end.
  std::vector<Effect> _pieces;

  void _apply_scale();
  void _apply_seethrough();
  void _play(const std::string& name, float blend, float speed = 1.0f);
  bool _has(const std::string& name) const;

 private:
  void find_weapon(const std::string& id);
  void held_states(const ActorUnit& u, float dt);
  void break_ice(const ActorUnit& u);
  void start_attack(const ActorUnit& u);
  void make_arc();
  void weapon_effects(const ActorUnit& u, float dt);
  void drum_beat();
  void step_trail(float dt);
  void step_effects(float dt);
  float ghost_ = 0.0f;
  float yaw_ = 0.0f;
  float ice_yaw_ = 0.0f;
};

}  // namespace qv
