// The save file as found on disk: any bytes load without a fault, the record
// comes out whole (an object of the current version), and no whole number
// past the signed 64-bit range survives the merge.
#include <unistd.h>

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <string_view>

#include "tests/fuzz/fuzz_common.hpp"
#include "core/files.hpp"
#include "core/json.hpp"
#include "core/log.hpp"
#include "game/profile.hpp"

namespace {
using qv::fuzz::require;
namespace fs = std::filesystem;
fs::path g_dir;


bool too_big_inside(const qv::Json& v) {
  if (v.is_number_unsigned()) return v.get<uint64_t>() > static_cast<uint64_t>(INT64_MAX);
  if (v.is_structured())
    for (const auto& e : v)
      if (too_big_inside(e)) return true;
  return false;
}
}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  qv::fuzz::quiet();
  g_dir = qv::fuzz::temp_dir("qv_fuzz_save") / "user";
  qv::files::set_user_dir(g_dir);
  qv::Profile::enabled = true;
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  qv::fuzz::quiet();
  std::error_code ec;
  fs::remove_all(g_dir, ec);
  fs::create_directories(g_dir, ec);
  const fs::path file = qv::files::user_path(qv::Profile::FILE_NAME);
  require(qv::files::atomic_write(file, std::string_view(reinterpret_cast<const char*>(data), size)));
  qv::Profile::data = qv::Json();
  qv::Profile::load_data();
  require(qv::Profile::data.is_object());
  require(qv::json_int(qv::Profile::data, "v", 0) == 3);
  require(!too_big_inside(qv::Profile::data));
  (void)qv::json_dump(qv::Profile::data);
  return 0;
}
