// The news panel and the update notice without a screen: which post shows,
// the picture's room, where the link and the gift sit in both languages, the
// links that open, the gift claim's answers and the update button per build.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "core/log.hpp"
#include "game/fake_backend.hpp"
#include "game/profile.hpp"
#include "net/news.hpp"
#include "net/online.hpp"
#include "platform/image/image.hpp"
#include "platform/os/device.hpp"
#include "tests/view/menu/menu_fixture.hpp"
#include "text/text.hpp"
#include "view/menu/menu_ui.hpp"

namespace qv {
namespace {

// Dates come from a fixed base plus one day per id, so a higher id is newer and the clock plays no
// part. The body is the same in each post, so tests can look it up by its words.
Json post(int64_t id, std::string title) {
  return Json{{"id", id},
              {"at", 1767225600 + id * 86400},
              {"title_ar", "خبر " + std::to_string(id)},
              {"title_en", std::move(title)},
              {"body_ar", "نص الخبر"},
              {"body_en", "The words of the post."}};
}

// Shares its name with the class under test, which is why that one is written qv::MenuNews below.
// The static state of News, Online, Device and the log outlives a test, so TearDown has to put it
// back.
class MenuNews : public MenuFixture {
 protected:
  void SetUp() override {
    News::reset();
    start(std::filesystem::path(QV_BINARY_DIR) / "no_assets_here");
    Profile::data["chests"] = Json::array();
    open_menu();
    auto owned = std::make_unique<FakeDevice>();
    // Device takes the ownership; this plain pointer stays usable until the device is replaced in
    // TearDown.
    dev = owned.get();
    Device::set(std::move(owned));
    log::set_sink([this](std::string_view l) { logged.emplace_back(l); });
  }
  void TearDown() override {
    // The sink writes into this fixture's logged, so it must not outlive the fixture.
    log::set_sink({});
    Device::set(nullptr);
    News::reset();
    Online::asset_dir = keep_assets;
    qv::MenuNews::UPDATE_LINK.clear();
    MenuFixture::TearDown();
  }
  // Posts as the service keeps them (newest first), then the panel opened.
  void show(std::vector<Json> list, int64_t id = -1) {
    News::posts = Json::array();
    for (auto& p : list) News::posts.push_back(std::move(p));
    News::loaded = true;
    ui->_open("news");
    // Chosen after opening, so that opening can't replace it; -1 asks for no post in particular.
    // The run lets the panel come to rest before positions are read.
    ui->news.id = id;
    run(0.6);
  }
  // Takes the last match drawn, since a string can be on screen more than once, such as a title in
  // the list and on the page. Null when it isn't drawn.
  const DrawItem* text(std::string_view s) const {
    auto all = ci.texts(s);
    return all.empty() ? nullptr : all.back();
  }
  // The content rect of the panel at rest and the page beside the list.
  Rect content() const {
    // The margins must match the panel's own layout: 24 at both sides, 86 above, and 108 − 86 = 22
    // below.
    const Rect p = ui->_panel_rect();
    return {p.x + 24, p.y + 86, p.w - 48, p.h - 108};
  }
  Rect page() const {
    // The list takes 356 of the width, at the left in English and the right in Arabic, so the page
    // begins after it or at the content's left edge. Content 1000 wide gives a page of 644.
    const Rect c = content();
    return {T::arabic() ? c.x : c.x + 356, c.y, c.w - 356, c.h};
  }
  bool logged_has(std::string_view s) const {
    for (const auto& l : logged)
      if (l.find(s) != std::string::npos) return true;
    return false;
  }
  FakeDevice* dev = nullptr;
  std::vector<std::string> logged;
  // Read when the fixture is constructed, before SetUp or a test can change the folder.
  std::filesystem::path keep_assets = Online::asset_dir;
};

TEST_F(MenuNews, ThePostShownAndItsMarks) {
  struct Case {
    int64_t asked, shown;
  };
  // No choice (-1) and an id that isn't there (99) both fall back to the newest post, 3; a known
  // id is kept.
  for (const Case c : {Case{-1, 3}, Case{2, 2}, Case{99, 3}}) {
    News::reset();
    // The case before marked its post as seen, which would hide a missing mark here.
    Profile::data["news_seen"] = Json::array();
    show({post(3, "Third"), post(2, "Second"), post(1, "First")}, c.asked);
    EXPECT_EQ(ui->news.id, c.shown) << c.asked;
    EXPECT_TRUE(News::is_seen(c.shown)) << c.asked;
    // The shown post's title is on the page as well as in the list.
    const char* title = c.shown == 3 ? "Third" : "Second";
    EXPECT_EQ(ci.texts(title).size(), 2u) << c.asked;
    EXPECT_FALSE(News::is_seen(1)) << c.asked;
  }
  // A tap on a row shows that post.
  const DrawItem* first = text("First");
  ASSERT_NE(first, nullptr);
  // Post 3 is on the page now, so "First" is only in the list and the tap lands on its row.
  ui->touch(first->bounds.center());
  frame();
  EXPECT_EQ(ui->news.id, 1);
  EXPECT_TRUE(News::is_seen(1));
}

TEST_F(MenuNews, EmptyStates) {
  struct Case {
    bool loaded, busy;
    const char* key;
  };
  // With no posts the two flags pick the message: loaded gives the empty one, a running fetch the
  // loading one, neither the offline one.
  for (const Case c : {Case{true, false, "news_empty"}, Case{false, true, "news_loading"},
                       Case{false, false, "news_offline"}}) {
    News::reset();
    News::loaded = c.loaded;
    News::busy = c.busy;
    ui->_open("news");
    run(0.4);
    EXPECT_NE(text(T::t(c.key)), nullptr) << c.key;
  }
}

TEST_F(MenuNews, PictureRoom) {
  // A tall picture fills the height of its slot.
  const auto dir = std::filesystem::path(QV_BINARY_DIR) / "news_test_assets";
  // At one wide to four high the height is the limit, so the drawn height tells the slot's height.
  Image tall(60, 240);
  for (auto& b : tall.pixels) b = 200;
  std::filesystem::create_directories(dir / "news");
  ASSERT_TRUE(write_png(dir / "news" / "tall.png", tall));
  Online::asset_dir = dir;
  const Rect pg = page();
  const float room_top = pg.y + 78, room_h = pg.bottom() - 16 - room_top;
  struct Case {
    int64_t id;
    const char* file;  // "" no picture yet
    bool words;
    float slot_h;
  };
  // Without words the picture gets the whole room; with them 62% of it, rounded, so a room of 400
  // leaves a slot of 248. The last case has words but a file that doesn't exist, and its waiting
  // text must sit in the middle of that same slot.
  for (const Case c : {Case{4, "news/tall.png", false, room_h}, Case{5, "news/tall.png", true, std::round(room_h * 0.62f)},
                       Case{6, "", true, std::round(room_h * 0.62f)}}) {
    News::reset();
    News::fake = true;
    Json p = post(c.id, "Art");
    p["img"] = true;
    p["img_file"] = *c.file ? c.file : "news/missing.png";
    if (!c.words) p["body_ar"] = p["body_en"] = "";
    show({p});
    const DrawItem* pic = nullptr;
    for (const DrawItem* it : ci.of(DrawItem::Kind::Image))
      if (pg.contains(it->bounds.center())) pic = it;
    const DrawItem* words = text("The words of the post.");
    if (*c.file) {
      ASSERT_NE(pic, nullptr) << c.words;
      EXPECT_NEAR(pic->bounds.h, c.slot_h, 1.5f) << c.words;
      EXPECT_NEAR(pic->bounds.center().y, room_top + c.slot_h / 2, 1.5f) << c.words;
      EXPECT_EQ(text(T::t("news_loading")), nullptr);
    } else {
      EXPECT_EQ(pic, nullptr);
      const DrawItem* wait = text(T::t("news_loading"));
      ASSERT_NE(wait, nullptr);
      EXPECT_NEAR(wait->bounds.center().y, room_top + c.slot_h / 2, 6);
    }
    ASSERT_EQ(words != nullptr, c.words);
    if (words) {
      EXPECT_GE(words->bounds.y, room_top + c.slot_h + 12 - 1);
    }
  }
  std::filesystem::remove_all(dir);
}

TEST_F(MenuNews, LinkAboveGiftAndReadingSide) {
  Json p = post(5, "Gifted");
  p["link"] = "https://qorvane.game/news/5";
  p["gift"] = Json{{"coins", 1500}, {"chest", 6}, {"pearls", 20}};
  for (const char* lang : {"en", "ar"}) {
    T::set_lang(lang);
    show({p, post(4, "Older")});
    const bool ar = T::arabic();
    // Thousands are set apart by a no-break space: 1500 is drawn as 1 500.
    const DrawItem *more = text(T::t("news_more")), *word = text(T::t("news_gift")), *coins = text("1\u00A0500"),
                   *chest = text(T::f("news_chest", 6)), *pearls = text("20"), *claim = text(T::t("news_take"));
    ASSERT_TRUE(more && word && coins && chest && pearls && claim) << lang;
    EXPECT_LE(more->bounds.bottom(), word->bounds.y) << lang;
    // The list at the reading side, the page at the other.
    const DrawItem* row = ci.texts(ar ? "خبر 4" : "Older").front();
    EXPECT_EQ(row->bounds.center().x > content().center().x, ar) << lang;
    // The gift's parts run from the reading side, the button at the far end.
    const std::vector<const DrawItem*> order = {word, coins, chest, pearls, claim};
    // Each centre must lie strictly to the right of the one before in English and to the left in
    // Arabic.
    for (size_t i = 1; i < order.size(); ++i) {
      const float a = order[i - 1]->bounds.center().x, b = order[i]->bounds.center().x;
      EXPECT_EQ(ar ? a > b : a < b, true) << lang << " part " << i;
    }
  }
}

TEST_F(MenuNews, ReadMoreOpensOnlySecureLinks) {
  struct Case {
    const char* link;
    bool opens;
  };
  // The same link with https and with http: the first reaches the device exactly as written, the
  // second is refused with a log line, and the panel stays up both times.
  for (const Case c : {Case{"https://qorvane.game/news/7", true}, Case{"http://qorvane.game/news/7", false}}) {
    dev->opened.clear();
    logged.clear();
    Json p = post(7, "Linked");
    p["link"] = c.link;
    show({p});
    const DrawItem* more = text(T::t("news_more"));
    ASSERT_NE(more, nullptr) << c.link;
    ui->touch(more->bounds.center());
    EXPECT_EQ(dev->opened, c.opens ? std::vector<std::string>{c.link} : std::vector<std::string>{}) << c.link;
    EXPECT_EQ(logged_has("refused to open a link"), !c.opens) << c.link;
    EXPECT_EQ(ui->_panel, "news");
  }
}

TEST_F(MenuNews, ClaimAnswers) {
  struct Case {
    const char* what;
    Json gift;
    Json answer;  // to the claim
    bool chest_given;
    const char* toast;
    bool closes;
  };
  const Json coins{{"coins", 250}};
  const Json chest{{"chest", 8}, {"coins", 100}};
  // The claimed post is added to posts when the answer is sent, so the panel still has post 9 and
  // now finds it in taken.
  const Json ok{{"_code", 200}, {"ok", true}, {"result", {{"posts", Json::array()}, {"taken", {9}}}}};
  const Case cases[] = {
      {"claimed elsewhere", coins, {{"_code", 200}, {"ok", false}, {"why", "taken"}}, false, "news_taken", false},
      {"offline", coins, {{"_code", 0}}, false, "news_fail", false},
      {"refused", coins, {{"_code", 200}, {"ok", false}, {"why", "none"}}, false, "news_fail", false},
      {"coins", coins, ok, false, "news_got", false},
      {"a chest", chest, ok, true, "news_got", true},
  };
  for (const Case& c : cases) {
    News::reset();
    Profile::data["chests"] = Json::array();
    ui->_bumps.clear();
    ui->_toast.reset();
    // Made before show, so that the fetch the panel starts on opening reaches it.
    FakeBackend be;
    Json p = post(9, "Gift post");
    p["gift"] = c.gift;
    show({p});
    // The panel's own fetch of the posts comes first.
    while (be.waiting()) be.reply_ok({{"posts", {p}}, {"taken", Json::array()}});
    frame();
    const DrawItem* claim = text(T::t("news_take"));
    ASSERT_NE(claim, nullptr) << c.what;
    auto claims = [&be] {
      int n = 0;
      for (const auto& call : be.calls) n += json_str(call.body, "do") == "news_take";
      return n;
    };
    ui->touch(claim->bounds.center());
    ASSERT_EQ(claims(), 1) << c.what;
    // While the claim waits the button is inert: no second call.
    frame();
    ui->touch(claim->bounds.center());
    EXPECT_EQ(claims(), 1) << c.what;
    // Queued before the reply, so the chest is already waiting when the answer is handled; in that
    // case the panel closes.
    if (c.chest_given) Profile::queue_chest(8);  // the progress the answer brings
    Json answer = c.answer;
    if (json_bool(answer, "ok")) answer["result"]["posts"].push_back(p);
    ASSERT_TRUE(be.reply(answer)) << c.what;
    ASSERT_TRUE(ui->_toast.has_value()) << c.what;
    EXPECT_EQ(ui->_toast->text, T::t(c.toast)) << c.what;
    EXPECT_EQ(ui->_panel.empty(), c.closes) << c.what;
    const bool got = std::string_view(c.toast) == "news_got";
    EXPECT_EQ(ui->_bumps.count("coins"), got ? 1u : 0u) << c.what;
    // A refused claim must not be recorded here, even when the reason is that the gift was taken
    // elsewhere.
    EXPECT_EQ(std::count(News::taken.begin(), News::taken.end(), 9) == 1, got) << c.what;
    // Claimed on another device: the posts are asked again for the claims.
    const bool taken = json_str(c.answer, "why") == "taken";
    EXPECT_EQ(json_str(be.calls.back().body, "do") == "news", taken) << c.what;
  }
}

TEST_F(MenuNews, UpdateButtonPerBuild) {
  struct Case {
    const char* os;
    bool web;
    const char* link;  // the update link setting
    int reloads;
    std::vector<std::string> opened;
  };
  // A web build reloads instead of opening a link, and iOS has no button. With no setting, Android
  // gets the built-in link; a set http link opens nothing and doesn't fall back to it.
  const Case cases[] = {
      {"iOS", false, "", 0, {}},
      {"Linux", true, "", 1, {}},
      {"Android", false, "", 0, {qv::MenuNews::_update_link()}},
      {"Windows", false, "https://qorvane.game/get", 0, {"https://qorvane.game/get"}},
      {"Windows", false, "http://qorvane.game/get", 0, {}},
  };
  for (const Case& c : cases) {
    dev->os = c.os;
    dev->web = c.web;
    dev->reloads = 0;
    dev->opened.clear();
    qv::MenuNews::UPDATE_LINK = c.link;
    ui->_open("update");
    run(1.2);
    const bool ios = std::string_view(c.os) == "iOS";
    EXPECT_EQ(text(T::t("upd_ios")) != nullptr, ios) << c.os;
    const DrawItem* btn = text(T::t("upd_btn"));
    ASSERT_EQ(btn != nullptr, !ios) << c.os;
    // Where there is no button the tap goes near the foot of the screen, 78 px up, and on iOS that
    // closes the notice.
    ui->touch(btn ? btn->bounds.center() : Vec2{ui->size().x / 2, ui->size().y - 78});
    EXPECT_EQ(dev->reloads, c.reloads) << c.os;
    EXPECT_EQ(dev->opened, c.opened) << c.os << " " << c.link;
    // Only the stage closes it; the button leaves it up.
    EXPECT_EQ(ui->_panel.empty(), ios) << c.os;
    ui->_close();
  }
  qv::MenuNews::UPDATE_LINK.clear();
  EXPECT_EQ(qv::MenuNews::_update_link().rfind("https://", 0), 0u);
}

}  // namespace
}  // namespace qv
