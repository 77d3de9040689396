/*
 * Looks up cosmetic items in the fixed table, turns their colours into numbers, works out when a
 * theme comes round and dresses bots. The lookups by id share one search and give a neutral answer
 * for an unknown id. A bot's look comes from a generator seeded with its name, so the order and
 * number of random draws are part of the result.
 */
#include "game/style_rules.hpp"

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "core/clock.hpp"
#include "core/hash.hpp"
#include "core/rng.hpp"
#include "game/season_rules.hpp"

namespace qv {
namespace {

int hex_digit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return 0;
}

// One item of a kind for a bot; draws as the bot style rule lays out.
std::string_view pick(Rng& rng, std::string_view kind, std::string_view theme, double form) {
  // League items are left out. Season items count only if they fit the theme or any theme, and the
  // rest are kept in display order, which the choice below relies on.
  std::vector<std::string_view> season, earned;
  for (const auto& it : StyleRules::order(kind)) {
    if (it.earn == "league") continue;
    if (it.earn == "season") {
      if (it.theme == "any" || (!theme.empty() && it.theme == theme)) season.push_back(it.id);
    } else {
      earned.push_back(it.id);
    }
  }
  if (!season.empty() && rng.randf() < 0.1) return season[rng.randi() % season.size()];
  if (earned.empty()) return "";
  const int count = static_cast<int>(earned.size());
  const int low = kind == "title" ? 3 : 2;
  // Form decides how far down the list a bot may reach. With ten earned titles, form 0 allows 3,
  // form 0.5 gives 6.5, rounded to 7, and form 1 allows all ten.
  const int reach = std::clamp(static_cast<int>(std::round(low + form * (count - low))), 1, count);
  uint32_t idx = rng.randi() % static_cast<uint32_t>(reach);
  // A better form makes a second draw likelier, and the later item of the two wins.
  if (rng.randf() < form) idx = std::max(idx, rng.randi() % static_cast<uint32_t>(reach));
  return earned[idx];
}

}  // namespace

const StyleRules::Item* StyleRules::find(std::string_view id) {
  for (const auto& it : ITEMS) {
    if (it.id == id) return &it;
  }
  return nullptr;
}

std::span<const StyleRules::Item> StyleRules::order(std::string_view kind) {
  // ITEMS is grouped by kind, so each kind is one run of the table.
  size_t first = ITEMS.size(), last = 0;
  for (size_t i = 0; i < ITEMS.size(); ++i) {
    if (ITEMS[i].kind == kind) {
      first = std::min(first, i);
      last = i + 1;
    }
  }
  // An unknown kind leaves first at the table's size and last at 0, which gives an empty span.
  if (first >= last) return {};
  return std::span<const Item>(ITEMS.data() + first, last - first);
}

bool StyleRules::is_kind(std::string_view kind) {
  return std::find(KINDS.begin(), KINDS.end(), kind) != KINDS.end();
}

std::string_view StyleRules::kind_of(std::string_view id) {
  const Item* it = find(id);
  return it ? it->kind : std::string_view();
}

bool StyleRules::is_season(std::string_view id) {
  const Item* it = find(id);
  return it && it->earn == "season";
}

bool StyleRules::is_given(std::string_view id) {
  const Item* it = find(id);
  return it && (it->earn == "season" || it->earn == "league");
}

std::string_view StyleRules::col_of(std::string_view id) {
  const Item* it = find(id);
  return it ? it->col : std::string_view("#FFFFFF");
}

StyleRules::Color StyleRules::color_of(std::string_view id) {
  std::string_view hex = col_of(id);
  Color c;
  // A colour that isn't in the #RRGGBB form leaves the default, opaque white.
  if (hex.size() != 7 || hex[0] != '#') return c;
  auto chan = [&](size_t i) { return static_cast<float>(hex_digit(hex[i]) * 16 + hex_digit(hex[i + 1])) / 255.0f; };
  c.r = chan(1);
  c.g = chan(3);
  c.b = chan(5);
  return c;
}

std::string_view StyleRules::theme_of_month(std::string_view month) {
  const SeasonRules::Theme* t = SeasonRules::theme_of(month);
  return t ? t->id : std::string_view();
}

int StyleRules::months_until(std::string_view month, std::string_view theme) {
  auto at = std::find(THEMES.begin(), THEMES.end(), theme);
  if (at == THEMES.end()) return 0;
  int64_t y = 0, m = 0;
  SeasonRules::parse_month(month, &y, &m);
  if (y <= 0) return 0;
  int64_t a = at - THEMES.begin();
  int64_t k = (a - (12 * y + m - 1 + SeasonRules::OFFSET)) % 3;
  // The remainder takes the sign of the dividend, so -1 becomes 2: the theme is two months away. 0
  // means this month.
  if (k < 0) k += 3;
  return static_cast<int>(k);
}

StyleRules::BotStyle StyleRules::bot_style(std::string_view name, double form, std::string_view month) {
  std::string key = "style:";
  key += name;
  // Only the name seeds the generator; form and month change what is picked from the draws.
  Rng rng(Hasher().add(std::string_view(key)).value());
  std::string local;
  if (month.empty()) {
    local = SeasonRules::date_text(clock::unix_now() + clock::local_offset()).substr(0, 7);
    // month is a view, so the text it points to is declared outside this block to outlive it.
    month = local;
  }
  const std::string_view theme = theme_of_month(month);
  // A form that is not a finite number counts as 0, which keeps the later rounding and cast to int
  // valid.
  form = std::clamp(std::isfinite(form) ? form : 0.0, 0.0, 1.0);
  BotStyle out;
  if (rng.randf() < 0.45) out.title = pick(rng, "title", theme, form);
  if (rng.randf() < 0.25) out.frame = pick(rng, "frame", theme, form);
  return out;
}

}  // namespace qv
