// The lobby menu's frames: the home screen, a chest opening, the reward shows,
// the fighters list and the fighter page. Each is the menu's update, its draw
// with the hit list and the GL canvas's batching at 1280×720 on the offscreen
// driver with warm caches, as the thread's CPU and heap allocations per frame;
// `layer_cpu_ms` (and `layer_allocs_per_frame`) is the menu's own part, the
// rest the canvas handing its batches to GL.
#include <benchmark/benchmark.h>

#include <chrono>
#include <filesystem>
#include <functional>

#include "bench/canvas_frames.hpp"
#include "game/analytics.hpp"
#include "game/league.hpp"
#include "game/profile.hpp"
#include "game/style_rules.hpp"
#include "text/text.hpp"
#include "ui/ui.hpp"
#include "tests/view/menu/stand_in_yard_fixture.hpp"
#include "view/menu/menu_ui.hpp"
#include "view/art/skin_stage.hpp"
#include "core/clock.hpp"
#include "net/trail_net.hpp"
#include "net/net_client.hpp"
#include "net/net_socket_fake.hpp"
#include "net/proto.hpp"
#include "view/screen_kinds.hpp"
#include "net/party.hpp"
#include "game/social.hpp"
#include "game/streak.hpp"
#include "net/mini_daily.hpp"
#include "net/contact.hpp"
#include "net/news.hpp"
#include "net/online.hpp"
#include "platform/image/image.hpp"
#include "game/fake_backend.hpp"

namespace qv {
namespace {

// A seasoned player's home (every tile open, counters, the league widget
// when `league`), a few seconds in so the entrance motions have settled.
void seasoned(bool league) {
  Profile::enabled = false;
  Analytics::enabled = false;
  Profile::data = Profile::defaults();
  Profile::data["tutorial_done"] = true;
  Profile::data["login"]["claimed"] = true;
  Profile::data["name"] = "Sara";
  Profile::data["matches"] = 40;
  Profile::data["trophies"] = 640;
  Profile::data["coins"] = 12480;
  Profile::data["pearls"] = 230;
  if (league) League::fake(2, 4, 210);
  else League::clear();
}

// Frames of `ui`, with `hold` putting back a steady state before each one.
// `prepare` runs outside the menu's figures (the skin preview's 3D pass).
template <class Hold, class Prepare = void (*)()>
void menu_frames(benchmark::State& state, MenuUi& ui, Hold&& hold, int warm = 120, Prepare&& prepare = [] {}) {
  bench_kit::CanvasFrames f;
  if (!f.open(state)) return;
  f.run(
      state,
      [&](GlCanvas& c) {
        hold();
        ui.update(1.0 / 60);
        ui.draw(c);
      },
      warm, prepare);
  state.counters["hits"] = double(ui._hits.size());
}

// A menu over a seasoned player's home, entered.
struct Lobby {
  StandInYard yard;
  MenuUi ui{&yard};
  Lobby() {
    ui.transition_busy = [] { return false; };
    ui.enter();
  }
};

void BM_MenuHomeFrame(benchmark::State& state) {
  if (!bench_kit::gl_ready(state)) return;
  Ui::set_asset_dir(QV_ASSET_DIR);
  T::set_lang(state.range(1) ? "ar" : "en");
  seasoned(state.range(0) != 0);
  Lobby l;
  menu_frames(state, l.ui, [] {}, 240);  // entrance over, glyphs and boxes cached
  state.SetLabel(std::string(state.range(0) ? "league on" : "league off") + (state.range(1) ? ", ar" : ", en"));
  League::clear();
}
BENCHMARK(BM_MenuHomeFrame)->Args({0, 0})->Args({1, 0})->Args({1, 1})->Unit(benchmark::kMicrosecond);

// A royal chest after its landing with four cards turned and 70 particles
// in the air.
void BM_MenuChestShow(benchmark::State& state) {
  if (!bench_kit::gl_ready(state)) return;
  Ui::set_asset_dir(QV_ASSET_DIR);
  T::set_lang(state.range(0) ? "ar" : "en");
  seasoned(false);
  Json chest = Json::array();
  for (int i = 0; i < 8; ++i) chest.push_back(Json{{"kind", i % 2 ? "copies" : "coins"}, {"id", "sayyaf"}, {"n", 5}});
  Profile::data["chests"] = Json::array({chest});
  Lobby l;
  MenuUi& ui = l.ui;
  ui.chest._next_chest();
  menu_frames(state, ui, [&] {
    ui.chest.t = 1.2f;
    ui.chest.landed = true;
    ui.chest.shown = 4;
    ui.chest.card_t = 1.0f;
    ui.chest.shake = 9;
    ui._flash = 0;
    if (ui._fx.items.size() < 70)
      ui._fx.burst({640, 300}, int(70 - ui._fx.items.size()), {MenuUi::GOLD, Color::white()}, 900, 18);
  });
  state.counters["particles"] = double(ui._fx.items.size());
  state.SetLabel(state.range(0) ? "ar" : "en");
}
BENCHMARK(BM_MenuChestShow)->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond);

// Each reward show held after its boom: 0 reveal, 1 perk, 2 level-up, 3 prize.
void BM_MenuRewardShow(benchmark::State& state) {
  if (!bench_kit::gl_ready(state)) return;
  Ui::set_asset_dir(QV_ASSET_DIR);
  T::set_lang("en");
  seasoned(false);
  Profile::data["fighters"]["sayyaf"]["level"] = 3;
  std::string item;
  for (const auto& it : StyleRules::order("frame"))
    if (!StyleRules::is_given(it.id)) item = std::string(it.id);
  Profile::style_give(item);
  Lobby l;
  MenuUi& ui = l.ui;
  const int show = int(state.range(0));
  MenuUi::Show* s = nullptr;
  float age = 0;
  if (show == 0) ui.shows._reveal_fighter("sayyaf"), s = &ui._reveal, age = 2.2f;
  if (show == 1) ui.shows._show_perk("sayyaf", 2), s = &ui._perk_show, age = 2.6f;
  if (show == 2) ui.shows._level_up("sayyaf", 2), s = &ui._levelup, age = 1.6f;
  if (show == 3) ui.shows._show_prize(item), s = &ui._sprize, age = 1.0f;
  menu_frames(state, ui, [&] {
    s->age = age;
    ui._fx.clear();
    ui._flash = 0;
  });
  static constexpr const char* NAMES[] = {"reveal", "perk", "level-up", "prize"};
  state.SetLabel(NAMES[show]);
}
BENCHMARK(BM_MenuRewardShow)->DenseRange(0, 3)->Unit(benchmark::kMicrosecond);

// The fighters list and the fighter page (Fighter tab) over the home screen.
void fighters_frame(benchmark::State& state, const std::function<void(MenuUi&)>& open) {
  if (!bench_kit::gl_ready(state)) return;
  Ui::set_asset_dir(QV_ASSET_DIR);
  T::set_lang(state.range(0) ? "ar" : "en");
  seasoned(false);
  Profile::data["fighters"]["sayyaf"]["level"] = 7;
  Profile::data["fighters"]["sayyaf"]["copies"] = 20;
  Lobby l;
  open(l.ui);
  menu_frames(state, l.ui, [] {}, 240);
  state.SetLabel(state.range(0) ? "ar" : "en");
}

void BM_MenuFightersList(benchmark::State& state) {
  fighters_frame(state, [](MenuUi& ui) { ui._open("fighters"); });
}
BENCHMARK(BM_MenuFightersList)->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond);

void BM_MenuFighterPage(benchmark::State& state) {
  fighters_frame(state, [](MenuUi& ui) { ui.fighters._show_fighter("sayyaf"); });
}
BENCHMARK(BM_MenuFighterPage)->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond);

// The fighter page's skins tab on a level-15 fighter with a skin to buy, with
// the preview's 3D pass run before the menu's frame as the lobby's scene does.
void BM_MenuSkinsTab(benchmark::State& state) {
  if (!bench_kit::gl_ready(state)) return;
  Ui::set_asset_dir(QV_ASSET_DIR);
  T::set_lang(state.range(0) ? "ar" : "en");
  seasoned(false);
  Profile::data["fighters"]["sayyaf"]["level"] = 15;
  Lobby l;
  MenuUi& ui = l.ui;
  ui.fighters._open_fighter("sayyaf", 1);
  ui.nav.skin_pick = "scorpion";
  Node scene("scene");
  bool staged = false;
  menu_frames(state, ui, [] {}, 120, [&] {
    if (ui.skins.stage && !staged) scene.add_child(ui.skins.stage->view), staged = true;
    Viewport3D::render_all(scene);
  });
  state.SetLabel(state.range(0) ? "ar" : "en");
  if (staged) scene.remove_child(ui.skins.stage->view.get());
}
BENCHMARK(BM_MenuSkinsTab)->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond);

// A look change: the preview's model rebuilt for another skin and drawn once.
void BM_MenuSkinLookChange(benchmark::State& state) {
  if (!bench_kit::gl_ready(state)) return;
  Ui::set_asset_dir(QV_ASSET_DIR);
  seasoned(false);
  SkinStage st;
  const char* looks[] = {"falcon", "scorpion", "star", ""};
  int i = 0;
  st.show_skin("sayyaf", "star");
  st.view->render();
  double rebuild_ms = 0.0;
  for (auto _ : state) {
    const auto t0 = std::chrono::steady_clock::now();
    st.show_skin("sayyaf", looks[i++ % 4]);
    st.tick(1.0f / 60);
    rebuild_ms += std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0).count();
    st.view->render();
  }
  glFinish();
  // The model's rebuild alone; the time per iteration adds its first picture.
  state.counters["rebuild_ms"] = rebuild_ms / double(state.iterations());
}
BENCHMARK(BM_MenuSkinLookChange)->Unit(benchmark::kMillisecond);

// The trail page of a player part-way along (pieces, pass points, today's
// score and leader, what the last run gave) with the daily card (0) or the
// raids list (1) in the side column.
void BM_MenuTrailPage(benchmark::State& state) {
  if (!bench_kit::gl_ready(state)) return;
  Ui::set_asset_dir(QV_ASSET_DIR);
  T::set_lang(state.range(1) ? "ar" : "en");
  seasoned(false);
  TrailNet::reset();
  Json& t = Profile::trail();
  t["cleared"] = 1;
  t["best"] = Json::array({20, 9, 0});
  t["pass"] = 31;
  t["pass_claimed"] = 1;
  t["raids"] = Json::array({Json{{"by", "Omar"}}, Json{{"by", "Layla"}, {"back", true}}, Json{{"by", "Reem"}}});
  t["pieces"][Profile::trail_captive(2)] = 2;
  Json s = Profile::trail_state(clock::unix_now());
  s["score"] = 1840;
  s["me"] = 12;
  s["top"] = Json::array({Json{{"name", "Reem"}, {"score", 3120}}});
  TrailNet::state = s;
  TrailNet::given = Json{{"coins", 240}, {"chest", 5}, {"piece", 2}, {"result", Json::object()}};
  Lobby l;
  l.ui.nav.trail_ch = 2;
  l.ui._open("trail");
  l.ui.trail.raids = state.range(0) != 0;
  menu_frames(state, l.ui, [] {}, 240);
  state.SetLabel(std::string(state.range(0) ? "raids" : "daily") + (state.range(1) ? ", ar" : ", en"));
  TrailNet::reset();
}
BENCHMARK(BM_MenuTrailPage)->Args({0, 0})->Args({1, 0})->Args({0, 1})->Unit(benchmark::kMicrosecond);

// The battle picker open over the home (the arena kinds open: their cards,
// the Solo/Duo switch), and the search overlay while the queue counts down.
void BM_MenuBattlePicker(benchmark::State& state) {
  if (!bench_kit::gl_ready(state)) return;
  Ui::set_asset_dir(QV_ASSET_DIR);
  T::set_lang(state.range(0) ? "ar" : "en");
  seasoned(false);
  ScreenKinds::add("arena", [](const Json&) { return std::shared_ptr<Node>(); });
  Lobby l;
  l.ui._open("battle");
  menu_frames(state, l.ui, [] {}, 240);
  state.SetLabel(state.range(0) ? "ar" : "en");
  ScreenKinds::remove("arena");
}
BENCHMARK(BM_MenuBattlePicker)->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond);

void BM_MenuSearchOverlay(benchmark::State& state) {
  if (!bench_kit::gl_ready(state)) return;
  Ui::set_asset_dir(QV_ASSET_DIR);
  T::set_lang(state.range(0) ? "ar" : "en");
  seasoned(false);
  FakeNet net;
  NetClient conn("ws://match.test/", Json{{"battle", "squad"}}, net.maker());
  conn.open();
  net.open_last();
  conn.poll(0.05);
  net.push(NetProto::json_msg(NetProto::S_QUEUE, Json{{"humans", 3}, {"left", 7.4}}));
  conn.poll(0.05);
  Lobby l;
  l.ui.searching = &conn;
  menu_frames(state, l.ui, [] {}, 240);
  state.SetLabel(state.range(0) ? "ar" : "en");
  l.ui.searching = nullptr;
}
BENCHMARK(BM_MenuSearchOverlay)->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond);

// The home screen with the party strip: 0 alone (the pill), 1 leading a
// party of three with an invitation; and the party panel over it (2).
void BM_MenuParty(benchmark::State& state) {
  if (!bench_kit::gl_ready(state)) return;
  Ui::set_asset_dir(QV_ASSET_DIR);
  T::set_lang(state.range(1) ? "ar" : "en");
  seasoned(false);
  const int what = int(state.range(0));
  Party::fake(what == 0 ? 1 : 3, true);
  Party::faked = true;
  if (what > 0) {
    Party::state["members"].erase(2);
    Party::state["invites"].push_back(Json{{"id", "fakefriend0"}, {"n", "Nouf"}, {"f", "sayyaf"}});
  }
  if (what == 0) Party::fake_friends.push_back(Json{{"id", "f1"}, {"n", "Nouf"}, {"f", "rammah"}});
  Lobby l;
  if (what == 2) l.ui.party._open_party();
  menu_frames(state, l.ui, [] {}, 240);
  static constexpr const char* NAMES[] = {"strip alone", "strip in a party", "panel"};
  state.SetLabel(std::string(NAMES[what]) + (state.range(1) ? ", ar" : ", en"));
  Party::forget();
}
BENCHMARK(BM_MenuParty)->Args({0, 0})->Args({1, 0})->Args({1, 1})->Args({2, 0})->Unit(benchmark::kMicrosecond);

// A road page over the home screen: the trophy road's second page (cards
// done, next, reached and locked) or the season road's first (a swapped
// item among them), and the quests panel; its entrance over.
void road_frame(benchmark::State& state, const std::function<void(MenuUi&)>& open) {
  if (!bench_kit::gl_ready(state)) return;
  Ui::set_asset_dir(QV_ASSET_DIR);
  T::set_lang(state.range(0) ? "ar" : "en");
  seasoned(false);
  Profile::data["road_claimed"] = 8;
  Json& s = Profile::season();
  s["id"] = Profile::season_month();
  s["pts"] = SeasonRules::step(3).at;
  s["claimed"] = 1;
  Profile::style_give(SeasonRules::item_at(Profile::season_month(), SeasonRules::step(1).slot));
  Json list = Json::array();
  for (const char* id : {"play", "chests", "stay"}) list.push_back(Json{{"id", id}, {"progress", 1}, {"claimed", false}});
  Profile::data["quests"] = Json{{"date", Profile::today()}, {"list", list}, {"bonus", false}};
  Lobby l;
  open(l.ui);
  menu_frames(state, l.ui, [] {}, 240);
  state.SetLabel(state.range(0) ? "ar" : "en");
}

void BM_MenuTrophyRoad(benchmark::State& state) {
  road_frame(state, [](MenuUi& ui) {
    ui._open("road");
    ui.roads.tab = "trophy";
  });
}
BENCHMARK(BM_MenuTrophyRoad)->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond);

void BM_MenuSeasonRoad(benchmark::State& state) {
  road_frame(state, [](MenuUi& ui) {
    ui._open("road");
    ui.roads.tab = "season";
  });
}
BENCHMARK(BM_MenuSeasonRoad)->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond);

void BM_MenuQuests(benchmark::State& state) {
  road_frame(state, [](MenuUi& ui) { ui._open("quests"); });
}
BENCHMARK(BM_MenuQuests)->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond);

// The Majlis, steady: the global chat full of lines (0) or the friends list
// with rows, requests and suggestions (1), in English or Arabic. With
// `frozen` the panel's once-a-second gathering is held off, which leaves the
// steady frame alone.
void BM_MenuSocialPanel(benchmark::State& state) {
  if (!bench_kit::gl_ready(state)) return;
  Ui::set_asset_dir(QV_ASSET_DIR);
  T::set_lang(state.range(1) ? "ar" : "en");
  seasoned(false);
  Profile::data["chat_ok"] = true;
  Social::reset();
  for (int i = 0; i < 12; ++i)
    Social::_push("global", Json{{"n", i % 3 ? "Rashid" : "Sara"}, {"f", "sayyaf"},
                                 {"t", "A line of chat to fill the row " + std::to_string(i)}, {"me", i % 3 == 0}});
  for (const char* n : {"Lina", "Omar", "Zaid", "Huda", "Majid", "Reem"}) Social::_befriend(n, "sayyaf", 500);
  for (const char* n : {"Nasser", "Mona"}) Social::store()["freq_in"].push_back(Json{{"n", n}, {"f", "sayyaf"}, {"t", 300}});
  Lobby l;
  l.ui._open("social");
  l.ui.social._choose_social_tab(state.range(0) ? "friends" : "global");
  const bool frozen = state.range(2) != 0;
  menu_frames(state, l.ui, [&] {
    Social::pending.clear();  // no replies arriving mid-run
    if (frozen && l.ui.social.cache.at >= 0) l.ui.social.cache.at = l.ui._clock;
  }, 240);
  state.SetLabel(std::string(state.range(0) ? "friends" : "global") + (state.range(1) ? ", ar" : ", en") +
                 (frozen ? ", frozen" : ""));
  Social::reset();
}
BENCHMARK(BM_MenuSocialPanel)
    ->Args({0, 0, 0})
    ->Args({0, 0, 1})
    ->Args({0, 1, 0})
    ->Args({1, 0, 0})
    ->Args({1, 0, 1})
    ->Unit(benchmark::kMicrosecond);

// The custom game room, steady: the host with two friends in the room (one
// ready, one joining) and online friends offered, in English or Arabic. With
// `frozen` the room's and the Majlis's once-a-second gatherings are held off,
// which leaves the steady frame alone.
void BM_MenuCustomRoom(benchmark::State& state) {
  if (!bench_kit::gl_ready(state)) return;
  Ui::set_asset_dir(QV_ASSET_DIR);
  T::set_lang(state.range(0) ? "ar" : "en");
  clock::FakeClock fake;  // the made-up friends' presence follows the wall clock
  seasoned(false);
  Social::reset();
  Social::close_room();
  for (int i = 0; i < 40 && Social::friends().size() < 6; ++i) {
    const std::string n = "Pal" + std::to_string(i);
    if (Social::status_of(n) == "online") Social::_befriend(n, "rami", 400);
  }
  Social::open_room();
  for (int i = 0; i < 2; ++i) Social::invite(json_str(Social::friends()[size_t(i)], "id"));
  Social::room["invited"][0]["wait"] = 0.0;
  Social::room["invited"][1]["wait"] = 1e6;  // joining for the whole run
  Lobby l;
  l.ui.party._open_room();
  const bool frozen = state.range(1) != 0;
  menu_frames(state, l.ui, [&] {
    Social::pending.clear();
    if (frozen && l.ui.room.cache.at >= 0) l.ui.room.cache.at = l.ui._clock;
    if (frozen && l.ui.social.cache.at >= 0) l.ui.social.cache.at = l.ui._clock;
  }, 240);
  state.SetLabel(std::string(state.range(0) ? "ar" : "en") + (frozen ? ", frozen" : ""));
  Social::close_room();
  Social::reset();
}
BENCHMARK(BM_MenuCustomRoom)->Args({0, 0})->Args({0, 1})->Args({1, 0})->Unit(benchmark::kMicrosecond);

// The league shows and the streak page, steady: the week's result with a
// prize to claim (0), the streak page with a reward due (1), the new-league
// show (2), in English or Arabic.
void BM_MenuLeagueShows(benchmark::State& state) {
  if (!bench_kit::gl_ready(state)) return;
  Ui::set_asset_dir(QV_ASSET_DIR);
  T::set_lang(state.range(1) ? "ar" : "en");
  seasoned(false);
  const int which = int(state.range(0));
  if (which == 0) League::fake(3, 4, 210, "up", 1);
  if (which == 1) Streak::fake(7, true, 1);
  Lobby l;
  l.ui._open(which == 0 ? "week" : which == 1 ? "streak" : "league");
  menu_frames(state, l.ui, [] {}, 240);
  state.SetLabel(std::string(which == 0 ? "week" : which == 1 ? "streak" : "league") + (state.range(1) ? ", ar" : ", en"));
  League::clear();
  Streak::faked = false;
}
BENCHMARK(BM_MenuLeagueShows)
    ->Args({0, 0})
    ->Args({0, 1})
    ->Args({1, 0})
    ->Args({1, 1})
    ->Args({2, 0})
    ->Unit(benchmark::kMicrosecond);


// The ranking, steady: a full league group (0) or the world board (1), in
// English or Arabic. With `frozen` the once-a-second gathering is held off,
// which leaves the steady frame alone.
void BM_MenuRankPanel(benchmark::State& state) {
  if (!bench_kit::gl_ready(state)) return;
  Ui::set_asset_dir(QV_ASSET_DIR);
  T::set_lang(state.range(1) ? "ar" : "en");
  seasoned(false);
  Social::reset();
  League::fake(2, 15);
  Lobby l;
  const std::string tab = state.range(0) ? "world" : "league";
  l.ui.nav.rank_tab = tab;
  l.ui._open("rank");
  l.ui.rank._choose_rank_tab(tab);
  const bool frozen = state.range(2) != 0;
  menu_frames(state, l.ui, [&] {
    if (frozen && l.ui.rank.cache.at >= 0) l.ui.rank.cache.at = l.ui._clock;
  }, 240);
  state.SetLabel(tab + (state.range(1) ? ", ar" : ", en") + (frozen ? ", frozen" : ""));
  League::clear();
  Social::reset();
}
BENCHMARK(BM_MenuRankPanel)
    ->Args({0, 0, 0})
    ->Args({0, 0, 1})
    ->Args({0, 1, 1})
    ->Args({1, 0, 0})
    ->Args({1, 0, 1})
    ->Unit(benchmark::kMicrosecond);

// Today's minigame panel, steady: a full board with the player fourth (0) or
// a paid card over it (1), in English or Arabic. With `frozen` the
// once-a-second gathering is held off, which leaves the steady frame alone.
void BM_MenuDailyPanel(benchmark::State& state) {
  if (!bench_kit::gl_ready(state)) return;
  Ui::set_asset_dir(QV_ASSET_DIR);
  T::set_lang(state.range(1) ? "ar" : "en");
  seasoned(false);
  MiniDaily::reset();
  MiniDaily::fake_board = true;
  MiniDaily::submit(640, 1);
  MiniDaily::state["players"] = 40;
  if (state.range(0)) MiniDaily::paid = Json::array({Json{{"rank", 2}, {"game", "rami"}, {"coins", 1000}, {"cards", 20}}});
  Lobby l;
  l.ui._open("daily");
  const bool frozen = state.range(2) != 0;
  menu_frames(state, l.ui, [&] {
    if (frozen && l.ui.daily.cache.at >= 0) l.ui.daily.cache.at = l.ui._clock;
  }, 240);
  state.SetLabel(std::string(state.range(0) ? "paid" : "board") + (state.range(1) ? ", ar" : ", en") +
                 (frozen ? ", frozen" : ""));
  MiniDaily::reset();
}
BENCHMARK(BM_MenuDailyPanel)
    ->Args({0, 0, 0})
    ->Args({0, 0, 1})
    ->Args({0, 1, 1})
    ->Args({1, 0, 1})
    ->Unit(benchmark::kMicrosecond);

// The support tab, steady: an open thread of 50 messages (1), some long
// enough to wrap, or the overview of its threads (0), in English or Arabic.
// The bubbles' wrapped lines are kept until the thread changes.
void BM_MenuContactTab(benchmark::State& state) {
  if (!bench_kit::gl_ready(state)) return;
  Ui::set_asset_dir(QV_ASSET_DIR);
  T::set_lang(state.range(1) ? "ar" : "en");
  seasoned(false);
  Contact::reset();
  Contact::fake = true;
  Json msgs = Json::array();
  const int64_t t0 = 1767225600;
  for (int i = 0; i < 50; ++i) {
    std::string text = "Message " + std::to_string(i) + " about the desert map";
    if (i % 3 == 0) text += ", and a longer thought that wraps over more than one line of its bubble to be read whole";
    msgs.push_back(Json{{"who", i % 2 ? "team" : "player"}, {"text", text}, {"at", t0 + i * 600}});
  }
  Contact::messages = Json::array({Json{{"id", 7}, {"at", t0}, {"last", t0 + 49 * 600}, {"kind", "problem"},
                                        {"fresh", false}, {"msgs", msgs}},
                                   Json{{"id", 6}, {"at", t0 - 86400}, {"kind", "idea"}, {"fresh", false},
                                        {"msgs", Json::array({msgs[0]})}}});
  Lobby l;
  l.ui._open("settings");
  l.ui.nav.set_tab = 3;
  const bool thread = state.range(0) != 0;
  l.ui.contact.open = thread ? 7 : 0;
  menu_frames(state, l.ui, [] {}, 240);
  state.SetLabel(std::string(thread ? "thread of 50" : "overview") + (state.range(1) ? ", ar" : ", en"));
  Contact::reset();
}
BENCHMARK(BM_MenuContactTab)->Args({1, 0})->Args({1, 1})->Args({0, 0})->Unit(benchmark::kMicrosecond);


// The news panel, steady, on a post with a picture, a link and a gift (coins,
// pearls and a skin), in English or Arabic. With `frozen` the once-a-second
// gathering is held off, which leaves the steady frame alone.
void BM_MenuNewsPost(benchmark::State& state) {
  if (!bench_kit::gl_ready(state)) return;
  Ui::set_asset_dir(QV_ASSET_DIR);
  T::set_lang(state.range(0) ? "ar" : "en");
  seasoned(false);
  const auto keep = Online::asset_dir;
  const auto dir = std::filesystem::temp_directory_path() / "qv_news_bench";
  Image pic(480, 270);
  for (size_t i = 0; i < pic.pixels.size(); ++i) pic.pixels[i] = uint8_t(i % 4 == 3 ? 255 : (i * 7) % 251);
  std::filesystem::create_directories(dir / "news");
  write_png(dir / "news" / "post.png", pic);
  Online::asset_dir = dir;
  News::reset();
  News::fake = News::loaded = true;
  for (int64_t id = 6; id >= 1; --id) {
    Json p{{"id", id}, {"at", clock::unix_now() - (7 - id) * 86400}, {"title_ar", "خبر الموسم الجديد"},
           {"title_en", "News of the new season"}, {"body_ar", "موسم جديد بطريق جوائز جديد وإطارات جديدة. العب واجمع النجوم."},
           {"body_en", "A new season with a fresh prize road and new frames. Play and gather stars."}};
    if (id == 6) {
      p["img"] = true;
      p["img_file"] = "news/post.png";
      p["link"] = "https://qorvane.game/news/6";
      p["gift"] = Json{{"coins", 1500}, {"pearls", 20}, {"skin", "sayyaf/falcon"}};
    }
    News::posts.push_back(p);
  }
  Lobby l;
  l.ui._open("news");
  const bool frozen = state.range(1) != 0, alone = state.range(2) != 0;
  auto hold = [&] {
    if (frozen && l.ui.news.cache.at >= 0) l.ui.news.cache.at = l.ui._clock;
  };
  if (alone) {
    // The panel's own drawing alone: no home screen under it, the clock moved
    // by hand instead of the frame's step (which the whole frame measures).
    bench_kit::CanvasFrames f;
    if (f.open(state)) {
      f.run(state, [&](GlCanvas& c) {
        hold();
        l.ui._clock += 1.0f / 60;
        l.ui._hits.clear();
        l.ui.news._draw_news(c);
      }, 240);
    }
  } else {
    menu_frames(state, l.ui, hold, 240);
  }
  state.SetLabel(std::string(state.range(0) ? "ar" : "en") + (frozen ? ", frozen" : "") + (alone ? ", panel alone" : ""));
  News::reset();
  Online::asset_dir = keep;
  std::filesystem::remove_all(dir);
}
BENCHMARK(BM_MenuNewsPost)
    ->Args({0, 0, 0})
    ->Args({0, 1, 0})
    ->Args({1, 1, 0})
    ->Args({0, 1, 1})
    ->Args({1, 1, 1})
    ->Unit(benchmark::kMicrosecond);


// The settings panel, steady, on its sound (0), play (1) or account (2) tab,
// in English or Arabic. With `frozen` the once-a-second gathering is held
// off, which leaves the steady frame alone.
void BM_MenuSettingsPanel(benchmark::State& state) {
  if (!bench_kit::gl_ready(state)) return;
  Ui::set_asset_dir(QV_ASSET_DIR);
  T::set_lang(state.range(1) ? "ar" : "en");
  seasoned(false);
  Social::reset();
  Lobby l;
  l.ui._open("settings");
  l.ui.nav.set_tab = int(state.range(0));
  const bool frozen = state.range(2) != 0;
  menu_frames(state, l.ui, [&] {
    if (frozen && l.ui.settings.cache.at >= 0) l.ui.settings.cache.at = l.ui._clock;
  }, 240);
  static const char* const kTabs[] = {"sound", "play", "account"};
  state.SetLabel(std::string(kTabs[state.range(0)]) + (state.range(1) ? ", ar" : ", en") + (frozen ? ", frozen" : ""));
  Social::reset();
}
BENCHMARK(BM_MenuSettingsPanel)
    ->Args({0, 0, 1})
    ->Args({0, 1, 1})
    ->Args({1, 0, 1})
    ->Args({2, 0, 0})
    ->Args({2, 0, 1})
    ->Args({2, 1, 1})
    ->Unit(benchmark::kMicrosecond);

// The shop while sliding: three special offers, three deals and thirty-six
// skins, the shelf gliding back and forth between its ends, in English or
// Arabic.
void BM_MenuShopSliding(benchmark::State& state) {
  if (!bench_kit::gl_ready(state)) return;
  Ui::set_asset_dir(QV_ASSET_DIR);
  T::set_lang(state.range(0) ? "ar" : "en");
  seasoned(false);
  const int64_t now = clock::unix_now();
  Json offers = Json::object();
  for (const std::string& id : Profile::unit_ids()) {
    Json& f = Profile::data["fighters"][id];
    f["unlocked"] = true;
    f["level"] = 20;
    f["copies"] = 9;
  }
  offers["sayyaf/falcon"] = now + 7200;
  offers["faris/lion"] = now + 7200;
  Profile::data["skin_offers"] = offers;
  Profile::data["skin_feature"] = Json{{"date", Profile::today()}, {"key", "rami/phoenix"}};
  Profile::data["shop"] = Json{{"date", Profile::today()},
                               {"deals", Json::array({Json{{"id", "sayyaf"}, {"bought", false}},
                                                      Json{{"id", "rami"}, {"bought", true}},
                                                      Json{{"id", "faris"}, {"bought", false}}})},
                               {"chest_bought", false},
                               {"refreshes", 0}};
  Lobby l;
  l.ui._open("shop");
  int n = 0;
  // With `frozen` the once-a-second gathering is held off, which leaves the
  // steady frame alone.
  const bool sliding = state.range(1) == 0, frozen = state.range(2) != 0;
  if (!sliding) l.ui.shop.x = 900;
  menu_frames(state, l.ui, [&] {
    // A glide to the far end, then back, again and again; or the shelf at rest.
    if (sliding && l.ui.shop.to < 0) l.ui.shop._store_goto((n++ % 2) ? "daily_deals" : "tab_skins");
    if (frozen && l.ui.shop.cache.at >= 0) l.ui.shop.cache.at = l.ui._clock;
    // The home screen under the shop gathers too.
    if (frozen && l.ui.home.cache.at >= 0) l.ui.home.cache.at = l.ui._clock;
  }, 240);
  state.counters["skins"] = double(l.ui.shop.cache.skins.size() + l.ui.shop.cache.special.size());
  state.SetLabel(std::string(state.range(0) ? "ar" : "en") + (sliding ? ", sliding" : ", at rest") +
                 (frozen ? ", frozen" : ""));
}
BENCHMARK(BM_MenuShopSliding)
    ->Args({0, 0, 0})
    ->Args({1, 0, 0})
    ->Args({0, 0, 1})
    ->Args({1, 0, 1})
    ->Args({0, 1, 1})
    ->Unit(benchmark::kMicrosecond);

// The Majlis's last figures. The tribe search list of 40 tribes, steady, in
// English or Arabic: the tribes are a live world's answer, so the list is
// exactly those 40 rows.
class FortyTribes : public SocialLive {
 public:
  explicit FortyTribes(Json all) {
    for (size_t i = 0; i < all.size() && list.size() < 40; ++i) list.push_back(all[i]);
  }
  Json tribes() override { return list; }
  bool can_join(const Json& t) override {
    return json_int(t, "members") < Social::TRIBE_SIZE && json_int(Profile::data, "trophies") >= json_int(t, "need");
  }
  Json list = Json::array();
};

void BM_MenuTribeList(benchmark::State& state) {
  if (!bench_kit::gl_ready(state)) return;
  Ui::set_asset_dir(QV_ASSET_DIR);
  T::set_lang(state.range(0) ? "ar" : "en");
  seasoned(false);
  Profile::data["chat_ok"] = true;
  Social::reset();
  FortyTribes live(Social::tribe_list());
  FakeBackend backend;
  backend.set_user("me-1");
  Social::set_live(&live);
  Lobby l;
  l.ui._open("social");
  l.ui.social._choose_social_tab("tribe");
  menu_frames(state, l.ui, [] { Social::pending.clear(); }, 240);
  state.counters["tribes"] = double(l.ui.tribe.cache.rows.size());
  state.SetLabel(state.range(0) ? "ar" : "en");
  Social::set_live(nullptr);
  Social::reset();
}
BENCHMARK(BM_MenuTribeList)->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond);

// The league table's fitting for a full group of 30 in a middle league (7
// go up, 5 go down) at the table's height at 1280×720: the player 15th,
// first and last.
void BM_MenuLeagueFit(benchmark::State& state) {
  const int me = int(state.range(0));
  for (auto _ : state) benchmark::DoNotOptimize(MenuRank::_league_fit(30, me, 7, 25, 514));
  static constexpr const char* NAMES[] = {"first", "15th", "last"};
  state.SetLabel(NAMES[me == 0 ? 0 : me == 14 ? 1 : 2]);
}
BENCHMARK(BM_MenuLeagueFit)->Arg(14)->Arg(0)->Arg(29)->Unit(benchmark::kMicrosecond);

// The style sheet over the own card, steady: the knock-outs tab with an
// owned effect previewed (its icon animated in the preview and on its card),
// the trails tab, and the titles tab, in English or Arabic.
void BM_MenuStyleSheet(benchmark::State& state) {
  if (!bench_kit::gl_ready(state)) return;
  Ui::set_asset_dir(QV_ASSET_DIR);
  T::set_lang(state.range(1) ? "ar" : "en");
  seasoned(false);
  static constexpr const char* TABS[] = {"ko", "trail", "title"};
  const std::string tab = TABS[state.range(0)];
  const auto items = StyleRules::order(tab);
  const std::string look = items.empty() ? std::string() : std::string(items.front().id);
  Profile::style_give(look);
  Lobby l;
  l.ui.nav.viewing = Json();
  l.ui._open("player");
  l.ui._sheet_open("style");
  l.ui.style._choose_style_tab(tab);
  l.ui.nav.style_look = look;
  menu_frames(state, l.ui, [] {}, 240);
  state.SetLabel(tab + (state.range(1) ? ", ar" : ", en"));
}
BENCHMARK(BM_MenuStyleSheet)->Args({0, 0})->Args({0, 1})->Args({1, 0})->Args({2, 0})->Unit(benchmark::kMicrosecond);

// The week's result and the streak page, steady, for their heap use: with
// `frozen` their once-a-second gathering is held off, which leaves what a
// steady frame allocates on its own (none).
void BM_MenuWeekStreakAllocs(benchmark::State& state) {
  if (!bench_kit::gl_ready(state)) return;
  Ui::set_asset_dir(QV_ASSET_DIR);
  T::set_lang(state.range(1) ? "ar" : "en");
  seasoned(false);
  const bool week = state.range(0) == 0, frozen = state.range(2) != 0;
  if (week) League::fake(3, 4, 210, "up", 1);
  else Streak::fake(7, true, 1);
  Lobby l;
  l.ui._open(week ? "week" : "streak");
  menu_frames(state, l.ui, [&] {
    if (frozen && l.ui.league.week.at >= 0) l.ui.league.week.at = l.ui._clock;
    if (frozen && l.ui.league.streak.at >= 0) l.ui.league.streak.at = l.ui._clock;
  }, 240);
  state.SetLabel(std::string(week ? "week" : "streak") + (state.range(1) ? ", ar" : ", en") + (frozen ? ", frozen" : ""));
  League::clear();
  Streak::faked = false;
}
BENCHMARK(BM_MenuWeekStreakAllocs)
    ->Args({0, 0, 0})
    ->Args({0, 0, 1})
    ->Args({1, 0, 0})
    ->Args({1, 0, 1})
    ->Args({1, 1, 1})
    ->Unit(benchmark::kMicrosecond);

}  // namespace
}  // namespace qv
