#pragma once
// What the squad battle screen talks to besides the battle: the feedback
// sink (sounds, voice lines, haptics, music), the heads-up layer and the
// guided controller. Each is a small interface so the screen runs headless
// under recording fakes (view/battle/match_fakes.hpp) and the later layers plug in
// without the screen changing.
#include <memory>
#include <string>
#include <string_view>

#include <glm/glm.hpp>

#include "core/json.hpp"
#include "core/vec2.hpp"
#include "platform/geom/types.hpp"
#include "sim/sim.hpp"

namespace qv {

class Canvas;
class MatchView;

// Sounds with a level and a least gap, voice lines, haptic pulses and music.
class MatchFeedback {
 public:
  virtual ~MatchFeedback() = default;
  virtual void play(std::string_view name, float db = 0.0f, double gap = 0.05) = 0;
  // A voice line by its name ("ready", "power_rami"); the sink picks the file.
  virtual void say(std::string_view line, double gap = 1.3) = 0;
  virtual void feel(std::string_view kind) = 0;
  virtual void buzz(int ms) = 0;
  virtual void music(std::string_view track) = 0;
  virtual void music_pitch(float pitch) = 0;
  virtual void duck(double seconds, float db) = 0;
};

// The game's own services: Sfx, Voice and Settings.
class ServiceFeedback : public MatchFeedback {
 public:
  void play(std::string_view name, float db, double gap) override;
  void say(std::string_view line, double gap) override;
  void feel(std::string_view kind) override;
  void buzz(int ms) override;
  void music(std::string_view track) override;
  void music_pitch(float pitch) override;
  void duck(double seconds, float db) override;
};

// The heads-up layer as the screen sees it: the intake operations the
// battle events call, and the player's input read back each frame.
class MatchHudApi {
 public:
  virtual ~MatchHudApi() = default;
  // ---- intake
  virtual void banner(const std::string& text, Color col, std::string_view art = {}) = 0;
  virtual void feed(const std::string& text) = 0;
  virtual void emote(int squad, const std::string& word) = 0;
  virtual void collected(std::string_view kind, glm::vec3 at) = 0;
  virtual void damage_number(glm::vec3 at, int dmg, bool on_me) = 0;
  virtual void fused(std::string_view def_id) = 0;
  virtual void knocked(const std::string& name) = 0;
  virtual void show_results(bool busted) = 0;
  virtual void kill_pop(glm::vec3 at, int streak, Color col) = 0;
  virtual void squad_hit(int squad) = 0;
  // ---- input
  virtual Vec2 move_dir() const = 0;
  virtual bool turbo() const = 0;
  virtual bool aiming() const = 0;
  virtual Vec2 aim_vec() const = 0;
  virtual int aim_slot() const = 0;
  // "flyover" moves the camera during the intro; anything else holds it.
  virtual std::string intro_style() const { return "flyover"; }
  // ---- each frame
  // The screen hands itself over at set-up, before any other call.
  virtual void attach(MatchView* /*mv*/) {}
  virtual void update(double /*dt*/) {}
  virtual void draw(Canvas& /*c*/, Vec2 /*size*/) {}
  // A press in content space; true when the layer took it.
  virtual bool press(Vec2 /*at*/) { return false; }
  // The layer takes the window's raw touches itself (and offers them to the
  // guided controller there): the scene tree's press of the same touch is
  // then not offered again.
  virtual bool raw_input() const { return false; }
};

// A guided mode riding on the screen (tutorial, training ground, trail).
class MatchController {
 public:
  virtual ~MatchController() = default;
  Vec2 auto_dir;
  bool auto_turbo = false;
  double show = 0.0;
  double age = 0.0;
  double clock = 0.0;
  bool _closing = false;

  virtual bool allows(std::string_view /*what*/) const { return true; }
  virtual std::string name() const { return ""; }
  virtual bool busy() const { return false; }
  virtual void update(double dt) {
    age += dt;
    clock += dt;
  }
  virtual bool has_target() const { return false; }
  virtual Vec2 target() const { return {}; }
  virtual bool tap(MatchHudApi& /*hud*/, Vec2 /*pos*/) { return false; }
  virtual void finish() {}
  virtual void draw(Canvas& /*c*/) {}
  // Only controllers that answer true here get the battle's events.
  virtual bool wants_events() const { return false; }
  virtual void event(const Sim::Event& /*e*/) {}
  // The trail's storm ring radius; 0 or below: none.
  virtual double ring() const { return 0.0; }
};

// The controllers are built in the rooms above this screen (guided/, trail/),
// which link into the same library; the screen only asks for them at set-up.
// The tutorial, the training ground or none, for the screen's kind of battle.
std::unique_ptr<MatchController> make_guided(MatchView& mv);
// The trail run's controller, from the screen's trail record.
std::unique_ptr<MatchController> make_trail(MatchView& mv, const Json& trail);

}  // namespace qv
