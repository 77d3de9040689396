#pragma once
// Room games/: the minigame frame and its twelve daily games.
// The frame every daily minigame is made of: the round clock, the score with
// its combo, the game's own tally, the best score, the seeded layout
// generator and the daily submission, the heads-up layer that draws the
// shared display and turns touches into calls, and a kit of scene helpers.
// A game derives from MiniGame, sets its constants in _setup and fills in the
// operations; it never reads input, counts the clock down or ends a round.
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "core/json.hpp"
#include "core/rng.hpp"
#include "game/mini_games.hpp"
#include "platform/geom/types.hpp"
#include "platform/scene/visual.hpp"
#include "ui/fx2d.hpp"
#include "ui/palette.hpp"
#include "view/art/art.hpp"
#include "view/screen_kinds.hpp"

namespace qv {

class Canvas;
class Input;
struct InputEvent;
class Texture;

// What the frame and its layer do to the world outside: sounds, music,
// voice, haptics, analytics and the daily board. The defaults are the
// game's services; tests lay recorders over them.
struct MiniSeams {
  std::function<void(std::string_view name, float db, double gap)> play;
  std::function<void(std::string_view track)> music;
  std::function<void(std::string_view line)> say;
  std::function<void(std::string_view kind)> feel;
  std::function<void(std::string_view name, const Json& props)> event;
  std::function<void(int64_t score, int64_t count)> submit;
  // Takes one of today's tries; the answer may come later.
  std::function<void(std::function<void(bool)>)> start;

  static MiniSeams live();
  static MiniSeams& now();
};

class MiniGame : public Node3D, public KindScreen {
 public:
  // The countdown and each game's round come from the registry's round
  // table, which the backend judges a daily score by.
  static constexpr double READY = MiniGames::READY;
  static constexpr int COMBO_MAX = MiniGames::COMBO_MAX;

  class MiniHud;

  MiniGame();
  ~MiniGame() override;

  std::string id;
  double round_time = 45.0;  // the table's for its id, set on entering
  double combo_gap = 2.8;
  std::string count_key = "mg_count";
  std::shared_ptr<Camera3D> cam;
  std::shared_ptr<MiniHud> hud;
  Character fighter;
  double t_left = 0.0;
  double ready_t = READY;
  int64_t score = 0;
  int combo = 0;
  double combo_t = 0.0;
  int64_t count = 0;
  int64_t best = 0;
  bool new_best = false;
  bool over = false;
  Rng rng;
  Rng fx_rng;
  bool autoplaying = false;
  bool daily = false;
  bool by_touch = false;
  std::shared_ptr<MeshInstance> ground;
  std::shared_ptr<DirectionalLight> sun;
  EnvironmentPtr env;
  std::vector<std::shared_ptr<Node3D>> scenery;
  // KindScreen::finished: the player leaves the game screen.

  // ---- what a game overrides
  virtual void _setup() {}
  virtual void _play(double /*dt*/) {}
  virtual void _waiting(double /*dt*/) {}
  virtual void _after(double /*dt*/) {}
  virtual void _finished() {}
  virtual void _reset() {}
  virtual std::string _music() { return "calm"; }
  virtual void press(Vec2 /*at*/) {}
  virtual void drag(Vec2 /*at*/) {}
  virtual void release(Vec2 /*at*/) {}
  virtual void draw_play(Canvas& /*ci*/) {}
  virtual void autoplay(double /*dt*/) {}

  // ---- what the frame offers
  bool running() const { return ready_t <= 0 && !over; }
  int64_t good(int64_t points, Vec2 at, std::string_view text = "", bool big = false, bool quiet = false);
  void missed(Vec2 at, std::string_view key = "mg_miss");
  void finish();
  // Ends a round under way (counting down or running) where it stands: the
  // score so far is kept and a daily round's sent, as at the clock's end, but
  // without the chime. For a screen that can no longer be shown, whose try
  // must not go for nothing. False when the round is already over.
  bool end_early();
  void again();

  // Scene helpers.
  void desert(glm::vec3 sun_angles = {-13, 165, 0}, bool palms = true, std::string_view sky_top = "#5E9BD8",
              std::string_view horizon = "#FFD9A3");
  std::shared_ptr<Node3D> prop(std::string_view name, glm::vec3 pos, float scale = 1.0f, float turn = 0.0f);
  void put_fighter(glm::vec3 pos, glm::vec3 facing, float scale = 1.2f, const std::string& anim = "Idle");
  void play_anim(const std::string& name, float blend = 0.12f);
  void act(const std::string& name, const std::string& back = "");
  void put_camera(glm::vec3 pos, glm::vec3 look, float fov = 52.0f);
  glm::vec3 screen_to_plane(Vec2 at, float plane_z) const;
  // The camera ray through a point of the layer's content.
  Ray screen_ray(Vec2 at) const;
  // A world point in the layer's content pixels (whatever the picture's size).
  Vec2 to_screen(glm::vec3 world, bool* behind = nullptr) const;
  // The layer's content size (1280 x 720 until the shell tells).
  Vec2 screen() const;

  // ---- the shell
  void input(const Input& in) override;
  void set_size(Vec2 content) override;
  void process(double dt) override;

  // The seed a round takes (the daily try's, or a random one).
  void _seed_round();

 protected:
  void entered_tree() override;
  void exiting_tree() override;

 private:
  void _end_round(bool cheer);

  bool set_up_ = false;
  Vec2 size_{1280.0f, 720.0f};
};

// The heads-up layer of a minigame: the game's own 2D layer, rings, bursts
// and pops, the score plate, the clock, the combo star and the quit button,
// then the countdown, the opening hint or the result panel. The only reader
// of pointer input on a minigame screen.
class MiniGame::MiniHud : public Layer2D {
 public:
  explicit MiniHud(MiniGame* g);

  struct Pop {
    std::string text;
    Vec2 at;
    float age = 0;
    Color col = Color::white();
    bool big = false;
    // Rise added to keep it clear of the pops under it.
    float lift = 0;
  };
  struct Ring {
    Vec2 at;
    float age = 0;
  };

  MiniGame* game = nullptr;
  Fx2D fx;
  std::vector<Pop> _pops;
  std::vector<Ring> _rings;
  double _clock = 0;
  double _over_t = 0;
  Rect _again, _back, _quit;
  bool _down = false;
  std::shared_ptr<Texture> portrait;
  // The fighter's splash picture, cropped to the face for the score plate.
  std::shared_ptr<Texture> face_pic;
  Vec2 size{1280.0f, 720.0f};
  // A start of the next try is awaited (one at a time).
  bool _starting = false;

  static constexpr float POP_LIFE = 1.1f, RING_LIFE = 0.5f;
  static constexpr double OVER_WAIT = 0.8;

  void pop(Vec2 at, std::string_view text, bool big = false, Color col = Color::white());
  void ring(Vec2 at);
  void burst(Vec2 at, const std::vector<Color>& colors, int n = 14, float speed = 300.0f, float size = 9.0f);

  // Where a pop's text lies now, at its current size (content pixels).
  Rect pop_box(const Pop& p) const;

  void input(const Input& in);
  void event(const InputEvent& e);
  void step(double dt);
  void draw(Canvas& ci) override;
  // Whether the again button may be pressed now.
  bool again_allowed() const;
  // "%d:%02d" of the clock and whether it shows in the warning colour now.
  std::string clock_text() const;
  bool clock_blinks() const;

  // Layout (content pixels, the layer's size; mirrored in Arabic).
  Rect plate_rect() const;
  // The centre of the face disc on the score plate, and the square of the
  // splash picture it shows (texture pixels; empty without a picture).
  Vec2 face_centre() const;
  Rect face_region() const;
  Vec2 star_centre() const;
  Rect quit_rect() const;
  Rect panel_rect() const;
  Rect again_rect() const;
  Rect back_rect() const;

  void process(double dt) override { step(dt); }

 protected:
  void entered_tree() override;

 private:
  void _press(Vec2 at);
  void _again_step();
  void _leave();
  void _stack_pops();
  void _draw_shared(Canvas& ci);
  void _draw_countdown(Canvas& ci);
  void _draw_over(Canvas& ci);
};

// An eight-pointed star (the drawing kit's star has four points).
void star8(Canvas& ci, Vec2 c, float r, Color col, float rot = 0.0f);
// One line of text centred on `pen` (its baseline), shrunk to fit `max_w`.
void mini_text(Canvas& ci, Vec2 pen, std::string_view s, int px, Color col, float max_w, float outline = 0,
               bool shadow = false, int weight = 0);

}  // namespace qv
