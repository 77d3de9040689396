// filmgen: records the 3D opening film off-screen at a fixed frame rate and
// writes it as an Ogg Theora file, so the video player is proven on real
// film frames.
//   filmgen --out=<file.ogv> [--size=1280x720] [--start=0] [--length=25.2]
//           [--fps=30] [--quality=0] [--video-quality=48] [--assets=<dir>] [--lang=ar|en]
// Needs a GL context (Mesa with SDL's offscreen driver is enough).
#include <chrono>
#include <cstdlib>
#include <cstdio>
#include <filesystem>
#include <string>

#include "core/args.hpp"
#include "core/log.hpp"
#include "platform/text/font.hpp"
#include "platform/video/video.hpp"
#include "platform/window/window.hpp"
#include "text/text.hpp"
#include "ui/ui.hpp"
#include "view/film/cutscene_film.hpp"
#include "view/film/cutscene_shot.hpp"

using namespace qv;

int main(int argc, char** argv) {
  log::to_stderr();
  Args args = Args::parse(argc, argv);
  const std::string out = args.get("out");
  int w = 1280, h = 720;
  if (std::sscanf(args.get("size", "1280x720").c_str(), "%dx%d", &w, &h) != 2 || w < 16 || h < 16 || w > 4096 ||
      h > 4096 || w % 2 || h % 2) {
    std::fprintf(stderr, "filmgen: --size=WxH with even sides from 16 to 4096\n");
    return 2;
  }
  const double start = args.get_float("start", 0.0);
  const double length = args.get_float("length", Cutscene::LENGTH);
  const int fps = int(args.get_int("fps", 30));
  if (out.empty() || !(start >= 0.0) || !(length > 0.0) || start + length > Cutscene::LENGTH + 1e-6 || fps < 1 ||
      fps > 120) {
    std::fprintf(stderr, "filmgen: --out=<file> with --start and --length inside the film's %.1f s\n",
                 Cutscene::LENGTH);
    return 2;
  }
  const std::filesystem::path assets = args.get("assets", "assets");
  Ui::set_asset_dir(assets);
  Fonts::set_dir(assets / "fonts");
  T::set_lang(args.get("lang", "ar"));
  // The recording is silent: the film's sounds go nowhere.
  FilmSound::hooks() = {[](std::string_view, float) {}, [](std::string_view) {}, [](std::string_view) {},
                        [](std::string_view) {}};
  if (!ensure_gl_context()) {
    std::fprintf(stderr, "filmgen: no GL context (set SDL_VIDEODRIVER=offscreen with Mesa present)\n");
    return 1;
  }
  auto t0 = std::chrono::steady_clock::now();
  CutsceneShot shot(w, h, int(args.get_int("quality", 0)));
  shot.film().skip_plate = false;
  shot.run_to(start, 1.0 / fps);
  std::error_code ec;
  if (auto dir = std::filesystem::path(out).parent_path(); !dir.empty()) std::filesystem::create_directories(dir, ec);
  TheoraWriter writer;
  if (!writer.open(out, w, h, fps, int(args.get_int("video-quality", 48)))) return 1;
  const int frames = int(length * fps + 0.5);
  for (int i = 0; i < frames; ++i) {
    if (i > 0) shot.step(1.0 / fps);
    Image img = shot.picture();
    if (img.empty() || !writer.add(img)) {
      std::fprintf(stderr, "filmgen: frame %d could not be drawn\n", i);
      return 1;
    }
  }
  if (!writer.finish()) return 1;
  double secs = std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
  if (!getenv("QORVANE_QUIET"))
    std::printf("filmgen: %s, %dx%d, %d frames from %.2f s at %d fps, in %.1f s\n", out.c_str(), w, h, frames,
                start, fps, secs);
  return 0;
}
