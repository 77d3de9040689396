#pragma once
// The lobby: a small desert courtyard built from the 3D kit, eight fighters
// wandering in it, lit for the local time of day, the newest chat lines
// spoken as bubbles over the wanderers, and the 2D menu laid over it. Every
// visit is the same courtyard: the lobby's generator starts at 21 and the
// world's at 9, and every random choice draws from them in a fixed order.
#include <array>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/json.hpp"
#include "core/rng.hpp"
#include "platform/scene/node.hpp"
#include "platform/scene/visual.hpp"
#include "ui/palette.hpp"
#include "view/art/art.hpp"
#include "view/menu/menu_yard_api.hpp"

namespace qv {

class MapView;
class MeshInstance;

class Menu : public Node3D, public MenuYardApi {
 public:
  static constexpr std::array<std::string_view, 8> WALKERS = {"sayyaf", "faris",  "rami",   "saqqar",
                                                              "bahhar", "tajir",  "hakeem", "kashshaf"};
  static constexpr Color STONE = pal::SAND_250, STONE_LIGHT = pal::AMBER_210,
                         STONE_DARK = pal::SAND_360;
  static constexpr uint64_t SEED = 21, WORLD_SEED = 9;
  static constexpr float FOUNTAIN_R = 2.9f;   // walkers keep out of the fountain
  static constexpr float WALK_SPEED = 1.9f;   // m/s
  static constexpr int MAX_BUBBLES = 3;
  static constexpr float LOW_END_LIGHT = 0.6f;
  static constexpr float LAMPS_FROM = 0.35f;  // night from which lamps and fire are built
  // The game's website (site_page).
  static inline std::string SITE = "https://qorvane.game/";

  struct Say {
    std::string name, text;
    float age = 0.0f;
    bool me = false;
  };
  struct Walker {
    std::shared_ptr<Node3D> node;
    std::shared_ptr<AnimationPlayer> anim;
    LookPtr look;
    std::string id;
    Vec2 pos, target;
    float wait = 0.0f;
    bool moving = false;
    float yaw = 0.0f;  // the node's turn about the vertical
    std::optional<Say> say;
  };
  struct Lamp {
    PointLight* light;
    float base;
    float phase;
  };

  // Makes the 2D menu over the courtyard (the frame registers it); none: no menu.
  static std::function<std::shared_ptr<Node>(Menu&)>& ui_maker();

  Menu();
  ~Menu() override;

  // ---- fields
  std::shared_ptr<Camera3D> _cam;
  double _clock = 0.0;
  std::shared_ptr<Node> _ui;
  std::vector<Walker> _walkers;
  std::optional<Json> _last_msg;
  Rng _rng{SEED};
  std::shared_ptr<MapView> _view;
  std::vector<Lamp> _lamps;
  std::vector<std::shared_ptr<MeshInstance>> _flames;
  static float hour_test;  // >= 0: the hour night() uses instead of the clock
  // The menu's layout size (content space), for to_screen.
  Vec2 screen{1280.0f, 720.0f};
  // Models the courtyard wanted and could not load this visit (skipped).
  std::vector<std::string> missing;

  // ---- interfaces
  static std::string site_page(std::string_view name);
  static std::string lobby_track();
  static float night();
  // night() at hour h (0..24, fractional).
  static float night_at(double h);
  void rewalk(std::string_view id);

  // Builds the lobby once; entering the tree does it.
  void setup();
  bool is_set_up() const { return set_up_; }
  void process(double dt) override { update(dt); }

  // ---- MenuYardApi
  size_t walker_count() const override { return _walkers.size(); }
  YardWalker walker(size_t i) const override;
  Vec2 to_screen(glm::vec3 p, bool* behind = nullptr) const override;
  void update(double dt) override;

  // ---- steps (open for tests)
  void _build_yard();
  void _nightfall(float n);
  void _make_walkers();
  void _hear_chat();
  // One chat list as shown (oldest first): its newest line may become a bubble.
  void _hear(const Json& lines);
  void _hear_line(const Json& line);
  void _walk(Walker& w, size_t i, float dt);
  // The courtyard chat shown now (tribe chat when in a tribe, else global).
  static Json courtyard_chat();
  // A hash of the placement of every piece of the world (as built, before
  // the weld) and of the walkers' starts.
  uint64_t layout_hash() const;
  // A new instance of the model at `path`; an empty node (logged, listed in
  // `missing`) when it can't be loaded.
  std::shared_ptr<Node3D> _model(const std::string& path, const std::map<std::string, Color>& colors = {});

 protected:
  void entered_tree() override;

 private:
  void _play(Walker& w, const std::string& name, float blend);
  std::string _idle(const Walker& w) const;
  uint64_t _placement_hash() const;
  bool set_up_ = false;
  uint64_t placed_hash_ = 0;
  std::vector<std::array<float, 4>> starts_;  // the walkers' starts: x, y, wait, yaw (layout_hash)
};

}  // namespace qv
