#pragma once
// Room guided/: the guided modes riding on the squad battle screen (the tutorial, the training ground).
// The guided first battle, and the base of every guided controller riding on
// the squad battle screen (the training ground, the trail). It teaches one
// idea per step, holds the battle still while a picture card or a note is up,
// and after a long idle plays the step for the player. Logic is in
// tutorial.cpp and runs headless; the painting is in tutorial_draw.cpp.
#include <array>
#include <deque>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "core/vec2.hpp"
#include "game/backend_rules.hpp"
#include "platform/geom/types.hpp"
#include "view/battle/match_seams.hpp"

namespace qv {

class Hud;
class MatchView;

class Tutorial : public MatchController {
 public:
  static constexpr std::array<std::string_view, 8> STEPS = {"pick",  "move", "fight", "chest",
                                                            "pick2", "fuse", "gems",  "done"};
  static constexpr int PICK = 0, MOVE = 1, FIGHT = 2, CHEST = 3, PICK2 = 4, FUSE = 5, GEMS = 6, DONE = 7;
  static constexpr double NUDGE = 6.0, HELP = 22.0, PRAISE = 2.0, SHOW = 6.5, NOTE = 7.0;
  static constexpr double PICTURE_MIN = 0.7, NOTE_MIN = 0.5, DONE_MIN = 0.6, NOTES_AFTER = 0.9;
  static constexpr int WANT = 1;
  static constexpr int FUSE_OFFERS = 4;
  static constexpr double FUSE_TIMER = 600.0;
  // Paid here and by the backend stand-in alike.
  static constexpr int REWARD_COINS = backend_rules::TUTORIAL_COINS, REWARD_CARDS = backend_rules::TUTORIAL_CARDS;
  using Note = std::pair<std::string, std::string>;  // card part, text key
  static const std::vector<Note>& NOTES_PICK();
  static const std::vector<Note>& NOTES_FUSE();
  // The three cards of a choosing step, or null.
  static const std::array<std::string_view, 3>* OFFERS(std::string_view step);
  static bool CARDS(std::string_view step);
  static bool LATER(std::string_view what);

  explicit Tutorial(MatchView& screen);

  MatchView& mv;
  int step = 0;
  bool gated = false;
  double idle = 0.0;
  bool helping = false;
  double praise = 0.0;
  int _praised = 0;
  std::string card;
  std::deque<std::string> _queue{"goal", "squad"};
  std::deque<Note> _notes;
  std::optional<Note> note;
  double note_t = 0.0;
  double _moved = 0.0;
  Vec2 _last;
  bool _has_last = false;
  bool _entered = false;
  int _fuse_picks = 0;
  int _gems_from = 0;
  std::vector<Vec2> _route;
  double _route_t = -99.0;
  Vec2 _route_to;

  // ---- the controller interface
  bool allows(std::string_view what) const override;
  std::string name() const override { return std::string(STEPS[size_t(step)]); }
  bool busy() const override;
  void update(double dt) override;
  bool has_target() const override { return goal().has_value(); }
  Vec2 target() const override { return goal().value_or(Vec2{}); }
  std::optional<Vec2> goal() const;
  bool tap(MatchHudApi& hud, Vec2 pos) override;
  void finish() override;
  void draw(Canvas& c) override;

  // ---- rectangles (screen pixels of the layer, w × h)
  static Rect skip_rect() { return {30, 110, 96, 40}; }
  static Rect done_rect(Vec2 s) { return {s.x / 2 - 190, s.y / 2 + 70, 380, 104}; }
  static Rect plate_rect(Vec2 s) { return {s.x / 2 - 400, 22, 800, 96}; }
  static Rect picture_rect(Vec2 s) { return {s.x / 2 - 330, s.y / 2 - 190, 660, 360}; }
  // Under the picture card: "Tap to continue" on its pill.
  static Rect tap_rect(Vec2 s) { return {s.x / 2 - 150, s.y / 2 + 170 + 18, 300, 44}; }
  static constexpr int TAP_PX = 24;
  // A card's caption as drawn: one line, or two at one size when one line
  // would have to shrink below CAPTION_MIN.
  static constexpr int CAPTION_MIN = 40;
  struct Caption {
    std::vector<std::string> lines;
    int px = 0;
  };
  static Caption caption(std::string_view s, float width);
  // A part of the middle card `r` ("art", "trait", "power", "stars").
  static Rect part_rect(const Rect& r, std::string_view part);

  // The layer as a full heads-up layer, or null under a fake.
  Hud* hud() const;
  Vec2 size() const;
  // The card choice as the layer shows it, and for how long it has been up.
  bool choice_shown() const;
  double cards_up() const;
  bool nudged() const { return idle > NUDGE && step != DONE; }
  bool quiet() const { return praise > 0.0 || show > 0.0 || note.has_value(); }

 protected:
  void _advance();
  void _walk_to(std::optional<Vec2> goal, double stop);
  void _pick(int i);
  void _feel_tap();
  // Painters (tutorial_draw.cpp).
  void _draw_target(Canvas& c, Vec2 goal);
  void _draw_spot_and_hand(Canvas& c);
  void _draw_picture(Canvas& c);
  void _draw_note(Canvas& c);
  void _draw_done(Canvas& c);
  void _draw_plate(Canvas& c);

 private:
  double own_cards_t_ = 0.0;
  bool had_choice_ = false;
};

}  // namespace qv
