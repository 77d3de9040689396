// Pictures of the Majlis drawn under Mesa into build/menu/5/, in Arabic and
// English at 1280×720 and 2400×1080 (1600×720 of content): the global chat,
// the tribe tab, the friends list with requests and suggestions, and a
// direct-message thread. The checks are that each is drawn; the pictures are
// for eyes.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <utility>

#include "game/profile.hpp"
#include "game/social.hpp"
#include "tests/view/menu/menu_fixture.hpp"
#include "text/text.hpp"
#include "view/menu/menu_ui.hpp"

namespace qv {
namespace {

using MenuSocialRender = MenuRenderFixture;

// Arabic comes first, English second, chosen by the language set at the moment of the call, so the
// seeding must run again for each language drawn and not be kept from an earlier one.
std::string pick(const char* ar, const char* en) { return T::arabic() ? ar : en; }

// A seasoned player with friends, requests, a chat and a thread.
void majlis_player() {
  new_player(T::arabic() ? "سارة" : "Sara");
  seasoned_player();
  Profile::data["chests"] = Json::array();
  Profile::data["chat_ok"] = true;
  Social::reset();
  Social::events.clear();
  // Read only after new_player has set the name, so the player's own lines carry the name of this
  // run: سارة in Arabic, Sara in English.
  const std::string me = Profile::display_name();
  auto line = [](const std::string& n, const std::string& f, const std::string& t, bool mine) {
    Social::_push("global", Json{{"n", n}, {"f", f}, {"t", t}, {"me", mine}});
  };
  line(pick("راشد", "Rashid"), "sayyaf", pick("من يلعب معي مباراة الجواهر؟", "Who's up for a gem battle?"), false);
  line(pick("هند", "Hind"), "rami", pick("أنا! أرسل الدعوة", "Me! Send the invite"), false);
  line(me, "sayyaf", pick("السلام عليكم جميعًا", "Hello everyone"), true);
  line(pick("فهد", "Fahad"), "sayyaf", pick("فزنا بثلاث مباريات متتالية اليوم، الحمد لله", "Three wins in a row today, what a day"), false);
  line(me, "sayyaf", pick("مبارك! كيف فعلتها؟", "Congrats! How did you do it?"), true);
  line(pick("فهد", "Fahad"), "sayyaf", pick("ابقَ قرب الجواهر ولا تستعجل", "Stay near the gems and don't rush"), false);
  Social::_befriend(pick("لينا", "Lina"), "sayyaf", 820);
  Social::_befriend(pick("عمر", "Omar"), "rami", 640);
  Social::_befriend(pick("زياد", "Zaid"), "sayyaf", 1210);
  Social::store()["dm_unread"][pick("عمر", "Omar")] = 2;
  // In a request "t" is a number, here 410, while in the chat lines pushed above and below the
  // same key holds the words.
  for (auto [ar, en] : {std::pair{"هدى", "Huda"}, std::pair{"ماجد", "Majid"}})
    Social::store()["freq_in"].push_back(Json{{"n", pick(ar, en)}, {"f", "sayyaf"}, {"t", 410}});
  // The channel's key is "dm:" and the friend's name, so the name must match the befriended one
  // letter for letter, and also the one the social_dm picture opens.
  const std::string dm = "dm:" + pick("لينا", "Lina");
  Social::_push(dm, Json{{"n", pick("لينا", "Lina")}, {"f", "sayyaf"}, {"t", pick("جاهزة للمباراة؟", "Ready for a match?")},
                         {"me", false}});
  Social::_push(dm, Json{{"n", me}, {"f", "sayyaf"}, {"t", pick("دقيقة وأكون معك", "Give me a minute")}, {"me", true}});
  // Emptied last, so nothing that the seeding calls above may have queued is carried into the
  // picture.
  Social::pending.clear();
}

// Fills in what the Majlis pictures share and leaves the name, the page and the running time to
// the caller. The qualified call at the end reaches the fixture's one-argument shoot, not this
// helper of the same name.
void shoot(const std::string& name, const std::function<void(MenuUi&)>& setup, double seconds = 1.2) {
  MenuShot shot;
  shot.folder = "5";
  shot.name = name;
  shot.player = majlis_player;
  shot.setup = setup;
  shot.seconds = seconds;
  shot.slack = 1e-6;
  shot.reset_glyphs = true;
  qv::shoot(shot);
}

TEST_F(MenuSocialRender, EachMajlisTabAndAThread) {
  shoot("social_global", [](MenuUi& ui) {
    ui._open("social");
    ui.social._choose_social_tab("global");
  });
  shoot("social_tribe", [](MenuUi& ui) {
    ui._open("social");
    ui.social._choose_social_tab("tribe");
  });
  shoot("social_friends", [](MenuUi& ui) {
    ui._open("social");
    ui.social._choose_social_tab("friends");
  });
  // The name is picked by the language inside the setup, when the picture's language is already in
  // force; it has to be the friend for whom majlis_player wrote a thread.
  shoot("social_dm", [](MenuUi& ui) {
    ui._open("social");
    ui.social._open_dm(T::arabic() ? "لينا" : "Lina");
  });
  // Starts from the same seeded player and takes away what was given: friends by their id, then
  // the waiting requests. Both go before the page opens, so its first frame already shows neither.
  shoot("social_friends_none", [](MenuUi& ui) {
    for (const auto& f : Social::friends()) Social::remove_friend(json_str(f, "id"));
    Social::store()["freq_in"] = Json::array();
    ui._open("social");
    ui.social._choose_social_tab("friends");
  });
}

}  // namespace
}  // namespace qv
