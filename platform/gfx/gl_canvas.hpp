#pragma once
// The GL canvas: collects the frame's triangles per layer and draws them in
// a few draw calls (one per change of picture or clip, and one for each
// large run of fewer kinds, such as a veil over the screen) with a shader
// that handles flat colour, pictures, glyphs from the shared glyph atlas and
// cut shapes, built per set of kinds a call holds.
#include <memory>
#include <string>

#include "platform/gfx/canvas.hpp"

namespace qv {

class GlCanvas : public Canvas {
 public:
  GlCanvas();
  ~GlCanvas() override;

  // Needs a current GL context; false (and a "GL" log line) without one.
  bool init();
  bool ready() const;
  // Frees the GL objects (the context must be current); init() can follow.
  void release();

  // Starts a frame of `content` size drawn into the viewport (vx, vy, vw, vh)
  // of the bound framebuffer, whose height is fb_h (GL's y from the bottom).
  void begin(Vec2 content, int vx, int vy, int vw, int vh, int fb_h);
  // Draws everything collected since begin(). It leaves blending on, depth
  // test, culling and scissor off, its program bound and vertex array 0:
  // other GL code sets the state it needs.
  void end();

  // Circles and rings as one shader-cut quad each (the default); off, they
  // go as fans of triangles like every other shape (for comparisons).
  void set_round_quads(bool on);
  // Every call by the program of every kind, unsplit (for comparisons).
  void set_kind_programs(bool on);

  int draw_calls() const;      // in the last end()
  size_t vertex_count() const; // in the last end()

  // The kinds of vertex a call may hold: flat colour is always there.
  static constexpr unsigned kCanvasImages = 1, kCanvasGlyphs = 2, kCanvasShapes = 4, kCanvasAllKinds = 7;
  static const char* vertex_source();
  static const char* fragment_source();  // every kind
  // The program of a call holding only `kinds` (and flat colour): the same
  // pixels for those, without the others' work.
  static std::string fragment_source(unsigned kinds);
  // The kinds a vertex's mode stands for.
  static unsigned kind_of(float mode) {
    return mode < 0.5f ? 0u : mode < 1.5f ? kCanvasImages : mode < 2.5f ? kCanvasGlyphs : kCanvasShapes;
  }
  // The texts a shaded rectangle's program is built from: the vertex stage,
  // and what wraps a program's body into a fragment stage.
  static const char* shaded_vertex_source();
  static std::string shaded_fragment_source(const CanvasProgram& p);
  // Builds the program now (it is built on first use otherwise); false, with
  // a "GL" line, when it does not compile.
  bool prepare(const CanvasProgramPtr& p);

 protected:
  void submit(std::span<const CanvasVertex> v, std::span<const uint32_t> idx, const Texture* tex,
              const TexturePtr* owner) override;
  bool round_quads() const override;
  bool submit_shaded(std::span<const CanvasVertex> v, std::span<const uint32_t> idx, const CanvasProgramPtr& program,
                     std::span<const CanvasUniform> uniforms, const TexturePtr& tex) override;

 private:
  struct Impl;
  std::unique_ptr<Impl> impl_;
};

}  // namespace qv
