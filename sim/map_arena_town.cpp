// The old town: house blocks cut by streets around a market square, walled
// courtyards, a garden band inside the town wall, and the channels under it.
#include <algorithm>
#include <vector>

#include "core/qmath.hpp"
#include "sim/map_arena.hpp"

namespace qv {

// Mouths are numbered 2 * i for end a of channel i and 2 * i + 1 for end b; mouth_at undoes this.
// Returns -1 when none is in reach. The sign of r must be tested before squaring, or a reach of -2
// would search 2 m.
int MapData::mouth_near(Vec2 p, double r) const {
  int best = -1;
  if (!(r >= 0.0)) return best;  // a negative or NaN reach finds nothing
  double best_d2 = r * r;
  for (size_t i = 0; i < aflaj.size(); ++i) {
    for (int e = 0; e < 2; ++e) {
      Vec2 q = e == 0 ? aflaj[i].a : aflaj[i].b;
      double d2 = p.distance_squared_to(q);
      // <= : a mouth at exactly r counts, and a later (higher) mouth wins a tie.
      if (d2 <= best_d2) {
        best_d2 = d2;
        best = static_cast<int>(2 * i) + e;
      }
    }
  }
  return best;
}

// Number 5 is end b of channel 2. Any number out of range gives centre, including the -1 from
// mouth_near, so a caller that must tell the two apart has to check first.
Vec2 MapData::mouth_at(int n) const {
  if (n < 0 || static_cast<size_t>(n) >= 2 * aflaj.size()) return centre;
  const MapChannel& c = aflaj[static_cast<size_t>(n / 2)];
  return (n % 2 == 0) ? c.a : c.b;
}

namespace mapb {

namespace {

constexpr std::string_view kCloth[4] = {"#C9452F", "#EDBB3B", "#2F9488", "#3F6FE0"};

// Both a and b can come up, which the callers count on when they work out their limits.
int inclusive(Rng& rng, int64_t a, int64_t b) { return static_cast<int>(rng.randi_range(a, b)); }

// Reads the fixed AFLAJ table rather than m.aflaj, so it needs no map. _town copies the same table
// into the map, where mouth_near finds it.
bool near_channel_end(Vec2 p, double d) {
  for (const auto& c : MapData::AFLAJ) {
    if (p.distance_squared_to(c.a) < d * d || p.distance_squared_to(c.b) < d * d) return true;
  }
  return false;
}

}  // namespace

void _town(MapData& m, Rng& rng) {
  static const ThemeColours town{"#D3BDA2", "#C9B195", "#BA9F83", "#DECAB0", "#AE9274",
                                 "#E9BE9A", "#FFE6CF", 0.95,      "#FFCB94", 1.2,
                                 -34.0,     132.0,     0.0};
  using M = MapData;
  _big_ground(m, M::TOWN_HALF, town);
  m.aflaj.assign(M::AFLAJ.begin(), M::AFLAJ.end());

  // Blocks, x-major, leaving the square free.
  for (int xi = 0; xi < 6; ++xi) {
    for (int yi = 0; yi < 6; ++yi) {
      bool square = (xi == 2 || xi == 3) && (yi == 2 || yi == 3);
      if (square) continue;
      _town_block(m, rng, M::TOWN_XS[xi][0], M::TOWN_XS[xi][1], M::TOWN_YS[yi][0],
                  M::TOWN_YS[yi][1], 0);
    }
  }

  // The market square.
  item(m, "square", Vec2(0.0f, 0.0f), 0.0, 11.5, 0);
  MapData::_thing(m, "fountain", Vec2(0.0f, 0.0f), 2.0);
  // One counter runs through stalls, awnings, rugs and carts, so adding or removing an entry
  // shifts the colour or variant of everything after it. The stalls use 0 to 7, the awnings 8 to
  // 11, the rugs 12 to 15 and the carts 16 and 17.
  int k = 0;
  for (Vec2 p : {Vec2(-9.5, -4.0), Vec2(-9.5, 4.0), Vec2(9.5, -4.0), Vec2(9.5, 4.0)}) {
    rect(m, p, Vec2(0.9, 1.5), "stall").color = std::string(kCloth[k++ % 4]);
  }
  for (Vec2 p : {Vec2(-4.0, -9.5), Vec2(4.0, -9.5), Vec2(-4.0, 9.5), Vec2(4.0, 9.5)}) {
    rect(m, p, Vec2(1.5, 0.9), "stall").color = std::string(kCloth[k++ % 4]);
  }
  struct Awn {
    Vec2 c;
    double rx, ry;
  };
  for (const Awn& a : {Awn{Vec2(-9.5, 0.0), 1.6, 2.4}, Awn{Vec2(9.5, 0.0), 1.6, 2.4},
                       Awn{Vec2(0.0, -9.5), 2.4, 1.6}, Awn{Vec2(0.0, 9.5), 2.4, 1.6}}) {
    // An awning is a reeds zone with its flags and colour changed, so it goes through the same
    // zone code as the bushes.
    MapZone& z = reeds(m, a.c, a.rx, a.ry);
    z.awning = true;
    z.plain = true;
    z.color = std::string(kCloth[(k++ + 1) % 4]);
  }
  struct Rug {
    Vec2 c;
    double rot;
  };
  for (const Rug& r : {Rug{Vec2(-5.0, 3.6), 30.0}, Rug{Vec2(5.0, -3.6), 30.0},
                       Rug{Vec2(3.6, 5.0), -60.0}, Rug{Vec2(-3.6, -5.0), -60.0}}) {
    MapData::_thing(m, "carpet", r.c, 0.0, r.rot, 1.0, k++);
  }
  for (Vec2 p : {Vec2(-11.4, -9.5), Vec2(11.4, 9.5)}) {
    MapData::_thing(m, "cart", p, 1.2, 360.0 * draw(rng), 1.0, k++);
  }
  for (Vec2 p : {Vec2(-2.9, -12.2), Vec2(2.9, -12.2), Vec2(-2.9, 12.2), Vec2(2.9, 12.2),
                 Vec2(-12.2, -2.9), Vec2(-12.2, 2.9), Vec2(12.2, -2.9), Vec2(12.2, 2.9)}) {
    torch(m, p);
  }

  // Lantern strings over the four avenues.
  for (double d : {20.0, 33.0, 46.0}) {
    for (double s : {-1.0, 1.0}) {
      MapData::_thing(m, "lanterns", Vec2(0.0, s * d), 0.0, 0.0, 4.6, 0);
      MapData::_thing(m, "lanterns", Vec2(s * d, 0.0), 0.0, 90.0, 4.6, 0);
    }
  }

  // Garden palms in the band, two staggered rows a side; none where an avenue
  // meets the wall.
  for (int side = 0; side < 4; ++side) {
    for (int t = 0; t <= 10; ++t) {
      // The draw comes before the avenue test, so a skipped palm still uses its number. Only t = 5
      // is skipped: it lies within 1.5 m of the middle, while its neighbours stay at least 8.5 m
      // away. That leaves ten palms a side.
      double along = -50.0 + 10.0 * t + (-1.5 + 3.0 * draw(rng));
      double out = (t % 2 == 0) ? 62.7 : 57.2;
      Vec2 p;
      // Each case is the one before turned by a quarter, so along runs round the town in one
      // direction and the stagger continues from side to side.
      switch (side) {
        case 0: p = Vec2(along, -out); break;
        case 1: p = Vec2(out, along); break;
        case 2: p = Vec2(-along, out); break;
        default: p = Vec2(-out, -along); break;
      }
      if (m::abs(along) < 5.0) continue;
      palm(m, rng, p);
    }
  }

  struct Field {
    Vec2 c;
    double rx, ry;
  };
  for (const Field& f : {Field{Vec2(-44.0, -59.3), 4.6, 2.6}, Field{Vec2(12.0, -59.3), 4.4, 2.6},
                         Field{Vec2(59.3, -42.0), 2.6, 4.6}, Field{Vec2(59.3, 36.0), 2.6, 4.4},
                         Field{Vec2(42.0, 59.3), 4.6, 2.6}, Field{Vec2(-12.0, 59.3), 4.4, 2.6},
                         Field{Vec2(-59.3, 44.0), 2.6, 4.6}, Field{Vec2(-59.3, -12.0), 2.6, 4.4}}) {
    reeds(m, f.c, f.rx, f.ry).field = true;
  }
  for (Vec2 p : {Vec2(-36.0, 59.5), Vec2(36.0, -59.5), Vec2(59.5, 12.0), Vec2(-59.5, -36.0)}) {
    MapData::_thing(m, "well", p, 1.4, 0.0, 0.9, 0);
  }

  // The town wall with corner towers and towers flanking the four gates.
  const double w = M::TOWN_WALL;
  // The wall rects run unbroken across the gates; the towers at 5.2 m either side only flank them.
  // One pair is 1.2 m shorter at each end, which is the thickness of a wall.
  for (double s : {-1.0, 1.0}) {
    rect(m, Vec2(0.0, w * s), Vec2(65.8, 0.6), "wall").tall = true;
    rect(m, Vec2(w * s, 0.0), Vec2(0.6, 64.6), "wall").tall = true;
  }
  for (Vec2 p : {Vec2(-w, -w), Vec2(-w, w), Vec2(w, -w), Vec2(w, w)}) circle(m, p, 1.9, "tower");
  for (double s : {-1.0, 1.0}) {
    for (double side : {-5.2, 5.2}) {
      circle(m, Vec2(side, w * s), 1.6, "tower");
      circle(m, Vec2(w * s, side), 1.6, "tower");
    }
  }

  // Outside the wall, on a square ring 70 to 76 m out.
  for (int t = 0; t < 40; ++t) {
    double a = m::TAU * t / 40.0 + 0.1 * draw(rng);
    double ca = m::cos(a), sa = m::sin(a);
    // Pushes the point out to a square: the larger coordinate becomes TOWN_HALF + 4 to + 10
    // whatever the angle. Every third point is a rock, so 14 rocks and 26 palms.
    double s = (M::TOWN_HALF + 4.0 + 6.0 * draw(rng)) / std::max(m::abs(ca), m::abs(sa));
    Vec2 p(ca * s, sa * s);
    if (t % 3 == 0) circle(m, p, 1.6 + 1.4 * draw(rng), "rock");
    else palm(m, rng, p);
  }
}

// Fills one block in one of three ways: a courtyard if it is whole and large both ways, a split
// into two smaller blocks, or a single row of houses along the longer side. Splitting stops at
// depth 2, so a block yields at most four rows.
void _town_block(MapData& m, Rng& rng, double x0, double x1, double y0, double y1, int depth) {
  const double w = x1 - x0, d = y1 - y0;
  if (depth == 0 && w >= 16.4 && d >= 16.4) {
    _town_court(m, rng, x0, x1, y0, y1);
    return;
  }
  // The draw is taken only when depth and size allow a split, so it must stay last in the
  // condition.
  if (depth < 2 && std::max(w, d) >= 15.0 && draw(rng) < 0.8) {
    // Split across the longer side by a 3 m street, on the 1.5 m grid.
    const bool along_x = w >= d;
    const double lo = along_x ? x0 : y0, span = along_x ? w : d;
    // Counts the grid steps left beside the street; rounding absorbs floating-point error that
    // truncation would turn into a lost step. Keeping 4 steps at each end leaves both parts at
    // least 6 m. A span of 15 gives 8 steps, so the only cut is 6: 6 + 3 + 6. A smaller span would
    // leave an empty range, hence the 15.0 above.
    const int steps = static_cast<int>(m::round((span - 3.0) / 1.5));
    const double cut = 1.5 * inclusive(rng, 4, steps - 4);
    if (along_x) {
      _town_block(m, rng, x0, lo + cut, y0, y1, depth + 1);
      _town_block(m, rng, lo + cut + 3.0, x1, y0, y1, depth + 1);
    } else {
      _town_block(m, rng, x0, x1, y0, lo + cut, depth + 1);
      _town_block(m, rng, x0, x1, lo + cut + 3.0, y1, depth + 1);
    }
    return;
  }
  _town_row(m, rng, x0, x1, y0, y1, w >= d, std::nullopt, false, false, true);
}

// Works in row coordinates, a along the row and b across it, so one routine serves both
// directions. It first cuts the row into pieces, leaving out the passage, then trims each piece
// and builds a house on it. passage is the absolute start of a 3 m opening; trim_a and trim_b say
// that another row adjoins that end.
void _town_row(MapData& m, Rng& rng, double x0, double x1, double y0, double y1, bool along_x,
               std::optional<double> passage, bool trim_a, bool trim_b, bool setback) {
  const double a0 = along_x ? x0 : y0, a1 = along_x ? x1 : y1;
  const double b0 = along_x ? y0 : x0, b1 = along_x ? y1 : x1;
  const bool has_gap = passage.has_value();
  const double gap = passage.value_or(0.0);
  struct Piece {
    double lo, hi;
    bool low, high;
  };
  std::vector<Piece> pieces;
  double start = a0;
  bool touches = trim_a;
  while (start < a1 - 0.01) {
    // Houses are 4.5 to 9 m long, and the last can reach just under 13.4 m by taking the
    // remainder.
    double end = std::min(start + 1.5 * inclusive(rng, 3, 6), a1);
    if (a1 - end < 4.4) end = a1;  // the last house takes a short remainder
    // The passage cuts this piece short; a stub of 0.5 m or less is dropped. Restarting at gap + 3
    // puts start beyond gap, so the test cannot match twice.
    if (has_gap && start - 0.01 <= gap && gap < end) {
      if (gap - start > 0.5) pieces.push_back({start, gap, touches, false});
      start = gap + 3.0;
      touches = false;
      continue;
    }
    pieces.push_back({start, end, touches, end < a1 - 0.01 || trim_b});
    start = end;
    touches = true;
  }
  for (const Piece& pc : pieces) {
    double lo = pc.lo, hi = pc.hi;
    // Neighbours in a row each give up 0.2 m, making a 0.4 m slit: pieces 0 to 6 and 6 to 12
    // become 0 to 5.8 and 6.2 to 12. At an outer end the adjoining row gives up nothing, so this
    // side takes the whole 0.4.
    if (pc.low) lo += (lo > a0 + 0.01) ? 0.2 : 0.4;
    if (pc.high) hi -= (hi < a1 - 0.01) ? 0.2 : 0.4;
    if (hi - lo < 1.2) continue;
    double u = draw(rng);
    double height = u < 0.85 ? 2.6 + 1.6 * draw(rng) : 4.6 + 0.8 * draw(rng);
    double c0 = b0, c1 = b1;
    // Only rows at least 6 m deep may step back, so 4.5 m or more remains. The 1.5 m comes off
    // either side with equal chance.
    if (setback && b1 - b0 >= 6.0 && draw(rng) < 0.4) {
      if (draw(rng) < 0.5) c0 += 1.5;
      else c1 -= 1.5;
    }
    double am = (lo + hi) / 2.0, ah = (hi - lo) / 2.0;
    double bm = (c0 + c1) / 2.0, bh = (c1 - c0) / 2.0;
    MapRect& r = along_x ? rect(m, Vec2(am, bm), Vec2(ah, bh), "house")
                         : rect(m, Vec2(bm, am), Vec2(bh, ah), "house");
    r.height = height;
    r.lean = true;
  }
}

// Surrounds a yard with four rows. The two along x take the full width and own the corners; the
// two along y fit between them, which is why only those are trimmed at both ends.
void _town_court(MapData& m, Rng& rng, double x0, double x1, double y0, double y1) {
  const double dp = MapData::TOWN_DEEP;
  // Open two sides: 0 low-y row, 1 high-x column, 2 high-y row, 3 low-x column.
  std::vector<int> sides = {0, 1, 2, 3};
  bool open[4] = {false, false, false, false};
  // Draws two different sides by removing the first from the list. If both draws give index 1, the
  // first opens side 1 and the second side 2, because the list is then 0, 2, 3.
  for (uint32_t left : {4u, 3u}) {
    size_t at = static_cast<size_t>(whole_mod(rng, left));
    open[sides[at]] = true;
    sides.erase(sides.begin() + static_cast<std::ptrdiff_t>(at));
  }
  auto passage = [&](double lo, double hi) {
    // Leaves at least 4.5 m of row on both sides of the 3 m passage. For a length of 15, top is 5,
    // so it starts 4.5 to 7.5 m in and ends by 10.5. Below 12 m the floor of 3 keeps the range
    // valid, and the far side gets shorter.
    int top = std::max(3, static_cast<int>(m::floor((hi - lo - 7.5) / 1.5)));
    return lo + 1.5 * inclusive(rng, 3, top);
  };
  std::optional<double> g;
  // The limits are those of the yard, not of the whole row, so the passage opens into the yard
  // instead of ending against a side row.
  g = open[0] ? std::optional(passage(x0 + dp, x1 - dp)) : std::nullopt;
  _town_row(m, rng, x0, x1, y0, y0 + dp, true, g, false, false, false);
  g = open[2] ? std::optional(passage(x0 + dp, x1 - dp)) : std::nullopt;
  _town_row(m, rng, x0, x1, y1 - dp, y1, true, g, false, false, false);
  g = open[3] ? std::optional(passage(y0 + dp, y1 - dp)) : std::nullopt;
  _town_row(m, rng, x0, x0 + dp, y0 + dp, y1 - dp, false, g, true, true, false);
  g = open[1] ? std::optional(passage(y0 + dp, y1 - dp)) : std::nullopt;
  _town_row(m, rng, x1 - dp, x1, y0 + dp, y1 - dp, false, g, true, true, false);

  // The inner yard: a palm in a corner away from the channel mouths, the bush
  // in the opposite one.
  const double ix0 = x0 + dp, ix1 = x1 - dp, iy0 = y0 + dp, iy1 = y1 - dp;
  // Listed in order round the yard, so that + 2 modulo 4 gives the opposite corner.
  const Vec2 corners[4] = {Vec2(ix0 + 1.2, iy0 + 1.2), Vec2(ix1 - 1.2, iy0 + 1.2),
                           Vec2(ix1 - 1.2, iy1 - 1.2), Vec2(ix0 + 1.2, iy1 - 1.2)};
  const int first = whole_mod(rng, 4);
  int pick = first;
  bool found = false;
  for (int tries = 0; tries < 4; ++tries) {
    if (!near_channel_end(corners[pick], 4.5)) {
      found = true;
      break;
    }
    pick = (pick + 1) % 4;
  }
  if (!found) pick = first;
  palm(m, rng, corners[pick]);
  const Vec2 mid((ix0 + ix1) / 2.0, (iy0 + iy1) / 2.0);
  const Vec2 opp = corners[(pick + 2) % 4];
  reeds(m, opp + (mid - opp).normalized() * 0.6, 1.9, 1.9);
}

Vec2 _town_room(MapData& m, Vec2 p) {
  // Tries p, then twelve directions on each wider ring, and takes the first spot clear of
  // obstacles and more than 3.4 m from every channel mouth. It needs m.aflaj filled by _town. The
  // fallback after 73 failures ignores the mouths.
  for (double r : {0.0, 1.5, 3.0, 4.5, 6.0, 7.5, 9.0}) {
    const int n = r == 0.0 ? 1 : 12;
    for (int k = 0; k < n; ++k) {
      double a = m::TAU * k / 12.0;
      Vec2 q = r == 0.0 ? p : Vec2(p.x + r * m::cos(a), p.y + r * m::sin(a));
      if (!m.blocked(q, 2.1) && m.mouth_near(q, 3.4) == -1) return q;
    }
  }
  return m.clear(p, 1.6);
}

// Runs after _town, whose houses and channels the searches test against. Some markers go in at
// fixed points without a search, so moving a street or stall means checking those points by hand.
void _town_markers(MapData& m, Rng& rng) {
  // Spawns on a square ring 59 m out (the last-knight battle places its own).
  for (int a = 0; a < 10; ++a) {
    double t = m::TAU * a / 10.0 + 0.3;
    double ct = m::cos(t), st = m::sin(t), s = 59.0 / std::max(m::abs(ct), m::abs(st));
    m.spawns.push_back(m.clear(Vec2(ct * s, st * s), 2.2));
  }
  m.chests.push_back({Vec2(-10.6, 10.6), 2});
  m.chests.push_back({Vec2(10.6, -10.6), 2});
  for (Vec2 c : {Vec2(-24.75, -27.0), Vec2(25.5, -27.0), Vec2(-24.75, 27.0), Vec2(25.5, 27.0),
                 Vec2(-46.5, -27.0), Vec2(-46.5, 27.0)}) {
    // Shifts 3 m in x towards the middle of the town and 4.6 m down in y: (-24.75, -27) becomes
    // (-21.75, -31.6).
    Vec2 at(c.x + (c.x < 0.0f ? 3.0 : -3.0), c.y - 4.6);
    m.chests.push_back({_town_room(m, at), 1});
  }
  for (int k = 0; k < 14; ++k) {
    double t = m::TAU * (k + 0.5) / 14.0;
    double ct = m::cos(t), st = m::sin(t), s = 58.5 / std::max(m::abs(ct), m::abs(st));
    m.chests.push_back({_town_room(m, Vec2(ct * s, st * s)), 0});
  }
  int n = 0;
  for (double x : {-36.0, -14.25, 14.25, 37.5}) {
    for (double y : {-39.75, -14.25, 15.0, 38.25}) {
      // With four y values per x, the row decides the marker: the first y gets brute camps, the
      // third warlock camps, the second and fourth crates. A fifth y value would break this
      // pattern.
      ++n;
      if (n % 2 == 0) {
        double dx = -0.6 + 1.2 * draw(rng);
        double dy = -0.6 + 1.2 * draw(rng);
        m.crates.push_back(_town_room(m, Vec2(x + dx, y + dy)));
      } else {
        std::vector<std::string> kinds =
            n % 4 == 1 ? std::vector<std::string>{"brute", "ghoul", "ghoul"}
                       : std::vector<std::string>{"warlock", "ghoul"};
        m.camps.push_back({m.clear(Vec2(x, y), 1.6), std::move(kinds)});
      }
    }
  }
  m.camps.push_back({Vec2(-5.6, 5.6), {"giant"}});
  m.camps.push_back({Vec2(5.6, -5.6), {"giant"}});
  for (Vec2 p : {Vec2(0.0, -26.0), Vec2(0.0, 27.0), Vec2(-26.0, 0.0), Vec2(27.0, 0.0)}) {
    m.camps.push_back({p, {"brute", "warlock"}});
  }
  for (Vec2 p : {Vec2(-58.5, -58.5), Vec2(58.5, -58.5), Vec2(58.5, 58.5), Vec2(-58.5, 58.5)}) {
    m.camps.push_back({m.clear(p, 1.6), {"warlock", "ghoul", "ghoul"}});
  }
  for (Vec2 p : {Vec2(0.0, -48.0), Vec2(0.0, 47.0), Vec2(-47.0, 0.0), Vec2(48.0, 0.0),
                 Vec2(-59.0, 0.0), Vec2(59.0, 0.0)}) {
    m.crates.push_back(_town_room(m, p));
  }
}

}  // namespace mapb

}  // namespace qv
