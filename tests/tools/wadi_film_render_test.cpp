// The flood map's film over the real map world: a recording sound over the
// whole film hears the horn once and the burst once, each at -1 dB, at the
// times the flood clock gives them.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/window/window.hpp"
#include "tools/pictures/wadi_film.hpp"
#include "ui/ui.hpp"

namespace qv {
namespace {

namespace wadi = pics::wadi;

TEST(WadiFilm, OneHornAndOneBurstOverTheWholeFilm) {
  ASSERT_TRUE(ensure_gl_context()) << "render tests need Mesa and SDL's offscreen driver";
  Ui::set_asset_dir(QV_ASSET_DIR);
  MapView world;
  MapData m = wadi::build();
  m.flood_at = wadi::FILM_FLOOD_AT;
  world.build(m);
  ASSERT_NE(world.map, nullptr);
  world.map->flood_at = wadi::FILM_FLOOD_AT;
  struct Heard {
    std::string name;
    float db;
    double t;
  };
  std::vector<Heard> heard;
  wadi::Film film(world);
  film.play = [&](std::string_view name, float db) { heard.push_back({std::string(name), db, film.t()}); };
  int frames = 0;
  while (film.step(1.0 / 30.0) && frames < 10000) ++frames;
  EXPECT_NEAR(film.t(), wadi::FILM_LENGTH, 1.0 / 30.0 + 1e-9) << "it ends at its length";
  ASSERT_EQ(heard.size(), 2u);
  EXPECT_EQ(heard[0].name, "dam_horn");
  EXPECT_LT(heard[0].t, 0.2) << "the warning is already on at the first update";
  EXPECT_EQ(heard[1].name, "flood_burst");
  EXPECT_NEAR(heard[1].t, wadi::FILM_OPEN, 0.1);
  for (const Heard& h : heard) EXPECT_FLOAT_EQ(h.db, -1.0f);
}

}  // namespace
}  // namespace qv
