// The squad battle's marks over the world against the layer's real frame: a
// grid of anchors over the buttons, plates, event line and chat button, in
// both languages, both hands and both content widths, placed as the layer
// places them; and the player's own chat word while an event line is up.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>

#include "game/profile.hpp"
#include "platform/gfx/recording_canvas.hpp"
#include "text/text.hpp"
#include "ui/mark_placer.hpp"
#include "ui/ui.hpp"
#include "view/art/unit_view.hpp"
#include "view/battle/hud.hpp"
#include "view/battle/match_harness.hpp"

namespace qv {
namespace {

using Kind = MarkPlacer::Kind;

bool meet(const Rect& a, const Rect& b) { return !a.intersect(b).empty(); }
bool whole(const Rect& a, const Rect& s) {
  return a.x >= s.x - 0.01f && a.y >= s.y - 0.01f && a.right() <= s.right() + 0.01f && a.bottom() <= s.bottom() + 0.01f;
}
float gap_to(const Rect& r, Vec2 p) {
  const Vec2 n{std::clamp(p.x, r.x, r.right()), std::clamp(p.y, r.y, r.bottom())};
  return float((n - p).length());
}

struct Battle {
  MatchHarness h;
  std::shared_ptr<Hud> hud = std::make_shared<Hud>();
  explicit Battle(const Json& settings) : h(settings) { h.mv->hud = hud; }
  Sim::Squad& me() { return *h.mv->me(); }
  void to_play(Vec2 size) {
    h.start();
    h.run_to_go();
    if (me().pending) hud->_choose(0);
    h.run(2);
    hud->set_size(size);
  }
};

// How the layer hid marks before they were placed, for the figures: a name
// tag was not drawn when its box met a round button (the radii it used) or a
// plate; a price tag slid in from the screen's edges and sideways off the
// buttons, and was not drawn when still cut or on either.
struct OldRules {
  std::vector<Rect> keep;
  struct Round {
    Vec2 c;
    float r;
  };
  std::vector<Round> rounds;
  Rect screen;

  explicit OldRules(Hud& hud) {
    const Vec2 s = hud.size();
    screen = Rect{0, 0, s.x, s.y}.grown(-4);
    keep = hud._top_plates();
    if (const Rect line = hud._banner_plate(); !line.empty()) keep.push_back(line.grown(6));
    rounds = {{hud._joy_home(), Hud::JOY_R + 7},
              {hud._turbo_centre(), 74},
              {hud._power_centre(), 84},
              {hud._spell_centre(), 66},
              {hud._emote_centre(), 40}};
  }
  bool on_round(const Rect& a) const {
    return std::any_of(rounds.begin(), rounds.end(), [&](const Round& o) {
      const Vec2 n{std::clamp(o.c.x, a.x, a.right()), std::clamp(o.c.y, a.y, a.bottom())};
      return (n - o.c).length() < o.r;
    });
  }
  bool on_plate(const Rect& a) const {
    return std::any_of(keep.begin(), keep.end(), [&](const Rect& k) { return meet(a, k); });
  }
  bool name_hidden(Vec2 a, float count_w, float name_w) const {
    const float x0 = a.x - 64 - count_w - 5;
    const Rect tag{x0, a.y - 22, a.x + 22 + name_w + 5 - x0, 42};
    return on_round(tag) || on_plate(tag);
  }
  bool price_hidden(Vec2 p) const {
    Rect whole_tag(p.x - 66, p.y - 40, 132, 66);
    whole_tag = whole_tag.moved({std::clamp(whole_tag.x, screen.x, screen.right() - whole_tag.w) - whole_tag.x,
                                 std::clamp(whole_tag.y, screen.y, screen.bottom() - whole_tag.h) - whole_tag.y});
    for (const Round& o : rounds) {
      const Vec2 n{std::clamp(o.c.x, whole_tag.x, whole_tag.right()),
                   std::clamp(o.c.y, whole_tag.y, whole_tag.bottom())};
      if ((n - o.c).length() >= o.r) continue;
      whole_tag = whole_tag.moved(
          {o.c.x > whole_tag.center().x ? (o.c.x - o.r) - whole_tag.right() : (o.c.x + o.r) - whole_tag.x, 0.0f});
    }
    return !whole(whole_tag, screen) || on_round(whole_tag) || on_plate(whole_tag);
  }
};

// Over a grid of anchors, each with two rivals' tags on one spot (a gem
// count and a 100 px name, as a typical tag), one rival's chat word and a
// chest's price tag just below: every mark shows, whole on screen, no two
// meet, the price tag stays beside its chest. The share of anchors where a
// needed mark had to lie under a button or plate is printed, beside the share
// where the old rules hid a name or a price.
TEST(HudMarks, AGridOfAnchorsOverTheRealFrameLosesNoNeededMark) {
  struct Config {
    Vec2 size;
    const char* lang;
    bool lefty;
  };
  const Config configs[] = {{{1280, 720}, "en", false}, {{1280, 720}, "ar", false}, {{1600, 720}, "en", false},
                            {{1600, 720}, "ar", false}, {{1280, 720}, "en", true},  {{1600, 720}, "ar", true}};
  for (const Config& k : configs) {
    const std::string name = std::string(k.lang) + (k.size.x > 1300 ? " 2400x1080" : " 1280x720") +
                             (k.lefty ? " lefty" : "");
    SCOPED_TRACE(name);
    T::set_lang(k.lang);
    Battle b(Json{{"lefty", k.lefty}});
    b.to_play(k.size);
    b.hud->banner(std::string(T::t("ev_gem_rain")), Color::rgb(0xC77DFF));
    b.hud->banner_now->age = 1.0;
    RecordingCanvas first(k.size);
    b.hud->draw(first, k.size);  // the top bar's plates take their places
    ASSERT_TRUE(b.hud->emote_shown());
    const FontPtr f26 = Ui::font_for(26);
    ASSERT_NE(f26, nullptr);
    const float count_w = Ui::ink(f26, "12", 26).w,
                word_w = Ui::ink(f26, T::arabic() ? Profile::EMOTES_DEFAULT[2] : Profile::EMOTES_DEFAULT_EN[2], 26).w;
    const OldRules old(*b.hud);
    MarkPlacer p;
    int anchors = 0, old_names = 0, old_prices = 0, alone_under = 0, names_under = 0, prices_under = 0, words_under = 0;
    for (float y = 110; y <= k.size.y - 10; y += 40)
      for (float x = 20; x <= k.size.x - 20; x += 40) {
        const Vec2 a{x, y};
        ++anchors;
        old_names += old.name_hidden(a, count_w, 100);
        old_prices += old.price_hidden({a.x, std::min(a.y + 60.0f, k.size.y - 1)});
        // A typical tag alone, as the old figure counts it.
        b.hud->_frame_marks(p);
        alone_under += p.place({Kind::Name, Hud::tag_box(a, count_w, 100, false, false)}).under;
        b.hud->_frame_marks(p);
        const Vec2 chest{a.x, std::min(a.y + 60.0f, k.size.y - 1)};  // a chest off the screen has no tag
        const auto price = p.place({Kind::Price, Hud::price_box(chest)});
        const auto one = p.place({Kind::Name, Hud::tag_box(a, count_w, 100, false, false)});
        const auto two = p.place({Kind::Name, Hud::tag_box(a + Vec2(6.0f, 4.0f), count_w, 100, false, false)});
        const auto word = p.place({Kind::Chat, Hud::chat_box(a + one.moved, word_w)});
        for (const auto* m : {&price, &one, &two, &word}) {
          ASSERT_TRUE(m->shown) << "a needed mark left out at " << x << ", " << y;
          EXPECT_TRUE(whole(m->box, p.screen())) << "cut by the edge at " << x << ", " << y;
        }
        EXPECT_LE(gap_to(price.box, chest), MarkPlacer::reach_of(Kind::Price) + 0.1f)
            << "a price astray at " << x << ", " << y;
        const auto marks = p.marks();
        for (std::size_t i = 0; i < marks.size(); ++i)
          for (std::size_t j = i + 1; j < marks.size(); ++j)
            EXPECT_FALSE(meet(marks[i], marks[j])) << "two marks meet at " << x << ", " << y;
        names_under += one.under || two.under;
        prices_under += price.under;
        words_under += word.under;
      }
    ASSERT_GT(anchors, 0);
    auto pc = [&](int n) { return 100.0 * n / anchors; };
    std::printf(
        "MARKS %s, %d anchors: a name tag hidden before %.0f %%, under a button or plate now %.0f %% "
        "(%.0f %% with a second tag, a word and a chest beside it); a price tag hidden before %.0f %%, "
        "under now %.0f %%; the chat word under now %.0f %%\n",
        name.c_str(), anchors, pc(old_names), pc(alone_under), pc(names_under), pc(old_prices), pc(prices_under),
        pc(words_under));
    EXPECT_LT(alone_under, old_names) << "fewer names under than were hidden before";
  }
  T::set_lang("en");
}

// The player's own chat word while an event line is up: it shows, off the
// line's plate, as ink letters with no outline on a pale bubble.
TEST(HudMarks, TheOwnChatWordShowsWhileAnEventLineIsUp) {
  for (const char* lang : {"en", "ar"}) {
    SCOPED_TRACE(lang);
    T::set_lang(lang);
    Battle b(Json::object());
    const Vec2 size{1280, 720};
    b.to_play(size);
    b.hud->banner(std::string(T::t("ev_gem_rain")), Color::rgb(0xC77DFF));
    b.hud->banner_now->age = 0.4;  // early in its 3.2 s
    const std::string word(T::arabic() ? Profile::EMOTES_DEFAULT[1] : Profile::EMOTES_DEFAULT_EN[1]);
    b.hud->emote(b.me().idx, word);
    b.hud->emotes[b.me().idx].age = 0.5;
    RecordingCanvas c(size);
    b.hud->draw(c, size);
    const auto words = c.texts(word);
    ASSERT_EQ(words.size(), 1u) << "the own word is not shown";
    EXPECT_FALSE(meet(words[0]->bounds, b.hud->_banner_plate())) << "under the event line";
    EXPECT_EQ(words[0]->color, Hud::INK);
    EXPECT_EQ(words[0]->width, 0.0f) << "an outline fills ink letters in";
  }
  T::set_lang("en");
}

// A hurt monster whose head shows under the first power's caption draws no
// bar over it; in the open its bar shows.
TEST(HudMarks, AMonsterBarKeepsOffTheButtonsCaptions) {
  Battle b(Json::object());
  const Vec2 size{1280, 720};
  b.to_play(size);
  Sim& sim = *b.h.mv->sim;
  Sim::UnitRef m;
  for (const auto& u : sim.monsters)
    if (u && u->alive && b.h.mv->_units.count(u->id) && b.h.mv->_units.at(u->id)->visible) m = u;
  ASSERT_TRUE(m) << "no monster in sight";
  m->hp = m->max_hp / 2;
  const float head = b.h.mv->_units.at(m->id)->head_height;
  const float bw = 44 + 46 * float(m->radius) + 6;
  auto bars_at = [&](Vec2 want) {
    // The ground point whose head shows nearest `want`.
    glm::vec3 at{};
    float best = 1e9f;
    for (float x = -40; x <= 40; x += 0.25f)
      for (float z = -40; z <= 40; z += 0.25f) {
        const glm::vec3 p(b.me().pos.x + x, head, b.me().pos.y + z);
        bool behind = false;
        const float d = (b.hud->_screen(p, &behind) - want).length();
        if (!behind && d < best) best = d, at = p;
      }
    EXPECT_LT(best, 10.0f);
    m->pos = {at.x, at.z};
    RecordingCanvas c(size);
    b.hud->draw(c, size);
    int n = 0;
    for (const DrawItem& it : c.items())
      n += it.kind == DrawItem::Kind::RoundBox && it.color == Hud::INK && it.radius == 5 &&
           std::abs(it.bounds.w - bw) < 0.5f && (it.bounds.center() - want).length() < 16;
    return n;
  };
  ASSERT_TRUE(Hud::captions()) << "a new player's buttons carry captions";
  EXPECT_EQ(bars_at(b.hud->_power_centre() + Vec2(0.0f, 68.0f)), 0) << "a bar over the caption";
  EXPECT_EQ(bars_at({size.x / 2 - 200.0f, size.y / 2}), 1) << "no bar in the open";
}

}  // namespace
}  // namespace qv
