#pragma once
// A hidden test window: no vsync, no frame cap unless asked for.
#include "platform/window/window.hpp"

inline qv::WindowConfig test_window(int width, int height, int fps_cap = 0) {
  qv::WindowConfig cfg;
  cfg.width = width;
  cfg.height = height;
  cfg.hidden = true;
  cfg.vsync = false;
  cfg.fps_cap = fps_cap;
  return cfg;
}
