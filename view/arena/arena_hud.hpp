#pragma once
// Room arena/: the arena battle screen family.
// The arena heads-up layer: immediate mode over the arena screen. It takes
// the screen's notifications, turns raw fingers and keys into the values the
// screen reads back (move_dir, aiming, aim_vec, watching) and into the
// screen's actions, and paints the landing map, the countdown and the banner.
// The fighters' face table lives with the share card in ui/ (below view/ in
// the link order); the layer reads it under its own name.
#include <algorithm>
#include <array>
#include <map>
#include <optional>
#include <set>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "core/json.hpp"
#include "core/rng.hpp"
#include "platform/gfx/texture.hpp"
#include "sim/brawl.hpp"
#include "ui/fighter_face.hpp"
#include "ui/mark_placer.hpp"
#include "ui/palette.hpp"
#include "view/arena/arena_seams.hpp"

namespace qv {

struct InputEvent;

class ArenaHud : public ArenaHudApi {
 public:
  using Face = FighterFaces::Face;
  using FaceEntry = FighterFaces::FaceEntry;
  static constexpr const Face& FACE_DEFAULT = FighterFaces::FACE_DEFAULT;
  static constexpr const auto& FACE = FighterFaces::FACE;
  static constexpr Face face_of(std::string_view id) { return FighterFaces::face_of(id); }

  static constexpr float JOY_R = 96.0f, AIM_R = 110.0f, AIM_DEAD = 0.28f;
  // The stick's drawn ring (4 wide) round its reach.
  static constexpr float JOY_RING = JOY_R + 8.0f;
  static constexpr double BANNER_LIFE = 2.4;
  static constexpr std::size_t NUMBERS = 40, FEED = 4, DIRS = 6;
  static constexpr double MERGE_FOR = 1.5, MERGE = 0.5;
  static constexpr std::array<int, 4> EMOTES = {0, 2, 1, 8};
  static constexpr std::array<std::string_view, 3> MODES = {"last", "duo", "gems"};
  static constexpr int RICH = 5, CAPTION_BATTLES = 3;
  static constexpr double OATH_NAMED = 5.0;
  // Touch radii of the round buttons.
  static constexpr float EMOTE_HIT = 38.0f, ROLL_HIT = 56.0f, KIT_HIT = 52.0f, TOOL_HIT = 46.0f,
                         SUPER_HIT = 74.0f;
  // Time the results ignore presses, so a stray tap at the end does not leave.
  static constexpr double RESULT_DEAF = 1.6;

  struct Number {
    bool on = false;
    glm::vec3 pos{0.0f}, off{0.0f};
    std::string text;
    double age = 0.0, life = 0.0;
    Color color = Color::white();
    int64_t key = -1;
    int64_t amount = 0;
    int px = 26;
    double bump = 9.0;
    Vec2 nudge;  // its placer's move last frame, off the tags, the plates and the other numbers
  };
  struct FeedEntry {
    int by = -1, who = -1;
    double age = 0.0;
    bool down = false, back = false;
  };
  struct Dir {
    float a = 0.0f;
    double age = 0.0;
  };
  struct Say {
    std::string word;
    double age = 0.0;
  };
  struct Drop {
    Vec2 pos;
    double left = 0.0;
  };

  ArenaHud();

  // ---- notifications
  // Each notice comes from decoded events, possibly off the network: one
  // that names no hero of the battle, no known relic or mood, or carries a
  // non-finite value is dropped with a log line.
  void number(glm::vec3 at, const std::string& text, Color col) override;
  void blow(glm::vec3 at, int64_t key, int amount, Color col) override;
  void banner(const std::string& text, Color col) override;
  void hurt() override { _hurt = 1.0; }
  void took(int team) override;
  void refused(std::string_view what) override { _refused[std::string(what)] = 0.0; }
  void great_used(int hero) override;
  void hit_from(Vec2 dir) override;
  void say(int hero, const std::string& word) override;
  void drop(Vec2 at, double left) override;
  void got(std::string_view relic) override;
  void got_tool() override { _tool_age = 0.0; }
  void used_tool(std::string_view) override { _press["tool"] = 0.0; }
  void mood(std::string_view id, double left) override;
  void came_back(int hero) override;
  void fell(int by, int who, bool down) override;
  void match_over() override;
  void finished(int winner) override;
  // ---- read back
  Vec2 move_dir() const override { return move_dir_; }
  std::string aiming() const override { return aiming_; }
  Vec2 aim_vec() const override { return aim_vec_; }
  bool watching() const override { return watching_; }
  void set_watching(bool on) override { watching_ = on; }
  // ---- life
  void attach(ArenaView* v) override;
  void update(double dt) override;
  void draw(Canvas& c, Vec2 size) override;
  bool press(Vec2 at) override;
  void input(const Input& in) override;

  // ---- fields the screen's painters read
  ArenaView* view = nullptr;
  Vec2 size{1280.0f, 720.0f};
  double _clock = 0.0;
  int64_t _land_touch = -1;
  std::map<std::string, double, std::less<>> _refused;
  int _result = -2;
  double _result_age = 0.0;
  double _res_lg_t = -1.0;
  bool _share_asked = false;  // the share card was asked for this result
  bool _bars_held = false;
  std::map<std::string, TexturePtr, std::less<>> portraits;
  std::string _banner;
  Color _banner_col = Color::white();
  double _banner_age = 9.0;
  std::map<std::string, TexturePtr, std::less<>> splash;
  // ---- fingers
  int64_t _joy_touch = -1, _aim_touch = -1;
  Vec2 _joy_origin, _joy_pos, _aim_origin, _aim_pos;
  Vec2 _knob;
  bool _aim_far = false;
  std::set<int> _keys;  // physical keys held (scancodes)
  bool raw_ = false;    // raw input arrived: tree presses are ignored
  // ---- effects
  std::vector<Number> _numbers;
  std::vector<FeedEntry> _feed;
  double _hurt = 0.0;
  std::array<double, 2> _took{9.0, 9.0};
  std::map<std::string, double, std::less<>> _press;
  std::map<int, double> _great_age;
  double _full_age = 9.0;
  bool _was_full = false;
  int _hold_n = 0;
  double _hold_age = 9.0;
  bool _said_last = false;
  double _ko_age = 9.0, _tool_age = 9.0;
  std::vector<Dir> _dirs;
  std::map<int, Say> _says;
  std::optional<Drop> _drop;
  std::map<std::string, double, std::less<>> _got;
  std::string _mood;
  double _mood_left = 0.0;
  double _emote_open = 0.0, _emote_cd = 0.0;
  // ---- the pick screen's choices
  std::string _pick, _mode, _oath;
  bool _oath_open = false;
  // ---- once-only marks
  bool _counted = false;  // arena_played grew for this battle

  // ---- the touch model
  void _down(int64_t finger, Vec2 p);
  void _move(int64_t finger, Vec2 p);
  void _up(int64_t finger);
  // A press while a result shows (watch mode's buttons, then the results').
  void _result_press(Vec2 p);
  // A key went down (not a repeat), by its physical position.
  void _key(int scan);
  // The physical position of a key event; injected events carry only a keycode.
  static int scan_of(const InputEvent& e);
  // The held keys' movement: length 1, or zero.
  Vec2 _key_move() const;
  // The knight ids and pictures, the saved choices and their fallbacks.
  void _load_choices();

  // ---- layout (the same in both languages)
  Rect _exit_rect() const { return {18.0f, 16.0f, 64.0f, 56.0f}; }
  Vec2 _attack_at() const { return {size.x - 190.0f, size.y - 170.0f}; }
  Vec2 _super_at() const { return {size.x - 372.0f, size.y - 112.0f}; }
  Vec2 _kit_at() const { return {size.x - 326.0f, size.y - 252.0f}; }
  Vec2 _roll_at() const { return {size.x - 74.0f, size.y - 318.0f}; }
  Vec2 _tool_at() const { return {size.x - 200.0f, size.y - 344.0f}; }
  // The emote button stands under the knock-out feed's last row, its words
  // in a row to its left (see _emote_rect).
  Vec2 _emote_at() const { return {size.x - 60.0f, _feed_row(int(FEED) - 1).bottom() + 4.0f + 32.0f}; }
  Vec2 _joy_rest() const { return {190.0f, size.y - 170.0f}; }
  // The emote menu: its four words in a row left of the button, the first
  // nearest it, level with the button but no nearer than 4 to the feed
  // above and to the held tool's caption below (top at H - 410): on a
  // 720-high layer the row runs from y 266 to 306.
  static constexpr float EMOTE_W = 90.0f, EMOTE_H = 40.0f, EMOTE_GAP = 6.0f;
  float _emote_top() const {
    const float level = _emote_at().y - EMOTE_H * 0.5f;
    return std::max(_feed_row(int(FEED) - 1).bottom() + 4.0f, std::min(level, size.y - 410.0f - 4.0f - EMOTE_H));
  }
  Rect _emote_rect(int i) const {
    const float right = _emote_at().x - 32.0f - 8.0f;
    return {right - float(i + 1) * EMOTE_W - float(i) * EMOTE_GAP, _emote_top(), EMOTE_W, EMOTE_H};
  }
  Rect _search_cancel_rect() const { return {size.x * 0.5f - 110.0f, size.y * 0.5f + 68.0f, 220.0f, 66.0f}; }
  Rect _champ_rect() const { return {size.x * 0.5f - 210.0f, size.y - 168.0f, 420.0f, 62.0f}; }
  std::array<Rect, 2> _watch_rects() const {
    return {Rect{size.x * 0.5f - 250.0f, size.y - 84.0f, 240.0f, 60.0f},
            Rect{size.x * 0.5f + 10.0f, size.y - 84.0f, 240.0f, 60.0f}};
  }
  // A battle point on the screen through the camera (nullopt behind it or without one).
  std::optional<Vec2> _screen(glm::vec3 at) const;
  // The slot a new number takes: a dead one, else a new one below NUMBERS, else the oldest.
  Number& _slot();
  // A fresh plain number in the slot above.
  Number& _born(glm::vec3 at, const std::string& text, Color col);
  // The hero of the battle under an index from an event, or null.
  const Brawl::Hero* _hero(int idx) const;

  // ---- the landing map
  Rect _land_map_rect() const;
  Rect _land_go_rect() const;
  // The plane point under a screen point of the map (unmirrored in Arabic).
  Vec2 _land_point(Vec2 pos) const;
  void _land_tap(Vec2 pos);
  void _land_pin(Canvas& c, Vec2 at, Color col, std::string_view def_id, float s);
  void _draw_land(Canvas& c, const Brawl& b);
  // Hazard icons of the landing map; their looks come with the signs and icons.
  void _draw_bed(Canvas& c, const Brawl& b, const Rect& r, bool landing);
  void _draw_channels(Canvas& c, const Brawl& b, const Rect& r, float scale);
  void caravan_icon(Canvas& c, Vec2 at, float scale);
  // The landing map's picture for a map key ("minimap/" + key, "+" as "_").
  static std::string minimap_name(std::string_view key);

  // ---- the pick screen's layout (the same in both languages)
  static constexpr float ART_W = 316.0f;
  bool all_open = false;  // every card counts as owned (developer runs)
  Rect _art_rect() const { return {14.0f, 108.0f, ART_W, size.y - 218.0f}; }
  Rect _card_rect(int i) const;
  // 0 the stats box, 1 the oath slot, 2 the daily box, 3 the mode's goal;
  // empty where the battle shows none (gems: the goal in the slot's place
  // and no daily box; no daily box online; the goal only in gems).
  Rect _under_rect(int i) const;
  void _draw_goal(Canvas& c, const Rect& r);
  Rect _fight_rect() const { return {size.x - 282.0f, size.y - 112.0f, 258.0f, 84.0f}; }
  Rect _back_rect() const { return {28.0f, size.y - 98.0f, 170.0f, 64.0f}; }
  Rect _oath_slot() const { return _under_rect(1); }
  Rect _oath_tile(int i) const;
  Rect _oath_close_rect() const { return {size.x * 0.5f - 120.0f, size.y - 94.0f, 240.0f, 66.0f}; }
  // The plate naming the mode (i over MODES); the lobby settles the mode, so no press answers there.
  Rect _mode_rect(int i) const;
  // Mode tabs: none, the lobby settles the mode.
  std::vector<Rect> _tabs() const { return {}; }

  // ---- the pick screen, oaths, vendetta, emotes, search and connection
  // Button ids of the pick screen's and the search's buttons.
  static constexpr int BTN_FIGHT = 711, BTN_PICK_BACK = 712, BTN_OATH_BACK = 713, BTN_CANCEL = 714;
  // Text key of each fighter's one-line strike, by attack kind.
  static constexpr std::array<std::pair<std::string_view, std::string_view>, 4> ROLE = {
      {{"shot", "ar_a_shot"}, {"swing", "ar_a_swing"}, {"thrust", "ar_a_thrust"}, {"lob", "ar_a_lob"}}};
  // The oaths' description keys, in Brawl::OATHS order.
  static constexpr std::array<std::string_view, 10> OATH_DESC = {
      "ar_os_wind",  "ar_os_storm",   "ar_os_ambush", "ar_os_hunter", "ar_os_iron",
      "ar_os_stand", "ar_os_plunder", "ar_os_falcon", "ar_os_water",  "ar_os_wrath"};
  // The four stat shares of a kit (health, damage, range, speed), not yet clamped.
  static std::array<float, 4> gauges(const Brawl::Kit& k);
  // The splash region the face crop paints, and where in `r`, from a picture of tw x th.
  static FighterFaces::Crop crop_region(Face f, float tw, float th, const Rect& r) {
    return FighterFaces::crop(f, tw, th, r);
  }
  // The server's queue message read type-checked: players in (1..16) and whole
  // seconds to the start (0..999, taken up).
  struct QueueShown {
    int humans = 1, left = 0;
  };
  static QueueShown queue_shown(const Json& queue);
  // The fighter counts as owned (unlocked, or every card open).
  bool _owned(std::string_view id) const;
  // `shape` (with its corner radius), when not empty, cuts the picture to a round box.
  void _art_crop(Canvas& c, std::string_view id, const Rect& r, Color tint = Color::white(), const Rect& shape = {},
                 float radius = 0.0f);
  void _draw_sign_badge(Canvas& c, std::string_view id, Vec2 at);
  void _bar(Canvas& c, Vec2 at, float w, std::string_view label, float k, Color col);
  // A key in the pick and search phases (a physical place): arrows walk the
  // free cards or the oath tiles, Return fights or chooses, Escape goes back.
  void _pick_key(int scan);
  int _oath_focus = -1;  // the oath tile the keys are on; -1 until a key moves
  void _draw_card(Canvas& c, int i);
  void _draw_art(Canvas& c);
  void _draw_stats(Canvas& c);
  void _draw_oath_slot(Canvas& c);
  void _draw_oath_tiles(Canvas& c);
  // Texts made from a table text and a value, remade only when either changes.
  struct Made {
    std::string_view fmt;
    int64_t n = INT64_MIN;
    std::string s, text;
  };
  const std::string& _made(Made& m, std::string_view fmt, int64_t n);
  const std::string& _made(Made& m, std::string_view fmt, std::string_view s);
  std::vector<std::string> _free;  // the unlocked fighters, read at the pick screen's start
  std::array<Made, 12> _wins_made{};
  Made _best_made, _count_made, _found_made, _starts_made, _line2_made, _hint_made, _vend_made, _ranked_made;
  // The day's challenge lines as the daily box shows them, by id and language.
  struct DailyLine {
    std::string id;
    bool ar = false;
    std::string text;
  };
  std::array<DailyLine, 6> _daily_lines{};
  std::string _mode_text;  // the mode plate's words, made once per language and mode
  std::string _mode_text_of;
  bool _mode_text_ar = false;
  const std::string& _mode_words();

  // ---- painters of search, signs, tray and maps (stand-ins here)
  void _draw_pick(Canvas& c);
  void _pick_tap(Vec2 p);
  void _draw_search(Canvas& c);
  void _draw_net_state(Canvas& c);
  void _draw_emote(Canvas& c);
  void _draw_vendetta(Canvas& c, const Brawl& b, const Brawl::Hero& me);
  // `lines`: the top bar's stacked lines this frame (_top_lines).
  void _draw_arrows(Canvas& c, const Brawl& b, const Brawl::Hero* me, const Rect& lines);
  void _draw_sand(Canvas& c, const Brawl& b, const Brawl::Hero* me);
  void _twist_chip(Canvas& c, std::string_view twist, Vec2 at, float px = 17.0f, float alpha = 1.0f);
  // The chip's pill centred at `at`; empty for a twist the table cannot name.
  Rect _chip_rect(std::string_view twist, Vec2 at, float px);
  // Where the play layer's twist chip stands.
  Vec2 _chip_at(const Brawl& b) const;
  // The relic tray's row: its height, the box its discs cover (empty with
  // none), and one relic's count on the hero (armour in whole plates).
  float _relic_tray_y(const Brawl& b) const;
  static Rect _relic_tray_rect(const Brawl::Hero& me, float y);
  static int relic_count(const Brawl::Hero& me, std::string_view id);
  void crown_icon(Canvas& c, Vec2 at, float size);
  void _draw_tool(Canvas& c, const Brawl::Hero& me);
  void _draw_relic_tray(Canvas& c, const Brawl::Hero& me, float y);
  Rect yard_map_rect(const Brawl& b) const;
  void _draw_minimap(Canvas& c, const Brawl& b, const Brawl::Hero* me);
  // The minimap's picture (its frame reaches 4 units further out), and the
  // feed's row `i` from the top: where they are painted and kept clear of.
  static constexpr Rect MINIMAP{18.0f, 86.0f, 156.0f, 156.0f};
  Rect _feed_row(int i) const { return {size.x - 372.0f, 100.0f + 42.0f * float(i), 352.0f, 36.0f}; }
  // A feed row's parts: the striker's room, the swords between, the fallen's
  // room; each text is fitted into its room (shrunk, then cut with "…").
  static constexpr float FEED_SWORDS = 13.0f, FEED_PAD = 8.0f, FEED_GAP = 6.0f, FEED_OUTLINE = 4.0f;
  std::array<Rect, 3> _feed_parts(int i) const;
  struct FeedFit {
    std::string src;
    int px0 = 0, px = 0;
    float room = 0.0f;
    std::string text;
  };
  // Fitted feed texts by slot (striker, fallen), made again only when their text changes.
  std::array<FeedFit, 2 * FEED> _feed_fit{};
  std::string _joined_buf;  // a downed knight's feed line, its room kept
  const FeedFit& _fit_feed(std::size_t slot, std::string_view s, int px, int least, float room);
  void _draw_yard_map(Canvas& c, const Brawl& b, const Brawl::Hero* me);
  // The frame of the map in the top left corner this battle shows (empty: none).
  Rect _map_frame(const Brawl& b) const;
  // How far the gems versus plate stands lower than the last-knight one: it
  // is painted over the top bar (plate down to y 82).
  static constexpr float GEMS_VS_DROP = 36.0f;
  void _draw_versus(Canvas& c, const Brawl& b);

  // ---- icons and colour tables (painted by the signs and icons layer)
  struct Look {
    std::string_view id;
    Color color;
    std::string_view key;  // the name's text key
  };
  static constexpr std::array<Look, 10> OATH_LOOK = {{
      {"wind", Color::rgb(0xE8C98A), "ar_o_wind"},       {"storm", Color::rgb(0xB07AF0), "ar_o_storm"},
      {"ambush", Color::rgb(0x7CC04F), "ar_o_ambush"},   {"hunter", pal::RED, "ar_o_hunter"},
      {"iron", Color::rgb(0x9CB4D0), "ar_o_iron"},       {"stand", pal::GOLD, "ar_o_stand"},
      {"plunder", Color::rgb(0x6FB4FF), "ar_o_plunder"}, {"falcon", Color::rgb(0xF2A03A), "ar_o_falcon"},
      {"water", Color::rgb(0x3FD8C8), "ar_o_water"},     {"wrath", Color::rgb(0xFF6A3A), "ar_o_wrath"},
  }};
  static constexpr std::array<Look, 9> TWIST_LOOK = {{
      {"night", Color::rgb(0x3A4C8A), "ar_tw_night"},
      {"bounty", Color::rgb(0xB8862A), "ar_tw_bounty"},
      {"swift_storm", Color::rgb(0x7A4AB8), "ar_tw_swift_storm"},
      {"winds", Color::rgb(0xB89A62), "ar_tw_winds"},
      {"mirror", Color::rgb(0x3F8FA8), "ar_tw_mirror"},
      {"glass", Color::rgb(0x5C9EC0), "ar_tw_glass"},
      {"tools", Color::rgb(0x5E8A4A), "ar_tw_tools"},
      {"light_feet", Color::rgb(0x3FA87A), "ar_tw_light_feet"},
      {"gem_rush", pal::TEAL_670, "ar_tw_gem_rush"},
  }};
  // A table's colour for an id; gold for an id it lacks.
  static Color oath_color(std::string_view id);
  static Color twist_color(std::string_view id);
  void oath_icon(Canvas& c, std::string_view id, Vec2 at, float s, Color col = Color::white());
  void twist_icon(Canvas& c, std::string_view id, Vec2 at, float s, bool dim = false);
  // The share of the kit's gem picture ("icons/gem") that its ink spans across.
  static constexpr float GEM_INK = 0.47f;
  void tool_icon(Canvas& c, std::string_view id, Vec2 at, float s);
  void wind_icon(Canvas& c, Vec2 at, float s);
  // A text broken into lines at blanks; a word wider than the line stays whole.
  const std::vector<std::string>& _wrap(std::string_view text, int px, float width) const;

  // ---- signs, icons, tray and maps: their own pieces
  // A tunnel pair's sign, its shape by the pair's index modulo 6.
  void channel_sign(Canvas& c, Vec2 at, int pair, float r, Color col);
  // The sworn oath's badge in play, at (44, 328).
  void _draw_oath_badge(Canvas& c, const Brawl::Hero& me);
  // A plane point on the layer at a height; behind the camera mirrored
  // through the centre, so a pointer still shows the side it is on.
  std::optional<Vec2> _screen_any(Vec2 plane, float height) const;
  // Edge pointers keep clear of the round buttons painted over them: a
  // pointer that would meet one slides along its edge of the frame to the
  // nearest place where each of its parts (discs about the pointer's place)
  // stands POINTER_GAP clear of every button; with no such place on its edge
  // it rounds a corner onto the next one, and only then stays.
  struct Disc {
    Vec2 c;
    float r = 0.0f;
  };
  static constexpr float POINTER_GAP = 4.0f;
  static constexpr std::size_t BUTTONS = 8;
  // The round buttons the play layer paints this frame, at their largest (super's pulse, a held tool).
  std::size_t _button_discs(const Brawl& b, const Brawl::Hero* me, std::array<Disc, BUTTONS>& out) const;
  // `boxes` (those not empty) are kept clear as well: the lines under the top
  // bar, the minimap, the knock-out feed.
  static Vec2 _slide_clear(Vec2 at, const Rect& frame, std::span<const Disc> parts, std::span<const Disc> buttons,
                           std::span<const Rect> boxes = {});
  // The painted panels the pointers keep off this frame, `lines` first
  // (empty ones unused).
  std::array<Rect, 3> _pointer_boxes(const Brawl& b, const Rect& lines) const;
  // The buttons and the pointers already placed this frame, kept for its
  // room (no allocation a frame once grown).
  std::vector<Disc> _avoid;
  // Where the top bar stacks its lines under the plate (the storm line and
  // those under it, or the gems hold count); empty when none.
  Rect _top_lines(const Brawl& b);
  // A royal chest (a crate of tier 3 or more) still stands.
  static bool _royal_stands(const Brawl& b);
  // Number texts of the signs, remade only when their number changes.
  enum SignSlot { ST_SAND, ST_METRES, ST_BACK, ST_RELIC, ST_KNIGHT = ST_RELIC + 6, ST_KNIGHTS = 16,
                  ST_SLOTS = ST_KNIGHT + ST_KNIGHTS };
  struct SignText {
    std::string_view key;
    int64_t n = INT64_MIN;
    std::string text;
  };
  std::array<SignText, ST_SLOTS> _sign_texts{};
  const std::string& _sign_text(int slot, std::string_view key, int64_t n);
  const std::string& _count_text(int slot, int64_t n);
  // Text keys built in place (their buffers are kept).
  std::string _chip_key, _tool_key, _oath_key, _map_key, _idea_key, _rule_key;
  std::string _goal_text;
  double _goal_hold = -1.0;
  std::string _minimap_for = "\x01";
  TexturePtr _minimap_tex;

  // ---- the frame
  // Seconds taken up to a whole number, so a count never reads 0 before its end.
  static int whole_up(double secs);
  // "m:ss" of seconds taken up to a whole number (125 s: "2:05").
  static std::string clock_text(double secs);
  // The knights-left count's size: 34 px, shrinking by 2 to 22 while wider than 150.
  static int count_px(std::string_view text);
  void _draw(Canvas& c);
  void _draw_play(Canvas& c, const Brawl& b);
  // The marks over the world (the knights' tags, the damage numbers) stand
  // where the frame's placer answers, off its fixed boxes: every plate that
  // shows, the round buttons and the stick, the maps, the feed, the top band
  // and its lines, the twist chip, the emote rows and the edge pointers.
  MarkPlacer _placer;
  void _fix_boxes(Canvas& c, const Brawl& b, const Brawl::Hero* me, const Rect& lines);
  // The plates of this frame, gathered by their painters run with
  // _plates_only set (they paint nothing then).
  std::vector<Rect> _plate_boxes;
  bool _plates_only = false;
  // Each hero's tag's move off its anchor last frame (by hero index), so a
  // tag keeps its side while that stays free.
  struct TagMove {
    Vec2 by;
    bool has = false;
  };
  std::vector<TagMove> _tag_moved;
  // A tag's box with nothing in the way: `half` to each side of its anchor,
  // `above` over it and TAG_BELOW under it.
  static Rect tag_want(Vec2 at, float half, float above) {
    return {at.x - half, at.y - above, 2.0f * half, above + TAG_BELOW};
  }
  void _draw_bars(Canvas& c, const Brawl& b, const Brawl::Hero* me);
  // The top bar's plate with its row of discs.
  Rect _top_band(const Brawl& b) const;
  // How far a tag reaches under its anchor (the player's ammo pips).
  static constexpr float TAG_BELOW = 26.0f;
  // How far a knight's tag may go off its anchor for a free place before it
  // lies under a button: round the crowded lower right's buttons, or two
  // side by side under the top band.
  static constexpr float TAG_REACH = 260.0f;
  // The player's oath badge in last-knight battles, under the relic tray.
  static constexpr Vec2 OATH_BADGE{44.0f, 328.0f};
  void _down_ring(Canvas& c, const Brawl& b, const Brawl::Hero& h, Vec2 at, bool big);
  void _draw_numbers(Canvas& c);
  // A number's box on the screen at `p` with its scale.
  static Rect number_box(const Number& n, Vec2 p, float scale);
  void _draw_dirs(Canvas& c);
  void _draw_hints(Canvas& c, const Brawl& b, const Brawl::Hero* me, const Rect& lines);
  void _hint_line(Canvas& c, float top, float h, std::string_view text, int px, Color col, float outline);
  // The warnings' plate behind a centred line at `mid` (the hint lines, the banner).
  Rect _warn_plate(float mid, std::string_view text, int px, float outline) const;
  // The banner's size (kept clear of the feed), its line's middle and its plate (empty when none shows).
  int _banner_px() const;
  float _banner_y() const;
  Rect _banner_plate() const;
  void _draw_watch(Canvas& c, const Brawl& b);
  void _draw_down_hint(Canvas& c, const Brawl& b, const Brawl::Hero* me);
  // First battles' coaching. The lines for the attack and the roll stand
  // under the emote menu's rows and end left of the buttons' column (the
  // roll's ring, or in last-knight battles the tool slot and its caption).
  static constexpr float COACH_AIM_UP = 372.0f, COACH_TAP_DOWN = 38.0f, COACH_ROLL_GAP = 71.0f, COACH_TOOL_GAP = 76.0f;
  float _coach_right() const;
  void _draw_coaching(Canvas& c);
  void _draw_exit(Canvas& c);
  void _draw_count(Canvas& c);
  void _draw_banner(Canvas& c);
  // The banner's plate and words by its age: the plate fades in (at
  // BANNER_PLATE_IN a second) and is opaque before the words begin; at the
  // end plate and words fade out together (at BANNER_TEXT_IN a second).
  static constexpr double BANNER_PLATE_IN = 16.0, BANNER_TEXT_IN = 8.0;
  struct BannerFade {
    float plate = 0.0f, text = 0.0f;
  };
  static BannerFade banner_fade(double age);
  // How deep the storm's and low health's red glow reaches in from the edges.
  static constexpr float EDGE_GLOW = 96.0f;
  // ---- top bar, feed and buttons
  void _draw_top(Canvas& c, const Brawl& b);
  void _draw_top_last(Canvas& c, const Brawl& b);
  // The storm line and the lines under it, each with its box: painted by
  // the top bar, kept clear by the pointers.
  struct StackLine {
    std::string_view text;
    int px = 20;
    Color col;
    float outline = 0.0f;
    bool shadow = false;
    Rect box;
    float bottom = 0.0f, wide = 0.0f;  // the ink's bottom and width with the outline
  };
  static constexpr std::size_t STACK_LINES = 4;
  // The least room between the inks (with outlines) of those lines.
  static constexpr float STACK_GAP = 2.0f;
  std::size_t _top_stack(const Brawl& b, std::array<StackLine, STACK_LINES>& out);
  void _draw_top_gems(Canvas& c, const Brawl& b);
  Rect _mate_plate_rect() const { return {18.0f, 360.0f, 250.0f, 62.0f}; }
  void _draw_mate_plate(Canvas& c, const Brawl& b);
  void _draw_feed(Canvas& c, const Brawl& b);
  void _draw_hand(Canvas& c, const Brawl::Hero& me);
  // Texts made from a table text and a value, remade only when the value
  // changes, and joined texts in reused buffers: a steady frame allocates nothing.
  enum Slot {
    S_BACK_IN, S_WATCHING, S_BACKING, S_BACK_HIM, S_BLEED_ME, S_LEFT, S_STORM, S_DROP, S_MOOD, S_PARTNER,
    S_BLEED_MATE, S_CLOCK, S_TOWN, S_FLOOD, S_FEED, S_FEED_DOWN = S_FEED + int(FEED), S_SLOTS = S_FEED_DOWN + int(FEED)
  };
  const std::string& _said(int slot, std::string_view fmt, int64_t n);
  const std::string& _said(int slot, std::string_view fmt, std::string_view s);
  const std::string& _joined(int slot, std::string_view a, std::string_view b, std::string_view c = {});
  // A hero's portrait in a square of `side`, dimmed once out.
  void _face(Canvas& c, const Brawl::Hero& h, Vec2 at, float side, bool out, float dim);

 private:
  Vec2 move_dir_;
  std::string aiming_;
  Vec2 aim_vec_;
  bool watching_ = false;
  bool keys_move_ = false;
  struct Said {
    std::string_view fmt;
    int64_t n = INT64_MIN;
    std::string s, text;
  };
  std::array<Said, S_SLOTS> said_{};
  Rng look_rng_{0x5EED};  // jitter of the numbers: cosmetic, never the battle's

 public:
  // ---- results
  // The final blow's bars and flash, the last-knight celebration and the
  // results screen; the rank bar, the daily box and the ranked tag serve the
  // pick screen too. Button ids for the layer's presses.
  static constexpr int BTN_AGAIN = 701, BTN_LOBBY = 702, BTN_WATCH = 703, BTN_SHARE = 704;
  void _draw_blow(Canvas& ci);
  void _draw_last_knight(Canvas& ci);
  void _draw_result(Canvas& ci, const Brawl& b);
  void _draw_rank(Canvas& ci, Vec2 c, float w, const Json& shown, double age);
  void _draw_paid(Canvas& ci, const Rect& r, double age);
  void _draw_ranked_tag(Canvas& ci, Vec2 c);
  void _draw_daily(Canvas& ci, const Rect& r);
  void _draw_seals(Canvas& ci, Vec2 top, std::string_view mine);
  const Json& _league_note() const;
  bool _can_watch() const;
  Rect _again_rect() const;
  Rect _lobby_rect() const;
  Rect _watch_rect() const;
  bool _share_ok() const;
  Rect _share_rect() const;
  Json _share_data() const;
  // The knights the table lists, in order: solo the first 7 of the ranking and
  // the player's knight; gems the player's team, then the other.
  std::vector<int> _result_rows(const Brawl& b) const;
  // The rank bar's middle over a last-knight battle's results.
  static constexpr float RANK_Y = 120.0f;
  // Row i of the results table once slid in, and the table with its column heads.
  Rect _result_row(const Brawl& b, int i) const;
  static constexpr float RESULT_ROUND = 14.0f;  // the rows' corner radius
  Rect _result_table(const Brawl& b);
  // Where the share toast stands over the results: 128 above the share
  // button, or where that would cover the table, in the top right corner.
  Vec2 _toast_at(const Brawl& b);
  // Where the survival line stands (under the day's cards done in this battle).
  float _survival_y() const;
  // The results' texts and rows, made again only when what they show
  // changes, so a steady results frame allocates nothing.
  struct ResultTexts {
    std::array<int64_t, 10> key{};
    bool made = false;
    std::string title, survival, streak;
    std::array<int64_t, 3> streak_key{-1, -1, -1};
    std::vector<std::string> cards;
    std::vector<int> rows, order;
  };
  ResultTexts _res_texts;
  const ResultTexts& _result_texts(const Brawl& b);
};

}  // namespace qv
