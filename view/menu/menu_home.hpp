#pragma once
// The home screen (menu_home.cpp): the top bar, the tiles behind guided
// unlocking, PLAY, the league card, the spotlight and coaches, the info
// overlay and the homecoming; its padlocked tiles of this frame and what the
// top bar, the tiles and the league card write.
#include <array>
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/geom/types.hpp"

namespace qv {

class Canvas;
class MenuUi;

struct MenuHome {
  using Action = std::function<void()>;
  explicit MenuHome(MenuUi& ui);

  MenuUi& ui;

  Rect _play_rect() const;
  Rect _road_rect() const;
  Rect _fighters_rect() const;
  Rect _quests_rect() const;
  Rect _shop_rect() const;
  Rect _social_rect() const;
  Rect _sound_rect() const;
  Rect _lang_rect() const;
  // Tall enough for three rows and the goal line clear of the inner border.
  Rect _league_rect() const;
  Rect _streak_rect() const;
  bool _guided() const;
  int _played() const;
  bool _unlocked(std::string_view key) const;
  void _gate(Canvas& ci, std::string_view key, const Rect& r, Action a, float corner = 24, bool flip = false,
             const Rect& room = {});
  void _draw_gates(Canvas& ci);
  bool _league_shown() const;
  void _league_refresh();
  void _info(Canvas& ci, Vec2 c, std::string_view key);
  void _draw_trail_info(Canvas& ci);
  void _homecoming();
  void _draw_home(Canvas& ci);
  void _draw_talk(Canvas& ci);
  void _draw_new_tile(Canvas& ci);
  void _draw_coach_first(Canvas& ci);
  void _draw_home_league(Canvas& ci);
  void _draw_home_streak(Canvas& ci);
  void _panel_guidance(Canvas& ci, const std::string& name);
  // Which feature the spotlight shows now ("" none), and where.
  std::string_view _spot_key() const;
  Rect _spot_target(std::string_view key) const;
  Vec2 _coin_counter() const;
  void _coins_fly(Vec2 from, int amount);
  void _home_cache();
  void _number_plate(Canvas& ci, const Rect& r, std::string_view icon, int64_t value, int px, std::string_view bump);

  // A tile behind guided unlocking, where this frame drew it.
  struct Gate {
    std::string key;
    Rect rect;
    float corner;
    Affine tf;
    bool flip;
    // Where the padlock and its caption must stay (empty: the usual place),
    // so the tile's name and bar beside it keep clear.
    Rect room;
  };
  std::vector<Gate> gates;
  // What the home screen shows that costs lookups (texts, notice dots, the
  // league card): gathered at most once a second and when the language
  // changes, so a steady frame allocates nothing. Panels that change what it
  // shows drop it (at = -1).
  struct Cache {
    float at = -1;
    bool arabic = false;
    std::string name, avatar, frame, game, game_name, league_id;
    bool dot_style = false, dot_fighters = false, dot_road = false, dot_quests = false, dot_social = false,
         dot_news = false, dot_contact = false, streak_claim = false, streak_lit = false;
    int64_t streak = 0;
    bool league = false, prize = false;
    int place = 0, moved = 0;
    std::string lg_title, lg_ends, goal;
    Color goal_col;
    struct Row {
      int place = 0;
      std::string pts, name;
      Color place_col;
      bool own = false;
    };
    std::array<Row, 3> rows;
    int nrows = 0;
  };
  Cache cache;
};

}  // namespace qv
