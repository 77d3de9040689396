// The 55 character textures of assets/chars/: the twelve fighters, the
// swordsman's cape, the monsters and bosses, and one per skin. Costume
// colours echo each fighter's head-piece colours.
#include <cstring>

#include "tools/artgen/artgen.hpp"
#include "tools/artgen/skin_themes.hpp"

namespace artgen {

using namespace qv;
using namespace zone;

namespace {

// One fighter's costume as text. The ten colours in the middle share a type and are filled by
// position, so a swapped pair in the table compiles and only shows in the picture.
struct FighterColors {
  const char* id;
  const char* skin;
  const char* hair;
  const char* shirt;
  const char* trim;
  const char* sleeve;
  const char* trouser;
  const char* boot;
  const char* cape;
  const char* hood;
  const char* plate;
  Paint::Face face;
  // Set for bahhar and tabbal only, and switched off again for their skins.
  bool stripes;
};

// clang-format off
const FighterColors kFighters[] = {
  {"sayyaf",   "#C98B5E", "#1E1410", "#3B2F66", "#F2C14E", "#2C2350", "#2A2238", "#3A2418", "#8A2F2A", "#2C2350", "#9AA3B0", Paint::Face::Mask, false},
  {"faris",    "#D9A27A", "#4A2A14", "#2F6FD0", "#F2C14E", "#C9D0D8", "#3A3F58", "#5A3A22", "#2F4FA8", "#2F6FD0", "#C9D0D8", Paint::Face::Plain, false},
  {"rami",     "#C98B5E", "#3A2414", "#3E7D3A", "#D9B46A", "#2F5E2C", "#5E4A2E", "#4A3020", "#2F5E2C", "#2F5E2C", "#8A6A44", Paint::Face::Plain, false},
  {"saqqar",   "#B87A50", "#2A1A12", "#F3EAD6", "#8A2F2A", "#E6D9BC", "#7A5A3A", "#5A3A22", "#8A2F2A", "#F3EAD6", "#8A6A44", Paint::Face::Beard, false},
  {"bahhar",   "#A86A44", "#1E1410", "#F3EAD6", "#C23B32", "#F3EAD6", "#1F4A7A", "#3A2418", "#C23B32", "#C23B32", "#6A8A9A", Paint::Face::Beard, true},
  {"tajir",    "#D9A27A", "#2A1A12", "#7A3FB8", "#F2C14E", "#5E2F94", "#3A2A4A", "#6A3A1E", "#7A3FB8", "#7A3FB8", "#F2C14E", Paint::Face::Beard, false},
  {"hakeem",   "#C98B5E", "#D8D4CC", "#FBF7EA", "#2E9C6E", "#EDE7D6", "#2E9C6E", "#6A4A2A", "#2E9C6E", "#FBF7EA", "#2E9C6E", Paint::Face::Beard, false},
  {"kashshaf", "#C98B5E", "#2A1A12", "#D9552B", "#F7D070", "#B8441F", "#7A5A3A", "#4A3020", "#D9552B", "#D9552B", "#8A6A44", Paint::Face::Veil, false},
  {"rammah",   "#B87A50", "#1E1410", "#2F4FA8", "#E9EEF5", "#E9EEF5", "#2A3050", "#3A2418", "#2F4FA8", "#2F4FA8", "#C9D0D8", Paint::Face::Plain, false},
  {"tabbal",   "#A86A44", "#1E1410", "#1E9C96", "#F7D070", "#F7D070", "#1A5A58", "#5A3A22", "#1E9C96", "#1E9C96", "#C8743A", Paint::Face::Plain, true},
  {"haddad",   "#A86A44", "#1E1410", "#3A3F4A", "#FF8A2A", "#5A3A22", "#2A2D34", "#1E1E22", "#3A3F4A", "#3A3F4A", "#6A6E78", Paint::Face::Beard, false},
  {"naffat",   "#C98B5E", "#1E1410", "#2A2224", "#FF7A2A", "#3A2E30", "#2A2224", "#1E1618", "#FF7A2A", "#2A2224", "#4A3A3A", Paint::Face::Veil, false},
};
// clang-format on

Paint from(const FighterColors& f) {
  // Spreads the ten table colours over the zones of the texture. Some zones reuse a colour, some
  // are a darker or lighter shade of one, and materials such as steel, wood and bone are the same
  // for all fighters.
  Paint p;
  p.colors[SKIN] = hex(f.skin);
  p.colors[SKIN_DARK] = hex(f.skin).darkened(0.12f);
  p.colors[HAIR] = hex(f.hair);
  p.colors[SHIRT] = hex(f.shirt);
  p.colors[SHIRT_TRIM] = hex(f.trim);
  p.colors[SLEEVE] = hex(f.sleeve);
  p.colors[TROUSER] = hex(f.trouser);
  p.colors[BOOT] = hex(f.boot);
  // Derived from the boots here, once. Recolouring BOOT later, as the skins do, leaves the belt as
  // it was.
  p.colors[BELT] = hex(f.boot).lightened(0.1f);
  p.colors[GOLD] = hex("#F2C14E");
  p.colors[CAPE] = hex(f.cape);
  p.colors[CAPE_IN] = hex(f.cape).darkened(0.35f);
  p.colors[HOOD] = hex(f.hood);
  p.colors[HAT_BAND] = hex(f.trim);
  p.colors[STEEL] = hex("#D6DCE4");
  p.colors[STEEL_DARK] = hex("#6A707C");
  p.colors[WOOD] = hex("#7A4E2A");
  p.colors[LEATHER] = hex("#5A3A22");
  // Same colour as the skin, so the hands look bare.
  p.colors[GLOVE] = hex(f.skin);
  p.colors[PLATE] = hex(f.plate);
  p.colors[PLATE_TRIM] = hex(f.shirt);
  p.colors[SKIRT] = hex(f.shirt);
  p.colors[GEM] = hex(f.trim);
  p.colors[BONE] = hex("#E8E0CC");
  p.colors[BONE_DARK] = hex("#B8AE96");
  p.colors[RAG] = hex(f.sleeve);
  p.colors[SOLE] = hex("#2A1E16");
  p.colors[WHITE] = hex("#FFFFFF");
  p.face = f.face;
  p.stripes = f.stripes;
  return p;
}

const FighterColors* fighter(const std::string& id) {
  // Comparing a std::string with a const char* compares the text, not the pointers. The result
  // points into the constant table, so it stays valid.
  for (const auto& f : kFighters)
    if (id == f.id) return &f;
  return nullptr;
}

}  // namespace

Paint fighter_paint(const std::string& id) {
  const FighterColors* f = fighter(id);
  // An unknown id falls back to the first row, sayyaf, so callers always get a complete paint.
  return from(f ? *f : kFighters[0]);
}

Paint monster_paint(const std::string& tex) {
  struct M {
    const char* tex;
    const char* bone;
    const char* rag;
    const char* metal;
    const char* trim;
  };
  static const M kMonsters[] = {
      {"tex_ghoul", "#D8DCC4", "#4A6A4A", "#5A6A5A", "#7CFFC0"},  {"tex_runner", "#E8DEC0", "#8A6A2A", "#6A5A3A", "#FFE45C"},
      {"tex_brute", "#E0D6BC", "#6A3A2A", "#6A6E78", "#FFD15C"},  {"tex_warlock", "#D6D0E0", "#4A2A6A", "#5A4A6A", "#F06CFF"},
      {"tex_giant", "#D8CCB0", "#5A3A22", "#5A5E66", "#FF7A3C"},  {"tex_boss", "#E8DCC4", "#6A1A1A", "#3A3A42", "#FFC531"},
  };
  // Unknown names keep the first row, tex_ghoul.
  const M* m = &kMonsters[0];
  for (const auto& x : kMonsters)
    if (tex == x.tex) m = &x;
  Paint p;
  Color bone = hex(m->bone);
  // Every zone starts as bone, so this has to come before the assignments below. Zones they don't
  // mention, such as SHIRT, TROUSER and BOOT, stay bone coloured and read as bare skeleton.
  for (int z = 0; z < COUNT; ++z) p.colors[z] = bone;
  p.colors[BONE] = bone;
  p.colors[BONE_DARK] = bone.darkened(0.22f);
  p.colors[SKIN] = bone;
  p.colors[HAIR] = bone.darkened(0.1f);
  p.colors[RAG] = hex(m->rag);
  p.colors[CAPE] = hex(m->rag).darkened(0.15f);
  p.colors[CAPE_IN] = hex(m->rag).darkened(0.4f);
  p.colors[HOOD] = hex(m->rag);
  p.colors[HAT_BAND] = hex(m->trim);
  p.colors[SHIRT_TRIM] = hex(m->trim);
  p.colors[SLEEVE] = hex(m->rag);
  p.colors[SKIRT] = hex(m->rag);
  // The table holds the dark metal tone; the bright one is derived from it.
  p.colors[STEEL] = hex(m->metal).lightened(0.3f);
  p.colors[STEEL_DARK] = hex(m->metal);
  p.colors[PLATE] = hex(m->metal);
  p.colors[PLATE_TRIM] = hex(m->trim);
  // The boss keeps a full gold, while the others get a dimmed version of their trim colour.
  p.colors[GOLD] = tex == "tex_boss" ? hex("#FFC531") : hex(m->trim).darkened(0.2f);
  p.face = Paint::Face::Skull;
  return p;
}

namespace {

Register reg("textures", [](Emit& out) {
  // Paints, encodes and queues one picture; the name is given without folder or extension.
  auto png = [&](const std::string& name, const Paint& p) { out.push_back({"chars/" + name + ".png", encode_png(paint_texture(p))}); };
  // The plain fighters make 12 pictures. With one cape variant, 6 monsters and 36 skins the total
  // is 55.
  for (const auto& f : kFighters) png(std::string("tex_") + f.id, from(f));
  {
    // A full copy of the sayyaf paint in which only the two cape zones change, so the rest matches
    // tex_sayyaf.
    Paint cape = from(*fighter("sayyaf"));
    cape.colors[CAPE] = hex("#B0302A");
    cape.colors[CAPE_IN] = hex("#5A1A18");
    png("tex_sayyaf_cape", cape);
  }
  // These names repeat the keys of kMonsters. A monster added there needs an entry here as well to
  // get its picture.
  for (const char* m : {"tex_ghoul", "tex_runner", "tex_brute", "tex_warlock", "tex_giant", "tex_boss"}) png(m, monster_paint(m));
  // Skins: the fighter's own paint in the skin's colours.
  for (const SkinTheme& t : skin_themes()) {
    // The pointer is used without a test, so each fighter named in the theme table must have a row
    // in kFighters. Zones not set below, among them SKIN, HAIR and GLOVE, and the face style keep
    // the fighter's own look.
    Paint p = from(*fighter(t.fighter));
    p.colors[SHIRT] = t.main;
    p.colors[SKIRT] = t.main;
    p.colors[SLEEVE] = t.main.darkened(0.15f);
    p.colors[SHIRT_TRIM] = t.accent;
    p.colors[HAT_BAND] = t.accent;
    p.colors[CAPE] = t.main.darkened(0.1f);
    p.colors[CAPE_IN] = t.main.darkened(0.45f);
    p.colors[HOOD] = t.main;
    p.colors[TROUSER] = t.dark;
    p.colors[BOOT] = t.dark.darkened(0.25f);
    p.colors[PLATE] = t.metal;
    p.colors[PLATE_TRIM] = t.accent;
    p.colors[GEM] = t.glow;
    p.colors[GOLD] = t.accent.lightened(0.15f);
    p.stripes = false;
    // Fighter and skin together make the name, as in tex_sayyaf_falcon, since some skin names
    // occur under two fighters.
    png("tex_" + t.fighter + "_" + t.skin, p);
  }
});

}  // namespace

}  // namespace artgen
