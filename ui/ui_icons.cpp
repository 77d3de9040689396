// Icons, drawn pictograms, stars, swords, orb, medal, campfire, sparkles and
// the glow.
#include <algorithm>
#include <array>
#include <cmath>
#include <filesystem>
#include <functional>
#include <initializer_list>
#include <map>
#include <string>
#include <vector>

#include "core/qmath.hpp"
#include "sim/defs.hpp"
#include "ui/ui.hpp"

namespace qv {

namespace {


// Vectors no longer than 1e-9 come back as a default Vec2, so two coinciding points never cause a
// division by zero.
Vec2 unit(Vec2 v) {
  float l = std::sqrt(v.x * v.x + v.y * v.y);
  return l > 1e-9f ? Vec2(v.x / l, v.y / l) : Vec2();
}

// Pictogram pen: points are c + p·s, widths and radii times s.
struct Pen {
  // Held by reference, so a Pen must not outlive the canvas it was made for. Both users build one
  // on the stack for a single icon.
  Canvas& ci;
  Vec2 c;
  float s;
  Color col;
  // Details that look like holes are painted over the shape in this colour; nothing is erased.
  // They only show when it differs from col.
  Color cut;
  // Scratch outline shared by the polygon helpers. Each clears it before filling, so the storage
  // is reused from one shape to the next.
  std::vector<Vec2> pts;

  // With c = (100, 50) and s = 20, the point (0.5, -1) lands at (110, 30). Since y grows downward,
  // -1 is the top of a pictogram.
  Vec2 at(Vec2 p) const { return c + p * s; }
  void poly(std::initializer_list<Vec2> ps, bool is_cut = false) {
    pts.clear();
    for (Vec2 p : ps) pts.push_back(at(p));
    ci.polygon(pts, is_cut ? cut : col);
  }
  void poly_v(const std::vector<Vec2>& ps, bool is_cut = false) {
    pts.clear();
    for (Vec2 p : ps) pts.push_back(at(p));
    ci.polygon(pts, is_cut ? cut : col);
  }
  void dot(Vec2 p, float r, bool is_cut = false) { ci.circle(at(p), r * s, is_cut ? cut : col); }
  // The discs at both ends round the stroke off, so it reaches w/2 past a and b: a stroke of width
  // 0.2 from x = 0 to 1 covers -0.1 to 1.1.
  void stroke(Vec2 a, Vec2 b, float w, bool is_cut = false) {
    Color k = is_cut ? cut : col;
    ci.line(at(a), at(b), k, w * s);
    ci.circle(at(a), 0.5f * w * s, k);
    ci.circle(at(b), 0.5f * w * s, k);
  }
  // The head sits at b, and a only gives the direction. The tip lies 0.7z beyond b and the base
  // 0.35z behind it, 1.2z wide; z = 0.5 gives 0.35, 0.175 and 0.6.
  void arrowhead(Vec2 a, Vec2 b, float z, bool is_cut = false) {
    Vec2 d = unit(b - a);
    Vec2 n(-d.y, d.x);
    poly({b + d * (0.7f * z), b - d * (0.35f * z) + n * (0.6f * z), b - d * (0.35f * z) - n * (0.6f * z)}, is_cut);
  }
  // Every offset is multiplied by k around o, so calls with the same o and a smaller k nest inside
  // one another. The outline is 1.64k wide and 2k high.
  void shield(Vec2 o, float k, bool is_cut = false) {
    poly({o + Vec2(-0.82f, -0.85f) * k, o + Vec2(0, -1) * k, o + Vec2(0.82f, -0.85f) * k, o + Vec2(0.82f, 0.1f) * k,
          o + Vec2(0, 1) * k, o + Vec2(-0.82f, 0.1f) * k},
         is_cut);
  }
  // The outline has a notch on its left side, so polygon gets a concave shape here. The points
  // come from a fixed array, which poly's initializer_list cannot take, hence the separate fill
  // loop.
  void flame(Vec2 o, float k, bool is_cut = false) {
    static constexpr Vec2 F[10] = {{0.05f, -1.0f},  {0.6f, -0.3f},  {0.8f, 0.35f},  {0.5f, 0.85f},  {0, 1},
                                   {-0.5f, 0.85f}, {-0.8f, 0.35f}, {-0.5f, -0.2f}, {-0.25f, 0.1f}, {-0.2f, -0.5f}};
    pts.clear();
    for (Vec2 p : F) pts.push_back(at(o + p * k));
    ci.polygon(pts, is_cut ? cut : col);
  }
  void ring(Vec2 o, float r, float w, int n, bool is_cut = false) {
    ci.circle_line(at(o), r * s, is_cut ? cut : col, w * s, n);
  }
};

// Shapes are laid out in roughly -1..1 around the pen's centre and painted in call order, so a
// later shape covers an earlier one. Moving a cut shape ahead of the shape it marks would hide it.
void pict_power(Pen& p, std::string_view key) {
  if (key == "dash") {
    p.stroke({-0.55f, 0.55f}, {0.62f, -0.62f}, 0.3f);
    p.arrowhead({-0.55f, 0.55f}, {0.62f, -0.62f}, 0.42f);
    p.stroke({-0.78f, 0.32f}, {-0.32f, 0.78f}, 0.2f);
    p.stroke({-0.62f, 0.62f}, {-0.88f, 0.88f}, 0.22f);
    p.stroke({-0.2f, -0.62f}, {0.22f, -1.0f}, 0.12f);
    p.stroke({0.62f, 0.2f}, {1.0f, -0.22f}, 0.12f);
  } else if (key == "slam") {
    // Three shields on one centre: col at 0.74, cut at 0.5, col at 0.36. What remains is an outer
    // rim, a gap and a solid core.
    p.shield({-0.28f, 0.02f}, 0.74f);
    p.shield({-0.28f, 0.02f}, 0.5f, true);
    p.shield({-0.28f, 0.02f}, 0.36f);
    p.stroke({0.62f, -0.5f}, {0.92f, -0.72f}, 0.16f);
    p.stroke({0.66f, 0.02f}, {1.0f, 0.02f}, 0.16f);
    p.stroke({0.62f, 0.54f}, {0.92f, 0.76f}, 0.16f);
  } else if (key == "volley") {
    const Vec2 offs[3] = {{-0.72f, -0.05f}, {0.0f, 0.3f}, {0.72f, -0.05f}};
    for (Vec2 o : offs) {
      // The head is placed at low, so all three arrows point down with a slight lean. The middle
      // one sits 0.35 lower than its neighbours.
      Vec2 top = o + Vec2(0.12f, -0.62f), low = o + Vec2(-0.06f, 0.42f);
      p.stroke(top, low, 0.16f);
      p.arrowhead(top, low, 0.44f);
      p.stroke(top + Vec2(-0.16f, -0.06f), top + Vec2(0.2f, 0.02f), 0.11f);
    }
  } else if (key == "dive") {
    p.poly({{0.0f, -0.62f}, {0.42f, -0.38f}, {1.0f, -0.72f}, {0.72f, -0.12f}, {0.26f, 0.22f}, {0, 1},
            {-0.26f, 0.22f}, {-0.72f, -0.12f}, {-1.0f, -0.72f}, {-0.42f, -0.38f}});
    p.dot({0.0f, -0.36f}, 0.24f);
    p.poly({{-0.09f, -0.3f}, {0.09f, -0.3f}, {0.0f, -0.12f}}, true);
  } else if (key == "net") {
    p.ring({0, 0}, 0.86f, 0.15f, 32);
    p.ring({0, 0}, 0.46f, 0.12f, 24);
    // Each stroke runs through the centre from rim to rim, so four of them at 45 degree steps make
    // eight spokes.
    for (int k = 0; k < 4; ++k) {
      float a = float(k) * m::PI_F / 4;
      Vec2 d(std::cos(a), std::sin(a));
      p.stroke(d * -0.86f, d * 0.86f, 0.1f);
    }
    // The dots need all eight angles, because each marks only one end of a spoke, at the outer
    // ring's radius of 0.86.
    for (int k = 0; k < 8; ++k) {
      float a = float(k) * m::PI_F / 4;
      p.dot(Vec2(std::cos(a), std::sin(a)) * 0.86f, 0.15f);
    }
  } else if (key == "discount") {
    p.poly({{-0.3f, -0.92f}, {0.9f, -0.92f}, {0.9f, 0.3f}, {-0.3f, 0.92f}, {-0.92f, 0.3f}, {-0.92f, -0.3f}});
    p.dot({0.6f, -0.62f}, 0.13f, true);
    // The slanted stroke and the two dots after it form a percent sign in the cut colour.
    p.stroke({-0.42f, 0.42f}, {0.38f, -0.38f}, 0.12f, true);
    p.dot({-0.38f, -0.26f}, 0.14f, true);
    p.dot({0.3f, 0.38f}, 0.14f, true);
  } else if (key == "mend") {
    // Two discs and a triangle overlap into a heart; the two cut rectangles then cross over it as
    // a plus sign.
    p.dot({-0.46f, -0.3f}, 0.54f);
    p.dot({0.46f, -0.3f}, 0.54f);
    p.poly({{-0.96f, -0.12f}, {0.96f, -0.12f}, {0, 1}});
    p.poly({{-0.12f, -0.5f}, {0.12f, -0.5f}, {0.12f, 0.3f}, {-0.12f, 0.3f}}, true);
    p.poly({{-0.4f, -0.22f}, {0.4f, -0.22f}, {0.4f, 0.02f}, {-0.4f, 0.02f}}, true);
  } else if (key == "sprint") {
    p.dot({0.32f, -0.74f}, 0.2f);
    p.stroke({0.16f, -0.42f}, {-0.08f, 0.18f}, 0.24f);
    p.stroke({0.16f, -0.36f}, {0.58f, -0.1f}, 0.16f);
    p.stroke({0.1f, -0.34f}, {-0.3f, -0.2f}, 0.16f);
    p.stroke({-0.08f, 0.18f}, {0.36f, 0.5f}, 0.2f);
    p.stroke({0.36f, 0.5f}, {0.3f, 0.92f}, 0.18f);
    p.stroke({-0.08f, 0.18f}, {-0.36f, 0.56f}, 0.2f);
    p.stroke({-0.36f, 0.56f}, {-0.72f, 0.5f}, 0.18f);
    p.stroke({-0.96f, -0.3f}, {-0.52f, -0.3f}, 0.12f);
    p.stroke({-1.0f, 0.06f}, {-0.5f, 0.06f}, 0.12f);
  } else if (key == "guard") {
    p.stroke({-0.88f, 0.92f}, {0.7f, -0.66f}, 0.16f);
    p.arrowhead({-0.88f, 0.92f}, {0.7f, -0.66f}, 0.4f);
    p.stroke({0.88f, 0.92f}, {-0.7f, -0.66f}, 0.16f);
    p.arrowhead({0.88f, 0.92f}, {-0.7f, -0.66f}, 0.4f);
    // The larger cut shield goes down first, over the crossed arrows, and leaves a clear band
    // around the 0.58 shield so that the two don't run together.
    p.shield({0.0f, 0.2f}, 0.72f, true);
    p.shield({0.0f, 0.2f}, 0.58f);
  } else if (key == "rally") {
    p.poly({{-0.72f, -0.2f}, {0.72f, -0.2f}, {0.54f, 0.86f}, {-0.54f, 0.86f}});
    p.stroke({-0.74f, -0.2f}, {0.74f, -0.2f}, 0.3f);
    std::vector<Vec2> zz;
    // Seven points run from x = -0.62 to about 0.62 in steps of 0.2067, with y alternating between
    // 0.06 and 0.68. The next loop joins them with six strokes.
    for (int i = 0; i <= 6; ++i) zz.push_back({-0.62f + 0.2067f * float(i), i % 2 ? 0.68f : 0.06f});
    for (size_t i = 0; i + 1 < zz.size(); ++i) p.stroke(zz[i], zz[i + 1], 0.09f, true);
    p.stroke({-0.5f, -0.42f}, {-0.9f, -0.92f}, 0.13f);
    p.dot({-0.9f, -0.92f}, 0.15f);
    p.stroke({0.5f, -0.42f}, {0.9f, -0.92f}, 0.13f);
    p.dot({0.9f, -0.92f}, 0.15f);
  } else if (key == "quake") {
    p.stroke({0.86f, -0.86f}, {-0.2f, 0.2f}, 0.2f);
    p.poly({{-0.78f, 0.04f}, {-0.46f, -0.28f}, {0.26f, 0.44f}, {-0.06f, 0.76f}});
    p.stroke({-0.95f, 0.92f}, {0.95f, 0.92f}, 0.13f);
    p.stroke({0.3f, 0.92f}, {0.46f, 0.6f}, 0.12f);
    p.stroke({0.46f, 0.6f}, {0.66f, 0.52f}, 0.12f);
    p.stroke({-0.66f, 0.92f}, {-0.86f, 0.62f}, 0.12f);
    p.stroke({0.72f, 0.92f}, {0.92f, 0.74f}, 0.12f);
  } else if (key == "firepot") {
    p.dot({0.0f, 0.4f}, 0.58f);
    p.poly({{-0.26f, -0.3f}, {0.26f, -0.3f}, {0.3f, 0.0f}, {-0.3f, 0.0f}});
    p.poly({{-0.4f, -0.44f}, {0.4f, -0.44f}, {0.36f, -0.28f}, {-0.36f, -0.28f}});
    p.flame({0.0f, -0.7f}, 0.36f);
    p.flame({0.0f, 0.42f}, 0.3f, true);
  } else if (key == "fire") {
    p.poly({{-1, -1}, {0.54f, -0.1f}, {-0.1f, 0.54f}});
    p.stroke({-0.9f, -0.36f}, {-0.34f, 0.04f}, 0.12f);
    p.stroke({-0.36f, -0.9f}, {0.04f, -0.34f}, 0.12f);
    p.dot({0.28f, 0.28f}, 0.62f);
    p.dot({0.36f, 0.36f}, 0.27f, true);
  } else if (key == "heal") {
    p.poly({{-0.24f, -0.72f}, {0.24f, -0.72f}, {0.24f, 0.72f}, {-0.24f, 0.72f}});
    p.poly({{-0.72f, -0.24f}, {0.72f, -0.24f}, {0.72f, 0.24f}, {-0.72f, 0.24f}});
    // Two small plus signs, each of two crossed strokes, sit at opposite corners of the large
    // cross.
    for (Vec2 o : {Vec2(-0.74f, -0.74f), Vec2(0.76f, 0.7f)}) {
      p.stroke(o - Vec2(0.2f, 0.0f), o + Vec2(0.2f, 0.0f), 0.13f);
      p.stroke(o - Vec2(0.0f, 0.2f), o + Vec2(0.0f, 0.2f), 0.13f);
    }
  } else if (key == "freeze") {
    for (int k = 0; k < 6; ++k) {
      // The extra 30 degrees turns the six arms to 30, 90, 150 and so on, which puts one arm
      // straight up and one straight down.
      float a = float(k) * m::PI_F / 3 + m::PI_F / 6;
      Vec2 d(std::cos(a), std::sin(a));
      p.stroke({0, 0}, d * 0.95f, 0.15f);
      Vec2 m = d * 0.56f;
      // Two barbs leave the arm at 0.56 of the unit size, turned 0.9 radians (about 52 degrees) to
      // either side of it.
      for (float t : {0.9f, -0.9f}) {
        Vec2 e(std::cos(a + t), std::sin(a + t));
        p.stroke(m, m + e * 0.32f, 0.12f);
      }
    }
  } else if (key == "rage") {
    p.dot({0, 0}, 0.95f);
    p.stroke({-0.6f, -0.36f}, {-0.16f, -0.18f}, 0.15f, true);
    p.stroke({0.6f, -0.36f}, {0.16f, -0.18f}, 0.15f, true);
    p.dot({-0.34f, 0.0f}, 0.13f, true);
    p.dot({0.34f, 0.0f}, 0.13f, true);
    p.stroke({-0.36f, 0.56f}, {0.0f, 0.4f}, 0.13f, true);
    p.stroke({0.0f, 0.4f}, {0.36f, 0.56f}, 0.13f, true);
  } else {
    // Any key without a branch of its own ends up here, as a zigzag bolt, so an unknown power
    // still shows something.
    p.poly({{0.2f, -1.0f}, {-0.6f, 0.15f}, {-0.08f, 0.15f}, {-0.3f, 1.0f}, {0.6f, -0.25f}, {0.08f, -0.25f}});
  }
}

}  // namespace

// These wrappers turn a radius or height into the size that icon takes, each with its own factor:
// a coin with r = 10 asks for 25.
void Ui::coin(Canvas& ci, Vec2 c, float r) { icon(ci, "coin", c, 2.5f * r); }
void Ui::gem(Canvas& ci, Vec2 c, float r) { icon(ci, "gem", c, 2.9f * r); }
void Ui::trophy(Canvas& ci, Vec2 c, float s) { icon(ci, "trophy", c, 2.7f * s); }
void Ui::card_icon(Canvas& ci, Vec2 c, float h) { icon(ci, "cards", c, 1.15f * h); }

// A non-empty desc wins over kind. The result may be a view into p, so p has to stay alive while
// the key is in use.
std::string_view Ui::power_key(const FighterPower& p) {
  if (!p.desc.empty()) return p.desc;
  return p.kind;
}

// A picture is tinted with col and ignores cut; cut matters only to the pictogram drawn when no
// texture is found. Both are centred on c.
void Ui::power_icon(Canvas& ci, std::string_view key, Vec2 c, float s, Color col, Color cut) {
  // The power's own picture, else its spell's: found once a key (the buttons
  // ask every frame), so only a key with neither is logged missing, by tex.
  static thread_local std::map<std::string, std::string, std::less<>> chosen;
  // The remembered names hold for one asset directory only. When the directory changes they are
  // dropped, since other pictures may exist there. Being thread_local, the two statics need no
  // lock.
  static thread_local std::filesystem::path chosen_in;
  if (chosen_in != asset_dir()) {
    chosen.clear();
    chosen_in = asset_dir();
  }
  // The map's std::less<> comparator lets a string_view be looked up directly, so a hit builds no
  // string.
  auto it = chosen.find(key);
  if (it == chosen.end()) {
    std::string name = "icons/power_" + std::string(key);
    const std::string spell = "icons/spell_" + std::string(key);
    std::error_code ec;
    // The spell's name is taken only if the power's file is absent and the spell's exists; with
    // neither, the power's name stays. For "heal" that means power_heal first, then spell_heal.
    // Passing ec makes a file system error count as absent instead of throwing.
    if (!std::filesystem::exists(tex_path(name), ec) && std::filesystem::exists(tex_path(spell), ec)) name = spell;
    it = chosen.emplace(std::string(key), std::move(name)).first;
  }
  // Only the name is remembered; the texture itself is asked for on every call.
  TexturePtr t = tex(it->second);
  if (t) {
    // The square is 2.5s wide around c: s = 20 gives a side of 50, starting 25 left of and above
    // the centre.
    float side = 2.5f * s;
    ci.image(t, {c.x - side * 0.5f, c.y - side * 0.5f, side, side}, col);
    return;
  }
  Pen p{ci, c, s, col, cut, {}};
  pict_power(p, key);
}

void Ui::trait_icon(Canvas& ci, std::string_view id, Vec2 c, float s, Color col) {
  // Three traits show their resource's icon and have no picture of their own.
  if (id == "bahhar") return icon(ci, "gem", c, 2.5f * s);
  if (id == "tajir") return icon(ci, "coin", c, 2.4f * s);
  if (id == "kashshaf") return icon(ci, "boot", c, 2.5f * s);
  // The buffer keeps its capacity between calls, so building the name each frame soon stops
  // allocating.
  static thread_local std::string n;
  n.assign("icons/trait_");
  n.append(id);
  if (TexturePtr t = tex(n)) {
    float side = 3.7f * s;
    ci.image(t, {c.x - side * 0.5f, c.y - side * 0.5f, side, side}, col);
    return;
  }
  // Both pen colours are col here, so a cut shape would vanish into its background. The trait
  // shapes are therefore plain silhouettes.
  Pen p{ci, c, s, col, col, {}};
  if (id == "faris") {
    p.poly({{-0.82f, -0.85f}, {0.82f, -0.85f}, {0.82f, 0.1f}, {0, 1}, {-0.82f, 0.1f}});
  } else if (id == "sayyaf") {
    p.poly({{0, -1}, {0.9f, -0.05f}, {0.36f, -0.05f}, {0.36f, 0.5f}, {-0.36f, 0.5f}, {-0.36f, -0.05f},
            {-0.9f, -0.05f}});
    p.poly({{-0.62f, 0.7f}, {0.62f, 0.7f}, {0.62f, 1.0f}, {-0.62f, 1.0f}});
  } else if (id == "rami") {
    // The same arrow is drawn twice, shifted along the diagonal across its own direction, which
    // gives a parallel pair pointing up and to the right.
    for (Vec2 o : {Vec2(-0.42f, -0.42f), Vec2(0.42f, 0.42f)}) {
      p.stroke(o + Vec2(-0.5f, 0.5f), o + Vec2(0.22f, -0.22f), 0.2f);
      p.poly({o + Vec2(0.55f, -0.55f), o + Vec2(0.4f, 0.02f), o + Vec2(-0.02f, -0.4f)});
    }
  } else if (id == "saqqar") {
    for (float x : {-0.62f, 0.0f, 0.62f})
      p.poly({{x + 0.14f, -0.95f}, {x + 0.3f, -0.88f}, {x - 0.12f, 0.95f}, {x - 0.28f, 0.8f}});
  } else if (id == "hakeem") {
    p.dot({-0.46f, -0.32f}, 0.52f);
    p.dot({0.46f, -0.32f}, 0.52f);
    p.poly({{-0.95f, -0.12f}, {0.95f, -0.12f}, {0, 1}});
  } else if (id == "rammah") {
    p.stroke({-0.9f, 0.9f}, {0.5f, -0.5f}, 0.2f);
    p.poly({{1, -1}, {0.82f, -0.2f}, {0.2f, -0.82f}});
    p.dot({-0.35f, 0.35f}, 0.3f);
    p.dot({0.15f, -0.15f}, 0.3f);
  } else if (id == "tabbal") {
    // Each chevron has its point at x + 0.4 and its inner notch at x + 0.05, so the three stand
    // side by side without touching.
    for (float x : {-0.7f, 0.0f, 0.7f})
      p.poly({{x - 0.3f, -0.8f}, {x + 0.05f, -0.8f}, {x + 0.4f, 0.0f}, {x + 0.05f, 0.8f}, {x - 0.3f, 0.8f},
              {x + 0.05f, 0.0f}});
  } else if (id == "haddad") {
    std::vector<Vec2> cog;
    // Sixteen points 22.5 degrees apart alternate between radius 1.05 and 0.5, which makes eight
    // teeth. An odd number of points would put two equal radii side by side where the outline
    // closes.
    for (int k = 0; k < 16; ++k) {
      float a = float(k) * 2 * m::PI_F / 16;
      float r = k % 2 == 0 ? 1.05f : 0.5f;
      cog.push_back({r * std::cos(a), r * std::sin(a)});
    }
    p.poly_v(cog);
  } else if (id == "naffat") {
    p.flame({0, 0}, 1);
  } else {
    // An unknown id becomes a five-pointed star. star5 takes canvas coordinates, so it gets c and
    // s directly and not through the pen.
    star5(ci, c, s, col);
  }
}

// Ten points at 36 degree steps start straight up, at -90 degrees. Even ones lie on radius r and
// odd ones on 0.46r, giving five tips.
void Ui::star5(Canvas& ci, Vec2 c, float r, Color col) {
  Vec2 pts[10];
  for (int k = 0; k < 10; ++k) {
    float a = -m::PI_F / 2 + float(k) * m::PI_F / 5;
    float rr = k % 2 == 0 ? r : 0.46f * r;
    pts[k] = c + Vec2(std::cos(a), std::sin(a)) * rr;
  }
  ci.polygon(pts, col);
}

// Eight points alternate between r and 0.4r, so the star has four tips. With rot = 0 they lie on
// the axes; sparkles passes a quarter of pi to turn them onto the diagonals.
void Ui::star(Canvas& ci, Vec2 c, float r, Color col, float rot) {
  Vec2 pts[8];
  for (int k = 0; k < 8; ++k) {
    float a = rot + float(k) * 2 * m::PI_F / 8;
    float rr = k % 2 == 0 ? r : 0.4f * r;
    pts[k] = c + Vec2(std::cos(a), std::sin(a)) * rr;
  }
  ci.polygon(pts, col);
}

void Ui::swords(Canvas& ci, Vec2 c, float s, float alpha) {
  float w = 0.17f * s;
  // Multiplies the colour's own alpha instead of replacing it, so the 0.9 highlight at alpha 0.5
  // becomes 0.45 and the parts fade together.
  auto A = [&](Color k) { return k.with_alpha(k.a * alpha); };
  const Color gold(0.98f, 0.76f, 0.22f);
  for (float sg : {1.0f, -1.0f}) {
    // The tip goes to one upper side and the butt to the opposite lower side, so the two passes
    // cross. The sword of the second pass lies on top.
    Vec2 tip = c + Vec2(sg, -1.0f) * s;
    Vec2 butt = c + Vec2(-sg, 1.0f) * (0.84f * s);
    Vec2 d = unit(tip - butt);
    Vec2 p(-d.y, d.x);
    Vec2 guard = butt + d * (0.6f * s);
    // Outlines come from painting a wide ink line first and a narrower colour over it: 2.6w under
    // 1.2w leaves 0.7w of ink on each side. Reversing the two would bury the colour.
    ci.line(butt, guard, A(INK), 2.6f * w);
    ci.line(butt, guard, A(Color(0.52f, 0.31f, 0.16f)), 1.2f * w);
    ci.circle(butt, 1.7f * w, A(INK));
    ci.circle(butt, 1.0f * w, A(gold));
    // The sides stay parallel until 1.8w before the tip and then taper to it. The points go round
    // the blade in order, as both the fill and the closed outline need.
    const Vec2 blade[5] = {guard + p * w, tip - d * (1.8f * w) + p * w, tip, tip - d * (1.8f * w) - p * w, guard - p * w};
    ci.polygon(blade, A(Color(0.86f, 0.9f, 0.95f)));
    ci.line(guard + p * (0.3f * w), tip - d * (1.4f * w), A(Color(1, 1, 1, 0.9f)), 0.55f * w);
    ci.polyline(blade, A(INK), 0.95f * w, true);
    ci.line(guard - p * (3 * w), guard + p * (3 * w), A(INK), 2.5f * w);
    ci.line(guard - p * (2.4f * w), guard + p * (2.4f * w), A(gold), 1.1f * w);
  }
}

// When sunk, the face and its highlights move down by 0.06r while shadow, rim and dark base stay
// put, so less of the base shows below. At r = 50 the face's centre goes from 1 above c to 2 below
// it.
void Ui::orb(Canvas& ci, Vec2 c, float r, Color col, bool sunk) {
  float d = sunk ? 0.06f * r : 0.0f;
  ci.circle(c + Vec2(0.0f, 0.2f * r), r + 4, Color(0, 0, 0, 0.28f));
  ci.circle(c + Vec2(0.0f, 0.04f * r), 1.04f * r + 5, INK);
  ci.circle(c + Vec2(0.0f, 0.08f * r), r, col.darkened(0.4f));
  ci.circle(c + Vec2(0.0f, d - 0.02f * r), 0.97f * r, col);
  ci.circle(c + Vec2(0.0f, d - 0.3f * r), 0.6f * r, Color(1, 1, 1, 0.13f));
  // With y downward, the angles from 1.15 to 1.85 pi span the upper part of the face. The width
  // never drops below 2, which takes effect for r under about 28.6.
  ci.arc(c + Vec2(0.0f, d - 0.02f * r), 0.84f * r, 1.15f * m::PI_F, 1.85f * m::PI_F, Color(1, 1, 1, 0.42f),
         std::max(2.0f, 0.07f * r), 20);
}

// Places 1 to 3 get their own colour and a shine; any other place gets the dark brown without a
// shine, but its number is still written.
void Ui::medal(Canvas& ci, Vec2 c, int place, float r) {
  Color col = place == 1 ? Color::rgb(0xFFC531)
              : place == 2 ? Color::rgb(0xC3CFDB)
              : place == 3 ? Color::rgb(0xD98C4E)
                           : Color::rgb(0x5A4638);
  ci.circle(c, r + 3, INK);
  ci.circle(c, r, col);
  if (place >= 1 && place <= 3) ci.arc(c, 0.72f * r, 1.1f * m::PI_F, 1.9f * m::PI_F, Color(1, 1, 1, 0.55f), 2, 12);
  // The text size is cut to a whole number: r = 21 gives 30.45, so 30.
  put(ci, {c.x - r, c.y - r, 2 * r, 2 * r}, std::to_string(place), int(r * 1.45f), Color::white(), 4, false,
      display());
}

// All motion is worked out from clock and nothing is stored, so the same clock draws the same
// picture.
void Ui::campfire(Canvas& ci, Vec2 c, float s, bool lit, float clock) {
  for (float sg : {-1.0f, 1.0f}) {
    Vec2 a = c + Vec2(-0.78f * sg, 0.66f) * s, b = c + Vec2(0.78f * sg, 0.34f) * s;
    Color wood = Color::rgb(0x8B5A36);
    if (!lit) wood = wood.darkened(0.35f);
    ci.line(a, b, INK, 0.34f * s);
    ci.line(a, b, wood, 0.2f * s);
    ci.circle(a, 0.13f * s, INK);
    ci.circle(a, 0.08f * s, lit ? Color::rgb(0xD9A066) : Color::rgb(0x8A7563));
  }
  // Ten points a flame, on the stack: the home screen draws it every frame.
  std::array<Vec2, 10> pts;
  // w is half the width at the base, h the height of the tip above b, and x the tip's sideways
  // sway. The flanks move by half of x, so the flame bends instead of sliding.
  auto flame = [&](float w, float h, Vec2 b, float x, Color col) {
    size_t n = 0;
    pts[n++] = b + Vec2(x, -h);
    pts[n++] = b + Vec2(0.55f * w + 0.5f * x, -0.5f * h);
    // Seven points trace the rounded bottom from right to left. With the tip and the two flanks
    // they fill pts exactly, so more steps here need a larger array.
    for (int i = 0; i <= 6; ++i) {
      float th = float(i) * m::PI_F / 6;
      pts[n++] = b + Vec2(std::cos(th) * w, std::sin(th) * 0.8f * w);
    }
    pts[n++] = b + Vec2(-0.55f * w + 0.5f * x, -0.5f * h);
    ci.polygon(pts, col);
  };
  Vec2 b0 = c + Vec2(0.0f, 0.22f * s);
  if (lit) {
    halo(ci, c, 1.5f * s, Color(1, 0.55f, 0.15f, 0.32f), clock);
    // Two sines of different speed keep the flicker from looking regular; f stays within 0.11
    // either way. The third flame subtracts f, so it shrinks while the others grow.
    float f = 0.06f * std::sin(9 * clock) + 0.05f * std::sin(5.3f * clock);
    float x = 0.1f * s * std::sin(4.1f * clock);
    // Painted from the largest to the smallest, so each flame leaves a border of the one behind
    // it. The inner ones also sway less.
    flame(0.58f * s, (1.32f + f) * s, b0, x, INK);
    flame(0.5f * s, (1.2f + f) * s, b0, x, Color::rgb(0xF0602A));
    flame(0.36f * s, (0.9f - f) * s, b0 + Vec2(0.0f, 0.04f * s), 0.7f * x, Color::rgb(0xFFB23A));
    flame(0.2f * s, (0.52f + f) * s, b0 + Vec2(0.0f, 0.08f * s), 0.4f * x, Color::rgb(0xFFF0B0));
  } else {
    Vec2 base = b0 + Vec2(0.0f, 0.1f * s);
    flame(0.4f * s, 0.62f * s, base, 0, INK);
    flame(0.32f * s, 0.52f * s, base, 0, Color::rgb(0x6B5E56));
    ci.circle(b0 + Vec2(-0.12f, 0.06f) * s, 0.07f * s, Color(0.85f, 0.35f, 0.2f, 0.5f + 0.25f * std::sin(2 * clock)));
    // One puff of smoke loops about every 2.9 seconds. As u goes from 0 to 1 it rises, doubles its
    // radius and fades to nothing, which hides the jump back to the start.
    float u = std::fmod(0.35f * clock, 1.0f);
    // fmod keeps the sign of its input, so a clock of -1 gives -0.35, brought back to 0.65 here.
    if (u < 0) u += 1;
    ci.circle(b0 + Vec2(0.15f * std::sin(1.7f * clock), -0.6f - 0.7f * u) * s, (0.08f + 0.08f * u) * s,
              Color(0.8f, 0.78f, 0.75f, 0.3f * (1 - u)));
  }
}

// Each sparkle's place and speed are derived from its index alone, so they hold from frame to
// frame without any stored state.
void Ui::sparkles(Canvas& ci, Vec2 c, Vec2 half, float time, int n, Color col) {
  // Using floor maps negative values into 0..1 as well: -0.25 becomes 0.75. The argument is double
  // because the large products below would lose their fraction in float.
  auto frac = [](double v) { return float(v - std::floor(v)); };
  for (int i = 0; i < n; ++i) {
    float u = frac(std::sin(double(i) * 12.9898) * 43758.5453);
    float v = frac(std::sin(double(i) * 78.233) * 12543.123);
    // Runs from 0 to 1 and wraps, at 0.1 to 0.22 rounds a second depending on v. Adding u spreads
    // the starting points; y then goes from the bottom edge to the top.
    float along = frac(double(time) * (0.1 + 0.12 * double(v)) + double(u));
    Vec2 p(c.x + (2 * u - 1) * half.x + 8 * std::sin(1.3f * time + float(i)), c.y + half.y - 2 * along * half.y);
    // The first factor is zero at both ends of the climb, so the wrap from top to bottom isn't
    // seen. The second twinkles between 0.1 and 1, out of step by index.
    float a = std::sin(along * m::PI_F) * (0.55f + 0.45f * std::sin(5 * time + 1.7f * float(i)));
    if (a > 0.02f) star(ci, p, 6 + 9 * v, col.with_alpha(col.a * a), m::PI_F / 4);
  }
}

// Draws nothing without the texture, whereas glow has a drawn substitute. The size breathes by 5
// percent with phase.
void Ui::halo(Canvas& ci, Vec2 c, float r, Color col, float phase, int n) {
  (void)n;  // callers pass a ray count; the glow has none
  TexturePtr t = tex("glow");
  if (!t) return;
  float h = 1.25f * r * (1 + 0.05f * std::sin(2.2f * phase));
  // Alpha is raised 2.8 times and capped at 0.9: the campfire's 0.32 becomes 0.896.
  ci.image(t, {c.x - h, c.y - h, 2 * h, 2 * h}, col.with_alpha(std::min(0.9f, 2.8f * col.a)));
}

void Ui::glow(Canvas& ci, Vec2 c, float r, Color col) {
  // Written as a negated comparison so that a NaN radius is turned away too, along with zero and
  // negative ones.
  if (!(r > 0) || col.a <= 0) return;
  if (TexturePtr t = tex("glow")) {
    ci.image(t, {c.x - r, c.y - r, 2 * r, 2 * r}, col);
    return;
  }
  // Without the picture: two shaded rings with the same falloff, clear at the rim.
  constexpr int kSeg = 40;
  // The alpha falls to 27 percent at 0.45r and to zero at r, so the light drops quickly near the
  // centre and slowly towards the rim.
  const float mid = 0.45f * r;
  const Color inner = col, middle = col.with_alpha(col.a * 0.27f), rim = col.with_alpha(0);
  for (int i = 0; i < kSeg; ++i) {
    const float a0 = 2 * m::PI_F * float(i) / kSeg, a1 = 2 * m::PI_F * float(i + 1) / kSeg;
    const Vec2 d0{std::cos(a0), std::sin(a0)}, d1{std::cos(a1), std::sin(a1)};
    // Each of the 40 slices is a triangle from the centre plus a four-sided band outside it. They
    // share the edge at mid with equal colours there, so no seam shows.
    const Vec2 core[3] = {c, c + d0 * mid, c + d1 * mid};
    const Color core_col[3] = {inner, middle, middle};
    ci.polygon(core, core_col);
    const Vec2 band[4] = {c + d0 * mid, c + d0 * r, c + d1 * r, c + d1 * mid};
    // Colours pair with the points by index, so reordering band means reordering these as well.
    const Color band_col[4] = {middle, rim, rim, middle};
    ci.polygon(band, band_col);
  }
}

}  // namespace qv
