// Pictures of the party strip on the home screen (alone, leading a party of
// three, a member of one) and of the party panel, drawn under Mesa into
// build/menu/3/ in Arabic and English at 1280×720 and 2400×1080 (1600×720
// of content). The checks are that each is drawn; the pictures are for eyes.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <tuple>

#include "game/profile.hpp"
#include "game/social.hpp"
#include "net/party.hpp"
#include "tests/view/menu/menu_fixture.hpp"
#include "text/text.hpp"
#include "ui/settings.hpp"
#include "view/menu/menu_ui.hpp"

namespace qv {
namespace {

class MenuPartyRender : public MenuRenderFixture {
 protected:
  void TearDown() override {
    Party::forget();
    MenuRenderFixture::TearDown();
  }
};

// A name in the picture's language.
std::string name(const char* ar, const char* en) { return T::arabic() ? ar : en; }

void player() {
  new_player(name("سارة", "Sara"));
  seasoned_player();
  Profile::data["chests"] = Json::array();
  Profile::data["arena_hero"] = "rami";
}

Json row(const std::string& id, const std::string& n, const char* face, int trophies, bool lead, bool here = true) {
  return Json{{"id", id},         {"n", n},           {"f", face},     {"t", trophies},
              {"here", here},     {"lead", lead},     {"me", id == "me"}, {"hero", face}};
}

// A party built on the device, as the developer modes make one, with names
// in the picture's language.
void party_of_three(bool i_lead, const std::string& battle = "squad", bool invite = false) {
  Party::forget();
  Party::faked = true;
  Json ms = Json::array();
  const std::string me = json_str(Profile::data, "name");
  if (i_lead) {
    ms.push_back(row("me", me, "hakeem", 640, true));
    ms.push_back(row("u1", name("راكان", "Rakan"), "faris", 712, false));
    if (!invite) ms.push_back(row("u2", name("لولوة", "Lulwa"), "bahhar", 455, false, false));
  } else {
    ms.push_back(row("u1", name("راكان", "Rakan"), "faris", 712, true));
    ms.push_back(row("me", me, "hakeem", 640, false));
    ms.push_back(row("u2", name("لولوة", "Lulwa"), "bahhar", 455, false));
  }
  Json inv = Json::array();
  if (invite) inv.push_back(Json{{"id", "u3"}, {"n", name("فيصل", "Faisal")}, {"f", "tajir"}});
  Party::state = Json{{"id", "fake"}, {"lead", i_lead}, {"battle", battle}, {"members", ms}, {"invites", inv}};
  for (auto [ar, en, face] : {std::tuple{"نوف", "Nouf", "rammah"}, std::tuple{"طارق", "Tariq", "tabbal"},
                              std::tuple{"عبدالرحمن", "Abdulrahman", "naffat"}})
    Party::fake_friends.push_back(Json{{"id", std::string("f_") + en}, {"n", name(ar, en)}, {"f", face}});
}

void shoot_party(const std::string& pic, const std::function<void(MenuUi&)>& setup, double seconds = 2.0) {
  MenuShot shot;
  shot.folder = "3";
  shot.name = pic;
  shot.player = player;
  shot.setup = setup;
  shot.seconds = seconds;
  shot.slack = 1e-6;
  shot.reset_glyphs = true;
  qv::shoot(shot);
}

TEST_F(MenuPartyRender, HomeWithTheStrip) {
  shoot_party("party_strip_alone", [](MenuUi&) {
    Party::forget();
    Party::faked = true;  // the service reachable, no party
  });
  shoot_party("party_strip_chief", [](MenuUi&) { party_of_three(true); });
  shoot_party("party_strip_member", [](MenuUi&) { party_of_three(false, "duo"); });
}

TEST_F(MenuPartyRender, ThePartyPanel) {
  shoot_party("party_panel_chief", [](MenuUi& ui) {
    party_of_three(true, "squad", true);
    ui.party._open_party();
  });
  shoot_party("party_panel_member", [](MenuUi& ui) {
    party_of_three(false, "gems");
    ui.party._open_party();
  });
  shoot_party("party_panel_alone", [](MenuUi& ui) {
    Party::forget();
    Party::faked = true;
    Party::fake_friends.push_back(Json{{"id", "f1"}, {"n", name("نوف", "Nouf")}, {"f", "rammah"}});
    ui.party._open_party();
  });
  shoot_party("party_panel_offline", [](MenuUi& ui) {
    Party::forget();
    ui.party._open_party();
  });
}

}  // namespace
}  // namespace qv
