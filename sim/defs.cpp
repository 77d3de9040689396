// Rule operations over the battle tables.
#include "sim/defs.hpp"

#include <algorithm>

#include "core/hash.hpp"
#include "core/qmath.hpp"
#include "core/rng.hpp"

namespace qv {

namespace {

std::optional<double> as_real(const std::optional<int>& v) {
  // A missing value stays missing and does not become 0, so callers can tell an absent trait from
  // a zero one.
  if (!v) return std::nullopt;
  return static_cast<double>(*v);
}

std::string_view trim_blanks(std::string_view s) {
  auto blank = [](char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f' || c == '\v'; };
  while (!s.empty() && blank(s.front())) s.remove_prefix(1);
  while (!s.empty() && blank(s.back())) s.remove_suffix(1);
  // The result points into the caller's text and must not outlive it. Text made of blanks alone
  // comes back empty.
  return s;
}

}  // namespace

// --- FighterPower

std::optional<double> FighterPower::get(std::string_view field) const {
  // The cooldown is a plain number and so is present even in an empty power. The other fields may
  // be unset, which gives the same answer as an unknown name.
  if (field == "cd") return cd;
  if (field == "range") return range;
  if (field == "width") return width;
  if (field == "radius") return radius;
  if (field == "dmg") return dmg;
  if (field == "stun") return stun;
  if (field == "delay") return delay;
  if (field == "cut") return cut;
  if (field == "heal") return heal;
  if (field == "time") return time;
  return std::nullopt;
}

// Accepts the names that get knows. A field that was unset becomes set; an unknown name changes
// nothing and returns false.
bool FighterPower::set(std::string_view field, double value) {
  if (field == "cd") {
    cd = value;
    return true;
  }
  std::optional<double>* slot = nullptr;
  if (field == "range") slot = &range;
  else if (field == "width") slot = &width;
  else if (field == "radius") slot = &radius;
  else if (field == "dmg") slot = &dmg;
  else if (field == "stun") slot = &stun;
  else if (field == "delay") slot = &delay;
  else if (field == "cut") slot = &cut;
  else if (field == "heal") slot = &heal;
  else if (field == "time") slot = &time;
  if (!slot) return false;
  *slot = value;
  return true;
}

// --- UnitDef

std::optional<double> UnitDef::trait_field(std::string_view name) const {
  // The names are matched exactly, so a new trait must be added here before it can be looked up.
  // Whole-number traits are widened so that one return type serves all.
  if (name == "veteran_after") return veteran_after;
  if (name == "armor") return armor;
  if (name == "monster_mult") return monster_mult;
  if (name == "gem_luck") return gem_luck;
  if (name == "heal") return heal;
  if (name == "heal_every") return heal_every;
  if (name == "squad_speed") return squad_speed;
  if (name == "pierce") return pierce;
  if (name == "squad_haste") return squad_haste;
  if (name == "stun") return stun;
  if (name == "aoe") return aoe;
  if (name == "power_shot") return as_real(power_shot);
  if (name == "join_coins") return as_real(join_coins);
  if (name == "fuse_coins") return as_real(fuse_coins);
  if (name == "join_boots") return as_real(join_boots);
  if (name == "fuse_boots") return as_real(fuse_boots);
  if (name == "stun_every") return as_real(stun_every);
  return std::nullopt;
}

// --- SquadPerks

double SquadPerks::get(std::string_view key, double none) const {
  // A key stored with the value none looks the same as a missing one; has tells them apart.
  for (const auto& [k, v] : items)
    if (k == key) return v;
  return none;
}

bool SquadPerks::has(std::string_view key) const {
  for (const auto& item : items)
    if (item.first == key) return true;
  return false;
}

void SquadPerks::set(std::string_view key, double value) {
  // Overwriting an existing entry keeps keys unique, which get relies on as it stops at the first
  // match. New keys go to the end.
  for (auto& item : items) {
    if (item.first == key) {
      item.second = value;
      return;
    }
  }
  items.emplace_back(key, value);
}

// --- Perks and powers

int Defs::perks_open(int level) {
  int n = 0;
  // Counts the thresholds reached, a level equal to a threshold included; the first that many rows
  // of a fighter are open.
  for (int at : PERK_LEVELS)
    if (at <= level) ++n;
  return n;
}

std::span<const PerkRow> Defs::perks_of(std::string_view id) {
  const FighterPerks* p = PERKS.find(id);
  // An unknown fighter gives an empty span, so callers can loop without a test. Otherwise the span
  // looks into the PERKS table and copies nothing.
  if (!p) return {};
  return std::span<const PerkRow>(p->rows.data(), p->rows.size());
}

double Defs::perk(std::string_view id, int level, std::string_view k, double none) {
  // A shortcut for levels below the first threshold; it depends on PERK_LEVELS starting with the
  // lowest.
  if (level < PERK_LEVELS[0]) return none;
  std::span<const PerkRow> rows = perks_of(id);
  // A fighter may have fewer rows than there are thresholds, and the smaller count keeps the loop
  // inside the table.
  const std::size_t open = std::min<std::size_t>(static_cast<std::size_t>(perks_open(level)), rows.size());
  for (std::size_t i = 0; i < open; ++i)
    if (!rows[i].k.empty() && rows[i].k == k) return rows[i].v;
  return none;
}

std::string_view Defs::perk_kind(std::string_view id, int idx) {
  std::span<const PerkRow> rows = perks_of(id);
  if (idx < 0 || static_cast<std::size_t>(idx) >= rows.size()) return "";
  // The seventh row is the mastery whatever it does, so this test must precede the squad and power
  // ones.
  if (idx == 6) return "master";
  const PerkRow& r = rows[static_cast<std::size_t>(idx)];
  if (r.squad) return "squad";
  if (r.changes_power()) return "power";
  return "self";
}

const FighterPower& Defs::power_of(std::string_view id, int level) {
  // Every (fighter, open rows) pair, built once on first use; the tables never change.
  using Row = std::array<FighterPower, PERK_LEVELS.size() + 1>;
  // A local static is set up once, even with several threads calling. It holds one entry per count
  // of open rows, from none to all, so a lookup needs no arithmetic on the power.
  static const std::array<Row, UnitTable::size()> cache = [] {
    std::array<Row, UnitTable::size()> out{};
    for (std::size_t u = 0; u < UNITS.size(); ++u) {
      const UnitDef& def = UNITS.at(u);
      std::span<const PerkRow> rows = perks_of(def.id);
      for (std::size_t open = 0; open < out[u].size(); ++open) {
        FighterPower p = def.power;
        if (!p.empty()) {
          for (std::size_t i = 0; i < open && i < rows.size(); ++i) {
            // Rows apply in order, and within a row the factors come before the additions: damage
            // 10 with a factor of 1.5 and an addition of 2 gives 17, not 18. Fields the power
            // lacks are skipped, so a perk cannot create one.
            for (const PowerChange& c : rows[i].power_mul)
              if (auto v = p.get(c.field)) p.set(c.field, *v * c.value);
            for (const PowerChange& c : rows[i].power_add)
              if (auto v = p.get(c.field)) p.set(c.field, *v + c.value);
          }
        }
        out[u][open] = p;
      }
    }
    return out;
  }();
  static const FighterPower none{};
  const int u = UNITS.index_of(id);
  // An unknown fighter gets the static empty power, which keeps the returned reference valid.
  if (u < 0) return none;
  const Row& row = cache[static_cast<std::size_t>(u)];
  const std::size_t open =
      std::min<std::size_t>(static_cast<std::size_t>(perks_open(level)), row.size() - 1);
  // With no row open the table's own record is the answer.
  if (open == 0) return UNITS.at(static_cast<std::size_t>(u)).power;
  return row[open];
}

// --- Rule operations

double Defs::level_mult(int level) {
  // Levels past the top would only come from bad input; keep the result finite.
  const int lv = std::clamp(level, 1, MAX_LEVEL);
  // The bonus compounds and level 1 is neutral: with a LEVEL_BONUS of 0.1, level 3 gives 1.21.
  return m::pow(1.0 + LEVEL_BONUS, static_cast<double>(lv - 1));
}

double Defs::hp_mult(std::string_view id, int level) {
  // The perk value is itself a factor, so the default of 1.0 leaves the level's result unchanged
  // while the perk is closed.
  return level_mult(level) * perk(id, level, "sturdy", 1.0);
}

double Defs::dmg_mult(std::string_view id, int level) {
  return level_mult(level) * perk(id, level, "might", 1.0);
}

int Defs::chest_price(int squad_size) {
  const int last = static_cast<int>(CHEST_PRICES.size()) - 1;
  // Clamp the size before subtracting so extreme inputs cannot overflow.
  const int size = std::clamp(squad_size, 1, last + 1);
  // A squad of one pays the first price. Sizes of zero or less pay it too, and sizes past the
  // table pay the last.
  return CHEST_PRICES[static_cast<std::size_t>(size - 1)];
}

std::array<double, 3> Defs::rarity_weights(double elapsed, int tier) {
  std::array<double, 3> w = {70.0, 26.0, 4.0};
  // The bounds are strict: exactly 75 still uses the first weights and exactly 125 the second.
  if (elapsed > 125.0) w = {35.0, 40.0, 25.0};
  else if (elapsed > 75.0) w = {50.0, 38.0, 12.0};
  if (tier == 1) {
    // Raising the rarer weights breaks the sum of 100, so they are relative: early on, tier 1
    // gives 70, 36.4 and 6.4, which is 112.8 together. Tiers below 1 change nothing.
    w[1] *= 1.4;
    w[2] *= 1.6;
  } else if (tier >= 2) {
    w[1] *= 1.8;
    w[2] *= 2.6;
  }
  return w;
}

std::string_view Defs::trait_scope(std::string_view id) {
  const UnitDef* d = UNITS.find(id);
  if (!d) return "self";
  // These test whether a trait is present, not its size, so a trait set to zero still makes the
  // fighter a squad one.
  if (d->squad_speed || d->squad_haste || d->heal || d->gem_luck || d->join_coins) return "squad";
  return "self";
}

SquadBonuses Defs::bonuses_of(std::span<const SquadMember> units) {
  SquadBonuses b;
  double speed = 0.0, haste = 0.0, heal = 0.0, gems = 0.0;
  for (const SquadMember& u : units) {
    const UnitDef* d = UNITS.find(u.id);
    // An unknown id adds nothing and does not spoil the rest of the sum.
    if (!d) continue;
    const double k = u.fused ? FUSE_TRAIT : 1.0;
    speed += d->squad_speed.value_or(0.0) * k;
    haste += d->squad_haste.value_or(0.0) * k;
    heal += d->heal.value_or(0.0) * k;
    double luck = d->gem_luck.value_or(0.0);
    // Perks need a known level; without one, a member brings the traits from its table entry
    // alone.
    if (u.level) {
      const int lv = *u.level;
      haste += perk(d->id, lv, "aura") * k;
      // This perk improves a speed trait the fighter already has, while the aura above counts for
      // anyone.
      if (d->squad_speed) speed += perk(d->id, lv, "pace") * k;
      // The perk replaces the trait's luck instead of adding to it; the trait's value is the
      // fallback.
      luck = perk(d->id, lv, "gem_luck", luck);
      std::span<const PerkRow> rows = perks_of(d->id);
      const std::size_t open = std::min<std::size_t>(static_cast<std::size_t>(perks_open(lv)), rows.size());
      // Squad perks are set, not summed, so two members with the same perk do not stack and the
      // later one's value stands.
      for (std::size_t i = 0; i < open; ++i)
        if (rows[i].squad) b.perks.set(rows[i].k, rows[i].v);
    }
    // The limit of 1 is per member and follows the fusion factor: a luck of 0.6 with a factor of 2
    // counts as 1. The total may exceed 1.
    gems += std::min(1.0, luck * (u.fused ? FUSE_GEMS : 1.0));
  }
  // Speed and haste are capped after summing, so the order of members does not matter for them;
  // healing and gems have no cap.
  b.speed = std::min(speed, SPEED_CAP);
  b.haste = std::min(haste, HASTE_CAP);
  b.heal = heal;
  b.gems = gems;
  return b;
}

std::string_view Defs::spell_for_roll(double r) {
  for (const SpellOdds& o : SPELL_ODDS) {
    // Takes the odds off the roll until nothing is left: with odds of 0.5, 0.3 and 0.2, a roll of
    // 0.6 leaves 0.1, then goes below zero at the second spell. A roll larger than all the odds
    // falls through to the last return.
    r -= o.odds;
    if (r <= 0.0) return o.spell;
  }
  return "fire";
}

// --- Bot names

std::string_view Defs::latin_of(std::string_view name) {
  for (const LatinForm& f : BOT_LATIN)
    if (f.name == name) return f.latin;
  return "";
}

std::string Defs::shown_name(std::string_view name, bool english) {
  if (english) {
    std::string_view latin = latin_of(name);
    // A name without a Latin form is shown as it stands.
    if (!latin.empty()) return std::string(latin);
  }
  return std::string(name);
}

std::vector<std::string> Defs::match_names(int64_t seed, int count, std::string_view avoid) {
  std::vector<std::string> out;
  if (count <= 0) return out;
  // The generator is local and seeded from the match seed with a label, so the same seed gives the
  // same names without disturbing other random draws.
  Rng rng(hash_record({seed, std::string_view("names")}));
  std::array<std::string_view, BOT_NAMES.size()> pool = BOT_NAMES;
  // Shuffles a copy of the table, from the back down to index 1; the unsigned index never goes
  // below zero this way.
  for (std::size_t i = pool.size() - 1; i >= 1; --i) {
    const auto j = static_cast<std::size_t>(rng.randi_range(0, static_cast<int64_t>(i)));
    std::swap(pool[i], pool[j]);
  }
  const std::string_view own = trim_blanks(avoid);
  for (std::string_view n : pool) {
    if (static_cast<int>(out.size()) >= count) break;
    // The player's own name is skipped, compared without its outer blanks. Since names are not
    // reused, the list is shorter than count when the pool runs out.
    if (n == own) continue;
    out.emplace_back(n);
  }
  return out;
}

}  // namespace qv
