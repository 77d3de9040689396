// News on the device and against a scripted session: the order of posts,
// seen marks, languages and links, pictures (cache file, fetch, retry,
// refusals), gifts and the made-up posts.
#include "net/news.hpp"

#include <stb/stb_image_write.h>

#include "core/files.hpp"
#include "net/online.hpp"
#include "platform/net/coding.hpp"
#include "text/text.hpp"
#include "tests/online/trail_net_fixture.hpp"

using qv::Json;
using qv::News;

namespace {

// Makes a small JPEG in memory. The pixel values step by 7 and wrap at 256, which gives the
// encoder varied content instead of one flat colour.
std::string jpeg(int w, int h) {
  qv::Image img(w, h, 3);
  for (size_t i = 0; i < img.pixels.size(); ++i) img.pixels[i] = static_cast<uint8_t>(i * 7);
  std::string out;
  // The writer may hand over its output in several pieces, so each is appended. A plain function
  // pointer can't capture, hence the string travels as the context argument.
  stbi_write_jpg_to_func([](void* c, void* d, int n) { static_cast<std::string*>(c)->append(static_cast<char*>(d), n); },
                         &out, w, h, 3, img.pixels.data(), 80);
  return out;
}

std::string png(int w, int h) { return qv::encode_png(qv::Image(w, h, 4)); }

// A PNG header that claims a size; the rest is not there.
std::string png_claiming(uint32_t w, uint32_t h) {
  // In a PNG the width is at bytes 16 to 19 and the height at 20 to 23, highest byte first. For
  // 4096 the four bytes are 0, 0, 16, 0. The data behind the header stays that of a 1 x 1 picture.
  std::string b = png(1, 1);
  for (int i = 0; i < 4; ++i) {
    b[16 + i] = static_cast<char>(w >> (24 - 8 * i));
    b[20 + i] = static_cast<char>(h >> (24 - 8 * i));
  }
  return b;
}

// Each test starts with empty news and English texts. The language is global, so the teardown sets
// Arabic again.
class NewsTest : public devicetest::OnDevice {
 protected:
  void SetUp() override {
    OnDevice::SetUp();
    News::reset();
    qv::T::set_lang("en");
  }
  void TearDown() override {
    News::reset();
    qv::T::set_lang("ar");
    OnDevice::TearDown();
  }
  static Json ok(Json result) { return Json{{"_code", 200}, {"ok", true}, {"result", std::move(result)}}; }
};

}  // namespace

TEST_F(NewsTest, PostsAreHeldNewestFirstAndBadAnswersChangeNothing) {
  // Posts 3, 6 and 1 come back as 6, 3, 1 without "junk". Of the taken ids, 2.0 counts as the
  // whole number 2, while "x" and 2.5 are dropped.
  Json next = ok(Json{{"posts", Json::array({Json{{"id", 3}}, Json{{"id", 6}}, "junk", Json{{"id", 1}}})},
                      {"taken", Json::array({6, "x", 2.0, 2.5})}});
  scripted([&](const Json&) { return next; });
  News::refresh();
  ASSERT_EQ(News::posts.size(), 3u);
  EXPECT_EQ(qv::json_int(News::posts[0], "id"), 6);
  EXPECT_EQ(qv::json_int(News::posts[1], "id"), 3);
  EXPECT_EQ(qv::json_int(News::posts[2], "id"), 1);
  EXPECT_EQ(News::taken, (std::vector<int64_t>{6, 2}));
  EXPECT_TRUE(News::loaded);
  // An empty list, so a read that went out despite the throttle would show as lost posts.
  next = ok(Json{{"posts", Json::array()}});
  News::refresh();
  EXPECT_EQ(News::posts.size(), 3u) << "within 300 s of the last read";
  for (const Json& bad : {Json{{"_code", 200}, {"result", "x"}}, Json{{"_code", 500}}, Json("x")}) {
    next = bad;
    // Forced past the throttle, so the bad answers aren't simply skipped by it.
    News::refresh(true);
    EXPECT_EQ(News::posts.size(), 3u);
  }
}

TEST_F(NewsTest, SeenMarksGiftsAndWhatPops) {
  // Fed in directly, without a session. The posts are held as 3, 2, 1, so index 1 below is the
  // post with the gift.
  ASSERT_TRUE(News::take_answer(ok(Json{{"posts", Json::array({Json{{"id", 1}, {"pop", true}},
                                                               Json{{"id", 2}, {"gift", {{"coins", 5}}}},
                                                               Json{{"id", 3}, {"pop", true}}})},
                                        {"taken", Json::array()}})));
  EXPECT_EQ(News::waiting(), 3);
  // The newest unseen post marked "pop" wins. Once 3 is seen it is the turn of 1, as 2 has no such
  // mark.
  EXPECT_EQ(qv::json_int(News::to_pop(), "id"), 3);
  News::mark_seen(3);
  News::mark_seen(3);
  EXPECT_EQ(qv::json_int(News::to_pop(), "id"), 1);
  News::mark_seen(2);
  // Post 1 is unseen, and post 2 is seen but its gift is still there, so two wait.
  EXPECT_EQ(News::waiting(), 2) << "an untaken gift still waits";
  News::taken = {2};
  EXPECT_FALSE(News::has_gift(News::posts[1]));
  News::mark_seen(1);
  EXPECT_EQ(News::waiting(), 0);
  EXPECT_TRUE(News::to_pop().empty());

  // 57 new marks on top of 3, 2 and 1 make exactly 60. Mark 157 then pushes out 3, the first one
  // made; age goes by the order of marking, not by the id, so 2 stays.
  for (int64_t id = 100; id < 157; ++id) News::mark_seen(id);
  EXPECT_EQ(qv::Profile::data["news_seen"].size(), 60u);
  EXPECT_TRUE(News::is_seen(3));
  News::mark_seen(157);
  EXPECT_EQ(qv::Profile::data["news_seen"].size(), 60u);
  EXPECT_FALSE(News::is_seen(3)) << "the 61st mark drops the oldest";
  EXPECT_TRUE(News::is_seen(2));
}

TEST_F(NewsTest, TextsFallBackToArabicAndOnlyWebLinksOpen) {
  const Json p{{"title_ar", "عنوان"}, {"title_en", ""}, {"body_ar", "نص"}, {"body_en", "Text"},
               {"link", "https://a.example/ar"}, {"link_en", "https://a.example/en"}};
  // An empty English title counts as missing and gives way to the Arabic one, while the body has
  // an English text and uses it.
  EXPECT_EQ(News::title(p), "عنوان");
  EXPECT_EQ(News::body(p), "Text");
  EXPECT_EQ(News::link(p), "https://a.example/en");
  qv::T::set_lang("ar");
  EXPECT_EQ(News::body(p), "نص");
  EXPECT_EQ(News::link(p), "https://a.example/ar");
  // Other schemes give no link, and neither does a web address with a line break in it.
  for (const char* l : {"mailto:a@b.example", "javascript:alert(1)", "file:///etc/passwd", "http://a.example/\n", ""}) {
    EXPECT_EQ(News::link(Json{{"link", l}}), "") << l;
  }
  // The scheme is matched in either case, and the link is returned as written.
  EXPECT_EQ(News::link(Json{{"link", "HTTP://A.example"}}), "HTTP://A.example");
}

TEST_F(NewsTest, PicturesAreReadFromTheirHeadersAndRefusedWhenTooBig) {
  // Reading the size and keeping the picture are separate outcomes: a header can be readable while
  // the picture is refused or can't be decoded, as with the JPEG cut at 300 bytes.
  struct Case {
    std::string bytes;
    bool readable;
    int w, h;
    bool kept;
  };
  const Case cases[] = {
      {png(3, 2), true, 3, 2, true},
      {jpeg(40, 24), true, 40, 24, true},
      {png_claiming(4096, 4096), true, 4096, 4096, false},
      {png_claiming(2048, 2049), true, 2048, 2049, false},
      {png(3, 2).substr(0, 7), false, 0, 0, false},
      {std::string("\xFF\xD8\xFF\xD9", 4), false, 0, 0, false},
      {std::string(64, 'x'), false, 0, 0, false},
      {jpeg(40, 24).substr(0, 300), true, 40, 24, false},
  };
  for (const auto& k : cases) {
    // Starting at -1 makes a size that was never filled in stand out.
    int w = -1, h = -1;
    EXPECT_EQ(News::picture_size(k.bytes, w, h), k.readable) << k.bytes.size();
    if (k.readable) {
      EXPECT_EQ(std::make_pair(w, h), std::make_pair(k.w, k.h));
    }
    auto pic = News::decode_picture(k.bytes);
    EXPECT_EQ(pic != nullptr, k.kept) << k.w << "x" << k.h;
  }
  // One character over the limit. The log line counted next shows that the text was refused for
  // its length.
  EXPECT_EQ(News::picture_of_b64(std::string(News::B64_MAX + 1, 'A')), nullptr);
  EXPECT_EQ(count_lines("NEWS picture text of 4194305 bytes refused"), 1u);
  EXPECT_NE(News::picture_of_b64(qv::net::base64_encode(png(2, 2))), nullptr);
  EXPECT_EQ(News::picture_of_b64("@@@"), nullptr);
}

TEST_F(NewsTest, APictureIsFetchedOnceCachedAndRetriedOnlyAfterAFailure) {
  const std::string bytes = jpeg(16, 8);
  std::vector<Json> answers;
  int asked = 0;
  auto& b = scripted([&](const Json& body) {
    EXPECT_EQ(qv::json_str(body, "do"), "news_image");
    // Answers are used in order and the last one repeats, so an extra request shows up in the
    // count instead of running off the list.
    return answers[static_cast<size_t>(std::min<int>(asked++, static_cast<int>(answers.size()) - 1))];
  });
  const Json post{{"id", 7}, {"img", true}};
  // A 7-byte cache file is not a picture: fetched again.
  ASSERT_TRUE(qv::files::atomic_write(dir / "news_7.img", bytes.substr(0, 7)));
  // First a connection that fails, then the picture.
  answers = {Json{{"_code", 0}}, ok(Json{{"b64", qv::net::base64_encode(bytes)}})};
  // Returns at once with nothing, even though the script has already answered; a fetched picture
  // is handed out by a later call.
  EXPECT_EQ(News::image(post), nullptr);
  EXPECT_EQ(asked, 1);
  b.set_state("ready");
  EXPECT_EQ(News::image(post), nullptr);
  EXPECT_EQ(asked, 1) << "not every frame";
  // Only after this wait does a failed fetch go out again, though image is asked for repeatedly in
  // between.
  pass(News::PICTURE_RETRY);
  EXPECT_EQ(News::image(post), nullptr) << "a failed connection is asked again";
  EXPECT_EQ(asked, 2);
  auto pic = News::image(post);
  ASSERT_NE(pic, nullptr);
  EXPECT_EQ(pic->width, 16);
  EXPECT_EQ(asked, 2);
  // The seven broken bytes are replaced by the whole picture.
  EXPECT_EQ(qv::files::read_text(dir / "news_7.img"), bytes);

  // The next run reads the cache file.
  News::reset();
  EXPECT_NE(News::image(post), nullptr);
  EXPECT_EQ(asked, 2);

  // A 200 without a picture, or bytes that are no picture: not asked again.
  answers = {Json{{"_code", 200}, {"ok", false}, {"why", "none"}}};
  asked = 0;
  EXPECT_EQ(News::image(Json{{"id", 8}, {"img", true}}), nullptr);
  // The refusal is remembered for this id, so the second look sends nothing. Ids 8 and 9 cost one
  // request each, two in all.
  EXPECT_EQ(News::image(Json{{"id", 8}, {"img", true}}), nullptr);
  // Valid base64 whose bytes are no picture: it is neither asked for again nor written to the
  // cache.
  answers = {ok(Json{{"b64", qv::net::base64_encode(std::string(100, 'z'))}})};
  EXPECT_EQ(News::image(Json{{"id", 9}, {"img", true}}), nullptr);
  EXPECT_EQ(News::image(Json{{"id", 9}, {"img", true}}), nullptr);
  EXPECT_EQ(asked, 2);
  EXPECT_FALSE(std::filesystem::exists(dir / "news_9.img"));

  // Only whole-number ids name a cache file.
  for (const Json& id : {Json("7"), Json(7.5), Json("../../x"), Json()}) {
    // The id becomes part of a file name, so text such as "../../x" must give no name. Without a
    // name there is no fetch either.
    EXPECT_EQ(News::cache_name(id), "");
    EXPECT_EQ(News::image(Json{{"id", id}, {"img", true}}), nullptr);
  }
  EXPECT_EQ(News::cache_name(Json(12)), "news_12.img");
  EXPECT_EQ(asked, 2);
  EXPECT_EQ(News::image(Json{{"id", 10}}), nullptr) << "no picture to fetch";
}

TEST_F(NewsTest, GiftsOfflineAndTheMadeUpPosts) {
  std::string word = "?";
  // With no session and the made-up mode off, a gift can't be taken.
  News::take(1, [&](const std::string& w) { word = w; });
  EXPECT_EQ(word, "offline");
  News::sample();
  EXPECT_TRUE(News::fake);
  ASSERT_EQ(News::posts.size(), 6u);
  EXPECT_EQ(qv::json_int(News::posts[0], "id"), 6);
  EXPECT_FALSE(News::to_pop().empty());
  int with_gift = 0;
  for (const auto& p : News::posts) {
    // Adds 1 for each post whose gift can be taken, three of the six.
    with_gift += News::has_gift(p);
    EXPECT_EQ(News::image(p), nullptr) << "no packaged key art yet";
  }
  EXPECT_EQ(with_gift, 3);
  // A packaged picture is shown once it is there.
  qv::Online::asset_dir = dir;
  std::filesystem::create_directories(dir / "news");
  ASSERT_TRUE(qv::files::atomic_write(dir / "news" / "key_art_5.png", png(8, 4)));
  // Sampled again once the file is there. Index 1 is post 5, whose id is in the name of the
  // picture file.
  News::sample();
  ASSERT_NE(News::image(News::posts[1]), nullptr);
  EXPECT_EQ(News::image(News::posts[1])->width, 8);
  EXPECT_EQ(News::image(News::posts[0]), nullptr) << "no key art yet";
  // A static path into this test's folder, so it is cleared before the folder goes.
  qv::Online::asset_dir.clear();
  // In the made-up mode the gift is taken on the device, so the word is empty although there is no
  // session.
  News::take(6, [&](const std::string& w) { word = w; });
  EXPECT_EQ(word, "");
  EXPECT_FALSE(News::has_gift(News::posts[0]));
  // Even a forced refresh leaves the made-up posts alone.
  News::refresh(true);
  EXPECT_EQ(News::posts.size(), 6u) << "no reads in the made-up mode";
}
