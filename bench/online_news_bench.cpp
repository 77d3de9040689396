// The trail, board and news answers as the lobby takes them on the frame
// thread: a news answer of 100 posts, a 1024 x 512 JPEG news picture decoded,
// a board answer of 10 rows.
#include <benchmark/benchmark.h>
#include <stb/stb_image_write.h>

#include "core/log.hpp"
#include "net/mini_daily.hpp"
#include "net/news.hpp"

namespace {

// The sink drops each log line, so the cost of writing logs stays out of the timings.
void quiet() { qv::log::set_sink([](std::string_view) {}); }

void BM_NewsAnswer100Posts(benchmark::State& st) {
  quiet();
  qv::Json posts = qv::Json::array();
  for (int i = 0; i < 100; ++i) {
    // 37 shares no factor with 100, so the ids cover 0 to 99 once each but out of order: 0, 37,
    // 74, 11 and so on. The time at rises with i, so id order and time order disagree. Every
    // seventh post has pop set and every third has img.
    posts.push_back(qv::Json{{"id", (i * 37) % 100}, {"at", 1798900000 + i}, {"pop", i % 7 == 0}, {"img", i % 3 == 0},
                             {"title_ar", "عنوان الخبر رقم " + std::to_string(i)}, {"title_en", "News " + std::to_string(i)},
                             {"body_ar", std::string(400, 'b')}, {"body_en", std::string(300, 'e')},
                             {"link", "https://qorvane.example/n"}, {"link_en", ""}, {"gift", {{"coins", 10}}}});
  }
  // The three taken ids all occur among the posts. The answer is built once and passed again on
  // each pass, so building it is not timed.
  const qv::Json a{{"_code", 200}, {"ok", true}, {"result", {{"posts", posts}, {"taken", qv::Json::array({1, 2, 3})}}}};
  for (auto _ : st) {
    benchmark::DoNotOptimize(qv::News::take_answer(a));
  }
}
BENCHMARK(BM_NewsAnswer100Posts)->Unit(benchmark::kMicrosecond);

void BM_NewsJpeg1024x512(benchmark::State& st) {
  quiet();
  std::vector<uint8_t> px(1024 * 512 * 3);
  // The cast keeps the low eight bits. The first term changes from byte to byte and the second
  // every 512 bytes, so the encoder gets a varied picture instead of a flat one that would
  // compress to almost nothing.
  for (size_t i = 0; i < px.size(); ++i) px[i] = static_cast<uint8_t>((i * 13) ^ (i >> 9));
  std::string jpg;
  // stb may hand over the JPEG in several chunks, so the callback appends to the string behind the
  // context pointer instead of assigning. The picture has 3 channels and is written at quality 85.
  stbi_write_jpg_to_func([](void* c, void* d, int n) { static_cast<std::string*>(c)->append(static_cast<char*>(d), n); },
                         &jpg, 1024, 512, 3, px.data(), 85);
  for (auto _ : st) {
    auto pic = qv::News::decode_picture(jpg);
    if (!pic) st.SkipWithError("not decoded");
    benchmark::DoNotOptimize(pic);
  }
  st.counters["bytes"] = static_cast<double>(jpg.size());
}
BENCHMARK(BM_NewsJpeg1024x512)->Unit(benchmark::kMillisecond);

void BM_BoardAnswer10Rows(benchmark::State& st) {
  quiet();
  qv::Json top = qv::Json::array();
  for (int i = 0; i < 10; ++i) {
    // Rows come already ordered: the score falls by 50 as the rank rises by one, from 1000 at rank
    // 1 to 550 at rank 10.
    top.push_back(qv::Json{{"id", "u" + std::to_string(i)}, {"name", "Player " + std::to_string(i)}, {"face", "rami"},
                           {"score", 1000 - i * 50}, {"rank", i + 1}});
  }
  const qv::Json a{{"_code", 200},
                   {"ok", true},
                   {"result",
                    {{"game", "rami"}, {"tries_left", 2}, {"ads_left", 3}, {"players", 44}, {"run", "abc"},
                     {"day", 20820}, {"ends_in", 3600}, {"best", 700}, {"top", top}, {"me", 4}, {"paid", qv::Json::array()}}}};
  for (auto _ : st) {
    benchmark::DoNotOptimize(qv::MiniDaily::took(a));
  }
}
BENCHMARK(BM_BoardAnswer10Rows)->Unit(benchmark::kMicrosecond);

}  // namespace
