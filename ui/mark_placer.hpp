#pragma once
// Where the marks that follow things in the world stand on a heads-up layer:
// name tags, price tags, chat words, pointers, damage numbers and score pops.
// It draws nothing. Each frame a layer gives it the frame's fixed boxes (the
// round buttons with their labels, the stick, the plates that show, the
// minimap, the feed, the top band, the edge pointers, the chat's boxes),
// then its marks in order of need; each mark gets its place at once, or is
// left out. Later marks keep off the earlier ones.
#include <cstdint>
#include <span>
#include <vector>

#include "platform/geom/types.hpp"

namespace qv {

class MarkPlacer {
 public:
  // The first four are marks the player needs; the rest may be left out.
  enum class Kind : uint8_t { Name, Price, Chat, Pointer, Number, Pop };
  static constexpr bool needed(Kind k) { return k <= Kind::Pointer; }
  // How far, in px, a mark of this kind may move off the place it wants.
  static float reach_of(Kind k);
  // The space kept between two marks, and between a mark and a fixed box.
  static constexpr float GAP = 2.0f;

  struct Mark {
    Kind kind = Kind::Name;
    Rect want;            // where it stands with nothing in the way
    float reach = -1.0f;  // below zero: the kind's own
    Vec2 hint{};          // last frame's move off `want`, kept while it stays free
    bool has_hint = false;
  };
  struct Place {
    Rect box;      // where it stands; empty when left out
    Vec2 moved{};  // box − want, to hand back as next frame's hint
    bool shown = false;
    bool under = false;  // a needed mark with no free place: it lies partly under a fixed box
  };

  // A new frame: every fixed box and mark is forgotten (the storage is kept).
  // Marks stand whole inside `screen`.
  void begin(const Rect& screen);
  void fixed(const Rect& r);
  void fixed_round(Vec2 centre, float radius);
  // The mark's place: the free spot nearest to `want` within its reach,
  // whole on screen; for a needed mark with none, the spot within reach that
  // is covered least; an optional one with none is left out.
  Place place(const Mark& m);
  // True when `r` is whole on screen and meets no fixed box and no mark.
  bool free(const Rect& r) const;
  // True when `r` meets a fixed box or round button (marks aside, screen aside).
  bool meets_fixed(const Rect& r) const;
  std::span<const Rect> marks() const { return marks_; }
  const Rect& screen() const { return screen_; }

 private:
  struct Round {
    Vec2 c;
    float r;
  };
  bool _on_screen(const Rect& r) const;
  Rect _onto_screen(const Rect& r) const;  // moved the least that stands it whole on screen
  bool _near_free(const Rect& r) const;  // against the boxes gathered for the mark being placed
  // How much of `r` lies on others, marks counted heavier; stops once past `limit`.
  float _cover(const Rect& r, float limit) const;
  void _gather(const Rect& around);
  // The crossings worth trying for a mark wanting `w`, nearest first, in xs_ and ys_.
  void _candidates(const Rect& w, float reach);
  // The crossing within reach covered least into `out`; true when it lies on no mark.
  bool _least_covered(const Rect& w, float reach, Rect& out) const;
  Place _take(const Mark& m, const Rect& at, bool under);

  Rect screen_;
  std::vector<Rect> boxes_, marks_;
  std::vector<Round> rounds_;
  // Scratch, kept between frames so a frame allocates nothing.
  std::vector<Rect> near_boxes_, near_marks_, near_all_;
  mutable std::size_t blocker_ = 0;
  std::vector<Round> near_rounds_;
  std::vector<float> xs_, ys_;
};

}  // namespace qv
