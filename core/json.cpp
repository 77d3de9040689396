/*
 * Reads and writes JSON, turning bad input into empty records or defaults. Text passes
 * json_depth_ok before the parser builds a value, and json_read_file puts file reading and logging
 * on top of json_parse. The typed readers look keys up through find, so a value that is not an
 * object acts like an object without the key.
 */
#include "core/json.hpp"

#include <cmath>
#include <cstdint>
#include <fstream>
#include <sstream>

#include "core/files.hpp"
#include "core/log.hpp"

namespace qv {

// Brackets are only counted, not matched by kind; whether the text is valid is left to the parser.
bool json_depth_ok(std::string_view text, int limit) {
  int depth = 0;
  bool in_str = false;
  for (size_t i = 0; i < text.size(); ++i) {
    const char c = text[i];
    if (in_str) {
      // The character after a backslash is skipped, so an escaped quote does not end the string.
      if (c == '\\')
        ++i;
      else if (c == '"')
        in_str = false;
    } else if (c == '"') {
      in_str = true;
    } else if (c == '[' || c == '{') {
      if (++depth > limit) return false;
    } else if (c == ']' || c == '}') {
      --depth;
    }
  }
  return true;
}

Json json_parse(std::string_view text, bool* ok) {
  if (!json_depth_ok(text)) {
    if (ok) *ok = false;
    return Json::object();
  }
  // The last two arguments mean no callback and no exceptions: bad text comes back as a discarded
  // value.
  Json j = Json::parse(text.begin(), text.end(), nullptr, false);
  if (j.is_discarded()) {
    if (ok) *ok = false;
    return Json::object();
  }
  if (ok) *ok = true;
  return j;
}

Json json_read_file(const std::filesystem::path& path, bool* ok) {
  auto text = files::read_text(path);
  if (!text) {
    if (ok) *ok = false;
    return Json::object();
  }
  bool good = false;
  Json j = json_parse(*text, &good);
  if (!good) log::line("JSON", "not valid JSON, ignored: " + path.string());
  if (ok) *ok = good;
  return j;
}

std::string json_dump(const Json& j, int indent) {
  return j.dump(indent, ' ', false, Json::error_handler_t::replace);
}

namespace {
// The result points into j, so it holds only while j lives and is not changed.
const Json* find(const Json& j, std::string_view key) {
  if (!j.is_object()) return nullptr;
  auto it = j.find(key);
  return it == j.end() ? nullptr : &*it;
}
}  // namespace

int64_t json_int(const Json& j, std::string_view key, int64_t def) {
  const Json* v = find(j, key);
  if (!v) return def;
  // This test must come first, because is_number_integer is also true for unsigned values.
  if (v->is_number_unsigned()) {
    // Above 2^63 - 1 the signed read would wrap to a negative number.
    const uint64_t u = v->get<uint64_t>();
    if (u > static_cast<uint64_t>(INT64_MAX)) {
      log::f("JSON", "whole number out of range under \"%s\": the default is used", std::string(key));
      return def;
    }
    return static_cast<int64_t>(u);
  }
  if (v->is_number_integer()) return v->get<int64_t>();
  if (v->is_number_float()) {
    double d = v->get<double>();
    // Reals are rounded, halves away from zero: 2.5 gives 3 and -2.5 gives -3.
    if (std::isfinite(d) && std::fabs(d) < 9.2e18) return static_cast<int64_t>(std::llround(d));
  }
  if (v->is_boolean()) return v->get<bool>() ? 1 : 0;
  return def;
}

double json_num(const Json& j, std::string_view key, double def) {
  const Json* v = find(j, key);
  if (!v || !v->is_number()) return def;
  double d = v->get<double>();
  return std::isfinite(d) ? d : def;
}

std::string json_str(const Json& j, std::string_view key, std::string_view def) {
  const Json* v = find(j, key);
  if (!v || !v->is_string()) return std::string(def);
  return v->get<std::string>();
}

bool json_bool(const Json& j, std::string_view key, bool def) {
  const Json* v = find(j, key);
  if (!v) return def;
  if (v->is_boolean()) return v->get<bool>();
  // Every number but zero counts as true, 0.5 included.
  if (v->is_number()) return v->get<double>() != 0.0;
  return def;
}

const Json& json_obj(const Json& j, std::string_view key) {
  // A static fallback outlives the call, as a returned reference needs; when the key is found, the
  // reference points into j instead.
  static const Json empty = Json::object();
  const Json* v = find(j, key);
  return (v && v->is_object()) ? *v : empty;
}

const Json& json_list(const Json& j, std::string_view key) {
  static const Json empty = Json::array();
  const Json* v = find(j, key);
  return (v && v->is_array()) ? *v : empty;
}

}  // namespace qv
