#pragma once
// The GL entry points (libepoxy) for the .cpp files that draw. Public headers
// of the platform layer do not include this.
#include <epoxy/gl.h>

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
