// Pictures of the support tab: the overview with a thread of each state and
// an open conversation, drawn under Mesa into build/menu/4/ in Arabic and
// English at 1280×720 and 2400×1080 (1600×720 of content). The pictures are
// for eyes.
#include <gtest/gtest.h>

#include <string>

#include "core/clock.hpp"
#include "game/profile.hpp"
#include "net/contact.hpp"
#include "tests/view/menu/menu_fixture.hpp"
#include "text/text.hpp"
#include "view/menu/menu_ui.hpp"

namespace qv {
namespace {

// Sets up made-up support threads and takes pictures of the settings' support tab in three states:
// the overview, an open conversation and the same conversation scrolled back. Each picture names a
// function that fills the contact state, the thread to open and a scroll distance. That function
// runs from the shot's player step, since the texts are chosen by the language current at that
// moment. The contact state is shared by the whole program, so it is reset after each test.
class MenuContactRender : public MenuRenderFixture {
 protected:
  void TearDown() override {
    Contact::reset();
    MenuRenderFixture::TearDown();
  }
};

// Picks the language when called, not when drawn. Threads built before a change of language would
// keep the old texts, so they have to be built anew for each picture.
Json say(const char* who, const char* ar, const char* en, int64_t at) {
  return Json{{"who", who}, {"text", T::arabic() ? ar : en}, {"at", at}};
}

// Three threads: a fresh answer, an answered one and one still waiting.
void threads() {
  // Clears whatever the previous picture left, since this runs again for every one. Ids are fixed
  // at 3, 2 and 1, and the shots below open a thread by that id.
  Contact::reset();
  Contact::fake = true;
  const int64_t now = clock::unix_now();
  const int64_t day = 86400;
  Contact::messages = Json::array(
      {Json{{"id", 3}, {"at", now - 2 * day}, {"last", now - 3600}, {"kind", "problem"}, {"fresh", true},
            {"msgs", Json::array({say("player", "توقفت اللعبة بعد المعركة الأخيرة، فهل من حل؟",
                                      "The game froze after my last battle. Is there a fix?", now - 2 * day),
                                  say("team", "شكرًا لإبلاغك! أصلحنا الخلل، فحدّث اللعبة من فضلك.",
                                      "Thanks for telling us! We fixed it; please update the game.", now - 3600)})}},
       Json{{"id", 2}, {"at", now - 6 * day}, {"last", now - 5 * day}, {"kind", "purchase"}, {"fresh", false},
            {"msgs", Json::array({say("player", "لم تصلني الجواهر بعد الشراء.", "My gems did not arrive after buying.",
                                      now - 6 * day),
                                  say("team", "أضفناها إلى حسابك، ونعتذر عن التأخير.",
                                      "We added them to your account. Sorry for the wait.", now - 5 * day)})}},
       Json{{"id", 1}, {"at", now - 9 * day}, {"kind", "idea"}, {"fresh", false},
            {"msgs", Json::array({say("player", "أقترح خريطة جديدة في الصحراء\nمع عاصفة رملية.",
                                      "A desert map\nwith a sandstorm, please.", now - 9 * day)})}}});
  Contact::unread = 0;  // the fresh row stays green for the picture
}

// A longer conversation than the area holds.
void conversation() {
  // Rebuilds all three threads first, then swaps the messages of the first one, id 3. The others
  // stay in place, and the times keep running from oldest to newest.
  threads();
  const int64_t now = clock::unix_now();
  const int64_t day = 86400;
  Json& msgs = Contact::messages[0]["msgs"];
  msgs = Json::array(
      {say("player", "توقفت اللعبة بعد المعركة الأخيرة، فهل من حل؟", "The game froze after my last battle. Is there a fix?",
           now - 3 * day),
       say("team", "نأسف لذلك! ما نوع جهازك؟ وهل يحدث هذا في كل معركة؟",
           "Sorry about that! Which phone do you use, and does it happen after every battle?", now - 3 * day + 3600),
       say("player", "هاتف قديم نوعًا ما، ويحدث بعد معارك الجواهر فقط.",
           "A fairly old phone, and only after gem battles.", now - 2 * day),
       say("team",
           "شكرًا، هذا يساعدنا كثيرًا. وجدنا الخلل في شاشة النتائج عند جمع الجواهر، وسيصل الإصلاح في التحديث القادم "
           "خلال أيام قليلة.",
           "Thanks, that helps a lot. We found the fault in the results screen when gems are counted, and the fix "
           "comes with the next update in a few days.",
           now - 2 * day + 7200),
       say("player", "رائع، شكرًا لكم!", "Great, thank you!", now - day),
       say("team", "صدر التحديث الآن. أخبرنا إن عاد الخلل.", "The update is out now. Tell us if it comes back.",
           now - 3600)});
  Contact::messages[0]["last"] = now - 3600;
}

// `open` is a thread's id, with 0 for the overview. `scroll` is measured in the tab's own units,
// where one message is 70.
void shoot(const std::string& name, void (*player)(), int64_t open, float scroll = 0) {
  MenuShot shot;
  shot.folder = "4";
  shot.name = name;
  shot.player = [player] {
    new_player(T::arabic() ? "سارة" : "Sara");
    seasoned_player();
    // Leaves no chest waiting, so that none comes up in front of the tab.
    Profile::data["chests"] = Json::array();
    player();
  };
  shot.setup = [open](MenuUi& ui) {
    ui._open("settings");
    // The tab and the open thread are set after `_open`, so they apply to the panel that has just
    // been opened.
    ui.nav.set_tab = 3;
    ui.contact.open = open;
  };
  // Applied late, after the frames have run, so the panel has settled with the thread open before
  // the distance is set.
  shot.late = [scroll](MenuUi& ui) { ui._scroll = scroll; };
  shot.seconds = 1.2;
  shot.slack = 1e-6;
  shot.reset_glyphs = true;
  qv::shoot(shot);
}

TEST_F(MenuContactRender, OverviewAndThread) {
  shoot("contact_overview", &threads, 0);
  // The 3 is the id given to the first thread, the one whose messages `conversation` replaces.
  shoot("contact_thread", &conversation, 3);
  // Dragged back by two messages: older ones show, with the mark below.
  shoot("contact_thread_back", &conversation, 3, 140);
}

}  // namespace
}  // namespace qv
