#pragma once
// Room arena/: the arena battle screen family.
// What the arena screen talks to besides the battle: its heads-up layer, seen
// only through the notifications the screen sends and the player's input it
// reads back. A recording stand-in (view/arena/arena_fakes.hpp) runs the
// screen headless; the sounds and music go through the squad screen's
// MatchFeedback.
#include <string>
#include <string_view>

#include <glm/glm.hpp>

#include "core/vec2.hpp"
#include "platform/geom/types.hpp"

namespace qv {

class ArenaView;
class Canvas;
class Input;

class ArenaHudApi {
 public:
  virtual ~ArenaHudApi() = default;
  // ---- notifications (each only sets state; drawing follows)
  virtual void number(glm::vec3 at, const std::string& text, Color col) = 0;
  virtual void blow(glm::vec3 at, int64_t key, int amount, Color col) = 0;
  virtual void banner(const std::string& text, Color col) = 0;
  virtual void hurt() = 0;
  virtual void took(int team) = 0;
  virtual void refused(std::string_view what) = 0;
  virtual void great_used(int hero) = 0;
  virtual void hit_from(Vec2 dir) = 0;
  virtual void say(int hero, const std::string& word) = 0;
  virtual void drop(Vec2 at, double left) = 0;
  virtual void got(std::string_view relic) = 0;
  virtual void got_tool() = 0;
  virtual void used_tool(std::string_view tool) = 0;
  virtual void mood(std::string_view id, double left) = 0;
  virtual void came_back(int hero) = 0;
  virtual void fell(int by, int who, bool down = false) = 0;
  virtual void match_over() = 0;
  virtual void finished(int winner) = 0;
  // ---- read back each frame
  virtual Vec2 move_dir() const = 0;
  virtual std::string aiming() const = 0;  // "", "attack" or "super"
  virtual Vec2 aim_vec() const = 0;
  virtual bool watching() const = 0;
  virtual void set_watching(bool on) = 0;
  // ---- life
  // The screen hands itself over before any other call.
  virtual void attach(ArenaView* /*view*/) {}
  virtual void update(double /*dt*/) {}
  virtual void draw(Canvas& /*c*/, Vec2 /*size*/) {}
  // A press routed by the scene tree (content space); true when taken.
  virtual bool press(Vec2 /*at*/) { return false; }
  // Every raw event of a frame (touches with fingers, keys).
  virtual void input(const Input& /*in*/) {}
};

}  // namespace qv
