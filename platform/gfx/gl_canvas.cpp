/*
 * Collects the triangles of a frame and draws them with as few GL calls as the order allows. After
 * init() has built the GL objects on a current context, begin() empties the frame, the drawing
 * calls reach submit() or submit_shaded(), and end() uploads and draws what they left. Vertices
 * share one array, while each layer keeps its own indices and batches, so layers can be filled in
 * any order and still be drawn lowest first. end() then cuts batches into calls by the kinds of
 * pixel they hold, so that large areas run a shorter fragment shader.
 */
#include "platform/gfx/gl_canvas.hpp"

#include <algorithm>
#include <array>
#include <cmath>
#include <map>
#include <string>

#include "core/log.hpp"
#include "platform/gfx/gl.hpp"
#include "platform/gfx/shader.hpp"

namespace qv {

// a_pos is in content space with y down; end() sets u_scale and u_offset to map it to clip space.
// With a content width of 1280, x = 640 gives 640 * 2 / 1280 - 1 = 0, the middle. v_box is the
// same uv passed flat, so every pixel of a box sees the uv of one corner.
const char* GlCanvas::vertex_source() {
  return R"(layout(location = 0) in vec2 a_pos;
layout(location = 1) in vec2 a_uv;
layout(location = 2) in vec4 a_col;
layout(location = 3) in float a_mode;
uniform vec2 u_scale;
uniform vec2 u_offset;
out vec2 v_uv;
out vec4 v_col;
flat out float v_mode;
flat out vec2 v_box;
void main() {
  v_uv = a_uv;
  v_box = a_uv;
  v_col = a_col;
  v_mode = a_mode;
  gl_Position = vec4(a_pos * u_scale + u_offset, 0.0, 1.0);
}
)";
}

const char* GlCanvas::fragment_source() {
  // Static, so the pointer handed out stays valid after the return.
  static const std::string all = fragment_source(kCanvasAllKinds);
  return all.c_str();
}

// The three defines switch branches of one shared source on or off; the flat colour branch is in
// every variant. A vertex whose kind was left out would fall past the remaining branches, so a
// program may only draw calls whose kinds it was built with.
std::string GlCanvas::fragment_source(unsigned kinds) {
  std::string s = "#define QV_IMAGES " + std::to_string((kinds & kCanvasImages) ? 1 : 0) + "\n#define QV_GLYPHS " +
                  std::to_string((kinds & kCanvasGlyphs) ? 1 : 0) + "\n#define QV_SHAPES " +
                  std::to_string((kinds & kCanvasShapes) ? 1 : 0) + "\n";
  // Half widths arrive folded into the mode's fraction and are unfolded with t / (1 - t): a ring
  // with h = 0.25 comes as mode 4.2, so t = 0.2 and w = 2 * 0.2 / 0.8 = 0.5, the full width in
  // radii. A box's border is its outer coverage minus that of the same box shrunk by b. The abs()
  // on v_box makes the four corners equal, so it doesn't matter which vertex supplies it.
  return s + R"(in vec2 v_uv;
in vec4 v_col;
flat in float v_mode;
flat in vec2 v_box;
uniform sampler2D u_tex;
uniform sampler2D u_glyphs;
layout(location = 0) out vec4 o_col;
// Signed distance to a box of half size hb with corners of radius r.
float round_box(vec2 p, vec2 hb, float r) {
  vec2 q = abs(p) - (hb - r);
  return length(max(q, 0.0)) + min(max(q.x, q.y), 0.0) - r;
}
float inside(float sd, float s) { return clamp(0.5 - sd / s, 0.0, 1.0); }
void main() {
  // Each kind's branch only in the programs of calls that hold that kind: a
  // software rasteriser runs every branch for every pixel.
  o_col = v_col;
#if QV_SHAPES
  // Discs and rings: uv runs in radii from the centre; s is a device pixel
  // in radii (taken outside the branches, where derivatives are defined).
  vec2 dx = dFdx(v_uv), dy = dFdy(v_uv);
  float s = max(sqrt(0.5 * (dot(dx, dx) + dot(dy, dy))), 1e-6);
  float d = length(v_uv);
#endif
  if (v_mode < 0.5) {
    o_col = v_col;
  }
#if QV_IMAGES
  else if (v_mode < 1.5) {
    o_col = texture(u_tex, v_uv) * v_col;
  }
#endif
#if QV_GLYPHS
  else if (v_mode < 2.5) {
    o_col = vec4(v_col.rgb, v_col.a * texture(u_glyphs, v_uv).r);
  }
#endif
#if QV_SHAPES
  else if (v_mode < 3.5) {
    o_col = vec4(v_col.rgb, v_col.a * inside(d - 1.0, s));
  } else if (v_mode < 4.9999) {
    // A ring thinner than the fringe fades instead of thinning further.
    float t = v_mode - 4.0;
    float w = 2.0 * t / (1.0 - t);
    float k = min(1.0, w / s);
    w = max(w, s);
    o_col = vec4(v_col.rgb, v_col.a * k * clamp((0.5 * (w + s) - abs(d - 1.0)) / s, 0.0, 1.0));
  } else {
    // Boxes: the quad's corner (any, from the provoking vertex) lies two
    // device pixels out from the box's.
    vec2 hb = abs(v_box) - 2.0 * s;
    float a = inside(round_box(v_uv, hb, 1.0), s);
    if (v_mode > 5.5) {
      float t = v_mode - 6.0;
      float b = t / (1.0 - t);
      a = max(a - inside(round_box(v_uv, hb - b, max(1.0 - b, 0.0)), s), 0.0);
    }
    o_col = vec4(v_col.rgb, v_col.a * a);
  }
#endif
}
)";
}

// Attribute locations match the canvas's own vertex shader, so both draw from the same vertex
// array; the mode at location 3 is simply not read. v_px hands the untransformed content position
// to the program.
const char* GlCanvas::shaded_vertex_source() {
  return R"(layout(location = 0) in vec2 a_pos;
layout(location = 1) in vec2 a_uv;
layout(location = 2) in vec4 a_col;
uniform vec2 u_scale;
uniform vec2 u_offset;
out vec2 v_uv;
out vec4 v_col;
out vec2 v_px;
void main() {
  v_uv = a_uv;
  v_col = a_col;
  v_px = a_pos;
  gl_Position = vec4(a_pos * u_scale + u_offset, 0.0, 1.0);
}
)";
}

std::string GlCanvas::shaded_fragment_source(const CanvasProgram& p) {
  std::string s = R"(in vec2 v_uv;
in vec4 v_col;
in vec2 v_px;
uniform sampler2D u_tex;
uniform vec2 u_size;
layout(location = 0) out vec4 o_col;
)";
  // The body goes after the declarations it may read and before the main() that calls its shade(),
  // since GLSL needs names declared before use.
  s += p.fragment;
  s += "\nvoid main() { o_col = shade(v_uv) * v_col; }\n";
  return s;
}

namespace {
struct Batch {
  // Borrowed; a reference in Impl::keep or in the shaded record holds the picture until end() has
  // drawn it.
  const Texture* tex;
  Rect clip;  // content space; zero size: none
  // A range in the layer's own idx, not in the joined index buffer; end() adds the layer's offset.
  uint32_t first, count;
  int shaded = -1;  // index of its shaded rectangle's record; -1: the canvas's own program
};
// A shaded rectangle's program and inputs for the frame.
struct Shaded {
  ShaderProgram* prog;
  // A range in Impl::uniforms, where the values of all shaded rectangles of the frame lie one
  // after another.
  uint32_t uniform_first, uniform_count;
  TexturePtr tex;
};
struct Layer {
  // Values are already absolute positions in Impl::verts, so joining the layers needs no
  // renumbering.
  std::vector<uint32_t> idx;
  std::vector<Batch> batches;
};
}  // namespace

// One glDrawElements. Unlike in a Batch, first counts from the start of the joined index buffer.
struct Call {
  const Texture* tex;
  Rect clip;
  uint32_t first, count;
  int shaded;
  unsigned kinds;
};

namespace {
constexpr float kBigRun = 16384.0f;  // device pixels

// Half the cross product of two edges, in square content units; fabs makes the winding irrelevant.
float tri_area(const std::vector<CanvasVertex>& v, const uint32_t* t) {
  const CanvasVertex &a = v[t[0]], &b = v[t[1]], &c = v[t[2]];
  return 0.5f * std::fabs((b.x - a.x) * (c.y - a.y) - (c.x - a.x) * (b.y - a.y));
}

// A batch's calls, in its order: a large run of triangles of fewer kinds
// than the batch holds goes as a call of its own, drawn by the program of
// its kinds; the small ones between go together.
void split_by_kinds(std::vector<Call>& calls, const std::vector<CanvasVertex>& verts, const Layer& l, const Batch& b,
                    uint32_t off, float big_area) {
  // Marks where this batch's calls begin, so that emit never extends a call of an earlier batch,
  // which may have another texture or clip.
  const size_t first_call = calls.size();
  auto emit = [&](uint32_t from, uint32_t to, unsigned kinds) {
    if (to <= from) return;
    if (calls.size() > first_call && calls.back().kinds == kinds &&
        calls.back().first + calls.back().count == off + from) {
      calls.back().count += to - from;
      return;
    }
    calls.push_back({b.tex, b.clip, off + from, to - from, -1, kinds});
  };
  const uint32_t end = b.first + b.count;
  // The kinds of a triangle are the union over its three corners.
  auto kinds_at = [&](uint32_t i) {
    return GlCanvas::kind_of(verts[l.idx[i]].mode) | GlCanvas::kind_of(verts[l.idx[i + 1]].mode) |
           GlCanvas::kind_of(verts[l.idx[i + 2]].mode);
  };
  uint32_t seg = b.first;
  unsigned seg_kinds = 0;
  bool seg_big = false;  // the open call holds a large run, of its kinds
  uint32_t i = b.first;
  while (i + 2 < end) {
    const unsigned k = kinds_at(i);
    uint32_t j = i;
    float area = 0;
    // Gathers the longest run of triangles with equal kinds; its summed area, overlaps counted
    // twice, decides whether it is large.
    while (j + 2 < end && kinds_at(j) == k) {
      area += tri_area(verts, &l.idx[j]);
      j += 3;
    }
    // within: the run needs no kind the open call lacks. covers: the open call holds no kind the
    // run lacks.
    const bool empty = seg == i, within = (k & ~seg_kinds) == 0, covers = (seg_kinds & ~k) == 0;
    bool join;
    // Small glyphs followed by a large picture: the open call holds a kind the picture lacks, so
    // covers is false and the picture starts its own call. Small glyphs after that are not within
    // the picture's kinds and start a third. Small picture triangles would have stayed in the
    // second. Cuts happen only between neighbouring runs, so the painting order is unchanged.
    if (area >= big_area)
      join = empty || (seg_big ? k == seg_kinds : covers);  // small runs before it may pay its kinds
    else
      join = !seg_big || within;  // nor the large run for the kinds after it
    if (!join) {
      emit(seg, i, seg_kinds);
      seg = i;
      seg_kinds = 0;
      seg_big = false;
    }
    seg_kinds |= k;
    seg_big = seg_big || area >= big_area;
    i = j;
  }
  emit(seg, end, seg_kinds);
}
}  // namespace

// A program built for this canvas; `src` tells a program freed and another
// made at the same address apart.
struct BuiltProgram {
  // Weak, so the cache does not keep a program alive that its users have dropped.
  std::weak_ptr<const CanvasProgram> src;
  std::unique_ptr<ShaderProgram> prog;
  // Remembered so that a broken program is compiled and logged once, not on every frame.
  bool failed = false;
};

struct GlCanvas::Impl {
  ShaderProgram prog;  // every kind
  // By the kinds a call holds, built on first use; the full one stands in
  // for one that does not build.
  std::array<std::unique_ptr<ShaderProgram>, 8> kind_progs;
  std::array<bool, 8> kind_failed{};
  ShaderProgram* for_kinds(unsigned kinds) {
    // Smaller values index the two arrays below, so kCanvasAllKinds must not exceed their size of
    // 8.
    if (kinds >= kCanvasAllKinds) return &prog;
    if (kind_failed[kinds]) return &prog;
    auto& p = kind_progs[kinds];
    if (!p) {
      p = std::make_unique<ShaderProgram>();
      if (!p->build(vertex_source(), fragment_source(kinds))) {
        log::f("GL", "canvas program for kinds %u does not compile; the full one draws them", kinds);
        p.reset();
        kind_failed[kinds] = true;
        return &prog;
      }
    }
    return p.get();
  }
  GLuint vao = 0, vbo = 0, ibo = 0;
  Texture glyphs;
  Texture white;
  // Survives release(), so a later init() takes up the same record instead of adding another.
  int consumer = -1;  // this canvas's record in the glyph atlas
  std::vector<CanvasVertex> verts;
  std::map<int, Layer> layers;
  Layer* cur = nullptr;  // the layer of the last submit (map nodes are stable)
  int cur_key = 0;
  std::vector<TexturePtr> keep;  // pictures used this frame stay alive until drawn
  std::vector<uint32_t> all_idx;
  std::vector<Call> calls_buf;
  std::map<const CanvasProgram*, BuiltProgram> programs;
  std::vector<Shaded> shaded;
  std::vector<CanvasUniform> uniforms;
  Vec2 content{1280, 720};
  int vx = 0, vy = 0, vw = 1280, vh = 720, fb_h = 720;
  int calls = 0;
  // Saved by end() before it empties verts, so the figure can still be read after the frame.
  size_t last_verts = 0;
  // Set only when init() has fully succeeded; prepare() and end() do nothing without it.
  bool ok = false;
  bool round_quads = true;
  bool kind_programs = true;
};

GlCanvas::GlCanvas() : impl_(std::make_unique<Impl>()) {}

GlCanvas::~GlCanvas() { release(); }

void GlCanvas::release() {
  Impl& m = *impl_;
  // Without a context there is nothing to delete the names in, so they are just forgotten and the
  // deletes below are skipped.
  if (!gl::has_context()) {
    m.vao = m.vbo = m.ibo = 0;
  }
  if (m.vao) glDeleteVertexArrays(1, &m.vao);
  if (m.vbo) glDeleteBuffers(1, &m.vbo);
  if (m.ibo) glDeleteBuffers(1, &m.ibo);
  m.vao = m.vbo = m.ibo = 0;
  m.prog.release();
  for (auto& p : m.kind_progs) p.reset();
  // A later init() may run on another context, so every variant gets a new try.
  m.kind_failed = {};
  m.programs.clear();
  m.shaded.clear();
  m.glyphs.release();
  m.white.release();
  m.keep.clear();
  m.ok = false;
}

bool GlCanvas::ready() const { return impl_->ok; }

bool GlCanvas::init() {
  Impl& m = *impl_;
  if (m.ok) return true;
  if (!gl::has_context()) {
    log::line("GL", "no GL context for the canvas");
    return false;
  }
  if (!m.prog.build(vertex_source(), fragment_source())) return false;
  glGenVertexArrays(1, &m.vao);
  glGenBuffers(1, &m.vbo);
  glGenBuffers(1, &m.ibo);
  // The vertex array records the index buffer binding and the attribute layout below, so end()
  // needs to bind only this one object to get them back.
  glBindVertexArray(m.vao);
  glBindBuffer(GL_ARRAY_BUFFER, m.vbo);
  glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, m.ibo);
  const GLsizei stride = sizeof(CanvasVertex);
  glEnableVertexAttribArray(0);
  glVertexAttribPointer(0, 2, GL_FLOAT, GL_FALSE, stride, reinterpret_cast<void*>(offsetof(CanvasVertex, x)));
  glEnableVertexAttribArray(1);
  glVertexAttribPointer(1, 2, GL_FLOAT, GL_FALSE, stride, reinterpret_cast<void*>(offsetof(CanvasVertex, u)));
  glEnableVertexAttribArray(2);
  // Normalised: bytes 0 to 255 reach the shader as 0 to 1, in the r, g, b, a order of
  // CanvasVertex::rgba.
  glVertexAttribPointer(2, 4, GL_UNSIGNED_BYTE, GL_TRUE, stride, reinterpret_cast<void*>(offsetof(CanvasVertex, rgba)));
  glEnableVertexAttribArray(3);
  glVertexAttribPointer(3, 1, GL_FLOAT, GL_FALSE, stride, reinterpret_cast<void*>(offsetof(CanvasVertex, mode)));
  glBindVertexArray(0);
  const uint8_t white[4] = {255, 255, 255, 255};
  // Bound where a call has no usable picture; multiplying by white leaves the vertex colour as it
  // is.
  m.white.create(1, 1, TextureFormat::RGBA8, white, {false, false, false});
  if (!m.glyphs.create(GlyphAtlas::SIZE, GlyphAtlas::SIZE, TextureFormat::R8, GlyphAtlas::pixels())) return false;
  if (m.consumer < 0) m.consumer = GlyphAtlas::add_consumer();
  int y0, y1;
  GlyphAtlas::take_dirty(m.consumer, y0, y1);  // just uploaded whole
  m.ok = gl::check("canvas init");
  if (!m.ok) log::line("GL", "canvas init failed");
  return m.ok;
}

void GlCanvas::begin(Vec2 content, int vx, int vy, int vw, int vh, int fb_h) {
  Impl& m = *impl_;
  m.content = content;
  m.vx = vx;
  m.vy = vy;
  m.vw = vw;
  m.vh = vh;
  m.fb_h = fb_h;
  set_size(content);
  // For a viewport 2560 pixels wide over 1280 content units this is 2; an empty content width
  // falls back to 1 instead of dividing by zero.
  set_device_scale(content.x > 0 ? float(vw) / content.x : 1.0f);
  reset_state();
  m.verts.clear();
  // Empties the layers but keeps the map nodes, so cur stays valid and the vectors keep their
  // storage for the next frame.
  for (auto& [k, l] : m.layers) {
    l.idx.clear();
    l.batches.clear();
  }
  m.keep.clear();
  m.shaded.clear();
  m.uniforms.clear();
}

// Builds the program on first use and reports whether it can draw. False for a null program,
// before init() and after a failed build; submit_shaded() passes that on, and the rectangle is
// then painted in the fallback colour.
bool GlCanvas::prepare(const CanvasProgramPtr& p) {
  Impl& m = *impl_;
  if (!p || !m.ok) return false;
  BuiltProgram& b = m.programs[p.get()];
  // A new entry has an empty src and an entry of a freed program an expired one; both lock to
  // null, differ from p and are started afresh.
  if (b.src.lock() != p) b = BuiltProgram{p, nullptr, false};
  if (!b.prog && !b.failed) {
    b.prog = std::make_unique<ShaderProgram>();
    if (!b.prog->build(shaded_vertex_source(), shaded_fragment_source(*p))) {
      log::f("GL", "canvas program \"%s\" does not compile; its rectangles show a flat colour", p->name);
      b.prog.reset();
      b.failed = true;
    }
  }
  return !b.failed;
}

bool GlCanvas::submit_shaded(std::span<const CanvasVertex> v, std::span<const uint32_t> idx,
                             const CanvasProgramPtr& program, std::span<const CanvasUniform> uniforms,
                             const TexturePtr& tex) {
  Impl& m = *impl_;
  if (!prepare(program)) return false;
  const uint32_t base = uint32_t(m.verts.size());
  m.verts.insert(m.verts.end(), v.begin(), v.end());
  if (!m.cur || m.cur_key != layer()) {
    m.cur = &m.layers[layer()];
    m.cur_key = layer();
  }
  Layer& l = *m.cur;
  // The record copies the texture's shared pointer and notes where its uniforms will start, so it
  // must be pushed before they are appended.
  m.shaded.push_back({m.programs[program.get()].prog.get(), uint32_t(m.uniforms.size()), uint32_t(uniforms.size()),
                      tex});
  m.uniforms.insert(m.uniforms.end(), uniforms.begin(), uniforms.end());
  // A shaded rectangle gets a batch to itself, with its count already final; submit() sees shaded
  // >= 0 and opens a new batch after it.
  l.batches.push_back({tex.get(), clip_rect(), uint32_t(l.idx.size()), uint32_t(idx.size()), int(m.shaded.size()) - 1});
  for (uint32_t i : idx) l.idx.push_back(base + i);
  return true;
}

void GlCanvas::submit(std::span<const CanvasVertex> v, std::span<const uint32_t> idx, const Texture* tex,
                      const TexturePtr* owner) {
  Impl& m = *impl_;
  uint32_t base = uint32_t(m.verts.size());
  m.verts.insert(m.verts.end(), v.begin(), v.end());
  // Looks the layer up in the map only when it differs from the last one used.
  if (!m.cur || m.cur_key != layer()) {
    m.cur = &m.layers[layer()];
    m.cur_key = layer();
  }
  Layer& l = *m.cur;
  Rect clip = clip_rect();
  // With an unchanged clip, picture A, glyphs, then A again stay one batch, because the glyphs
  // leave the batch's texture in place. Going from A to picture B opens a second.
  if (l.batches.empty() || l.batches.back().shaded >= 0 || l.batches.back().tex != tex ||
      !(l.batches.back().clip == clip)) {
    // Untextured geometry can join any batch: flat colour and glyphs ignore
    // the picture unit.
    const bool plain_last = !l.batches.empty() && l.batches.back().shaded < 0;
    if (!tex && plain_last && l.batches.back().clip == clip) {
      // joins the current batch
    } else {
      if (tex && plain_last && l.batches.back().tex == nullptr && l.batches.back().clip == clip) {
        // A batch of flat geometry so far takes the picture on.
        l.batches.back().tex = tex;
      } else {
        l.batches.push_back({tex, clip, uint32_t(l.idx.size()), 0});
      }
      // Reached only when the batch's texture was just set, so a picture reused within a batch is
      // not stored again. The check against the last entry drops direct repeats only; other
      // duplicates are harmless extra references.
      if (owner && *owner && (m.keep.empty() || m.keep.back() != *owner)) m.keep.push_back(*owner);
    }
  }
  for (uint32_t i : idx) l.idx.push_back(base + i);
  l.batches.back().count += uint32_t(idx.size());
}

void GlCanvas::end() {
  Impl& m = *impl_;
  m.calls = 0;
  m.last_verts = m.verts.size();
  if (!m.ok || m.verts.empty()) return;

  // New glyphs go up as a band of rows (an emptied atlas: all of it).
  {
    // Must come before the draws, since this frame's glyph quads may sample rows that are not on
    // the GPU yet. The atlas has one byte per pixel, so row y0 starts at y0 * SIZE.
    int y0, y1;
    GlyphAtlas::take_dirty(m.consumer, y0, y1);
    if (y1 > y0)
      m.glyphs.update(0, y0, GlyphAtlas::SIZE, y1 - y0, GlyphAtlas::pixels() + size_t(y0) * GlyphAtlas::SIZE);
  }

  m.all_idx.clear();
  auto& calls = m.calls_buf;
  calls.clear();
  // A large run of one kind in content units: a full-screen veil or a
  // panel, too many pixels to pay for the other kinds' branches.
  const float big_area = kBigRun * m.content.x * m.content.y / std::max(1.0f, float(m.vw) * float(m.vh));
  // The map iterates in rising key order, which is what puts higher layers on top. off shifts each
  // layer's ranges: after a layer of 300 indices, a batch starting at 12 starts at 312.
  for (auto& [k, l] : m.layers) {
    uint32_t off = uint32_t(m.all_idx.size());
    m.all_idx.insert(m.all_idx.end(), l.idx.begin(), l.idx.end());
    for (const Batch& b : l.batches) {
      if (!b.count) continue;
      // A shaded rectangle has its own program, so its kinds are never looked at; with kind
      // programs off, whole batches go to the full program.
      if (b.shaded >= 0 || !m.kind_programs) {
        calls.push_back({b.tex, b.clip, off + b.first, b.count, b.shaded, kCanvasAllKinds});
        continue;
      }
      split_by_kinds(calls, m.verts, l, b, off, big_area);
    }
  }

  glViewport(m.vx, m.vy, m.vw, m.vh);
  glDisable(GL_DEPTH_TEST);
  glDisable(GL_CULL_FACE);
  glEnable(GL_BLEND);
  // Colours are straight alpha, so the source is weighted by its alpha. Alpha itself uses GL_ONE,
  // or it would be squared: 0.5 over an empty target must leave 0.5, not 0.25.
  glBlendFuncSeparate(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
  glActiveTexture(GL_TEXTURE1);
  glBindTexture(GL_TEXTURE_2D, m.glyphs.id());
  glBindVertexArray(m.vao);
  glBindBuffer(GL_ARRAY_BUFFER, m.vbo);
  glBufferData(GL_ARRAY_BUFFER, GLsizeiptr(m.verts.size() * sizeof(CanvasVertex)), m.verts.data(), GL_STREAM_DRAW);
  glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, m.ibo);
  glBufferData(GL_ELEMENT_ARRAY_BUFFER, GLsizeiptr(m.all_idx.size() * sizeof(uint32_t)), m.all_idx.data(),
               GL_STREAM_DRAW);
  float sx = float(m.vw) / m.content.x, sy = float(m.vh) / m.content.y;
  const Texture* bound = nullptr;
  bool scissor = false;
  // Unit 1 keeps the glyphs for the whole frame; unit 0 stays active so that the binds in the loop
  // change only the picture.
  glActiveTexture(GL_TEXTURE0);
  glBindTexture(GL_TEXTURE_2D, m.white.id());
  const ShaderProgram* in_use = nullptr;
  for (const Call& c : calls) {
    // A picture without GPU storage is replaced by white, so its rectangle shows the plain tint.
    const Texture* t = c.tex && c.tex->on_gpu() ? c.tex : &m.white;
    const ShaderProgram* want = c.shaded >= 0 ? m.shaded[size_t(c.shaded)].prog : m.for_kinds(c.kinds);
    if (want != in_use) {
      want->use();
      in_use = want;
      // Uniforms belong to a program, so each switch sets them again. The negative y scale turns
      // content's y down into GL's y up.
      want->set("u_scale", 2.0f / m.content.x, -2.0f / m.content.y);
      want->set("u_offset", -1.0f, 1.0f);
      want->set("u_tex", 0);
      if (c.shaded >= 0)
        want->set("u_size", m.content.x, m.content.y);
      else
        want->set("u_glyphs", 1);
    }
    if (c.shaded >= 0) {
      const Shaded& sh = m.shaded[size_t(c.shaded)];
      // Done for every call, outside the program switch above, because neighbouring rectangles can
      // share a program and differ in their values.
      for (uint32_t i = 0; i < sh.uniform_count; ++i) {
        const CanvasUniform& u = m.uniforms[sh.uniform_first + i];
        const int loc = sh.prog->uniform(u.name);
        // The program has no active uniform of that name: not declared, or dropped by the compiler
        // as unused.
        if (loc < 0) continue;
        switch (u.n) {
          case 1: glUniform1f(loc, u.v[0]); break;
          case 2: glUniform2f(loc, u.v[0], u.v[1]); break;
          case 3: glUniform3f(loc, u.v[0], u.v[1], u.v[2]); break;
          default: glUniform4f(loc, u.v[0], u.v[1], u.v[2], u.v[3]); break;
        }
      }
    }
    if (t != bound) {
      glBindTexture(GL_TEXTURE_2D, t->id());
      bound = t;
    }
    if (c.clip.w > 0 || c.clip.h > 0) {
      if (!scissor) glEnable(GL_SCISSOR_TEST);
      scissor = true;
      // Edges round outwards, so a clip ending inside a pixel keeps that pixel.
      int x0 = m.vx + int(std::floor(c.clip.x * sx));
      int x1 = m.vx + int(std::ceil(c.clip.right() * sx));
      int top = int(std::floor(c.clip.y * sy)), bot = int(std::ceil(c.clip.bottom() * sy));
      // Scissor boxes count from the bottom. At scale 1 with vh = 720, a clip from y = 100 to 150
      // gives a lower edge of 720 - 150 = 570 and a height of 50. Negative sizes are a GL error,
      // hence the max().
      glScissor(x0, m.vy + (m.vh - bot), std::max(0, x1 - x0), std::max(0, bot - top));
    } else if (scissor) {
      glDisable(GL_SCISSOR_TEST);
      scissor = false;
    }
    // With an index buffer bound, the pointer argument is a byte offset into it, so first is
    // multiplied by the index size.
    glDrawElements(GL_TRIANGLES, GLsizei(c.count), GL_UNSIGNED_INT,
                   reinterpret_cast<void*>(uintptr_t(c.first) * sizeof(uint32_t)));
    ++m.calls;
  }
  if (scissor) glDisable(GL_SCISSOR_TEST);
  if (in_use != &m.prog) m.prog.use();
  glBindVertexArray(0);
  // Emptied here as well as in begin(), so the picture references are let go as soon as the frame
  // is drawn and a second end() draws nothing.
  m.verts.clear();
  for (auto& [k, l] : m.layers) {
    l.idx.clear();
    l.batches.clear();
  }
  m.keep.clear();
  m.shaded.clear();
  m.uniforms.clear();
  // A full atlas is emptied between frames; its glyphs come back next frame.
  if (GlyphAtlas::full()) GlyphAtlas::reset();
  gl::check("canvas end");
}

// Off makes the base class build circles and round boxes from triangles instead of one quad each.
void GlCanvas::set_round_quads(bool on) { impl_->round_quads = on; }
void GlCanvas::set_kind_programs(bool on) { impl_->kind_programs = on; }
bool GlCanvas::round_quads() const { return impl_->round_quads; }

// Both figures describe the last end(), not the frame being collected.
int GlCanvas::draw_calls() const { return impl_->calls; }
size_t GlCanvas::vertex_count() const { return impl_->last_verts; }

}  // namespace qv
