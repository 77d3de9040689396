/*
 * Opens an SDL window with its GL context and turns each pass of the main loop into input, a drawn
 * frame and a paced swap. layout() is the centre: it measures the drawable, picks the content size
 * and places the viewport that drawing, pointer mapping and screenshots share, so it runs again at
 * begin_frame() and after the setters that feed it. A frame goes poll(), begin_frame(), drawing on
 * the canvas, end_frame(); run() keeps that order. g_current remembers the window opened last, and
 * gl_window() falls back to a hidden window when that one is gone.
 */
#include "platform/window/window.hpp"

#include <SDL2/SDL.h>

#include <chrono>
#include <cstdlib>
#include <thread>

#if defined(__EMSCRIPTEN__)
#include <emscripten/html5.h>
#endif

#include "core/log.hpp"
#include "platform/gfx/gl.hpp"
#include "platform/gfx/render_target.hpp"

namespace qv {

// The limits themselves get 1280×720: 1024×768 is exactly 4:3 and so not narrower, while 1280×1024
// (1.25) gets 1280×960. 3440×1440 is about 2.39, still under 2.4, and keeps 1280×720. An empty
// size gives the standard space too.
Vec2 content_size_for(int width, int height) {
  if (width <= 0 || height <= 0) return {1280.0f, 720.0f};
  double aspect = double(width) / double(height);
  if (aspect < 4.0 / 3.0) return {1280.0f, 960.0f};
  if (aspect > 2.4) return {1728.0f, 720.0f};
  return {1280.0f, 720.0f};
}

namespace {
// The window opened last; not an owner. close() clears it only for the window it points at, and an
// earlier window isn't put back.
Window* g_current = nullptr;
using Clock = std::chrono::steady_clock;
}  // namespace

// Lives as long as the Window object, across close() and a new open(), so the aspect setting
// carries over to the next opening.
struct Window::Impl {
  SDL_Window* win = nullptr;
  SDL_GLContext ctx = nullptr;
  WindowConfig cfg;
  GlCanvas canvas;
  std::unique_ptr<GlCanvas> offscreen;
  Vec2 base{1280, 720};     // as set
  Vec2 content{1280, 720};  // as laid out (grown from base in Expand)
  Window::Aspect aspect = Window::Aspect::Keep;
  int dw = 0, dh = 0;   // drawable, device pixels
  int ww = 0, wh = 0;   // window, screen coordinates
  Rect vp;              // content area in device pixels, y from top
  Clock::time_point last = Clock::now();
  double frame_dt = 0;
  // Pairs one SDL_QuitSubSystem with one successful SDL_InitSubSystem, since SDL counts them.
  bool video_inited = false;
  bool swap_ok = true;  // false from a failed swap until one succeeds
};

Window::Window() : impl_(std::make_unique<Impl>()) {}
Window::~Window() { close(); }

Window* Window::current() { return g_current; }
bool Window::is_open() const { return impl_->win != nullptr; }

bool Window::open(const WindowConfig& cfg) {
  close();
  Impl& m = *impl_;
  m.cfg = cfg;
  // Takes the SDL error text before close(), whose own SDL calls could replace it, then undoes
  // however much was already set up.
  auto fail = [&](const std::string& what) {
    error_ = what + ": " + SDL_GetError();
    log::f("WINDOW", "%s", error_);
    close();
    return false;
  };
#if !defined(__EMSCRIPTEN__)
  // Mesa's drivers can run the GL calls on a thread of their own; the software
  // rasteriser otherwise shades every vertex on ours. Read when the display
  // comes up; a value the player set stays.
  setenv("mesa_glthread", "true", 0);
#endif
  if (SDL_InitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS) != 0) {
    const char* env = std::getenv("SDL_VIDEODRIVER");
    if (env && *env) return fail("video init failed");
    // No display: headless tools and tests draw through EGL off screen.
    log::f("WINDOW", "no display (%s); trying the offscreen video driver", SDL_GetError());
    SDL_SetHint(SDL_HINT_VIDEODRIVER, "offscreen");
    if (SDL_InitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS) != 0) return fail("video init failed");
  }
  m.video_inited = true;
  // Attributes must be set before the window is made, because SDL chooses its pixel format from
  // them. The reset drops what an earlier open() left, such as the sharing flag.
  SDL_GL_ResetAttributes();
  SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK,
                      cfg.gles ? SDL_GL_CONTEXT_PROFILE_ES : SDL_GL_CONTEXT_PROFILE_CORE);
  SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 3);
  SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, cfg.gles ? 0 : 3);
  SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);
  SDL_GL_SetAttribute(SDL_GL_DEPTH_SIZE, 24);
  SDL_GL_SetAttribute(SDL_GL_STENCIL_SIZE, 8);
  Uint32 flags = SDL_WINDOW_OPENGL;
  if (cfg.hidden) flags |= SDL_WINDOW_HIDDEN;
  if (cfg.resizable) flags |= SDL_WINDOW_RESIZABLE;
  if (cfg.high_dpi) flags |= SDL_WINDOW_ALLOW_HIGHDPI;
  // Reads msaa from m.cfg, not cfg, so the second call below sees the lowered count.
  auto create = [&] {
    SDL_GL_SetAttribute(SDL_GL_MULTISAMPLEBUFFERS, m.cfg.msaa > 0 ? 1 : 0);
    SDL_GL_SetAttribute(SDL_GL_MULTISAMPLESAMPLES, std::max(m.cfg.msaa, 0));
    m.win = SDL_CreateWindow(cfg.title.c_str(), SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, cfg.width,
                             cfg.height, flags);
    return m.win != nullptr;
  };
  if (!create() && m.cfg.msaa > 0) {
    log::f("WINDOW", "no %dx multisampling here (%s); going on without", m.cfg.msaa, SDL_GetError());
    m.cfg.msaa = 0;
    create();
  }
  if (!m.win) return fail("cannot create window");
  // Share textures and buffers with a context made earlier (the hidden one).
  SDL_GL_SetAttribute(SDL_GL_SHARE_WITH_CURRENT_CONTEXT, !cfg.gles && SDL_GL_GetCurrentContext() ? 1 : 0);
  m.ctx = SDL_GL_CreateContext(m.win);
  if (!m.ctx) return fail(cfg.gles ? "cannot create an OpenGL ES 3.0 context" : "cannot create an OpenGL 3.3 core context");
  SDL_GL_MakeCurrent(m.win, m.ctx);
  gl::set_has_context(true);
  SDL_GL_SetSwapInterval(cfg.vsync ? 1 : 0);
  g_current = this;
  log::f("WINDOW", "%s on %s (%s)", reinterpret_cast<const char*>(glGetString(GL_VERSION)),
         reinterpret_cast<const char*>(glGetString(GL_RENDERER)), SDL_GetCurrentVideoDriver());
  // A first guess from the requested size; with auto_content on, layout() chooses again from the
  // real drawable.
  m.base = m.content = cfg.auto_content ? content_size_for(cfg.width, cfg.height) : cfg.content;
  layout();
  if (!m.canvas.init()) return fail("canvas shaders failed");
  m.last = Clock::now();
  return true;
}

// Goes in the reverse order of open(): the canvases need their context current to free GL objects,
// the context goes before its window, and video shuts down last. Each step checks and clears its
// own handle, so a half-finished open() or a second close() is handled too.
void Window::close() {
  Impl& m = *impl_;
  if (g_current == this) g_current = nullptr;
  if (m.ctx) {
    SDL_GL_MakeCurrent(m.win, m.ctx);
    m.offscreen.reset();
    m.canvas.release();
    SDL_GL_DeleteContext(m.ctx);
    gl::set_has_context(SDL_GL_GetCurrentContext() != nullptr);
    m.ctx = nullptr;
  }
  if (m.win) {
    SDL_DestroyWindow(m.win);
    m.win = nullptr;
  }
  if (m.video_inited) {
    SDL_QuitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS);
    m.video_inited = false;
  }
}

// Does nothing without a window, leaving the last measurements in place. With Keep, a 1000×1000
// drawable under auto_content gets 1280×960 content, a scale of 0.78125 and a 1000×750 viewport at
// y = 125. With Expand and a 1280×720 base, 1920×1200 gives k = 1.5, so the content grows to
// 1280×800 and fills the window.
void Window::layout() {
  Impl& m = *impl_;
  if (!m.win) return;
  SDL_GL_GetDrawableSize(m.win, &m.dw, &m.dh);
  SDL_GetWindowSize(m.win, &m.ww, &m.wh);
  if (m.cfg.auto_content) m.base = content_size_for(m.dw, m.dh);
  // Starting over from base keeps Expand from growing on top of an earlier growth.
  m.content = m.base;
  if (m.aspect == Aspect::Expand && m.dw > 0 && m.dh > 0 && m.base.x > 0 && m.base.y > 0) {
    // The side with room to spare grows until the content's shape is the window's.
    const float k = std::min(float(m.dw) / m.base.x, float(m.dh) / m.base.y);
    m.content = {std::max(m.base.x, std::round(float(m.dw) / k)), std::max(m.base.y, std::round(float(m.dh) / k))};
  }
  // Letterbox: the largest content-shaped area centred in the drawable.
  float s = std::min(float(m.dw) / m.content.x, float(m.dh) / m.content.y);
  float w = m.content.x * s, h = m.content.y * s;
  m.vp = {std::floor((float(m.dw) - w) * 0.5f), std::floor((float(m.dh) - h) * 0.5f), std::round(w), std::round(h)};
}

Vec2 Window::content_size() const { return impl_->content; }
Vec2 Window::base_content() const { return impl_->base; }
void Window::set_content_size(Vec2 size) {
  // Otherwise layout() would replace the size with its own choice.
  impl_->cfg.auto_content = false;
  impl_->base = impl_->content = size;
  layout();
}
void Window::set_aspect(Aspect a) {
  impl_->aspect = a;
  layout();
}
Window::Aspect Window::aspect() const { return impl_->aspect; }
void Window::set_auto_content(bool on) {
  // Turning it off keeps the base chosen last.
  impl_->cfg.auto_content = on;
  layout();
}
Rect Window::viewport() const { return impl_->vp; }
void Window::bind_viewport() const {
  const Impl& m = *impl_;
  glBindFramebuffer(GL_FRAMEBUFFER, 0);
  // GL counts y from the bottom while vp.y counts from the top, so the lower edge is the drawable
  // height less vp's bottom.
  glViewport(int(m.vp.x), m.dh - int(m.vp.y + m.vp.h), int(m.vp.w), int(m.vp.h));
}
int Window::drawable_width() const { return impl_->dw; }
int Window::drawable_height() const { return impl_->dh; }
void Window::set_fps_cap(int fps) { impl_->cfg.fps_cap = fps; }
double Window::last_frame_time() const { return impl_->frame_dt; }
void Window::set_title(const std::string& t) {
  if (impl_->win) SDL_SetWindowTitle(impl_->win, t.c_str());
}
void Window::set_size(int w, int h) {
  if (!impl_->win) return;
  SDL_SetWindowSize(impl_->win, w, h);
  layout();
}

// On a display with two device pixels per window unit, x = 100 becomes 200 before the bar's width
// is taken off. Points over the bars land outside the content's range, and the max keeps an empty
// viewport from dividing by zero.
Vec2 Window::to_content(Vec2 p) const {
  const Impl& m = *impl_;
  // Window coordinates to device pixels (high-DPI), then into the content area.
  float kx = m.ww > 0 ? float(m.dw) / float(m.ww) : 1.0f;
  float ky = m.wh > 0 ? float(m.dh) / float(m.wh) : 1.0f;
  float dx = p.x * kx - m.vp.x, dy = p.y * ky - m.vp.y;
  return {dx * m.content.x / std::max(m.vp.w, 1.0f), dy * m.content.y / std::max(m.vp.h, 1.0f)};
}

void Window::make_current() {
  if (impl_->win && impl_->ctx && SDL_GL_MakeCurrent(impl_->win, impl_->ctx) == 0) gl::set_has_context(true);
}

GlCanvas* Window::offscreen_canvas() {
  Impl& m = *impl_;
  if (!m.ctx) return nullptr;
  // Made on first use and kept until close(); a failed init is thrown away, so the next call tries
  // again. This window's context must be current here, since init builds shaders on it.
  if (!m.offscreen) {
    m.offscreen = std::make_unique<GlCanvas>();
    if (!m.offscreen->init()) {
      m.offscreen.reset();
      return nullptr;
    }
  }
  return m.offscreen.get();
}

void Window::text_input(bool on) {
  if (on) SDL_StartTextInput();
  else SDL_StopTextInput();
}

// Drains the whole SDL queue, even after a quit, and calls input.begin_frame() only once the
// waiting events have been pushed.
bool Window::poll(Input& input) {
  Impl& m = *impl_;
  bool alive = m.win != nullptr;
  SDL_Event ev;
  while (SDL_PollEvent(&ev)) {
    InputEvent e;
    using K = InputEvent::Kind;
    switch (ev.type) {
      case SDL_QUIT:
        e.kind = K::Quit;
        input.push(e);
        alive = false;
        break;
      case SDL_WINDOWEVENT:
        if (ev.window.event == SDL_WINDOWEVENT_SIZE_CHANGED || ev.window.event == SDL_WINDOWEVENT_RESIZED) {
          // Laid out first, so the positions of later events in this queue use the new viewport.
          layout();
          e.kind = K::Resized;
          input.push(e);
        } else if (ev.window.event == SDL_WINDOWEVENT_FOCUS_LOST) {
          e.kind = K::FocusLost;
          input.push(e);
        } else if (ev.window.event == SDL_WINDOWEVENT_FOCUS_GAINED) {
          e.kind = K::FocusGained;
          input.push(e);
        } else if (ev.window.event == SDL_WINDOWEVENT_CLOSE) {
          e.kind = K::Quit;
          input.push(e);
          alive = false;
        }
        break;
      case SDL_FINGERDOWN:
      case SDL_FINGERMOTION:
      case SDL_FINGERUP: {
        e.kind = ev.type == SDL_FINGERDOWN ? K::TouchDown : ev.type == SDL_FINGERUP ? K::TouchUp : K::TouchMove;
        e.id = int64_t(ev.tfinger.fingerId);
        // Finger positions are fractions of the window.
        e.pos = to_content({ev.tfinger.x * float(m.ww), ev.tfinger.y * float(m.wh)});
        // Movement stays in window units; only pos is mapped to content space.
        e.delta = {ev.tfinger.dx * float(m.ww), ev.tfinger.dy * float(m.wh)};
        input.push(e);
        break;
      }
      case SDL_MOUSEBUTTONDOWN:
      case SDL_MOUSEBUTTONUP:
        if (ev.button.which == SDL_TOUCH_MOUSEID) break;  // already seen as a finger
        e.kind = ev.type == SDL_MOUSEBUTTONDOWN ? K::MouseDown : K::MouseUp;
        e.id = ev.button.button;
        e.pos = to_content({float(ev.button.x), float(ev.button.y)});
        input.push(e);
        break;
      case SDL_MOUSEMOTION:
        if (ev.motion.which == SDL_TOUCH_MOUSEID) break;
        e.kind = K::MouseMove;
        e.pos = to_content({float(ev.motion.x), float(ev.motion.y)});
        e.delta = {float(ev.motion.xrel), float(ev.motion.yrel)};
        input.push(e);
        break;
      case SDL_MOUSEWHEEL:
        e.kind = K::Wheel;
        e.delta = {float(ev.wheel.x), float(ev.wheel.y)};
        e.pos = input.mouse();
        input.push(e);
        break;
      case SDL_KEYDOWN:
      case SDL_KEYUP:
        e.kind = ev.type == SDL_KEYDOWN ? K::KeyDown : K::KeyUp;
        e.key = int(ev.key.keysym.sym);
        e.scan = int(ev.key.keysym.scancode);
        e.repeat = ev.key.repeat != 0;
        input.push(e);
        break;
      case SDL_TEXTINPUT:
        e.kind = K::Text;
        e.text = ev.text.text;
        input.push(e);
        break;
      default: break;
    }
  }
  input.begin_frame();
  // The platform's text input (IME, on-screen keyboard) follows the field.
  if (input.text_active() != bool(SDL_IsTextInputActive())) text_input(input.text_active());
  // SDL tells whether the on-screen keyboard shows, not its height; desktop
  // has none, so 0 there.
  if (!SDL_HasScreenKeyboardSupport()) input.set_keyboard_height(0);
  return alive && !input.quit_requested();
}

bool Window::context_lost() const {
#if defined(__EMSCRIPTEN__)
  if (!impl_->ctx) return false;
  const EMSCRIPTEN_WEBGL_CONTEXT_HANDLE h = emscripten_webgl_get_current_context();
  return h == 0 || emscripten_is_webgl_context_lost(h);
#else
  return false;
#endif
}

void Window::begin_frame(Color clear) {
  Impl& m = *impl_;
  if (!m.win || context_lost()) return;
  layout();
  glBindFramebuffer(GL_FRAMEBUFFER, 0);
  glDisable(GL_SCISSOR_TEST);
  glViewport(0, 0, m.dw, m.dh);
  // The whole drawable goes black first, which paints the bars; the scissored clear then colours
  // only the content area. With clear.a at 0 the content stays black too.
  glClearColor(0, 0, 0, 1);
  glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT | GL_STENCIL_BUFFER_BIT);
  int gl_y = m.dh - int(m.vp.y + m.vp.h);
  if (clear.a > 0) {
    glEnable(GL_SCISSOR_TEST);
    glScissor(int(m.vp.x), gl_y, int(m.vp.w), int(m.vp.h));
    glClearColor(clear.r, clear.g, clear.b, clear.a);
    glClear(GL_COLOR_BUFFER_BIT);
    glDisable(GL_SCISSOR_TEST);
  }
  m.canvas.begin(m.content, int(m.vp.x), gl_y, int(m.vp.w), int(m.vp.h), m.dh);
}

GlCanvas& Window::canvas() { return impl_->canvas; }

void Window::run(Input& input, const std::function<bool(double dt)>& frame, Color clear) {
  // No frame has been measured yet, so the first one gets a nominal sixtieth of a second.
  double dt = 1.0 / 60.0;
  while (is_open() && poll(input)) {
    begin_frame(clear);
    bool go_on = frame(dt);
    // Runs even when frame() returned false, so the last picture is still shown.
    dt = end_frame();
    if (!go_on) break;
  }
}

// Without a window it returns 0 at once. With a lost context it skips the drawing and the swap but
// still measures the frame, so the loop keeps getting times.
double Window::end_frame() {
  Impl& m = *impl_;
  if (!m.win) return 0;
  if (!context_lost()) {
    m.canvas.end();
    // SDL2's swap returns nothing; a failure is left in its error string.
    SDL_ClearError();
    SDL_GL_SwapWindow(m.win);
    const char* err = SDL_GetError();
    const bool ok = !err || !*err;
    // One line when frames stop reaching the screen and one when they come
    // back, not one a frame.
    if (!ok && m.swap_ok) log::f("WINDOW", "the frame did not reach the screen (%s); going on", err);
    if (ok && !m.swap_ok) log::line("WINDOW", "frames reach the screen again");
    m.swap_ok = ok;
  }
#if defined(__EMSCRIPTEN__)  // the browser paces frames; nothing may block one
  const bool pace = false;
#else
  const bool pace = m.cfg.fps_cap > 0;
#endif
  if (pace) {
    // At a cap of 50 the budget is 20 ms: a frame that took 12 ms sleeps 8, and one that took 25
    // doesn't sleep. Time blocked in the swap counts as spent, so vsync and the cap don't add up.
    auto budget = std::chrono::duration<double>(1.0 / m.cfg.fps_cap);
    auto spent = Clock::now() - m.last;
    if (spent < budget) std::this_thread::sleep_for(budget - spent);
  }
  auto now = Clock::now();
  m.frame_dt = std::chrono::duration<double>(now - m.last).count();
  m.last = now;
  return m.frame_dt;
}

Image Window::screenshot() {
  Impl& m = *impl_;
  if (!m.win) return {};
  m.canvas.end();  // what was drawn so far reaches the back buffer
  glBindFramebuffer(GL_FRAMEBUFFER, 0);
  int gl_y = m.dh - int(m.vp.y + m.vp.h);
  return read_framebuffer(int(m.vp.x), gl_y, int(m.vp.w), int(m.vp.h), true);
}

bool Window::save_screenshot(const std::filesystem::path& path) { return write_png(path, screenshot()); }

namespace {
std::unique_ptr<Window>& hidden_window() {
  static std::unique_ptr<Window> w;
  return w;
}
}  // namespace

// Once the hidden window has opened it is itself current(), so later calls return at the first
// test. If another window then opens and closes, current() is null and the hidden one, still open,
// is made current again.
Window* gl_window() {
  if (Window::current() && Window::current()->is_open()) {
    // A context already current is left alone, even if it belongs to another window.
    if (!SDL_GL_GetCurrentContext()) Window::current()->make_current();
    return Window::current();
  }
  auto& w = hidden_window();
  if (!w) w = std::make_unique<Window>();
  if (w->is_open()) {
    w->make_current();
    return w.get();
  }
  WindowConfig cfg;
  cfg.title = "Qorvane (off screen)";
  cfg.width = 64;
  cfg.height = 64;
  cfg.hidden = true;
  cfg.vsync = false;
  cfg.fps_cap = 0;
  if (!w->open(cfg)) {
    log::f("GL", "no GL context for drawing off screen: %s", w->error());
    return nullptr;
  }
  // Closed before the driver's own exit handlers (registered when its first
  // context came up) stop its threads: a context closed after them waits on
  // its GL thread for ever.
  static const bool closes_at_exit = std::atexit([] { hidden_window().reset(); }) == 0;
  (void)closes_at_exit;
  return w.get();
}

}  // namespace qv
