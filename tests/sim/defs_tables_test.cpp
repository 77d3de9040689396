// Table shapes, orders and values that the battles, offers and protocol rely on.
#include <gtest/gtest.h>

#include <cstdint>
#include <regex>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "sim/defs.hpp"

namespace qv {
namespace {

// Takes any table whose rows have an `id` and keeps the table's order, so comparing the result
// checks order as well as content. The views point into the table and copy no text.
template <class Table>
std::vector<std::string_view> ids_of(const Table& t) {
  std::vector<std::string_view> out;
  for (const auto& row : t) out.push_back(row.id);
  return out;
}

// The order matters: the unit and the perk tables must both follow it, and positions such as 10
// for "haddad" come from it.
const std::vector<std::string_view> kFighters = {"sayyaf", "faris",  "rami",     "saqqar",
                                                 "bahhar", "tajir",  "hakeem",   "kashshaf",
                                                 "rammah", "tabbal", "haddad",   "naffat"};

// Decodes UTF-8 into code points; a malformed text gives an empty list.
std::vector<uint32_t> code_points(std::string_view s) {
  std::vector<uint32_t> out;
  for (std::size_t i = 0; i < s.size();) {
    const auto c = static_cast<unsigned char>(s[i]);
    // The top bits of the lead byte tell how many bytes follow: 110 means one, 1110 two and 11110
    // three. A stray continuation byte matches none of these and gives -1.
    int extra = c < 0x80 ? 0 : (c >> 5) == 0x6 ? 1 : (c >> 4) == 0xE ? 2 : (c >> 3) == 0x1E ? 3 : -1;
    // Also turns down a sequence cut off by the end of the text, so the inner loop cannot read
    // past it.
    if (extra < 0 || i + static_cast<std::size_t>(extra) >= s.size()) return {};
    // The mask keeps the payload bits of the lead byte: 0x1F, 0x0F or 0x07 for one, two or three
    // bytes to follow.
    uint32_t cp = extra == 0 ? c : c & (0x3F >> extra);
    for (int k = 1; k <= extra; ++k) {
      const auto d = static_cast<unsigned char>(s[i + static_cast<std::size_t>(k)]);
      if ((d >> 6) != 0x2) return {};
      // Each further byte adds six bits. For D8 A7 the lead leaves 0x18, and 0x18 shifted by six
      // plus 0x27 gives 0x627, an Arabic letter.
      cp = (cp << 6) | (d & 0x3F);
    }
    out.push_back(cp);
    i += static_cast<std::size_t>(extra) + 1;
  }
  return out;
}

// The range leaves out Arabic digits, punctuation and vowel marks. It does include 0x0640, the
// stretching stroke, which is why the perk case tests for that one separately.
bool is_arabic_letter(uint32_t cp) { return cp >= 0x0620 && cp <= 0x064A; }
// The cast matters where `char` is signed: bytes above 0x7F would be negative there and would pass
// as ASCII.
bool all_ascii(std::string_view s) {
  for (char c : s)
    if (static_cast<unsigned char>(c) >= 0x80) return false;
  return true;
}
// Malformed UTF-8 decodes to an empty list, so a check with this helper fails on broken text too.
bool has_arabic(std::string_view s) {
  for (uint32_t cp : code_points(s))
    if (is_arabic_letter(cp)) return true;
  return false;
}
// Looks at bytes without decoding. That is sound because the bytes of a multi-byte character are
// 0x80 or higher and cannot equal an ASCII letter.
bool has_latin_letter(std::string_view s) {
  for (char c : s)
    if ((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z')) return true;
  return false;
}

// Gathers the numbers of a text as strings, with repeats. "after 4 monster kills, not 5" gives 4
// and 5, "1.5" counts as one number, and "3rd" is left out because its suffix fills the second
// group.
std::multiset<std::string> numbers_in(const std::string& s) {
  static const std::regex num(R"((\d+(?:\.\d+)?)(st|nd|rd|th)?)");
  std::multiset<std::string> out;
  for (auto it = std::sregex_iterator(s.begin(), s.end(), num); it != std::sregex_iterator(); ++it)
    if (!(*it)[2].matched) out.insert((*it)[1].str());  // ordinals may be written as words
  return out;
}

TEST(DefsTables, Orders) {
  EXPECT_EQ(ids_of(Defs::UNITS), kFighters);
  EXPECT_EQ(Defs::UNITS.at(11).id, "naffat");
  EXPECT_EQ(ids_of(Defs::PERKS), kFighters);
  const std::vector<std::string_view> monsters = {
      "ghoul",   "brute",    "warlock",   "giant",      "boss",      "runner", "slinger", "bomber",
      "charger", "splitter", "boss_sand", "boss_horde", "boss_fire", "cage",   "crate"};
  EXPECT_EQ(ids_of(Defs::MONSTERS), monsters);
  const std::vector<std::string_view> spells = {"fire", "heal", "freeze", "rage"};
  EXPECT_EQ(ids_of(Defs::SPELLS), spells);
  // A known id gives its position. A missing one gives -1 here and null from `find`, and "ghoul"
  // is missing because monsters live in their own table.
  EXPECT_EQ(Defs::UNITS.index_of("haddad"), 10);
  EXPECT_EQ(Defs::UNITS.index_of("ghoul"), -1);
  EXPECT_EQ(Defs::UNITS.find("nobody"), nullptr);
  EXPECT_FALSE(Defs::MONSTERS.has(""));
}

TEST(DefsTables, FighterBaseValues) {
  struct Want {
    std::string_view id, en, role;
    int rarity;
    double hp, dmg, interval, range;
    std::string_view proj;
    double proj_speed;
  };
  // An empty `proj` goes with speed 0. Those fighters reach 2.4 at most, while the ones with a
  // projectile reach at least 4.6.
  const Want rows[] = {
      {"sayyaf", "Swordsman", "fighter", 0, 2100, 160, 0.9, 1.7, "", 0},
      {"faris", "Knight", "tank", 1, 3200, 125, 1.1, 1.7, "", 0},
      {"rami", "Archer", "ranged", 0, 1500, 165, 0.95, 5.6, "bolt", 20},
      {"saqqar", "Falconer", "ranged", 1, 1500, 120, 1.2, 6.2, "falcon", 15},
      {"bahhar", "Sailor", "supplier", 2, 2100, 145, 1.0, 1.7, "", 0},
      {"tajir", "Merchant", "supplier", 0, 2100, 145, 1.0, 1.6, "", 0},
      {"hakeem", "Healer", "healer", 1, 1700, 90, 1.1, 4.6, "orb", 14},
      {"kashshaf", "Scout", "speedster", 0, 1600, 105, 0.7, 1.6, "", 0},
      {"rammah", "Lancer", "fighter", 0, 1950, 140, 1.05, 2.4, "", 0},
      {"tabbal", "War Drummer", "supplier", 1, 2100, 120, 1.0, 1.6, "", 0},
      {"haddad", "Blacksmith", "tank", 1, 2900, 250, 1.7, 1.9, "", 0},
      {"naffat", "Fire Thrower", "ranged", 2, 1750, 190, 1.35, 5.2, "pot", 13},
  };
  for (const Want& w : rows) {
    SCOPED_TRACE(std::string(w.id));
    const UnitDef* d = Defs::UNITS.find(w.id);
    // Ends the case before a missing row is read through a null pointer.
    ASSERT_NE(d, nullptr);
    EXPECT_EQ(d->en, w.en);
    EXPECT_EQ(d->role, w.role);
    EXPECT_EQ(d->rarity, w.rarity);
    EXPECT_DOUBLE_EQ(d->hp, w.hp);
    EXPECT_DOUBLE_EQ(d->dmg, w.dmg);
    EXPECT_DOUBLE_EQ(d->interval, w.interval);
    EXPECT_DOUBLE_EQ(d->range, w.range);
    EXPECT_EQ(d->proj, w.proj);
    EXPECT_DOUBLE_EQ(d->proj_speed, w.proj_speed);
    EXPECT_TRUE(has_arabic(d->ar));
    EXPECT_TRUE(has_arabic(d->trait_ar));
    EXPECT_FALSE(d->trait_en.empty());
    // `trait` names one of the row's own optional fields, and that field must hold a value; a
    // misspelt name or an unset field fails here.
    EXPECT_TRUE(d->trait_field(d->trait).has_value()) << d->trait;
    EXPECT_FALSE(d->power.empty());
    EXPECT_TRUE(has_arabic(d->power.ar));
    EXPECT_FALSE(d->power.en.empty());
  }
}

TEST(DefsTables, MeleeTraitsAndPowers) {
  // "rammah" counts as melee in spite of its longer reach of 2.4, and "hakeem" does not, as it
  // fires an orb.
  EXPECT_TRUE(Defs::UNITS.find("rammah")->melee());
  EXPECT_TRUE(Defs::UNITS.find("haddad")->melee());
  EXPECT_FALSE(Defs::UNITS.find("hakeem")->melee());

  const UnitDef& haddad = *Defs::UNITS.find("haddad");
  EXPECT_EQ(haddad.power.kind, "slam");
  EXPECT_EQ(haddad.power.desc, "quake");
  EXPECT_EQ(haddad.power.icon(), "quake");
  // A range of 0 that is present is not the same as no range, so presence is asserted before the
  // value is read.
  ASSERT_TRUE(haddad.power.range.has_value());
  EXPECT_DOUBLE_EQ(*haddad.power.range, 0.0);
  EXPECT_FALSE(haddad.power.aimed);
  // The fighter's own stun and the stun of its power are separate fields with different values,
  // 0.7 and 1.0.
  EXPECT_DOUBLE_EQ(*haddad.stun, 0.7);
  EXPECT_DOUBLE_EQ(*haddad.power.stun, 1.0);
  EXPECT_EQ(*haddad.stun_every, 3);

  const UnitDef& tajir = *Defs::UNITS.find("tajir");
  EXPECT_EQ(*tajir.join_coins, 7);
  EXPECT_EQ(*tajir.fuse_coins, 18);
  // Values a fighter or power does not use are left unset, not zero, so code that reads them must
  // check first.
  EXPECT_FALSE(tajir.power.dmg.has_value());
  EXPECT_DOUBLE_EQ(*tajir.power.cut, 0.5);
  const UnitDef& kashshaf = *Defs::UNITS.find("kashshaf");
  EXPECT_DOUBLE_EQ(*kashshaf.squad_speed, 0.07);
  EXPECT_EQ(*kashshaf.join_boots, 1);
  EXPECT_EQ(*kashshaf.fuse_boots, 3);
  EXPECT_EQ(Defs::UNITS.find("rami")->power_shot, 4);
  EXPECT_DOUBLE_EQ(*Defs::UNITS.find("hakeem")->heal_every, 1.3);
  EXPECT_FALSE(Defs::UNITS.find("sayyaf")->armor.has_value());
  EXPECT_EQ(Defs::UNITS.find("naffat")->power.icon(), "firepot");
  EXPECT_EQ(Defs::UNITS.find("sayyaf")->power.icon(), "dash");

  // Aimed powers are exactly the ones with a place to aim at.
  for (const UnitDef& d : Defs::UNITS) {
    SCOPED_TRACE(std::string(d.id));
    const std::string_view k = d.power.kind;
    // A slam counts as placed only while its `desc` is empty; the one of "haddad" has "quake" and
    // is not aimed. The comparison works both ways, so a wrongly set flag fails as well as a
    // forgotten one.
    const bool placed = k == "dash" || k == "dive" || k == "volley" || k == "net" ||
                        (k == "slam" && d.power.desc.empty());
    EXPECT_EQ(d.power.aimed, placed);
  }
}

TEST(DefsTables, PerkRowsFollowThePattern) {
  // Kept outside the loop so that a key used by two different fighters is caught.
  std::set<std::string_view> squad_keys;
  int rows_total = 0;
  for (const FighterPerks& fp : Defs::PERKS) {
    const UnitDef* d = Defs::UNITS.find(fp.id);
    ASSERT_NE(d, nullptr);
    for (std::size_t i = 0; i < fp.rows.size(); ++i) {
      SCOPED_TRACE(std::string(fp.id) + " row " + std::to_string(i + 1));
      const PerkRow& r = fp.rows[i];
      ++rows_total;
      // Counts which of the three kinds of effect a row has; exactly one must be filled, so a row
      // neither does nothing nor does two things.
      const int effects = (r.power_mul.empty() ? 0 : 1) + (r.power_add.empty() ? 0 : 1) + (r.k.empty() ? 0 : 1);
      EXPECT_EQ(effects, 1);
      // With indexes from zero, the first, third and fifth rows change the power and the sixth is
      // for the squad. The second, fourth and seventh carry a plain key.
      EXPECT_EQ(r.changes_power(), i == 0 || i == 2 || i == 4);
      EXPECT_EQ(r.squad, i == 5);
      if (r.squad) {
        EXPECT_EQ(r.k.substr(0, 6), "squad_");
        EXPECT_TRUE(squad_keys.insert(r.k).second) << "squad key used twice: " << r.k;
      }
      // A change may only name a field the fighter's power really has, or there would be no value
      // to multiply or add to.
      for (const PowerChange& c : r.power_mul) EXPECT_TRUE(d->power.get(c.field).has_value()) << c.field;
      for (const PowerChange& c : r.power_add) EXPECT_TRUE(d->power.get(c.field).has_value()) << c.field;
      EXPECT_FALSE(r.num.empty());
      EXPECT_FALSE(r.tag_en.empty());
      EXPECT_FALSE(r.en.empty());
      EXPECT_TRUE(has_arabic(r.tag_ar));
      EXPECT_TRUE(has_arabic(r.ar));
      EXPECT_FALSE(has_latin_letter(r.ar)) << r.ar;
      // An empty result means broken UTF-8, which the loop below would otherwise pass over in
      // silence.
      EXPECT_FALSE(code_points(r.ar).empty());
      // Written as Arabic prose: no letter stretched onto a number ("بـ1"), and
      // Arabic punctuation only.
      for (uint32_t cp : code_points(r.ar)) EXPECT_NE(cp, 0x0640u) << r.ar;
      EXPECT_EQ(std::string_view(r.ar).find_first_of(",;?"), std::string_view::npos) << r.ar;
      // The Arabic line carries every number of the English one.
      const auto en_nums = numbers_in(std::string(r.en));
      const auto ar_nums = numbers_in(std::string(r.ar));
      // Only presence is asked for: a number that stands twice in English may stand once in
      // Arabic, and extra Arabic numbers are allowed.
      for (const std::string& n : en_nums) EXPECT_TRUE(ar_nums.count(n) > 0) << n << " missing in " << r.ar;
    }
  }
  // Twelve fighters with seven rows each make 84, and one squad row per fighter makes the twelve
  // keys.
  EXPECT_EQ(rows_total, 84);
  EXPECT_EQ(squad_keys.size(), 12u);
  // A few rows whose values the battles lean on.
  EXPECT_EQ(Defs::PERKS.find("tabbal")->rows[5].en, "\"Unstoppable\" starts after 4 monster kills, not 5");
  EXPECT_EQ(Defs::PERKS.find("faris")->rows[6].k, "bulwark");
  EXPECT_DOUBLE_EQ(Defs::PERKS.find("faris")->rows[6].v, 0.9375);
  EXPECT_DOUBLE_EQ(Defs::PERKS.find("haddad")->rows[5].v, 1.1765);
  EXPECT_EQ(Defs::PERKS.find("sayyaf")->rows[2].power_add[0].field, "cd");
  // An added change can be negative; this one takes 1 off `cd`.
  EXPECT_DOUBLE_EQ(Defs::PERKS.find("sayyaf")->rows[2].power_add[0].value, -1.0);
}

TEST(DefsTables, Monsters) {
  const MonsterDef& boss = *Defs::MONSTERS.find("boss");
  // The order counts, since the checks below reach the coin, gem and heart entries by index.
  const std::vector<std::string_view> boss_loot = {"coin", "gem", "key", "spell", "heart"};
  std::vector<std::string_view> kinds;
  for (const LootEntry& e : boss.loot) {
    kinds.push_back(e.kind);
    EXPECT_DOUBLE_EQ(e.chance, 1.0);
  }
  EXPECT_EQ(kinds, boss_loot);
  EXPECT_EQ(boss.loot[0].min, 20);
  EXPECT_EQ(boss.loot[0].max, 24);
  EXPECT_EQ(boss.loot[1].min, 15);
  EXPECT_EQ(boss.loot[1].max, 18);
  EXPECT_EQ(boss.loot[4].min, 2);
  EXPECT_EQ(boss.loot[4].max, 3);
  EXPECT_DOUBLE_EQ(*boss.aoe, 2.8);

  const MonsterDef& crate = *Defs::MONSTERS.find("crate");
  ASSERT_EQ(crate.loot.size(), 5u);
  EXPECT_EQ(crate.loot[0].kind, "coin");
  EXPECT_EQ(crate.loot[0].min, 1);
  // "coin" is listed twice for a crate: this entry is certain, and the third adds 2 to 3 more at
  // half the chance. Code that looks up loot by kind alone would find just one of them.
  EXPECT_DOUBLE_EQ(crate.loot[0].chance, 1.0);
  EXPECT_EQ(crate.loot[2].kind, "coin");
  EXPECT_EQ(crate.loot[2].min, 2);
  EXPECT_EQ(crate.loot[2].max, 3);
  EXPECT_DOUBLE_EQ(crate.loot[2].chance, 0.5);
  EXPECT_TRUE(crate.is_static);
  EXPECT_TRUE(Defs::MONSTERS.find("cage")->is_static);
  EXPECT_TRUE(Defs::MONSTERS.find("cage")->loot.empty());

  const MonsterDef& runner = *Defs::MONSTERS.find("runner");
  EXPECT_TRUE(runner.runner);
  // 380 damage taken has passed two multiples of coin_every.
  EXPECT_EQ(static_cast<int>(380.0 / *runner.coin_every), 2);

  const MonsterDef& bomber = *Defs::MONSTERS.find("bomber");
  ASSERT_TRUE(bomber.bomb.has_value());
  EXPECT_DOUBLE_EQ(bomber.bomb->near, 1.7);
  EXPECT_DOUBLE_EQ(bomber.bomb->radius, 2.5);
  const MonsterDef& fire = *Defs::MONSTERS.find("boss_fire");
  ASSERT_TRUE(fire.charge.has_value());
  EXPECT_DOUBLE_EQ(fire.charge->mult, 1.6);
  EXPECT_EQ(fire.slams, 5);
  ASSERT_EQ(fire.summon.size(), 3u);
  EXPECT_EQ(fire.summon[1], "slinger");
  const MonsterDef& horde = *Defs::MONSTERS.find("boss_horde");
  EXPECT_EQ(horde.summon.size(), 4u);
  EXPECT_EQ(horde.proj, "hex");
  // This boss has a projectile and no slam timer, so the optional must be tested before use.
  EXPECT_FALSE(horde.slam_every.has_value());
  EXPECT_EQ(Defs::MONSTERS.find("splitter")->split.size(), 3u);
  EXPECT_EQ(Defs::MONSTERS.find("warlock")->proj, "hex");
  EXPECT_FALSE(Defs::MONSTERS.find("giant")->has_proj());

  for (const MonsterDef& m : Defs::MONSTERS) {
    SCOPED_TRACE(std::string(m.id));
    EXPECT_TRUE(has_arabic(m.ar));
    EXPECT_GT(m.hp, 0.0);
    EXPECT_GT(m.radius, 0.0);
    // Ids in `split` and `summon` must name rows of this same table, so that a lookup for the new
    // monster finds one.
    for (const std::string_view id : m.split) EXPECT_TRUE(Defs::MONSTERS.has(id));
    for (const std::string_view id : m.summon) EXPECT_TRUE(Defs::MONSTERS.has(id));
    // Keeps the range from lowest to highest amount the right way round for a draw between them.
    for (const LootEntry& e : m.loot) EXPECT_LE(e.min, e.max);
  }
}

TEST(DefsTables, SpellsAndOdds) {
  const SpellDef& fire = *Defs::SPELLS.find("fire");
  EXPECT_DOUBLE_EQ(*fire.dmg, 850.0);
  EXPECT_DOUBLE_EQ(*fire.reach, 9.0);
  EXPECT_DOUBLE_EQ(*fire.radius, 3.6);
  EXPECT_DOUBLE_EQ(*Defs::SPELLS.find("heal")->amount, 1300.0);
  EXPECT_DOUBLE_EQ(*Defs::SPELLS.find("freeze")->time, 3.0);
  EXPECT_DOUBLE_EQ(*Defs::SPELLS.find("rage")->time, 7.0);
  // The hero entry can come out of the odds but has no row in `SPELLS`, so a rolled id must be
  // compared with `HERO_SPELL` before it is looked up.
  EXPECT_FALSE(Defs::SPELLS.has(Defs::HERO_SPELL));

  double sum = 0.0;
  for (const SpellOdds& o : Defs::SPELL_ODDS) {
    sum += o.odds;
    EXPECT_TRUE(Defs::SPELLS.has(o.spell) || o.spell == Defs::HERO_SPELL);
  }
  // The odds are sums of decimal fractions that binary cannot hold exactly, hence the tolerance.
  EXPECT_NEAR(sum, 1.0, 1e-12);

  struct Case {
    double roll;
    std::string_view spell;
  };
  // The upper bounds are inclusive: 0.34 is still "fire" and a roll just above it is "heal". A
  // roll past the sum of the odds, such as 1.5, falls back to "fire".
  const Case cases[] = {{0.0, "fire"},       {0.34, "fire"},      {0.3400001, "heal"},
                        {0.5, "heal"},       {0.7, "freeze"},     {0.8, "rage"},
                        {0.99, "hero"},      {0.9999999, "hero"}, {1.5, "fire"}};
  for (const Case& c : cases) EXPECT_EQ(Defs::spell_for_roll(c.roll), c.spell) << c.roll;
}

TEST(DefsTables, BotNames) {
  std::set<std::string_view> seen;
  int dots = 0;
  for (std::size_t i = 0; i < Defs::BOT_NAMES.size(); ++i) {
    const std::string_view n = Defs::BOT_NAMES[i];
    SCOPED_TRACE(std::string(n));
    EXPECT_TRUE(seen.insert(n).second) << "twice";
    // Length is taken in code points, since an Arabic letter needs two bytes. Malformed text
    // counts as 0 and fails the lower limit.
    const auto cps = code_points(n);
    EXPECT_GE(cps.size(), 3u);
    EXPECT_LE(cps.size(), 11u);
    // The pool is split by position: names before `BOT_ARABIC` are Arabic and have a Latin form,
    // those after it are ASCII and have none. A new name must go into the right part.
    if (i < Defs::BOT_ARABIC) {
      EXPECT_TRUE(has_arabic(n));
      EXPECT_FALSE(Defs::latin_of(n).empty());
    } else {
      EXPECT_TRUE(all_ascii(n));
      EXPECT_TRUE(Defs::latin_of(n).empty());
      if (n.back() == '.') ++dots;
    }
  }
  EXPECT_EQ(Defs::BOT_NAMES.size(), 86u);
  EXPECT_EQ(dots, 1);

  std::set<std::string_view> arabic_keys, forms;
  for (const LatinForm& f : Defs::BOT_LATIN) {
    SCOPED_TRACE(std::string(f.name));
    EXPECT_TRUE(has_arabic(f.name));
    EXPECT_TRUE(arabic_keys.insert(f.name).second);
    EXPECT_TRUE(forms.insert(f.latin).second) << f.latin;
    EXPECT_TRUE(all_ascii(f.latin));
    // Byte length equals the number of characters here, as the form was just checked to be ASCII.
    EXPECT_GE(f.latin.size(), 4u);
    EXPECT_LE(f.latin.size(), 12u);
    // A Latin form must not equal an ASCII name from the pool, or two different bots could appear
    // under the same name.
    for (std::size_t i = Defs::BOT_ARABIC; i < Defs::BOT_NAMES.size(); ++i)
      EXPECT_NE(f.latin, Defs::BOT_NAMES[i]);
  }
  // Two more than the 54 Arabic names of the pool, so this table also serves names that the pool
  // does not hold.
  EXPECT_EQ(Defs::BOT_LATIN.size(), 56u);
  // The first 54 entries are the pool's Arabic handles, in pool order.
  for (std::size_t i = 0; i < Defs::BOT_ARABIC; ++i) EXPECT_EQ(Defs::BOT_LATIN[i].name, Defs::BOT_NAMES[i]);
}

TEST(DefsTables, ListConstants) {
  std::set<std::string_view> colours;
  for (const std::string_view c : Defs::SQUAD_COLORS) {
    // Demands exactly six upper-case hex digits after the sign, so "#3fa9ff" would fail.
    EXPECT_TRUE(std::regex_match(std::string(c), std::regex("#[0-9A-F]{6}"))) << c;
    colours.insert(c);
  }
  // The set drops duplicates, so ten entries mean ten different colours.
  EXPECT_EQ(colours.size(), 10u);
  EXPECT_EQ(Defs::SQUAD_COLORS[0], "#3FA9FF");
  EXPECT_EQ(Defs::SQUAD_COLORS[9], "#C8743A");
  EXPECT_EQ(Defs::MODS[2], "chest_rush");
  EXPECT_EQ(Defs::OLD_MODS.size(), 2u);
  EXPECT_EQ(Defs::EVENT_KINDS[1], "gem_rain");
  EXPECT_DOUBLE_EQ(Defs::TICK, 1.0 / 30.0);
  // The match server starts a squad battle this long after its start record.
  EXPECT_NEAR(Defs::INTRO_TIME + Defs::COUNTDOWN + Defs::START_MARGIN, 10.8, 1e-12);
  // The count and the list are kept separately, so a colour added to one needs the other changed
  // as well.
  EXPECT_EQ(Defs::SQUAD_COUNT, static_cast<int>(Defs::SQUAD_COLORS.size()));
  // The last perk falls on the highest level, so raising `MAX_LEVEL` means changing this list too.
  EXPECT_EQ(Defs::PERK_LEVELS.back(), Defs::MAX_LEVEL);
}

}  // namespace
}  // namespace qv
