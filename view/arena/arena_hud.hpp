#pragma once
// Room arena/: the arena battle screen family.
// The arena heads-up layer: immediate mode over the arena screen. It takes
// the screen's notifications, turns raw fingers and keys into the values the
// screen reads back (move_dir, aiming, aim_vec, watching) and into the
// screen's actions, and paints the landing map, the countdown and the banner.
// The fighters' face table lives with the share card in ui/ (below view/ in
// the link order); the layer reads it under its own name.
#include <array>
#include <map>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "core/json.hpp"
#include "platform/gfx/texture.hpp"
#include "sim/brawl.hpp"
#include "ui/fighter_face.hpp"
#include "view/arena/arena_seams.hpp"

namespace qv {

class ArenaHud : public ArenaHudApi {
 public:
  using Face = FighterFaces::Face;
  using FaceEntry = FighterFaces::FaceEntry;
  static constexpr const Face& FACE_DEFAULT = FighterFaces::FACE_DEFAULT;
  static constexpr const auto& FACE = FighterFaces::FACE;
  static constexpr Face face_of(std::string_view id) { return FighterFaces::face_of(id); }

  static constexpr float JOY_R = 96.0f, AIM_R = 110.0f, AIM_DEAD = 0.28f;
  static constexpr double BANNER_LIFE = 2.6;

  ArenaHud();

  // ---- notifications
  void number(glm::vec3, const std::string&, Color) override {}
  void blow(glm::vec3, int64_t, int, Color) override {}
  void banner(const std::string& text, Color col) override;
  void hurt() override {}
  void took(int) override {}
  void refused(std::string_view what) override { _refused[std::string(what)] = 0.0; }
  void great_used(int) override {}
  void hit_from(Vec2) override {}
  void say(int, const std::string&) override {}
  void drop(Vec2, double) override {}
  void got(std::string_view) override {}
  void got_tool() override {}
  void used_tool(std::string_view) override {}
  void mood(std::string_view, double) override {}
  void came_back(int) override {}
  void fell(int, int, bool) override {}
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
  bool _bars_held = false;
  std::map<std::string, TexturePtr, std::less<>> portraits;
  std::string _banner;
  Color _banner_col = Color::white();
  double _banner_age = 9.0;
  // ---- fingers
  int64_t _joy_touch = -1, _aim_touch = -1;
  Vec2 _joy_origin, _joy_pos, _aim_origin, _aim_pos;
  bool _aim_far = false;
  std::set<int> _keys;  // keys held
  bool raw_ = false;    // raw input arrived: tree presses are ignored

  // ---- the touch model
  void _down(int64_t finger, Vec2 p);
  void _move(int64_t finger, Vec2 p);
  void _up(int64_t finger);
  void _key(int key);

  Rect _exit_rect() const { return {18.0f, 16.0f, 64.0f, 56.0f}; }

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

  // ---- the rest of the layer
  void _draw_count(Canvas& c);
  void _draw_banner(Canvas& c);
  void _draw_play(Canvas& c);

 private:
  Vec2 move_dir_;
  std::string aiming_;
  Vec2 aim_vec_;
  bool watching_ = false;
  bool keys_move_ = false;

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
