/*
 * Drives a NetSim replica the way a client would. Hand-built snapshots go in through apply, player
 * actions through set_move, cast and the like, and the messages meant for the server are caught in
 * a list and read back byte by byte. The replica's clocks move when a test calls update, so waits,
 * cooldowns and glides can be checked against exact numbers without a server. Tests of prediction
 * apply a snapshot first, because prediction stays off until one has come. A snapshot without flag
 * 8 is a delta, so units it does not list stay.
 */
#include "net/net_sim.hpp"

#include <gtest/gtest.h>

#include <cmath>

#include "core/log.hpp"
#include "net/proto.hpp"
#include "tests/net/net_snap_fixture.hpp"

namespace qv {
namespace {

using testing::SquadSnap;

// One frame at 60 per second. Two of them make 0.033 s, the shortest gap allowed between stick
// messages.
constexpr double FRAME = 1.0 / 60.0;

// Owns a NetSim together with the messages it has sent. The send callback holds this object's
// address, so a Replica must stay where it was built and must not be moved. sent is declared
// before sim and is therefore destroyed after it, so the callback has a live list for as long as
// the NetSim exists.
struct Replica {
  std::vector<std::vector<uint8_t>> sent;
  std::unique_ptr<NetSim> sim;
  explicit Replica(Json start = Json::object()) {
    sim = std::make_unique<NetSim>(start, [this](std::span<const uint8_t> m) {
      // Copied, because a span does not own its bytes and they need not last beyond the call.
      sent.emplace_back(m.begin(), m.end());
    });
  }
  NetSim* operator->() { return sim.get(); }
  void apply(const SquadSnap& s) { sim->apply(s.bytes()); }
  // Selects by the first byte, the message kind, and keeps the sending order, so index 0 is the
  // earliest. The result is a copy: call it again after further steps.
  std::vector<std::vector<uint8_t>> of_kind(uint8_t k) const {
    std::vector<std::vector<uint8_t>> out;
    for (const auto& m : sent)
      if (!m.empty() && m[0] == k) out.push_back(m);
    return out;
  }
};

// A snapshot with the own squad at `at` and its fighter there.
SquadSnap own_at(Vec2 at) {
  SquadSnap s;
  s.squads[0].pos = at;
  // Team, definition and mask keep the fixture's defaults: squad 0, which is also the default own
  // squad, a sayyaf, and all fields sent.
  SquadSnap::Unit u;
  u.id = 1;
  u.pos = at;
  s.units.push_back(u);
  return s;
}

// Missing, ill-typed or out-of-range fields fall back to their defaults instead of failing the
// start. The interval is snap / tick in seconds: 3 / 20 = 0.15 when given, 2 / 30 by default.
TEST(NetSimStart, RecordFieldsAreCheckedAndDefaulted) {
  struct Case {
    const char* name;
    Json start;
    int you;
    double snap_interval;
    std::string map;
    bool trail;
  };
  const Case cases[] = {
      {"defaults", Json::object(), 0, 2.0 / 30.0, "oasis", false},
      {"given", Json{{"you", 3}, {"snap", 3}, {"tick", 20}, {"map", "ruins"}}, 3, 3.0 / 20.0, "ruins", false},
      {"trail", Json{{"battle", "trail"}}, 0, 2.0 / 30.0, "oasis", true},
      {"tick below one", Json{{"tick", 0}, {"snap", 0}}, 0, 2.0 / 30.0, "oasis", false},
      {"ill-typed", Json{{"tick", "30"}, {"you", "2"}, {"map", 7}}, 0, 2.0 / 30.0, "oasis", false},
      {"you outside the squads", Json{{"you", 42}}, 0, 2.0 / 30.0, "oasis", false},
      {"non-integer you", Json{{"you", 1.5}}, 0, 2.0 / 30.0, "oasis", false},
      {"not an object", Json::array({1, 2}), 0, 2.0 / 30.0, "oasis", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Replica r(c.start);
    EXPECT_EQ(r->you, c.you);
    EXPECT_NEAR(r->snap_interval, c.snap_interval, 1e-12);
    EXPECT_EQ(r->map.name, c.map);
    EXPECT_EQ(r->opts.trail, c.trail);
    EXPECT_EQ(r->opts.solo, c.trail);
    // Holds for the row with tick 0 as well, so the rate can be used as a divisor.
    EXPECT_GE(r->tick_rate, 1);
    EXPECT_TRUE(r->monsters.empty());
    EXPECT_TRUE(r->pickups.empty());
    for (const auto& s : r->squads) EXPECT_FALSE(s->pending.has_value());
  }
}

// Both lists are matched to squads by position. The number 5 is skipped but still uses up index 1,
// so Noor lands on squad 2, and the eleventh name finds no squad. An empty skin object is not
// stored, which leaves a single entry under key 1.
TEST(NetSimStart, NamesSkinsAndTheWait) {
  Replica r(Json{{"names", Json::array({"Aziz", 5, "Noor", "a", "b", "c", "d", "e", "f", "g", "extra"})},
                 {"skins", Json::array({Json::object(), Json{{"hat", "red"}}})},
                 {"delay", 3.0},
                 {"tick0", 90},
                 {"tick", 30}});
  EXPECT_EQ(r->squads[0]->name, "Aziz");
  EXPECT_EQ(r->squads[2]->name, "Noor");
  EXPECT_EQ(r->skins.size(), 1u);
  EXPECT_EQ(r->skins.count(1), 1u);
  EXPECT_DOUBLE_EQ(r->wait_left(), 3.0);
  SquadSnap s;
  s.tick = 120;  // one second of the wait gone
  r.apply(s);
  // The snapshot's tick corrects the wait: (120 - 90) / 30 = 1 s has gone since tick0, so 3 - 1 =
  // 2 s are left.
  EXPECT_NEAR(r->wait_left(), 2.0, 1e-9);
  r->update(0.5);
  EXPECT_NEAR(r->wait_left(), 1.5, 1e-9);
  EXPECT_DOUBLE_EQ(r->time, 0.0);  // the battle clock waits too
}

TEST(NetSimInput, StickCadence) {
  struct Case {
    const char* name;
    bool changing;
    bool over;
    double seconds;
  };
  const Case cases[] = {
      {"held still", false, false, 2.0},
      {"changing every frame", true, false, 1.0},
      {"battle over", true, true, 1.0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Replica r;
    SquadSnap s;
    s.flags = c.over ? 1 : 0;
    r.apply(s);
    std::vector<double> at;  // send clocks, from the messages themselves
    double clock = 0.0;
    for (int f = 0; clock < c.seconds; ++f) {
      // Flipping the sign each frame makes every call a change, so only the minimum gap holds
      // messages back.
      const float x = c.changing ? (f % 2 ? 0.5f : -0.5f) : 0.7f;
      r->set_move(0, Vec2(x, 0.0f));
      r->update(FRAME);
      clock += FRAME;
    }
    for (const auto& m : r.of_kind(NetProto::C_INPUT))
      at.push_back((m[5] | (m[6] << 8) | (m[7] << 16) | (uint32_t(m[8]) << 24)) / 1000.0);
    if (c.over) {
      EXPECT_TRUE(r.of_kind(NetProto::C_INPUT).empty());
      continue;
    }
    // Kind, stick x and y, turbo, sequence number and clock: 1 + 2 + 1 + 1 + 4 = 9 bytes.
    for (const auto& m : r.of_kind(NetProto::C_INPUT)) ASSERT_EQ(m.size(), 9u);
    for (size_t i = 1; i < at.size(); ++i) {
      const double gap = at[i] - at[i - 1];
      // The clock is sent in whole milliseconds, so a gap can read up to 1 ms short.
      EXPECT_GE(gap, 0.033 - 0.001);
      if (!c.changing) {
        EXPECT_NEAR(gap, 0.25, FRAME);
      }
    }
    if (!c.changing) {
      EXPECT_NEAR(double(at.size()), c.seconds / 0.25 + 1, 1.0);
    }
    else EXPECT_GT(at.size(), 20u);
  }
}

// The sequence number is one byte that starts at 1 and wraps through 0, so message i, counted from
// 0, carries (i + 1) mod 256.
TEST(NetSimInput, MessageAndSequenceWrap) {
  Replica r;
  r.apply(SquadSnap{});
  r->set_move(0, Vec2(2.0f, 0.0f), true);  // limited to length 1
  auto in = r.of_kind(NetProto::C_INPUT);
  ASSERT_EQ(in.size(), 1u);
  EXPECT_EQ(int8_t(in[0][1]), 127);
  EXPECT_EQ(int8_t(in[0][2]), 0);
  EXPECT_EQ(in[0][3], 1);
  EXPECT_EQ(in[0][4], 1);  // the first input is number 1
  r->set_move(1, Vec2(-1.0f, 0.0f));  // another squad: nothing
  EXPECT_EQ(r.of_kind(NetProto::C_INPUT).size(), 1u);
  // A step of 0.26 s is longer than the 0.25 s repeat time, so each update sends the held stick
  // once.
  for (int i = 0; i < 300; ++i) r->update(0.26);
  in = r.of_kind(NetProto::C_INPUT);
  ASSERT_GE(in.size(), 256u);
  EXPECT_EQ(in[254][4], 255);
  EXPECT_EQ(in[255][4], 0);  // the 256th
  EXPECT_EQ(in[256][4], 1);
  // The clock rides in the last four bytes, in milliseconds.
  const auto& m = in[10];
  const uint32_t ms = m[5] | (m[6] << 8) | (m[7] << 16) | (uint32_t(m[8]) << 24);
  // Message 0 left at clock 0 from set_move, so message 10 follows ten updates: 10 * 0.26 s = 2600
  // ms.
  EXPECT_EQ(ms, 2600u);
}

// With no stick held the prediction stays at p0, so the snapshot's offset is the whole error. An
// error of 3 m is taken over in one jump, while 1 m is corrected by 0.3 of its length, which
// leaves 0.7 m standing.
TEST(NetSimReconcile, FarErrorJumpsNearOneIsPulledPartWay) {
  struct Case {
    double off;
    int jumps;
    double moved;
  };
  const Case cases[] = {{3.0, 1, 3.0}, {1.0, 0, 0.3}, {-1.0, 0, -0.3}, {0.0, 0, 0.0}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.off);
    Replica r;
    const Vec2 p0(10.0f, 10.0f);
    r.apply(own_at(p0));
    r->update(FRAME);
    ASSERT_TRUE(r->predicting());
    // The comparison needs a recorded past position, and the single update above supplies it.
    ASSERT_EQ(r->history_size(), 1u);
    r.apply(own_at(p0 + Vec2(float(c.off), 0.0f)));
    EXPECT_EQ(r->jumps, c.jumps);
    EXPECT_NEAR(r->last_err.x, c.off, 1e-4);
    EXPECT_NEAR(r->predicted().x - p0.x, c.moved, 1e-4);
    // corrected is a length, so a pull to the left counts as a positive 0.3.
    EXPECT_NEAR(r->corrected, std::abs(c.moved), 1e-4);
  }
}

// set_move sends input 1 at clock 0, before the thirty frames run. Acknowledged with 100 ms, it
// points the comparison at clock 0.1, where the prediction stood 0.1 * 5 = 0.5 m on, although by
// now it is about 2.5 m on.
TEST(NetSimReconcile, ComparesAtTheAcknowledgedInput) {
  Replica r;
  Vec2 p(10.0f, 10.0f);
  r.apply(own_at(p));
  r->set_move(0, Vec2(1.0f, 0.0f));
  for (int i = 0; i < 30; ++i) r->update(FRAME);
  const Vec2 pred = r->predicted();
  ASSERT_GT(pred.x - p.x, 1.0f);  // walked at the server's 5 m/s
  // The server applied the first input 0.1 s after its send clock and puts
  // the squad where the prediction stood then; without the acknowledgement
  // the comparison would fall at clock - rtt - 0.02 (1.8 m on).
  SquadSnap s = own_at(p + Vec2(0.5f, 0.0f));
  s.ack = 1;
  s.ack_ms = 100;
  r.apply(s);
  EXPECT_EQ(r->jumps, 0);
  EXPECT_NEAR(r->last_err.length(), 0.0, 0.05);
}

// No further snapshot comes, so the glided position stays put while the stick keeps pushing. Ten
// seconds at 5 m/s would carry the squad 50 m, so the leash has to stop it, and the limit is
// checked in each frame.
TEST(NetSimPredict, LeashHoldsWithinEightMetres) {
  Replica r;
  const Vec2 p0 = r->squads[0]->pos;
  r.apply(own_at(p0));
  const Vec2 toward = (Vec2() - p0).normalized();  // towards the middle
  double far = 0.0;
  for (int i = 0; i < 600; ++i) {
    r->set_move(0, toward);
    r->update(FRAME);
    // Early enough that the leash is not yet taut: eleven frames at 5 m/s are under 1 m.
    if (i == 10) {
      ASSERT_EQ(r->squads[0]->units.size(), 1u);
      EXPECT_TRUE(r->squads[0]->units[0]->moving);  // walks while going
    }
    far = std::max(far, double(r->predicted().distance_to(r->glided())));
    ASSERT_LE(r->predicted().distance_to(r->glided()), NetSim::PRED_MAX + 1e-3);
  }
  // Shows that the leash was really reached; a prediction that hardly moved would pass the upper
  // limit too.
  EXPECT_GT(far, NetSim::PRED_MAX - 0.5);
  // The squad and its fighter stand at the prediction.
  EXPECT_NEAR(r->squads[0]->pos.distance_to(r->predicted()), 0.0, 1e-4);
  ASSERT_EQ(r->squads[0]->units.size(), 1u);
  EXPECT_NEAR(r->squads[0]->units[0]->pos.distance_to(r->predicted()), 0.0, 1e-3);
}

// One condition is missing at a time: the first snapshot, then predict, then interpolate_on.
// predict is switched back on before the last check so that interpolate_on alone decides it.
TEST(NetSimPredict, OffWhenNotWantedOrBeforeTheFirstSnapshot) {
  Replica r;
  r->set_move(0, Vec2(1.0f, 0.0f));
  r->update(FRAME);
  EXPECT_FALSE(r->predicting());
  r.apply(own_at(Vec2(10.0f, 10.0f)));
  r->predict = false;
  r->update(FRAME);
  EXPECT_FALSE(r->predicting());
  r->predict = true;
  r->interpolate_on = false;
  r->update(FRAME);
  EXPECT_FALSE(r->predicting());
}

// A snapshot may list more squads than the battle began with, and the replica adds them. Colours
// repeat every ten with a shift of two: squad 10 gets colour (10 + 2) % 10 = 2 and squad 11 gets
// colour 3.
TEST(NetSimApply, LateSquadTakesTheRaiderColour) {
  Replica r;
  r.apply(SquadSnap{});
  SquadSnap s;
  s.squads.resize(12);
  s.squads[11].gems = 7;
  r.apply(s);
  ASSERT_EQ(r->squads.size(), 12u);
  for (int i : {10, 11}) {
    EXPECT_EQ(r->squads[i]->color, Defs::SQUAD_COLORS[(i + 2) % 10]);
    EXPECT_TRUE(r->squads[i]->started);
    EXPECT_TRUE(r->squads[i]->name.empty());
    EXPECT_EQ(r->squads[i]->idx, i);
  }
  EXPECT_EQ(r->squads[11]->gems, 7);
}

// A faulty snapshot is still applied as far as it can be read: a unit with an unknown definition
// is dropped, but its bytes are consumed, so the lists behind it come out right. Surplus bytes
// count as one error however many there are, so three of them plus a bad unit make two.
TEST(NetSimApply, DecodeErrors) {
  struct Case {
    const char* name;
    std::string def;
    std::vector<uint8_t> tail;
    int errors;
    size_t units;
  };
  const Case cases[] = {
      {"clean", "sayyaf", {}, 0, 1},
      {"one byte over", "sayyaf", {0x00}, 1, 1},
      {"unknown definition", "coin", {}, 1, 0},
      {"both", "coin", {1, 2, 3}, 2, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Replica r;
    SquadSnap s = own_at(Vec2(5.0f, 5.0f));
    s.units[0].def = c.def;
    s.tail = c.tail;
    s.gone = {77};  // unknown gone ids are ignored
    s.events.push_back(BattleEvent("over"));
    r.apply(s);
    EXPECT_EQ(r->decode_errors, c.errors);
    EXPECT_EQ(r->units_by_id.size(), c.units);
    EXPECT_EQ(r->events.size(), 1u);  // applied in full
    EXPECT_EQ(r->snaps, 1);
  }
  // Cut short: zeros for the rest, and no error counted.
  Replica r;
  auto b = own_at(Vec2(5.0f, 5.0f)).bytes();
  // The last five bytes are the counts of removed pickups (2), shots (1) and events (2), so the
  // cut snapshot reads as having none of these.
  b.resize(b.size() - 5);
  r->apply(b);
  EXPECT_EQ(r->decode_errors, 0);
  EXPECT_EQ(r->snaps, 1);

  // A stream of faulty snapshots is counted in full but logged sparingly.
  SquadSnap bad;
  bad.tail = {9};
  for (int i = 0; i < 200; ++i) r.apply(bad);
  EXPECT_EQ(r->decode_errors, 200);
  EXPECT_LE(r->log_lines, 10);
  // Each error is either logged or held back, so the two counters together account for all 200.
  EXPECT_EQ(r->log_lines + r->log_held, 200);
}

// Three snapshots in a row, each checked against what the one before left. A whole one builds the
// world, a delta changes what it names and leaves other units and pickups alone, and a second
// whole one drops what it does not list.
TEST(NetSimApply, UnitsStatsListsAndRemoval) {
  Replica r;
  SquadSnap s;
  s.flags = 8;
  // Names a unit by its id, not by its place in the list: the fighter with id 2 becomes the own
  // squad's captain.
  s.cap = 2;
  SquadSnap::Unit a;  // own fighter, fused, level 3, half health
  a.id = 2;
  a.flags = NetProto::F_FUSED | NetProto::F_MOVING | NetProto::F_FROZEN;
  a.level = 3;
  a.hp = 51;
  a.pos = Vec2(1.0f, 2.0f);
  SquadSnap::Unit b;  // a monster
  b.id = 1;
  b.team = -1;
  b.def = "ghoul";
  b.level = 4;
  SquadSnap::Unit c;  // squad 3's fighter
  c.id = 9;
  c.team = 3;
  s.units = {a, b, c};
  s.picks = {{4, true, "spell:fire", Vec2(3.0f, 3.0f), 50}, {5, true, "coin", Vec2(), 0}, {6, false, "", Vec2(), 0}};
  s.shots = {{8, "arrow", Vec2(1.0f, 1.0f), Vec2(2.0f, 2.0f)}};
  BattleEvent bust("bust");
  bust.set("by", 3);
  s.events = {bust};
  r.apply(s);

  ASSERT_EQ(r->units_by_id.size(), 3u);
  // Refers to the replica's own unit, so the checks after the delta see its new values. It is not
  // read again once the whole snapshot has removed unit 2.
  const auto& u = *r->units_by_id.at(2);
  const UnitDef& d = *Defs::UNITS.find("sayyaf");
  // The unit's bytes hold neither maximum health nor damage, so the replica derives them from
  // definition, level and fusion. Fusion multiplies health by 3.3 and damage by 2.9.
  EXPECT_NEAR(u.max_hp, d.hp * 3.3 * Defs::hp_mult("sayyaf", 3), 1e-9);
  EXPECT_NEAR(u.dmg, d.dmg * 2.9 * Defs::dmg_mult("sayyaf", 3), 1e-9);
  EXPECT_DOUBLE_EQ(u.radius, 0.68);
  // Health travels as a share of the maximum in one byte: 51 / 255 = 0.2.
  EXPECT_NEAR(u.hp, 51 / 255.0 * u.max_hp, 1e-9);
  // The wire has one bit for frozen and no time left, so the replica fills in a fixed 0.5.
  EXPECT_DOUBLE_EQ(u.frozen, 0.5);
  EXPECT_TRUE(u.moving);
  EXPECT_EQ(u.pos, Vec2(1.0f, 2.0f));
  const auto& m = *r->units_by_id.at(1);
  const MonsterDef& md = *Defs::MONSTERS.find("ghoul");
  EXPECT_NEAR(m.max_hp, md.hp * Defs::level_mult(4), 1e-9);
  EXPECT_NEAR(m.radius, md.radius > 0 ? md.radius : 0.45, 1e-12);
  ASSERT_EQ(r->monsters.size(), 1u);
  EXPECT_EQ(r->monsters[0]->id, 1);
  ASSERT_EQ(r->squads[0]->units.size(), 1u);
  ASSERT_EQ(r->squads[3]->units.size(), 1u);
  EXPECT_EQ(r->squads[0]->captain.get(), r->units_by_id.at(2).get());
  EXPECT_EQ(r->squads[3]->stat_busts, 1);
  ASSERT_EQ(r->pickups.size(), 2u);  // id 6 was neither new nor known
  // The single word spell:fire is split at the colon into a kind and a spell.
  EXPECT_EQ(r->pickups[0]->kind, "spell");
  EXPECT_EQ(r->pickups[0]->spell, "fire");
  EXPECT_NEAR(r->pickups[0]->age, 0.5, 1e-9);
  ASSERT_EQ(r->projs.size(), 1u);

  // A delta: the fighter loses its fusion (stats again, share kept); then a
  // whole snapshot lists only the monster.
  SquadSnap delta;
  SquadSnap::Unit a2;
  a2.id = 2;
  // Just the flag byte follows, so definition and level must come from what the replica already
  // knows of unit 2.
  a2.mask = NetProto::U_FLAGS;
  a2.flags = 0;
  delta.units = {a2};
  delta.gone = {9};
  delta.gone_picks = {5};
  r.apply(delta);
  EXPECT_NEAR(u.max_hp, d.hp * Defs::hp_mult("sayyaf", 3), 1e-9);
  // The share of 0.2 survives the change of maximum. Keeping the absolute health would leave 0.2 *
  // 3.3 = 0.66 of the smaller maximum.
  EXPECT_NEAR(u.hp, 51 / 255.0 * u.max_hp, 1e-9);
  EXPECT_DOUBLE_EQ(u.radius, 0.45);
  EXPECT_EQ(r->removed, std::vector<int64_t>{9});
  EXPECT_EQ(r->pickups.size(), 1u);
  EXPECT_TRUE(r->projs.empty());  // shots not listed are gone

  SquadSnap whole;
  whole.flags = 8;
  SquadSnap::Unit b2 = b;
  // Being listed is enough to keep unit 1, even with nothing but its health sent.
  b2.mask = NetProto::U_HP;
  b2.hp = 100;
  whole.units = {b2};
  r.apply(whole);
  EXPECT_EQ(r->units_by_id.size(), 1u);
  // The list grows across snapshots: the delta named 9 as gone, and 2 was absent from the whole
  // list.
  EXPECT_EQ(r->removed, (std::vector<int64_t>{9, 2}));
  EXPECT_TRUE(r->pickups.empty());
  EXPECT_TRUE(r->squads[0]->units.empty());
  EXPECT_FALSE(r->squads[0]->captain);
}

// Head and own-block fields get values unlike their defaults, so a field read one place too early
// or too late shows up as a wrong number.
TEST(NetSimApply, HeadOwnBlockAndNonFiniteReals) {
  Replica r;
  std::vector<std::string> lines;
  log::set_sink([&](std::string_view l) { lines.emplace_back(l); });
  SquadSnap s;
  s.tick = 77;
  s.time = 12.5;
  s.flags = 1 | 2;
  s.storm = 40.0;
  s.has_event = true;
  s.ev_kind = "royal_chest";
  s.ev_left = 8.5;
  s.ev_chest = 2;
  s.ranking = {3, 0, 99};
  s.coins = 321;
  s.keys = 2;
  s.fuel = 51;
  s.spell = "fire";
  s.spell2 = "hero:faris";
  s.zone = "reeds";
  s.own_bits = 1;
  s.speed = 4.2;
  s.ack = 9;
  s.ack_ms = 120;
  s.options = {"faris", "rami"};
  s.offer_timer = 4.0;
  // The top bit marks a fused offer and the low bits hold the tier, so 130 reads as tier 2, fused.
  s.offer_tier = 128 | 2;
  s.chests = {{1 | 2, {}, 0}};
  r.apply(s);
  EXPECT_EQ(r->last_tick, 77);
  EXPECT_DOUBLE_EQ(r->time, 12.5);
  EXPECT_TRUE(r->over);
  EXPECT_TRUE(r->mine_open);
  EXPECT_FALSE(r->mine_done);
  EXPECT_DOUBLE_EQ(r->storm_radius, 40.0);
  EXPECT_EQ(r->event.kind, "royal_chest");
  EXPECT_DOUBLE_EQ(r->event.left, 8.5);
  EXPECT_EQ(r->event.chest, 2);
  EXPECT_EQ(r->ranking(), (std::vector<int>{3, 0}));  // 99 names no squad
  // With the over flag set, the ranking is also taken as the results.
  EXPECT_EQ(r->results, (std::vector<int>{3, 0}));
  const auto& me = *r->squads[0];
  EXPECT_EQ(me.coins, 321);
  // A full byte stands for 2.0 of fuel, so 51 gives 0.2 * 2.0 = 0.4.
  EXPECT_NEAR(me.turbo_fuel, 51 / 255.0 * 2.0, 1e-9);
  EXPECT_EQ(me.spell2, "hero:faris");
  EXPECT_EQ(me.zone, "reeds");
  EXPECT_TRUE(me.discount);
  EXPECT_NEAR(r->_server_speed, 4.2, 1e-9);
  EXPECT_EQ(r->_ack_seq, 9);
  EXPECT_NEAR(r->_ack_age, 0.12, 1e-9);
  ASSERT_TRUE(me.pending.has_value());
  EXPECT_EQ(me.pending->options, (std::vector<std::string>{"faris", "rami"}));
  EXPECT_EQ(me.pending->tier, 2);
  EXPECT_TRUE(me.pending->fused);
  ASSERT_FALSE(r->chests.empty());
  EXPECT_TRUE(r->chests[0].royal);

  // A NaN battle time and idle time read as 0, each with a line.
  auto b = SquadSnap{}.bytes();
  const uint32_t nan = 0x7fc00000u;
  // The time sits behind the kind byte and the four-byte tick, at offset 1 + 4 = 5.
  std::memcpy(&b[5], &nan, 4);
  // Drops anything logged so far, so that the count covers the NaN alone.
  lines.clear();
  r->apply(b);
  EXPECT_DOUBLE_EQ(r->time, 0.0);
  EXPECT_EQ(lines.size(), 1u);
  // The sink refers to the local lines, so it must be taken out before they go.
  log::set_sink({});
}

// Chests beyond those of the map are created up to the listed count. Only the last one has bit 4
// and so a position and tier; the two before it arrive bare, yet must exist with the right idx,
// because a chest is known by its place in the list.
TEST(NetSimApply, AddedChestsFillTheGap) {
  Replica r;
  const size_t base = r->chests.size();
  SquadSnap s;
  s.chests.resize(base + 3);
  s.chests[base + 2] = {4 | 1, Vec2(7.0f, 8.0f), 3};
  r.apply(s);
  ASSERT_EQ(r->chests.size(), base + 3);
  EXPECT_EQ(r->chests[base + 2].pos, Vec2(7.0f, 8.0f));
  EXPECT_EQ(r->chests[base + 2].tier, 3);
  EXPECT_EQ(r->chests[base + 1].idx, int(base + 1));
}

// A known unit moves from its old position to the new one over one glide span. Half a span between
// 0 and 4 gives 2; one and a half spans give 4 and not 6, so the glide stops at its target.
TEST(NetSimGlide, UnitsGlideBetweenSnapshots) {
  Replica r;
  r.apply(own_at(Vec2(0.0f, 0.0f)));
  SquadSnap s;
  SquadSnap::Unit m;
  m.id = 5;
  m.team = -1;
  m.def = "ghoul";
  m.pos = Vec2(0.0f, 0.0f);
  s.units = {m};
  r.apply(s);  // new: placed at once
  r->update(r->glide_span());
  m.mask = NetProto::U_POS;
  m.pos = Vec2(4.0f, 0.0f);
  s.units = {m};
  r.apply(s);
  r->update(r->glide_span() / 2);
  EXPECT_NEAR(r->units_by_id.at(5)->pos.x, 2.0, 0.05);
  r->update(r->glide_span());
  EXPECT_NEAR(r->units_by_id.at(5)->pos.x, 4.0, 1e-4);
}

// The span adapts to the gaps between snapshots but stays within 1 to 2.5 snapshot intervals. With
// the default interval of 2 / 30 s, a gap of 150 intervals is 10 s.
TEST(NetSimGlide, SpanStaysClampedAndLongGapsAreCapped) {
  struct Case {
    const char* name;
    std::vector<double> gaps;  // in snap intervals
  };
  const Case cases[] = {
      {"steady", std::vector<double>(50, 1.0)},
      {"fast", std::vector<double>(50, 0.2)},
      {"jittery", {1, 3, 0.1, 5, 0.5, 2, 8, 0.2, 1, 1, 6}},
      {"ten seconds then steady", {150.0}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Replica r;
    r.apply(SquadSnap{});
    const double si = r->snap_interval;
    // A single snapshot gives no gap to measure, so the span starts at one interval.
    EXPECT_DOUBLE_EQ(r->glide_span(), si);
    for (double g : c.gaps) {
      r->update(g * si);
      r.apply(SquadSnap{});
      EXPECT_GE(r->glide_span(), si - 1e-12);
      EXPECT_LE(r->glide_span(), 2.5 * si + 1e-12);
    }
  }
  // The 10 s gap counts as four intervals: sixty steady gaps later the span
  // is off its ceiling (uncapped, it would still be pinned there).
  Replica r;
  r.apply(SquadSnap{});
  const double si = r->snap_interval;
  r->update(10.0);
  r.apply(SquadSnap{});
  EXPECT_DOUBLE_EQ(r->glide_span(), 2.5 * si);
  for (int i = 0; i < 60; ++i) {
    r->update(si);
    r.apply(SquadSnap{});
  }
  EXPECT_LT(r->glide_span(), 2.2 * si);
}

// Calls made during the wait are dropped, not queued, and the spell stays in its slot. That leaves
// two messages at the end: one cast and the first power after the start.
TEST(NetSimActions, CastAndPowerWaitForTheStart) {
  Replica r(Json{{"delay", 2.0}, {"tick", 30}});
  SquadSnap s = own_at(Vec2(10.0f, 10.0f));
  s.spell = "fire";
  s.spell2 = "heal";
  s.cap = 1;
  r.apply(s);
  r->cast(0, 0);
  r->use_power(0, Vec2(1.0f, 2.0f), 0);
  EXPECT_TRUE(r.of_kind(NetProto::C_ACTION).empty());
  r->update(2.1);
  // The replica shifts its slots at once, without waiting for a snapshot to confirm the cast.
  r->cast(0, 0);
  EXPECT_EQ(r->squads[0]->spell, "heal");  // the second slot moves up
  EXPECT_TRUE(r->squads[0]->spell2.empty());
  r->use_power(0, Vec2(1.234f, 2.0f), 0);
  r->use_power(0, Vec2(1.0f, 2.0f), 0);  // cooling down now
  const auto acts = r.of_kind(NetProto::C_ACTION);
  ASSERT_EQ(acts.size(), 2u);
  EXPECT_EQ(NetProto::json_of(acts[0]), (Json{{"a", "cast"}, {"s", 0}}));
  const Json p = NetProto::json_of(acts[1]);
  EXPECT_EQ(p["a"], "power");
  // Coordinates are rounded to two decimals for sending: 1.234 becomes 1.23.
  EXPECT_NEAR(p["x"].get<double>(), 1.23, 1e-9);
  const double cd = Defs::power_of("sayyaf", 1).cd;
  // A power without a positive cooldown of its own gets 5 s.
  EXPECT_NEAR(r->squads[0]->power_cd, cd > 0 ? cd : 5.0, 1e-9);
  EXPECT_EQ(r->squads[0]->stat_powers, 1);
}

TEST(NetSimActions, ChooseRerollEmote) {
  Replica r;
  SquadSnap s;
  // Alive but without Q_STARTED, so that started being true at the end comes from the actions and
  // not from the snapshot.
  s.squads[0].flags = NetProto::Q_ALIVE;
  s.options = {"faris", "rami", "sayyaf"};
  s.offer_timer = 5.0;
  r.apply(s);
  r->choose(1, 0);  // not the own squad
  r->choose(0, 2);
  r->choose(0, 1);  // no choice pending any more
  r->reroll(0);
  r->emote("يا هلا");
  const auto acts = r.of_kind(NetProto::C_ACTION);
  ASSERT_EQ(acts.size(), 3u);
  EXPECT_EQ(NetProto::json_of(acts[0]), (Json{{"a", "choose"}, {"i", 2}}));
  EXPECT_EQ(NetProto::json_of(acts[1]), (Json{{"a", "reroll"}}));
  EXPECT_EQ(NetProto::json_of(acts[2]), (Json{{"a", "emote"}, {"w", "يا هلا"}}));
  EXPECT_TRUE(r->squads[0]->started);
  EXPECT_FALSE(r->squads[0]->pending);
}

// rejoined drops the prediction and the acknowledged input but keeps counting the sequence. The
// next snapshot is then taken as it stands: 20 m away, it places the squad directly and does not
// count as a jump.
TEST(NetSimRejoin, NextSnapshotJumpsAndTheSequenceCarriesOn) {
  Replica r;
  r.apply(own_at(Vec2(10.0f, 10.0f)));
  r->set_move(0, Vec2(1.0f, 0.0f));
  r->update(FRAME);
  ASSERT_TRUE(r->predicting());
  const int seq = r->_seq;
  r->rejoined();
  EXPECT_FALSE(r->predicting());
  EXPECT_EQ(r->_ack_seq, -1);
  r->set_move(0, Vec2(1.0f, 0.0f));  // the same stick goes out at once
  EXPECT_EQ(r->_seq, seq + 1);
  r.apply(own_at(Vec2(30.0f, 10.0f)));
  EXPECT_EQ(r->squads[0]->pos, Vec2(30.0f, 10.0f));
  EXPECT_EQ(r->jumps, 0);
}

// Absent fields are not all treated alike: gems keeps its value, while bust_time goes back to -1
// and the picks are emptied. A pick whose count is not a number is left out without spoiling the
// others.
TEST(NetSimStats, EndStatisticsOfTheOwnSquad) {
  Replica r;
  r->squads[0]->gems = 4;
  r->apply_stats(Json{{"monsters", 3}, {"got", 9}, {"picks", {{"faris", 2}, {"bad", "x"}}}, {"bust_time", 50.5}});
  const auto& me = *r->squads[0];
  EXPECT_EQ(me.gems, 4);  // kept when absent
  EXPECT_EQ(me.stat_monsters, 3);
  EXPECT_EQ(me.stat_gems, 9);
  EXPECT_EQ(me.stat_picks, (std::map<std::string, int>{{"faris", 2}}));
  EXPECT_DOUBLE_EQ(me.bust_time, 50.5);
  r->apply_stats(Json::object());
  EXPECT_DOUBLE_EQ(me.bust_time, -1.0);
  EXPECT_TRUE(me.stat_picks.empty());
}

}  // namespace
}  // namespace qv

namespace qv {
namespace {

// One predicted step from a point outside every zone: the server's speed is
// first freed of the factors of the zone and turbo it reports, then the
// local ones are applied.
TEST(NetSimPredict, GroundFactors) {
  struct Case {
    const char* name;
    std::string zone;
    // scout puts a kashshaf in the squad, which cancels the reeds factor; a running sprint cancels
    // that of quicksand.
    bool turbo_on, turbo_wanted, scout;
    double sprint;
    // Expected speed as a multiple of the reported 4.0 m/s. Quicksand slows to 0.65, so 4.0
    // reported there means 4 / 0.65 = 6.15 m/s on open ground, or 0.31 m in the step of 0.05 s.
    double factor;
  };
  const Case cases[] = {
      {"plain", "", false, false, false, 0, 1.0},
      {"quicksand", "quicksand", false, false, false, 0, 1 / 0.65},
      {"reeds", "reeds", false, false, false, 0, 1 / 0.8},
      {"reeds with a squad-speed fighter", "reeds", false, false, true, 0, 1.0},
      {"dry river bed", "bed", false, false, false, 0, 1 / 1.12},
      {"sprinting", "quicksand", false, false, false, 2.0, 1.0},
      {"turbo reported", "", true, false, false, 0, 1 / 1.7},
      {"turbo wanted", "", false, true, false, 0, 1.7},
      {"turbo reported and wanted", "", true, true, false, 0, 1.0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Replica r;
    const Vec2 p0 = r->squads[0]->pos;
    // A zone at the start point would multiply its own factor into each row's result.
    ASSERT_TRUE(r->map.zone_at(p0).empty());
    SquadSnap s = own_at(p0);
    if (c.scout) s.units[0].def = "kashshaf";
    s.zone = c.zone;
    s.sprint = c.sprint;
    s.speed = 4.0;
    if (c.turbo_on) s.squads[0].flags |= NetProto::Q_TURBO;
    r.apply(s);
    const Vec2 dir = (Vec2() - p0).normalized();
    r->set_move(0, dir, c.turbo_wanted);
    r->update(0.05);
    // The closest rows, plain and river bed, differ by 0.2 - 0.179 = 0.021 m, more than the
    // tolerance.
    EXPECT_NEAR(r->predicted().distance_to(p0), 4.0 * c.factor * 0.05, 0.01);
  }
}

// After a stop the fighter ignores the server's moving flag for rtt plus one snapshot interval,
// 0.12 + 0.067 = 0.187 s, and then follows it again. No newer snapshot arrives here, so the old
// flag sets it walking once more, which ends the loop.
TEST(NetSimPredict, SettlesAfterAStop) {
  Replica r;
  const Vec2 p0 = r->squads[0]->pos;
  SquadSnap s = own_at(p0);
  s.units[0].flags = NetProto::F_MOVING;  // the server still shows it walking
  r.apply(s);
  const Vec2 dir = (Vec2() - p0).normalized();
  for (int i = 0; i < 20; ++i) {
    r->set_move(0, dir);
    r->update(FRAME);
  }
  ASSERT_TRUE(r->squads[0]->units[0]->moving);
  r->set_move(0, Vec2());
  r->update(FRAME);
  // rtt 0.12 + one snapshot interval: it stands, whatever the server said.
  const double settle = r->rtt + r->snap_interval;
  double stood = 0.0;
  // The limit of 1 s ends the loop if the fighter never walks again.
  while (!r->squads[0]->units[0]->moving && stood < 1.0) {
    r->update(FRAME);
    stood += FRAME;
  }
  EXPECT_NEAR(stood, settle, 2 * FRAME);
}

}  // namespace
}  // namespace qv
