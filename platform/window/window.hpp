#pragma once
// The game window: an SDL2 window with an OpenGL 3.3 core context, content
// scaling to a content space (letterboxed at its own proportions, or grown
// along one side to fill the window), a frame-rate cap, the frame's 2D
// canvas, input and screenshots.
#include <filesystem>
#include <functional>
#include <memory>
#include <string>

#include "platform/geom/types.hpp"
#include "platform/gfx/gl_canvas.hpp"
#include "platform/image/image.hpp"
#include "platform/input/input.hpp"

namespace qv {

struct WindowConfig {
  std::string title = "Qorvane";
  int width = 1280;
  int height = 720;
  bool hidden = false;
  bool resizable = true;
  bool vsync = true;
  bool high_dpi = true;
  // Content space: fixed (`content`), or chosen from the window's shape.
  bool auto_content = true;
  Vec2 content = {1280.0f, 720.0f};
  int fps_cap = 60;  // 0: no cap
  // An OpenGL ES 3.0 context instead (what phones and WebGL2 give); it shares
  // nothing with desktop contexts.
  bool gles = false;
  // Multisampled default framebuffer (0: none); dropped with a log line when
  // the driver can't give it.
  int msaa = 0;
};

// The content space for a window shape: 1280×720, or 1280×960 when narrower
// than 4:3, or 1728×720 when wider than 2.4:1.
Vec2 content_size_for(int width, int height);

class Window {
 public:
  Window();
  ~Window();
  Window(const Window&) = delete;
  Window& operator=(const Window&) = delete;

  // Opens the window and its GL context; false with a "WINDOW" log line (and
  // error()) when the video driver or the context fails. Without a display
  // and without SDL_VIDEODRIVER set, it falls back to SDL's "offscreen"
  // driver (EGL, no X server).
  bool open(const WindowConfig& cfg = {});
  void close();
  bool is_open() const;
  const std::string& error() const { return error_; }
  static Window* current();

  // Moves the platform's events into `input` (content-space positions) and
  // starts its frame. False once the window was asked to close.
  bool poll(Input& input);

  // Starts drawing a frame: clears the bars and the content, sets the canvas
  // up for the content space.
  void begin_frame(Color clear = Color::black());
  // The loop: poll, frame(dt) between begin_frame and end_frame, until the
  // window closes or frame returns false.
  void run(Input& input, const std::function<bool(double dt)>& frame, Color clear = Color::black());
  GlCanvas& canvas();
  // Draws the canvas, swaps, waits for the frame-rate cap. Returns the frame
  // time in seconds (real time between two end_frame calls).
  double end_frame();
  // The drawing context is gone (a browser dropped the page's WebGL context);
  // frames are neither drawn nor shown until it is back.
  bool context_lost() const;

  // The frame drawn so far (canvas flushed), content area only, RGBA.
  Image screenshot();
  bool save_screenshot(const std::filesystem::path& path);

  // How the content space meets the window: Keep letterboxes it at its own
  // proportions; Expand grows it along one side so that it fills the window
  // (the base size stays the smallest it gets).
  enum class Aspect { Keep, Expand };
  void set_aspect(Aspect a);
  Aspect aspect() const;

  // The content space the screens lay out to (grown from the base in Expand).
  Vec2 content_size() const;
  // The base as set (or chosen automatically).
  Vec2 base_content() const;
  void set_content_size(Vec2 size);   // turns automatic choice off
  void set_auto_content(bool on);
  // The content area inside the drawable, in device pixels (x, y from top).
  Rect viewport() const;
  // Binds the window's framebuffer with the GL viewport on the content area
  // (for 3D drawn under the frame's canvas, which draws at end_frame).
  void bind_viewport() const;
  Vec2 to_content(Vec2 window_point) const;
  int drawable_width() const;
  int drawable_height() const;
  void set_fps_cap(int fps);
  void set_title(const std::string& t);
  void set_size(int w, int h);
  double last_frame_time() const;

  // Turns the platform's text input (IME, on-screen keyboard) on or off.
  void text_input(bool on);

  // Makes this window's GL context current (after another window's was).
  void make_current();
  // A second canvas on this context for drawing into render targets while a
  // frame is under way (off-screen views).
  GlCanvas* offscreen_canvas();

 private:
  void layout();
  struct Impl;
  std::unique_ptr<Impl> impl_;
  std::string error_;
};

// A GL context for drawing off screen: the open window's, or a hidden one made
// on first use, made current. Null (with a log line) when none can be had.
// Contexts made later share textures with it.
Window* gl_window();
inline bool ensure_gl_context() { return gl_window() != nullptr; }

}  // namespace qv
