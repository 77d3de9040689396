#pragma once
// The twelve daily minigames: their rotation, the daily tries, the daily
// board's prize tables, the day number and today's game, the seed of a daily
// try, and the best scores kept in the save. Each game's rules, deal and
// daily bound live in game/mini/<id>, its script with the screens. Static only.
#include <array>
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

#include "core/json.hpp"

namespace qv {

class MiniGames {
 public:
  MiniGames() = delete;

  static constexpr std::array<std::string_view, 12> ORDER = {"sayyaf", "rami",   "tajir",  "kashshaf",
                                                             "faris",  "rammah", "hakeem", "tabbal",
                                                             "saqqar", "haddad", "bahhar", "naffat"};
  // What one round of each game can hold, for the backend to judge a score
  // by. `time` is the round's clock; `shortest` the least play a round can
  // end after (games that take seconds off end sooner); `most` the most one
  // round on a try seed's layout can score (with a count of 0 or more, also
  // the most that count can make), worked in the game's game/mini/<id>.cpp.
  struct Round {
    std::string_view id;
    double time;
    double shortest;
    int64_t (*most)(int64_t seed, int64_t count);
  };
  static const std::array<Round, 12> ROUNDS;
  static constexpr double READY = 2.4;  // the countdown before every round
  static constexpr int COMBO_MAX = 5;   // the highest combo multiplier
  // Slack for whole-second clocks and frame steps when judging a round's length.
  static constexpr double ROUND_SLACK = 2.0;
  // The longest step the game's shell takes a frame: a slower frame runs the
  // world slower, so no round's motion or clock jumps further than this, and
  // the bounds count on it.
  static constexpr double LONGEST_FRAME = 0.1;
  // The round of a game id; null for an id not in ORDER.
  static const Round* round_of(std::string_view id);

  static constexpr int TRIES = 3;
  static constexpr int AD_TRIES = 3;
  struct Prize {
    int last;  // last place of the band
    int coins;
    int cards;
  };
  static constexpr std::array<Prize, 4> REWARDS = {{{1, 1500, 30}, {2, 1000, 20}, {3, 700, 15}, {10, 300, 8}}};
  static constexpr std::array<Prize, 3> REWARDS_FEW = {{{1, 400, 10}, {2, 250, 6}, {3, 150, 4}}};
  static constexpr int CROWD = 30;
  static constexpr int PLAYED_COINS = 50;
  static constexpr std::string_view KEY = "minigames";

  static int64_t day_number();
  // The day a Unix time falls in.
  static int64_t day_of(int64_t unix_seconds);
  // Day n's game: the first of ORDER from n on that has a game script.
  static std::string today();
  // Whether a game id has a script. The screens' room answers through
  // `scripted`, set at start-up; unset (no screens linked), every id of ORDER has one.
  static std::function<bool(std::string_view)> scripted;
  static bool has_script(std::string_view id);
  // [[last place, coins, cards], ...] for a day's number of players.
  static Json rewards(int64_t players);
  // The prize of a place on a board of that many players; {0, 0, 0} for none.
  static Prize prize(int64_t players, int64_t place);
  static int64_t try_seed(int64_t day, int64_t try_no);
  static int64_t best(std::string_view id);
  static void keep_best(std::string_view id, int64_t value);
};

}  // namespace qv
