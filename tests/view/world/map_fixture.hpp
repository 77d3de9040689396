#pragma once
// Map records made by hand for the map view's tests and pictures.
#include <string>

#include "sim/map_data.hpp"

namespace qv::map_test {

inline MapCircle circle(Vec2 c, double r, const std::string& kind) {
  MapCircle k;
  k.c = c;
  k.r = r;
  k.kind = kind;
  return k;
}

inline MapRect rect(Vec2 c, Vec2 h, const std::string& kind) {
  MapRect r;
  r.c = c;
  r.h = h;
  r.kind = kind;
  return r;
}

}  // namespace qv::map_test
