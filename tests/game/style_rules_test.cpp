/*
 * Checks the style item table, the lookups built on it and the styles given to bots. The table
 * test ties ids, kinds and per-kind orders together and matches the season roads against the same
 * items. The bot test then relies on those orders, since it names the allowed plain items by their
 * position in them.
 */
#include <gtest/gtest.h>

#include <set>
#include <string>

#include "game/season_rules.hpp"
#include "game/style_rules.hpp"

using qv::StyleRules;

TEST(RulesStyle, Table) {
  EXPECT_EQ(StyleRules::ITEMS.size(), 42u);
  std::set<std::string> ids;
  for (const auto& it : StyleRules::ITEMS) {
    // insert reports false in second when the id is already there, which is how a duplicate shows
    // up.
    EXPECT_TRUE(ids.insert(std::string(it.id)).second) << it.id;
    EXPECT_TRUE(StyleRules::is_kind(it.kind));
    // Titles already use 't', so trails take 'r'.
    const char prefix = it.kind == "title" ? 't' : it.kind == "frame" ? 'f' : it.kind == "ko" ? 'k' : 'r';
    EXPECT_EQ(it.id[0], prefix) << it.id;
  }
  // The four sizes add up to the whole table, 22 + 9 + 6 + 5 = 42, so a new item must change both
  // its kind's count and the total.
  EXPECT_EQ(StyleRules::order("title").size(), 22u);
  EXPECT_EQ(StyleRules::order("frame").size(), 9u);
  EXPECT_EQ(StyleRules::order("ko").size(), 6u);
  EXPECT_EQ(StyleRules::order("trail").size(), 5u);
  EXPECT_TRUE(StyleRules::order("hat").empty());
  // Every season road item is a season item of its theme or of every theme.
  for (const auto& th : qv::SeasonRules::THEMES) {
    for (auto id : th.items) {
      const auto* it = StyleRules::find(id);
      // ASSERT leaves the test here, as the next line would read through a null pointer.
      ASSERT_NE(it, nullptr) << id;
      EXPECT_TRUE(it->theme == th.id || it->theme == "any") << id;
    }
  }
}

TEST(RulesStyle, Lookups) {
  // Unknown and empty ids are legal input: the kind comes back empty and the colour falls back to
  // white.
  EXPECT_EQ(StyleRules::kind_of("nope"), "");
  EXPECT_EQ(StyleRules::kind_of(""), "");
  EXPECT_EQ(StyleRules::col_of("nope"), "#FFFFFF");
  auto white = StyleRules::color_of("nope");
  EXPECT_FLOAT_EQ(white.r, 1.0f);
  EXPECT_FLOAT_EQ(white.b, 1.0f);
  auto red = StyleRules::color_of("f_sadu");  // #C0392B
  EXPECT_NEAR(red.r, 192 / 255.0, 1e-6);
  EXPECT_NEAR(red.g, 57 / 255.0, 1e-6);
  EXPECT_NEAR(red.b, 43 / 255.0, 1e-6);
  EXPECT_TRUE(StyleRules::is_given("f_week"));
  EXPECT_TRUE(StyleRules::is_given("f_palm"));
  EXPECT_FALSE(StyleRules::is_season("f_week"));
  EXPECT_FALSE(StyleRules::is_given("f_gold"));
  EXPECT_EQ(StyleRules::theme_of_month("2026-02"), "storm");
  // Counts forward to the theme's next month, 0 if it is running now. The themes come round again,
  // so from March caravan is one month off. "any" never waits, and a month with year 0000 gives 0.
  EXPECT_EQ(StyleRules::months_until("2026-01", "caravan"), 0);
  EXPECT_EQ(StyleRules::months_until("2026-01", "storm"), 1);
  EXPECT_EQ(StyleRules::months_until("2026-01", "nights"), 2);
  EXPECT_EQ(StyleRules::months_until("2026-01", "any"), 0);
  EXPECT_EQ(StyleRules::months_until("2026-03", "caravan"), 1);
  EXPECT_EQ(StyleRules::months_until("0000-03", "caravan"), 0);
}

TEST(RulesStyle, BotStyle) {
  // Equal arguments must give an equal style, so a bot looks the same wherever it is shown.
  auto a = StyleRules::bot_style("Nasser", 0.3, "2026-03");
  auto b = StyleRules::bot_style("Nasser", 0.3, "2026-03");
  EXPECT_EQ(a.title, b.title);
  EXPECT_EQ(a.frame, b.frame);
  const auto titles = StyleRules::order("title");
  const auto frames = StyleRules::order("frame");
  int got_title = 0, got_frame = 0;
  for (int i = 0; i < 600; ++i) {
    auto s = StyleRules::bot_style("bot" + std::to_string(i), 0.0, "2026-03");
    if (!s.title.empty()) {
      ++got_title;
      const auto* it = StyleRules::find(s.title);
      ASSERT_NE(it, nullptr);
      if (!StyleRules::is_season(s.title)) {
        // With 0.0 as the second argument, a title outside the seasons may only be one of the
        // first three in the order.
        EXPECT_TRUE(s.title == titles[0].id || s.title == titles[1].id || s.title == titles[2].id) << s.title;
      } else {
        // nights is the theme of 2026-03, the month passed in.
        EXPECT_TRUE(it->theme == "nights" || it->theme == "any") << s.title;
      }
    }
    if (!s.frame.empty()) {
      ++got_frame;
      EXPECT_NE(s.frame, "f_week");
      if (!StyleRules::is_season(s.frame)) {
        EXPECT_TRUE(s.frame == frames[0].id || s.frame == frames[1].id) << s.frame;
      }
    }
  }
  // Near 45 % of bots wear a title and 25 % a frame.
  EXPECT_GT(got_title, 200);
  // Of 600 bots, 45 % is 270 and 25 % is 150, so the bounds leave 70 and 50 either way.
  EXPECT_LT(got_title, 340);
  EXPECT_GT(got_frame, 100);
  EXPECT_LT(got_frame, 200);
}
