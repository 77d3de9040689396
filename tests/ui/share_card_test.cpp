// The share card's texts, chips and layout, its button, the PNG delivery (to
// the pictures folder, or the page on the web) and the toast.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "core/clock.hpp"
#include "core/files.hpp"
#include "platform/gfx/recording_canvas.hpp"
#include "platform/loop/loop.hpp"
#include "platform/scene/node.hpp"
#include "platform/os/device.hpp"
#include "platform/os/share.hpp"
#include "platform/text/font.hpp"
#include "tests/platform/device_fixture.hpp"
#include "text/text.hpp"
#include "ui/share_card.hpp"
#include "ui/ui.hpp"
#include "ui_kit_fixture.hpp"

namespace qv {
namespace fs = std::filesystem;
namespace {

// Checks the share card through its static functions and through frames of a small scene tree,
// with a fake device, clock, script runner or renderer put in where a test needs one. The cache,
// the toast and the hooks are static, so the fixture resets them around the tests. Delivery tests
// store bytes under the key of the card's data, call share, step the tree until the returned
// completion is done, and then read the outcome word and the file, script or toast it left. Render
// tests count the calls of a stub renderer instead.
class ShareCardTest : public ::testing::Test {
 protected:
  void SetUp() override {
    test::kit_setup();
    ShareCard::clear_cache();
    ShareCard::hush();
  }
  void TearDown() override {
    // Both hooks are static and are given lambdas that capture a test's locals by reference. Left
    // set, a later share or render would call into variables that are gone.
    share::run_script = nullptr;
    ShareCard::render_with = nullptr;
    ShareCard::clear_cache();
    ShareCard::hush();
    test::kit_teardown();
  }
  static std::string read(const fs::path& p) {
    std::ifstream f(p, std::ios::binary);
    return std::string((std::istreambuf_iterator<char>(f)), std::istreambuf_iterator<char>());
  }
  // Frames of the tree until `c` is done.
  template <class V>
  V wait(Completion<V> c, int frames = 20) {
    // done() is asked before each frame, so a completion that is already done costs no frame. The
    // limit keeps one that never finishes from hanging the run; the check after the loop then
    // reports it.
    for (int i = 0; i < frames && !c.done(); ++i) tree.frame(1.0 / 60);
    EXPECT_TRUE(c.done());
    return c.value();
  }
  // Gives the outcome word, such as "saved" or "failed", or "" when nothing was delivered. The
  // name hides the share namespace inside the class, but share::run_script still works, because a
  // name before :: is looked up only among namespaces and types.
  std::string share(const Json& d) { return wait(ShareCard::share(tree.root(), d)); }
  bool prepare(const Json& d) { return wait(ShareCard::prepare(tree.root(), d)); }
  // Comes first because dir and dev are bound from it; in the same way tree comes after loop,
  // whose address it takes.
  test::DeviceFolder folder{"share_card_test"};
  const fs::path& dir = folder.dir;
  FakeDevice* dev = folder.dev;
  FrameLoop loop;
  SceneTree tree{&loop};
};

TEST_F(ShareCardTest, HeadlineAndSublineByModeAndPlace) {
  // In squad and last, a first place puts the win words in the headline and moves the rank to the
  // subline, while a lower place is itself the headline. An empty sub means the subline is not
  // compared in that row. The row without data shows the defaults: mode last, first of 16.
  struct Case {
    const char* data;
    const char* head;
    const char* sub;
  } cases[] = {
      {R"({"mode":"squad","place":1,"of":10})", "Victory!", "1st of 10   ·   10-squad battle"},
      {R"({"mode":"squad","place":3,"of":10})", "3rd of 10", "10-squad battle"},
      {R"({"mode":"last","place":2,"of":16})", "2nd of 16", "Last Knight"},
      {R"({"mode":"last","place":1,"of":16})", "The Last Knight!", "1st of 16"},
      {R"({"mode":"gems","place":1,"score":[5,2]})", "Victory!", "Gem Mine   ·   5 : 2"},
      {R"({"mode":"duo","place":1,"mate":"rami"})", "The Last Pair!", ""},
      {R"({"mode":"duo","place":2,"of":8,"mate":""})", "2nd of 8", "Last Knight Duo"},
      {R"({})", "The Last Knight!", "1st of 16"},
      // places past the podium keep their own number
      {R"({"mode":"last","place":5,"of":16})", "5th of 16", "Last Knight"},
      {R"({"mode":"squad","place":12,"of":16})", "12th of 16", "16-squad battle"},
      {R"({"mode":"last","place":22,"of":30})", "22nd of 30", "Last Knight"},
  };
  for (const auto& c : cases) {
    Json d = json_parse(c.data);
    EXPECT_EQ(ShareCard::headline(d), c.head) << c.data;
    if (*c.sub) {
      EXPECT_EQ(ShareCard::subline(d), c.sub) << c.data;
    }
  }
  // With a mate the subline carries the unit's name in the current language, so the expected text
  // is formatted here rather than written out. With an empty mate it falls back to "Last Knight
  // Duo", as in the table.
  Json duo = json_parse(R"({"mode":"duo","mate":"rami"})");
  EXPECT_EQ(ShareCard::subline(duo), T::f("share_mode_duo", T::unit_name("rami")));

  // Second place has its own ordinal word in Arabic, while fifth place is written with the digit.
  T::set_lang("ar");
  EXPECT_EQ(ShareCard::place_words(2, 16), "المركز الثاني من 16");
  EXPECT_EQ(ShareCard::place_words(5, 16), "المركز 5 من 16");
  EXPECT_EQ(ShareCard::headline(json_parse(R"({"mode":"squad","place":1})")), T::t("ar_win"));
}

TEST_F(ShareCardTest, ChipsByMode) {
  // lasted counts seconds: 125 is 2 × 60 + 5 and reads 2:05, with the seconds padded to two
  // digits. The second chip depends on the mode: the time for last and duo, the gems for squad.
  auto c = ShareCard::chips(json_parse(R"({"mode":"last","kos":4,"lasted":125})"));
  EXPECT_EQ(c[0].icon, "swords");
  EXPECT_EQ(c[0].number, "4");
  EXPECT_EQ(c[1].icon, "clock");
  EXPECT_EQ(c[1].number, "2:05");
  EXPECT_EQ(c[1].word, T::t("share_lasted"));
  EXPECT_EQ(ShareCard::chips(json_parse(R"({"mode":"duo","lasted":59})"))[1].number, "0:59");
  c = ShareCard::chips(json_parse(R"({"mode":"squad","kos":2,"gems":31})"));
  EXPECT_EQ(c[1].icon, "gem");
  EXPECT_EQ(c[1].number, "31");
}

// The word beside each number agrees with it, in Arabic as in English.
TEST_F(ShareCardTest, ChipWordsAgreeWithTheirNumbers) {
  struct Case {
    const char* lang;
    int n;
    std::string_view ko, gem;
  };
  // The Arabic rows take a number from each plural class: 1, 2, 3 to 10, and 11 to 99. From 100 on
  // the last two digits decide, so 103 goes by its 3 and takes the same words as 7. English only
  // tells 1 from the rest.
  for (const Case& k : {Case{"ar", 1, "إقصاء", "جوهرة"}, Case{"ar", 2, "إقصاءين", "جوهرتين"},
                        Case{"ar", 7, "إقصاءات", "جواهر"}, Case{"ar", 12, "إقصاءً", "جوهرةً"},
                        Case{"ar", 103, "إقصاءات", "جواهر"}, Case{"en", 1, "knockout", "gem"},
                        Case{"en", 12, "knockouts", "gems"}}) {
    SCOPED_TRACE(std::string(k.lang) + " " + std::to_string(k.n));
    T::set_lang(k.lang);
    // Both modes carry gems in the second chip, so both words can be compared. In last that chip
    // holds the time, so only the knockout word is checked after this loop.
    for (const char* mode : {"squad", "gems"}) {
      const auto c = ShareCard::chips(Json{{"mode", mode}, {"kos", k.n}, {"gems", k.n}});
      EXPECT_EQ(c[0].word, k.ko);
      EXPECT_EQ(c[1].word, k.gem);
    }
    EXPECT_EQ(ShareCard::chips(Json{{"mode", "last"}, {"kos", k.n}, {"lasted", 3}})[0].word, k.ko);
  }
  T::set_lang("en");
}

// No picture is found for this hero, so no image is drawn and the sky is made of polygons. The
// hero area keeps its place all the same, centred at 140 + 800 / 2 = 540, which is also the face
// point's x.
TEST_F(ShareCardTest, DrawsTheSunsetWithoutAHeroAndEveryText) {
  Json d = json_parse(R"({"hero":"tajir","mode":"last","place":2,"of":16,"name":"Layla","kos":3,"lasted":200})");
  ShareCard card(d);
  RecordingCanvas ci({1080.0f, 1350.0f});
  card.draw(ci);
  EXPECT_FALSE(card.has_hero());
  EXPECT_EQ(card.hero_area(), Rect(140, 300, 800, 720));
  EXPECT_EQ(card.face_point(), Vec2(540.0f, 520.0f));
  // Each text must be drawn exactly once. "3" has to be found once although "3:20" (200 seconds)
  // is drawn too, so the lookup must match whole strings.
  for (std::string_view s : {std::string_view("2nd of 16"), T::t("share_mode_last"), std::string_view("Layla"),
                             T::unit_name("tajir"), std::string_view("3:20"), std::string_view("3"),
                             std::string_view(ShareCard::SITE)})
    EXPECT_EQ(ci.texts(s).size(), 1u) << s;
  EXPECT_TRUE(ci.of(DrawItem::Kind::Image).empty());
  // the sky's first band starts at the top in the first stop's colour
  auto polys = ci.of(DrawItem::Kind::Polygon);
  ASSERT_FALSE(polys.empty());
  EXPECT_EQ(polys[0]->bounds, Rect(0, 0, 1080, 0.3f * 1350));
  EXPECT_EQ(polys[0]->color, Color::rgb(0x1E1030));
}

TEST_F(ShareCardTest, ChipsSwapInArabicAndLongNamesStopAtTheLimits) {
  Json d = json_parse(R"({"mode":"squad","place":1,"kos":9,"gems":40,
      "name":"An Extremely Long Display Name That Will Never Fit Here"})");
  // Draws a fresh card in the current language and gives the middle x of a chip's number, or -1 if
  // it is not drawn. Each number has to lie right of 540, the card's middle, in one of the two
  // languages, so a missing number fails there.
  auto chip_x = [&](std::string_view num) {
    ShareCard card(d);
    RecordingCanvas ci({1080.0f, 1350.0f});
    card.draw(ci);
    auto t = ci.texts(num);
    return t.empty() ? -1.0f : t[0]->bounds.center().x;
  };
  float en9 = chip_x("9"), en40 = chip_x("40");
  EXPECT_LT(en9, 540);
  EXPECT_GT(en40, 540);
  T::set_lang("ar");
  EXPECT_GT(chip_x("9"), 540);
  EXPECT_LT(chip_x("40"), 540);

  T::set_lang("en");
  ShareCard card(d);
  RecordingCanvas ci({1080.0f, 1350.0f});
  card.draw(ci);
  auto name = ci.texts(json_str(d, "name"));
  ASSERT_EQ(name.size(), 1u);
  // The name is too long for the plate, so its size stops at 24 px and the plate stops at 640
  // wide, centred by (1080 - 640) / 2 = 220.
  EXPECT_EQ(name[0]->px, 24);
  EXPECT_EQ(name[0]->font, Ui::display().get());
  bool plate = false;
  // The plate is picked out of the round boxes by its top and height. The flag is needed because
  // the checks inside would not run at all if no box matched.
  for (auto* b : ci.of(DrawItem::Kind::RoundBox))
    if (b->bounds.y == 952 && b->bounds.h == 74) {
      plate = true;
      EXPECT_FLOAT_EQ(b->bounds.w, 640);
      EXPECT_FLOAT_EQ(b->bounds.x, 220);
    }
  EXPECT_TRUE(plate);
}

TEST_F(ShareCardTest, FileNamesCarryTheLocalDateAndTime) {
  // The argument is already local time, in seconds since 1970 with the zone's offset added, so
  // file_name must not apply a zone again. The other two values are the last second of 1999 and a
  // leap day with zeros to pad.
  EXPECT_EQ(ShareCard::file_name(1795372200), "talvek_2026-11-22_18-30-00.png");
  EXPECT_EQ(ShareCard::file_name(946684799), "talvek_1999-12-31_23-59-59.png");
  EXPECT_EQ(ShareCard::file_name(1835395205), "talvek_2028-02-29_00-00-05.png");
}

TEST_F(ShareCardTest, SavesToThePicturesFolderAndASecondShareKeepsTheFirst) {
  // The clock stands at 15:30 UTC with an offset of 3 hours, so a name built from UTC would read
  // 15-30-00 and the expected file would be missing.
  clock::FakeClock fake(1795372200 - 3 * 3600, 0, 3 * 3600);  // 18:30 local at UTC+3
  Json d = json_parse(R"({"mode":"last","place":1})");
  // With bytes stored under the data's key, share finds the picture ready and renders nothing.
  // They need not be a real PNG, because they are written out as they are.
  ShareCard::_store(ShareCard::cache_key(d), "PNG-ONE");
  EXPECT_EQ(share(d), "saved");
  fs::path first = dir / "pictures" / "talvek_2026-11-22_18-30-00.png";
  EXPECT_EQ(read(first), "PNG-ONE");
  ASSERT_NE(ShareCard::toast(), nullptr);
  EXPECT_EQ(ShareCard::toast()->title, T::t("share_saved"));
  // The player reads where to find it, not the system's path.
  EXPECT_EQ(ShareCard::toast()->line, T::t("share_in_pictures"));

  // The fake clock has not moved, so the second share arrives at the same file name. It must get
  // the suffix _2 and leave the bytes of the first file alone.
  ShareCard::_store(ShareCard::cache_key(d), "PNG-TWO");
  EXPECT_EQ(share(d), "saved");
  EXPECT_EQ(read(first), "PNG-ONE");
  fs::path second = dir / "pictures" / "talvek_2026-11-22_18-30-00_2.png";
  EXPECT_EQ(read(second), "PNG-TWO");
  EXPECT_EQ(ShareCard::toast()->line, T::t("share_in_pictures"));
}

TEST_F(ShareCardTest, APicturesFolderIsMadeForThePictureElseItSavesInTheUserFolder) {
  clock::FakeClock fake(1795372200 - 3 * 3600, 0, 3 * 3600);
  // Not there yet: made now, for the picture.
  dev->pictures = dir / "no_such_folder";
  Json first = json_parse(R"({"mode":"last"})");
  ShareCard::_store(ShareCard::cache_key(first), "PNG-FIRST");
  EXPECT_EQ(share(first), "saved");
  EXPECT_EQ(read(dir / "no_such_folder" / "talvek_2026-11-22_18-30-00.png"), "PNG-FIRST");
  EXPECT_EQ(ShareCard::toast()->line, T::t("share_in_pictures"));
  // One that cannot be made (a plain file where it should be): the user folder.
  std::ofstream(dir / "blocker") << "x";
  dev->pictures = dir / "blocker" / "pictures";
  Json d = json_parse(R"({"mode":"gems"})");
  ShareCard::_store(ShareCard::cache_key(d), "PNG");
  EXPECT_EQ(share(d), "saved");
  ASSERT_NE(ShareCard::toast(), nullptr);
  EXPECT_EQ(ShareCard::toast()->line, T::t("share_in_game"));
  bool saved = false;
  // The fallback file is recognised by its ending and its exact bytes, so this check does not
  // depend on its name.
  for (const auto& e : fs::directory_iterator(files::user_dir()))
    saved |= e.path().extension() == ".png" && read(e.path()) == "PNG";
  EXPECT_TRUE(saved);
}

// Whoever hands the toast a saved picture's path, the player reads the
// folder's kind in the screen's language; other lines stay as given.
TEST_F(ShareCardTest, AToastNeverShowsASystemPath) {
  for (const char* lang : {"en", "ar"}) {
    SCOPED_TRACE(lang);
    T::set_lang(lang);
    struct Case {
      std::string line, want;
    };
    // Built inside the loop, after set_lang, because the wanted words are looked up in the
    // language of the moment and copied.
    const Case cases[] = {
        {(dir / "pictures" / "talvek_2026-11-22_18-30-00.png").string(), std::string(T::t("share_in_pictures"))},
        {(files::user_dir() / "talvek_2026-11-22_18-30-00.png").string(), std::string(T::t("share_in_game"))},
        {"", ""},
        {"gg", "gg"},
    };
    for (const Case& k : cases) {
      ShareCard::say(T::t("share_saved"), k.line);
      ASSERT_NE(ShareCard::toast(), nullptr);
      EXPECT_EQ(ShareCard::toast()->line, k.want) << k.line;
      EXPECT_EQ(ShareCard::toast()->line.find('/'), std::string::npos);
    }
  }
  T::set_lang("en");
}

TEST_F(ShareCardTest, AFailedWriteSaysFailedAndLeavesNoFile) {
  // a plain file where the folder should be: nothing can be written under it
  fs::path blocker = dir / "blocker";
  std::ofstream(blocker) << "x";
  dev->pictures = blocker / "pictures";
  // The fallback must be blocked as well. With only the pictures folder out of reach, share would
  // save in the user folder and answer "saved".
  files::set_user_dir(blocker / "user");
  Json d = json_parse(R"({"mode":"duo"})");
  ShareCard::_store(ShareCard::cache_key(d), "PNG");
  EXPECT_EQ(share(d), "failed");
  ASSERT_NE(ShareCard::toast(), nullptr);
  EXPECT_EQ(ShareCard::toast()->title, T::t("share_failed"));
  EXPECT_EQ(ShareCard::toast()->line, "");
}

// The texts are part of the picture, so a cached one fits only the same data in the same language.
// A key without the language would deliver an English card after a switch to Arabic.
TEST_F(ShareCardTest, CacheKeyFollowsDataAndLanguage) {
  Json d = json_parse(R"({"mode":"last","place":2})");
  std::string en = ShareCard::cache_key(d);
  T::set_lang("ar");
  EXPECT_NE(ShareCard::cache_key(d), en);
  T::set_lang("en");
  EXPECT_NE(ShareCard::cache_key(json_parse(R"({"mode":"last","place":3})")), en);
}

TEST_F(ShareCardTest, WebDeliverySharesOrDownloads) {
  dev->web = true;
  std::vector<std::string> scripts;
  std::string answer = "share";
  // The stub page keeps each script and returns answer, which is captured by reference, so the
  // test changes the page's behaviour by assigning to that variable.
  share::run_script = [&](const std::string& s) {
    scripts.push_back(s);
    return answer;
  };
  Json d = json_parse(R"({"mode":"squad","place":1})");
  ShareCard::_store(ShareCard::cache_key(d), "PNGDATA");
  EXPECT_EQ(share(d), "shared");
  // "share" means the page's own share took the picture, so no second script follows. The picture
  // travels inside the script as quoted base64.
  ASSERT_EQ(scripts.size(), 1u);
  EXPECT_NE(scripts[0].find("\"" + base64_encode("PNGDATA") + "\""), std::string::npos);
  EXPECT_NE(scripts[0].find(ShareCard::SITE), std::string::npos);
  EXPECT_EQ(ShareCard::toast(), nullptr);

  answer = "none";
  EXPECT_EQ(share(d), "failed");  // the download answered "none" too
  answer = "";
  // This page answers by content: it turns down the script that calls navigator.share and accepts
  // the other, so the delivery goes from sharing to downloading.
  share::run_script = [&](const std::string& s) {
    scripts.push_back(s);
    return s.find("navigator.share") != std::string::npos ? std::string("none") : std::string("ok");
  };
  EXPECT_EQ(share(d), "downloaded");
  ASSERT_NE(ShareCard::toast(), nullptr);
  EXPECT_EQ(ShareCard::toast()->title, T::t("share_downloaded"));
  EXPECT_TRUE(ShareCard::available());
  dev->web = false;
  dev->phone = true;
  EXPECT_FALSE(ShareCard::available());
}

TEST_F(ShareCardTest, PrepareRendersOnceAndAFailedRenderDeliversNothing) {
  int renders = 0;
  bool fail = false;
  // The stub is called for each drawn frame of the view, so one whole render counts as 2. The
  // captured flag lets later renders come back empty.
  ShareCard::render_with = [&](const Json&) {
    ++renders;
    return fail ? Image() : Image(4, 4, 4);
  };
  clock::FakeClock fake(1795372200);
  Json a = json_parse(R"({"mode":"last","place":2})");
  EXPECT_TRUE(prepare(a));
  EXPECT_TRUE(prepare(a));
  EXPECT_EQ(renders, 2);  // one render: two frames drawn
  EXPECT_EQ(tree.root().child_count(), 0u);  // its view is gone
  // Here the cache holds a real PNG made from the stub's image, and decoding it gives back the
  // width of 4.
  Image back = decode_image(ShareCard::cached_png());
  EXPECT_EQ(back.width, 4);
  // with the picture cached each press delivers it again at once
  EXPECT_EQ(share(a), "saved");
  EXPECT_EQ(share(a), "saved");
  EXPECT_EQ(renders, 2);

  fail = true;
  // Removes the toast of the two shares above, so that the check for no toast below speaks for b
  // alone.
  ShareCard::hush();
  Json b = json_parse(R"({"mode":"last","place":3})");
  EXPECT_FALSE(prepare(b));
  EXPECT_EQ(ShareCard::cached_key(), ShareCard::cache_key(a));  // the cache stays as it was
  // Nothing is cached for b, so share renders, gets an empty image and ends with an empty word,
  // which is neither "saved" nor "failed".
  EXPECT_EQ(share(b), "");
  EXPECT_EQ(ShareCard::toast(), nullptr);
  EXPECT_FALSE(ShareCard::busy());
  EXPECT_FALSE(ShareCard::sharing());
}

TEST_F(ShareCardTest, RenderWaitsTwoDrawnFramesAndShareWaitsForIt) {
  int renders = 0;
  ShareCard::render_with = [&](const Json&) {
    ++renders;
    return Image(4, 4, 4);
  };
  clock::FakeClock fake(1795372200);
  Json d = json_parse(R"({"mode":"squad","place":1})");
  // The completions are held without waiting, so that the state can be read between single frames.
  auto prep = ShareCard::prepare(tree.root(), d);
  EXPECT_TRUE(ShareCard::busy());
  EXPECT_FALSE(prep.done());
  EXPECT_EQ(tree.root().child_count(), 1u);  // the off-screen view
  // pressed while the picture renders: the delivery waits for it
  auto first = ShareCard::share(tree.root(), d);
  // Pressed while the first share is still waiting, so it is turned down rather than queued and
  // delivers nothing.
  auto second = ShareCard::share(tree.root(), d);
  tree.frame(1.0 / 60);
  // One drawn frame is not enough: the picture counts as ready only after the second, so nothing
  // may complete yet.
  EXPECT_EQ(renders, 1);
  EXPECT_FALSE(prep.done());
  EXPECT_FALSE(first.done());
  tree.frame(1.0 / 60);
  EXPECT_EQ(renders, 2);
  EXPECT_TRUE(prep.done());
  EXPECT_TRUE(prep.value());
  EXPECT_FALSE(ShareCard::busy());
  EXPECT_EQ(wait(first), "saved");
  EXPECT_EQ(wait(second), "busy");  // ignored while the first one waited
  EXPECT_EQ(renders, 2);           // no second render
  EXPECT_FALSE(ShareCard::sharing());
  EXPECT_EQ(tree.root().child_count(), 0u);

  // a share with nothing cached renders through the tree first
  Json e = json_parse(R"({"mode":"squad","place":2})");
  EXPECT_EQ(share(e), "saved");
  // Two more stub calls for the new data: 2 + 2 = 4.
  EXPECT_EQ(renders, 4);
  EXPECT_EQ(ShareCard::cached_key(), ShareCard::cache_key(e));
}

TEST_F(ShareCardTest, ARenderWhoseHostLeavesTheTreeYieldsNothing) {
  ShareCard::render_with = [&](const Json&) { return Image(4, 4, 4); };
  Json a = json_parse(R"({"mode":"last","place":1})");
  // Fills the cache for place 1, so that place 2 has to be rendered and a change to the cache
  // would show.
  ShareCard::_store(ShareCard::cache_key(a), "OLD");
  auto screen = tree.root().add<Node>("results");
  Json b = json_parse(R"({"mode":"last","place":2})");
  auto img = ShareCard::render(*screen, b);
  tree.frame(1.0 / 60);
  EXPECT_FALSE(img.done());
  // The render's view hangs under screen and leaves the tree with it. The completion must still
  // finish, with an empty image, or whoever waits for it would wait forever.
  screen->free();
  tree.frame(1.0 / 60);
  EXPECT_TRUE(img.done());
  EXPECT_TRUE(img.value().empty());

  // the same through a waiting delivery: the cache stays, no toast
  screen = tree.root().add<Node>("results");
  auto out = ShareCard::share(*screen, b);
  tree.frame(1.0 / 60);
  EXPECT_TRUE(ShareCard::busy());
  screen->free();
  EXPECT_EQ(wait(out), "");
  EXPECT_EQ(ShareCard::cached_key(), ShareCard::cache_key(a));
  EXPECT_EQ(ShareCard::cached_png(), "OLD");
  EXPECT_EQ(ShareCard::toast(), nullptr);
  EXPECT_FALSE(ShareCard::busy());
  EXPECT_FALSE(ShareCard::sharing());

  // a host outside any tree gets nothing at once
  Node loose;
  // No frame is stepped here. Outside a tree no frames would come, so the completion has to be
  // done when it is returned.
  auto none = ShareCard::render(loose, b);
  EXPECT_TRUE(none.done());
  EXPECT_TRUE(none.value().empty());
}

TEST_F(ShareCardTest, ToastLivesFourAndAHalfSeconds) {
  ShareCard::say("Saved", "");
  RecordingCanvas ci;
  ShareCard::tick(1.0);
  ShareCard::draw_toast(ci, {1280.0f, 720.0f}, {640.0f, 600.0f});
  auto boxes = ci.of(DrawItem::Kind::RoundBox);
  // The second box is the one measured: 56 high with a title alone, 78 with a line under it.
  ASSERT_EQ(boxes.size(), 2u);
  EXPECT_FLOAT_EQ(boxes[1]->bounds.h, 56);
  EXPECT_NEAR(boxes[1]->bounds.center().x, 640, 0.01f);
  ShareCard::say("Saved", "/home/p/Pictures/x.png");
  ShareCard::tick(1.0);
  ci.clear();
  ShareCard::draw_toast(ci, {1280.0f, 720.0f}, {1270.0f, 600.0f});
  boxes = ci.of(DrawItem::Kind::RoundBox);
  ASSERT_EQ(boxes.size(), 2u);
  EXPECT_FLOAT_EQ(boxes[1]->bounds.h, 78);
  // Centred on 1270 the toast would run past the edge, so it is pushed back to end 20 px inside
  // the 1280 wide screen.
  EXPECT_FLOAT_EQ(boxes[1]->bounds.right(), 1260);  // kept on screen
  // The second say() restarted the toast's life: at 1.0 + 3.4 = 4.4 s it still shows, at 4.6 s it
  // is gone. Counted from the first say() it would already have passed 4.5 s.
  ShareCard::tick(3.4);
  EXPECT_NE(ShareCard::toast(), nullptr);
  ShareCard::tick(0.2);
  EXPECT_EQ(ShareCard::toast(), nullptr);
  ShareCard::say("Again", "");
  ShareCard::hush();
  EXPECT_EQ(ShareCard::toast(), nullptr);
}

TEST_F(ShareCardTest, TheShareButtonReadsInTheLanguageAndTakesPressesOnItsWholeFace) {
  const Rect r(400, 500, 260, 80);
  for (const char* lang : {"en", "ar"}) {
    T::set_lang(lang);
    RecordingCanvas ci;
    HitRects hits;
    ci.set_hits(&hits);
    EXPECT_FALSE(ShareCard::button(ci, 5, r));
    ASSERT_EQ(hits.all().size(), 1u);
    EXPECT_EQ(hits.all()[0].rect, r);
    // the word after the mark in reading order
    auto words = ci.texts(T::t("share"));
    auto lines = ci.of(DrawItem::Kind::Polyline);
    ASSERT_EQ(words.size(), 1u);
    ASSERT_FALSE(lines.empty());
    const bool word_right = words[0]->bounds.center().x > lines[0]->bounds.center().x;
    EXPECT_EQ(word_right, !T::arabic()) << lang;
    // The points lie 5 px in from the top left corner (400, 500) and the bottom right corner (660,
    // 580). Each button call also registers the face again, which the next press needs.
    for (Vec2 p : {Vec2(405, 505), Vec2(655, 575)}) {
      hits.next_frame(std::vector<Vec2>{p});
      ci.clear();
      EXPECT_TRUE(ShareCard::button(ci, 5, r)) << lang;
    }
    // x = 400 + 260 = 660 is the right edge itself, which no longer belongs to the face.
    hits.next_frame(std::vector<Vec2>{Vec2(660, 540)});
    EXPECT_FALSE(ShareCard::button(ci, 5, r)) << lang;
  }
}

TEST_F(ShareCardTest, SplashPaths) {
  EXPECT_EQ(ShareCard::splash_path("rami").filename(), "rami.png");
  // The id becomes part of a file path, so one with a slash could name a file in another folder.
  // An empty id, a capital or a space gives an empty path as well.
  for (std::string_view bad : {"", "../etc/passwd", "a/b", "Rami", "x y"}) EXPECT_TRUE(ShareCard::splash_path(bad).empty()) << bad;
}

}  // namespace
}  // namespace qv
