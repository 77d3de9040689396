#pragma once
// The shareable result picture (1080×1350): the player's fighter in a desert
// sunset under the logo, the name, the result in large letters, two stat
// chips and the site line. An instance is the drawing surface; the static
// side renders it off screen, caches the PNG, delivers it (pictures folder on
// desktop, the page's share sheet or a download on the web) and owns the
// toast that says what happened and the share button.
#include <array>
#include <filesystem>
#include <functional>
#include <string>
#include <string_view>

#include "core/json.hpp"
#include "platform/geom/types.hpp"
#include "platform/gfx/canvas.hpp"
#include "platform/gfx/texture.hpp"
#include "platform/image/image.hpp"
#include "platform/loop/loop.hpp"
#include "platform/scene/node.hpp"
#include "ui/ui.hpp"

namespace qv {

class ShareCard {
 public:
  static constexpr int W = 1080;
  static constexpr int H = 1350;
  // The game's web address, drawn at the foot and put into the shared text.
  static inline std::string SITE = "qorvane.game";
  struct Stop {
    float at;  // fraction of H
    Color col;
  };
  static constexpr std::array<Stop, 5> SKY = {{{0.0f, Color::rgb(0x1E1030)},
                                               {0.3f, Color::rgb(0x4A1E46)},
                                               {0.52f, Color::rgb(0x9C3A40)},
                                               {0.64f, Color::rgb(0xE0703A)},
                                               {0.72f, Color::rgb(0xFFC46A)}}};
  static constexpr double TOAST_LIFE = 4.5;

  // ---- the drawing surface
  explicit ShareCard(Json data) : info(std::move(data)) {}
  Json info;
  // Paints the card on a canvas of W × H; loads the hero picture on first use.
  void draw(Canvas& ci);
  // Where the hero stood on the last draw (the fallback area without a picture).
  Rect hero_area() const { return hero_area_; }
  Vec2 face_point() const { return face_; }
  bool has_hero() const { return hero_ != nullptr; }

  // ---- texts of a share record (current language)
  static std::string headline(const Json& data);
  static std::string subline(const Json& data);
  // "1st of 16"; places above 3 show their own number.
  static std::string place_words(int64_t place, int64_t of);
  struct Chip {
    std::string icon;  // "swords", "gem" or "clock"
    std::string number;
    std::string word;
  };
  // The two chips in English order (Arabic draws them swapped).
  static std::array<Chip, 2> chips(const Json& data);
  // Where the headline and the subline land, by their ink boxes in card
  // pixels; the headline's box takes in its outline and shadow. The headline
  // takes the largest size whose box fits 940 px and the band down to the
  // subline's ink, so Arabic dots and tails below the line never reach it.
  static constexpr Rect HEAD_BAND = Rect(0, 1064, 1080, 96);
  static constexpr Rect SUB_BAND = Rect(0, 1156, 1080, 40);
  static constexpr float HEAD_OUTLINE = 12;
  struct ResultLayout {
    int head_px = 0;
    Rect head_band;  // where the headline is centred
    Rect head_box, sub_box;
  };
  static ResultLayout result_layout(const Json& data);
  // The splash picture of a fighter id (ids are plain words; anything else has none).
  static std::filesystem::path splash_path(std::string_view hero);

  // ---- the service
  // The off-screen view a render draws the card in (below).
  class View;
  static bool available();
  // Renders the card for `data` in an off-screen view added under `host` and
  // completes, once two frames have been drawn, with it as 8-bit RGB; with an
  // empty image when the view left the tree first (its host did) or nothing
  // could be drawn.
  static Completion<Image> render(Node& host, const Json& data);
  // One frame of the card as an image (the view's drawing).
  static Image draw_image(ShareCard& card);
  // Stands in for the off-screen drawing of one frame (tests; tools without GL).
  static inline std::function<Image(const Json&)> render_with;
  // Renders and caches the PNG for `data` in the current language. Completes
  // true when the cache holds it; at once for the cached key or while a
  // render is under way.
  static Completion<bool> prepare(Node& host, const Json& data);
  // Delivers the picture, waiting frame by frame while a render is under
  // way. The outcome word: "saved", "failed", "shared", "downloaded", "busy"
  // (a delivery is under way) or "" (nothing to deliver).
  static Completion<std::string> share(Node& host, const Json& data);
  static Completion<std::string> _deliver(Node& host, const Json& data);
  // "talvek_2026-11-22_18-30-00.png" for a local wall time in seconds.
  static std::string file_name(int64_t local_seconds);

  static std::string cache_key(const Json& data);
  static const std::string& cached_key();
  static const std::string& cached_png();
  static void _store(std::string key, std::string png);
  static void clear_cache();
  static bool busy();
  static bool sharing();

  // ---- toast and button
  struct Toast {
    std::string title, line;
    double age = 0;
  };
  // The line is for the player: a saved picture's path given as the line is
  // told by its folder's kind (saved_words), never as the system's path.
  static void say(std::string_view title, std::string_view line);
  // Where a saved picture went, in the player's words: the pictures folder,
  // or the game's own folder.
  static std::string saved_words(const std::filesystem::path& path);
  static void hush();
  static void tick(double dt);
  static const Toast* toast();
  // The toast centred across on at.x (kept 20 inside the screen) with its
  // top at at.y, once risen into place; empty without a toast.
  static Rect toast_box(Vec2 screen, Vec2 at);
  static void draw_toast(Canvas& ci, Vec2 screen, Vec2 at);
  // The share button (a Ui::button with the word and the mark, in reading
  // order): true when the last frame's press landed on it.
  static bool button(Canvas& ci, int id, const Rect& r, int px = 26, Color col = Ui::GOLD);
  static void share_mark(Canvas& ci, Vec2 c, float s, Color col);

 private:
  static std::string deliver_cached();
  void draw_name(Canvas& ci);
  void draw_result(Canvas& ci);
  bool loaded_ = false;
  TexturePtr hero_;
  Rect hero_area_;
  Vec2 face_;
};

// An off-screen 2D view of W × H holding one card: no 3D, opaque, no input,
// redrawn every frame while it updates (also while the tree is paused).
class ShareCard::View : public Node {
 public:
  explicit View(Json data) : Node("share_view"), card(std::move(data)) { process_mode = ProcessMode::Always; }
  ShareCard card;
  bool updating = true;
  // After each frame that was drawn completely.
  Signal<> drawn;
  const Image& picture() const { return picture_; }
  int frames() const { return frames_; }
  void process(double dt) override;

 private:
  Image picture_;
  int frames_ = 0;
};

}  // namespace qv
