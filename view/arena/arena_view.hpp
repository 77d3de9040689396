#pragma once
// Room arena/: the arena battle screen family.
// The screen of one arena battle, from the hero pick through the search, the
// intro, the landing (last-knight modes), the countdown (gems) and play to
// the result. Offline it runs a Brawl with its bots on the device; online it
// shows the connection's NetBrawl, whose authority is the match server. It
// builds on the squad battle screen (camera, effect routines, signals) and
// replaces its set-up, its frame, its camera placement and its leaving.
//
// The root creates it, sets the shell fields, connects the signals and adds
// it to the tree. Headless: ArenaHarness (view/arena/arena_harness.hpp).
#include <array>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include <glm/glm.hpp>

#include "core/json.hpp"
#include "core/rng.hpp"
#include "core/signal.hpp"
#include "core/vec2.hpp"
#include "sim/brawl.hpp"
#include "ui/palette.hpp"
#include "view/arena/arena_programs.hpp"
#include "view/arena/arena_seams.hpp"
#include "view/arena/entrance.hpp"
#include "view/battle/match_view.hpp"

namespace qv {

class BrawlBot;
class BrawlBots;
class NetBrawl;
class NetClient;
class MeshInstance;
class MultiMeshInstance;
class UnitView;

class ArenaView : public MatchView {
 public:
  // ---- colours and looks
  static constexpr Color BLUE = Color::rgb(0x3FA9FF);
  static constexpr Color RED = Color::rgb(0xF0503C);
  static constexpr Color MATE = Color::rgb(0x3DDFA0);
  static constexpr Color GOLD = pal::GOLD;
  static constexpr Color SAND = Color::rgb(0xE8C98A);
  struct ToolLook {
    std::string_view id;
    Color col;
  };
  static constexpr std::array<ToolLook, 4> TOOL_LOOK = {{{"smoke", Color::rgb(0xCFCBC2)},
                                                         {"flask", pal::ORANGE_390},
                                                         {"snare", Color::rgb(0x9AA2AC)},
                                                         {"horn", Color::rgb(0xE8B84A)}}};
  static Color tool_col(std::string_view tool);
  static constexpr std::array<Color, 6> CHANNEL_LOOK = {Color::rgb(0x4CC264), Color::rgb(0xA866E0),
                                                        Color::rgb(0xF28C28), Color::rgb(0xF06AAE),
                                                        Color::rgb(0x2EC4B6), Color::rgb(0xC8D838)};
  // ---- times and the camera
  static constexpr double INTRO = 3.4, INTRO_LAST = 2.8, LAND_PICK = 9.0, DEMO_LAND = 2.6;
  static constexpr std::string_view DEFAULT_OATH = "stand";
  static constexpr double PITCH = 56.0, DIST = 34.0, LARGE_DIST = 37.5;
  static constexpr double HOLD_SIDE = 0.55, HOLD_FAR = 8.0, HOLD_NEAR = 4.0;
  static constexpr double OWN_BLADE_WAIT = 1.5, FALL_FROM = 58.0, WADE_SINK = 0.32, WIN_SHOW = 4.4;
  static constexpr double BLOW = 0.9, BLOW_MINE = 1.1;
  static constexpr double STOP_MIN = 0.04, STOP_MAX = 0.09, STOP_GAP = 0.3;
  static constexpr double HEAVY = 900.0, SUPER_LAND = 1.4;
  static constexpr int MAX_STEPS = 8;
  static constexpr double OVER_SLOW = 0.35, OVER_SLOW_FOR = 1.3;
  static constexpr double HEART_EVERY = 1.45, PULSE_EVERY = 0.9;
  static constexpr double REED_TALL = 1.75;
  // The day's twist and the mode switches the developer fields reach.
  static constexpr double FEAST_FOR = 14.0;

  // ---- signals (besides play_again and back_to_menu)
  Signal<> need_update;
  Signal<NetClient*> net_started;

  // ---- fields the shell sets before the screen enters the tree
  std::string net_url;
  std::string mode = "gems";
  std::string hero_id;
  bool chosen = false;
  bool demo = false;
  std::string arena;      // developer: a fixed ground key
  std::string twist_ask;  // developer: a fixed twist; "none" forbids any
  std::string mood_ask;
  double mood_at = -1.0, flood_ask = -1.0;
  bool star = false;
  bool net_bot_on = false;
  // ---- seams
  std::shared_ptr<ArenaHudApi> ahud;  // null: the game's own ArenaHud
  // A match-server connection, not opened yet (the root's AppSeams::connect).
  std::function<std::unique_ptr<NetClient>(const std::string& url, const Json& join)> connect;
  // Analytics; empty: the game's log.
  std::function<void(std::string_view name, const Json& props)> analytics;

  // ---- battle state
  Brawl* brawl = nullptr;
  std::string phase = "pick";
  double phase_t = 0.0;
  int my_team = 0;
  int place = 0;
  Json rank = Json::object();
  Json paid = Json::object();
  std::string lg_prev;
  int _kos_row = 0;
  std::unique_ptr<BrawlBots> _abots;
  int64_t _bot_tick = 0;
  std::unique_ptr<BrawlBot> net_bot;
  double _net_bot_acc = 0.0;
  bool net_lost = false;
  std::shared_ptr<Fx> fx;
  std::vector<Json> styles;
  std::map<int, std::shared_ptr<UnitView>> _views;
  int _watch = -1;
  int backed = -1;
  bool backed_won = false;
  std::set<std::string> _said;
  struct Later {
    double t;
    std::string line;
  };
  std::vector<Later> _later;
  struct ReplyAt {
    double t;
    int hero;
  };
  std::vector<ReplyAt> _replies_at;
  Vec2 _aim_dir{0.0f, 1.0f};
  struct Blade {
    double t;
    Vec2 pos, dir;
  };
  std::vector<Blade> _own_blades;
  double _heart_t = 0.0, _pulse_t = 0.0;
  bool _showdown = false;
  double _over_t = 0.0;
  double _roll_fx_t = 0.0;
  Vec2 _roll_dir;
  double cine_pitch = -1.0, cine_yaw = 0.0, cine_dist = -1.0;
  bool _cine_held = false;
  bool _saw_night = false;
  bool sand_tip = false;
  struct Fall {
    Vec2 pos;
    int by = -1;
  };
  Fall _last_fall;
  // ---- landing
  static constexpr float NO_POINT = 1e30f;
  Vec2 land_at{NO_POINT, NO_POINT};
  struct LandPick {
    int idx;
    Vec2 at;
    double t;
  };
  std::vector<LandPick> land_picks;
  bool _land_ready = false;
  struct LandMark {
    int hero;
    std::shared_ptr<Node3D> node;
  };
  std::vector<LandMark> _land_marks;
  std::vector<Entrance> _entrances;
  struct Glide {
    double pitch, dist, yaw;
  };
  std::optional<Glide> _glide_from;
  // ---- winner's show and crown
  int _win = -1;
  double _win_t = 0.0;
  // The winner's turn toward the camera: the screen's own, the battle untouched.
  double _win_yaw = 0.0, _win_face = 0.0, _rocket_in = 0.3;
  int _crown_on = -1;
  double _blow_t = -1.0, _blow_len = BLOW;
  glm::vec3 _blow_at{0.0f}, _blow_from{0.0f};
  double _blow_dist = DIST, _blow_tilt = 0.0;
  bool _blow_mine = false;
  std::optional<Brawl::Event> _blow_end;  // the "over" held back while the blow runs
  bool _fell_seen = false;                // `_last_fall` holds a real fall
  double _frame_dt = 0.0;                 // the frame's seconds, for the ring looks
  // ---- hazard visuals, aim preview and the rest of the scene
  std::vector<std::shared_ptr<MeshInstance>> _aim_lanes;
  std::shared_ptr<MeshInstance> _aim_ring, _aim_fan;
  // A shot's or pick-up's node and the record it stands for: online ids wrap,
  // so an id that now names another record gets a new node.
  struct Mirrored {
    std::shared_ptr<Node3D> node;
    std::weak_ptr<const void> rec;
    std::shared_ptr<Node3D> face;  // turned to the camera (a relic's icon)
    uint32_t seen = 0;
  };
  std::map<int64_t, Mirrored> _shots, _picks;
  uint32_t _mirror_no = 0;
  bool _bad_hero_told = false;  // a bad hero index from the wire is told once
  double _tail_t = 0.0, _step_t = 0.0;
  std::map<int, float> _ghost;
  double _fan_reach = -1.0, _fan_arc = -1.0;
  std::map<int, std::shared_ptr<Node3D>> _shields, _domes, _down_rings, _count_rings;
  std::shared_ptr<Node3D> _torch_node, _crown_node, _beam;
  std::shared_ptr<Layer2D> _veil_layer;
  std::array<double, 4> _amb_db{-60.0, -60.0, -60.0, -60.0};
  bool _amb_on = false;
  double _stop_at = -99.0;
  int _count_ceil = 0;
  // ---- tools and blows, the caravan, the air and the ambient loops
  // One record per smoke cloud and fire patch, each with materials of its own
  // so it fades alone; snares by id, seen by their setter and by the player
  // standing close.
  static constexpr int CLOUD_BALLS = 11, FIRE_FLAMES = 7;
  static constexpr double SNARE_SEEN = 3.0;
  struct CloudShown {
    std::shared_ptr<Node3D> node;
    std::array<MaterialPtr, CLOUD_BALLS> mats;
    double t = 0.0, time = 0.0;
  };
  std::vector<CloudShown> _clouds_shown;
  struct FireShown {
    std::shared_ptr<Node3D> node;
    MaterialPtr mats, scorch;
    std::array<std::shared_ptr<Node3D>, FIRE_FLAMES> flames;
    double t = 0.0, time = 0.0;
    Vec2 at;
    double r = 0.0;
  };
  std::vector<FireShown> _fires_shown;
  struct SnareShown {
    std::shared_ptr<Node3D> node;
    int by = -1;
    Vec2 at;
  };
  std::map<int64_t, SnareShown> _snare_nodes;
  void _smoke(Vec2 at, double r, double time);
  void _snare_node(int64_t id, Vec2 at, int by);
  // Clouds, fire patches and snares each frame (the world mirroring's).
  void _tool_look(double dt);
  // A hero's shield and guard bubbles each frame; `shown`: seen by the eye team.
  void _bubble_look(const Brawl::Hero& h, const UnitView& v, bool shown);
  // The caravan: four camels of five part models, legs pacing by the
  // distance walked, heads bowed to drink at a rest.
  static constexpr std::array<glm::vec3, 4> CAMEL_HIPS = {
      {{-0.25f, 1.25f, 0.62f}, {0.25f, 1.25f, 0.62f}, {-0.27f, 1.25f, -0.72f}, {0.27f, 1.25f, -0.72f}}};
  static constexpr glm::vec3 CAMEL_NECK{0.0f, 1.62f, 0.92f};
  static constexpr double CAMEL_SWING = 0.42, CAMEL_STRIDE = 2.04, CAMEL_KNEE = 0.6;
  struct CamelShown {
    std::shared_ptr<Node3D> node, neck;
    std::array<std::pair<std::shared_ptr<Node3D>, std::shared_ptr<Node3D>>, 4> legs;  // hip, knee
    double phase = 0.0, drink = 0.0, gone = 0.0, face = 0.0;
    Vec2 last;
  };
  std::vector<CamelShown> _camels_shown;
  std::shared_ptr<Node3D> _camel_part(const std::string& file, bool shadow);
  void _caravan_look(double dt);
  // The flock: one instanced set of seven, made on the first frame.
  static constexpr int BIRDS = 7;
  static constexpr double BIRDS_SPEED = 10.5, BIRDS_WAY = 104.0;
  std::shared_ptr<MultiMeshInstance> _flock;
  double _birds_in = 6.0, _birds_left = 0.0;
  glm::vec3 _birds_at{0.0f}, _birds_way{1.0f, 0.0f, 0.0f};
  static MeshPtr _bird_mesh();
  double _wisp_in = 0.0;
  // The four loops, in this order, and their players (-1: file missing).
  static constexpr std::array<std::string_view, 4> AMB_LOOPS = {"arena_amb_wind", "arena_amb_storm",
                                                                "arena_amb_spring", "arena_amb_night"};
  // The players go with the screen.
  struct AmbPlayers {
    std::array<int, 4> id{-1, -1, -1, -1};
    AmbPlayers() = default;
    AmbPlayers(const AmbPlayers&) = delete;
    AmbPlayers& operator=(const AmbPlayers&) = delete;
    ~AmbPlayers();
    int& operator[](size_t i) { return id[i]; }
    int operator[](size_t i) const { return id[i]; }
    size_t size() const { return id.size(); }
  };
  AmbPlayers _amb;
  // What the loops aim at (dB, in AMB_LOOPS order) for the phase, the eye's
  // plane point and the battle's storm, springs, darkness and sand storm.
  static std::array<double, 4> amb_targets(std::string_view phase, Vec2 at, const Brawl& b);

  // ---- hazards and sky: storm lightning, springs, whirlwinds, sand wall, tunnel
  // mouths, the wadi flood, soaking and wading; dusk, torch, veil and falling stars
  struct SpringShown {
    std::shared_ptr<Node3D> node;
    size_t s = 0;  // the battle's spring, by index
    std::shared_ptr<MeshInstance> water, glow;
    // The bed and rim stones widen with the water, so a flood never drowns the rim.
    std::shared_ptr<Node3D> bed;
    std::vector<std::shared_ptr<Node3D>> stones;
    float f = 1.0f;
  };
  std::vector<SpringShown> _springs_shown;
  std::map<int, double> _spring_num;
  double _flood = 1.0;  // the springs' size factor
  struct WindShown {
    std::shared_ptr<Node3D> node;
    std::array<std::shared_ptr<Node3D>, 2> rings;
    std::array<std::shared_ptr<Node3D>, 7> bits;
    Vec2 c;
  };
  std::vector<WindShown> _winds_shown;
  std::array<MaterialPtr, 2> _funnel_mats;
  std::shared_ptr<Node3D> _sand_node;
  std::vector<MaterialPtr> _sand_mats;
  double _sand_k = 0.0;
  struct MouthShown {
    std::shared_ptr<Node3D> node, lid, sign;
    std::vector<std::shared_ptr<Node3D>> lit;
    int pair = 0;
    Vec2 at;
  };
  std::vector<MouthShown> _mouths_shown;
  std::vector<std::shared_ptr<MeshInstance>> _winch_rings;
  double _flood_t = 0.0;
  std::map<int, double> _sunk;
  double _bolt_in = 3.0, _bolt_glow = 0.0;
  double _dusk = -1.0, _feast_dark = 0.0, _veil_k = 0.0;
  struct StarShown {
    std::shared_ptr<Node3D> disc, ball;
    MaterialPtr mat;
    double t = 0.0, time = 1.0;
    glm::vec3 from{0.0f}, to{0.0f};
  };
  std::vector<StarShown> _stars_shown;
  ArenaPrograms::Veil _veil_look;
  ArenaPrograms::VeilUniforms _veil_u;
  void _storm_bolt(Vec2 at);
  void _springs_look(double dt);
  void _spring_show(const Brawl::Hero& h, UnitView& v, double dt);
  void _winds_look(double dt);
  void _sand_look(double dt);
  void _mouths_look(double dt);
  void _flood_look(double dt);
  void _soak(const Brawl::Hero& h, UnitView& v, bool shown, double dt);
  void _wade(const Brawl::Hero& h, UnitView& v, bool shown, double dt);
  void _sync_sky(double dt);
  void _draw_veil(Canvas& c);
  // Of six lightning candidates, the one nearest the eye within 44 m (-1: none).
  static int bolt_pick(const std::array<Vec2, 6>& at, Vec2 eye);
  static float thunder_db(double d);
  // Where a falling star stands t seconds into a warning of `time` seconds.
  static glm::vec3 star_fall(glm::vec3 from, glm::vec3 to, double t, double time);
  // Whether a plane point of the ford stands on one of its bridges.
  static bool on_bridge(Vec2 p);

  // The screen's general random source (bot seeds, the twist draw, pin
  // times, shake), seeded by look_seed when a test fixes it.
  Rng _rng;

  ArenaView();
  ~ArenaView() override;
  // The screen kinds' maker ("hero", "mode"): the lobby's arena entries open
  // once it is registered under "arena".
  static std::shared_ptr<Node> make(const Json& args);

  // ---- lifecycle (replacing the squad screen's)
  void setup() override;
  void frame(double delta) override;
  void _place_camera() override;
  void _kick_cam(Vec2 at, float k) override;

  // ---- queries
  Brawl::Hero* my_hero() const;
  std::string rules_mode() const { return mode == "duo" ? "last" : mode; }
  int mate() const { return brawl && brawl->duo ? (player ^ 1) : -1; }
  bool ours(int idx) const { return idx >= 0 && (idx == player || idx == mate()); }
  Color team_col(int team) const;
  int eye_team() const;
  std::string twist_now();
  static std::vector<double> knight_levels(int me, const std::string& fighter, int n);
  static int my_level(const std::string& fighter);
  static std::string relic_name(std::string_view relic);
  bool _near(Vec2 at, double d = 16.0) const;
  bool _in_my_sight(Vec2 at) const;
  bool solo() const { return mode == "last" || mode == "duo"; }
  bool large() const { return brawl && brawl->large; }
  double final_blow() const { return _blow_t >= 0.0 ? _blow_t / _blow_len : -1.0; }
  bool blow_mine() const { return _blow_mine; }
  bool blow_crowns_me() const;
  // The final blow's time scale at t real seconds into a blow of length len.
  static double _blow_speed(double t, double len, bool mine);

  // ---- player actions (the HUD's)
  void strike(Vec2 aim);
  void great(Vec2 aim);
  void kit();
  void tumble();
  void use_tool();
  void say_word(const std::string& word);
  void watch_next();
  Brawl::Hero* watched() const;
  const Brawl::Hero* _mate() const;
  int _best_alive() const;
  void leave();
  void back_knight();
  bool _can_act() const;
  void _refuse(std::string_view what);

  // ---- the offline start
  void begin(const std::string& id);
  void _make_bots();
  void _solo_setup();
  void _stand(Brawl::Hero& h);
  void _free_view(int hero);
  void _own_strike();
  bool _own_echo(const Brawl::Event& e);

  // ---- search and online start
  void start(const std::string& id);
  bool online() const;
  bool ranked() const;
  void cancel_search();
  Json _join_payload() const;
  void _search();
  void _search_tick(double dt);
  void begin_net();
  void _net_frame(double dt);
  void _net_units();
  void _pay(int r, const Json& st);
  NetBrawl* _replica() const;

  // ---- phases
  void _intro_frame(double dt);
  void _land_frame(double dt);
  void _count_frame(double dt);
  void _play_frame(double dt);
  void _step_offline();
  void _last_cues(double dt);
  void _queues(double dt);
  void _reset_battle();
  void _events();
  void _event(const Brawl::Event& e);
  // An event as its handler reads it: the record and what most kinds ask of it.
  struct EventAt {
    const Brawl::Event& e;
    int hero;               // the event's hero, -1 for none
    bool mine;              // the event's hero is the player's
    Vec2 pos;
    const Brawl::Hero* me;  // the player's hero, null for none
    bool aw;                // the player is alive or watching, so lines may be spoken
  };
  // What each kind of event does on screen; `_event` reads them from one table.
  // Attacks, shots and healing
  void _sound_shot(const EventAt& n);
  void _flash_swing(const EventAt& n);
  void _flash_thrust(const EventAt& n);
  void _mark_lob(const EventAt& n);
  void _spark_shot_end(const EventAt& n);
  void _ring_block(const EventAt& n);
  void _show_heal_number(const EventAt& n);
  void _daze_hero(const EventAt& n);
  // Downs, knock-outs, returns and oaths
  void _hero_returns(const EventAt& n);
  void _hero_restacks(const EventAt& n);
  void _hero_stands(const EventAt& n);
  void _tell_ambush(const EventAt& n);
  void _hero_plates(const EventAt& n);
  void _end_after_vendetta(const EventAt& n);
  void _tell_avenged(const EventAt& n);
  // Loot, kits and rolls
  void _show_gem_mine(const EventAt& n);
  void _hero_uses_kit(const EventAt& n);
  void _hero_rolls(const EventAt& n);
  void _tell_dodge(const EventAt& n);
  // Storm, sky drops, moods and night
  void _warn_storm(const EventAt& n);
  void _storm_closes(const EventAt& n);
  void _warn_drop(const EventAt& n);
  void _drop_lands(const EventAt& n);
  void _announce_duel(const EventAt& n);
  void _warn_mood(const EventAt& n);
  void _mood_begins(const EventAt& n);
  void _mood_ends(const EventAt& n);
  void _star_strikes(const EventAt& n);
  void _night_falls(const EventAt& n);
  // Landing, winds, jars and map features
  void _wind_drops_hero(const EventAt& n);
  void _ground_shock(const EventAt& n);
  void _jar_bursts(const EventAt& n);
  void _warn_sand(const EventAt& n);
  void _snare_goes(const EventAt& n);
  void _warn_flood(const EventAt& n);
  void _flood_bursts(const EventAt& n);
  void _flood_leaves(const EventAt& n);
  void _hero_swept(const EventAt& n);
  // Crown, gems end and words
  void _crown_passes(const EventAt& n);
  void _crown_falls(const EventAt& n);
  void _hold_turns(const EventAt& n);
  void _announce_overtime(const EventAt& n);
  void _battle_over(const EventAt& n);
  void _hero_speaks(const EventAt& n);
  // A hero, unit or point the battle lacks: the event is skipped (network input).
  bool _event_sane(const Brawl::Event& e) const;
  void _take(const Brawl::Event& e);
  void _sky_back(const Brawl::Event& e);
  void _land(const Brawl::Event& e);
  void _finish(int winner);
  Json _deeds(bool left) const;
  void _go_play();

  // ---- landing
  void _start_landing();
  bool choose_land(Vec2 p);
  void land_ready();
  double land_left() const;
  void _commit_landing();
  bool has_land_at() const { return land_at.x < NO_POINT; }

  // ---- the world (hazard visuals, sync, camera, sound)
  void _sync_all(double dt);
  void _sync_lk(double dt);
  void _sync_heroes(double dt);
  void _sync_shots(double dt);
  void _sync_loot(double dt);
  void _footsteps(double dt);
  std::shared_ptr<Node3D> _shot_node(const Brawl::Shot& s);
  std::shared_ptr<Node3D> _loot_node(const Brawl::Pickup& p);
  std::shared_ptr<Node3D> _tool_model(std::string_view what);
  // A flat ring sector on the ground, centred on +z, `arc` degrees in 14 slices.
  static MeshPtr fan_mesh(double reach, double arc, double inner = 0.5);
  double _fly_height(const Brawl::Hero& h) const;
  double _fall_height(const Brawl::Hero& h) const;
  void _camera_on(double dt);
  // The camera of the final blow; the play camera hands over to it while a blow runs.
  void _blow_camera();
  void _aim_show();
  void _amb_start();
  void _amb_tick(double dt);
  void _storm_life(double dt);
  void _birds_life(double dt);
  void _wisps(double dt);
  void _glide();
  double _high() const;
  double _match_dist() const;
  void _build_springs();
  void _build_winds();
  void _build_sand();
  void _build_mouths();
  void _build_caravan();
  void _build_winches();
  void _fill_styles();
  std::string _my_fx(std::string_view kind) const;
  void _replace_map(const std::string& key);

  // ---- effects
  void _arc_flash(const Brawl::Event& e);
  void _lance(glm::vec3 a, glm::vec3 b, Color col);
  void _drop_beam(Vec2 at);
  void _wind_fx(const Brawl::Event& e);
  void _channel_fx(const Brawl::Event& e);
  void _caravan_fx(const Brawl::Event& e);
  void _tool_fx(const Brawl::Event& e);
  void _snare_fx(const Brawl::Event& e);
  void _drop_snare(int64_t id);
  void _star_fx(const Brawl::Event& e);
  void _fire_ground(Vec2 at, double r, double time);
  void _bubble(std::map<int, std::shared_ptr<Node3D>>& store, int idx, Color col, float size);
  void _drop_bubbles(int idx);
  void _to_sand(const std::shared_ptr<UnitView>& view, Vec2 from, Color col);
  void _put_crown(int hero);
  // Whether an event's hero index names a hero; a bad one is logged once.
  bool _hero_ok(int idx, std::string_view where);
  void _count_call(int by, int idx);
  void _hitstop(double secs);
  void _hit(const Brawl::Event& e);
  void _great(const Brawl::Event& e);
  void _blast(const Brawl::Event& e);
  // What a hit shows: the flinch, the sparks' count and whether it flashes.
  struct HitLook {
    bool flinch = false;
    int sparks = 0;
    bool flash = false;
  };
  static HitLook hit_look(double dmg, int row_sparks, bool mine);
  // The hit-stop (0: none) and camera kick (below 0: none) a hit earns.
  struct Punch {
    double stop = 0.0;
    float kick = -1.0f;
    bool uses_window = false;
  };
  static Punch punch_of(double dmg, bool on_me, bool by_me, bool hit_knight, bool by_knight, bool in_window);
  double _super_at = -99.0;  // the screen clock of the player's last super
  void _down_look(const Brawl::Hero& h);
  void _count_look(const Brawl::Hero& h);
  void _drop_rings();
  // ---- knock-outs and the final blow
  void _down_fx(const Brawl::Event& e);
  void _fallen(const Brawl::Event& e);
  bool _blow_start(const Brawl::Event& e);
  void _blow_on(double rdt);
  void _over(const Brawl::Event& e);

  // ---- the winner
  void _crown(int winner);
  void _cheer_at(UnitView& v, float hop, float hop_t, int sparks);
  double _clear_side(Vec2 at);
  // The ground mark under a falling knight (and the actor lifted over it).
  void _lay_mark(const Brawl::Hero& h);
  bool celebrating() const;
  void _feast(double dt);
  bool diving() const;

  void _log(std::string_view name, const Json& props) const;

 protected:
  void exiting_tree() override;

 private:
  std::unique_ptr<Brawl> own_brawl_;
  std::unique_ptr<NetClient> own_net_;  // the search's connection (the root's one is `net`)
  int64_t battle_seed_used_ = 0;
};

}  // namespace qv
