// center_check: 48 sample words drawn white on black by the kit's centred
// text at four sizes, read back, and each word's ink centre measured against
// its box's centre. Exit 0 when every word is within 1.5 layout units on both
// axes, else 1.
//   center_check [--assets=<dir>] [--window=<w>x<h>]
#include <cstdio>
#include <filesystem>

#include "core/args.hpp"
#include "core/format.hpp"
#include "core/log.hpp"
#include "platform/input/input.hpp"
#include "platform/text/font.hpp"
#include "platform/window/window.hpp"
#include "tools/center_check/center_measure.hpp"
#include "ui/ui.hpp"

using namespace qv;

int main(int argc, char** argv) {
  log::to_stderr();
  const Args args = Args::parse(argc, argv);
  const std::filesystem::path assets = args.get("assets", "assets");
  Ui::set_asset_dir(assets);
  Fonts::set_dir(assets / "fonts");
  int w = 1280, h = 720;
  // The scan writes straight into w and h, so without the option they keep 1280 by 720. Sides
  // under 64 are refused.
  if (const std::string s = args.get("window"); !s.empty() && (std::sscanf(s.c_str(), "%dx%d", &w, &h) != 2 || w < 64 || h < 64)) {
    std::fprintf(stderr, "center_check: --window wants <w>x<h>, not \"%s\"\n", s.substr(0, 40).c_str());
    return 1;
  }
  Window win;
  WindowConfig cfg;
  cfg.width = w;
  cfg.height = h;
  cfg.hidden = true;
  cfg.vsync = false;
  cfg.fps_cap = 0;
  cfg.high_dpi = false;
  cfg.auto_content = false;
  // The layout stays 1280 by 720 whatever the window's size, because the cells are laid out in
  // those units: the last column ends at 20 + 7 * 156 + 150 = 1262.
  cfg.content = {1280.0f, 720.0f};
  if (!win.open(cfg)) {
    std::fprintf(stderr, "center_check: no window: %s\n", win.error().c_str());
    return 1;
  }
  win.set_aspect(Window::Aspect::Keep);
  const std::vector<center::Cell> cells = center::cells();
  Input in;
  Image shot;
  // Two frames, then the end of the next drawn one.
  for (int frame = 0; frame < 3; ++frame) {
    win.poll(in);
    win.begin_frame(Color::black());
    GlCanvas& c = win.canvas();
    const Vec2 size = win.content_size();
    c.fill_rect({0, 0, size.x, size.y}, Color::black());
    for (const center::Cell& cell : cells) Ui::put(c, cell.rect, cell.word, cell.px, Color::white());
    // Taken after the words are drawn and before end_frame closes the frame.
    if (frame == 2) shot = win.screenshot();
    win.end_frame();
  }
  if (shot.width <= 0) {
    std::fprintf(stderr, "center_check: the frame could not be read back\n");
    return 1;
  }
  // Turns layout units into shot pixels: a shot 2560 wide over 1280 units gives 2, and the misses
  // come back divided by it.
  const float k = float(shot.width) / win.content_size().x;
  float worst = 0;
  for (const center::Cell& cell : cells) {
    const center::Miss m = center::measure(shot, cell, k);
    // A cell without ink measures 1e9 here, so a word that was not drawn fails the check too.
    worst = std::max(worst, m.worst());
    if (m.worst() > center::LIMIT) {
      const std::string pair = m.worst() >= center::NO_INK ? std::string("(no ink)")
                                                           : qv::format("(%.2f, %.2f)", double(m.x), double(m.y));
      std::printf("  off by %s: '%s' at %d px\n", pair.c_str(), cell.word.c_str(), cell.px);
    }
  }
  // The worst miss is capped at 9999 for printing only; the exit code uses the full value.
  std::printf("window %dx%d, scale %.2f: worst miss %.2f px over %d words\n", win.drawable_width(), win.drawable_height(),
              double(k), double(std::min(worst, 9999.0f)), int(cells.size()));
  std::fflush(stdout);
  // A miss of exactly 1.5 passes, matching the strict test that lists the words.
  return worst <= center::LIMIT ? 0 : 1;
}
