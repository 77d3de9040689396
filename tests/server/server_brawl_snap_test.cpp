// The arena snapshot a viewer receives: what is listed, what a record holds,
// lingering and gone heroes, the area of interest, the event filter, the
// viewpoint of a fallen knight and the world sections.
#include <gtest/gtest.h>

#include <cmath>

#include "net/brawl_proto.hpp"
#include "net/brawl_proto_snap.hpp"
#include "net/proto.hpp"
#include "server/server_brawl.hpp"
#include "sim/defs.hpp"

namespace qv {
namespace {

using BP = BrawlProto;

// One arena whose snapshots are read back as they are made.
struct Viewer {
  std::vector<std::vector<uint8_t>> got;
  std::unique_ptr<ServerBrawl> m;
  explicit Viewer(const char* battle, Json cfg = Json::object(), int n = 1) {
    cfg["battle"] = battle;
    if (std::string(battle) != "gems" && !cfg.contains("map")) cfg["map"] = "oasis+big";
    if (!cfg.contains("twist")) cfg["twist"] = "";
    std::vector<JoinEntry> joins;
    for (int i = 0; i < n; ++i)
      joins.push_back({100 + i, Json{{"name", "v"}}, [this, i](std::span<const uint8_t> b) {
                         if (i == 0 && b[0] == NetProto::S_BSNAP) got.emplace_back(b.begin(), b.end());
                         return true;
                       }});
    m = std::make_unique<ServerBrawl>(1, 17, std::move(joins), cfg);
  }
  BrawlSnap snap() {
    m->update(Defs::TICK);
    m->update(Defs::TICK);
    BrawlSnap s;
    EXPECT_FALSE(got.empty());
    if (got.empty()) return s;
    EXPECT_TRUE(s.read(got.back(), BP::words()));
    EXPECT_TRUE(s.complete);
    EXPECT_EQ(s.left_over, 0u);
    return s;
  }
  Brawl& b() { return *m->sim; }
  Sim::Unit& u(int i) { return *b().heroes[std::size_t(i)]->unit; }
  static const BrawlSnap::Hero* rec(const BrawlSnap& s, int i) {
    for (const auto& h : s.heroes)
      if (h.index == i) return &h;
    return nullptr;
  }
  static bool gone(const BrawlSnap& s, int i) { return std::find(s.hidden.begin(), s.hidden.end(), i) != s.hidden.end(); }
};

TEST(ServerBrawlSnap, FirstAndReturningSnapshotsTellEverything) {
  Viewer v("last");
  const BrawlSnap first = v.snap();
  EXPECT_FALSE(first.whole);
  ASSERT_FALSE(first.heroes.empty());
  for (const auto& h : first.heroes) EXPECT_EQ(h.parts, 255) << h.index;
  EXPECT_EQ(first.section_tags, (std::vector<uint8_t>{BP::W_LAST, BP::W_ZONES, BP::W_KNIGHTS, BP::W_SPRINGS}));
  EXPECT_EQ(first.own.index, 0);
  // Crates are always in sight; every prop of the arena is listed.
  int props = 0;
  for (const auto& h : v.b().heroes) props += h->is_prop();
  int listed_props = 0;
  for (const auto& h : first.heroes) listed_props += v.b().heroes[std::size_t(h.index)]->is_prop();
  EXPECT_EQ(listed_props, props);

  // Nothing moves during the wait: the next snapshot has no records at all.
  const BrawlSnap second = v.snap();
  EXPECT_TRUE(second.heroes.empty());
  EXPECT_TRUE(second.hidden.empty());
  EXPECT_TRUE(second.section_tags.empty());
  EXPECT_EQ(v.got.back()[16], 0);  // the record count's low byte
  EXPECT_EQ(v.got.back()[17], 0);

  // Back on a new connection: the same again, marked whole.
  v.m->take_back(300, v.m->players[0]->ticket, [&](std::span<const uint8_t> b) {
    if (b[0] == NetProto::S_BSNAP) v.got.emplace_back(b.begin(), b.end());
    return true;
  });
  const BrawlSnap again = v.snap();
  EXPECT_TRUE(again.whole);
  EXPECT_EQ(v.got.back()[9] & BP::G_WHOLE, BP::G_WHOLE);
  EXPECT_EQ(again.heroes.size(), first.heroes.size());
  EXPECT_EQ(again.section_tags, first.section_tags);
}

TEST(ServerBrawlSnap, GemsHeadAndNoSections) {
  Viewer v("gems");
  v.b().knights[0]->gems = 3;
  v.b().knights[4]->gems = 2;
  const BrawlSnap s = v.snap();
  EXPECT_TRUE(s.section_tags.empty());
  const auto& msg = v.got.back();
  EXPECT_EQ(msg[0], NetProto::S_BSNAP);
  EXPECT_EQ(msg[1] | (msg[2] << 8), 2);  // the tick
  EXPECT_EQ(msg[14], v.b().team_gems(0));
  EXPECT_EQ(msg[15], v.b().team_gems(1));
  EXPECT_EQ(s.side_gems[0], v.b().team_gems(0));
  EXPECT_EQ(msg[13], 255);  // no winner: -1
}

TEST(ServerBrawlSnap, DriftLingerDistanceAndNewBodies) {
  Viewer v("last");
  Brawl& b = v.b();
  const Vec2 me = v.u(0).pos;
  // Put knight 1 beside the viewer and the rest far away.
  for (std::size_t i = 1; i < b.knights.size(); ++i) v.u(int(i)).pos = me + Vec2{float(200 + 5 * i), 0.0f};
  v.u(1).pos = me + Vec2{5, 0};
  v.snap();
  ASSERT_FALSE(Viewer::rec(v.snap(), 1));

  // 1 hundredth a snapshot: a position every fourth snapshot.
  std::vector<int> with_pos;
  for (int k = 1; k <= 8; ++k) {
    v.u(1).pos.x += 0.01f;
    const BrawlSnap s = v.snap();
    const auto* r = Viewer::rec(s, 1);
    if (r && r->has(BP::R_POS)) with_pos.push_back(k);
  }
  EXPECT_EQ(with_pos, (std::vector<int>{4, 8}));

  // Out of range at 45 m: still listed (and updated) for 1.6 s, then gone.
  v.u(1).pos = me + Vec2{45, 0};
  int listed_for = 0;
  bool went = false;
  for (int k = 0; k < 40 && !went; ++k) {
    const BrawlSnap s = v.snap();
    went = Viewer::gone(s, 1);
    if (!went) ++listed_for;
  }
  EXPECT_TRUE(went);
  // 1.6 s of snapshots 1/15 s apart (the 24th falls on the limit's rounding).
  EXPECT_GE(listed_for, 23);
  EXPECT_LE(listed_for, 24);
  // A crate at 45 m is listed all the same.
  int crate = -1;
  for (std::size_t i = b.knights.size(); i < b.heroes.size(); ++i)
    if (b.heroes[i]->npc == "crate" && b.heroes[i]->alive) crate = int(i);
  ASSERT_GE(crate, 0);
  v.u(crate).pos = me + Vec2{0, 45};
  const BrawlSnap cs = v.snap();
  ASSERT_TRUE(Viewer::rec(cs, crate));
  EXPECT_NEAR(Viewer::rec(cs, crate)->pos.y, me.y + 45, 0.011);

  // Back in range, then a dead enemy out of sight is gone at once.
  v.u(1).pos = me + Vec2{5, 0};
  ASSERT_TRUE(Viewer::rec(v.snap(), 1));
  b.knights[1]->alive = false;
  v.u(1).pos = me + Vec2{45, 0};
  EXPECT_TRUE(Viewer::gone(v.snap(), 1));

  // A new body (a respawn) gets a whole record.
  b.knights[1]->alive = true;
  v.u(1).pos = me + Vec2{5, 0};
  ASSERT_TRUE(Viewer::rec(v.snap(), 1));
  auto fresh = std::make_shared<Sim::Unit>(v.u(1));
  fresh->id = 5000;
  b.knights[1]->unit = fresh;
  const BrawlSnap rs = v.snap();
  ASSERT_TRUE(Viewer::rec(rs, 1));
  EXPECT_EQ(Viewer::rec(rs, 1)->parts, 255);
  EXPECT_EQ(Viewer::rec(rs, 1)->unit_id, 5000);
}

TEST(ServerBrawlSnap, EventsForTheViewer) {
  Viewer v("last");
  Brawl& b = v.b();
  const Vec2 me = v.u(0).pos;
  for (std::size_t i = 1; i < b.knights.size(); ++i) v.u(int(i)).pos = me + Vec2{float(200 + 5 * i), 0.0f};
  b.sight = 30.0;  // dusk: the far knights are out of sight
  v.snap();
  auto push = [&](BattleEvent e) { v.m->events.push_back(std::move(e)); };
  push(std::move(BattleEvent("hit").set("hero", 3).set("pos", me + Vec2{1, 0})));  // unseen, unknown enemy
  push(std::move(BattleEvent("emote").set("hero", 3).set("word", "hi")));         // always
  push(std::move(BattleEvent("blast").set("pos", me + Vec2{43, 0})));               // inside aoi + 4
  push(std::move(BattleEvent("blast").set("pos", me + Vec2{45, 0})));               // outside
  push(std::move(BattleEvent("shot_end").set("from", me + Vec2{90, 0}).set("to", me + Vec2{2, 0})));
  push(std::move(BattleEvent("take").set("hero", 0)));
  const BrawlSnap s = v.snap();
  std::vector<std::string> kinds;
  for (const auto& e : s.events) kinds.emplace_back(e.kind());
  EXPECT_EQ(kinds, (std::vector<std::string>{"emote", "blast", "shot_end", "take"}));
  EXPECT_EQ(v.m->stats["events_sent"], 4);
}

TEST(ServerBrawlSnap, AFallenKnightWatchesAnother) {
  Viewer v("last", Json{{"delay", 0.5}});
  for (int i = 0; i < 20 && !v.m->landed; ++i) v.m->update(Defs::TICK);
  v.m->update(Defs::TICK);
  Brawl& b = v.b();
  ASSERT_TRUE(v.m->landed);
  const Vec2 far{150, 150};
  for (std::size_t i = 0; i < b.knights.size(); ++i) {
    b.knights[i]->falling = 0;
    v.u(int(i)).pos = Vec2{float(-150 + 3 * i), -150.0f};
  }
  b.knights[0]->alive = false;
  v.u(5).pos = far;
  v.u(6).pos = far + Vec2{3, 0};
  v.m->players[0]->watch = 5;
  const BrawlSnap s = v.snap();
  EXPECT_EQ(s.own.index, 0);  // the own block stays the own knight's
  bool six = false, two = false;
  for (const auto& h : s.heroes) {
    six |= h.index == 6;
    two |= h.index == 2;
  }
  EXPECT_TRUE(six);   // beside the watched knight
  EXPECT_FALSE(two);  // beside the fallen one, 150 m from the eyes
}

TEST(ServerBrawlSnap, WorldSectionsGoOutWhenTheirKeyChanges) {
  // The landing wait: all ready cuts it to 0.5 s and W_LAST goes out at once.
  {
    Viewer v("last");
    v.snap();
    EXPECT_TRUE(v.snap().section_tags.empty());
    Vec2 good;
    for (int i = 0; i < 400 && !v.b().can_land(good); ++i) good = Vec2{float((i % 20) * 3 - 30), float((i / 20) * 3 - 30)};
    v.m->on_message(100, NetProto::json_msg(NetProto::C_ACTION, Json{{"a", "land"}, {"x", good.x}, {"y", good.y}, {"ready", true}}));
    const BrawlSnap s = v.snap();
    ASSERT_EQ(s.section_tags, (std::vector<uint8_t>{BP::W_LAST}));
    EXPECT_NEAR(s.last.wait, 0.5 - 2 * Defs::TICK, 0.011);
  }
  // The caravan's section about once a second; the zones only once.
  {
    Viewer v("last", Json{{"map", "arena_caravan"}, {"delay", 0.2}});
    int van = 0, zones = 0;
    for (int k = 0; k < 150; ++k) {  // 10 s
      const BrawlSnap s = v.snap();
      for (auto t : s.section_tags) {
        van += t == BP::W_VAN;
        zones += t == BP::W_ZONES;
      }
    }
    EXPECT_EQ(zones, 1);
    EXPECT_GE(van, 9);
    EXPECT_LE(van, 14);
  }
}

}  // namespace
}  // namespace qv
