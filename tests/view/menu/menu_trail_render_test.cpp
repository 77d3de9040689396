// Pictures of the trail page drawn under Mesa into build/menu/3/, in Arabic
// and English at 1280×720 and 2400×1080 (1600×720 of content): each strip of
// what a run gave, the raids list, held coins, shut chapters, the risk card
// and chapters with their map pictures. The checks are that each is drawn;
// the pictures are for eyes.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <string>
#include <utility>

#include "core/clock.hpp"
#include "game/profile.hpp"
#include "net/trail_net.hpp"
#include "platform/gfx/texture.hpp"
#include "platform/image/image.hpp"
#include "tests/view/menu/menu_fixture.hpp"
#include "text/text.hpp"
#include "view/menu/menu_ui.hpp"

namespace qv {
namespace {

using MenuTrailRender = MenuRenderFixture;

// A player some way along: two chapters cleared partly, pieces of the
// chapter's captive, pass points to claim, today's score and a leader.
void traveller(int cleared) {
  new_player(T::arabic() ? "سارة" : "Sara");
  seasoned_player();
  TrailNet::reset();
  Json& t = Profile::trail();
  t["cleared"] = cleared;
  t["best"] = Json::array({cleared >= 1 ? 20 : 14, cleared >= 2 ? 20 : 9, 0});
  t["pass"] = 31;
  t["pass_claimed"] = 1;
  const int open = std::min(cleared + 1, 3);
  const std::string captive = Profile::trail_captive(open);
  if (!captive.empty()) t["pieces"][captive] = std::max(1, Profile::trail_need(captive) / 2);
  const auto owned = Profile::unlocked_ids();
  for (size_t i = 0; i < owned.size() && i < 2; ++i) Profile::data["fighters"][owned[i]]["level"] = 4;
}

void with_state(const std::function<void(Json&)>& edit) {
  Json s = Profile::trail_state(clock::unix_now());
  s["score"] = 1840;
  s["me"] = 12;
  s["top"] = Json::array({Json{{"name", T::arabic() ? "ريم" : "Reem"}, {"score", 3120}}});
  s["ends_in"] = 5 * 3600 + 23 * 60;
  if (edit) edit(s);
  TrailNet::state = s;
}

struct Page {
  std::string name;
  int cleared = 1;
  std::function<void(Json&)> state;  // the service's state, as a backend would send it
  Json given = Json::object();
  std::function<void(MenuUi&)> after;  // once the page is open
  double seconds = 1.4;
  bool maps = false;
};

Page page(std::string name, int cleared, std::function<void(Json&)> state = {}, Json given = Json::object()) {
  Page p;
  p.name = std::move(name);
  p.cleared = cleared;
  p.state = std::move(state);
  p.given = std::move(given);
  return p;
}

// Stand-in map pictures painted here: dunes, ruins and embers by hue.
void paint_maps(MenuUi& ui) {
  for (int n = 1; n <= 3; ++n) {
    Image img(320, 200, 4);
    for (int y = 0; y < img.height; ++y)
      for (int x = 0; x < img.width; ++x) {
        uint8_t* p = img.at(x, y);
        const float dune = 0.5f + 0.5f * std::sin(float(x) * 0.035f + float(n) + float(y) * 0.01f);
        const float v = float(y) / float(img.height);
        const float base[3][3] = {{222, 178, 104}, {70, 86, 150}, {150, 56, 40}};
        for (int c = 0; c < 3; ++c)
          p[c] = uint8_t(std::clamp(base[n - 1][c] * (0.65f + 0.35f * v) + 28 * dune, 0.0f, 255.0f));
        p[3] = 255;
      }
    if (TexturePtr t = Texture::from_image(img)) ui.splash["trail" + std::to_string(n)] = t;
  }
}

void shoot_page(const Page& pg) {
  MenuShot shot;
  shot.folder = "3";
  shot.name = pg.name;
  shot.player = [pg] {
    traveller(pg.cleared);
    with_state(pg.state);
    TrailNet::given = pg.given;
  };
  shot.setup = [pg](MenuUi& ui) {
    if (pg.maps) paint_maps(ui);
    ui.nav.trail_ch = std::min(pg.cleared + 1, 3);
    ui._open("trail");  // as the root opens it after a run, without a fresh read
    if (pg.after) pg.after(ui);
  };
  // A friend's word from the offline social stand-in would sit over the page.
  shot.late = [](MenuUi& ui) { ui._toast.reset(); };
  shot.seconds = pg.seconds;
  shot.reset_glyphs = true;
  qv::shoot(shot);
  TrailNet::reset();
}

TEST_F(MenuTrailRender, ThePageWithWhatTheRunGave) {
  const Json result = Json{{"chapter", 2}, {"stage", 14}};
  const Page pages[] = {
      page("trail_page", 1),
      page("trail_given_coins", 1, {}, Json{{"coins", 240}, {"chest", 5}, {"piece", 2}, {"result", result}}),
      page("trail_given_unlocked", 1, {},
           Json{{"coins", 90}, {"unlocked", "faris"}, {"revenge", true}, {"opened", 2}, {"result", result}}),
      page("trail_given_practice", 1, {}, Json{{"practice", true}, {"result", result}}),
      page("trail_given_later", 1, {}, Json{{"later", true}, {"result", result}}),
      page("trail_given_failed", 1, {}, Json{{"failed", true}, {"result", result}}),
  };
  for (const Page& p : pages) shoot_page(p);
}

TEST_F(MenuTrailRender, RaidsHeldCoinsAndTheDailyCard) {
  const Json raids = Json::array({Json{{"by", "Omar"}}, Json{{"by", "ليلى"}, {"back", true}}, Json{{"by", ""}},
                                  Json{{"by", "Khalid the Brave"}}, Json{{"by", "سلمان"}}});
  Page list = page("trail_raids", 2, [raids](Json& s) { s["trail"]["raids"] = raids; });
  list.after = [](MenuUi& ui) { ui.trail.raids = true; };
  shoot_page(list);
  shoot_page(page("trail_raids_waiting", 2, [raids](Json& s) { s["trail"]["raids"] = raids; }));
  shoot_page(page("trail_held", 2, [raids](Json& s) {
    s["trail"]["raids"] = raids;
    s["trail"]["held"] = 4;
    s["trail"]["held_coins"] = 160;
  }));
  // No tries left, the pass all taken and every captive of the map free.
  shoot_page(page("trail_spent", 2, [](Json& s) {
    s["tries_left"] = 0;
    s["me"] = 0;
    s["captives"][2] = "";
    s["trail"]["pass_claimed"] = int(Profile::TRAIL_PASS.size());
  }));
}

TEST_F(MenuTrailRender, ShutChaptersTheRiskCardAndMapPictures) {
  shoot_page(page("trail_locked", 0));
  Page risk = page("trail_risk", 2);
  risk.after = [](MenuUi& ui) {
    ui.trail.warn = 3;
    ui.trail.warn_t = ui._clock;
  };
  shoot_page(risk);
  Page hard = page("trail_risk_hard", 1);
  hard.after = [](MenuUi& ui) {
    ui.trail.warn = 2;
    ui.trail.warn_t = ui._clock;
  };
  shoot_page(hard);
  Page maps = page("trail_maps", 1);
  maps.maps = true;
  shoot_page(maps);
}

}  // namespace
}  // namespace qv
