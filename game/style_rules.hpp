#pragma once
// The forty-two cosmetic style items (titles, avatar frames, knock-out
// effects, roll trails), how each is earned, their display order and colours,
// and the stable title and frame of a bot. Pure: ownership lives in the save.
#include <array>
#include <span>
#include <string>
#include <string_view>

namespace qv {

class StyleRules {
 public:
  StyleRules() = delete;

  struct Item {
    std::string_view id;
    std::string_view kind;   // one of KINDS
    std::string_view earn;   // statistic key, "season" or "league"
    int n;                   // statistic goal; 0 for given items
    std::string_view theme;  // season items: "caravan", "storm", "nights" or "any"
    std::string_view col;    // "#RRGGBB"
  };
  struct Color {
    float r = 1, g = 1, b = 1, a = 1;  // sRGB, 0..1
  };
  struct BotStyle {
    std::string_view title;  // "" for none
    std::string_view frame;
  };

  static constexpr std::array<std::string_view, 4> KINDS = {"title", "frame", "ko", "trail"};
  static constexpr std::array<std::string_view, 3> THEMES = {"caravan", "storm", "nights"};

  // Kind by kind in display order (ORDER); see order().
  static constexpr std::array<Item, 42> ITEMS = {{
      {"t_rain", "title", "wins", 1, "", "#9ED8F0"},
      {"t_field", "title", "matches", 100, "", "#E8C98A"},
      {"t_dust", "title", "best_streak", 5, "", "#F0B040"},
      {"t_breaker", "title", "busts", 50, "", "#E06A4A"},
      {"t_pathfinder", "title", "trail", 3, "", "#A0D890"},
      {"t_dunes", "title", "peak", 600, "", "#E8A860"},
      {"t_caravan", "title", "fighters", 12, "", "#C8A0F0"},
      {"t_hunter", "title", "monsters", 3000, "", "#8FC06A"},
      {"t_gems", "title", "gems", 6000, "", "#6AD8C8"},
      {"t_champion", "title", "peak", 1500, "", "#FFD24A"},
      {"t_cv_guard", "title", "season", 0, "caravan", "#FFB45A"},
      {"t_cv_road", "title", "season", 0, "caravan", "#FFB45A"},
      {"t_cv_caller", "title", "season", 0, "caravan", "#FFB45A"},
      {"t_cv_lantern", "title", "season", 0, "caravan", "#FFB45A"},
      {"t_st_child", "title", "season", 0, "storm", "#E0A060"},
      {"t_st_rider", "title", "season", 0, "storm", "#E0A060"},
      {"t_st_eye", "title", "season", 0, "storm", "#E0A060"},
      {"t_st_rock", "title", "season", 0, "storm", "#E0A060"},
      {"t_nt_watch", "title", "season", 0, "nights", "#9CC8FF"},
      {"t_nt_stars", "title", "season", 0, "nights", "#9CC8FF"},
      {"t_nt_falcon", "title", "season", 0, "nights", "#9CC8FF"},
      {"t_nt_ember", "title", "season", 0, "nights", "#9CC8FF"},
      {"f_sadu", "frame", "matches", 50, "", "#C0392B"},
      {"f_gold", "frame", "peak", 300, "", "#FFD24A"},
      {"f_blades", "frame", "level", 15, "", "#C8D4E0"},
      {"f_crown", "frame", "peak", 1500, "", "#B07CFF"},
      {"f_week", "frame", "league", 0, "", "#E8B04A"},
      {"f_cv_rope", "frame", "season", 0, "caravan", "#C89A5A"},
      {"f_st_dune", "frame", "season", 0, "storm", "#D89A50"},
      {"f_nt_sky", "frame", "season", 0, "nights", "#3A5AA8"},
      {"f_palm", "frame", "season", 0, "any", "#E8C050"},
      {"k_sand", "ko", "busts", 10, "", "#E8C98A"},
      {"k_gold", "ko", "wins", 50, "", "#FFD24A"},
      {"k_cv_lantern", "ko", "season", 0, "caravan", "#FFB45A"},
      {"k_st_whirl", "ko", "season", 0, "storm", "#D8A868"},
      {"k_nt_stars", "ko", "season", 0, "nights", "#B8D8FF"},
      {"k_fire", "ko", "season", 0, "any", "#FF7AA0"},
      {"r_dust", "trail", "matches", 25, "", "#FFE08A"},
      {"r_cv_ember", "trail", "season", 0, "caravan", "#FFB45A"},
      {"r_st_sand", "trail", "season", 0, "storm", "#E8C98A"},
      {"r_nt_star", "trail", "season", 0, "nights", "#9CC8FF"},
      {"r_flame", "trail", "season", 0, "any", "#FF7A3A"},
  }};

  // The item record, or nullptr for an id that is not an item.
  static const Item* find(std::string_view id);
  // Items of one kind in display order; empty for an unknown kind.
  static std::span<const Item> order(std::string_view kind);
  static bool is_kind(std::string_view kind);

  static std::string_view kind_of(std::string_view id);
  static bool is_season(std::string_view id);
  static bool is_given(std::string_view id);
  // "#RRGGBB" of the item; "#FFFFFF" for an id that is not an item.
  static std::string_view col_of(std::string_view id);
  static Color color_of(std::string_view id);
  static std::string_view theme_of_month(std::string_view month);
  static int months_until(std::string_view month, std::string_view theme);
  // A bot's title and frame: the same for the same name, form and month on
  // every device. An empty month means the local date's month.
  static BotStyle bot_style(std::string_view name, double form, std::string_view month = "");
};

}  // namespace qv
