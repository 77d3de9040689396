// The arena screen's event layer: each event of a step turned into what the
// player sees, hears and feels, and the few changes to the screen's own state.
// Knock-outs, downs and the final blow are in arena_knockouts.cpp.
#include <algorithm>
#include <cmath>

#include "core/log.hpp"
#include "game/arena_rank.hpp"
#include "game/profile.hpp"
#include "game/social.hpp"
#include "platform/scene/mesh.hpp"
#include "text/text.hpp"
#include "view/arena/arena_view.hpp"
#include "view/art/art.hpp"
#include "view/art/relic_disc.hpp"
#include "view/battle/fx.hpp"
#include "view/battle/unit_view.hpp"
#include "view/world/map_view.hpp"

namespace qv {

namespace {

constexpr Color rgb(uint32_t v) { return Color::rgb(v); }

bool finite(Vec2 v) { return std::isfinite(v.x) && std::isfinite(v.y); }

}  // namespace

// ---- the list ---------------------------------------------------------------------

void ArenaView::_events() {
  if (!brawl) return;
  auto& list = brawl->events;
  for (size_t i = 0; i < list.size(); ++i) {
    if (!_event_sane(list[i])) {
      log::line("arena", "skipped a \"" + std::string(list[i].kind()) + "\" event naming what the battle lacks");
      continue;
    }
    _event(list[i]);
  }
  list.clear();
}

bool ArenaView::_event_sane(const Brawl::Event& e) const {
  const int64_t n = int64_t(brawl->heroes.size());
  if (e.has("hero")) {
    const int64_t h = e.num_i("hero", -1);
    if (h < 0 || h >= n) return false;
  }
  for (const char* k : {"by", "on"})
    if (e.has(k)) {
      const int64_t h = e.num_i(k, -1);
      if (h < -1 || h >= n) return false;
    }
  for (const char* k : {"pos", "to", "from", "dir"})
    if (e.has(k) && !finite(e.vec(k))) return false;
  for (const char* k : {"in", "radius", "time", "amount", "range"})
    if (e.has(k) && !std::isfinite(e.num(k))) return false;
  return true;
}

void ArenaView::_event(const Brawl::Event& e) {
  const std::string_view k = e.kind();
  const int hero = int(e.num_i("hero", -1));
  const bool mine = hero >= 0 && hero == player;
  const Vec2 pos = e.vec("pos");
  auto at = [](Vec2 p, float h) { return MapView::v3(p, h); };
  auto play = [this](std::string_view name, float db, double gap = 0.05) { feedback->play(name, db, gap); };
  auto later = [this](double t, std::string line) { _later.push_back({t, std::move(line)}); };
  auto shake = [this](float x) { _shake = std::max(_shake, x); };
  const Brawl::Hero* me = my_hero();
  const bool aw = (me && me->alive) || ahud->watching();
  auto view_of = [this](int64_t id) -> std::shared_ptr<UnitView> {
    auto it = _units.find(id);
    return it == _units.end() ? nullptr : it->second;
  };

  // ---- attacks, shots and healing
  if (k == "fire") {
    const Brawl::Hero* h = brawl->hero(hero);
    if (mine && !online())
      play("whoosh", -7.0f, 0.06);
    else if (!mine && h && h->unit && _near(h->unit->pos, 13.0))
      play("whoosh", -14.0f, 0.06);
    if (mine) _aim_dir = e.vec("dir", _aim_dir);
  } else if (k == "swing") {
    if (!_own_echo(e) && _near(pos, 20.0)) _arc_flash(e);
  } else if (k == "thrust") {
    if (!_own_echo(e) && _near(e.vec("from"), 20.0))
      _lance(at(e.vec("from"), 1.0f), at(e.vec("to"), 1.0f), rgb(0xF4F8FF));
  } else if (k == "lob") {
    const float r = float(e.num("radius", 1.0));
    _ring_fx(at(e.vec("to"), 0.12f), team_col(int(e.num_i("team", 0))), r, r * 0.3f, float(e.num("time", 0.6)));
  } else if (k == "shot_end") {
    if (!_near(pos, 22.0)) return;
    const TailRow* tail = TAILS(e.str("kind"));
    const bool wall = e.flag("wall");
    _sparks(at(pos, 1.0f), tail ? tail->col : rgb(0xFFE9A8), wall ? 5 : 3, 3.0f, 0.35f, 0.18f);
    if (wall) _puff(at(pos, 1.0f), rgb(0xE8DCC0), 0.55f);
  } else if (k == "hit") {
    _hit(e);
  } else if (k == "power") {
    _great(e);
  } else if (k == "blast") {
    _blast(e);
  } else if (k == "blocked") {
    _ring_fx(at(pos, 1.0f), rgb(0xCFEAFF), 0.5f, 1.3f, 0.25f);
  } else if (k == "heal") {
    if (!_near(pos, 22.0)) return;
    _sparks(at(pos, 0.6f), rgb(0x7CF0A0), 6, 1.2f, 0.9f, 0.24f, 4.5f, -1.0f, 0.4f);
    ahud->number(at(pos, 2.6f), "+" + std::to_string(int64_t(std::lround(e.num("amount")))), rgb(0x7CF0A0));
  } else if (k == "stun") {
    if (auto v = view_of(e.num_i("id", -1))) {
      v->dazed(3.0f);
      _sparks(v->position + glm::vec3(0.0f, v->head_height, 0.0f), rgb(0xFFE45C), 7, 3.0f, 0.6f, 0.26f, 3.0f, 6.0f);
    }

    // ---- downs, knock-outs, returns and oaths
  } else if (k == "down" || k == "lift" || k == "lift_break") {
    _down_fx(e);
  } else if (k == "die") {
    _fallen(e);
  } else if (k == "back") {
    if (Brawl::Hero* h = brawl->hero(hero); h && h->unit) _stand(*h);
    if (e.flag("sky")) {
      _sky_back(e);
      return;
    }
    const Color col = brawl->hero(hero) ? team_col(brawl->hero(hero)->team) : RED;
    _ring_fx(at(pos, 0.1f), col, 0.4f, 3.0f, 0.5f);
    _sparks(at(pos, 1.0f), col, 14, 4.0f, 0.7f, 0.26f, 5.0f);
    if (mine) {
      play("spell", -4.0f);
      _watch = -1;
    }
  } else if (k == "restack") {
    if (Brawl::Hero* h = brawl->hero(hero); h && h->unit) _stand(*h);
    if (_near(pos, 26.0)) _sparks(at(pos, 0.4f), rgb(0xE8C79A), 8, 2.2f, 0.6f, 0.3f, 3.0f);
  } else if (k == "stand") {
    _ring_fx(at(pos, 0.14f), GOLD, 0.4f, 3.4f, 0.5f);
    _sparks(at(pos, 1.2f), GOLD, 22, 6.0f, 0.9f, 0.3f, 6.0f);
    if (mine || _near(pos, 18.0)) {
      ahud->number(at(pos, 3.2f), std::string(T::t("ar_stood")), GOLD);
      play("arena_stand", mine ? -1.0f : -9.0f);
    }
    if (mine) {
      ahud->banner(std::string(T::t("ar_stood_you")), GOLD);
      _hitstop(0.08);
      shake(0.4f);
      feedback->buzz(90);
    }
  } else if (k == "ambush") {
    if (mine || e.num_i("on", -1) == player) {
      ahud->number(at(pos, 3.3f), std::string(T::t("ar_ambush")), rgb(0xB8F07A));
      play("arena_dodge", -4.0f);
    }
  } else if (k == "plate") {
    if (mine) {
      play("arena_plate", -8.0f);
      ahud->got("armor");
    }
    if (mine || _near(pos, 14.0)) _sparks(at(pos, 1.2f), rgb(0x9CD0FF), 8, 3.0f, 0.5f, 0.22f);
  } else if (k == "vendetta_end") {
    if (mine && phase == "play" && me && !me->alive && place == 0) {
      place = std::max(1, me->place);
      _finish(-1);
    }
  } else if (k == "avenged") {
    if (mine) {
      ahud->banner(std::string(T::t("ar_avenged_you")), GOLD);
      play("arena_avenged", -1.0f);
      later(0.5, "lk_avenged");
      feedback->buzz(80);
    }

    // ---- loot, kits and rolls
  } else if (k == "mine") {
    _ring_fx(at(pos, 0.2f), rgb(0x3DDFC0), 2.0f, 4.2f, 0.5f);
    _sparks(at(pos, 2.4f), rgb(0x7FF5DC), 12, 5.0f, 0.8f, 0.28f, 6.0f);
    play("gem", -12.0f);
  } else if (k == "take") {
    _take(e);
  } else if (k == "kit") {
    _ring_fx(at(pos, 0.12f), rgb(0x5CE08A), 0.3f, 2.2f, 0.5f);
    _sparks(at(pos, 0.6f), rgb(0x7CF0A0), 12, 1.4f, 1.0f, 0.26f, 4.5f, -1.0f, 0.4f);
    if (mine)
      play("heal", 0.0f);
    else if (_near(pos))
      play("heal", -10.0f);
  } else if (k == "roll") {
    const Vec2 dir = e.vec("dir");
    if (auto v = view_of(e.num_i("id", -1)); v && v->visible) {
      v->act("Dodge_Forward", 1.9f);
      for (float s : {0.0f, 1.3f, 2.6f})
        if (fx) fx->dust(at(pos + dir * s, 0.1f), 1.0f, Fx::PALE, 2, 0.6f);
      play("arena_roll", mine ? -3.0f : -12.0f);
    }
    if (mine) {
      feedback->buzz(14);
      _roll_fx_t = Brawl::ROLL_TIME + 0.05;
      _roll_dir = dir;
    }
  } else if (k == "dodged") {
    _ring_fx(at(pos, 1.0f), Color::white(), 0.4f, 1.5f, 0.22f);
    if (mine || _near(pos, 14.0)) {
      ahud->number(at(pos, 2.9f), std::string(T::t("ar_dodged")), rgb(0xCFEAFF));
      play("arena_dodge", mine ? -3.0f : -10.0f, 0.08);
    }

    // ---- storm, sky drops, moods and night
  } else if (k == "storm_warn") {
    const int secs = int(std::ceil(e.num("in") - 1e-9));
    ahud->banner(T::f("ar_storm_in", secs), rgb(0xFFB36A));
    play("arena_horn", -2.0f);
    const int64_t zone = e.num_i("zone", 0);
    if (zone >= 0 && zone <= 3 && aw) later(0.5, "lk_storm");
    feedback->buzz(30);
  } else if (k == "storm_close") {
    play("arena_storm", -2.0f);
    shake(0.2f);
  } else if (k == "drop_warn") {
    ahud->banner(std::string(T::t("ar_drop_soon")), GOLD);
    ahud->drop(pos, e.num("in"));
    play("arena_drop", -3.0f);
    if (aw) later(0.4, "event_royal_chest");
    _drop_beam(pos);
  } else if (k == "drop_land") {
    if (_beam) {
      if (_beam->parent() == this) remove_child(_beam.get());
      _beam.reset();
    }
    if (Brawl::Hero* h = brawl->hero(hero); h && h->alive && h->unit) _stand(*h);
    _impact(pos, 3.2f, GOLD);
    if (fx) {
      fx->shock(at(pos, 0.0f), 2.6f, Fx::PALE, {1.0f, 0.84f, 0.4f});
      fx->shaft(at(pos, 0.0f), 12.0f, GOLD, 1.6f);
    }
    ++made["shock"];
    _ring_fx(at(pos, 0.14f), GOLD, 0.5f, 5.0f, 0.5f);
    _sparks(at(pos, 1.0f), GOLD, 26, 7.0f, 1.0f, 0.34f, 7.0f);
    _puff(at(pos, 0.8f), rgb(0xE8C98A), 3.2f);
    ahud->drop(pos, 0.0);
    if (_near(pos, 22.0)) {
      play("chest", -2.0f);
      shake(0.35f);
    }
  } else if (k == "duel") {
    ahud->banner(std::string(T::t("ar_duel")), GOLD);
    play("boss", -4.0f);
    feedback->music_pitch(1.1f);
    _heart_t = 0.6;
    if (aw) later(1.2, "lk_duel");
  } else if (k == "mood_warn") {
    const std::string what(e.str("what"));
    ahud->banner(std::string(T::t("ar_mood_soon_" + what)), rgb(0xFFD27A));
    play("arena_horn", -4.0f);
    if (aw) later(0.6, "lk_" + what);
  } else if (k == "mood") {
    const std::string what(e.str("what"));
    ahud->banner(std::string(T::t("ar_mood_" + what)), rgb(0xFFD27A));
    ahud->mood(what, e.num("time"));
    if (what == "haboob") play("arena_haboob", -2.0f);
    if (what == "flood") {
      play("arena_flood", -3.0f);
      for (const auto& s : brawl->springs)
        _ring_fx(at(s.c, 0.14f), rgb(0x9CF5E8), 0.5f, float(Brawl::SPRING_R * Brawl::FLOOD_R * 1.4), 0.8f);
    }
  } else if (k == "mood_end") {
    ahud->mood("", 0.0);
  } else if (k == "star_warn") {
    _star_fx(e);
  } else if (k == "star") {
    const float r = float(e.num("radius", 2.0));
    _impact(pos, r, rgb(0xFFD27A));
    if (fx) {
      fx->blast(at(pos, 0.0f), r * 0.85f, {1.0f, 0.66f, 0.26f});
      fx->flash(at(pos, 1.2f), r * 2.2f, rgb(0xFFF2C0), 0.3f);
    }
    ++made["flash"];
    _ring_fx(at(pos, 0.14f), rgb(0xFFF2C0), 0.4f, r * 1.7f, 0.4f);
    _sparks(at(pos, 0.6f), rgb(0xFFE08A), 26, 8.0f, 0.9f, 0.34f, 7.0f);
    _sparks(at(pos, 0.6f), rgb(0xBFE0FF), 12, 5.0f, 0.7f, 0.26f, 8.0f);
    _puff(at(pos, 0.8f), rgb(0xFFE9B0), 2.6f);
    if (_near(pos, 30.0)) {
      const bool close = _near(pos, 10.0);
      play("arena_star", close ? -1.0f : -9.0f, 0.06);
      shake(_near(pos, 8.0) ? 0.45f : 0.12f);
    }
  } else if (k == "night") {
    ahud->banner(std::string(T::t("ar_night")), rgb(0xBFD0FF));
    play("arena_night", -2.0f);
    if (me && me->alive) _saw_night = true;
    if (aw) later(0.7, "lk_night");

    // ---- landing, winds, jars and map features
  } else if (k == "land") {
    _land(e);
  } else if (k == "wind") {
    _wind_fx(e);
  } else if (k == "wind_land") {
    if (auto v = view_of(e.num_i("id", -1))) {
      v->position.y = 0.0f;
      v->act(v->_has("Jump_Land") ? "Jump_Land" : "Hit_A", 1.3f);
    }
    if (mine || _near(pos, 22.0)) {
      _puff(at(pos, 0.3f), SAND, mine ? 1.7f : 1.2f);
      _ring_fx(at(pos, 0.12f), rgb(0xFFF4DC), 0.4f, 2.8f, 0.35f);
      play("quake", mine ? -9.0f : -16.0f);
    }
    if (mine) {
      feedback->buzz(25);
      shake(0.2f);
    }
  } else if (k == "shock") {
    const float r = float(e.num("radius", 2.0));
    _impact(pos, r, SAND);
    _ring_fx(at(pos, 0.14f), rgb(0xFFF4DC), 0.4f, r * 1.3f, 0.35f);
    _spark_ring(at(pos, 0.3f), SAND, 16, r * 0.6f, 6.0f, 0.5f, 0.3f);
    if (mine || _near(pos, 20.0)) {
      play("quake", mine ? -2.0f : -10.0f);
      shake(mine ? 0.35f : 0.12f);
    }
  } else if (k == "jar") {
    const float r = float(Brawl::JAR_R);
    _impact(pos, r, rgb(0xFF6A2A));
    if (fx) fx->blast(at(pos, 0.0f), r * 0.8f);
    _ring_fx(at(pos, 0.14f), rgb(0xFFB040), 0.4f, r * 2.0f, 0.45f);
    _sparks(at(pos, 0.8f), rgb(0xFF8A3A), 26, 7.5f, 0.8f, 0.34f, 6.0f);
    _sparks(at(pos, 0.6f), rgb(0xFFE08A), 12, 4.0f, 0.6f, 0.28f, 8.0f);
    _puff(at(pos, 0.8f), rgb(0x5A4A40), 2.6f);
    if (_near(pos, 26.0)) {
      play("blast", e.num_i("by", -1) == player ? -2.0f : -8.0f);
      shake(_near(pos, 10.0) ? 0.4f : 0.15f);
    }
  } else if (k == "sand_warn") {
    Json& st = ArenaRank::state();
    const int64_t seen = json_int(st, "sand_seen", 0);
    sand_tip = seen < 3;
    if (!demo) {
      st["sand_seen"] = seen + 1;
      Profile::save();
    }
    play("arena_sandwall", -5.0f);
    feedback->buzz(20);
  } else if (k == "tunnel_down" || k == "tunnel_rumble" || k == "tunnel_up" || k == "channel_shut") {
    _channel_fx(e);
  } else if (k.rfind("caravan_", 0) == 0) {
    _caravan_fx(e);
  } else if (k == "tool") {
    _tool_fx(e);
  } else if (k == "snare") {
    _snare_fx(e);
  } else if (k == "snare_gone") {
    _drop_snare(e.num_i("id", -1));
  } else if (k == "flood_warn") {
    const int by = int(e.num_i("by", -1));
    std::string text;
    if (by >= 0 && by == player)
      text = std::string(T::t("flood_you"));
    else if (const Brawl::Hero* h = by >= 0 ? brawl->hero(by) : nullptr)
      text = T::f("flood_by", h->name);
    else
      text = std::string(T::t("flood_self"));
    ahud->banner(text, rgb(0x7FD8E6));
    play("dam_horn", -1.0f, 3.0);
    feedback->duck(5.0, -9.0f);
    if (by >= 0) play("winch_done", by == player ? 0.0f : -7.0f);
    feedback->buzz(40);
  } else if (k == "flood_open") {
    play("flood_burst", -1.0f);
    shake(0.3f);
  } else if (k == "flood_left") {
    play("reward", -8.0f);
  } else if (k == "swept") {
    if (mine) {
      feedback->buzz(60);
      play("arena_dodge", -4.0f);
    }
    if (_near(pos, 30.0)) _sparks(at(pos, 0.3f), rgb(0xE6FAFF), 10, 3.5f, 0.7f, 0.3f, 4.0f);

    // ---- crown, gems end and words
  } else if (k == "crown") {
    const int before = _crown_on;
    _put_crown(hero);
    if (mine) {
      ahud->banner(std::string(T::t("ar_crown_you")), GOLD);
      play("unlock", -2.0f);
      later(0.9, "lk_crown");
      feedback->buzz(50);
    } else {
      const Brawl::Hero* h = brawl->hero(hero);
      const bool seen = h && h->unit && brawl->sees(eye_team(), hero) && _in_my_sight(h->unit->pos);
      if ((before >= 0 && before == player) || seen) ahud->banner(T::f("ar_crown_on", h ? h->name : ""), GOLD);
      play("boss", -9.0f);
    }
  } else if (k == "crown_fall") {
    _put_crown(-1);
    const int by = int(e.num_i("by", -1));
    if (mine || (by >= 0 && by == player) || _in_my_sight(pos)) ahud->banner(std::string(T::t("ar_crown_fell")), GOLD);
    if (aw) later(0.8, "lk_crown_fell");
    _sparks(at(pos, 2.0f), GOLD, 24, 6.0f, 1.0f, 0.3f, 8.0f);
    play("reward", -4.0f);
  } else if (k == "hold") {
    if (e.num_i("team", -1) >= 0) {
      play("boss", -5.0f);
      feedback->music_pitch(1.08f);
      feedback->buzz(40);
    } else {
      feedback->music_pitch(1.0f);
      play("crack", -8.0f);
    }
  } else if (k == "overtime") {
    ahud->banner(std::string(T::t("ar_overtime")), GOLD);
    play("boss", -6.0f);
  } else if (k == "over") {
    if (_blow_t >= 0.0 || !_blow_start(e)) _over(e);
  } else if (k == "emote") {
    const Brawl::Hero* h = brawl->hero(hero);
    if (!h || !h->unit || !brawl->sees(eye_team(), hero) || !_near(h->unit->pos, 26.0)) return;
    // The server's shape carries a player's word; the rules' carries a mood.
    if (e.has("word")) {
      const std::string word = clean_emote(e.str("word"));
      if (!word.empty()) ahud->say(hero, word);
    } else {
      ahud->say(hero, Social::bot_word());
    }
  }
}

// ---- steps of "take", "back" with "sky" and "land" ---------------------------------

void ArenaView::_take(const Brawl::Event& e) {
  const int hero = int(e.num_i("hero", -1));
  const Vec2 pos = e.vec("pos");
  const std::string_view what = e.str("what"), relic = e.str("relic");
  // 1.
  if (!brawl->last_mode()) {
    _last_fall = {pos, hero};
    _fell_seen = true;
  }
  // 2.
  _sparks(MapView::v3(pos, 0.8f), Color::rgb(0x7FF5DC), 8, 3.5f, 0.5f, 0.22f, 5.0f);
  // 3.
  const bool is_tool = what == "tool";
  Color c = GOLD;
  if (!relic.empty() && !is_tool) c = relic_look(relic).colour;
  if (!relic.empty()) {
    _ring_fx(MapView::v3(pos, 0.12f), c, 0.3f, 2.4f, 0.4f);
    _sparks(MapView::v3(pos, 1.2f), c, 12, 4.0f, 0.6f, 0.26f, 5.0f);
  }
  // 4-5.
  if (hero == player) {
    const glm::vec3 over = MapView::v3(pos, 3.1f);
    if (what == "relic") {
      ahud->number(over, "+ " + relic_name(relic), c.lightened(0.35f));
      ahud->got(relic);
    } else if (is_tool) {
      ahud->number(over, "+ " + std::string(T::t("ar_t_" + std::string(relic))), tool_col(relic).lightened(0.3f));
      ahud->got_tool();
    } else if (what == "heart") {
      ahud->number(over, "+ " + std::string(T::t("ar_kit")), Color::rgb(0x7CF0A0));
    }
    if (!relic.empty())
      feedback->play("arena_relic", -3.0f);
    else if (what == "heart")
      feedback->play("card", -2.0f);
    else
      feedback->play("gem", -2.0f);
    feedback->buzz(18);
  } else if (_near(pos)) {
    feedback->play("gem", -12.0f);
  }
  // 6.
  if (const Brawl::Hero* h = brawl->hero(hero)) ahud->took(std::min(h->team, 1));
}

void ArenaView::_sky_back(const Brawl::Event& e) {
  const int hero = int(e.num_i("hero", -1));
  const Vec2 pos = e.vec("pos");
  // 1.
  if (auto it = _views.find(hero); it != _views.end() && it->second) it->second->position.y = float(FALL_FROM);
  // 2. The landing mark.
  for (auto it = _land_marks.begin(); it != _land_marks.end();)
    if (it->hero == hero) {
      if (it->node && it->node->parent() == this) remove_child(it->node.get());
      it = _land_marks.erase(it);
    } else {
      ++it;
    }
  auto mark = std::make_shared<Node3D>("land_mark");
  mark->position = MapView::v3(pos, 0.06f);
  auto disc = std::make_shared<MeshInstance>(prim::cylinder(0.75f, 0.75f, 0.02f, 28), "land_disc");
  disc->material_override = _fx_mat(Color(0.0f, 0.0f, 0.0f, 0.32f));
  auto ring = Art::torus(*mark, 0.9f, 1.1f, {0, 0, 0}, GOLD.with_alpha(0.9f));
  ring->scale.y = 0.15f;
  mark->add_child(disc);
  disc->cast_shadow = false;
  ring->cast_shadow = false;
  add_child(mark);
  _land_marks.push_back({hero, mark});
  // 3.
  ahud->came_back(hero);
  // 4. A late return can move the player's final place.
  if (phase == "over" && place > 0 && !rank.empty()) {
    if (const Brawl::Hero* me = my_hero(); me && me->place > 0 && me->place != place) {
      rank = ArenaRank::moved(rank, place, me->place);
      place = me->place;
    }
  }
  // 5-6.
  const Brawl::Hero* me = my_hero();
  if (hero == player) {
    _watch = -1;
    ahud->set_watching(false);
    feedback->play("arena_drop", -4.0f);
    feedback->play("arena_fall", -3.0f);
    feedback->buzz(60);
  } else if (((me && me->alive) || ahud->watching()) && !_said.count("return")) {
    _said.insert("return");
    _later.push_back({0.3, "lk_return"});
  }
}

void ArenaView::_land(const Brawl::Event& e) {
  const int hero = int(e.num_i("hero", -1));
  const bool mine = hero == player;
  const Vec2 pos = e.vec("pos");
  auto at = [](Vec2 p, float h) { return MapView::v3(p, h); };
  // 1.
  for (auto it = _land_marks.begin(); it != _land_marks.end();)
    if (it->hero == hero) {
      if (it->node && it->node->parent() == this) remove_child(it->node.get());
      it = _land_marks.erase(it);
    } else {
      ++it;
    }
  // 2.
  if (auto it = _units.find(e.num_i("id", -1)); it != _units.end() && it->second) {
    it->second->position.y = 0.0f;
    it->second->act(it->second->_has("Jump_Land") ? "Jump_Land" : "Hit_A", 1.2f);
  }
  // 3. The hardness: the drop-in show's, else a plain landing.
  double k = 1.0;
  for (auto& en : _entrances)
    if (en.hero == hero && en.landed < 0.0) {
      k = en.land();
      break;
    }
  const float kf = float(k);
  // 4.
  if (k > 0.0 && (mine || _near(pos, 70.0))) {
    if (fx) {
      fx->shock(at(pos, 0.0f), (mine ? 2.3f : 1.7f) * kf);
      fx->flash(at(pos, 0.8f), (mine ? 3.4f : 2.2f) * kf, Color::rgb(0xFFE9B8));
    }
    ++made["shock"];
    ++made["flash"];
  }
  // 5-6.
  if (k > 0.0 && (mine || _near(pos, 24.0))) {
    _impact(pos, (mine ? 2.6f : 1.8f) * kf, pal::CREAM, k >= 1.0);
    _spark_ring(at(pos, 0.2f), SAND, 14, 0.6f, 7.0f, 0.6f, 0.26f);
    feedback->play("arena_slam", (mine ? -1.0f : -12.0f) - (k < 1.0 ? 5.0f : 0.0f));
  } else if (mine || _near(pos, 24.0)) {
    if (fx) fx->dust(at(pos, 0.0f), 1.4f, Fx::PALE, 4, 0.8f);
    ++made["dust"];
  }
  // 7.
  if (mine) {
    _shake = std::max(_shake, float(0.7 * std::clamp(k, 0.25, 1.5)));
    _zoom_punch = std::max(_zoom_punch, 2.5f);
    feedback->buzz(70);
    go_age = 0.0;
    cine_pitch = -1.0;
    cine_dist = -1.0;
    cine_yaw = 0.0;
    if (cam) cam->far = 200.0f;
  }
}

}  // namespace qv
