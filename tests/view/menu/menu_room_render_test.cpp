// Pictures of the custom game room drawn under Mesa into build/menu/5/, in
// Arabic and English at 1280×720 and 2400×1080 (1600×720 of content): the
// host with friends ready and still joining and online friends to invite,
// and other choices with an event and its description. The checks are that
// each is drawn; the pictures are for eyes.
#include <gtest/gtest.h>

#include <string>
#include <utility>

#include "core/clock.hpp"
#include "game/profile.hpp"
#include "game/social.hpp"
#include "tests/view/menu/menu_fixture.hpp"
#include "text/text.hpp"
#include "view/menu/menu_ui.hpp"

namespace qv {
namespace {

using MenuRoomRender = MenuRenderFixture;

std::string pick(const char* ar, const char* en) { return T::arabic() ? ar : en; }

// A seasoned host whose friends are online at the fixed clock: two already
// in the room (one ready, one joining) and some to invite.
void host() {
  new_player(T::arabic() ? "سارة" : "Sara");
  seasoned_player();
  Profile::data["chests"] = Json::array();
  Social::reset();
  Social::events.clear();
  Social::close_room();
  const std::pair<const char*, const char*> names[] = {{"لينا", "Lina"}, {"عمر", "Omar"}, {"زياد", "Zaid"},
                                                       {"هدى", "Huda"},  {"ماجد", "Majid"}, {"ريم", "Reem"},
                                                       {"فهد", "Fahad"}, {"نورة", "Noura"}, {"خالد", "Khalid"}};
  const char* faces[] = {"rami", "faris", "bahhar", "tajir", "hakeem", "saqqar"};
  int n = 0;
  for (auto [ar, en] : names) {
    if (Social::status_of(pick(ar, en)) != "online") continue;
    Social::_befriend(pick(ar, en), faces[n % 6], 500 + 70 * n);
    ++n;
  }
  Social::open_room();
  int asked = 0;
  for (const auto& f : Social::friends()) {
    if (asked == 2) break;
    Social::invite(json_str(f, "id"));
    ++asked;
  }
  if (asked > 0) Social::room["invited"][0]["wait"] = 0.0;
  if (asked > 1) Social::room["invited"][1]["wait"] = 60.0;  // still joining when the picture is taken
  Social::pending.clear();
}

void shoot(const std::string& name, const std::function<void(MenuUi&)>& setup) {
  MenuShot shot;
  shot.folder = "5";
  shot.name = name;
  shot.player = host;
  shot.setup = setup;
  shot.seconds = 1.2;
  shot.slack = 1e-6;
  shot.reset_glyphs = true;
  qv::shoot(shot);
}

TEST_F(MenuRoomRender, TheHostsRoomWithFriendsWaitingAndReady) {
  clock::FakeClock fake;  // the made-up friends' presence follows the wall clock
  shoot("room_host", [](MenuUi& ui) { ui.party._open_room(); });
  shoot("room_event", [](MenuUi& ui) {
    ui.party._open_room();
    Social::room["map"] = "souq";
    Social::room["mod"] = "chest_rush";
    Social::room["squads"] = 6;
    Social::room["big"] = true;
  });
}

}  // namespace
}  // namespace qv
