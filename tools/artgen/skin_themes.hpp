#pragma once
// The look of each skin: its colours and what its pieces are shaped as.
#include <string>
#include <vector>

#include "tools/artgen/artgen.hpp"

namespace artgen {

struct SkinTheme {
  std::string fighter, skin;
  int rarity;
  Color main, accent, dark, metal, glow;
  std::string head;       // helm, crown, hood, mane, hat, leaf, horns, fez
  std::string head_opt;   // ears, horns, fin, plume, rays, tricorn, goggles, ""
  std::string shoulder;   // plate, spikes, fur, leaf, crystal, scale, shell
  std::string back;       // wings, quiver, shell, tank, banner, crystal, fin, gear, drum, scroll
  std::string low;        // tail kind: scorpion, viper, phoenix, shark, jackal, dragon
  std::string orbit;      // stars, rays, feathers, bubbles, coins, moons, leaves, sand, bolts, embers, snow
  std::string hand;       // weapon shape
  std::string left;       // shield, dagger
  std::string bird;       // falcon, owl, roc
  std::string root;       // cloud, swirl
};

const std::vector<SkinTheme>& skin_themes();
const SkinTheme* skin_theme(const std::string& fighter, const std::string& skin);

}  // namespace artgen
