// The minigame's heads-up layer: input routing, the again step, and the
// shared display drawn over each game's own layer.
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <filesystem>

#include "core/qmath.hpp"
#include "net/mini_daily.hpp"
#include "platform/gfx/canvas.hpp"
#include "platform/gfx/texture.hpp"
#include "platform/input/input.hpp"
#include "text/text.hpp"
#include "ui/fighter_face.hpp"
#include "ui/ui.hpp"
#include "view/games/minigame.hpp"

namespace qv {
namespace {

constexpr Color kGold = pal::SAFFRON, kAmber = Color::rgb(0xFFB627), kFace = pal::AMBER_370;
constexpr Color kWarn = Color::rgb(0xFF7A6A), kQuit = pal::RED_490, kGrey = pal::GREY;
constexpr Color kDim = Color(0.08f, 0.05f, 0.03f, 1.0f), kBest = pal::AMBER_190;
constexpr Color kCount = pal::AMBER_110, kWarm = Color(1.0f, 0.97f, 0.88f, 0.9f);
// The face disc's radius, and how much closer than the cards' crop it looks.
constexpr float kFaceR = 26.0f, kFaceCloser = 0.72f;

// A square of a picture cut round: "region" is the square in texture
// coordinates (left, top, right, bottom). Without programs nothing is drawn,
// and the disc under it shows.
const CanvasProgramPtr& face_disc() {
  static const CanvasProgramPtr p = std::make_shared<CanvasProgram>(CanvasProgram{"mini_face_disc", R"(uniform vec4 region;
vec4 shade(vec2 uv) {
  float r = length(uv * 2.0 - 1.0);
  float edge = max(fwidth(r), 0.001);
  vec4 c = texture(u_tex, mix(region.xy, region.zw, uv));
  return vec4(c.rgb, c.a * (1.0 - smoothstep(1.0 - edge, 1.0, r)));
}
)", Color::clear()});
  return p;
}

}  // namespace

void star8(Canvas& ci, Vec2 c, float r, Color col, float rot) {
  Vec2 pts[16];
  for (int k = 0; k < 16; ++k) {
    const float a = rot - 0.5f * m::PI_F + float(k) * m::PI_F / 8.0f;
    const float rr = k % 2 == 0 ? r : 0.62f * r;
    pts[k] = c + Vec2(std::cos(a), std::sin(a)) * rr;
  }
  ci.polygon(pts, col);
}

void mini_text(Canvas& ci, Vec2 pen, std::string_view s, int px, Color col, float max_w, float outline, bool shadow,
               int weight) {
  if (s.empty() || px <= 0) return;
  FontPtr f = weight > 0 ? Ui::font(weight) : Ui::font_for(px);
  if (!f) return;
  const float w = text_width(*f, s, px);
  int size = px;
  if (w > max_w && w > 0) size = std::max(8, int(std::floor(float(px) * max_w / w)));
  TextStyle st;
  st.color = col;
  st.outline = outline;
  st.outline_color = Ui::INK.with_alpha(col.a);
  st.shadow = shadow;
  st.shadow_color = Color(0, 0, 0, 0.5f * col.a);
  st.align = Align::Center;
  st.width = max_w;
  ci.text(*f, size, s, {pen.x - max_w * 0.5f, pen.y}, st);
}

MiniGame::MiniHud::MiniHud(MiniGame* g) : Layer2D(10, "minigame_hud"), game(g) {}

void MiniGame::MiniHud::entered_tree() {
  Layer2D::entered_tree();
  if (!game) return;
  const std::filesystem::path p = Art::file("assets/portraits/" + game->id + ".png");
  std::error_code ec;
  if (std::filesystem::exists(p, ec)) portrait = Ui::picture(p);
  // The face comes from the splash picture, as on the fighters' cards; the
  // whole-body portrait stays for a fighter without one.
  const std::filesystem::path sp = Art::file("assets/splash/" + game->id + ".png");
  TextureOptions opt;
  opt.mipmaps = true;
  if (std::filesystem::exists(sp, ec)) face_pic = Ui::picture(sp, opt);
}

// ---- effects

namespace {

// In an Arabic line a signed number ("+25", "-2") goes in as one
// left-to-right isolate (U+2066 ... U+2069), so its sign stays before its
// digits whichever side of the words it stands; a left-to-right mark put
// before the sign for the same end is dropped.
std::string signed_numbers_isolated(std::string_view s) {
  constexpr std::string_view LRM = "\u200E", LRI = "\u2066", PDI = "\u2069";
  auto digit = [&](std::size_t i) { return i < s.size() && s[i] >= '0' && s[i] <= '9'; };
  std::string out;
  out.reserve(s.size() + 8);
  for (std::size_t i = 0; i < s.size();) {
    std::size_t k = i;
    if (s.substr(k, LRM.size()) == LRM) k += LRM.size();
    if (k < s.size() && (s[k] == '+' || s[k] == '-') && digit(k + 1)) {
      std::size_t e = k + 1;
      while (digit(e) || (e + 1 < s.size() && (s[e] == '.' || s[e] == ',') && digit(e + 1))) ++e;
      out.append(LRI).append(s.substr(k, e - k)).append(PDI);
      i = e;
      continue;
    }
    out.push_back(s[i]);
    ++i;
  }
  return out;
}

}  // namespace

void MiniGame::MiniHud::pop(Vec2 at, std::string_view text, bool big, Color col) {
  _pops.push_back({T::arabic() ? signed_numbers_isolated(text) : std::string(text), at, 0.0f, col, big});
  _stack_pops();
}

namespace {

constexpr float kPopRise = 60.0f, kPopMaxW = 440.0f, kPopGap = 6.0f;
int pop_px(const MiniGame::MiniHud::Pop& p) { return p.big ? 34 : 28; }
// The point a pop rises from and scales about, and its scale now.
Vec2 pop_point(const MiniGame::MiniHud::Pop& p) {
  return p.at - Vec2(0.0f, kPopRise * p.age / MiniGame::MiniHud::POP_LIFE + p.lift);
}
float pop_scale(const MiniGame::MiniHud::Pop& p) { return std::max(0.01f, Ui::back(p.age / 0.22f)); }

}  // namespace

Rect MiniGame::MiniHud::pop_box(const Pop& p) const {
  const int px = pop_px(p);
  const float outline = p.big ? 5.0f : 4.0f;
  FontPtr f = Ui::font_for(px);
  float w = 0.55f * float(px) * float(p.text.size()), up = 0.8f * float(px), down = 0.25f * float(px);
  if (f) {
    // The size mini_text draws it at: shrunk to the widest a pop may be.
    const float full = text_width(*f, p.text, px);
    const int size = full > kPopMaxW ? std::max(8, int(std::floor(float(px) * kPopMaxW / full))) : px;
    w = std::min(full, kPopMaxW);
    up = f->ascent(size);
    down = f->descent(size);
  }
  const Vec2 c = pop_point(p);
  const float s = pop_scale(p);
  // The baseline sits 10 px below the point; the outline inks beyond the glyphs.
  const float x0 = -0.5f * w - outline, x1 = 0.5f * w + outline;
  const float y0 = 10.0f - up - outline, y1 = 10.0f + down + outline;
  return {c.x + s * x0, c.y + s * y0, s * (x1 - x0), s * (y1 - y0)};
}

// Pops made close together would rise as one blot: each one is pushed up
// until it clears the pops below it. All rise at one speed, so the order
// from the bottom never changes, and a lift only grows, so none falls back;
// a pop coming in grows from its point and pushes the ones above smoothly.
void MiniGame::MiniHud::_stack_pops() {
  if (_pops.size() < 2) return;
  std::vector<size_t> order(_pops.size());
  for (size_t i = 0; i < order.size(); ++i) order[i] = i;
  // From the bottom: the lowest rising point first; at one height the newer.
  auto base = [&](size_t i) { return _pops[i].at.y - kPopRise * _pops[i].age / POP_LIFE; };
  std::stable_sort(order.begin(), order.end(), [&](size_t a, size_t b) {
    const float ya = base(a), yb = base(b);
    if (ya != yb) return ya > yb;
    return _pops[a].age < _pops[b].age;
  });
  std::vector<Rect> placed;
  placed.reserve(order.size());
  for (size_t i : order) {
    Pop& p = _pops[i];
    Rect box = pop_box(p);
    // Pushing it up may bring it onto another placed box: go round until clear.
    for (size_t round = 0; round <= placed.size(); ++round) {
      float need = 0;
      for (const Rect& q : placed) {
        if (box.right() <= q.x || q.right() <= box.x) continue;
        if (box.y >= q.bottom() + kPopGap || q.y >= box.bottom() + kPopGap) continue;
        need = std::max(need, box.bottom() + kPopGap - q.y);
      }
      if (need <= 0) break;
      p.lift += need;
      box.y -= need;
    }
    placed.push_back(box);
  }
}

void MiniGame::MiniHud::ring(Vec2 at) { _rings.push_back({at, 0.0f}); }

void MiniGame::MiniHud::burst(Vec2 at, const std::vector<Color>& colors, int n, float speed, float sz) {
  fx.burst(at, n, colors, speed, sz);
}

void MiniGame::MiniHud::step(double dt) {
  _clock += dt;
  fx.update(dt);
  for (Pop& p : _pops) p.age += float(dt);
  for (Ring& r : _rings) r.age += float(dt);
  std::erase_if(_pops, [](const Pop& p) { return p.age >= POP_LIFE; });
  std::erase_if(_rings, [](const Ring& r) { return r.age >= RING_LIFE; });
  _stack_pops();
  _over_t = game && game->over ? _over_t + dt : 0.0;
}

// ---- input

void MiniGame::MiniHud::input(const Input& in) {
  for (const InputEvent& e : in.events()) event(e);
}

void MiniGame::MiniHud::event(const InputEvent& e) {
  using K = InputEvent::Kind;
  if (!game) return;
  const bool touch = e.kind == K::TouchDown || e.kind == K::TouchUp || e.kind == K::TouchMove;
  const bool mouse = e.kind == K::MouseDown || e.kind == K::MouseUp || e.kind == K::MouseMove;
  // The window already drops the mouse events SDL makes up from touches.
  if (!touch && !mouse) return;
  game->by_touch = touch;
  switch (e.kind) {
    case K::TouchDown: _press(e.pos); break;
    case K::MouseDown:
      if (e.id == 1) _press(e.pos);
      break;
    case K::TouchUp:
    case K::MouseUp:
      if (_down && game->running()) game->release(e.pos);
      _down = false;
      break;
    case K::TouchMove:
      if (game->running()) game->drag(e.pos);
      break;
    case K::MouseMove:
      if (_down && game->running()) game->drag(e.pos);
      break;
    default: break;
  }
}

void MiniGame::MiniHud::_press(Vec2 at) {
  MiniSeams& s = MiniSeams::now();
  if (game->over) {
    if (_over_t > OVER_WAIT && _again.contains(at)) {
      if (s.feel) s.feel("tap");
      if (s.play) s.play("tap", 0.0f, 0.05);
      _again_step();
    } else if (_over_t > OVER_WAIT && _back.contains(at)) {
      if (s.feel) s.feel("tap");
      if (s.play) s.play("tap", 0.0f, 0.05);
      _leave();
    }
    return;
  }
  if (_quit.contains(at)) {
    if (s.feel) s.feel("tap");
    if (s.play) s.play("tap", 0.0f, 0.05);
    _leave();
    return;
  }
  _down = true;
  if (game->running()) game->press(at);
}

void MiniGame::MiniHud::_leave() { game->finished.emit(); }

bool MiniGame::MiniHud::again_allowed() const {
  if (!game || _starting) return false;
  if (!game->daily) return true;
  return MiniDaily::tries_left() > 0 && !MiniDaily::busy;
}

void MiniGame::MiniHud::_again_step() {
  if (!again_allowed()) return;
  if (!game->daily) {
    game->again();
    return;
  }
  MiniSeams& s = MiniSeams::now();
  if (!s.start) return;
  _starting = true;
  std::weak_ptr<Node> life = weak_from_this();
  s.start([this, life](bool ok) {
    // The screen may have gone while the board answered.
    auto alive = life.lock();
    if (!alive || is_freed() || !game) return;
    _starting = false;
    if (!ok || !game->over) return;
    game->again();
  });
}

// ---- layout

Rect MiniGame::MiniHud::plate_rect() const {
  return T::arabic() ? Rect{size.x - 300, 20, 276, 76} : Rect{24, 20, 276, 76};
}

Vec2 MiniGame::MiniHud::face_centre() const {
  const Rect p = plate_rect();
  return T::arabic() ? Vec2(p.right() - 38, p.y + p.h * 0.5f) : Vec2(p.x + 38, p.y + p.h * 0.5f);
}

Rect MiniGame::MiniHud::face_region() const {
  if (!game || !face_pic || face_pic->width() <= 0 || face_pic->height() <= 0) return {};
  const FighterFaces::Face f = FighterFaces::face_of(game->id);
  const float tw = float(face_pic->width()), th = float(face_pic->height());
  // A disc this small reads best with the head filling it: a little closer
  // than the cards' crop, square, kept inside the picture.
  const float side = std::min({tw * f.w * kFaceCloser, tw, th});
  const float x = std::clamp(tw * f.x - side * 0.5f, 0.0f, tw - side);
  const float y = std::clamp(th * f.y - side * 0.5f, 0.0f, th - side);
  return {x, y, side, side};
}

Vec2 MiniGame::MiniHud::star_centre() const {
  const Rect p = plate_rect();
  return T::arabic() ? Vec2(p.x - 50, p.y + p.h * 0.5f) : Vec2(p.right() + 50, p.y + p.h * 0.5f);
}

Rect MiniGame::MiniHud::quit_rect() const {
  return T::arabic() ? Rect{24, 24, 72, 64} : Rect{size.x - 96, 24, 72, 64};
}

Rect MiniGame::MiniHud::panel_rect() const {
  return {size.x * 0.5f - 360, size.y * 0.5f - 232, 720, 464};
}

Rect MiniGame::MiniHud::again_rect() const {
  const Rect p = panel_rect();
  const float cx = p.center().x;
  return {T::arabic() ? cx - 232 : cx + 12, p.bottom() - 92, 220, 70};
}

Rect MiniGame::MiniHud::back_rect() const {
  const Rect p = panel_rect();
  const float cx = p.center().x;
  return {T::arabic() ? cx + 12 : cx - 232, p.bottom() - 92, 220, 70};
}

std::string MiniGame::MiniHud::clock_text() const {
  const int s = game ? int(std::ceil(std::max(0.0, game->t_left))) : 0;
  char buf[24];
  std::snprintf(buf, sizeof buf, "%d:%02d", s / 60, s % 60);
  return buf;
}

bool MiniGame::MiniHud::clock_blinks() const {
  if (!game || !game->running()) return false;
  const int s = int(std::ceil(std::max(0.0, game->t_left)));
  return s <= 10 && std::fmod(_clock, 0.5) < 0.25;
}

// ---- drawing

void MiniGame::MiniHud::draw(Canvas& ci) {
  if (!game) return;
  game->draw_play(ci);
  for (const Ring& r : _rings) {
    const float k = r.age / RING_LIFE;
    ci.circle_line(r.at, 18 + 34 * k, Color(1, 1, 1, 0.8f * (1 - k)), 4);
  }
  fx.draw(ci);
  ci.set_transform(Affine::identity());
  for (const Pop& p : _pops) {
    const float k = p.age / POP_LIFE;
    const Vec2 pt = pop_point(p);
    Color col = p.col.with_alpha(p.col.a * (1 - std::max(0.0f, k - 0.6f) / 0.4f));
    ci.push_transform(Ui::mat(pt, pop_scale(p)));
    mini_text(ci, pt + Vec2(0.0f, 10.0f), p.text, pop_px(p), col, kPopMaxW, p.big ? 5 : 4, true);
    ci.pop_transform();
  }
  _draw_shared(ci);
  if (game->ready_t > 0) {
    _draw_countdown(ci);
  } else if (game->over) {
    _draw_over(ci);
  } else {
    _again = _back = {};
    if (game->t_left > game->round_time - 3)
      mini_text(ci, {size.x * 0.5f, size.y - 70}, T::t("mg_hint_" + game->id), 26, kWarm, 960, 4);
  }
  if (game->ready_t > 0) _again = _back = {};
}

void MiniGame::MiniHud::_draw_shared(Canvas& ci) {
  const bool ar = T::arabic();
  // Score plate with the fighter's face at its outer end.
  const Rect p = plate_rect();
  Ui::plate(ci, p);
  const Vec2 face = face_centre();
  ci.circle(face, 30, Ui::INK);
  ci.circle(face, 26, kFace);
  if (const Rect fr = face_region(); !fr.empty()) {
    const float iw = 1.0f / float(face_pic->width()), ih = 1.0f / float(face_pic->height());
    const CanvasUniform u[] = {{"region", 4, {fr.x * iw, fr.y * ih, fr.right() * iw, fr.bottom() * ih}}};
    ci.shaded_rect({face.x - kFaceR, face.y - kFaceR, 2 * kFaceR, 2 * kFaceR}, face_disc(), u, face_pic);
  } else if (portrait) {
    ci.image(portrait, {face.x - 30, face.y - 36, 60, 60});
  }
  const Rect band = ar ? Rect{p.x + 10, p.y, 186, p.h} : Rect{face.x + 40, p.y, 186, p.h};
  Ui::put(ci, band, std::to_string(game->score), 40, Ui::GOLD, 6, true);

  // Round clock.
  const Rect c{size.x * 0.5f - 90, 18, 180, 72};
  Ui::plate(ci, c);
  Ui::put(ci, c, clock_text(), 40, clock_blinks() ? kWarn : Ui::CREAM, 5);

  // Combo star, from x2 while the round runs.
  if (game->running() && game->combo >= 2) {
    const Vec2 sc = star_centre();
    const float pulse = 1 + 0.08f * Ui::bump(float(std::fmod(_clock, 0.6)));
    ci.push_transform(Ui::mat(sc, pulse));
    star8(ci, sc, 44, Ui::INK);
    star8(ci, sc, 38, kAmber);
    Ui::put(ci, {sc.x - 40, sc.y - 20, 80, 40}, "x" + std::to_string(game->combo), 30, Color::white(), 4);
    ci.pop_transform();
    const float f = float(std::clamp(game->combo_t / std::max(1e-6, game->combo_gap), 0.0, 1.0));
    if (f > 0) {
      const float a0 = -0.5f * m::PI_F;
      ci.arc(sc, 52, a0, a0 + 2 * m::PI_F * f, Color(1, 1, 1, 0.85f), 5);
    }
  }

  // Quit, only while the round runs.
  if (game->running()) {
    _quit = quit_rect();
    Ui::box(ci, _quit, kQuit, 16);
    Ui::mark(ci, _quit.center(), 13, "✕", Color::white());
  } else {
    _quit = {};
  }
}

void MiniGame::MiniHud::_draw_countdown(Canvas& ci) {
  const double rt = game->ready_t;
  const float t = float(READY - rt);
  const Vec2 mid = size * 0.5;
  ci.fill_rect({0, 0, size.x, size.y}, kDim.with_alpha(0.35f * float(std::clamp(rt / 0.4, 0.0, 1.0))));
  // Title, scaling in about a point above the centre.
  const float ts = Ui::back(t / 0.35f);
  ci.push_transform(Ui::mat(mid - Vec2(0.0f, 90.0f), std::max(0.01f, ts)));
  mini_text(ci, mid - Vec2(0.0f, 70.0f), T::t("mg_" + game->id), 70, kGold, 1000, 7, true);
  ci.pop_transform();
  mini_text(ci, mid - Vec2(0.0f, 6.0f), T::t("mg_hint_" + game->id), 28, Ui::CREAM, 1000, 4);
  const int n = std::max(1, int(std::ceil(rt / (READY / 3))));
  // Seconds this number has shown: it came when the countdown fell below n thirds.
  const float shown = float((READY / 3) * n - rt);
  const float s = Ui::back(shown / 0.25f);
  ci.push_transform(Ui::mat(mid + Vec2(0.0f, 104.0f), std::max(0.01f, s)));
  mini_text(ci, mid + Vec2(0.0f, 134.0f), std::to_string(n), 96, kCount, 300, 8, true);
  ci.pop_transform();
}

void MiniGame::MiniHud::_draw_over(Canvas& ci) {
  const float u = float(_over_t);
  ci.fill_rect({0, 0, size.x, size.y}, kDim.with_alpha(0.55f * std::min(1.0f, u / 0.3f)));
  const Rect p = panel_rect();
  const float s = Ui::back(u / 0.35f);
  ci.push_transform(Ui::mat(p.center(), std::max(0.01f, s)));
  Ui::shadow(ci, p, 28, 10, 0.45f);
  Ui::nine(ci, "panel_wood", p);
  const float cx = p.center().x;
  mini_text(ci, {cx, p.y + 74}, T::t("mg_over"), 50, kGold, 640, 6, true);
  Ui::put(ci, {p.x, p.y + 96, p.w, 84}, std::to_string(game->score), 76, Ui::GOLD, 8, true);
  const std::string tail = game->new_best ? std::string(T::t("mg_new_best")) : T::f("mg_best", game->best);
  const std::string tally = T::f(game->count_key, game->count) + "   •   " + tail;
  Ui::put(ci, {p.x + 20, p.y + 180, p.w - 40, 34}, tally, 22, game->new_best ? kBest : Ui::CREAM, 3, false,
          Ui::font(700));
  if (game->daily) {
    const Rect box{p.x + 70, p.y + 226, p.w - 140, 104};
    Ui::box(ci, box, Color(0.16f, 0.09f, 0.05f, 0.6f), 16, Ui::INK, 3);
    const Json& st = MiniDaily::state;
    const int64_t me = json_int(st, "me", 0);
    const std::string first = me > 0 && MiniDaily::live()
                                  ? T::f("dg_rank_now", me)
                                  : T::f("dg_best", std::max(json_int(st, "best", 0), game->score));
    mini_text(ci, {box.center().x, box.y + 46}, first, 28, kGold, box.w - 30, 4);
    mini_text(ci, {box.center().x, box.y + 84}, T::f("dg_tries_left", MiniDaily::tries_left()), 20, Ui::CREAM,
              box.w - 30, 3, false, 700);
  }
  const bool allowed = again_allowed();
  const Rect ar = again_rect(), br = back_rect();
  if (allowed) {
    Ui::button(ci, 0, ar, Ui::GREEN, T::t("mg_again"), 28);
  } else {
    Ui::button(ci, 0, ar, kGrey, T::t("mg_again"), 28, Color(1, 1, 1, 0.6f));
  }
  Ui::button(ci, 0, br, Ui::BLUE, T::t("back"), 28);
  ci.pop_transform();
  _again = allowed ? ar : Rect{};
  _back = br;
}

}  // namespace qv
