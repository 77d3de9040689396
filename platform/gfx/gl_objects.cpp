// Texture, shader program and render target: the GL objects shared by the 2D
// canvas and the 3D renderer.
#include <vector>

#include "core/log.hpp"
#include "platform/gfx/gl.hpp"
#include "platform/gfx/render_target.hpp"
#include "platform/gfx/shader.hpp"
#include "platform/gfx/texture.hpp"

namespace qv {

namespace gl {

namespace {
// Records what set_has_context() was last told; the driver is not asked. It starts false, so until
// it is set no texture, program or target here is created or deleted through GL.
bool g_has_context = false;
}
bool has_context() { return g_has_context; }
void set_has_context(bool on) { g_has_context = on; }

bool is_es() { return !epoxy_is_desktop_gl(); }

// Error flags stay set until read, so a failure from earlier GL calls can be reported under this
// `where`. The cap of eight reads ends the loop if glGetError() keeps returning errors.
bool check(std::string_view where) {
  bool ok = true;
  for (int i = 0; i < 8; ++i) {
    GLenum e = glGetError();
    if (e == GL_NO_ERROR) break;
    log::f("GL", "error 0x%x at %s", int(e), std::string(where));
    ok = false;
  }
  return ok;
}

}  // namespace gl

// ---- Texture ---------------------------------------------------------------

Texture::~Texture() { release(); }

void Texture::release() {
  // Without a context the GL name is just forgotten, since a delete call would have nothing to act
  // on. Zeroing the fields lets release() run twice, as it does when the destructor follows an
  // explicit call.
  if (id_ && gl::has_context()) {
    GLuint id = id_;
    glDeleteTextures(1, &id);
  }
  id_ = 0;
  w_ = h_ = 0;
}

bool Texture::create(int w, int h, TextureFormat fmt, const void* pixels, TextureOptions opt) {
  release();
  // Sides from 1 to 16384 pass. The limit is fixed here and not asked of the driver.
  if (w <= 0 || h <= 0 || w > 16384 || h > 16384) {
    log::f("GL", "bad texture size %dx%d", w, h);
    return false;
  }
  if (!gl::has_context()) {
    log::line("GL", "no GL context: texture not made");
    return false;
  }
  GLuint id = 0;
  glGenTextures(1, &id);
  if (!id) return false;
  id_ = id;
  w_ = w;
  h_ = h;
  fmt_ = fmt;
  mips_ = opt.mipmaps;
  glBindTexture(GL_TEXTURE_2D, id);
  // Rows arrive tightly packed. At GL's default alignment of 4, an R8 picture 5 wide would be read
  // as 8 bytes a row, which skews it and runs past the buffer.
  glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
  if (fmt == TextureFormat::R8)
    glTexImage2D(GL_TEXTURE_2D, 0, GL_R8, w, h, 0, GL_RED, GL_UNSIGNED_BYTE, pixels);
  else
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, w, h, 0, GL_RGBA, GL_UNSIGNED_BYTE, pixels);
  GLint wrap = opt.repeat ? GL_REPEAT : GL_CLAMP_TO_EDGE;
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, wrap);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, wrap);
  if (opt.mipmaps && pixels) glGenerateMipmap(GL_TEXTURE_2D);
  // Has to follow the setting of id_ and mips_, which set_filter() reads.
  set_filter(opt.linear);
  return gl::check("texture create");
}

void Texture::set_filter(bool linear) {
  if (!id_) return;
  glBindTexture(GL_TEXTURE_2D, id_);
  GLint mag = linear ? GL_LINEAR : GL_NEAREST;
  // Only minification has mipmap modes. A texture without mip levels must not get one, as GL then
  // treats it as incomplete and does not sample its pixels.
  GLint min = mips_ ? (linear ? GL_LINEAR_MIPMAP_LINEAR : GL_NEAREST_MIPMAP_NEAREST) : mag;
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, min);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, mag);
}

bool Texture::upload(const Image& img, TextureOptions opt) {
  if (img.empty()) return false;
  if (img.channels == 4) return create(img.width, img.height, TextureFormat::RGBA8, img.pixels.data(), opt);
  // The converted copy is a local, so its pixels live until create() has handed them to GL.
  Image rgba = img.to_rgba();
  return create(rgba.width, rgba.height, TextureFormat::RGBA8, rgba.pixels.data(), opt);
}

// The pixels must be in the format given to create(), and the region must lie inside the texture,
// as GL rejects one that does not.
void Texture::update(int x, int y, int w, int h, const void* pixels) {
  if (!id_ || w <= 0 || h <= 0) return;
  glBindTexture(GL_TEXTURE_2D, id_);
  glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
  if (fmt_ == TextureFormat::R8)
    glTexSubImage2D(GL_TEXTURE_2D, 0, x, y, w, h, GL_RED, GL_UNSIGNED_BYTE, pixels);
  else
    glTexSubImage2D(GL_TEXTURE_2D, 0, x, y, w, h, GL_RGBA, GL_UNSIGNED_BYTE, pixels);
}

std::shared_ptr<Texture> Texture::stand_in(int w, int h) {
  auto t = std::make_shared<Texture>();
  // Negative sizes become 0, which makes valid() false. With a real size valid() is true while
  // on_gpu() stays false.
  t->w_ = std::max(w, 0);
  t->h_ = std::max(h, 0);
  return t;
}

std::shared_ptr<Texture> Texture::from_image(const Image& img, TextureOptions opt) {
  if (img.empty()) return nullptr;
  if (!gl::has_context()) return stand_in(img.width, img.height);
  auto t = std::make_shared<Texture>();
  if (!t->upload(img, opt)) return nullptr;
  return t;
}

std::shared_ptr<Texture> Texture::load(const std::filesystem::path& path, TextureOptions opt) {
  Image img = load_png(path);  // logs a missing or broken file
  if (img.empty()) return nullptr;
  return from_image(img, opt);
}

// ---- ShaderProgram ---------------------------------------------------------

ShaderProgram::~ShaderProgram() { release(); }

void ShaderProgram::release() {
  if (id_ && gl::has_context()) glDeleteProgram(id_);
  id_ = 0;
  // Locations belong to one linked program; a rebuilt one may number its uniforms differently.
  loc_.clear();
}

// GLSL wants the version line first, so a body must not bring its own. ES has no default float
// precision in fragment shaders, and its default for int there is only mediump.
std::string ShaderProgram::with_prefix(std::string_view body, bool fragment, bool es) {
  std::string s = es ? "#version 300 es\n" : "#version 330 core\n";
  if (es) s += fragment ? "precision highp float;\nprecision highp int;\n" : "precision highp float;\n";
  s += body;
  return s;
}

namespace {
GLuint compile(GLenum kind, const std::string& src, std::string& err) {
  GLuint sh = glCreateShader(kind);
  const char* p = src.c_str();
  glShaderSource(sh, 1, &p, nullptr);
  glCompileShader(sh);
  GLint ok = 0;
  glGetShaderiv(sh, GL_COMPILE_STATUS, &ok);
  if (!ok) {
    GLint n = 0;
    glGetShaderiv(sh, GL_INFO_LOG_LENGTH, &n);
    std::string msg(size_t(std::max(n, 1)), '\0');
    glGetShaderInfoLog(sh, n, nullptr, msg.data());
    // The reported log length counts the closing zero byte, so c_str() is used to drop it. The
    // stage name in front tells which of the two bodies failed.
    err = std::string(kind == GL_VERTEX_SHADER ? "vertex: " : "fragment: ") + msg.c_str();
    glDeleteShader(sh);
    return 0;
  }
  return sh;
}
}  // namespace

// The old program goes first, so after a failed build the object holds none and valid() is false
// until a later build succeeds.
bool ShaderProgram::build(std::string_view vertex_body, std::string_view fragment_body) {
  release();
  error_.clear();
  if (!gl::has_context()) {
    error_ = "no GL context";
    log::line("GL", "no GL context: shader not built");
    return false;
  }
  bool es = gl::is_es();
  GLuint vs = compile(GL_VERTEX_SHADER, with_prefix(vertex_body, false, es), error_);
  // The fragment stage is compiled only when the vertex stage succeeded, so error_ keeps the
  // message of the first failure.
  GLuint fs = vs ? compile(GL_FRAGMENT_SHADER, with_prefix(fragment_body, true, es), error_) : 0;
  if (!vs || !fs) {
    if (vs) glDeleteShader(vs);
    log::f("GL", "shader compile failed: %s", error_);
    return false;
  }
  GLuint prog = glCreateProgram();
  glAttachShader(prog, vs);
  glAttachShader(prog, fs);
  glLinkProgram(prog);
  // GL only marks an attached shader for deletion and frees it along with the program, so both can
  // be let go whether or not the link worked.
  glDeleteShader(vs);
  glDeleteShader(fs);
  GLint ok = 0;
  glGetProgramiv(prog, GL_LINK_STATUS, &ok);
  if (!ok) {
    GLint n = 0;
    glGetProgramiv(prog, GL_INFO_LOG_LENGTH, &n);
    std::string msg(size_t(std::max(n, 1)), '\0');
    glGetProgramInfoLog(prog, n, nullptr, msg.data());
    error_ = "link: " + std::string(msg.c_str());
    log::f("GL", "shader link failed: %s", error_);
    glDeleteProgram(prog);
    return false;
  }
  id_ = prog;
  return true;
}

void ShaderProgram::use() const { glUseProgram(id_); }

// A missing name is cached as -1 too, so it costs one driver lookup per build. build() clears the
// cache through release().
int ShaderProgram::uniform(const std::string& name) const {
  auto it = loc_.find(name);
  if (it != loc_.end()) return it->second;
  int l = id_ ? glGetUniformLocation(id_, name.c_str()) : -1;
  loc_.emplace(name, l);
  return l;
}

// These setters write to the program in use, so use() must come first. A name the program lacks
// gives location -1, which GL ignores without an error.
void ShaderProgram::set(const std::string& name, int v) const { glUniform1i(uniform(name), v); }
void ShaderProgram::set(const std::string& name, float v) const { glUniform1f(uniform(name), v); }
void ShaderProgram::set(const std::string& name, float x, float y) const { glUniform2f(uniform(name), x, y); }
void ShaderProgram::set(const std::string& name, float x, float y, float z, float w) const {
  glUniform4f(uniform(name), x, y, z, w);
}
// Both matrix setters pass GL_FALSE for transpose, so `m` must be column by column, as glm stores
// it.
void ShaderProgram::set_mat3(const std::string& name, const float* m) const {
  glUniformMatrix3fv(uniform(name), 1, GL_FALSE, m);
}
void ShaderProgram::set_mat4(const std::string& name, const float* m) const {
  glUniformMatrix4fv(uniform(name), 1, GL_FALSE, m);
}

// ---- RenderTarget ----------------------------------------------------------

RenderTarget::~RenderTarget() { release(); }

void RenderTarget::release() {
  if (fbo_ && gl::has_context()) glDeleteFramebuffers(1, &fbo_);
  if (depth_ && gl::has_context()) glDeleteRenderbuffers(1, &depth_);
  fbo_ = depth_ = 0;
  // Drops only this object's reference: a TexturePtr taken from texture() keeps the picture alive
  // after the framebuffer is gone.
  color_.reset();
  w_ = h_ = 0;
}

bool RenderTarget::create(int w, int h, bool depth) {
  release();
  color_ = std::make_shared<Texture>();
  // The texture refuses a bad size or a lacking context, so the GL calls below are not reached in
  // either case.
  if (!color_->create(w, h, TextureFormat::RGBA8)) {
    color_.reset();
    return false;
  }
  glGenFramebuffers(1, &fbo_);
  glBindFramebuffer(GL_FRAMEBUFFER, fbo_);
  glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, color_->id(), 0);
  if (depth) {
    glGenRenderbuffers(1, &depth_);
    glBindRenderbuffer(GL_RENDERBUFFER, depth_);
    // Depth and stencil share one packed buffer, attached to both points at once.
    glRenderbufferStorage(GL_RENDERBUFFER, GL_DEPTH24_STENCIL8, w, h);
    glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_STENCIL_ATTACHMENT, GL_RENDERBUFFER, depth_);
  }
  GLenum st = glCheckFramebufferStatus(GL_FRAMEBUFFER);
  // Runs before the result is tested, so success and failure both leave framebuffer 0 bound, not
  // the one bound before the call.
  glBindFramebuffer(GL_FRAMEBUFFER, 0);
  if (st != GL_FRAMEBUFFER_COMPLETE) {
    log::f("GL", "framebuffer %dx%d incomplete: 0x%x", w, h, int(st));
    release();
    return false;
  }
  w_ = w;
  h_ = h;
  return true;
}

// The previous viewport is not saved, and unbind() changes only the framebuffer, so the caller
// sets its own viewport afterwards.
void RenderTarget::bind() const {
  glBindFramebuffer(GL_FRAMEBUFFER, fbo_);
  glViewport(0, 0, w_, h_);
}

void RenderTarget::unbind() { glBindFramebuffer(GL_FRAMEBUFFER, 0); }

Image RenderTarget::read_pixels(bool with_alpha) const {
  if (!fbo_) return {};
  GLint prev = 0;
  // The binding is put back after the read, so this can be called in the middle of drawing to
  // another framebuffer.
  glGetIntegerv(GL_FRAMEBUFFER_BINDING, &prev);
  glBindFramebuffer(GL_FRAMEBUFFER, fbo_);
  Image img = read_framebuffer(0, 0, w_, h_, with_alpha);
  glBindFramebuffer(GL_FRAMEBUFFER, GLuint(prev));
  return img;
}

bool RenderTarget::save_png(const std::filesystem::path& path, bool with_alpha) const {
  return write_png(path, read_pixels(with_alpha));
}

Image read_framebuffer(int x, int y, int w, int h, bool with_alpha) {
  if (w <= 0 || h <= 0) return {};
  Image img(w, h, 4);
  glPixelStorei(GL_PACK_ALIGNMENT, 1);
  glReadPixels(x, y, w, h, GL_RGBA, GL_UNSIGNED_BYTE, img.pixels.data());
  // GL returns the bottom row first, while an Image starts at the top.
  img.flip_vertical();
  if (!with_alpha) return img.to_rgb();
  return img;
}

}  // namespace qv
