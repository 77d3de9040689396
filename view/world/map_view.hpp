#pragma once
// Room world/: the 3D world of a map (its pieces, decor, town, flood, storm, shaders) and the scene shot.
// The 3D world of one built map: sky and sun, the sand ground with its
// props-ground mask, reed beds, quicksand, lakes, rivers and ford water,
// rocks, palms, the gem mine, fires and dunes; the static pieces welded into
// one mesh per 30 m cell, material and shadow setting. Everything it makes
// is its child, so freeing the view frees the world. `build` needs no GL
// context (pictures upload when first drawn).
#include <array>
#include <cmath>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include <glm/glm.hpp>

#include "core/json.hpp"
#include "core/rng.hpp"
#include "platform/image/image.hpp"
#include "platform/gfx/texture.hpp"
#include "platform/scene/material.hpp"
#include "platform/gfx3d/particles.hpp"
#include "platform/audio/mixer.hpp"
#include "platform/scene/visual.hpp"
#include "sim/map_data.hpp"

namespace qv {

// A surface shader: its text and how its material draws.
struct SurfaceShader {
  const char* vertex = "";
  const char* fragment = "";
  bool unshaded = false;
  bool both_faces = false;
  bool depth_write = true;
  BlendMode blend = BlendMode::Opaque;
  bool vertex_color = false;
};

class MapView : public Node3D {
 public:
  using Recolor = std::map<std::string, Color>;

  MapView();
  ~MapView() override;
  MapView(const MapView&) = delete;
  MapView& operator=(const MapView&) = delete;

  // ---- process-wide switches
  static bool PHONE;
  static bool WELD;
  static bool PROPS_GROUND;

  // ---- palette
  static constexpr Color MUD = Color::rgb(0xC9895A), MUD_DARK = Color::rgb(0xAE7149), ROOF = Color::rgb(0xD79C6B),
                         TRIM = Color::rgb(0xF6EBD6), WOOD = Color::rgb(0x5F3A22), VENT = Color::rgb(0x7A4B30),
                         STONE = Color::rgb(0x9AA0BE), STONE_DARK = Color::rgb(0x6C7294),
                         STONE_LIGHT = Color::rgb(0xBCC2DC);
  static const Recolor ROCK_SAND, ROCK_NIGHT, BOULDER_SAND, BOULDER_NIGHT, PALM, GREEN, DRY, POT;
  static constexpr const char* MAP = "assets/map/";
  static constexpr int PROPS_PX = 512;
  static constexpr float NIGHT_SAND = 0.6f, COMPAT_AMBIENT = 0.5f, COMPAT_SUN = 0.5f;
  static constexpr std::array<const char*, 5> SANDS = {"sand_a", "sand_b", "sand_c", "sand_d", "sand_out"};
  static constexpr glm::vec2 CARAVAN_WIND{0.6f, 0.8f};
  static constexpr std::array<float, 3> DUNE_TALL = {0.42f, 0.36f, 0.48f};
  static const SurfaceShader WATER, SWIRL, TURF, GRASS, FLAME, GLOW, GROUND, RIVER, FORD_WATER;

  // ---- fields
  std::shared_ptr<MapData> map;
  Rng rng{5};
  std::shared_ptr<Node3D> mine;
  std::vector<std::shared_ptr<MeshInstance>> mine_crystals;
  TexturePtr noise_tex;
  EnvironmentPtr env;
  std::shared_ptr<DirectionalLight> sun;
  MaterialPtr ground_mat;
  std::shared_ptr<MeshInstance> storm_edge, storm_haze;  // made by the storm pieces
  Recolor ROCK = ROCK_SAND, BOULDER = BOULDER_SAND;

  static glm::vec3 v3(Vec2 p, float h = 0.0f) { return {p.x, h, p.y}; }
  static glm::vec3 v3(float x, float y, float h = 0.0f) { return {x, h, y}; }

  // Builds the world of a built map, once per view.
  void build(const MapData& m);
  std::shared_ptr<Node3D> _add(const std::shared_ptr<Node3D>& n, Vec2 p, float scale = 1.0f, float rot_deg = 0.0f);
  bool _knights() const;
  bool _wide() const;
  Json theme() const;
  bool night() const;

  // ---- welding
  struct WeldPart {
    const Mesh* mesh;
    int surface;
    glm::mat4 xf;
  };
  struct WeldGroup {
    glm::ivec2 cell;
    MaterialPtr material;
    bool shadow;
    std::vector<WeldPart> parts;
    std::vector<MeshPtr> keep;
  };
  // The cell of a point relative to the view (x, z).
  glm::ivec2 weld_cell(float x, float z) const;
  void _weld();
  void _gather(Node& n, const glm::mat4& xf, std::vector<WeldGroup>& groups, std::vector<Node*>& taken);

  // ---- light
  void _light();
  void set_dusk(float k);
  static glm::vec3 night_ratio(Color sand_a);

  // ---- ground
  static const Image& noise_image();
  void _ground();
  void _props_ground(const MaterialPtr& mat, const Json& theme);
  std::shared_ptr<MeshInstance> _disc(Vec2 p, float rx, float ry, float h, Color col, int sides = 36);
  // The mask as painted (1024 x 512 RGBA), empty until painted.
  Image props_mask;
  float props_ext = 0.0f;
  glm::vec3 night_tint{1.0f};
  float clouds = 1.0f;
  std::array<Color, 5> sands{};
  float ground_side = 0.0f;
  // A stamp into the mask: ellipse radii in metres, channel 0..2, set 0..1.
  void _stamp(Vec2 p, float rx, float ry, int channel, float strength, int set);
  void set_sand(int i, Color c);

  // ---- surfaces
  std::map<std::string, ShaderCodePtr> _surface_shaders;
  std::vector<MaterialPtr> _surface_mats;
  struct GrassCell {
    glm::ivec2 key;
    std::vector<std::pair<std::string, std::vector<glm::mat4>>> files;
  };
  std::vector<GrassCell> _grass_cells;
  MaterialPtr _grass_m;
  static std::map<std::string, MeshPtr>& _meshes();
  ShaderCodePtr _code(const SurfaceShader& s);
  MaterialPtr _shader(const SurfaceShader& s, const std::map<std::string, ShaderParam>& inputs = {});
  std::shared_ptr<MeshInstance> _surface(Vec2 p, float rx, float ry, float h, const SurfaceShader& s,
                                         const std::map<std::string, ShaderParam>& params);
  void _reeds(const MapZone& z);
  static glm::ivec2 grass_cell(Vec2 c);
  std::shared_ptr<MultiMeshInstance> _scatter(const std::string& file, const std::vector<glm::mat4>& xfs);
  static MeshPtr _mesh_of(const std::string& file);
  MaterialPtr _grass_mat();
  void _quicksand(const MapZone& z);
  void _lake(const MapCircle& c);

  // ---- nature
  MaterialPtr _flame_m, _ember_m;
  void _rock(const MapCircle& c);
  void _boulder(const MapCircle& c);
  void _palm(const MapCircle& c);
  void _mine(const MapCircle& c);
  // The paved plaza's radius round a mine at `at`: the map's, shrunk until
  // the plaza keeps off the water.
  static float plaza_radius(const MapData& m, Vec2 at);
  static void set_mine_glow(float energy);
  std::shared_ptr<MeshInstance> _flame(Node& parent, glm::vec3 pos, float s);
  std::shared_ptr<CpuParticles> _embers(Node& parent, glm::vec3 pos, float s);
  std::shared_ptr<MeshInstance> _glow_pool(Vec2 p, float r, Color col = Color(1.0f, 0.72f, 0.36f));
  void _river();
  void _ford_water();
  void _dune(const MapCircle& c);
  std::shared_ptr<Node3D> _caravan_dune(Vec2 p, float r, float turn, float height);

  // ---- painted models
  static std::shared_ptr<Node3D> painted(const std::string& file);
  std::shared_ptr<Node3D> _landmark(const std::string& file) { return painted(file); }
  static MeshPtr srgb_painted(const MeshPtr& mesh);
  void _mesa(const MapCircle& c);
  MaterialPtr _caravan_m;
  MaterialPtr _dune_m;  // the caravan's material, toned to the sand around the dunes
  std::shared_ptr<Node3D> _caravan_piece(const std::string& file, bool shadow);

  // ---- buildings and town looks
  struct Tone {
    Color wall, foot, roof;
  };
  static const std::array<Tone, 4> TOWN_TONES;
  static const std::array<Color, 5> TOWN_DOORS;
  std::map<std::pair<float, float>, int> _town_looks;
  MaterialPtr _paint_mat;
  static int house_look(Vec2 c);
  static std::map<std::pair<float, float>, int> town_looks(const MapData& m);
  std::shared_ptr<Node3D> _house(const MapRect& r);
  std::shared_ptr<Node3D> _wall(const MapRect& r);
  std::shared_ptr<Node3D> _stall(const MapRect& r);
  std::shared_ptr<Node3D> _tower(const MapCircle& c);
  void _paint_one(Node3D& holder);

  // ---- decor, camp and ruin pieces
  void _decor(const DecorItem& d);
  // The builder of a decor kind the dispatcher has no case for (null: none).
  using Thing = void (MapView::*)(const DecorItem&);
  static Thing thing_builder(std::string_view kind);
  std::shared_ptr<Node3D> _ruin(const MapRect& r);
  std::shared_ptr<Node3D> _pillar(const MapCircle& c);
  std::shared_ptr<Node3D> _rubble(const MapCircle& c);
  std::shared_ptr<Node3D> _tent(const MapCircle& c);
  std::shared_ptr<Node3D> _fire(const MapCircle& c);
  std::shared_ptr<Node3D> _awning(const MapZone& z);
  std::shared_ptr<Node3D> _torch(Vec2 p);
  std::shared_ptr<Node3D> _bridge(Vec2 p);
  std::shared_ptr<Node3D> _plaza(Vec2 p, float r);
  std::shared_ptr<MeshInstance> _fort_floor(Vec2 p);
  void _caravan_dress();
  // Pieces placed by the last dressing (tests count them).
  int dressed_bones = 0, dressed_bushes = 0, dressing_tries_bones = 0, dressing_tries_bushes = 0;

  // ---- thing builders
  std::shared_ptr<Node3D> _one(const DecorItem& d, const std::string& file, float scale, bool nature = false,
                               const Recolor& recolor = {});
  void _thing_dune(const DecorItem& d);
  void _thing_rock_arch(const DecorItem& d);
  void _thing_hoodoo(const DecorItem& d);
  void _thing_well(const DecorItem& d);
  void _thing_cart(const DecorItem& d);
  void _thing_arch(const DecorItem& d);
  void _thing_statue(const DecorItem& d);
  void _thing_column_down(const DecorItem& d);
  void _thing_bones(const DecorItem& d);
  void _thing_crystal(const DecorItem& d);
  void _thing_dead_tree(const DecorItem& d);
  void _thing_wreck(const DecorItem& d);
  void _thing_salt(const DecorItem& d);
  void _thing_stonewall(const DecorItem& d);
  void _thing_fountain(const DecorItem& d);
  void _thing_pool(const DecorItem& d);
  void _thing_tuft(const DecorItem& d);
  void _thing_bush(const DecorItem& d);
  void _thing_banner(const DecorItem& d);
  void _thing_carpet(const DecorItem& d);
  void _thing_flowers(const DecorItem& d);
  void _thing_lily(const DecorItem& d);
  void _thing_boat(const DecorItem& d);
  void _thing_lanterns(const DecorItem& d);
  void _thing_planks(const DecorItem& d);

  // ---- souq gates
  struct GateDoor {
    std::shared_ptr<Node3D> node;
    double clock = -1.0;
  };
  std::vector<GateDoor> gate_doors;
  std::shared_ptr<Node3D> _gate_arch(const DecorItem& d);
  void _gate_doors();
  // Indices of the gates whose door appeared in this call, ascending; `out`
  // is cleared and refilled (no allocation once it has room).
  void update_gates(double dt, std::vector<int>& out);
  std::vector<int> update_gates(double dt);

  // ---- storm
  static constexpr float WALL_LEAN = 0.66f;
  static const SurfaceShader HAZE, CURTAIN;
  std::array<std::shared_ptr<MeshInstance>, 4> storm_sides, storm_next, storm_walls;
  MaterialPtr storm_next_m;
  std::array<MaterialPtr, 4> storm_wall_m;
  void _storm();
  void set_storm(bool active, float radius, bool square = false, float next = -1.0f, Vec2 centre = {},
                 Vec2 next_centre = {});
  void wall_param(const std::string& name, ShaderParam value);
  static void _square_strips(const std::array<std::shared_ptr<MeshInstance>, 4>& strips, float half, bool shown,
                             float height, Vec2 c);
  // Seconds since the program started (the next strips' pulse).
  static double wall_clock();
  bool _storm_logged = false;

  // ---- flood valley
  static constexpr std::array<float, 3> GATE_X = {-6.0f, 0.0f, 6.0f};
  static constexpr int DEBRIS = 7;
  // How far a spray puff's soft part reaches from its middle at scale 1 (its quad is 2.2 m across).
  static constexpr float SPRAY_REACH = 0.85f;
  static constexpr float RUSH_DB = -4.0f, CRANK_DB = -3.0f;
  static const SurfaceShader SHEET, BED, CLIFF, JET, LAKE;
  struct Winch {
    Vec2 pos, house;
    double last = 0.0, spin = 0.0, now = 0.0;
    std::shared_ptr<Node3D> capstan, pulley;
  };
  struct Log {
    std::shared_ptr<Node3D> node;
    float lag = 0, side = 1, off = 0, spin = 0;
  };
  struct Spray {
    std::shared_ptr<MeshInstance> node;
    float side = 1, across = 0;
  };
  struct Loop {
    Mixer::PlayerId player = -1;
    ClipPtr clip;
  };
  std::shared_ptr<MeshInstance> flood_water;
  std::shared_ptr<Node3D> flood_sheet;
  MaterialPtr sheet_mat, bed_mat, cliff_mat, lake_mat, funnel_mat, spray_mat, post_glow;
  std::vector<std::shared_ptr<Node3D>> dam_gates, jets;
  std::vector<MaterialPtr> jet_mats;
  std::shared_ptr<MeshInstance> lake;
  std::shared_ptr<Node3D> funnel, wheel;
  Vec2 wheel_at;
  std::vector<Mixer::PlayerId> _loops;
  Mixer* _loop_mixer = nullptr;  // the mixer the loops were made on
  std::vector<Winch> winches;
  std::vector<Log> debris;
  std::vector<Spray> spray;
  std::string_view told;
  Loop rush, crank;
  float rush_level = 0.0f, crank_level = 0.0f;
  void _thing_dam(const DecorItem& d);
  void _thing_winch(const DecorItem& d);
  void _thing_sink(const DecorItem& d);
  void _thing_island(const DecorItem& d);
  void _thing_wadi_bridge(const DecorItem& d);
  void _thing_noria(const DecorItem& d);
  void _thing_aqueduct(const DecorItem& d);
  void _thing_cistern(const DecorItem& d);
  void _thing_facade(const DecorItem& d);
  void _thing_flood_post(const DecorItem& d);
  void _wadi_ground();
  void _wadi_live();
  // The flood's frame: returns "warn", "open" or "left" once each per flood, else "".
  std::string_view update_wadi(double time, double dt, std::optional<Vec2> ear = std::nullopt);
  // With the battle's caches (rows with kind, pos and progress; only "sluice" rows count).
  template <class Rows>
  std::string_view update_wadi(double time, double dt, const Rows& caches, std::optional<Vec2> ear) {
    for (Winch& w : winches) {
      w.now = 0.0;
      for (const auto& c : caches)
        if (c.kind == "sluice" && std::hypot(double(c.pos.x - w.pos.x), double(c.pos.y - w.pos.y)) <= 1.0) w.now = c.progress;
    }
    return _update_wadi(time, dt, ear);
  }
  std::string_view _update_wadi(double time, double dt, std::optional<Vec2> ear);
  void set_bed_alarm(float k);
  Loop _loop_player(const std::string& path);
  float _loop_level(const Loop& p, float level, float want, float dt, float base_db);

 private:
  struct Day {
    Color sky, ambient, sun;
    float ambient_energy = 0, sun_energy = 0;
    bool has_sands = false;
    std::array<Color, 5> sands{};
  };
  std::optional<Day> _day;
  bool glow_changed_ = false;
};

}  // namespace qv
