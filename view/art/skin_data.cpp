// The 36 skins, built by one naming rule from a compact table.
#include "view/art/skin_data.hpp"

#include "core/qmath.hpp"

namespace qv {

namespace {

// Expands a compact table of skins into full records, each with a JSON look that names its
// texture, models and attached gear. The first call to SKINS walks the table once, turns each row
// into a skin by joining fighter and skin ids into asset names, and groups the rows by fighter.
// The result stays unchanged for the rest of the program, and the lookups search it and hand out
// pointers into it. A new skin is therefore a new row, plus assets whose names follow the rule.
struct Compact {
  // Part of the asset names and the grouping key, so its spelling must match the ids tested in
  // head_height and build.
  const char* fighter;
  const char* skin;
  const char* en;
  const char* ar;
  // From 1 to 3 in the table; 0 is what the rarity lookup returns when there is no such skin, so a
  // row shouldn't use it.
  int rarity;
  const char* pieces;  // space separated, in gear order; "shoulders" gives two
  // Adds a model for the left hand, named with the suffix "left".
  bool left;
  bool drum_model;
  // Must be a JSON object, "{}" at the least, since build parses it for every row and copies its
  // keys over the look.
  const char* extra;   // further look keys, as JSON
};

// clang-format off
const Compact kTable[] = {
  {"sayyaf", "falcon", "Falcon Guard", "حارس الصقر", 1, "head shoulders", false, false, R"({"right":null,"tex_for":{}})"},
  {"sayyaf", "scorpion", "Scorpion Lord", "سيّد العقارب", 2, "head shoulders low", false, false, R"({"right":null,"tex_for":{},"hide":["Rogue_Cape"]})"},
  {"sayyaf", "star", "Star Knight", "فارس النجوم", 3, "head orbit shoulders back cape", false, false, R"({"right":null,"tex_for":{},"hide":["Rogue_Cape"]})"},
  {"faris", "lion", "Desert Lion", "أسد الصحراء", 1, "head shoulders", true, false, R"({"head":null,"keep":[]})"},
  {"faris", "obsidian", "Obsidian Warden", "حارس السبج", 2, "head shoulders back", true, false, R"({"head":null,"keep":[],"hide":["Knight_Helmet","Knight_Cape"]})"},
  {"faris", "sun", "Sun Champion", "فارس الشمس", 3, "head orbit shoulders back cape", true, false, R"({"head":null,"keep":[],"hide":["Knight_Helmet","Knight_Cape"]})"},
  {"rami", "ranger", "Oasis Ranger", "حارس الواحة", 1, "head shoulders back", false, false, R"({"keep":[]})"},
  {"rami", "viper", "Viper Shot", "رامي الأفعى", 2, "head shoulders low", false, false, R"({"keep":[],"hide":["Rogue_Cape"]})"},
  {"rami", "phoenix", "Phoenix Archer", "رامي العنقاء", 3, "head shoulders back low", false, false, R"({"keep":[],"hide":["Rogue_Cape"]})"},
  {"saqqar", "sky", "Sky Hunter", "صيّاد السماء", 1, "head shoulders back", false, false, R"({"head_color":"#F3EAD6","band_color":"#3F8CFF","falcon":null})"},
  {"saqqar", "owl", "Night Owl", "بومة الليل", 2, "head shoulders back", false, false, R"({"head":null,"falcon":null,"hide":["Barbarian_Hat","Barbarian_Cape"]})"},
  {"saqqar", "storm", "Storm Roc", "رُخّ العاصفة", 3, "head orbit shoulders back cape", false, false, R"({"head":null,"falcon":null,"hide":["Barbarian_Hat","Barbarian_Cape"]})"},
  {"bahhar", "pearl", "Pearl Diver", "غوّاص اللؤلؤ", 1, "head shoulders back", false, false, R"({"head":null,"keep":[]})"},
  {"bahhar", "shark", "Reef Shark", "قرش البحر", 2, "head shoulders back low", false, false, R"({"head":null,"keep":[]})"},
  {"bahhar", "kraken", "Captain of the Deep", "قبطان الأعماق", 3, "head orbit shoulders back cape", false, false, R"({"head":null,"keep":[]})"},
  {"tajir", "spice", "Spice Trader", "تاجر التوابل", 1, "head shoulders back", false, false, R"({"head_color":"#E8622A","band_color":"#F6C64E","keep":[]})"},
  {"tajir", "mogul", "Golden Mogul", "سلطان الذهب", 2, "head shoulders back cape", false, false, R"({"head":null,"keep":[]})"},
  {"tajir", "sky", "Sky Merchant", "تاجر السحاب", 3, "head orbit shoulders cape root", false, false, R"({"head_color":"#7A3FB8","band_color":"#F6C64E","keep":[],"float":0.34})"},
  {"hakeem", "herb", "Herbalist", "عشّاب الواحة", 1, "head shoulders back", false, false, R"({"head":null,"keep":[]})"},
  {"hakeem", "moon", "Moon Sage", "حكيم القمر", 2, "head orbit shoulders cape", false, false, R"({"head":null,"keep":[]})"},
  {"hakeem", "life", "Keeper of the Tree", "حارس الشجرة", 3, "head orbit shoulders back cape", false, false, R"({"head":null,"keep":[]})"},
  {"kashshaf", "dune", "Dune Runner", "عدّاء الكثبان", 1, "head shoulders back", true, false, R"({"head_color":"#F0D8A0","band_color":"#E8622A","keep":[]})"},
  {"kashshaf", "jackal", "Jackal", "ابن آوى", 2, "head shoulders low", true, false, R"({"head":null,"keep":[],"hide":["Rogue_Cape"]})"},
  {"kashshaf", "storm", "Sandstorm", "ابن العاصفة", 3, "head orbit shoulders back root", true, false, R"({"head":null,"keep":[],"hide":["Rogue_Cape"]})"},
  {"rammah", "palm", "Palm Guard", "حارس النخيل", 1, "head shoulders", false, false, R"({"head":null,"weapon":null,"hide":["Knight_Helmet"]})"},
  {"rammah", "scarab", "Scarab Lancer", "رمّاح الجُعل", 2, "head shoulders back", false, false, R"({"head":null,"weapon":null,"hide":["Knight_Helmet","Knight_Cape"]})"},
  {"rammah", "dragon", "Dragon Lancer", "فارس التنّين", 3, "head shoulders back low", false, false, R"({"head":null,"weapon":null,"hide":["Knight_Helmet","Knight_Cape"]})"},
  {"tabbal", "festival", "Festival Drummer", "طبّال الحفل", 1, "head shoulders back", false, true, R"({"head_color":"#E84A7A","band_color":"#F6C64E","weapon":null,"drum":null})"},
  {"tabbal", "bull", "War Bull", "ثور الحرب", 2, "head shoulders", false, true, R"({"head":null,"weapon":null,"drum":null})"},
  {"tabbal", "thunder", "Thunder Drummer", "طبّال الرعد", 3, "head orbit shoulders cape", false, true, R"({"head":null,"weapon":null,"drum":null})"},
  {"haddad", "bronze", "Bronze Master", "معلّم البرونز", 1, "head shoulders back", false, false, R"({"head":null,"weapon":null})"},
  {"haddad", "golem", "Iron Golem", "عملاق الحديد", 2, "head shoulders back", false, false, R"({"head":null,"weapon":null})"},
  {"haddad", "meteor", "Meteor Smith", "حدّاد النيازك", 3, "head orbit shoulders back cape", false, false, R"({"head":null,"weapon":null})"},
  {"naffat", "alchemist", "Alchemist", "الكيميائي", 1, "head shoulders back", false, false, R"({"head":null,"weapon":null})"},
  {"naffat", "frost", "Frost Thrower", "نافث الصقيع", 2, "head shoulders back cape", false, false, R"({"head":null,"weapon":null})"},
  {"naffat", "dragon", "Dragon's Breath", "نَفَس التنّين", 3, "head orbit shoulders back cape", false, false, R"({"head":null,"weapon":null})"},
};
// clang-format on

struct Place {
  const char* piece;
  const char* bone;
  double x, y, z;
};

// Splits on spaces only. The loop also visits the closing zero, so the last word is stored without
// a space after it, and the test for an empty word lets repeated spaces pass. "head low" gives two
// words and "" gives none.
std::vector<std::string> words(const char* s) {
  std::vector<std::string> out;
  std::string w;
  for (const char* p = s;; ++p) {
    if (*p == ' ' || *p == 0) {
      if (!w.empty()) out.push_back(w);
      w.clear();
      if (!*p) break;
    } else {
      w += *p;
    }
  }
  return out;
}

// One gear entry as an array whose order is fixed: bone, model, offset, rotation, then 1.0. The
// yaw is in radians and is the middle of the three rotation values. A cape, for example, gives
// ["chest", "skin_faris_sun_cape", [0, 1.3, -0.3], [0, 0, 0], 1].
Json place(const std::string& bone, const std::string& model, double x, double y, double z, double yaw) {
  return Json::array({bone, model, Json::array({x, y, z}), Json::array({0.0, yaw, 0.0}), 1.0});
}

// Fills the look in two passes: first the keys that follow from the naming rule, then the row's
// own extra keys, which win where both set the same one.
SkinData::Skin build(const Compact& c) {
  SkinData::Skin s;
  s.id = c.skin;
  s.ar = c.ar;
  s.en = c.en;
  s.rarity = c.rarity;
  // The common start of the model names. For "sayyaf" and "falcon" it is "skin_sayyaf_falcon_", so
  // the hand model is "skin_sayyaf_falcon_hand" and the texture "tex_sayyaf_falcon".
  const std::string F = c.fighter, S = c.skin, stem = "skin_" + F + "_" + S + "_";
  Json look = Json::object();
  look["tex"] = "tex_" + F + "_" + S;
  // This fighter's skins name a bird model in place of the hand model, so code that reads a look
  // can't count on "hand" being there.
  if (F == "saqqar")
    look["bird"] = stem + "bird";
  else
    look["hand"] = Json::array({stem + "hand", 1.0});
  if (c.left) look["left"] = Json::array({stem + "left", 1.0});
  if (c.drum_model) look["drum_model"] = stem + "drum";
  // Head pieces and orbits hang at this height, which depends on the fighter and not on the skin.
  double h = SkinData::head_height(F);
  Json gear = Json::array();
  // Remembers that an orbit piece was added, so that its model can be named in "spin" after the
  // loop.
  bool orbit = false;
  // Gear keeps the order of the words in the row. A word that matches none of the names adds
  // nothing and raises no error, so check the spelling of a new row.
  for (const auto& p : words(c.pieces)) {
    if (p == "head") gear.push_back(place("head", stem + "head", 0, h, 0, 0));
    else if (p == "orbit") { gear.push_back(place("head", stem + "orbit", 0, h, 0, 0)); orbit = true; }
    else if (p == "shoulders") {
      // One model serves both shoulders: it is placed at x = 0.46 and again at -0.46, turned by
      // half a circle so that its outer side faces outwards there too.
      gear.push_back(place("chest", stem + "shoulders", 0.46, 1.28, 0, 0));
      gear.push_back(place("chest", stem + "shoulders", -0.46, 1.28, 0, m::PI));
    } else if (p == "back") gear.push_back(place("chest", stem + "back", 0, 1.2, -0.28, 0));
    else if (p == "cape") gear.push_back(place("chest", stem + "cape", 0, 1.3, -0.3, 0));
    else if (p == "low") gear.push_back(place("chest", stem + "low", 0, 0.75, -0.25, 0));
    else if (p == "root") gear.push_back(place("root", stem + "root", 0, 0, 0, 0));
  }
  look["gear"] = gear;
  // The key is set for every skin, with an empty list when nothing spins.
  look["spin"] = orbit ? Json::array({stem + "orbit"}) : Json::array();
  Json extra = json_parse(c.extra);
  // Whole values are replaced and nested ones aren't merged, so an extra "gear" would drop the
  // list built above. A null is stored as a null entry, which differs from a missing key:
  // "head":null leaves a "head" key in the look.
  for (auto it = extra.begin(); it != extra.end(); ++it) look[it.key()] = it.value();
  s.look = std::move(look);
  return s;
}

}  // namespace

// Fighters not named here, and unknown ids, get 1.7. A new fighter with a taller or shorter model
// needs its own line, or its head pieces will sit too low or too high.
double SkinData::head_height(std::string_view f) {
  if (f == "sayyaf" || f == "rami") return 1.72;
  if (f == "faris" || f == "rammah") return 1.8;
  if (f == "saqqar" || f == "bahhar" || f == "haddad") return 1.68;
  return 1.7;
}

const std::vector<SkinData::Fighter>& SkinData::SKINS() {
  // Built on the first call; the language makes this initialisation run once even if several
  // threads arrive together. Later calls return the same vector, so references and pointers into
  // it stay valid while the program runs.
  static const std::vector<Fighter> t = [] {
    std::vector<Fighter> out;
    for (const Compact& c : kTable) {
      // A new group starts when the fighter differs from the previous row's, so a fighter's rows
      // must stay together in the table; split rows would give two groups with the same id. The
      // empty test comes first because back() on an empty vector is undefined.
      if (out.empty() || out.back().id != c.fighter) out.push_back({c.fighter, {}});
      out.back().skins.push_back(build(c));
    }
    return out;
  }();
  return t;
}

// Both ids are needed, because skin ids repeat between fighters: "storm" exists for saqqar and for
// kashshaf, and "dragon" for rammah and for naffat. The pointer belongs to the shared table and
// must not be deleted; it is null when the pair doesn't exist.
const SkinData::Skin* SkinData::find(std::string_view fighter, std::string_view skin) {
  for (const auto& f : SKINS()) {
    if (f.id != fighter) continue;
    for (const auto& s : f.skins)
      if (s.id == skin) return &s;
  }
  return nullptr;
}

// Unknown pairs give 0, below the lowest real rarity, so a caller can tell them apart without a
// separate test.
int SkinData::rarity(std::string_view fighter, std::string_view skin) {
  const Skin* s = find(fighter, skin);
  return s ? s->rarity : 0;
}

}  // namespace qv
