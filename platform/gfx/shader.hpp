#pragma once
// A GL shader program built from GLSL bodies written in the common subset of
// GLSL 3.30 core and GLSL ES 3.00: the version line (and default precision on
// ES) is prefixed here, so the same text runs on desktop, phones and WebGL2.
#include <cstdint>
#include <string>
#include <string_view>
#include <unordered_map>

namespace qv {

class ShaderProgram {
 public:
  ShaderProgram() = default;
  ~ShaderProgram();
  ShaderProgram(const ShaderProgram&) = delete;
  ShaderProgram& operator=(const ShaderProgram&) = delete;

  // Compiles and links; on failure logs the compiler's message under "GL" and
  // returns false (error() keeps it).
  bool build(std::string_view vertex_body, std::string_view fragment_body);
  void release();
  void use() const;
  bool valid() const { return id_ != 0; }
  uint32_t id() const { return id_; }
  const std::string& error() const { return error_; }

  // Uniform location, cached; -1 when the program has no such uniform.
  int uniform(const std::string& name) const;
  void set(const std::string& name, int v) const;
  void set(const std::string& name, float v) const;
  void set(const std::string& name, float x, float y) const;
  void set(const std::string& name, float x, float y, float z, float w) const;
  void set_mat3(const std::string& name, const float* m) const;
  void set_mat4(const std::string& name, const float* m) const;

  // The text actually compiled for the current context (for tests and logs).
  static std::string with_prefix(std::string_view body, bool fragment, bool es);

 private:
  uint32_t id_ = 0;
  std::string error_;
  mutable std::unordered_map<std::string, int> loc_;
};

}  // namespace qv
