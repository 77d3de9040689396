// The arena replica over hand-built snapshots: sending the stick and presses,
// optimistic strikes, reconciliation, the landing and watch actions, and what
// each snapshot block does to the battle.
#include "net/net_brawl.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <memory>

#include "net/net_sim.hpp"
#include "net/proto.hpp"
#include "sim/defs.hpp"
#include "tests/net/net_snap_fixture.hpp"
#include "tests/net/proto_fixture.hpp"

namespace qv {
namespace {

using BP = BrawlProto;
using testing::SnapWriter;

Json start_of(const char* mode, bool duo, double delay) {
  const int n = std::string(mode) == "gems" ? 6 : 16;
  return Json{{"seed", 3},
              {"you", 0},
              {"picks", std::vector<std::string>(std::size_t(n), "")},
              {"opts", {{"mode", mode}, {"map", std::string(mode) == "gems" ? "arena" : "oasis+big"}, {"duo", duo}, {"twist", ""}}},
              {"names", std::vector<std::string>(std::size_t(n), "n")},
              {"humans", {0}},
              {"tick", 30},
              {"snap", 2},
              {"delay", delay},
              {"tick0", 0}};
}

struct Replica {
  std::vector<std::vector<uint8_t>> sent;
  std::unique_ptr<NetBrawl> r;
  uint32_t tick = 0;
  explicit Replica(const char* mode = "gems", double delay = 0.0, bool duo = false) {
    r = NetBrawl::from_start(start_of(mode, duo, delay), [this](std::span<const uint8_t> b) { sent.emplace_back(b.begin(), b.end()); });
  }
  std::vector<std::vector<uint8_t>> inputs() const {
    std::vector<std::vector<uint8_t>> out;
    for (const auto& m : sent)
      if (m[0] == NetProto::C_INPUT) out.push_back(m);
    return out;
  }
  std::vector<Json> actions() const {
    std::vector<Json> out;
    for (const auto& m : sent)
      if (m[0] == NetProto::C_ACTION) out.push_back(NetProto::json_of(m));
    return out;
  }
  // One snapshot: the given hero records, the own block, sections and events.
  struct Parts {
    std::vector<SnapWriter::Hero> heroes;
    std::vector<int> hidden;
    SnapWriter::Own own;
    std::vector<SnapWriter::Pickup> pickups;
    std::vector<SnapWriter::Section> sections;
    std::vector<BattleEvent> events;
    uint8_t flags = 0;
    bool extra = false;
    double time = -1.0;  // the battle's time; below 0 the replica's own
  };
  SnapWriter::Own own_default() const {
    SnapWriter::Own o;
    o.hp = 1000;
    o.max_hp = 1000;
    o.ammo = 255;
    o.speed = 500;
    return o;
  }
  void apply(Parts p) {
    tick += 2;
    SnapWriter w(BP::words());
    w.head(tick, float(p.time >= 0.0 ? p.time : r->time), p.flags, -1, 0, -1, 0, 0);
    w.heroes(p.heroes);
    w.ids(p.hidden);
    w.own(p.own);
    w.pickups(p.pickups);
    w.ids({});
    w.shots({});
    w.ids({});
    w.sections(p.sections);
    w.events(p.events);
    std::vector<uint8_t> b = w.bytes();
    if (p.extra) b.push_back(0);
    r->apply(b);
  }
  Parts own_at(Vec2 at) {
    Parts p;
    SnapWriter::Hero h;
    h.index = 0;
    h.parts = BP::R_POS;
    h.pos = at;
    p.heroes.push_back(h);
    p.own = own_default();
    return p;
  }
  void frames(int n, double dt = 1.0 / 60.0) {
    for (int i = 0; i < n; ++i) r->update(dt);
  }
};

TEST(NetBrawlSend, StickTimingSequenceAndQuiet) {
  Replica a;
  a.r->set_move(0, Vec2{1, 0});
  ASSERT_EQ(a.inputs().size(), 1u);
  EXPECT_EQ(a.inputs()[0][4], 1);  // the first sequence number
  a.frames(10, 0.02);              // 0.2 s unchanged: nothing
  EXPECT_EQ(a.inputs().size(), 1u);
  a.frames(3, 0.02);  // past 0.25 s: repeated
  EXPECT_EQ(a.inputs().size(), 2u);
  a.r->set_move(0, Vec2{0, 1});  // a change right after a send waits 0.033 s
  EXPECT_EQ(a.inputs().size(), 2u);
  a.frames(2, 0.02);
  EXPECT_EQ(a.inputs().size(), 3u);
  EXPECT_EQ(BP::s8(a.inputs().back()[2]), 127);
  // A press goes out at once, even right after another message.
  a.apply(a.own_at(a.r->knights[0]->unit->pos));
  EXPECT_TRUE(a.r->fire(0, Vec2{1, 0}));
  EXPECT_EQ(a.inputs().size(), 4u);
  EXPECT_EQ(a.inputs().back()[3], BP::P_FIRE);
  EXPECT_FALSE(a.r->fire(1, Vec2{1, 0}));  // not the own hero
  // The sequence wraps from 255 to 0.
  std::vector<int> seqs;
  for (int i = 0; i < 300; ++i) {
    a.r->set_move(0, Vec2{float(i % 2), 0.0f});
    a.frames(1, 0.04);
    a.apply(a.own_at(a.r->knights[0]->unit->pos));
  }
  for (const auto& m : a.inputs()) seqs.push_back(m[4]);
  for (std::size_t i = 1; i < seqs.size(); ++i) EXPECT_EQ(seqs[i], (seqs[i - 1] + 1) % 256);
  // Quiet: after 0.5 s without a snapshot the stick goes out as zero, presses fail.
  a.r->set_move(0, Vec2{1, 0});
  a.frames(40, 0.02);
  EXPECT_EQ(a.inputs().back()[1], 0);
  EXPECT_FALSE(a.r->fire(0, Vec2{1, 0}));
  a.apply(a.own_at(a.r->knights[0]->unit->pos));
  a.frames(20, 0.02);
  EXPECT_EQ(BP::s8(a.inputs().back()[1]), 127);
  EXPECT_TRUE(a.r->fire(0, Vec2{1, 0}));
}

TEST(NetBrawlSend, NothingButTheStickDuringTheWait) {
  Replica a("gems", 3.0);
  a.r->set_move(0, Vec2{1, 0});
  EXPECT_FALSE(a.r->fire(0, Vec2{1, 0}));
  EXPECT_FALSE(a.r->roll(0, Vec2{1, 0}));
  EXPECT_FALSE(a.r->use_super(0, Vec2{1, 0}));
  ASSERT_EQ(a.inputs().size(), 1u);
  EXPECT_EQ(a.inputs()[0][3], 0);
  // The wait keeps falling between snapshots and never goes below 0.
  const double w0 = a.r->wait_left();
  a.frames(30);
  EXPECT_NEAR(a.r->wait_left(), w0 - 0.5, 1e-9);
  a.frames(600);
  EXPECT_EQ(a.r->wait_left(), 0.0);
}

TEST(NetBrawlStrikes, AmmoShowsAtOnceAndComesBackWithoutAnEcho) {
  Replica a;
  a.apply(a.own_at(a.r->knights[0]->unit->pos));
  ASSERT_DOUBLE_EQ(a.r->knights[0]->ammo, 3.0);
  const int seq0 = a.r->knights[0]->unit->attack_seq;
  ASSERT_TRUE(a.r->fire(0, Vec2{0, 1}));
  EXPECT_DOUBLE_EQ(a.r->knights[0]->ammo, 2.0);
  EXPECT_EQ(a.r->knights[0]->unit->attack_seq, (seq0 + 1) & 255);
  EXPECT_GT(a.r->knights[0]->lock, 0.0);
  a.frames(6);  // 0.1 s: the server has not answered yet
  a.apply(a.own_at(a.r->knights[0]->unit->pos));
  EXPECT_DOUBLE_EQ(a.r->knights[0]->ammo, 2.0);
  a.frames(60);  // past rtt + 0.8 s
  a.apply(a.own_at(a.r->knights[0]->unit->pos));
  EXPECT_DOUBLE_EQ(a.r->knights[0]->ammo, 3.0);
  EXPECT_TRUE(a.r->fire_lag.empty());

  // An echo settles the strike and measures it; a "fire" with none waiting only joins the list.
  ASSERT_TRUE(a.r->fire(0, Vec2{0, 1}));
  a.frames(3);
  Replica::Parts p = a.own_at(a.r->knights[0]->unit->pos);
  p.events.push_back(std::move(BattleEvent("fire").set("hero", 0)));
  p.events.push_back(std::move(BattleEvent("fire").set("hero", 0)));
  a.apply(p);
  ASSERT_EQ(a.r->fire_lag.size(), 1u);
  EXPECT_NEAR(a.r->fire_lag[0], 0.05, 1e-6);
  EXPECT_EQ(a.r->events.size(), 2u);
}

TEST(NetBrawlPrediction, SmallErrorsSettleLargeOnesJump) {
  struct Case {
    double err;
    double pred_moved;
    double shown_moved;
    int jumps;
  };
  const std::vector<Case> cases = {{2.4, 0.72, 0.0, 0}, {2.6, 2.6, 2.6, 1}};
  for (const auto& c : cases) {
    Replica a;
    const Vec2 p0 = a.r->knights[0]->unit->pos;
    a.apply(a.own_at(p0));
    a.frames(20);
    ASSERT_TRUE(a.r->_have_pred);
    const Vec2 shown0 = a.r->knights[0]->unit->pos;
    a.apply(a.own_at(p0 + Vec2{float(c.err), 0.0f}));
    EXPECT_NEAR(a.r->errs.back(), c.err, 0.01);
    EXPECT_NEAR(a.r->_pred.x - p0.x, c.pred_moved, 0.01) << c.err;
    EXPECT_NEAR(a.r->knights[0]->unit->pos.x - shown0.x, c.shown_moved, 0.01) << c.err;
    EXPECT_EQ(a.r->jumps, c.jumps);
    EXPECT_NEAR(a.r->_vis_off.length(), c.jumps ? 0.0 : c.err * 0.3, 0.01);
  }
  // The visual offset never exceeds 1 m.
  Replica a;
  const Vec2 p0 = a.r->knights[0]->unit->pos;
  a.apply(a.own_at(p0));
  a.frames(20);
  a.apply(a.own_at(p0 + Vec2{2.4f, 0.0f}));
  a.apply(a.own_at(p0 + Vec2{3.12f, 0.0f}));  // 2.4 m off again: the offset would be 1.44 m
  EXPECT_NEAR(a.r->_vis_off.length(), 1.0, 1e-4);
}

TEST(NetBrawlActions, WatchLandAndEmote) {
  Replica a("last", 12.0);
  a.r->watch(3);
  a.r->watch(3);
  a.r->watch(16);
  a.r->send_land(Vec2{1.234f, -2.0f}, true);
  a.r->emote("hi");
  auto acts = a.actions();
  ASSERT_EQ(acts.size(), 3u);
  EXPECT_EQ(acts[0], (Json{{"a", "watch"}, {"i", 3}}));
  EXPECT_EQ(acts[1]["a"], "land");
  EXPECT_NEAR(acts[1]["x"].get<double>(), 1.23, 1e-9);
  EXPECT_EQ(acts[1]["ready"], true);
  EXPECT_EQ(acts[2], (Json{{"a", "emote"}, {"w", "hi"}}));
  // Once the landing is committed no point goes out.
  Replica::Parts p;
  p.own = a.own_default();
  Json row = Json::array({0, NetProto::point_json(Vec2{5, 6}), 2.2});
  p.events.push_back(std::move(BattleEvent("landing").set("at", BattleEvent::Value(Json::array({row})))));
  a.apply(p);
  EXPECT_TRUE(a.r->landed);
  EXPECT_NEAR(a.r->knights[0]->falling, 2.2, 1e-6);
  EXPECT_EQ(a.r->knights[0]->unit->pos, (Vec2{5, 6}));
  a.r->send_land(Vec2{1, 1});
  EXPECT_EQ(a.actions().size(), 3u);
  EXPECT_EQ(a.r->team_gems(-1), 0);
  EXPECT_EQ(a.r->team_gems(2), 0);
}

TEST(NetBrawlApply, HeroRecords) {
  Replica a;
  NetBrawl& r = *a.r;
  const std::size_t n = r.heroes.size();
  // Health: a new maximum keeps the share.
  r.heroes[1]->unit->max_hp = 100;
  r.heroes[1]->unit->hp = 50;
  Replica::Parts p;
  p.own = a.own_default();
  SnapWriter::Hero mx;
  mx.index = 1;
  mx.parts = BP::R_MAX;
  mx.max_hp = 200;
  p.heroes.push_back(mx);
  // A record beyond the list adds placeholder crates up to it.
  SnapWriter::Hero far;
  far.index = int(n) + 2;
  far.parts = BP::R_POS;
  far.pos = Vec2{3, 4};
  p.heroes.push_back(far);
  a.apply(p);
  EXPECT_DOUBLE_EQ(r.heroes[1]->unit->hp, 100.0);
  EXPECT_DOUBLE_EQ(r.heroes[1]->unit->max_hp, 200.0);
  ASSERT_EQ(r.heroes.size(), n + 3);
  for (std::size_t i = n; i < n + 3; ++i) EXPECT_EQ(r.heroes[i]->npc, "crate");
  EXPECT_EQ(r.heroes[n + 2]->unit->pos, (Vec2{3, 4}));
  EXPECT_EQ(r._late[n], 1);
  EXPECT_EQ(r._late[n + 2], 0);

  // A position for a hero seen before glides; for one not seen it jumps.
  const Vec2 at3 = r.heroes[3]->unit->pos;
  Replica::Parts q;
  q.own = a.own_default();
  SnapWriter::Hero seen;
  seen.index = 1;  // same team as the own hero
  seen.parts = BP::R_POS;
  seen.pos = r.heroes[1]->unit->pos + Vec2{2, 0};
  SnapWriter::Hero unseen;
  unseen.index = 3;
  unseen.parts = BP::R_POS;
  unseen.pos = at3 + Vec2{2, 0};
  const Vec2 at1 = r.heroes[1]->unit->pos;
  q.heroes = {seen, unseen};
  a.apply(q);
  EXPECT_EQ(r.heroes[1]->unit->pos, at1);
  EXPECT_EQ(r.heroes[3]->unit->pos, unseen.pos);
  a.frames(1, r.glide_span() / 2);
  EXPECT_NEAR(r.heroes[1]->unit->pos.x, at1.x + 1.0, 0.02);

  // A new body: the old id goes to `removed`, the next report places it at once.
  const int64_t old = r.heroes[3]->unit->id;
  SnapWriter::Hero nb;
  nb.index = 3;
  nb.parts = BP::R_NEW | BP::R_POS;
  nb.unit_id = 4321;
  nb.team = 1;
  nb.def_id = r.heroes[3]->def_id;
  nb.pos = at3 + Vec2{9, 0};
  Replica::Parts rn;
  rn.own = a.own_default();
  rn.heroes = {nb};
  a.apply(rn);
  EXPECT_EQ(r.removed, (std::vector<int64_t>{old}));
  EXPECT_EQ(r.heroes[3]->unit->id, 4321);
  EXPECT_EQ(r.heroes[3]->unit->pos, nb.pos);

  // Hidden: a crate is knocked out, a knight only unseen.
  const int crate = int(n);  // a placeholder crate
  ASSERT_TRUE(r.heroes[n]->alive);
  Replica::Parts h;
  h.own = a.own_default();
  h.hidden = {crate, 3};
  a.apply(h);
  EXPECT_FALSE(r.heroes[std::size_t(crate)]->alive);
  EXPECT_TRUE(r.heroes[3]->alive);
  EXPECT_FALSE(r.sees(0, 3));
}

TEST(NetBrawlApply, PickupsWholeSnapshotsAndLeftOverBytes) {
  Replica a;
  Replica::Parts p;
  p.own = a.own_default();
  p.pickups = {{7, true, "gem", "", 1, Vec2{1, 1}}, {8, false, "", "", 0, Vec2{2, 2}}};
  a.apply(p);
  ASSERT_EQ(a.r->pickups.size(), 1u);  // a move of an unknown pickup is dropped
  EXPECT_EQ(a.r->pickups[0]->kind, "gem");
  Replica::Parts w;
  w.own = a.own_default();
  w.flags = BP::G_WHOLE;
  a.apply(w);
  EXPECT_TRUE(a.r->pickups.empty());
  EXPECT_EQ(a.r->decode_errors, 0);
  Replica::Parts x;
  x.own = a.own_default();
  x.extra = true;
  a.apply(x);
  EXPECT_EQ(a.r->decode_errors, 1);
  EXPECT_EQ(a.r->snaps, 3);
}

TEST(NetBrawlApply, LastSectionSightDropAndRevival) {
  Replica a("last", 12.0);
  auto last = [&](uint16_t sight, uint16_t out_mask, uint16_t wait) {
    ByteWriter d;
    d.u8(BP::L_LANDED);
    d.u8(1);
    d.u8(0);
    d.u16(sight);
    d.u16(0);
    d.u16(out_mask);
    d.u16(0);
    d.u8(0);
    d.u8(0);
    d.i8(-1);
    d.u8(0);
    d.u16(wait);
    Replica::Parts p;
    p.own = a.own_default();
    p.sections = {{BP::W_LAST, d.bytes()}};
    a.apply(p);
  };
  a.r->drop_at = Vec2{1, 1};
  last(65535, 1 << 4, 500);
  EXPECT_FALSE(std::isfinite(a.r->sight));
  EXPECT_FALSE(a.r->drop_at.has_value());
  EXPECT_TRUE(a.r->landed);
  EXPECT_FALSE(a.r->knights[4]->alive);
  EXPECT_NEAR(a.r->wait_left(), 5.0, 1e-9);  // re-based on the server's wait
  last(340, 0, 0);
  EXPECT_NEAR(a.r->sight, 34.0, 1e-9);
  EXPECT_TRUE(a.r->knights[4]->alive);  // its bit left the mask
  EXPECT_EQ(a.r->w_sections[BP::W_LAST], 2);
}

TEST(NetBrawlApply, OverRecordWithAndWithoutBoard) {
  Replica a;
  a.r->winner = 1;
  a.r->apply_over(Json{{"battle", "gems"}});
  EXPECT_TRUE(a.r->over);
  EXPECT_EQ(a.r->winner, 1);
  a.r->apply_over(Json{{"winner", 0}, {"board", {{{"hero", 2}, {"kos", 4}, {"place", 1}}, {{"hero", 99}}}}});
  EXPECT_EQ(a.r->winner, 0);
  EXPECT_EQ(a.r->knights[2]->kos, 4);
  EXPECT_EQ(a.r->board.size(), 2u);
  // Once over, the stick is no longer sent.
  const std::size_t n = a.sent.size();
  a.r->set_move(0, Vec2{1, 0});
  a.frames(30);
  EXPECT_EQ(a.sent.size(), n);
}

// A silent link holds the battle's clock at the last snapshot once the glide
// span has run, as the glide itself holds: the clock neither runs on through
// the silence nor steps back when snapshots come again. Both replicas, the
// squad battle's and the arena's, share the clock.
TEST(NetReplicaClock, HeldThroughASilence) {
  constexpr double FRAME = 1.0 / 60.0, SNAP = 2.0 / 30.0;
  // A replica behind its link: a snapshot of the given battle time, one
  // frame, and the replica's clock and glide span.
  struct Link {
    std::function<void(double)> snap;
    std::function<void()> frame;
    std::function<double()> time, span;
  };
  struct Kind {
    const char* name;
    double start;  // the first snapshot's battle time
    std::function<Link()> open;
  };
  const Kind kinds[] = {
      {"squad battle", 100.0,
       [] {
         auto r = std::make_shared<NetSim>(Json{{"tick", 30}, {"snap", 2}}, [](std::span<const uint8_t>) {});
         auto s = std::make_shared<testing::SquadSnap>();
         return Link{[r, s](double t) {
                       s->tick += 2;
                       s->time = t;
                       r->apply(s->bytes());
                     },
                     [r] { r->update(FRAME); }, [r] { return r->time; }, [r] { return r->glide_span(); }};
       }},
      {"arena battle", 60.0,
       [] {
         auto a = std::make_shared<Replica>();
         return Link{[a](double t) {
                       Replica::Parts p = a->own_at(Vec2{1, 1});
                       p.time = t;
                       a->apply(p);
                     },
                     [a] { a->frames(1); }, [a] { return a->r->time; }, [a] { return a->r->glide_span(); }};
       }},
  };
  struct Case {
    const char* name;
    double next;  // the next snapshot's time after the last one's
  };
  for (const Kind& kind : kinds)
    for (const Case k : {Case{"the held stream comes in", SNAP}, Case{"the server played on", 4.0}}) {
      SCOPED_TRACE(std::string(kind.name) + ": " + k.name);
      const Link r = kind.open();
      // Snapshots on time: the clock runs between them.
      double t = kind.start;
      r.snap(t);
      for (int i = 0; i < 30; ++i) {
        for (int f = 0; f < 4; ++f) r.frame();
        t += SNAP;
        r.snap(t);
      }
      r.frame();
      EXPECT_NEAR(r.time(), t + FRAME, 1e-4);
      // Four seconds without a word.
      const double last = t, span = r.span();
      double most = 0.0;
      for (int f = 0; f < 240; ++f) {
        r.frame();
        most = std::max(most, r.time());
      }
      EXPECT_LE(most, last + span + 1e-4) << "the clock ran on " << most - last << " s past the last snapshot";
      EXPECT_GE(most, last + span - FRAME);
      const double held = r.time();
      r.snap(last + k.next);
      EXPECT_GE(r.time(), held - span - 1e-4) << "stepped back " << held - r.time() << " s";
      r.frame();
      EXPECT_NEAR(r.time(), last + k.next + FRAME, 1e-4);
    }
}

}  // namespace
}  // namespace qv
