// The look table of the twelve fighters and the monsters, and skins laid over it.
#include "core/qmath.hpp"
#include "view/art/art.hpp"
#include "view/art/skin_data.hpp"

namespace qv {

namespace {

// Keeps one fixed table of looks, a JSON object per fighter or monster id, and answers lookups in
// it. make_looks() fills the table on the first call to LOOKS(), with boss_gear() supplying the
// worn pieces of three bosses. look_of() finds the row and, if a skin applies, lays the skin's
// keys over a copy. Rows are shared pointers to const JSON, so a lookup without a skin returns the
// table's own object and copies nothing.
LookPtr row(Json j) { return std::make_shared<const Json>(std::move(j)); }

Json v3(double x, double y, double z) { return Json::array({x, y, z}); }

// Each entry is an array in a fixed order: attachment name, piece name, two triples and a factor.
// Crown and cape are in every set. ("guard", true, 0.6, false) gives four entries: crown, two
// pauldrons and cape. ("witch", false, 0, true) gives three: crown, collar and cape; its 0 is
// never read because the pauldrons are off.
Json boss_gear(const char* kind, bool pauldrons, double pauldron_scale, bool collar) {
  Json g = Json::array();
  g.push_back(Json::array({"head", std::string(kind) + "_crown", v3(0, 2.2, 0.02), v3(0, 0, 0), 0.97}));
  if (pauldrons) {
    g.push_back(Json::array({"chest", std::string(kind) + "_pauldron", v3(0.62, 1.36, 0), v3(0, 0, 0), pauldron_scale}));
    // The other shoulder uses the same piece at negative x, with PI in the second triple to turn
    // it half round.
    g.push_back(Json::array({"chest", std::string(kind) + "_pauldron", v3(-0.62, 1.36, 0), v3(0, m::PI, 0), pauldron_scale}));
  }
  if (collar) g.push_back(Json::array({"chest", std::string(kind) + "_collar", v3(0, 1.4, -0.22), v3(0, 0, 0), 0.9}));
  g.push_back(Json::array({"chest", std::string(kind) + "_cape", v3(0, 1.42, -0.3), v3(0, 0, 0), 0.56}));
  return g;
}

// Rows carry only the keys they need, so a reader must expect missing ones: "idle", for instance,
// is set on just three fighters. "attack" is present in every row.
std::vector<Art::LookRow> make_looks() {
  using J = Json;
  std::vector<Art::LookRow> t;
  // Brace lists turn into JSON here. A list becomes an object only if each element is itself a
  // pair that starts with a string. So {"1H_Sword", "Round_Shield"} stays an array of two names,
  // while the doubled braces after "tex_for" make an object.
  auto add = [&](const char* id, J j) { t.push_back({id, row(std::move(j))}); };
  // Fighters.
  add("sayyaf", {{"model", "Rogue_Hooded"}, {"tex", "tex_sayyaf"}, {"tex_for", {{"Rogue_Cape", "tex_sayyaf_cape"}}},
                 {"right", "Skeleton_Blade.gltf"},
                 {"attack", {"1H_Melee_Attack_Slice_Diagonal", "1H_Melee_Attack_Chop", "1H_Melee_Attack_Slice_Horizontal"}}});
  add("faris", {{"model", "Knight"}, {"tex", "tex_faris"}, {"keep", {"1H_Sword", "Round_Shield"}}, {"hide", {"Knight_Helmet"}},
                {"head", "helmet"}, {"head_color", "#C9D0D8"}, {"band_color", "#F2C14E"},
                {"attack", {"1H_Melee_Attack_Chop", "1H_Melee_Attack_Stab"}}});
  // One of the rows with its own "idle"; rammah and haddad are the others.
  add("rami", {{"model", "Rogue_Hooded"}, {"tex", "tex_rami"}, {"keep", {"2H_Crossbow"}},
               {"attack", {"2H_Ranged_Shoot"}}, {"idle", "2H_Ranged_Aiming"}});
  add("saqqar", {{"model", "Barbarian"}, {"tex", "tex_saqqar"}, {"hide", {"Barbarian_Hat"}}, {"head", "turban"},
                 {"head_color", "#F3EAD6"}, {"band_color", "#8A2F2A"}, {"falcon", true}, {"attack", {"Throw"}}});
  add("bahhar", {{"model", "Barbarian"}, {"tex", "tex_bahhar"}, {"keep", {"1H_Axe"}}, {"hide", {"Barbarian_Hat", "Barbarian_Cape"}},
                 {"head", "turban"}, {"head_color", "#C23B32"}, {"band_color", "#F3EAD6"},
                 {"attack", {"1H_Melee_Attack_Chop", "1H_Melee_Attack_Slice_Diagonal"}}});
  add("tajir", {{"model", "Mage"}, {"tex", "tex_tajir"}, {"keep", {"1H_Wand"}}, {"hide", {"Mage_Hat"}}, {"head", "turban"},
                {"head_color", "#7A3FB8"}, {"band_color", "#F2C14E"}, {"attack", {"1H_Melee_Attack_Chop", "1H_Melee_Attack_Stab"}}});
  add("hakeem", {{"model", "Mage"}, {"tex", "tex_hakeem"}, {"keep", {"2H_Staff"}}, {"hide", {"Mage_Hat"}}, {"head", "turban"},
                 {"head_color", "#FBF7EA"}, {"band_color", "#2E9C6E"}, {"attack", {"Spellcast_Shoot"}}});
  add("kashshaf", {{"model", "Rogue"}, {"tex", "tex_kashshaf"}, {"keep", {"Knife", "Knife_Offhand"}}, {"head", "turban"},
                   {"head_color", "#D9552B"}, {"band_color", "#F7D070"},
                   {"attack", {"Dualwield_Melee_Attack_Slice", "Dualwield_Melee_Attack_Stab"}}});
  // Has "weapon" where others list a part under "keep" or a file under "right".
  add("rammah", {{"model", "Knight"}, {"tex", "tex_rammah"}, {"hide", {"Knight_Helmet"}}, {"head", "turban"},
                 {"head_color", "#2F4FA8"}, {"band_color", "#E9EEF5"}, {"weapon", "spear"},
                 {"attack", {"2H_Melee_Attack_Stab"}}, {"idle", "2H_Melee_Idle"}});
  add("tabbal", {{"model", "Rogue"}, {"tex", "tex_tabbal"}, {"hide", {"Rogue_Cape"}}, {"head", "turban"},
                 {"head_color", "#1E9C96"}, {"band_color", "#F7D070"}, {"weapon", "stick"}, {"drum", true},
                 {"attack", {"1H_Melee_Attack_Chop", "1H_Melee_Attack_Slice_Diagonal"}}});
  add("haddad", {{"model", "Barbarian"}, {"tex", "tex_haddad"}, {"hide", {"Barbarian_Hat", "Barbarian_Cape"}}, {"head", "turban"},
                 {"head_color", "#3A3F4A"}, {"band_color", "#FF8A2A"}, {"weapon", "hammer"},
                 {"attack", {"2H_Melee_Attack_Chop", "2H_Melee_Attack_Slice"}}, {"idle", "2H_Melee_Idle"}});
  add("naffat", {{"model", "Mage"}, {"tex", "tex_naffat"}, {"hide", {"Mage_Hat"}}, {"head", "turban"},
                 {"head_color", "#2A2224"}, {"band_color", "#FF7A2A"}, {"weapon", "pot"}, {"attack", {"Throw"}}});
  // Monsters.
  add("ghoul", {{"model", "Skeleton_Minion"}, {"tex", "tex_ghoul"}, {"glow", "#7CFFC0"}, {"scale", 0.9}, {"run", "Running_C"},
                {"attack", {"Unarmed_Melee_Attack_Punch_A", "Unarmed_Melee_Attack_Punch_B"}}});
  // Every monster row has "glow" and "scale"; no fighter row has either. "attack" is written as an
  // explicit empty array, so the key exists but holds no names, and code that picks from it must
  // allow for zero entries.
  add("runner", {{"model", "Skeleton_Minion"}, {"tex", "tex_runner"}, {"glow", "#FFE45C"}, {"scale", 1.05}, {"sack", true},
                 {"run", "Running_C"}, {"attack", J::array()}});
  add("brute", {{"model", "Skeleton_Warrior"}, {"tex", "tex_brute"}, {"glow", "#FFD15C"}, {"scale", 1.15},
                {"right", "Skeleton_Axe.gltf"}, {"attack", {"1H_Melee_Attack_Chop", "1H_Melee_Attack_Slice_Diagonal"}}});
  add("warlock", {{"model", "Skeleton_Mage"}, {"tex", "tex_warlock"}, {"glow", "#F06CFF"}, {"scale", 1.1},
                  {"right", "Skeleton_Staff.gltf"}, {"attack", {"Spellcast_Shoot"}}});
  add("giant", {{"model", "Skeleton_Warrior"}, {"tex", "tex_giant"}, {"glow", "#FF7A3C"}, {"scale", 1.55},
                {"right", "Skeleton_Axe.gltf"}, {"attack", {"2H_Melee_Attack_Chop", "1H_Melee_Attack_Slice_Diagonal"}}});
  // This boss is described like the common monsters, with a file under "right"; the boss_ rows
  // below use "hand" and "gear" instead.
  add("boss", {{"model", "Skeleton_Warrior"}, {"tex", "tex_boss"}, {"glow", "#FF4A2A"}, {"scale", 2.1},
               {"right", "Skeleton_Blade.gltf"}, {"attack", {"2H_Melee_Attack_Spin", "1H_Melee_Attack_Jump_Chop"}}});
  // Textures are shared between rows: tex_ghoul serves ghoul and slinger, and tex_boss serves
  // boss, bomber and boss_fire. Changing one image therefore changes several monsters.
  add("slinger", {{"model", "Skeleton_Mage"}, {"tex", "tex_ghoul"}, {"glow", "#9CFF5C"}, {"scale", 0.85}, {"attack", {"Throw"}}});
  add("bomber", {{"model", "Skeleton_Minion"}, {"tex", "tex_boss"}, {"glow", "#FF5A2A"}, {"scale", 0.82}, {"run", "Running_C"},
                 {"attack", J::array()}});
  add("charger", {{"model", "Skeleton_Warrior"}, {"tex", "tex_runner"}, {"glow", "#5CC8FF"}, {"scale", 1.3}, {"run", "Running_B"},
                  {"attack", {"1H_Melee_Attack_Stab", "1H_Melee_Attack_Chop"}}});
  add("splitter", {{"model", "Skeleton_Minion"}, {"tex", "tex_warlock"}, {"glow", "#C77DFF"}, {"scale", 1.5}, {"run", "Running_C"},
                   {"attack", {"Unarmed_Melee_Attack_Punch_A", "Unarmed_Melee_Attack_Kick"}}});
  // The model's helmet and cloak are hidden while the gear list brings a crown and a cape. "hand"
  // has three elements here.
  add("boss_sand", {{"model", "Skeleton_Warrior"}, {"tex", "tex_giant"}, {"glow", "#3DDFC0"}, {"scale", 2.2},
                    {"hand", {"guard_axe", 0.74, m::PI / 2}}, {"gear", boss_gear("guard", true, 0.6, false)},
                    {"hide", {"Skeleton_Warrior_Helmet", "Skeleton_Warrior_Cloak"}},
                    {"attack", {"2H_Melee_Attack_Chop", "2H_Melee_Attack_Spin"}}});
  // "hand" has only two elements in this row and the next, so the third must be treated as
  // optional.
  add("boss_horde", {{"model", "Skeleton_Mage"}, {"tex", "tex_warlock"}, {"glow", "#6FB8FF"}, {"scale", 2.2},
                     {"hand", {"witch_staff", 0.9}}, {"gear", boss_gear("witch", false, 0, true)}, {"hide", {"Skeleton_Mage_Hat"}},
                     {"attack", {"Spellcast_Shoot", "Spellcast_Long"}}});
  add("boss_fire", {{"model", "Skeleton_Warrior"}, {"tex", "tex_boss"}, {"glow", "#FF7A1E"}, {"scale", 2.5},
                    {"hand", {"king_blade", 0.78}}, {"gear", boss_gear("king", true, 0.55, false)},
                    {"hide", {"Skeleton_Warrior_Helmet", "Skeleton_Warrior_Cloak"}},
                    {"attack", {"2H_Melee_Attack_Spin", "1H_Melee_Attack_Jump_Chop"}}});
  return t;
}

}  // namespace

// Built once on first use; the reference stays good until the program ends. Rows keep the order in
// which they were added.
const std::vector<Art::LookRow>& Art::LOOKS() {
  static const std::vector<LookRow> t = make_looks();
  return t;
}

// Gives null for an id that is not in the table, so callers must check. An unknown skin is no
// error: the plain look comes back.
LookPtr Art::look_of(std::string_view def_id, std::string_view skin) {
  LookPtr base;
  // The scan does not stop at a match, so if an id were added twice the later row would win.
  for (const auto& r : LOOKS())
    if (r.id == def_id) base = r.look;
  if (!base) return nullptr;
  const SkinData::Skin* s = skin.empty() ? nullptr : SkinData::find(def_id, skin);
  if (!s) return base;
  // The copy matters: base is the table's own row, and every other lookup of this id shares it. A
  // skinned look is built anew on each call, so its pointer cannot serve as an identity.
  auto out = std::make_shared<Json>(*base);
  for (auto it = s->look.begin(); it != s->look.end(); ++it) {
    // Null in a skin means "remove this key", any other value replaces it, and keys the skin does
    // not name stay. A skin of {"tex": "t2", "head": null} over faris swaps the texture, drops
    // "head" and keeps the attacks. Replacement is whole: a skin's "attack" list takes the place
    // of the old one and is not added to it.
    if (it.value().is_null())
      out->erase(it.key());
    else
      (*out)[it.key()] = it.value();
  }
  return out;
}

}  // namespace qv
