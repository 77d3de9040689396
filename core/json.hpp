#pragma once
// Records that cross files and processes: ordered JSON, keyed exactly as their
// formats are. Nothing here throws out of the module.
#include <cstdint>
#include <filesystem>
#include <nlohmann/json.hpp>
#include <string>
#include <string_view>

namespace qv {

using Json = nlohmann::ordered_json;

// The deepest nesting of lists and objects a reader takes. Every record the
// game writes or sends nests far less; a deeper text could use up the stack
// while its value is built, copied or freed.
inline constexpr int JSON_MAX_DEPTH = 64;

// Whether text nests no deeper than limit, strings skipped. Reads the bytes
// alone, so it is safe on any input and runs before a value is built.
bool json_depth_ok(std::string_view text, int limit = JSON_MAX_DEPTH);

// Text that is not valid JSON, or nests deeper than JSON_MAX_DEPTH, gives an
// empty record ({}); `ok` tells which.
Json json_parse(std::string_view text, bool* ok = nullptr);
// A missing, unreadable or invalid file gives an empty record; an invalid one
// also logs a line.
Json json_read_file(const std::filesystem::path& path, bool* ok = nullptr);
// Never throws: invalid UTF-8 is replaced.
std::string json_dump(const Json& j, int indent = -1);

// Typed reads with defaults: a missing key or a value of another kind gives
// the default. Whole numbers accept reals that are whole (250.0 -> 250).
int64_t json_int(const Json& j, std::string_view key, int64_t def = 0);
double json_num(const Json& j, std::string_view key, double def = 0.0);
std::string json_str(const Json& j, std::string_view key, std::string_view def = "");
bool json_bool(const Json& j, std::string_view key, bool def = false);
// The sub-record under key, or an empty record.
const Json& json_obj(const Json& j, std::string_view key);
// The list under key, or an empty list.
const Json& json_list(const Json& j, std::string_view key);

}  // namespace qv
