#pragma once
// The GL entry points (libepoxy) for the .cpp files that draw. Public headers
// of the platform layer do not include this.
// WebGL2 through emscripten's GLES 3.0 headers, with the two
// libepoxy queries answered from the context itself.
#if defined(__EMSCRIPTEN__)
#include <GLES3/gl3.h>
#include <GLES2/gl2ext.h>

#include <cstring>

inline bool epoxy_is_desktop_gl() { return false; }
inline bool epoxy_has_gl_extension(const char* name) {
  GLint n = 0;
  glGetIntegerv(GL_NUM_EXTENSIONS, &n);
  for (GLint i = 0; i < n; ++i) {
    const char* e = reinterpret_cast<const char*>(glGetStringi(GL_EXTENSIONS, GLuint(i)));
    if (e && std::strcmp(e, name) == 0) return true;
  }
  return false;
}
#else
#include <epoxy/gl.h>
#endif

#include <string_view>

namespace qv::gl {

// True when the current context is OpenGL ES (phones, WebGL2).
bool is_es();
// Whether a GL context is current on this thread (the window says so).
bool has_context();
void set_has_context(bool on);
// Logs any pending GL errors under `where`; true when there were none.
bool check(std::string_view where);

}  // namespace qv::gl
