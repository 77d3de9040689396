#pragma once
// What a fighter can wear: the three skins of every fighter, the levels that
// open them, their pearl prices and cuts, the pearls daily play earns, and the
// skin sets that bot squads wear. Pure: ownership lives in the save.
#include <array>
#include <map>
#include <string>
#include <string_view>

#include "core/json.hpp"
#include "core/rng.hpp"

namespace qv {

class SkinRules {
 public:
  SkinRules() = delete;

  struct Row {
    std::string_view fighter;
    std::array<std::string_view, 3> skins;  // tier 0, 1, 2
  };
  // Fighter id to skin id.
  using Set = std::map<std::string, std::string>;

  static constexpr std::array<Row, 12> LIST = {{
      {"sayyaf", {"falcon", "scorpion", "star"}},
      {"faris", {"lion", "obsidian", "sun"}},
      {"rami", {"ranger", "viper", "phoenix"}},
      {"saqqar", {"sky", "owl", "storm"}},
      {"bahhar", {"pearl", "shark", "kraken"}},
      {"tajir", {"spice", "mogul", "sky"}},
      {"hakeem", {"herb", "moon", "life"}},
      {"kashshaf", {"dune", "jackal", "storm"}},
      {"rammah", {"palm", "scarab", "dragon"}},
      {"tabbal", {"festival", "bull", "thunder"}},
      {"haddad", {"bronze", "golem", "meteor"}},
      {"naffat", {"alchemist", "frost", "dragon"}},
  }};
  static constexpr std::array<int, 3> LEVEL = {5, 15, 20};
  static constexpr std::array<int, 3> PEARLS = {300, 900, 2500};
  static constexpr double UNLOCK_OFF = 0.25;
  static constexpr int UNLOCK_HOURS = 48;
  static constexpr double FEATURE_OFF = 0.2;

  static constexpr int EARN_QUEST = 4;
  static constexpr int EARN_QUEST_BONUS = 6;
  static constexpr std::array<int, 7> EARN_LOGIN = {3, 3, 3, 3, 3, 3, 15};
  static constexpr int EARN_ROAD = 10;
  static constexpr int EARN_LEAGUE = 50;

  static constexpr double SHOW_CHANCE = 0.4;
  static constexpr std::array<double, 3> SHOW_TIERS = {0.68, 0.24, 0.08};

  // The fighter's skin list, or nullptr for a fighter not in LIST.
  static const Row* row(std::string_view fighter);
  // Tier 0..2 of a skin of a fighter; -1 when it is not one of its skins.
  static int tier(std::string_view fighter, std::string_view skin);
  // Skin id of a tier; "" when the fighter or the tier is unknown.
  static std::string_view skin_at(std::string_view fighter, int tier);
  // Pearl price: the tier's full price less the larger cut that applies.
  static int price(int tier, bool offered, bool featured = false);
  // Pearls of a login day, the day clamped into 1..7.
  static int earn_login(int day);
  // The skins actually worn in a save's skins section.
  static Set worn_of(const Json& skins);
  // One bot squad's skin set: one draw when undressed, two when dressed.
  static Set showcase(Rng& rng);
};

}  // namespace qv
