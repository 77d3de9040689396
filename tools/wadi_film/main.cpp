// wadi_film: the flood map's camera flight through one flood, 17 s, in a
// window with the horn and the burst.
//   wadi_film [--assets=<dir>] [--window=<w>x<h>] [--fps]
//     --fps prints the frames drawn and their rate at the end.
#include <cstdio>
#include <memory>

#include "core/args.hpp"
#include "core/clock.hpp"
#include "core/log.hpp"
#include "platform/gfx3d/renderer.hpp"
#include "platform/gfx3d/viewport.hpp"
#include "platform/input/input.hpp"
#include "platform/scene/visual.hpp"
#include "platform/window/window.hpp"
#include "tools/pictures/wadi_film.hpp"
#include "platform/text/font.hpp"
#include "ui/sfx.hpp"
#include "ui/ui.hpp"

using namespace qv;
namespace wadi = qv::pics::wadi;

int main(int argc, char** argv) {
  log::to_stderr();
  const Args args = Args::parse(argc, argv);
  const std::filesystem::path assets = args.get("assets", "assets");
  Ui::set_asset_dir(assets);
  Fonts::set_dir(assets / "fonts");
  int w = 1280, h = 720;
  // Both numbers must be read and be at least 64: "800x600" gives w 800 and h 600, while "800"
  // fills only w and is refused. Without the option the size stays 1280x720.
  if (const std::string s = args.get("window"); !s.empty() && (std::sscanf(s.c_str(), "%dx%d", &w, &h) != 2 || w < 64 || h < 64)) {
    std::fprintf(stderr, "wadi_film: --window wants <w>x<h>, not \"%s\"\n", s.substr(0, 40).c_str());
    return 1;
  }
  Window win;
  WindowConfig cfg;
  cfg.width = w;
  cfg.height = h;
  cfg.title = "wadi_film";
  cfg.high_dpi = false;
  if (!win.open(cfg)) {
    std::fprintf(stderr, "wadi_film: no window: %s\n", win.error().c_str());
    return 1;
  }
  Sfx::open_device();
  Sfx::apply_settings();

  auto view = std::make_shared<Viewport3D>(win.drawable_width(), win.drawable_height(), "wadi_film");
  view->update = Viewport3D::Update::Disabled;
  auto world = std::make_shared<MapView>();
  view->world->add_child(world);
  MapData m = wadi::build();
  m.flood_at = wadi::FILM_FLOOD_AT;
  world->build(m);
  // The flood time set on the data before the build is set again on the map the world holds after
  // it, if there is one.
  if (world->map) world->map->flood_at = wadi::FILM_FLOOD_AT;
  auto cam = view->world->add<Camera3D>("eye");
  cam->fov = wadi::FILM_FOV;
  cam->far = 900;
  cam->current = true;

  wadi::Film film(*world);
  film.play = [](std::string_view name, float db) { Sfx::play(name, db, 0.0); };
  Input in;
  // No frame has been measured before the first step, so it assumes a 60th of a second.
  double dt = 1.0 / 60.0;
  int frames = 0;
  const int64_t t0 = clock::mono_usec();
  while (win.poll(in)) {
    // The film steps before its camera is read, so the frame shows this step's pose. The end flag
    // is kept, not acted on here, so the last step is still drawn.
    const bool more = film.step(dt);
    cam->position = film.camera().eye;
    cam->look_at(film.camera().target, {0, 1, 0});
    win.begin_frame(Color::black());
    RenderOutput out;
    out.w = win.drawable_width();
    out.h = win.drawable_height();
    // The window's drawable size can change between frames; the view is resized only when it
    // differs.
    if (view->width != out.w || view->height != out.h) view->set_size(out.w, out.h);
    view->render_into(out);
    // Real frame time, so the film lasts its 17 s on a slow renderer too.
    dt = std::min(win.end_frame(), 0.5);
    // Sound advances by the same capped time as the next film step: after a stall of 2 s both move
    // on by 0.5 s.
    Sfx::frame(dt);
    ++frames;
    if (!more) break;
  }
  if (args.has("fps")) {
    // 1020 frames in 17.0 s print 60.0 fps; a zero time prints 0.0 instead of dividing by it.
    const double s = double(clock::mono_usec() - t0) / 1e6;
    std::printf("wadi_film: %d frames in %.1f s, %.1f fps\n", frames, s, s > 0 ? frames / s : 0.0);
  }
  Sfx::close_device();
  return 0;
}
