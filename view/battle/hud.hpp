#pragma once
// The squad battle's heads-up layer and its only input. Immediate mode: it
// owns no widgets; each frame `update` advances its clocks and small records
// and `draw` paints everything from the battle state. Raw input arrives as
// touches by finger id (the desktop mouse's left button is finger 0) and
// keys by physical scancode, so WASD and friends work on any layout.
//
// Logic (input, records, results) lives in hud.cpp and runs headless; the
// painting is in hud_draw.cpp, hud_draw_world.cpp and hud_draw_play.cpp.
#include <cstdint>
#include <deque>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "core/json.hpp"
#include "core/rng.hpp"
#include "platform/geom/types.hpp"
#include "platform/gfx/texture.hpp"
#include "sim/squad_stats.hpp"
#include "ui/fx2d.hpp"
#include "ui/mark_placer.hpp"
#include "ui/ui.hpp"
#include "view/battle/match_seams.hpp"

namespace qv {

class Input;
struct InputEvent;

class Hud : public MatchHudApi {
 public:
  // ---- palette and sizes
  static constexpr Color INK = Color::rgb(0x2A1A12), CREAM = Color::rgb(0xFFF4DC), BLUE = Color::rgb(0x49B8FF),
                         RED = Color::rgb(0xF0503C), GOLD = Color::rgb(0xFFC531), GEM = Color::rgb(0x3DDFC0),
                         HERO_COL = Color::rgb(0xB45CFF);
  static constexpr float JOY_R = 96.0f;
  // The top bar's and the event plates' opacity, the kit's for every heads-up plate.
  static constexpr float PLATE_A = Ui::PLATE_A;
  static constexpr float DEAD_ZONE = 0.18f;
  static constexpr size_t DAMAGE_MAX = 41, FEED_MAX = 3, FLY_MAX = 28;
  // The trail run's bag plate (it stands where the coin plate would) and its coin.
  static Rect trail_bag(Vec2 size) { return {size.x - 256, 16, 240, 58}; }
  static Vec2 trail_bag_coin(Vec2 size) { return {size.x - 226.0f, 45.0f}; }
  static constexpr double POP_LIFE = 1.3, STREAK_LIFE = 3.0, HIT_LIFE = 0.7, DAMAGE_LIFE = 0.7, KNOCK_LIFE = 1.9,
                          FUSED_LIFE = 3.2, FUSED_BIG = 0.8, FUSED_SHRINK = 0.3, BANNER_LIFE = 3.2, FEED_LIFE = 4.0,
                          EMOTE_LIFE = 2.6, BUMP_WINDOW = 0.7;
  static constexpr float FUSED_CLEAR = 12.0f;
  static constexpr int CAPTION_MATCHES = 3;

  // Physical key positions (USB HID usage ids, as SDL scancodes).
  struct Scan {
    static constexpr int A = 4, D = 7, E = 8, F = 9, G = 10, Q = 20, R = 21, S = 22, W = 26, N1 = 30, N2 = 31,
                         N3 = 32, Space = 44, Right = 79, Left = 80, Down = 81, Up = 82, LShift = 225, RShift = 229;
  };

  // ---- process-wide switches, kept across battles
  static inline std::string intro_style_sw = "flyover";
  static inline bool league_test = false;
  static inline bool price_tag = true;

  // ---- the seam
  void attach(MatchView* mv) override;
  void banner(const std::string& text, Color col, std::string_view art = {}) override;
  void feed(const std::string& text) override;
  void emote(int squad, const std::string& word) override;
  void collected(std::string_view kind, glm::vec3 at) override;
  void damage_number(glm::vec3 at, int dmg, bool on_me) override;
  void fused(std::string_view def_id) override;
  void knocked(const std::string& name) override;
  void show_results(bool busted) override;
  void kill_pop(glm::vec3 at, int streak, Color col) override;
  void squad_hit(int squad) override;
  Vec2 move_dir() const override { return move_dir_; }
  bool turbo() const override { return turbo_; }
  bool aiming() const override { return aiming_; }
  Vec2 aim_vec() const override { return aim_vec_; }
  int aim_slot() const override { return aim_slot_; }
  // The aiming arrow as a shot stages it (no touch behind it).
  void shot_aim(bool on, int slot = 0, Vec2 v = {}) {
    aiming_ = on;
    aim_slot_ = slot;
    aim_vec_ = v;
  }
  std::string intro_style() const override { return intro_style_sw; }
  void update(double dt) override;
  void draw(Canvas& c, Vec2 size) override;
  // A press routed by the scene tree: a tap, unless raw input feeds the layer.
  bool press(Vec2 at) override;
  bool raw_input() const override { return raw_; }

  // ---- raw input
  void input(const Input& in);  // every event of a frame, in order
  // The window will feed this layer its raw events (input): the scene tree's
  // presses of the same frame are then not taps of their own. Called by the
  // shell before it offers the frame's presses to the tree, so even the first
  // touch of a battle is taken once.
  void raw_ahead() { raw_ = true; }
  void event(const InputEvent& e);
  void _touch_down(int64_t finger, Vec2 p);
  void _touch_move(int64_t finger, Vec2 p);
  void _touch_up(int64_t finger, Vec2 p);
  void key_down(int scan);
  void key_up(int scan);

  // ---- queries and rectangles (guided controllers, harness, tests)
  void set_size(Vec2 s) { size_ = s; }
  Vec2 size() const { return size_; }
  bool _choosing() const;
  bool _has(std::string_view what) const;
  Rect _card_rect(int i) const;
  Rect _reroll_rect() const;
  // The plate under the card choice's header `head`.
  Rect _pick_plate(std::string_view head) const;
  float _cards_mid() const;  // the card row's centre x
  Rect _timer_rect() const;  // the card choice's time bar
  // Everything the open card choice draws (header, bar, cards, reroll), grown
  // by a gap; empty while no choice shows. The world's pops keep out of it.
  Rect _choice_area() const;
  Rect _result_button(int i) const;
  Rect _share_rect() const;
  Rect _emote_rect(int i) const;
  Rect _lost_rect() const;
  Rect _minimap_rect() const;
  // The event line's plate while a banner shows (empty otherwise), at its
  // settled size, and the text size that keeps it clear of the minimap.
  Rect _banner_plate() const;
  // The event line's picture beside its plate (empty when none shows).
  Rect _banner_art() const;
  int _banner_px() const;
  // The top bar's plates as last drawn (gems, clock, coins, keys, price,
  // chips, twist tag, ranking, minimap): the world's tags keep off them.
  std::vector<Rect> _top_plates() const;
  void _top_plates(std::vector<Rect>& out) const;
  // Starts `p` on this frame: the screen, and every fixed box the world's
  // marks keep off (the plates that show, the event line, the feed, the card
  // choice, the round buttons with their captions and faces, the chat's).
  void _frame_marks(MarkPlacer& p) const;
  // The world's marks as last drawn: the pointers and bars among the fixed
  // boxes, the tags, words, numbers and pops among the marks.
  const MarkPlacer& world_marks() const { return marks_; }
  // Where the world's marks want to stand, with nothing in the way: a squad's
  // tag over anchor `a` (its gem count `count_w` wide, or none in a trail, and
  // its name `name_w`), a chest's price tag over the chest's point `p`, and a
  // chat word `word_w` wide over a tag's anchor.
  static Rect tag_box(Vec2 a, float count_w, float name_w, bool stronger, bool trail);
  static Rect price_box(Vec2 p);
  static Rect chat_box(Vec2 a, float word_w);
  Vec2 _emote_centre() const;
  Vec2 _turbo_centre() const;
  Vec2 _spell_centre() const;
  Vec2 _spell2_centre() const;
  Vec2 _power_centre() const;
  Vec2 _power2_centre() const;
  Vec2 _joy_home() const;
  Vec2 _screen(glm::vec3 p, bool* behind = nullptr) const;
  bool _on_screen(Vec2 p, float margin = 60.0f) const;
  void _choose(int i);
  // The key icon, drawn by hand while its picture is missing.
  static void key_icon(Canvas& c, Vec2 p, float s);
  static int _fit_px(std::string_view text, int px, float width, bool light = false);
  // The buttons' captions show for a player's first few battles.
  static bool captions();
  // The fighter a squad's name stands for, by FNV-1a of its UTF-8 bytes.
  static int face_index(std::string_view name);
  static std::string_view face_id(std::string_view name);
  // "MAX", "+12%", "+30" or "" (no pill); `max` tells the red pill.
  std::string _pick_short(std::string_view id, int have, bool* max = nullptr) const;
  // Bonus values shown on chips: halves away from zero.
  static int chip_value(double v) { return int(v < 0 ? v - 0.5 : v + 0.5); }

  // ---- the link as the layer reads it (tests may set `link_test`)
  struct Link {
    bool online = false;
    std::string state;   // "playing", "rejoining", "failed", ...
    double rejoin = 0.0; // seconds spent rejoining
    std::string error;
    bool ranked = false;
    bool trail = false;
    double ping_ms = -1.0, kb_in = 0.0, kb_out = 0.0;
    bool no_server = false;  // rejoining, and the reconnects are refused outright
  };
  std::optional<Link> link_test;
  Link link() const;
  bool link_down() const;
  void _leave_lost();

  // ---- records (public for the painters and tests)
  struct Pop {
    glm::vec3 at;
    int streak;
    Color col;
    double age = 0.0;
  };
  struct Number {
    glm::vec3 at;
    int amount;
    double age = 0.0;
    Vec2 shift{};  // its last move off its point, px, kept while clear so it doesn't hop
  };
  struct Line {
    std::string text;
    double age = 0.0;
  };
  struct Banner {
    std::string text;
    Color col;
    std::string art;
    double age = 0.0;
  };
  struct Fused {
    std::string id;
    double age = 0.0;
    bool big = true;
    double shrink = 0.0;  // age at which the big show shrinks into the small card
  };
  // Where the fused show stands at its age: the big show about the screen
  // centre and the small card under the ranking.
  struct FusedLook {
    bool big_on = false;  // the big show is drawn
    float s = 0;          // its shrink, 0..1
    float k = 1;          // its scale
    Vec2 centre;          // its centre
    bool card_on = false;
    Rect card;            // the small card before its scale
    float card_scale = 0, card_alpha = 0;
    float ring = -1;      // the burst ring's radius, negative when none
  };
  static FusedLook fused_look(const Fused& f, Vec2 size, float left_end);
  static constexpr float FUSED_CARD_W = 252, FUSED_CARD_H = 66;
  struct Fly {
    bool gem;
    Vec2 from, to;
    double age = 0.0;
  };
  struct Picked {
    std::string id;
    Rect from;
    double age = 0.0;
  };
  std::deque<Pop> pops;
  int streak = 0;
  double streak_age = 99.0;
  std::map<int, double> hits;
  std::deque<Number> numbers;
  std::optional<Line> knock;
  std::optional<Fused> fuse;
  std::optional<Banner> banner_now;
  std::deque<Line> feeds;
  std::map<int, Line> emotes;
  std::map<std::string, double, std::less<>> _bumps, presses;
  std::vector<Fly> flies;
  std::optional<Picked> picked;
  std::string pick_tip;
  double _cards_t = 0.0;
  double clock = 0.0, dt_last = 0.0;
  bool big_map = false;
  float big_open = 0.0f;
  std::map<int, float> ghosts, rows_y;
  int rows_fresh = 0;  // the replica's fresh snapshots when the rows last took their places
  std::map<std::string, double, std::less<>> rolling;
  std::map<std::string, int, std::less<>> chip_last;
  std::set<std::string, std::less<>> announced;
  double hint_age = 0.0;
  Rect twist_rect;
  float _left_end = 196.0f;
  float _right_end = 0.0f;  // the bottom of the keys and chips under the coin plate, as last drawn
  Vec2 map_heading{0.0f, -1.0f};

  // ---- results
  bool results = false;
  bool results_busted = false;
  double results_age = 0.0;
  int results_place = 0;
  int64_t trophies_before = 0, trophies_after = 0;
  bool recorded = false;
  int records = 0;  // how many times the match was recorded (tests)
  bool chest_won = false;
  bool _share_ok() const;

  // ---- touch state
  int64_t _joy_touch = -1, _turbo_touch = -1, _aim_touch = -1;
  Vec2 joy_origin, joy_point, knob;
  bool raw_ = false;  // raw input reached the layer: tree presses are ignored

  // --- frame and minimap
  static constexpr float MAP_SIDE = 140.0f, MAP_NEAR = 45.0f;
  // What the map keeps per layout key: rebuilt only when the key changes.
  struct MapCache {
    std::string key;
    TexturePtr pic;
    Vec2 mine;
    std::vector<Vec2> bed[2];  // flow points every 2 m, on the bank sides 1 and -1
    int builds = 0;
  };
  MapCache map_cache;
  // A screen with a battle, no guided controller, not autoplay or showcase,
  // no results and the intro over.
  bool _map_shown() const;
  // One map into the square r at alpha a: the minimap, or the big map's frame.
  void _draw_map(Canvas& c, const Rect& r, float a, bool big);
  Rect _big_map_rect() const;
  // The battle's ranking, asked once while gems, lives and time stand still.
  const std::vector<int>& _rank() const;
  // printf-style text in one of a few reused buffers: valid for the next
  // three calls, enough for one drawing statement.
  std::string_view _fmt(const char* f, ...) const;
  // A picture by folder and id ("portraits/", "kashshaf") without a new string.
  TexturePtr _pic(std::string_view folder, std::string_view id) const;
  // Trait sentences wrapped for a card column, per fighter, language and size.
  struct Wrapped {
    int px = 16;
    std::vector<std::string> lines;
  };
  const Wrapped& _wrapped(std::string_view id, std::string_view trait, float width, float height) const;
  // `_pick_short` kept per fighter while the squad's make-up stays the same.
  std::string_view _pill(std::string_view id, int have, bool* max) const;

 private:
  mutable std::vector<int> rank_;
  mutable uint64_t rank_key_ = 0;
  mutable char fmt_buf_[4][96] = {};
  mutable int fmt_i_ = 0;
  mutable std::string scratch_;
  mutable std::map<std::string, Wrapped, std::less<>> wrapped_;
  struct Pill {
    uint64_t sig = 0;
    std::string text;
    bool max = false;
  };
  mutable std::map<std::string, Pill, std::less<>> pills_;
  std::vector<Vec2> scratch_pts_;
  // The world's marks, placed afresh each frame in reused storage.
  MarkPlacer marks_;
  mutable std::vector<Rect> plates_;
  std::vector<Rect> bars_;
  // A squad's tag waiting for its place.
  struct TagJob {
    int squad = -1;
    bool mine = false, stronger = false;
    Vec2 a;  // the anchor: 22 px over the highest bar
    Color col;
    float hit = -1;  // the hit mark's age, or below zero
    std::string_view label;
    int gems = 0;
    float near = 0;  // squared distance to the player's squad
    Vec2 moved;
  };
  std::vector<TagJob> tag_jobs_;
  // Last frame's moves off their anchors, by squad (tags, words) and chest index.
  std::vector<Vec2> tag_moves_, chat_moves_, price_moves_;

 public:

  MatchView* mv() const { return mv_; }

  // --- teaching (lessons, tips, learn hints, price plate, battle words; hud_teach.cpp)
  static inline std::string lesson_test;
  static inline bool learn_test = false;
  // The developer's network line (ping and rates) in online battles; off in play.
  static inline bool net_overlay = false;
  static constexpr double LESSON_MIN = 0.7, LESSON_GAP = 5.0, LESSON_FIRST = 3.0, PRICE_SHOWS = 2.6,
                          COACH_LIFE = 6.0, EMOTE_OPEN = 4.0, EMOTE_COOL = 1.5;
  static constexpr int LEARN_MATCHES = 4;
  static constexpr double RIVAL_STRONGER = 1.25, RIVAL_WEAKER = 0.8;
  struct Lesson {
    std::string key, text;
    std::optional<Vec2> spot;
    float radius = 0.0f;
    double age = 0.0;
  };
  struct PriceChange {
    int was = 0, now = 0;
    double age = 0.0;
  };
  std::optional<Lesson> lesson;
  std::set<std::string, std::less<>> lessons_shown;
  double lesson_gap = LESSON_FIRST;
  int first_tip = 0;
  std::optional<Line> coach;
  int price_seen = 0;
  std::optional<PriceChange> price_change;
  double emote_cd = 0.0, emote_open = 0.0;
  std::string learn_now;  // "power", "spell", "turbo" or ""
  bool teaching() const;
  bool price_teaching() const;
  bool emote_shown() const;
  // The chest price plate is up: the keys plate and the chips go below it (y 156).
  bool price_plate_shown() const;
  void say_word(int i);
  // Tag colour of another squad by its power over the player's; `skull` tells the stronger.
  static Color rival_col(double ratio, bool* skull = nullptr);
  static void skull(Canvas& c, Vec2 p, float r);
  void _teach_update(double dt);
  bool _teach_press(Vec2 p);
  bool _emote_press(Vec2 p);
  void _teach_fused();
  void _price_tick();
  void _draw_teach_top(Canvas& c);
  void _draw_price(Canvas& c);
  void _draw_learn(Canvas& c);
  void _draw_emotes(Canvas& c);
  // --- end teaching

 private:
  void _press_spring(std::string_view name) { presses[std::string(name)] = 0.0; }
  void _bump(std::string_view name) { _bumps[std::string(name)] = 0.0; }
  void _stick(Vec2 p);
  void _use_power(int slot, Vec2 aim);
  bool _power_press(int slot, Vec2 p);
  void _cast(int slot);
  void _reroll();
  bool _tap_results(Vec2 p);
  void _watch_battle();
  int _place() const;
  void _record();
  std::string _choose_tip() const;
  // Painters (hud_draw*.cpp).
  void _draw_world(Canvas& c);
  void _draw_top(Canvas& c);
  void _draw_controls(Canvas& c);
  void _draw_cards(Canvas& c);
  void _draw_card_face(Canvas& c, std::string_view id, const Rect& r, int have, bool live);
  void _draw_picked(Canvas& c);
  void _draw_results(Canvas& c);
  void _draw_lost(Canvas& c);
  void _draw_net_line(Canvas& c, const Link& l);
  void _draw_minimap(Canvas& c);
  void _draw_big_map(Canvas& c);
  void _draw_countdown(Canvas& c);
  void _draw_shows(Canvas& c);
  void _draw_fused_big(Canvas& c, const FusedLook& l);
  void _draw_fused_card(Canvas& c, const FusedLook& l);
  void _draw_flies(Canvas& c);
  void _bar(Canvas& c, Vec2 centre, float width, float frac, Color col, int unit = -1, float height = 12.0f);

  // --- intro and results
 public:
  std::string showcase_text, showcase_sub;  // two lines over a showcase film
  int results_gems = 0;
  int64_t results_seconds = 0;
  std::string best_moment;
  Json road;                 // trophy road progress of a recorded battle (empty otherwise)
  std::string league_seen;   // the league's last gain id, remembered until the results
  double league_shown = -1;  // results age when the league note first showed
  // What opening the results did, in order ("record", "expect", "on_match", ...).
  std::vector<std::string> results_steps;
  int expected_matches = -1;  // the count handed to the backend online
  double cheer_in = -1.0;     // the captain's delayed cheer
  std::string cheer_line;
  std::string share_word;     // the last share outcome
  std::shared_ptr<Fx2D> show_fx = std::make_shared<Fx2D>();  // confetti and fireworks
  std::vector<int> _intro_order() const;
  Json _share_data() const;
  Json _league_note() const;
  // The splash picture of a fighter as the player's squad wears it (null: none).
  TexturePtr _art(std::string_view id);
  TexturePtr _portrait(std::string_view id);
  static Json _road_progress();
  static std::string _best_moment(const SquadStats& s);
  static std::string _league_battle();
  static void league_note(Canvas& c, const Rect& r, const Json& g, double age, double clock, bool force = false);
  // A portrait on a disc of `col` with an ink rim (the trait icon without a picture).
  static void crown(Canvas& c, Vec2 p, float s, float alpha = 1.0f);
  void portrait_disc(Canvas& c, std::string_view id, Vec2 centre, float r, Color col, float alpha = 1.0f);

 private:
  void _tap_intro();
  void _draw_intro(Canvas& c);
  void _intro_face(Canvas& c, int squad, Vec2 centre, float r, int px, float alpha = 1.0f);
  void _intro_twist(Canvas& c, Vec2 centre, int px, float alpha = 1.0f);
  void _intro_twist_card(Canvas& c, Vec2 centre, float alpha = 1.0f);
  void _intro_map_card(Canvas& c, double t, float out);
  void _intro_lineup(Canvas& c, double t, float out);
  void _intro_flyover(Canvas& c, double t, float out);
  void _intro_banner(Canvas& c, double t, float out);
  void _intro_thumb(Canvas& c, const Rect& r, float alpha);
  void _shows_before(double dt);
  void _results_tick(double dt);
  void _draw_showcase(Canvas& c);
  void _draw_results_rank(Canvas& c);
  void _draw_road(Canvas& c, const Rect& r, double t);
  void _share();
  TexturePtr _file_pic(const std::string& path);
  std::map<std::string, TexturePtr, std::less<>> pics_;  // file path -> picture, null when missing
  std::map<std::string, TexturePtr, std::less<>> art_;   // fighter id + skin -> splash, null when none
  Rng fx_rng_{0x5EED};
  double firework_in = 0.0;
  std::string share_asked_;  // the share record whose picture was last asked for
  std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);  // guards late share answers

  MatchView* mv_ = nullptr;
  Vec2 move_dir_, aim_vec_;
  bool turbo_ = false, aiming_ = false;
  int aim_slot_ = 0;
  Vec2 size_{1280.0f, 720.0f};
  std::set<int> held_;
  bool had_choice_ = false;
  bool ready_[2] = {false, false};
  double ready_age_[2] = {99.0, 99.0};
  std::string spells_[2];
  int place_last_ = 0;
  int count_sec_ = -1, last_sec_ = -1;
  bool results_once_ = false;
  bool routed_ = false;
};

}  // namespace qv
