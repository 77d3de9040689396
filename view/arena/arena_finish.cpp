// How the arena screen ends a battle for the player and what it keeps of it:
// the finish (place, the arena result, sounds, the win count, the HUD and the
// analytics), the early leave (online pay or the offline record) and backing
// a knight while watching.
#include <algorithm>
#include <cmath>

#include "game/arena_rank.hpp"
#include "game/profile.hpp"
#include "ui/settings.hpp"
#include "view/arena/arena_view.hpp"

namespace qv {

Json ArenaView::_deeds(bool left) const {
  const Brawl::Hero* me = my_hero();
  Json d = Json::object();
  d["hero"] = hero_id;
  d["kos"] = me ? me->kos : 0;
  d["crates"] = me ? me->opened : 0;
  d["relics"] = me ? me->gathered : 0;
  d["rolls"] = me ? me->rolls : 0;
  d["jars"] = me ? me->jars : 0;
  d["crown"] = me && me->crowned;
  d["spring"] = me ? int64_t(std::lround(me->sprung)) : 0;
  d["wind"] = me ? me->flights : 0;
  d["tools"] = me ? me->tools_used : 0;
  // A left battle earns no oath seal and no night count.
  if (!left) {
    d["oath"] = me ? me->oath : std::string();
    d["night"] = _saw_night;
  }
  d["duo"] = brawl && brawl->duo;
  return d;
}

void ArenaView::_finish(int winner) {
  // 1.
  if (phase == "over" || !brawl) return;
  phase = "over";
  phase_t = 0.0;
  _over_t = 0.0;
  const Brawl::Hero* me = my_hero();
  const bool last = brawl->last_mode();
  // 2.
  if (last && place == 0) place = std::max(1, me ? me->place : 1);
  // 3.
  const bool won = winner >= 0 && (winner == my_team || (brawl->duo && ours(winner)));
  // 4.
  if (last && !demo && !online() && paid.empty()) {
    rank = ArenaRank::record(place, _deeds(false));
    if (rank.is_object()) {
      rank["kos"] = me ? me->kos : 0;
      if (json_bool(rank, "up", false)) feedback->play("arena_rank", -2.0f);
    }
  }
  // 5-7.
  _crown(winner);
  feedback->music_pitch(1.0f);
  if (won)
    feedback->play("win", 0.0f);
  else if (winner >= 0)
    feedback->play("lose", 0.0f);
  else
    feedback->play("reward", 0.0f);
  // 8.
  if (won && last) {
    feedback->say("lk_win");
    _later.push_back({2.6, "cheer_" + hero_id});
    if (!Settings::on("nature")) feedback->music("victory");
  } else if (won) {
    feedback->say("win");
  }
  // 9-10.
  feedback->buzz(80);
  if (won && !demo) Profile::data["arena_wins"] = json_int(Profile::data, "arena_wins", 0) + 1;
  // 11.
  ahud->finished(winner);
  // 12.
  const std::string rmode = rules_mode();
  const int64_t mine_gems = brawl->team_gems(my_team), their_gems = brawl->team_gems(1 - my_team);
  _log("arena_end", Json{{"hero", hero_id},
                         {"mode", rmode},
                         {"place", ArenaRank::as_solo(place, brawl->duo)},
                         {"won", won},
                         {"draw", winner < 0 && rmode != "last"},
                         {"kos", me ? me->kos : 0},
                         {"deaths", me ? me->deaths : 0},
                         {"gems", Json::array({mine_gems, their_gems})}});
}

void ArenaView::leave() {
  const Brawl::Hero* me = my_hero();
  if (brawl && brawl->last_mode() && !demo && me) {
    const Brawl::Hero* m = brawl->duo ? brawl->hero(mate()) : nullptr;
    const bool standing = me->alive || (m && m->alive);
    const int where = standing ? brawl->sides_left() : std::max(1, me->place);
    if (online()) {
      // 1. Paid once, and only when ranked (`_pay` knows).
      if ((phase == "play" || phase == "over") && paid.empty())
        _pay(where, Json{{"seconds", int64_t(std::floor(brawl->time))}, {"kos", me->kos}, {"fighter", me->def_id}});
    } else if (phase == "play" && rank.empty() && brawl->time > 1.0) {
      // 2. Leaving never counts as a win.
      place = where;
      (void)ArenaRank::record(standing ? std::max(2, where) : where, _deeds(true));
    }
  }
  // 3.
  back_to_menu.emit();
}

void ArenaView::back_knight() {
  if (!brawl || brawl->over || backed >= 0 || _watch < 0) return;
  if (const Brawl::Hero* me = my_hero(); !me || me->alive) return;
  const Brawl::Hero* w = brawl->hero(_watch);
  if (!w || !w->alive) return;
  backed = _watch;
  feedback->play("card", -2.0f);
  feedback->buzz(30);
}

}  // namespace qv
