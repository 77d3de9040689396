#pragma once
// The fighter page's skins tab's state (menu_skins.cpp): the turning preview,
// the drag that turns it and where the tab's controls rested.
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/geom/types.hpp"

namespace qv {

class SkinStage;

struct MenuSkins {
  // The turning preview (one per lobby, made on first use), where it rests,
  // whether a drag turns it and its idle clock (a press zeroes it).
  std::shared_ptr<SkinStage> stage;
  Rect rect;
  bool drag = false;
  float idle = 0;
  std::function<void(float)> turn;  // turns the stage by a drag
  // Where the grid's cards and the action bar's buttons rested in the last frame.
  struct Card {
    std::string key;
    Rect rect;
  };
  std::vector<Card> cards;
  Rect btn, try_btn;
  // Rebuilds a courtyard walker in its worn look; null: the lobby's rewalk.
  std::function<void(const std::string&)> rewalk_test;
};

}  // namespace qv
