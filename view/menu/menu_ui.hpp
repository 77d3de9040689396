#pragma once
// Room menu/: the lobby menu, its panels and sheets, and the courtyard behind it.
// The lobby's 2D menu, drawn by hand from scratch every frame over the
// courtyard: the home screen, at most one panel over it, at most one sheet
// over that, and the transient layers (cheer, shows, typing bar, toast).
// While it draws it fills the hit list: one untransformed rectangle and one
// action per live control, where the control rests; a touch runs the action
// of the last registered rectangle that holds it.
//
// Frame, input and automatic openings: menu_ui.cpp; home screen: menu_home.cpp;
// drawing kit: menu_kit.cpp; fields, typing bar, name ask, account card:
// menu_name.cpp. Each panel keeps its state in a struct of the header beside
// its drawing (MenuShop in menu_shop.hpp for menu_shop.cpp); the menu holds
// one of each, and its methods, a group per panel below, draw from them.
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
#include "view/menu/menu_fighters.hpp"
#include "view/menu/menu_home.hpp"
#include "view/menu/menu_league.hpp"
#include "view/menu/menu_login.hpp"
#include "view/menu/menu_name.hpp"
#include "view/menu/menu_news.hpp"
#include "view/menu/menu_party.hpp"
#include "view/menu/menu_player.hpp"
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

// The menu's text style: a colour, alignment, wrap width and an ink outline.
TextStyle menu_style(Color c, Align a = Align::Center, float width = 0, float outline = 0);
// A press's feel: the device's haptic and its sound.
void menu_feel(std::string_view what);

class MenuUi {
 public:
  using Action = std::function<void()>;
  struct Hit {
    Rect rect;
    Action action;
  };

  // ---- panel and sheet keys
  static constexpr std::array<std::string_view, 21> PANELS = {
      "fighters", "fighter", "quests", "road",  "shop",   "chest", "login", "name",   "player", "social", "daily",
      "settings", "news",    "update", "league", "rank", "week",  "streak", "trail", "battle", "party"};
  static constexpr std::array<std::string_view, 6> SHEETS = {"delete", "odds", "rules", "blocked", "style", "unlock"};
  static bool is_panel(std::string_view k);
  static bool is_sheet(std::string_view k);

  // ---- guided unlocking
  struct Unlock {
    std::string_view key;
    int matches;
  };
  static constexpr std::array<Unlock, 11> UNLOCK = {{{"road", 1},
                                                     {"fighters", 1},
                                                     {"quests", 2},
                                                     {"shop", 2},
                                                     {"arena", 2},
                                                     {"battle", 2},
                                                     {"daily", 3},
                                                     {"social", 3},
                                                     {"season", 3},
                                                     {"league", 4},
                                                     {"trail", 4}}};
  static constexpr std::array<std::string_view, 9> NEW_ORDER = {"fighters", "road",   "quests", "shop", "battle",
                                                                "daily",    "social", "league", "trail"};
  static constexpr std::array<std::pair<std::string_view, std::string_view>, 6> INFO_PANELS = {{{"fighters", "p_fighters"},
                                                                                                {"quests", "p_quests"},
                                                                                                {"road", "p_road"},
                                                                                                {"social", "p_social"},
                                                                                                {"daily", "p_daily"},
                                                                                                {"trail", "run"}}};
  static int unlock_need(std::string_view key);  // 0 for a key not in the table

  // ---- kit constants
  static constexpr Color INK = Color::rgb(0x2A1A12), CREAM = Color::rgb(0xFFF4DC), GOLD = Color::rgb(0xFFD23F),
                         RED = Color::rgb(0xE0483A), GREY = Color::rgb(0x6A6058);
  static constexpr float TOAST_LIFE = 1.6f, CHEER_LIFE = 2.4f, CLOSE_FADE = 0.14f;
  static constexpr int NAME_MIN = 2, NAME_LONGEST = 14, EMOTE_MAX = 10, CODE_MAX = 16;
  static Color chest_glow(std::string_view kind);
  static float chest_size(std::string_view kind);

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
  void set_size(Vec2 s) { size_ = s; }
  Vec2 size() const { return size_; }

  // ---- lifecycle
  void enter();
  void update(double dt);
  void draw(Canvas& ci);
  void input(Input& in);  // every event of the frame, in order
  void event(const InputEvent& e);
  void touch(Vec2 p);     // a press (rule 7 of the input)
  void key(int k, bool repeat = false);

  // ---- frame operations
  void _open(std::string_view name);
  void _close();
  void _say(std::string_view text);
  void _celebrate(std::string_view text, std::string_view face = "", std::string_view badge = "",
                  Color color = Color::rgb(0xFFD23F));
  void _hit(const Rect& r, Action a);
  void _tf(Canvas& ci, const Affine& m);
  Rect _panel_rect() const;
  Rect _frame(Canvas& ci, std::string_view title);
  Vec2 _stage(Canvas& ci, Color colour);
  void _sheet_open(std::string_view name);
  Rect _sheet_box(Canvas& ci, float w, float h, std::string_view title, Color title_col = INK);
  void _draw_panel(Canvas& ci, const std::string& name);
  void _draw_sheet(Canvas& ci);
  // Panels drawn by later menu pieces hang here, by panel or sheet key.
  std::map<std::string, std::function<void(Canvas&)>, std::less<>> panels, sheets;

  // ---- drawing kit (menu_kit.cpp)
  int _roll(std::string_view key, double target);
  float _enter(int i, float delay = 0.1f) const;
  void _stagger(Canvas& ci, int i, Vec2 centre, std::string_view key = "");
  Rect _tile(Canvas& ci, const Rect& r, std::string_view name, std::string_view piece = "tile_wood", float slide = 0);
  void _btn(Canvas& ci, const Rect& r, std::string_view text, Color colour, bool enabled, Action a, int px = 24);
  void _tab(Canvas& ci, const Rect& r, std::string_view text, bool on, Action a);
  void _progress(Canvas& ci, const Rect& r, float frac, std::string_view text, Color colour = Color::rgb(0xFFC531));
  void _card_bar(Canvas& ci, const Rect& r, float frac, std::string_view text);
  void _dot(Canvas& ci, Vec2 c);
  void _chest_icon(Canvas& ci, Vec2 c, float s, bool open = false, std::string_view kind = "wood");
  void _stat(Canvas& ci, const Rect& r, int i, Color accent, std::string_view value, std::string_view label);
  void _para(Canvas& ci, const Rect& r, std::string_view text, int px, Color colour, int weight = 700);
  void _chips(Canvas& ci, Vec2 centre, const std::vector<std::pair<std::string, Color>>& items, int px = 17);
  void _head(Canvas& ci, const Rect& r, std::string_view text, Color colour);
  void _line(Canvas& ci, const Rect& r, std::string_view text, int px, Color colour, int weight = 800,
             float outline = 0, bool far = false);
  void _side_card(Canvas& ci, const Rect& r, std::string_view title);
  void _face_disc(Canvas& ci, Vec2 c, float r, std::string_view face, Color fill, std::string_view frame = "");
  void _badge(Canvas& ci, Vec2 c, float r, std::string_view badge, Color color);
  void _bubble(Canvas& ci, Vec2 c, Vec2 size, Color colour, float side);
  void _glass(Canvas& ci, Vec2 c, float r);
  void _lock(Canvas& ci, Vec2 c, float s);
  void _priced(Canvas& ci, const Rect& face, std::string_view text, int price, int px);
  void _ribbon(Canvas& ci, const Rect& r, Color colour);
  void _burst(Canvas& ci, Vec2 c, float r, Color colour, float turn);
  void _rays(Canvas& ci, Vec2 c, float r, Color colour, float turn, int n = 12);
  void _shockwave(Canvas& ci, Vec2 c, float r, Color colour, float at);
  void _stamp(Canvas& ci, std::string_view key, Vec2 c, std::string_view text, int px, Color colour, float width);
  bool _big_art(Canvas& ci, std::string_view id, const Rect& area, Color tint = Color::white());
  void _shield(Canvas& ci, Vec2 c, float r, std::string_view league, bool lit = true);
  void _gear(Canvas& ci, Vec2 c, float r, Color colour);
  void _hand(Canvas& ci, Vec2 at);
  static std::vector<Vec2> _round_poly(const Rect& r, float radius);
  void _clipped(Canvas& ci, const std::vector<Vec2>& poly, const std::vector<Vec2>& shape, Color colour);
  // The fighter's portrait in a square, or a drawn head while the picture
  // is missing.
  void _portrait(Canvas& ci, std::string_view id, const Rect& square, Color tint = Color::white());
  void _draw_toast(Canvas& ci);
  void _draw_cheer(Canvas& ci);
  // Pictures: the packaged skin picture (painted, else the skins' splash), remembered.
  TexturePtr _skin_tex(std::string_view id, std::string_view skin);

  // ---- formatters
  static int _fit_px(std::string_view text, int px, int least, float width);
  static std::string _time_left(int64_t seconds);
  static std::string _clock_text(int64_t seconds);
  static std::string _span(int64_t seconds);
  static std::string _reward_text(const Json& reward);
  static std::string _thousands(int64_t n);
  // Opens a page in the system browser only when it is an https address; anything else is refused with a log line.
  static bool _open_web(std::string_view url);
  // [first, shown] of a scrolled list; clamps and writes back `_scroll`.
  std::pair<int, int> _window(const Rect& area, float row_h, int count, bool from_end);

  // ---- text fields and typing bar (menu_name.cpp)
  float _keyboard_height() const;
  void _place_typing_bar();
  void _draw_typing(Canvas& ci);
  bool _typing_touch(Vec2 p);
  void _ask_field();
  bool _touch_screen() const;

  // ---- fighters list, fighter page, perk road and upgrade strip (menu_fighters.hpp)
  void _open_fighter(std::string_view id, int tab = 0);  // the fighter page; tab 1: skins
  void _draw_fighters(Canvas& ci);
  void _show_fighter(std::string_view id);
  void _speak();
  void _upgrade_fighter(std::string_view id);  // the list's and the strip's upgrade action
  void _step_fighter(int by);                  // the stage's arrows
  void _draw_fighter(Canvas& ci);
  void _hero_card(Canvas& ci, const Rect& r, int i);
  void _hero_stage(Canvas& ci, const Rect& r, std::string_view id, bool boxed);
  void _hero_sign(Canvas& ci, const Rect& stage, std::string_view id);
  void _hero_small(Canvas& ci, const Rect& r, int i, const char* key, std::string_view head, Color col,
                   std::string_view title, const std::vector<std::pair<std::string, Color>>& chips,
                   const std::function<void(Vec2, float)>& draw_icon);
  void _hero_rows(Canvas& ci, const Rect& r, std::string_view id);
  void _hero_bubble(Canvas& ci, const Rect& card, std::string_view words);
  void _hero_perks(Canvas& ci, const Rect& r, std::string_view id);
  void _hero_upgrade(Canvas& ci, const Rect& r, std::string_view id, int i);
  void _hero_locked(Canvas& ci, const Rect& r, std::string_view id);
  void _trail_to_captive();  // the locked strip's trail button
  // What the page writes, apart from the drawing.
  static std::string _trait_chip(std::string_view id, int lv);  // "" without a chip
  static std::vector<std::pair<std::string, Color>> _power_chips(std::string_view id, int lv);
  static std::array<std::string, 4> _hero_stats(std::string_view id, int lv);
  static std::string _hero_words(std::string_view id, std::string_view info);
  // Where the level stands on the perk road, in steps: -0.42 the track's
  // start, 0..6 the steps.
  static float _perk_here(int lv);
  static std::string _perk_num(std::string_view num, bool arabic);  // "-1s" reads "-1 ث" in Arabic
  // [health, damage] gained from lv to lv + 1.
  static std::array<int, 2> _level_gains(std::string_view id, int lv);
  // The fighter's save record, read as the page shows it.
  static bool _owned(std::string_view id);
  static int _level_of(std::string_view id);
  static int _copies(std::string_view id);
  static int _pieces(std::string_view id);  // rescue pieces held on the trail
  static uint64_t _fighters_stamp(std::string_view only = {});
  void _fighters_cache();
  void _fighter_page_cache(std::string_view id);

  // ---- the fighter page's skins tab (menu_skins.hpp)
  void _draw_skins_tab(Canvas& ci, const Rect& area);
  // One look of the grid: sk "" is the fighter's own look (rarity 0).
  void _skin_card(Canvas& ci, const Rect& r, std::string_view id, std::string_view sk, int rarity,
                  std::string_view name, bool open, bool mine, bool on, bool worn, const TexturePtr& pic, bool rtl,
                  int i);
  void _skin_bar(Canvas& ci, const Rect& bar, std::string_view id, std::string_view pick);
  void _skin_preview(Canvas& ci, const Rect& box, std::string_view id, std::string_view pick, int rarity, bool hidden);
  void _skin_buy(const std::string& id, const std::string& skin);
  void _skin_try(const std::string& id, const std::string& skin);
  void _rewalk(const std::string& id);
  // Before the frame's 3D pass: the preview stops unless its tab is on.
  void _skin_rest_unless_shown();

  // ---- unlock sheet (menu_unlock.hpp)
  void _draw_unlock_sheet(Canvas& ci);

  // ---- battle chip and picker, search overlay, invite banner (menu_battle.hpp)
  void _play();  // PLAY: the chosen battle, alone or for the party
  Rect _chip_rect() const {
    const Rect p = home._play_rect();
    return {p.x + 4, p.y - 14 - 84, p.w - 8, 84};
  }
  void _draw_battle_chip(Canvas& ci);  // home step 17
  static constexpr std::array<std::string_view, 3> BATTLES = {"squad", "gems", "last"};  // the picker's order
  static constexpr std::array<bool, 3> BATTLE_ONLINE = {true, true, true};
  static constexpr std::array<bool, 3> BATTLE_PAYS = {true, true, true};
  static constexpr std::array<Color, 3> BATTLE_COL = {Color::rgb(0x2B5FB8), Color::rgb(0x1F8A7A),
                                                      Color::rgb(0xB8322A)};  // a missing picture's fill
  static int _battle_index(std::string_view kind);  // -1 outside BATTLES
  std::string _battle() const;                      // what PLAY starts now
  bool _battle_open(std::string_view kind) const;
  bool _battle_duo() const;
  std::string _party_choice() const;  // "duo" or "last" for Last Knight
  bool _party_member() const;         // in a party of two or more, not its leader
  void _choose_battle(std::string_view kind);
  void _pick_battle(std::string_view kind);
  void _set_duo(bool duo);  // the Solo/Duo switch
  Rect _battle_area() const;
  Rect _battle_card_rect(int i) const;  // the card of BATTLES[i], where it rests
  Rect _battle_row_rect(int i) const;   // 0 the trail, 1 the party
  Rect _battle_duo_rect(int i) const;   // 0 Solo, 1 Duo
  void _battle_pic(Canvas& ci, std::string_view kind, const Rect& r);
  static std::vector<std::string> _battle_facts(std::string_view kind, bool duo);
  static std::string _battle_pays(std::string_view kind);
  bool _trail_waiting() const;
  void _draw_battle(Canvas& ci);
  void _draw_invite(Canvas& ci);
  void _draw_search(Canvas& ci);
  MenuBattle::SearchText _search_text() const;  // the overlay's heading and lines
  void _battle_cache();

  // ---- party strip and party panel (menu_party.hpp)
  void _draw_party_strip(Canvas& ci);  // home step 17
  void _open_room();                   // the social panel's room view, making the room
  void _open_party();                  // asks for the live friends again, opens "party"
  Rect _party_strip_rect() const;      // above the battle chip: a pill alone, the chip's width in a party
  void _draw_party(Canvas& ci);
  void _party_invite(int i);  // row i of the friends column
  void _party_cache();

  // ---- trail page (menu_trail.hpp)
  void _open_trail_page();
  void _start_trail(bool daily, int revenge = -1);
  void _draw_trail(Canvas& ci);
  void _draw_trail_day(Canvas& ci, const Rect& r, const Json& state);
  void _draw_trail_warn(Canvas& ci);
  bool _trail_pass_ready() const;
  void _map_sign(Canvas& ci, Vec2 c, float s);
  void _trail_chapters(Canvas& ci, const Rect& col);
  void _trail_captive(Canvas& ci, const Rect& r);
  void _trail_side(Canvas& ci, const Rect& col);
  void _trail_pass_card(Canvas& ci, const Rect& r);
  void _trail_raid_list(Canvas& ci, const Rect& r);
  void _trail_strip(Canvas& ci, const Rect& r);
  void _trail_info_btn(Canvas& ci, Vec2 c, const char* key);  // key: a literal
  void _trail_flat_btn(Canvas& ci, const Rect& r, std::string_view text, Color colour, bool enabled, Action a,
                       int px = 24);
  void _trail_pick(int ch);
  void _trail_claim_pass();
  void _trail_claim_held();
  static uint64_t _trail_stamp();
  void _trail_cache();

  // ---- quests, trophy road and season road (menu_roads.hpp)
  void _season_ribbon(Canvas& ci, const Rect& tile);  // over the home road tile
  void _draw_quests(Canvas& ci);
  void _draw_road(Canvas& ci);
  void _road_tabs(Canvas& ci);
  void _draw_trophy_road(Canvas& ci, const Rect& area);
  void _road_body(Canvas& ci, const Rect& area, bool season);  // what both roads share
  void _draw_season(Canvas& ci, const Rect& area);
  static std::string _season_what(const Json& grant);
  void _season_art(Canvas& ci, const Rect& art, std::string_view id, bool moving);
  static std::string _season_left_text();
  void _season_got(const Json& grant, const Rect& card, int i);
  void _road_step_claimed(const Rect& card, const std::string& key, Color first, Color last);
  void _road_claim(int k);    // the trophy road's Claim on card k of the page
  void _season_claim(int k);  // the season road's
  void _quest_claim(int i);
  void _quest_bonus();
  // Page arithmetic: pages of n steps, the page of the next claim, the season
  // road's length with c steps claimed.
  static int _road_pages(int n) { return std::max(1, (n + MenuRoads::PAGE - 1) / MenuRoads::PAGE); }
  static int _road_first_page(int claimed, int n) {
    return std::clamp(claimed / MenuRoads::PAGE, 0, _road_pages(n) - 1);
  }
  static int _season_length(int claimed);
  // The progress line's fill in slots.
  static float _road_fill(int64_t have, const MenuRoads::Mark* marks, int n);
  // Where the pieces rest (the panel at rest): content area, card k of a page,
  // its foot button, the page arrows (+1 next, -1 previous), the tabs, a quest
  // row and its button, the bonus row and its button.
  Rect _road_area() const;
  float _road_slot_x(float pos) const;  // a slot position on the line to x
  Rect _road_card(int k) const;
  Rect _road_foot(int k) const;
  Rect _road_arrow(int dir) const;
  Rect _road_tab_rect(bool season) const;
  Rect _quest_row(int i) const;
  Rect _quest_btn(int i) const;
  Rect _quest_bonus_row() const;
  Rect _quest_bonus_btn() const;
  void _trophy_road_cache();
  void _season_road_cache();
  void _quests_cache();

  // ---- the Majlis: chat, friends and direct messages (menu_social.hpp)
  void _draw_social(Canvas& ci);
  void _draw_chat(Canvas& ci, const Rect& area, std::string_view channel);
  void _send_chat();
  std::string_view _chat_channel();
  void _place_chat_field();
  // Puts the text field at `field` for this frame; until it comes up (or while the typing bar holds it) its place shows the hint.
  void _chat_field_at(Canvas& ci, const Rect& field, std::string_view hint);
  void _choose_social_tab(std::string_view tab);
  void _draw_friends(Canvas& ci, const Rect& body);
  void _draw_friend_list(Canvas& ci, const Rect& body);
  void _draw_dm(Canvas& ci, const Rect& body);
  void _friend_name(Canvas& ci, Vec2 at, std::string_view name, std::string_view status, float width, bool rtl);
  void _open_dm(const std::string& id);
  void _social_cache();

  // ---- player card, report overlay and blocked sheet (menu_player.hpp)
  void _view_player(const std::string& id, const std::string& name, const std::string& face, int64_t trophies = -1,
                    const std::string& tribe_id = "?");
  Json _card() const;
  void _draw_player(Canvas& ci);
  void _draw_report(Canvas& ci);
  void _send_report(std::string_view reason);
  void _draw_blocked_sheet(Canvas& ci);
  void _toggle_block();
  void _card_cache();

  // ---- the friends tab's custom game room (menu_room.hpp)
  void _draw_room(Canvas& ci, const Rect& body);
  // The choices offered: maps ("random", the layouts, the extra maps), match
  // events ("random", "none", the events) and squad counts.
  static const std::array<std::string_view, 6> ROOM_MAPS;
  static const std::array<std::string_view, 5> ROOM_MODS;
  static constexpr std::array<int, 4> ROOM_SQUADS = {5, 6, 8, 10};
  static constexpr int ROOM_ROWS_OFFERED = 6;  // rows, the player's own included, before invites stop
  // Where the room's pieces rest, from the menu's size and language.
  MenuRoom::Geom _room_geom() const;                  // the room view of the social panel at rest
  MenuRoom::Geom _room_geom(const Rect& body) const;  // in the friends tab's body
  uint64_t _room_stamp() const;
  void _room_cache(const MenuRoom::Geom& g);
  void _room_set(std::string_view field, Json value);  // a choice, written to the room record
  void _room_invite(int row);
  void _room_uninvite(int row);
  void _room_start();
  void _room_back();

  // ---- the Majlis's tribe tab (menu_tribe.hpp)
  void _draw_tribe(Canvas& ci, const Rect& body);
  bool _tribe_search_shown() const;
  void _draw_tribe_list(Canvas& ci, const Rect& area);
  void _tribe_row(Canvas& ci, const Rect& r, int index, const Json& tribe);
  void _draw_tribe_form(Canvas& ci, const Rect& area);
  void _draw_tribe_home(Canvas& ci, const Rect& area, const Json& tribe);
  void _draw_goals(Canvas& ci, const Rect& body, const Json& tribe);
  void _join_tribe(const std::string& id);
  void _found_tribe();
  void _open_tribe_form();
  void _tribe_cache();

  // ---- league shows and streak page (menu_league.hpp)
  static constexpr Color CROWN_JEWEL = Color::rgb(0xD8283A), GUARD_TEAL = Color::rgb(0x2FA6B8);
  void _draw_league(Canvas& ci);
  void _draw_week(Canvas& ci);
  void _draw_streak(Canvas& ci);
  void _week_claim();
  void _streak_claim();
  void _crest(Canvas& ci, Vec2 c, float r, std::string_view league);
  void _guard(Canvas& ci, Vec2 c, float r, bool held);
  // The week record read as the show reads it: indices clamped to 0..5, a
  // missing "to" counting as "from"; kind "up", "down", "stay" or "away".
  static int _week_from(const Json& week);
  static int _week_to(const Json& week);
  static std::string_view _week_kind(const Json& week);
  static Color _week_colour(const Json& week);  // the stage's colour
  // Six milestone days around the next milestone.
  static std::array<int, 6> _streak_days(int next);
  static std::vector<MenuLeague::PrizeChip> _prize_chip_list(const Json& prize);
  void _prize_chips(Canvas& ci, Vec2 centre, const std::vector<MenuLeague::PrizeChip>& chips);
  // Where the buttons rest.
  Rect _league_ok_rect() const { return {size_.x / 2 - 180, size_.y - 98, 360, 74}; }
  Rect _week_btn_rect() const { return {size_.x / 2 - 170, size_.y - 96, 340, 72}; }
  Rect _streak_card_rect() const;   // the milestones card
  Rect _streak_claim_rect() const;  // its claim button
  void _week_cache();
  void _streak_cache();

  // ---- ranking screen (menu_rank.hpp)
  void _rank_cache();
  void _draw_rank(Canvas& ci);
  void _choose_rank_tab(std::string_view tab);
  // Height of a set of league rows (in index order) with the lines between them.
  static float _table_height(const std::vector<int>& idx, int up, int cut, float row_h, float gap);
  // Which rows of n fit in `area_h`, in index order; cut -1: no demotion line.
  static std::vector<int> _league_fit(int n, int me, int up, int cut, float area_h);
  static std::string _rank_text(int rank);  // "—", "" (a medal) or "#48 000"
  void _draw_league_table(Canvas& ci, const Rect& body);
  void _league_side(Canvas& ci, const Rect& side);
  void _zone_line(Canvas& ci, const Rect& r, std::string_view text, Color colour);
  void _league_row(Canvas& ci, const Rect& r, const MenuRank::Row& row, bool zones);
  void _draw_league_friends(Canvas& ci, const Rect& body);
  void _draw_board(Canvas& ci, const Rect& body);
  void _board_row(Canvas& ci, const Rect& r, const MenuRank::Row& row, int rank);

  // ---- style sheet over the player's own card (menu_style.hpp)
  void _style_gather();
  void _draw_style_sheet(Canvas& ci);
  void _choose_style_tab(std::string_view kind);
  void _style_preview(Canvas& ci, const Rect& r, std::string_view look);
  void _style_card(Canvas& ci, const Rect& r, std::string_view id, bool worn, std::string_view look);
  std::string _style_how(std::string_view id) const;
  std::string _style_season_text(std::string_view id) const;
  static std::string _style_month();
  void _style_mark();

  // ---- shop and the odds sheet (menu_shop.hpp)
  void _draw_store(Canvas& ci);
  void _draw_odds_sheet(Canvas& ci);
  static constexpr float STORE_TOP = 96, STORE_FOOT = 78, STORE_GAP = 14;
  void _store_goto(std::string_view key);
  static int64_t _deals_left();  // seconds until the deals renew
  Rect _st_rect(float x, float w) const;
  bool _st_seen(const Rect& r) const;
  void _st_hit(const Rect& r, Action a);
  void _st_head(Canvas& ci, int i, std::string_view sub = {}, Color sub_col = Color::rgb(0xFFE9A0));
  Rect _st_card(Canvas& ci, const Rect& r, Color colour, Color edge, float art_h);
  void _st_tag(Canvas& ci, const Rect& r, std::string_view text, float w);
  static int _st_fit(std::string_view text, int px, float width);
  void _st_skin(Canvas& ci, const Rect& r, int i, bool special);
  void _st_chest(Canvas& ci, const Rect& r);
  void _st_deal(Canvas& ci, const Rect& r, int i);
  void _st_refresh(Canvas& ci, const Rect& r);
  void _st_info(Canvas& ci, const Rect& r);
  void _shop_button(Canvas& ci, const Rect& r, int price, bool bought, Action buy);
  void _odds_plate(Canvas& ci, const Rect& r);
  uint64_t _shop_stamp() const;
  void _shop_gather();

  // ---- settings panel, delete and rules sheets (menu_settings.hpp)
  // The card under the tabs that holds a tab's rows (the contact tab draws inside it).
  Rect _set_card(const Rect& content) const { return {content.x + 40, content.y + 70, content.w - 80, content.h - 70}; }
  void _draw_settings(Canvas& ci);
  void _draw_delete_sheet(Canvas& ci);
  void _draw_rules_sheet(Canvas& ci);
  Rect _set_row(Canvas& ci, const Rect& card, int i, std::string_view label, std::string_view note = {});
  void _set_slider(Canvas& ci, const Rect& area, std::string_view key);
  void _set_switch(Canvas& ci, const Rect& area, std::string_view key);
  void _set_choice(Canvas& ci, const Rect& area, const MenuSettings::Option* options, int n);
  void _set_sound_tab(Canvas& ci, const Rect& card);
  void _set_play_tab(Canvas& ci, const Rect& card);
  void _set_account_tab(Canvas& ci, const Rect& card);
  void _delete_account();
  void _settings_cache();

  // ---- news and update panels (menu_news.hpp)
  void _draw_news(Canvas& ci);
  void _draw_update(Canvas& ci);
  void _take_gift(int64_t id, const Json& gift);
  // Where the update button leads outside the web build; "" the website's download page.
  static inline std::string UPDATE_LINK;
  static std::string _update_link();
  void _news_gather(const Rect& page);

  // ---- today's minigame panel (menu_daily.hpp)
  void _draw_daily(Canvas& ci);
  void _daily_play();
  void _daily_ad();
  void _daily_ad_done(const std::string& ticket = "");
  // Today's game has a screen to open (no try is taken without one).
  static bool _daily_can_play(std::string_view game);
  // One more try can be asked for: an advert service, else the test card
  // only where an untested try cannot reach a backend that owns progress.
  static bool _daily_ad_offered();
  static constexpr Color DAILY_TRY = Color::rgb(0x4CC96A), DAILY_SPENT = Color::rgb(0x7C736B);
  void _daily_gather();
  void _daily_card(Canvas& ci, const Rect& r);
  void _daily_board(Canvas& ci, const Rect& r);
  void _daily_rewards(Canvas& ci, const Rect& r);
  void _daily_overlay(Canvas& ci);

  // ---- the settings' support contact tab (menu_contact.hpp)
  // The day and month of a Unix time on the server's day (UTC+3), "%d/%d".
  static std::string _news_date(int64_t unix_time);
  void _draw_contact(Canvas& ci, const Rect& card);
  void _draw_contact_thread(Canvas& ci, const Rect& inner, const Json& thread);
  void _send_contact();  // the field's text as a new thread, or as a reply to the open one
  uint64_t _contact_stamp(const Json* open, float width) const;
  void _contact_gather(const Json* open, const Rect& inner);

  // ---- shared state (read by the frame, by more than one panel and by the harness)
  // Lives as long as the menu: a service's answer that arrives after the lobby was rebuilt sees it expired.
  std::shared_ptr<int> _life = std::make_shared<int>(0);
  std::map<std::string, TexturePtr, std::less<>> portraits, splash;
  float _clock = 0, _age = 0, _dt = 0.016f;
  std::string _panel, _closing, _sheet;
  float _panel_t = 0, _close_t = 9.0f, _sheet_t = 0;
  Affine _pm, _cur_tf;
  std::vector<Hit> _hits;
  std::map<std::string, float, std::less<>> _press, _bumps, _numbers;
  float _flash = 0;
  float _voice_t = 0;
  Fx2D _fx;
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
  float _frame_side = 0, _scroll = 0;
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
  // The fighter page's fighter and tab and the skins tab's pick, which the
  // shop and the shows open; the settings' tab, which the home screen opens.
  int _fighter_tab = 0;
  bool _skin_up = false;  // the skins tab's preview is up
  std::string _fighter_id;
  std::string _skin_pick;  // the skin picked on the skins tab ("" the worn look)
  int _set_tab = 0;        // 3: the contact tab
  // Sub-views the frame opens and returns from (drawn by their panels).
  std::string _card_view = "card", _view_back = "social", _rank_tab = "world";
  Json _viewing;        // another player's card; empty: the own card
  bool _rank_back = false;   // the ranking screen was opened from the Majlis
  bool _tribe_form = false;  // the Majlis shows the new-tribe form
  // Views that other panels open or read: the Majlis's tab and friends view
  // (the party opens the room), the tribe tab's view and search list (the
  // typing bar lists it), the style sheet's tab and look (the player card
  // opens it) and the trail page's chapter (a finished run sets it).
  std::string _social_tab = "global", _friends_view = "list";
  std::string _tribe_view = "chat";   // "chat", "members" or "goals"
  Json _tribe_found = Json::array();  // the search list's last rows
  std::string _style_tab = "title", _style_look;  // look: "" the worn item, "none" no item
  int _trail_ch = 1;

  // ---- the panels' state, one struct each in the header beside its drawing;
  // made after `panels` and `sheets`, which the constructors hang drawers in
  MenuFighters fighters{*this};
  MenuSkins skins;
  MenuBattle battle{*this};
  MenuParty party{*this};
  MenuTrail trail{*this};
  MenuRoads roads{*this};
  MenuSocial social{*this};
  MenuPlayer player{*this};
  MenuRoom room;
  MenuTribe tribe;
  MenuLeague league{*this};
  MenuRank rank{*this};
  MenuStyle style{*this};
  MenuShop shop{*this};
  MenuSettings settings{*this};
  MenuNews news{*this};
  MenuDaily daily{*this};
  MenuContact contact;
  MenuUnlock unlock;
  MenuHome home{*this};
  MenuChest chest{*this};
  MenuLogin login{*this};
  MenuShows shows{*this};
  MenuName names{*this};

  // ---- developer and test seams
  std::function<bool()> transition_busy;  // null: Transition::busy
  int played_test = -1;                   // >= 0 replaces the matches played
  char buf_[64] = {};

 private:
  void _hit_list_touch(Vec2 p);
  void _drag(Vec2 p, Vec2 delta, bool release);
  void _common_ok(bool& ok) const;
  Vec2 size_ = {1280, 720};
  std::map<std::string, TexturePtr, std::less<>> skin_tex_;
  float poll_at_ = 0;
  float kb_px_ = 0;  // the on-screen keyboard's height as the input last told it
  Vec2 last_touch_;
  bool held_ = false;
};

}  // namespace qv
