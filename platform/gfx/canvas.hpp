#pragma once
// The immediate-mode 2D surface every screen paints on each frame. The base
// class keeps the state (transform stack, clip stack, layer, hit rectangles)
// and turns each primitive into anti-aliased triangles; an implementation
// receives the triangles (GlCanvas batches them for GL) and/or a description
// of each primitive (RecordingCanvas keeps them for tests).
#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "platform/geom/types.hpp"
#include "platform/gfx/texture.hpp"
#include "platform/text/font.hpp"

namespace qv {

enum class Align { Left, Center, Right };

struct TextStyle {
  Color color = Color::white();
  float outline = 0;                 // stroke width in px; 0: none
  Color outline_color = Color::black();
  bool shadow = false;               // a copy of the (outlined) text behind, moved
  Vec2 shadow_offset = {0.0f, 3.0f};
  Color shadow_color = Color(0, 0, 0, 0.5f);
  Align align = Align::Left;         // within `width` from the pen's x
  float width = 0;
};

// Nine-patch margins in texture pixels.
struct NineMargins {
  float left = 0, top = 0, right = 0, bottom = 0;
};

struct CanvasVertex {
  float x, y;     // content space
  float u, v;     // texture coordinates
  uint32_t rgba;  // packed as bytes r, g, b, a in memory order
  float mode;     // 0 solid, 1 image, 2 glyph alpha; 3 and up: round shapes (Canvas::round_quads)
};

// A fragment program a canvas rectangle is painted with (a full-screen veil,
// a dissolve), as source text in the common subset of GLSL 3.30 core and
// ES 3.00. The body defines  vec4 shade(vec2 uv)  returning straight-alpha
// colour for uv running 0..1 across the rectangle (y down); it may read v_px
// (the fragment's content-space position), u_size (the canvas's content
// size), u_tex (the rectangle's texture; a white pixel without one) and any
// uniforms it declares. The result is multiplied by the rectangle's tint.
// Compiled once per canvas and program; a program that does not compile
// paints `fallback` instead.
struct CanvasProgram {
  std::string name;
  std::string fragment;
  Color fallback = Color::clear();
};
using CanvasProgramPtr = std::shared_ptr<const CanvasProgram>;

// One float to four floats of a program's uniform.
struct CanvasUniform {
  std::string name;
  int n = 1;
  float v[4] = {0, 0, 0, 0};
  static CanvasUniform of(std::string name, float x) { return {std::move(name), 1, {x, 0, 0, 0}}; }
  static CanvasUniform of(std::string name, Vec2 p) { return {std::move(name), 2, {p.x, p.y, 0, 0}}; }
  static CanvasUniform of(std::string name, float x, float y, float z) { return {std::move(name), 3, {x, y, z, 0}}; }
  static CanvasUniform of(std::string name, Color c) { return {std::move(name), 4, {c.r, c.g, c.b, c.a}}; }
};

// What a primitive was, as the recording canvas keeps it. Positions are in
// content space (after the transform); `bounds` is the bounding box.
struct DrawItem {
  enum class Kind { Rect, RectOutline, RoundBox, Polygon, Circle, Arc, Polyline, Image, NinePatch, Text, Shaded };
  Kind kind = Kind::Rect;
  Rect bounds;
  Color color;            // fill, line or tint colour; text colour
  Color border;           // round box border, text outline colour
  float width = 0;        // line width, border width, text outline width
  float radius = 0;
  int layer = 0;
  Rect clip;              // the clip in force (empty size: none)
  std::vector<Vec2> points;
  std::vector<Color> colors;  // per-vertex colours of a polygon
  const Texture* texture = nullptr;
  Rect region;            // source region of an image, in texture pixels
  NineMargins margins;    // of a nine-patch
  std::string text;
  int px = 0;
  const Font* font = nullptr;
  Vec2 pen;               // text pen origin (baseline) after alignment
  bool shadow = false;
  CanvasProgramPtr program;             // of a shaded rectangle
  std::vector<CanvasUniform> uniforms;  // its uniforms as given
};

struct HitRect {
  Rect rect;  // content space
  int id = 0;
  std::string name;
};

// Rectangles registered while drawing; a press runs the last one that holds
// it. Between two frames next_frame() hands the presses (and the points held
// down) to the rectangles of the frame just drawn and empties the list; while
// the next frame draws, each control asks by its id whether one landed on it.
class HitRects {
 public:
  void clear() { rects_.clear(); }
  void add(const Rect& r, int id, std::string_view name = {}) { rects_.push_back({r, id, std::string(name)}); }
  const HitRect* at(Vec2 p) const {
    for (size_t i = rects_.size(); i-- > 0;)
      if (rects_[i].rect.contains(p)) return &rects_[i];
    return nullptr;
  }
  const std::vector<HitRect>& all() const { return rects_; }

  void next_frame(std::span<const Vec2> presses, std::span<const Vec2> held = {});
  // A press given to the last next_frame landed on a rectangle of `id`.
  bool pressed(int id) const { return has(pressed_, id); }
  // A held point rests on one.
  bool held(int id) const { return has(held_, id); }

 private:
  static bool has(const std::vector<int>& ids, int id) {
    for (int i : ids)
      if (i == id) return true;
    return false;
  }
  std::vector<HitRect> rects_;
  std::vector<int> pressed_, held_;
};

class Canvas {
 public:
  explicit Canvas(Vec2 size = {1280.0f, 720.0f});
  virtual ~Canvas();
  Canvas(const Canvas&) = delete;
  Canvas& operator=(const Canvas&) = delete;

  Vec2 size() const { return size_; }
  // Back to identity transform, no clip, layer 0 (each frame starts so).
  void reset_state();
  void set_size(Vec2 s) { size_ = s; }

  // Transform: set_transform replaces the current one; push multiplies onto it.
  void set_transform(const Affine& m) { xf_ = m; }
  const Affine& transform() const { return xf_; }
  void push_transform(const Affine& m);
  void pop_transform();

  // Clip rectangles intersect; a clip under a turn clips to its bounding box.
  void push_clip(const Rect& r);
  void pop_clip();
  bool clipping() const { return !clips_.empty(); }
  Rect clip_rect() const { return clips_.empty() ? Rect{} : clips_.back(); }

  // Higher layers draw above lower ones; within a layer, in call order.
  void set_layer(int layer) { layer_ = layer; }
  int layer() const { return layer_; }

  // Hit rectangles go to the attached list (none: ignored), in content space.
  void set_hits(HitRects* hits) { hits_ = hits; }
  HitRects* hits() const { return hits_; }
  void hit(const Rect& r, int id, std::string_view name = {});
  // What the attached list says of the control `id` (false without one).
  bool pressed(int id) const { return hits_ && hits_->pressed(id); }
  bool held(int id) const { return hits_ && hits_->held(id); }

  // ---- shapes ----
  void fill_rect(const Rect& r, Color c);
  void fill_rect_vertical(const Rect& r, Color top, Color bottom);  // a gradient band
  void stroke_rect(const Rect& r, Color c, float width);             // along the inside
  void fill_round_rect(const Rect& r, float radius, Color c);
  // Fill with an optional border of width `bw` along the inside of the edge.
  void round_box(const Rect& r, float radius, Color fill, Color border = Color::clear(), float bw = 0);
  // Any simple polygon (convex ones are fanned, others cut into ears). With
  // `aa` its edge gets a soft fringe; pieces that tile a larger shape (the
  // per-vertex colour kind: bands, sectors of a dimmer) go without, so their
  // shared edges leave no seams.
  void polygon(std::span<const Vec2> pts, Color c, bool aa = true);
  void polygon(std::span<const Vec2> pts, std::span<const Color> colors, bool aa = false);
  void circle(Vec2 c, float r, Color col, int segments = 0);
  // An ellipse of radii rx, ry turned by `rot` radians, as a polygon of
  // `points` corners (3..64); its outline starts at angle `start` and closes
  // on its first corner.
  void oval(Vec2 c, float rx, float ry, Color col, float rot = 0, int points = 20);
  void oval_line(Vec2 c, float rx, float ry, Color col, float width, float start = 0, int points = 24);
  void circle_line(Vec2 c, float r, Color col, float width, int segments = 0);
  // A stroke along the circle from angle a0 to a1 (radians, clockwise on screen).
  void arc(Vec2 c, float r, float a0, float a1, Color col, float width, int points = 0);
  // A filled pie slice from a0 to a1.
  void sector(Vec2 c, float r, float a0, float a1, Color col, int points = 0);
  void polyline(std::span<const Vec2> pts, Color c, float width, bool closed = false);
  void line(Vec2 a, Vec2 b, Color c, float width);

  // ---- pictures ----
  // A texture stretched over `dst`, multiplied by `tint`; `region` in texture
  // pixels (empty: the whole texture). A null texture draws nothing.
  void image(const TexturePtr& tex, const Rect& dst, Color tint = Color::white(), Rect region = {});
  void nine_patch(const TexturePtr& tex, const Rect& dst, const NineMargins& m, Color tint = Color::white());

  // A rectangle painted by a fragment program with the given uniforms and
  // texture (null: a white pixel), multiplied by `tint`. A null program
  // draws nothing. A canvas without programs paints the program's fallback.
  // Give every uniform the program reads: one left out keeps the value the
  // program had last.
  void shaded_rect(const Rect& r, const CanvasProgramPtr& program, std::span<const CanvasUniform> uniforms,
                   const TexturePtr& tex = nullptr, Color tint = Color::white());

  // ---- text ----
  // One line with its baseline through pen.y; it starts at pen.x (aligned
  // inside style.width when that is > 0). Outline and shadow as in the style.
  void text(const Font& font, int px, std::string_view s, Vec2 pen, const TextStyle& style);
  void text(const Font& font, int px, std::string_view s, Vec2 pen, Color c) {
    TextStyle st;
    st.color = c;
    text(font, px, s, pen, st);
  }
  // The text with its ink box centred in `r`.
  void text_centered(const Font& font, int px, std::string_view s, const Rect& r, const TextStyle& style);

  // Anti-aliasing fringe in device pixels (0 turns it off).
  void set_aa(float device_px) { aa_ = device_px; }
  // Device pixels per content unit (the window's content scale).
  void set_device_scale(float s) { device_scale_ = s; }
  float device_scale() const { return device_scale_; }

  // Pieces of geometry since the canvas began (test and bench figures).
  uint64_t triangles() const { return triangles_; }

 protected:
  // Geometry of one primitive: vertices in content space and triangle
  // indices into them. `tex` is null for untextured (and glyph) geometry.
  virtual void submit(std::span<const CanvasVertex> v, std::span<const uint32_t> idx, const Texture* tex,
                      const TexturePtr* owner) = 0;
  // A description of each primitive; by default ignored.
  virtual void note(DrawItem&&) {}
  // The geometry of a shaded rectangle (one quad, uv 0..1 across it, the
  // tint as its colour); false when the implementation runs no programs, and
  // the quad then goes to submit() in the program's fallback colour.
  virtual bool submit_shaded(std::span<const CanvasVertex> /*v*/, std::span<const uint32_t> /*idx*/,
                             const CanvasProgramPtr& /*program*/, std::span<const CanvasUniform> /*uniforms*/,
                             const TexturePtr& /*tex*/) {
    return false;
  }
  // False when the implementation only wants notes (the recording canvas).
  virtual bool wants_geometry() const { return true; }
  virtual bool wants_notes() const { return false; }
  // True when the implementation's shader cuts round shapes out of one quad
  // each, with a one-device-pixel fringe. uv is the position from the centre
  // in radii; the quad reaches two device pixels past the shape. Mode 3: a
  // disc (edge at 1); 4 + h / (1 + h): a ring of half width h around 1; 5: a
  // box with corners of radius 1; 6 + b / (1 + b): that box's border of width
  // b along the inside. Circles and round boxes then cost two triangles.
  virtual bool round_quads() const { return false; }

 private:
  struct Mesh {
    std::vector<CanvasVertex> v;
    std::vector<uint32_t> i;
    void clear() { v.clear(); i.clear(); }
  };
  float fringe() const;
  uint32_t pack(Color c) const;
  uint32_t vtx(Vec2 p, uint32_t col, float u = 0, float v = 0, float mode = 0);
  void tri(uint32_t a, uint32_t b, uint32_t c) { mesh_.i.insert(mesh_.i.end(), {a, b, c}); }
  void flush_mesh(const Texture* tex = nullptr, const TexturePtr* owner = nullptr);
  // Shapes in local coordinates (the transform is applied to each vertex).
  void fill_poly(std::span<const Vec2> pts, std::span<const Color> cols, bool aa);
  void stroke_path(std::span<const Vec2> pts, Color c, float width, bool closed);
  void round_rect_path(const Rect& r, float radius, std::vector<Vec2>& out) const;
  void quad_tex(const Rect& dst, float u0, float v0, float u1, float v1, uint32_t col, float mode);
  void glyphs(const Font& font, int px, const ShapedLine& line, Vec2 pen, float outline, Color c);
  DrawItem item(DrawItem::Kind k, const Rect& local_bounds, Color c) const;
  int arc_points(float r, float sweep) const;
  // A circle (half_width < 0) or ring as one quad; false when the shape must
  // go as triangles (no support, a turn that isn't a similarity, too small).
  bool round_quad(Vec2 c, float r, float half_width, Color col);
  // A round box (border < 0) or its border as one quad, into the mesh.
  bool round_box_quad(const Rect& r, float radius, float border, Color col);
  // Device pixels per local unit when shapes can go as quads; else 0.
  float cut_scale() const;
  void cut_quad(Vec2 c, Vec2 half, float unit, float mode, Color col, float px);

  Vec2 size_;
  Affine xf_;
  std::vector<Affine> xf_stack_;
  std::vector<Rect> clips_;
  int layer_ = 0;
  HitRects* hits_ = nullptr;
  float aa_ = 1.0f;
  float device_scale_ = 1.0f;
  uint64_t triangles_ = 0;
  Mesh mesh_;
  std::vector<Vec2> path_, path2_;
  std::vector<Vec2> normals_;
  std::vector<uint32_t> scratch_tris_, scratch_ring_;
};

}  // namespace qv
