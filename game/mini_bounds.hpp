#pragma once
// The most one round of each daily minigame can score, for the backend to
// judge a daily score by: one function a game, each in its own
// mini_bound_<id>.cpp beside the reasoning that makes it a bound. `seed` is
// the try's seed (the layout the round is dealt), `count` the game's own
// tally the client sends with the score (below 0 when none was sent): with
// one, the bound is also no more than that count can make.
#include <cstdint>

#include "game/mini_games.hpp"

namespace qv::mini_bound {

constexpr int64_t COMBO = MiniGames::COMBO_MAX;

// How many events fit in a span when the first comes at `first` and the
// rest at least `every` apart.
constexpr int64_t slots(double span, double first, double every) {
  return span < first ? 0 : int64_t((span - first) / every) + 1;
}

int64_t sayyaf(int64_t seed, int64_t count);
int64_t rami(int64_t seed, int64_t count);
int64_t tajir(int64_t seed, int64_t count);
int64_t kashshaf(int64_t seed, int64_t count);
int64_t faris(int64_t seed, int64_t count);
int64_t rammah(int64_t seed, int64_t count);
int64_t hakeem(int64_t seed, int64_t count);
int64_t tabbal(int64_t seed, int64_t count);
int64_t saqqar(int64_t seed, int64_t count);
int64_t haddad(int64_t seed, int64_t count);
int64_t bahhar(int64_t seed, int64_t count);
int64_t naffat(int64_t seed, int64_t count);

}  // namespace qv::mini_bound
