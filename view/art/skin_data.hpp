#pragma once
// The skin table: three skins per fighter, each a name in both languages, a
// rarity 1..3 and the look keys it lays over the fighter's own look. Order
// follows the skin rules (the lobby lists skins in table order).
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "core/json.hpp"

namespace qv {

class SkinData {
 public:
  SkinData() = delete;

  struct Skin {
    std::string id;
    std::string ar, en;
    int rarity = 0;
    Json look;  // look keys; null removes the base key
  };
  struct Fighter {
    std::string id;
    std::vector<Skin> skins;
  };
  static const std::vector<Fighter>& SKINS();
  // The record, or null for a fighter or skin the table does not hold.
  static const Skin* find(std::string_view fighter, std::string_view skin);
  // 0 when there is no record.
  static int rarity(std::string_view fighter, std::string_view skin);
  // The fighter's head height, where its head and orbit pieces sit.
  static double head_height(std::string_view fighter);
};

}  // namespace qv
