#pragma once
// The drawing kit every screen paints with, in immediate mode: palette,
// packaged UI pictures, nine-patch and flat boxes, the two fonts, measured
// and outlined text, buttons, easing curves, coach marks, icons, drawn
// pictograms and glows. Static only; call it from draw routines, canvas
// first. Content-space pixels with y down, angles clockwise on screen,
// colours RGBA 0..1. Callers mirror their own layouts for Arabic (`flip`).
//
// Controls own their hit areas: a control draws, registers its rectangle
// under the caller's id on the canvas's hit list and answers whether the
// press of the last frame landed on it, all in one call. The screen attaches
// one HitRects to the canvas and hands it each frame's input (`take_input`)
// before drawing.
#include <array>
#include <cstddef>
#include <filesystem>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <utility>

#include "platform/geom/types.hpp"
#include "platform/gfx/canvas.hpp"
#include "platform/gfx/texture.hpp"
#include "platform/text/font.hpp"
#include "ui/palette.hpp"

namespace qv {

struct FighterPower;
class Input;

class Ui {
 public:
  Ui() = delete;

  // ---- short names for palette colours the widgets use most
  static constexpr Color INK = pal::INK;
  static constexpr Color CREAM = pal::CREAM;
  static constexpr Color PANEL = pal::PANEL;
  static constexpr Color GOLD = pal::GOLD;
  static constexpr Color GEM = pal::GEM;
  static constexpr Color GREEN = pal::GREEN;
  static constexpr Color BLUE = pal::BLUE;
  static constexpr std::array<Color, 3> RARITY = {pal::RARITY_COMMON, pal::RARITY_RARE,
                                                  pal::RARITY_EPIC};

  // ---- nine-patch textures
  // Margins in texture pixels; left and right are both `side`.
  struct Margins {
    int side = 0, top = 0, bottom = 0;
    constexpr bool operator==(const Margins&) const = default;
  };
  // Full-size margins by texture name; "_s" halves and "_xs" quarters them.
  static const std::map<std::string, Margins, std::less<>> MARGINS;
  struct NineVariant {
    std::string_view suffix;  // "", "_s" or "_xs"
    Margins margins;          // of that variant
  };
  // The art size a rectangle of `size` takes for a texture of MARGINS
  // (an unknown name gives the full art with no margins).
  static NineVariant nine_variant(std::string_view name, Vec2 size);

  // A made nine-patch box, as `_boxes` keeps it.
  struct NineBox {
    std::string texture;  // name + suffix
    TexturePtr tex;       // null when the picture is missing
    NineMargins margins;
    Color tint;
  };
  struct FlatBox {
    Color fill, border;
    int radius = 0, bw = 0;
  };

  // Where the packaged pictures live: <dir>/ui/<name>.png. Default "assets".
  static void set_asset_dir(const std::filesystem::path& dir);
  static const std::filesystem::path& asset_dir();

  // ---- pictures and boxes
  // The picture assets/ui/<name>.png ("icons/coin", "glow", "logo"), or null.
  // A missing file is logged once and remembered.
  static TexturePtr tex(std::string_view name);
  // Where tex looks for a picture's file.
  static std::filesystem::path tex_path(std::string_view name);
  static bool has_tex(std::string_view name) { return tex(name) != nullptr; }
  // Any packaged picture by its path (portraits, splash art, maps), decoded
  // once per GL context and shared by every screen; null when the file is
  // missing (not logged: its callers draw a fallback) or broken (logged).
  static TexturePtr picture(const std::filesystem::path& path, TextureOptions opt = {});
  // A fighter's packaged portrait, <dir>/portraits/<id>.png: the one place
  // every screen finds it. Null for a missing file or an id that is not a
  // plain word (it never reaches the file system).
  static TexturePtr portrait(std::string_view id);
  static void nine(Canvas& ci, std::string_view name, const Rect& rect, Color mod = Color::white());
  // The part `from` of a picture (all of it when empty) stretched over
  // `into` and cut to the round box `shape`: the straight middle in one
  // piece, the rounded ends in rows a unit high, each as wide as the corners
  // allow at its outer edge, so no square corner shows past a rounded one.
  static void image_rounded(Canvas& ci, const TexturePtr& t, const Rect& into, const Rect& from, const Rect& shape,
                            float radius, Color tint = Color::white());
  static void icon(Canvas& ci, std::string_view name, Vec2 c, float size, Color mod = Color::white());
  static void box(Canvas& ci, const Rect& rect, Color fill, float radius, Color border = INK, float bw = 4.0f);
  static void shadow(Canvas& ci, const Rect& rect, float radius, float drop = 8.0f, float alpha = 0.4f);
  static void plate(Canvas& ci, const Rect& r, float alpha = 1.0f);
  // The heads-up layers' plates over the world: nothing of it reads through them.
  static constexpr float PLATE_A = 0.96f;
  static void card(Canvas& ci, const Rect& rect, Color frame);
  static void sadu(Canvas& ci, const Rect& rect);

  // ---- fonts and text
  static FontPtr display();
  static FontPtr font(int weight = 800);
  // The font choice rule: 24 px and up the display font, else body 800.
  static FontPtr font_for(int px);
  // Tight bounds of the inked pixels, from the pen origin (y up negative).
  static Rect ink(const FontPtr& f, std::string_view s, int px);
  // `s` as it fits in `width` by `width_of`: whole, else cut at a letter and
  // ended with "…" (the dots alone when not one letter fits beside them).
  static std::string cut_to(std::string_view s, float width, const std::function<float(std::string_view)>& width_of);
  // Text centred by its ink box in `r`.
  static void put(Canvas& ci, const Rect& r, std::string_view s, int px, Color col, float outline = 0,
                  bool shadow = false, const FontPtr& f = nullptr);
  // Outlined text on the baseline through pos, aligned in `width`.
  static void label(Canvas& ci, Vec2 pos, std::string_view s, int px, Color col, float width = 600.0f,
                    Align align = Align::Center, bool shadow = true);
  // "✓", "+" or (anything else) "✕" as thick strokes of radius r.
  static void mark(Canvas& ci, Vec2 c, float r, std::string_view which, Color col);

  // ---- controls and easing
  static constexpr std::array<std::pair<std::string_view, Color>, 5> BUTTONS = {{
      {"btn_gold", pal::GOLD},
      {"btn_green", pal::GREEN},
      {"btn_blue", pal::BLUE},
      {"btn_red", pal::RED},
      {"btn_grey", pal::GREY},
  }};
  // The button art nearest to `col` (sum of channel differences).
  static std::string_view button_art(Color col);
  // A button of the art nearest `col`: true when the last frame's press
  // landed on it. It sinks while held, or always with `down` (a toggle that
  // is on, a coach mark's demonstration).
  static bool button(Canvas& ci, int id, const Rect& r, Color col, std::string_view text = {}, int px = 26,
                     Color text_col = Color::white(), bool down = false);
  // The part of a button's art above its lip (where its face is drawn).
  static Rect face(const Rect& r, bool pressed = false);
  // Between frames: the presses of this input frame and the points held down
  // go to the controls `hits` holds from the frame just drawn, which then
  // empties for the next.
  static void take_input(HitRects& hits, const Input& in);
  // `r` in a row of `width` from the left: as is in English, mirrored in Arabic.
  static Rect flip(const Rect& r, float width);
  // `r` placed in `in` from the left: as is when `rtl` is false, mirrored inside `in` when true.
  static Rect flip_in(const Rect& in, const Rect& r, bool rtl);
  static float back(float t);
  static float cubic(float t);
  static float spring(float age);
  static float bump(float age);
  static Affine mat(Vec2 centre, float scale, float rot = 0, Vec2 offset = {});

  // ---- coach marks
  static void hand(Canvas& ci, Vec2 tip, float clock, float scale = 1.0f, bool still = false);
  static void _cap(Canvas& ci, Vec2 a, Vec2 b, float r, Color col);
  static void spot(Canvas& ci, Vec2 centre, float radius, float a, float clock, float far = 3000.0f);
  // Returns the bubble rectangle (unscaled). Leaves the identity transform.
  static Rect coach(Canvas& ci, Vec2 c, std::string_view text, int px, float clock,
                    std::optional<Vec2> toward = std::nullopt, float max_w = 900.0f, float age = 9.0f);

  // ---- icons, pictograms and glows
  static void coin(Canvas& ci, Vec2 c, float r);
  static void gem(Canvas& ci, Vec2 c, float r);
  static void trophy(Canvas& ci, Vec2 c, float s);
  static void card_icon(Canvas& ci, Vec2 c, float h);
  static std::string_view power_key(const FighterPower& p);
  static void power_icon(Canvas& ci, std::string_view key, Vec2 c, float s, Color col = Color::white(),
                         Color cut = pal::BROWN_850);
  static void trait_icon(Canvas& ci, std::string_view id, Vec2 c, float s, Color col = Color::white());
  static void star5(Canvas& ci, Vec2 c, float r, Color col);
  static void star(Canvas& ci, Vec2 c, float r, Color col, float rot = 0);
  static void swords(Canvas& ci, Vec2 c, float s, float alpha = 1.0f);
  static void orb(Canvas& ci, Vec2 c, float r, Color col, bool sunk = false);
  static void medal(Canvas& ci, Vec2 c, int place, float r);
  static void campfire(Canvas& ci, Vec2 c, float s, bool lit, float clock);
  static void sparkles(Canvas& ci, Vec2 c, Vec2 half, float time, int n, Color col);
  static void halo(Canvas& ci, Vec2 c, float r, Color col, float phase, int n = 0);
  // A soft round glow fading to clear at radius r; col.a is its strength at
  // the centre.
  static void glow(Canvas& ci, Vec2 c, float r, Color col);

  // ---- caches (figures for tests and tools)
  static size_t boxes_size();
  static size_t flat_size();
  static size_t ink_size();
  static const NineBox* box_of(std::string_view key);  // key: texture + suffix + 8-digit tint
  static bool flat_has(Color fill, float radius, Color border, float bw);
  // The ink cache is emptied when it would grow past this many entries.
  static constexpr size_t INK_LIMIT = 4000;
  static constexpr size_t FLAT_LIMIT = 500;
  // The nine-patch box cache likewise (tints that fade give new keys).
  static constexpr size_t BOXES_LIMIT = 1000;
  // Drops every cache (tests; and after the GL context is lost).
  static void clear_caches();
};

}  // namespace qv
