/*
 * Holds the fixed rules of the season: the road of steps, the points for battles, the monthly
 * themes and the calendar sums behind them. The road is built once by build_road, and step reads
 * from it, then goes on past its end with computed chests. Months arrive as text; parse_month
 * splits them, theme_of picks the theme and item_at takes an item from it. The date functions
 * expect seconds already shifted to the wanted time zone.
 */
#include "game/season_rules.hpp"

#include <algorithm>
#include <cstdio>

namespace qv {
namespace {

// Steps count from 1 in the tables and are stored from 0. Coins go before chests, and a step in
// neither table becomes an item.
constexpr std::array<SeasonRules::Step, SeasonRules::STEPS> build_road() {
  std::array<SeasonRules::Step, SeasonRules::STEPS> road{};
  for (int k = 1; k <= SeasonRules::STEPS; ++k) {
    SeasonRules::Step s;
    s.at = k * SeasonRules::STEP_PTS;
    bool done = false;
    for (const auto& c : SeasonRules::COINS) {
      if (c.step == k) {
        s.kind = "coins";
        s.n = c.value;
        done = true;
      }
    }
    if (!done) {
      for (const auto& c : SeasonRules::CHESTS) {
        if (c.step == k) {
          s.kind = "chest";
          s.n = c.value;
          done = true;
        }
      }
    }
    if (!done) {
      s.kind = "item";
      for (const auto& c : SeasonRules::SLOTS) {
        if (c.step == k) s.slot = c.value;
      }
    }
    road[static_cast<size_t>(k - 1)] = s;
  }
  return road;
}

int64_t read_whole(std::string_view s) {
  // Leading blanks, an optional sign, then digits; anything else reads 0.
  size_t i = 0;
  while (i < s.size() && (s[i] == ' ' || s[i] == '\t')) ++i;
  bool neg = false;
  if (i < s.size() && (s[i] == '-' || s[i] == '+')) neg = s[i++] == '-';
  int64_t v = 0;
  for (; i < s.size() && s[i] >= '0' && s[i] <= '9'; ++i) {
    // Further digits are dropped once v reaches this bound, so a long run of digits cannot
    // overflow.
    if (v < 100000000000LL) v = v * 10 + (s[i] - '0');
  }
  return neg ? -v : v;
}

// Plain division rounds toward zero; this rounds down, so second -1 falls on day -1 rather than
// day 0.
int64_t floor_div(int64_t a, int64_t b) { return a / b - ((a % b != 0) && ((a < 0) != (b < 0))); }

// Days since 1970-01-01 to a civil date and back (proleptic Gregorian).
void civil_from_days(int64_t z, int64_t* y, int* m, int* d) {
  // Years are counted from March, which puts the leap day last; 146097 is the number of days in
  // 400 Gregorian years.
  z += 719468;
  const int64_t era = floor_div(z, 146097);
  const int64_t doe = z - era * 146097;
  const int64_t yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
  const int64_t doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
  const int64_t mp = (5 * doy + 2) / 153;
  *d = static_cast<int>(doy - (153 * mp + 2) / 5 + 1);
  *m = static_cast<int>(mp < 10 ? mp + 3 : mp - 9);
  *y = yoe + era * 400 + (*m <= 2);
}

// The inverse of civil_from_days. For 1970-01-01 the year becomes 1969 and doy 306, and the sum
// comes to 0.
int64_t days_from_civil(int64_t y, int m, int d) {
  y -= m <= 2;
  const int64_t era = floor_div(y, 400);
  const int64_t yoe = y - era * 400;
  const int64_t doy = (153 * (m + (m > 2 ? -3 : 9)) + 2) / 5 + d - 1;
  const int64_t doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
  return era * 146097 + doe - 719468;
}

}  // namespace

const std::array<SeasonRules::Step, SeasonRules::STEPS> SeasonRules::ROAD = build_road();

// Ranks outside the table take its nearest end, so rank 0 pays as rank 1. Unknown modes pay 0.
int SeasonRules::by_battle(std::string_view mode, int rank) {
  auto pick = [rank](const auto& table) {
    int i = std::clamp(rank, 1, static_cast<int>(table.size())) - 1;
    return table[static_cast<size_t>(i)];
  };
  if (mode == "gems") return pick(BY_GEMS);
  if (mode == "last") return pick(BY_LAST);
  if (mode == "duo") return pick(BY_DUO);
  return 0;
}

int SeasonRules::by_rank(int rank) {
  return BY_RANK[static_cast<size_t>(std::clamp(rank, 1, static_cast<int>(BY_RANK.size())) - 1)];
}

// 2031-04-17 gives 2031 and 4; text without a dash gives month 0, which theme_of refuses.
void SeasonRules::parse_month(std::string_view month, int64_t* year, int64_t* mon) {
  size_t dash = month.find('-');
  *year = read_whole(month.substr(0, dash));
  *mon = 0;
  if (dash != std::string_view::npos) {
    std::string_view rest = month.substr(dash + 1);
    *mon = read_whole(rest.substr(0, rest.find('-')));
  }
}

const SeasonRules::Theme* SeasonRules::theme_of(std::string_view month) {
  int64_t y = 0, m = 0;
  parse_month(month, &y, &m);
  if (y <= 0 || m <= 0) return nullptr;
  // Counting months in one line keeps the rotation of three themes unbroken from December to
  // January.
  int64_t k = (12 * y + m - 1 + OFFSET) % 3;
  if (k < 0) k += 3;
  return &THEMES[static_cast<size_t>(k)];
}

// An empty result means no theme or no such slot; season_grant then pays coins.
std::string_view SeasonRules::item_at(std::string_view month, int slot) {
  const Theme* t = theme_of(month);
  if (!t || slot < 0 || slot >= static_cast<int>(t->items.size())) return "";
  return t->items[static_cast<size_t>(slot)];
}

SeasonRules::Step SeasonRules::step(int i) {
  if (i < 0) return {};
  if (i < STEPS) return ROAD[static_cast<size_t>(i)];
  Step s;
  s.kind = "chest";
  s.n = AFTER_CARDS;
  // Index STEPS, the first past the road, lies AFTER_PTS beyond the road's last step.
  s.at = STEPS * STEP_PTS + (i - (STEPS - 1)) * AFTER_PTS;
  return s;
}

std::string SeasonRules::date_text(int64_t shifted_seconds) {
  int64_t y = 0;
  int m = 0, d = 0;
  civil_from_days(floor_div(shifted_seconds, 86400), &y, &m, &d);
  char buf[32];
  std::snprintf(buf, sizeof buf, "%04lld-%02d-%02d", static_cast<long long>(y), m, d);
  return buf;
}

// The result is on the same shifted scale as the input: any moment in January 1970 gives 2678400,
// the start of February 1.
int64_t SeasonRules::next_month_start(int64_t shifted_seconds) {
  int64_t y = 0;
  int m = 0, d = 0;
  civil_from_days(floor_div(shifted_seconds, 86400), &y, &m, &d);
  if (++m > 12) {
    m = 1;
    ++y;
  }
  return days_from_civil(y, m, 1) * 86400;
}

}  // namespace qv
