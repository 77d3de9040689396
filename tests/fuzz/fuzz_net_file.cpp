// The baked net file as found on disk: any bytes parse without a fault; a
// file that is taken holds every frame it promises, its landing frame lies
// within them, its ropes and weights name points that exist, and writing it
// again gives a file that reads back the same.
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "tests/fuzz/fuzz_common.hpp"
#include "view/battle/net_fx.hpp"

using qv::fuzz::require;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  qv::fuzz::quiet();
  auto f = qv::NetFile::parse(std::string_view(reinterpret_cast<const char*>(data), size));
  if (!f) return 0;
  const int n = f->count();
  require(f->frames >= 1 && f->fps >= 1 && f->landing < f->frames);
  require(f->points.size() == size_t(f->frames) * size_t(n));
  for (const auto& r : f->ropes) require(r.a >= 0 && r.a < n && r.b >= 0 && r.b < n);
  for (int w : f->weights) require(w >= 0 && w < n);
  auto again = qv::NetFile::parse(f->encode());
  require(again && again->points == f->points && again->landing == f->landing);
  return 0;
}
