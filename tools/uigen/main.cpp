// uigen: paints the drawing kit's pictures from code into an asset folder:
// the nine-patch boxes with their half ("_s") and quarter ("_xs") variants,
// the resource icons, pictures of the power, spell and trait pictograms,
// the woven band, the glow and the two wordmarks.
//
//   uigen --out=<asset dir> [--fonts=<dir>] [--stamp=<file>]
//   uigen --check=<asset dir>    verify every picture of the set
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "core/args.hpp"
#include "core/files.hpp"
#include "platform/image/image.hpp"
#include "platform/text/font.hpp"
#include "text/text.hpp"
#include "tools/uigen/art.hpp"
#include "tools/uigen/pictos.hpp"
#include "ui/ui.hpp"

namespace fs = std::filesystem;
using namespace qv;

namespace {

// k scales the drawing and div divides the whole-number margins, so the two must stay reciprocal:
// 0.25 goes with 4.
struct Variant {
  const char* suffix;
  float k;
  int div;
};
constexpr Variant kVariants[3] = {{"", 1.0f, 1}, {"_s", 0.5f, 2}, {"_xs", 0.25f, 4}};

// Falls back to a built-in name when the text table has no title entry, so a wordmark can still be
// drawn.
std::string title(bool arabic) {
  const TextEntry* e = T::S.find("title");
  if (!e) return arabic ? "قورفان" : "Qorvane";
  return std::string(arabic ? e->ar : e->en);
}

// Reports an empty image as a failure, which is how a name without a painter shows up. Only files
// that were written raise count.
bool save(const fs::path& root, const std::string& name, const Image& img, int& count) {
  if (img.empty()) {
    std::fprintf(stderr, "uigen: nothing drawn for %s\n", name.c_str());
    return false;
  }
  fs::path p = root / "ui" / (name + ".png");
  std::error_code ec;
  // The name may hold a folder, such as icons/cards, so the parent is created for each file. The
  // error code is not read, as a missing folder makes the write below fail.
  fs::create_directories(p.parent_path(), ec);
  if (!write_png(p, img)) {
    std::fprintf(stderr, "uigen: cannot write %s\n", p.string().c_str());
    return false;
  }
  ++count;
  return true;
}

// A variant's margins must leave a centre strip inside its picture.
bool margins_fit(const Ui::Margins& full, int div, int w, int h) {
  // Whole-number division rounds margins down, so 45 / 4 is 11. The comparison is strict: margins
  // of 20 in a picture 40 wide leave no centre and fail.
  int side = full.side / div, top = full.top / div, bottom = full.bottom / div;
  return 2 * side < w && top + bottom < h;
}

// Carries on after a failure so that one run reports every problem, and returns 1 if there was
// any.
int generate(const fs::path& out, const fs::path& fonts) {
  int count = 0;
  bool ok = true;
  for (const auto& art : uigen::nine_arts()) {
    auto m = Ui::MARGINS.find(art.name);
    if (m == Ui::MARGINS.end()) {
      std::fprintf(stderr, "uigen: %s has no margins in the kit\n", art.name.c_str());
      ok = false;
      continue;
    }
    for (const Variant& v : kVariants) {
      Image img = uigen::nine_art(art.name, v.k);
      // A misfit fails the run, but the picture is still saved, so it can be looked at.
      if (!margins_fit(m->second, v.div, img.width, img.height)) {
        std::fprintf(stderr, "uigen: margins of %s%s do not fit its %dx%d picture\n", art.name.c_str(), v.suffix,
                     img.width, img.height);
        ok = false;
      }
      // The &= operator does not short-circuit, so save runs even after an earlier failure.
      ok &= save(out, art.name + v.suffix, img, count);
    }
  }
  for (const auto& name : uigen::icon_names()) ok &= save(out, "icons/" + name, uigen::icon_art(name), count);
  for (const auto& k : uigen::power_keys()) ok &= save(out, "icons/power_" + k, uigen::power_picture(k), count);
  // Spell pictures go through power_picture too; only the file prefix differs.
  for (const auto& k : uigen::spell_keys()) ok &= save(out, "icons/spell_" + k, uigen::power_picture(k), count);
  for (const auto& id : uigen::trait_ids()) ok &= save(out, "icons/trait_" + id, uigen::trait_picture(id), count);
  ok &= save(out, "sadu", uigen::sadu_art(), count);
  ok &= save(out, "glow", uigen::glow_art(), count);

  // The folder has to be set before the display font is asked for. A missing font leaves ok as it
  // was, so the run can still succeed without wordmarks.
  Fonts::set_dir(fonts);
  FontPtr display = Fonts::display();
  if (!display) {
    // The fonts come from the setup script; without them the title card
    // shows no logo, which it handles.
    std::fprintf(stderr, "uigen: no display font in %s (run scripts/setup); wordmarks skipped\n",
                 fonts.string().c_str());
  } else {
    ok &= save(out, "logo", uigen::wordmark(display.get(), title(true)), count);
    ok &= save(out, "logo_en", uigen::wordmark(display.get(), title(false)), count);
  }
  std::printf("uigen: %d pictures in %s\n", count, (out / "ui").string().c_str());
  return ok ? 0 : 1;
}

int check(const fs::path& root) {
  int bad = 0, seen = 0;
  // Loads one picture and compares its size; a width of 0 accepts any size. It captures the
  // counters by reference, so each call updates the totals.
  auto expect = [&](const std::string& name, int w, int h) {
    ++seen;
    Image img = load_png(root / "ui" / (name + ".png"));
    if (img.empty() || (w > 0 && (img.width != w || img.height != h))) {
      std::fprintf(stderr, "uigen check: %s missing or %dx%d, want %dx%d\n", name.c_str(), img.width, img.height, w,
                   h);
      ++bad;
    }
    return img;
  };
  for (const auto& art : uigen::nine_arts()) {
    auto m = Ui::MARGINS.find(art.name);
    for (const Variant& v : kVariants) {
      // Rounds to the nearest pixel as the painter does, so both reach the same size: 192 at 0.25
      // is 48.
      int w = int(art.w * v.k + 0.5f), h = int(art.h * v.k + 0.5f);
      expect(art.name + v.suffix, w, h);
      if (m == Ui::MARGINS.end() || !margins_fit(m->second, v.div, w, h)) {
        std::fprintf(stderr, "uigen check: margins of %s%s do not fit\n", art.name.c_str(), v.suffix);
        ++bad;
      }
    }
  }
  for (const auto& n : uigen::icon_names()) expect("icons/" + n, 128, 128);
  for (const auto& k : uigen::power_keys()) expect("icons/power_" + k, 128, 128);
  for (const auto& k : uigen::spell_keys()) expect("icons/spell_" + k, 128, 128);
  for (const auto& id : uigen::trait_ids()) expect("icons/trait_" + id, 128, 128);
  expect("sadu", 128, 32);
  expect("glow", 256, 256);
  // The size of a wordmark follows from its text and font, so only its presence is checked.
  expect("logo", 0, 0);
  expect("logo_en", 0, 0);
  std::printf("%d passed, %d failed\n", seen - bad, bad);
  return bad == 0 ? 0 : 1;
}

}  // namespace

int main(int argc, char** argv) {
  Args a = Args::parse(argc, argv);
  // Checking wins over generating: with both options given, nothing is written.
  if (a.has("check")) return check(a.get("check"));
  if (!a.has("out")) {
    std::fprintf(stderr, "usage: uigen --out=<asset dir> [--fonts=<dir>] [--stamp=<file>] | --check=<asset dir>\n");
    return 2;
  }
  int rc = generate(a.get("out"), a.get("fonts", "assets/fonts"));
  // The stamp is written only after a run without failures, so a failed run does not touch it.
  // Exit code 1 means failed pictures, 2 a usage error.
  if (rc == 0 && a.has("stamp")) files::atomic_write(a.get("stamp"), "uigen\n");
  return rc;
}
