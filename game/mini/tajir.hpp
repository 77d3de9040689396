#pragma once
// Market deals: the carpets in turn, what a deal earns, the seconds a
// cleared carpet gives, how soon the next one can be turned, and the most a
// round can score. A player who knows the carpet pairs it in one turn of
// each card, so the seed's deal of the cards bounds nothing.
#include <array>
#include <cstdint>

namespace qv::mini::tajir {

struct Rules {
  struct Size {
    int cols, rows;
  };
  static constexpr std::array<Size, 3> BOARDS = {{{4, 3}, {4, 4}, {5, 4}}};  // the last again and again
  static constexpr int DEAL = 20;
  static constexpr double CLEAR_TIME = 6.0, NEXT_DEAL = 0.9;
  // The i-th card of a carpet lands DEAL_IN + DEAL_IN_EACH i s after it is dealt.
  static constexpr float DEAL_IN = 0.25f, DEAL_IN_EACH = 0.035f;
};

int64_t bound(int64_t seed, int64_t count);

}  // namespace qv::mini::tajir
