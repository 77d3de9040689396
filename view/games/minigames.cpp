/*
 * Holds the table from fighter id to game factory and is the way from an id to a running minigame
 * screen. install() fills the table, then hands out two callbacks: a hook that answers through
 * has(), and a "minigame" screen factory that builds through make(). Both look the id up when they
 * are called, so they follow whatever the table holds at that moment. uninstall() undoes all three
 * steps.
 */
#include "view/games/minigames.hpp"

#include "core/log.hpp"
#include "game/mini_games.hpp"
#include "view/games/drum_beat.hpp"
#include "view/games/dune_run.hpp"
#include "view/games/falcon_hunt.hpp"
#include "view/games/fire_pots.hpp"
#include "view/games/healer_recipe.hpp"
#include "view/games/hot_iron.hpp"
#include "view/games/market_deals.hpp"
#include "view/games/marksman.hpp"
#include "view/games/pearl_dive.hpp"
#include "view/games/shield_wall.hpp"
#include "view/games/sword_trial.hpp"
#include "view/games/tent_pegging.hpp"
#include "view/screen_kinds.hpp"

namespace qv {

// The map is built on the first call, so no start-up order between files matters. std::less<> lets
// find() take a string_view without making a string.
std::map<std::string, MiniGameScripts::Script, std::less<>>& MiniGameScripts::SCRIPTS() {
  static std::map<std::string, Script, std::less<>> s;
  return s;
}

bool MiniGameScripts::has(std::string_view id) { return SCRIPTS().find(id) != SCRIPTS().end(); }

// Gives null both for an unknown id and for an entry whose factory is empty. The id is set after
// construction, so a game's constructor cannot read it yet.
std::shared_ptr<MiniGame> MiniGameScripts::make(std::string_view id) {
  auto it = SCRIPTS().find(id);
  if (it == SCRIPTS().end() || !it->second.make) return nullptr;
  std::shared_ptr<MiniGame> g = it->second.make();
  if (g) g->id = std::string(id);
  return g;
}

void MiniGameScripts::install() {
  auto& s = SCRIPTS();
  s["tabbal"] = {"view/games/drum_beat", [] { return std::make_shared<DrumBeat>(); }};
  s["faris"] = {"view/games/shield_wall", [] { return std::make_shared<ShieldWall>(); }};
  s["rami"] = {"view/games/marksman", [] { return std::make_shared<Marksman>(); }};
  s["rammah"] = {"view/games/tent_pegging", [] { return std::make_shared<TentPegging>(); }};
  // Minigames II
  s["haddad"] = {"view/games/hot_iron", [] { return std::make_shared<HotIron>(); }};
  s["saqqar"] = {"view/games/falcon_hunt", [] { return std::make_shared<FalconHunt>(); }};
  s["sayyaf"] = {"view/games/sword_trial", [] { return std::make_shared<SwordTrial>(); }};
  s["naffat"] = {"view/games/fire_pots", [] { return std::make_shared<FirePots>(); }};
  s["kashshaf"] = {"view/games/dune_run", [] { return std::make_shared<DuneRun>(); }};
  s["hakeem"] = {"view/games/healer_recipe", [] { return std::make_shared<HealerRecipe>(); }};
  s["bahhar"] = {"view/games/pearl_dive", [] { return std::make_shared<PearlDive>(); }};
  s["tajir"] = {"view/games/market_deals", [] { return std::make_shared<MarketDeals>(); }};
  MiniGames::scripted = [](std::string_view id) { return has(id); };
  ScreenKinds::add("minigame", [](const Json& args) -> std::shared_ptr<Node> {
    std::string id = json_str(args, "id");
    // An empty id stands for today's game, so the lookup below gets a real id.
    if (id.empty()) id = MiniGames::today();
    std::shared_ptr<MiniGame> g = make(id);
    if (!g) {
      log::line("MINI", "no game script for \"" + id + "\"");
      return nullptr;
    }
    // Must be set before the node is returned, since the caller puts it in the tree.
    g->daily = json_bool(args, "daily");
    return g;
  });
}

void MiniGameScripts::uninstall() {
  SCRIPTS().clear();
  MiniGames::scripted = nullptr;
  ScreenKinds::remove("minigame");
}

}  // namespace qv
