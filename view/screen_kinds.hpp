#pragma once
// view/ itself holds only what every screen shares: this table of screen kinds.
// Screens that later work adds (the arena battle, the minigames, private
// rooms) are made through this one table by kind. The root asks it for a
// screen; the menu asks whether a kind exists and shows an absent one as not
// open yet, so nothing else changes when a screen arrives: it registers its
// maker here.
#include <array>
#include <functional>
#include <memory>
#include <string_view>

#include "core/json.hpp"
#include "core/signal.hpp"
#include "core/vec2.hpp"
#include "platform/scene/node.hpp"

namespace qv {

class Input;

// What the root wires of a screen made by kind, and what the shell feeds it:
// the frame's input and the content size.
class KindScreen {
 public:
  virtual ~KindScreen() = default;
  virtual void input(const Input& /*in*/) {}
  virtual void set_size(Vec2 /*content*/) {}
  Signal<> finished;      // a minigame's end
  Signal<> back_to_menu;
  Signal<> play_again;
};

class ScreenKinds {
 public:
  // "arena" (args: hero, mode), "minigame" (args: id, daily), "room" (args: code).
  static constexpr std::array<std::string_view, 3> KINDS = {"arena", "minigame", "room"};
  // A maker's node is also a KindScreen.
  using Maker = std::function<std::shared_ptr<Node>(const Json& args)>;

  static bool known(std::string_view kind);
  // A maker is registered for the kind.
  static bool exists(std::string_view kind);
  // False, and nothing kept, for a kind outside KINDS or an empty maker.
  static bool add(std::string_view kind, Maker make);
  static void remove(std::string_view kind);
  // The kind's screen; null when it is absent or its maker made none.
  static std::shared_ptr<Node> make(std::string_view kind, const Json& args = Json::object());
};

}  // namespace qv
