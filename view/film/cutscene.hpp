#pragma once
// Room film/: the opening film, as a scene played with the game's own characters and as a video.
// The scripted opening film, played on the film map with the game's own
// characters: six shots on camera rails (the oasis, the gem mine, the horde
// over the dunes at dusk, the knights, the clash, the title), a letterbox
// with captions and the logo slam drawn by its overlay. Everything random
// comes from the film's own fixed-seed generator, so every showing (and
// every picture of it) is the same.
#include <array>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include <glm/glm.hpp>

#include "core/rng.hpp"
#include "platform/geom/types.hpp"
#include "platform/scene/node.hpp"
#include "platform/scene/visual.hpp"
#include "view/art/art.hpp"
#include "view/film/cutscene_film.hpp"

namespace qv {

class MapView;
class CutsceneUi;
class Input;

class Cutscene : public Node3D, public Film {
 public:
  struct Shot {
    double start;
    const char* caption;
  };
  static constexpr std::array<Shot, 6> SHOTS = {{{0.0, "cut_1"},
                                                 {5.2, "cut_2"},
                                                 {9.4, "cut_3"},
                                                 {14.6, "cut_4"},
                                                 {19.0, "cut_5"},
                                                 {21.6, ""}}};
  static constexpr double LENGTH = 25.2;
  static constexpr float FIELD_Z = 6.3f;
  static constexpr float BLEND = 0.15f;
  static constexpr uint64_t SEED = 1905;

  struct Actor {
    std::shared_ptr<Node3D> node;
    std::shared_ptr<AnimationPlayer> anim;
    LookPtr look;
    std::string current;
    float dir = 1.0f;   // walkers: along +x or -x
    float z = 0.0f;     // horde and heroes: their lane
    float back = 0.0f;  // horde: distance behind the front line
  };
  struct Gem {
    std::shared_ptr<Node3D> node;
    glm::vec3 from{0.0f}, vel{0.0f};
    double start = 0.0;
  };

  Cutscene();
  ~Cutscene() override;

  // ---- state (read by the overlay and tests)
  std::shared_ptr<MapView> map_view;
  std::shared_ptr<Camera3D> camera;
  DirectionalLight* sun = nullptr;
  EnvironmentPtr env;
  int shot = -1;
  std::vector<Actor> walkers, horde, heroes;
  std::vector<Gem> gems;
  float shake = 0.0f, flash = 0.0f;
  bool roared = false, spoke = false, clashed = false;
  std::shared_ptr<CutsceneUi> ui;
  Rng rng{SEED};
  // Entries run so far, in order (tests check which ran).
  std::vector<int> entries;

  // Builds the film (once); entering the tree does it.
  void setup();
  bool is_set_up() const { return set_up_; }
  // One step of the film: the update, then the end at LENGTH.
  void process(double dt) override;
  void update(double dt);

  // The shot whose start `time` has reached; k within it.
  static int shot_at(double time);
  static double shot_end(int s);
  static float ease(float x);

  // Plays an animation by role ("idle", "run") or by name; a name the actor
  // lacks or already plays changes nothing.
  static void play(Actor& a, std::string_view name, float speed = 1.0f);
  static std::string role_name(const Actor& a, std::string_view name);

  // Esc (not a repeat) skips at any time; true when taken.
  bool key(int code, bool repeat);
  // The frame's key events (the shell, tests).
  void input(const Input& in);
  // A press (content space) where the skip plate is live: skips; true when taken.
  bool press_at(Vec2 p);
  // The plate and the rectangle that takes presses, for a screen of width w.
  static Rect skip_rect(float w);
  Vec2 screen{1280.0f, 720.0f};
  // Off for recordings: a recorded film has no skip plate of its own.
  bool skip_plate = true;

 protected:
  void entered_tree() override;

 private:
  void on_skip() override {}
  void enter(int s);
  void place(glm::vec3 eye, glm::vec3 target);
  Actor make(std::string_view id, glm::vec3 pos, float yaw, bool shown);
  void show(std::vector<Actor>& list, bool on);
  double dusk_at_ = -1.0;
  Color sun0_, amb0_, bg0_;
  float energy0_ = 1.0f;
  bool set_up_ = false;
};

// The overlay of the 3D film: flash, the title shot's veil, glow and
// sparkles, the letterbox, the caption, the logo and the skip plate. Drawn
// below the title card; its press catcher sits above every layer.
class CutsceneUi : public Layer2D {
 public:
  static constexpr int ORDER = 60;
  static constexpr int CATCH_ORDER = 130;
  static constexpr float BAR = 78.0f, BAR_LOW = 92.0f, BAND = 9.0f;
  static constexpr float GLOW_R = 400.0f;
  static constexpr int SPARKLES = 26;

  explicit CutsceneUi(Cutscene* film) : Layer2D(ORDER, "cutscene_ui"), film_(film) {}

  void draw(Canvas& ci) override;
  // Opacity of the current caption at the film's time (0 without one).
  static float caption_alpha(double t);
  // The caption's size for a screen of width w (34 px unless too wide).
  static int caption_px(std::string_view text, float w);
  // Scale of the logo at an age into the title shot.
  static float logo_scale(double age);
  // Both films' skip button: the kit's plate, the label and chevrons
  // toward the film's end side, at opacity a (0.85 when fully shown).
  static void skip_button(Canvas& ci, const Rect& r, float a, std::string_view label, int px);
  // The logo's greatest height on screen, and where its letters end as a
  // share of the picture's height (the painted wordmarks leave a margin).
  static constexpr float LOGO_H = 340.0f, LOGO_INK = 0.9f;
  void detach_film() { film_ = nullptr; }

  // Takes presses above every other layer: the skip plate's, and hands the
  // rest to the layer below that would have had them.
  class Catcher : public Layer2D {
   public:
    explicit Catcher(Cutscene* film) : Layer2D(CATCH_ORDER, "cutscene_catch"), film_(film) { takes_presses = true; }
    void press(Vec2 p) override;
    void draw(Canvas&) override {}
    void detach_film() { film_ = nullptr; }

   private:
    Cutscene* film_;
  };

 private:
  Cutscene* film_;
};

// Hands a press to the topmost layer below `self` that takes presses.
void pass_press_below(Layer2D& self, Vec2 p);

}  // namespace qv
