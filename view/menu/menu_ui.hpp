#pragma once
// Room menu/: the lobby menu, its panels and sheets, and the courtyard behind it.
// The lobby's 2D menu, drawn by hand from scratch every frame over the
// courtyard: the home screen, at most one panel over it, at most one sheet
// over that, and the transient layers (cheer, shows, typing bar, toast).
// While it draws it fills the hit list: one untransformed rectangle and one
// action per live control, where the control rests; a touch runs the action
// of the last registered rectangle that holds it.
//
// MenuUi is that frame (menu_ui.cpp): entering, the frame step, opening and
// closing panels and sheets, the layers and the input. It is built on
// MenuFrame (menu_kit.hpp): the frame state, the hit list and the drawing kit
// every panel draws with. Each panel is a class in its own pair of files
// (MenuShop in menu_shop.hpp and menu_shop.cpp) holding its state, drawing,
// caches, hit rectangles and actions, and reaching the frame and the other
// panels through `ui`. A new panel is one pair of files, one member line
// below and its key in PANELS (or SHEETS).
#include <array>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "core/json.hpp"
#include "platform/geom/types.hpp"
#include "platform/gfx/canvas.hpp"
#include "platform/gfx/texture.hpp"
#include "ui/fx2d.hpp"
#include "ui/league_col.hpp"
#include "view/menu/menu_battle.hpp"
#include "view/menu/menu_chest.hpp"
#include "view/menu/menu_contact.hpp"
#include "view/menu/menu_daily.hpp"
#include "view/menu/menu_fighter_page.hpp"
#include "view/menu/menu_fighters.hpp"
#include "view/menu/menu_home.hpp"
#include "view/menu/menu_kit.hpp"
#include "view/menu/menu_league.hpp"
#include "view/menu/menu_login.hpp"
#include "view/menu/menu_name.hpp"
#include "view/menu/menu_nav.hpp"
#include "view/menu/menu_news.hpp"
#include "view/menu/menu_party.hpp"
#include "view/menu/menu_perks.hpp"
#include "view/menu/menu_player.hpp"
#include "view/menu/menu_quests.hpp"
#include "view/menu/menu_rank.hpp"
#include "view/menu/menu_roads.hpp"
#include "view/menu/menu_room.hpp"
#include "view/menu/menu_settings.hpp"
#include "view/menu/menu_shop.hpp"
#include "view/menu/menu_shows.hpp"
#include "view/menu/menu_skins.hpp"
#include "view/menu/menu_social.hpp"
#include "view/menu/menu_style.hpp"
#include "view/menu/menu_trail.hpp"
#include "view/menu/menu_tribe.hpp"
#include "view/menu/menu_unlock.hpp"
#include "view/menu/menu_yard_api.hpp"
#include "view/menu/text_field.hpp"

namespace qv {

class Canvas;
class Input;
struct InputEvent;
class NetClient;
class Font;

class MenuUi : public MenuFrame {
 public:
  // ---- panel and sheet keys
  static constexpr std::array<std::string_view, 21> PANELS = {
      "fighters", "fighter", "quests", "road",  "shop",   "chest", "login", "name",   "player", "social", "daily",
      "settings", "news",    "update", "league", "rank", "week",  "streak", "trail", "battle", "party"};
  static constexpr std::array<std::string_view, 6> SHEETS = {"delete", "odds", "rules", "blocked", "style", "unlock"};
  static bool is_panel(std::string_view k);
  static bool is_sheet(std::string_view k);

  // ---- guided unlocking
  static constexpr std::array<std::string_view, 9> NEW_ORDER = {"fighters", "road",   "quests", "shop", "battle",
                                                                "daily",    "social", "league", "trail"};
  static constexpr std::array<std::pair<std::string_view, std::string_view>, 6> INFO_PANELS = {{{"fighters", "p_fighters"},
                                                                                                {"quests", "p_quests"},
                                                                                                {"road", "p_road"},
                                                                                                {"social", "p_social"},
                                                                                                {"daily", "p_daily"},
                                                                                                {"trail", "run"}}};

  // ---- a closing panel's fade and the fields' lengths
  static constexpr float CLOSE_FADE = 0.14f;
  static constexpr int NAME_MIN = 2, NAME_LONGEST = 14, EMOTE_MAX = 10, CODE_MAX = 16;

  // ---- process-wide switches
  static inline std::string next_toast;  // shown when the next menu enters
  static inline bool told_locked_out = false;  // the notice of another copy was shown
  static inline bool coach_test = false;  // guidance on whatever the settings
  static inline float kb_test = -1;       // a fixed keyboard height (layout px)
  static inline int touch_test = -1;      // 1: a touch screen, 0: none, -1: ask the device

  explicit MenuUi(MenuYardApi* yard = nullptr);
  ~MenuUi();
  MenuUi(const MenuUi&) = delete;
  MenuUi& operator=(const MenuUi&) = delete;

  // ---- what the root and the shell reach by name
  void _next_chest() { chest._next_chest(); }
  void _level_up(std::string_view id, int old_level) { shows._level_up(id, old_level); }
  void _reveal_fighter(std::string_view id) { shows._reveal_fighter(id); }
  void _show_perk(std::string_view id, int idx) { shows._show_perk(id, idx); }
  void _show_prize(std::string_view id) { shows._show_prize(id); }

  MenuYardApi* menu = nullptr;

  // ---- lifecycle
  void enter();
  void update(double dt);
  void draw(Canvas& ci);
  void input(Input& in);  // every event of the frame, in order
  void event(const InputEvent& e);
  void touch(Vec2 p);     // a press: searches, shows and fields first, then the hit list
  void key(int k, bool repeat = false);

  // ---- frame operations
  void _open(std::string_view name);
  void _close();
  void _say(std::string_view text);
  void _celebrate(std::string_view text, std::string_view face = "", std::string_view badge = "",
                  Color color = pal::SAFFRON);
  Rect _panel_rect() const;
  Rect _frame(Canvas& ci, std::string_view title);
  Vec2 _stage(Canvas& ci, Color colour);
  void _sheet_open(std::string_view name);
  Rect _sheet_box(Canvas& ci, float w, float h, std::string_view title, Color title_col = INK);
  void _draw_panel(Canvas& ci, const std::string& name);
  void _draw_sheet(Canvas& ci);
  void _draw_toast(Canvas& ci);
  void _draw_cheer(Canvas& ci);
  // Panels drawn by later menu pieces hang here, by panel or sheet key.
  std::map<std::string, std::function<void(Canvas&)>, std::less<>> panels, sheets;

  // ---- text fields and typing bar (menu_name.cpp)
  float _keyboard_height() const;
  void _place_typing_bar();
  void _draw_typing(Canvas& ci);
  bool _typing_touch(Vec2 p);
  void _ask_field();
  bool _touch_screen() const;


  // ---- shared state (read by the frame, by more than one panel and by the harness)
  // Lives as long as the menu: a service's answer that arrives after the lobby was rebuilt sees it expired.
  std::shared_ptr<int> _life = std::make_shared<int>(0);
  std::string _closing, _sheet;
  float _close_t = 9.0f, _sheet_t = 0;
  float _flash = 0;
  float _voice_t = 0;
  struct Toast {
    std::string text;
    float age = 0;
  };
  struct Cheer {
    std::string text, face, badge;
    Color color;
    float age = 0;
  };
  std::optional<Toast> _toast;
  std::optional<Cheer> _cheer;
  NetClient* searching = nullptr;
  float _login_done = -1, _after_name = -1;
  bool _login_offered = false, _news_offered = false, _week_offered = false;
  bool _chest_waiting = false;
  float _frame_side = 0;
  // Full-screen shows (drawn by the reward shows); the frame routes touches.
  struct Show {
    bool on = false, leaving = false;
    float age = 0;
    Rect use;  // the style prize's use button
    std::string kind, id;
  };
  Show _reveal, _sprize, _perk_show, _levelup;
  // Guidance and the info overlay over the home screen and the panels.
  std::string _coach;
  std::optional<Vec2> _coach_at;
  std::string _trail_info;
  float _trail_info_t = 0;
  // The league's refresh, asked by the home card and the ranking screen.
  float _lg_at = -1;
  std::string _lg_gain;
  // Fields.
  TextField _name_edit, _chat_edit;
  std::string _edit_kind = "name", _edit_mode = "chat", _ask_mode = "name", _ask_seen, _ask_error;
  Rect _name_home, _bar_btn, _bar;
  TextField* _typing = nullptr;
  Rect _chat_field;                                             // this redraw's field; empty: none
  std::map<std::string, std::string, std::less<>> _edit_texts;  // unsent text by field mode
  std::string _fighter_id;  // the fighter page's fighter, which the shop and the shows open
  MenuNav nav;
  int& _trail_ch = nav.trail_ch;  // the root sets the chapter a finished run reached

  // ---- the panels' state, one struct each in the header beside its drawing;
  // made after `panels` and `sheets`, which the constructors hang drawers in
  MenuFighters fighters{*this};
  MenuFighterPage fighter_page{*this};
  MenuPerks perks{*this};
  MenuSkins skins{*this};
  MenuBattle battle{*this};
  MenuParty party{*this};
  MenuTrail trail{*this};
  MenuRoads roads{*this};
  MenuQuests quests{*this};
  MenuSocial social{*this};
  MenuPlayer player{*this};
  MenuRoom room{*this};
  MenuTribe tribe{*this};
  MenuLeague league{*this};
  MenuRank rank{*this};
  MenuStyle style{*this};
  MenuShop shop{*this};
  MenuSettings settings{*this};
  MenuNews news{*this};
  MenuDaily daily{*this};
  MenuContact contact{*this};
  MenuUnlock unlock{*this};
  MenuHome home{*this};
  MenuChest chest{*this};
  MenuLogin login{*this};
  MenuShows shows{*this};
  MenuName names{*this};

  // ---- developer and test seams
  std::function<bool()> transition_busy;  // null: Transition::busy
  int played_test = -1;                   // >= 0 replaces the matches played

 private:
  void _hit_list_touch(Vec2 p);
  void _drag(Vec2 p, Vec2 delta, bool release);
  void _common_ok(bool& ok) const;
  float poll_at_ = 0;
  float kb_px_ = 0;  // the on-screen keyboard's height as the input last told it
  Vec2 last_touch_;
  bool held_ = false;
};

}  // namespace qv
