// icon_sheet: the power, spell and trait icons as the game draws them (the
// icon's picture when there is one, else its vector shape), one canvas unit
// a pixel.
//   icon_sheet [--assets=<dir>] [--shotdir=<dir>]
//     writes <shots>/icons.png, 1340×660 (the shots folder beside the asset
//     folder, made with its parents); exit 1 without GL or when it could not
//     be written.
#include <cstdio>
#include <filesystem>
#include <string>

#include "core/format.hpp"
#include "core/log.hpp"
#include "platform/window/offscreen.hpp"
#include "sim/defs.hpp"
#include "tools/pictures/sheets.hpp"
#include "tools/pictures/studio.hpp"
#include "ui/ui.hpp"

using namespace qv;
namespace fs = std::filesystem;
namespace sheets = qv::pics::sheets;

namespace {

constexpr Color INK = Color::rgb(0x2A1C16);

// The text box starts half its width left of the centre and the text is centred within it: a
// centre at x 300 with a box of 200 spans 200 to 400. Without a font the caption is left out and
// the rest of the sheet is still drawn.
void caption(Canvas& c, std::string_view s, Vec2 centre, float box, float below, int px) {
  TextStyle st;
  st.color = INK;
  st.align = Align::Center;
  st.width = box;
  if (FontPtr f = Ui::font()) c.text(*f, px, s, {centre.x - box / 2, centre.y + below}, st);
}

// Painted back to front, as later shapes cover earlier ones. The order of the Defs tables decides
// where each icon lands, because the centres are looked up by running index.
void draw(Canvas& c) {
  c.fill_rect({0, 0, float(sheets::ICONS_W), float(sheets::ICONS_H)}, Color::rgb(0xE9C27A));
  int i = 0;
  for (const UnitDef& u : Defs::UNITS) {
    const Vec2 p = sheets::power_centre(i);
    const Color fill = sheets::power_fill(i);
    const std::string_view key = Ui::power_key(u.power);
    // The ink disc shows only as a rim 8 units wide around the fill, 82 against 74; the other
    // discs get their rims the same way.
    c.circle(p, 82, INK);
    c.circle(p, 74, fill);
    // A translucent dark copy 5 units lower acts as the drop shadow, so it must come before the
    // white icon. Its last colour is fully clear, where the white pass takes the disc's own fill.
    Ui::power_icon(c, key, p + Vec2{0.0, 5.0}, 44, Color(0.16f, 0.1f, 0.08f, 0.55f), Color(0, 0, 0, 0));
    Ui::power_icon(c, key, p, 44, Color::white(), fill);
    caption(c, qv::format("%s  %s", std::string(u.id), std::string(u.power.en)), p, 200, 106, 18);
    // Up and to the right, about 105.6 units from the centre. With its radius of 23 the badge
    // starts at 82.6, just clear of the 82 unit disc.
    const Vec2 badge = p + Vec2{84.0, -64.0};
    c.circle(badge, 23, INK);
    c.circle(badge, 20, Color::rgb(0x4A3A30));
    Ui::power_icon(c, key, badge, 11.5f, Color::rgb(0xFFA23A), Color::rgb(0x4A3A30));
    ++i;
  }
  // Each group counts its places from 0 again.
  i = 0;
  for (const SpellDef& s : Defs::SPELLS) {
    const Vec2 p = sheets::spell_centre(i++);
    c.circle(p, 56, INK);
    c.circle(p, 50, Color::rgb(0xE0603A));
    Ui::power_icon(c, s.id, p + Vec2{0.0, 4.0}, 30, Color(0.16f, 0.1f, 0.08f, 0.5f), Color(0, 0, 0, 0));
    Ui::power_icon(c, s.id, p, 30, Color::white(), Color::rgb(0xE0603A));
  }
  i = 0;
  for (const UnitDef& u : Defs::UNITS) {
    const Vec2 p = sheets::trait_centre(i++);
    c.circle(p, 43, INK);
    c.circle(p, 38, Color::rgb(0x3F8F8A));
    Ui::trait_icon(c, u.id, p, 21, Color::white());
    caption(c, u.id, p, 100, 66, 16);
  }
}

}  // namespace

int main(int argc, char** argv) {
  log::to_stderr();
  const Args args = Args::parse(argc, argv);
  fs::path assets;
  if (!pics::start("icon_sheet", args, assets)) return 1;
  std::error_code ec;
  const fs::path shots = pics::shots_dir(args, assets);
  fs::create_directories(shots, ec);
  OffscreenOptions opt;
  // The same colour as the fill that draw() starts with, so the background is one tone throughout.
  opt.clear = Color::rgb(0xE9C27A);
  opt.alpha = false;
  const Image img = render_canvas(sheets::ICONS_W, sheets::ICONS_H, draw, opt);
  const fs::path file = shots / "icons.png";
  if (!pics::save(file, img)) {
    std::printf("could not save %s\n", file.string().c_str());
    return 1;
  }
  return 0;
}
