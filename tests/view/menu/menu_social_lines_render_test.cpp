// A tribe's system lines name a player: each line reads in the direction of
// its sentence's language, the name kept whole inside it, whichever script
// the name is written in. The pictures go to build/menu/5/ (tribe chat with a
// player named in the other script); the checks read the shaped lines.
#include <gtest/gtest.h>

#include <string>

#include "game/profile.hpp"
#include "game/social.hpp"
#include "platform/text/font.hpp"
#include "tests/view/menu/menu_fixture.hpp"
#include "text/text.hpp"
#include "ui/ui.hpp"
#include "view/menu/menu_ui.hpp"

namespace qv {
namespace {

using MenuSocialLines = MenuRenderFixture;

// A name in the other script from the game's language.
std::string other_name() { return T::arabic() ? "Falcon 7" : "صقر الرمال"; }

// The left edge of the glyphs that came from the code points of `part`.
float left_of(const ShapedLine& l, const std::string& line, const std::string& part) {
  const size_t at = line.find(part);
  if (at == std::string::npos) return -1;
  const uint32_t from = uint32_t(utf8_to_u32(line.substr(0, at)).size());
  const uint32_t to = from + uint32_t(utf8_to_u32(part).size());
  float x = 1e9f;
  for (const ShapedGlyph& g : l.glyphs)
    if (g.cluster >= from && g.cluster < to) x = std::min(x, g.x);
  return x;
}

// Every tribe note and a few other sentences with a name in them: the line's
// direction is the language's, the sentence's first word stands on the
// reading side of the name when it comes first, and the name reads whole.
TEST_F(MenuSocialLines, SentencesWithANameReadInTheirLanguagesDirection) {
  Fonts::set_dir(std::string(QV_ASSET_DIR) + "/fonts");
  for (const char* lang : {"en", "ar"}) {
    SCOPED_TRACE(lang);
    T::set_lang(lang);
    const std::string name = other_name();
    struct Case {
      std::string line;
      std::string word;  // a word of the sentence itself
    };
    const Case cases[] = {
        {T::f("tribe_joined", name), T::arabic() ? "انضمّ" : "joined"},
        {T::f("tribe_founded", name), T::arabic() ? "أسّس" : "created"},
        {T::f("tribe_quit", name), T::arabic() ? "غادر" : "left"},
        {T::f("tribe_out", name), T::arabic() ? "أُخرج" : "removed"},
        {T::f("tribe_asked", name, T::unit_name("rami")), T::arabic() ? "يطلب" : "asks"},
        {T::f("tribe_gave", name, T::unit_name("rami")), T::arabic() ? "أهدى" : "gave"},
        {T::f("fr_accepted", name), ""},
    };
    const Font& f = *Ui::font(700);
    for (const Case& k : cases) {
      SCOPED_TRACE(k.line);
      const ShapedLine l = TextShaper::shape_uncached(f, k.line, 21);
      EXPECT_EQ(l.rtl, T::arabic()) << "the sentence's direction, not the name's";
      if (k.word.empty()) continue;
      const bool name_first = k.line.find(name) < k.line.find(k.word);
      const float xn = left_of(l, k.line, name), xw = left_of(l, k.line, k.word);
      // Reading order: in English left to right, in Arabic right to left.
      EXPECT_EQ(xn < xw, name_first != T::arabic()) << "name at " << xn << ", word at " << xw;
    }
    // The Latin name inside Arabic keeps its own order ("Falcon" left of "7").
    if (T::arabic()) {
      const std::string line = T::f("tribe_joined", name);
      const ShapedLine l = TextShaper::shape_uncached(f, line, 21);
      EXPECT_LT(left_of(l, line, "Falcon"), left_of(l, line, "7"));
    }
    // A name in the language's own script is left as it was.
    EXPECT_EQ(T::f("tribe_joined", T::arabic() ? "صقر" : "Saqr"),
              T::arabic() ? "انضمّ صقر إلى القبيلة" : "Saqr joined the tribe");
  }
  T::set_lang("en");
}

// The tribe chat after a player named in the other script joins: its
// system line reads "صقر الرمال joined the tribe" with the name at the left
// in English, and "انضمّ Falcon 7 إلى القبيلة" from the right in Arabic.
TEST_F(MenuSocialLines, TribeChatNamesInTheOtherScript) {
  MenuShot shot;
  shot.folder = "5";
  shot.name = "tribe_chat_names";
  shot.player = [] {
    new_player(other_name());
    seasoned_player();
    Profile::data["chests"] = Json::array();
    Profile::data["chat_ok"] = true;
    Social::leave();
    Social::reset();
    Social::events.clear();
    for (const auto& t : Social::find_tribes(""))
      if (Social::can_join(t) && Social::join(json_str(t, "id"))) break;
    Social::pending.clear();
  };
  shot.setup = [](MenuUi& ui) {
    ui._open("social");
    ui.social._choose_social_tab("tribe");
    ui.nav.tribe_view = "chat";
  };
  shot.late = [](MenuUi& ui) {
    ui.social._social_cache();  // the rows the next frame draws
    int notes = 0;
    for (const MenuSocial::ChatRow& r : ui.social.cache.lines) {
      if (!r.note || r.text.find(other_name()) == std::string::npos) continue;
      ++notes;
      const ShapedLine l = TextShaper::shape_uncached(*Ui::font(700), r.text, 19);
      EXPECT_EQ(l.rtl, T::arabic()) << r.text;
    }
    EXPECT_GT(notes, 0) << "the join line names the player";
  };
  shot.seconds = 1.2;
  shot.slack = 1e-6;
  shot.reset_glyphs = true;
  shoot(shot);
}

}  // namespace
}  // namespace qv
