/*
 * Turns a compact table of text rows into the SkinTheme list that the piece and texture makers
 * read. skin_themes() builds that list on its first call, parsing the colour strings on the way,
 * and hands out the same list afterwards. skin_theme() searches it for one fighter and skin pair
 * and returns a pointer into it. Rows fill their fields by position, so the column order of the
 * table, the members of Row, the fields of SkinTheme and the push_back below have to change
 * together.
 */
#include "tools/artgen/skin_themes.hpp"

namespace artgen {

namespace {

// One table line in raw form. Its text members point at string literals, so the table is ready
// before any code runs and can be read even during static initialisation.
struct Row {
  // Both parts are needed to pick a row: sky, storm and dragon each occur under two fighters.
  const char *f, *s;
  // Runs from 1 to 3, with one row of each value per fighter. The piece makers compare it with 2
  // and 3 to switch on gems and glowing parts.
  int r;
  // Written as "#RRGGBB" and turned into Color values once, when the list is built.
  const char *main, *accent, *dark, *metal, *glow;
  // Shape words are compared by exact spelling in the piece makers. A word without a branch there
  // lands in the final else of its maker, or adds nothing where there is none, so a typo changes
  // the model without an error.
  const char *head, *head_opt, *shoulder, *back, *low, *orbit, *hand, *left, *bird, *root;
};

// clang-format off
const Row kRows[] = {
  {"sayyaf","falcon",1,"#8A5A34","#F3EAD6","#3A2418","#C9D0D8","#F2C14E","helm","plume","feather","","","","scimitar","","",""},
  {"sayyaf","scorpion",2,"#1E1A16","#E0A030","#0E0C0A","#5A4A2A","#FFB020","helm","horns","spikes","","scorpion","","scimitar","","",""},
  {"sayyaf","star",3,"#1E2A6A","#FFE070","#10163A","#D6DCF4","#9FD8FF","crown","rays","crystal","wings","","stars","scimitar","","",""},
  {"faris","lion",1,"#C88A2A","#7A3A14","#5A3A1A","#E0C070","#F2C14E","mane","ears","fur","","","","sword","shield","",""},
  {"faris","obsidian",2,"#26222E","#8A5AE0","#121016","#4A4456","#B47CFF","helm","fin","crystal","crystal","","","sword","shield","",""},
  {"faris","sun",3,"#F0C040","#E8622A","#8A4A1A","#FFE8A0","#FFD15C","crown","rays","plate","wings","","rays","sword","shield","",""},
  {"rami","ranger",1,"#3E7D3A","#D9B46A","#24401F","#8A6A44","#C8F07A","hood","","leaf","quiver","","","bow","","",""},
  {"rami","viper",2,"#2E6A3A","#D8E060","#16301A","#4A5A3A","#B8FF5C","hood","fin","scale","","viper","","bow","","",""},
  {"rami","phoenix",3,"#D8401E","#FFC531","#6A1A0E","#F09040","#FF8A2A","crown","plume","feather","quiver","phoenix","","bow","","",""},
  {"saqqar","sky",1,"#3F8CFF","#F3EAD6","#1E3A7A","#A0C0E8","#9FD8FF","fez","plume","feather","wings","","","","","falcon",""},
  {"saqqar","owl",2,"#5A4A6A","#E8D8A0","#2A2236","#8A7AA0","#FFE45C","hood","ears","feather","wings","","","","","owl",""},
  {"saqqar","storm",3,"#3A4A6A","#9FD8FF","#1A2236","#C0D0E8","#7CE0FF","helm","plume","feather","wings","","bolts","","","roc",""},
  {"bahhar","pearl",1,"#2E9CC0","#F6F0E0","#1A4A6A","#C0E0F0","#E8F8FF","hat","","shell","shell","","","harpoon","","",""},
  {"bahhar","shark",2,"#5A7A90","#E8EEF4","#2A3A4A","#9AB0C0","#7CE0FF","helm","fin","scale","fin","shark","","harpoon","","",""},
  {"bahhar","kraken",3,"#4A2A6A","#3DDFC0","#1E1030","#7A5A9A","#3DDFC0","hat","tricorn","shell","tentacle","","bubbles","harpoon","","",""},
  {"tajir","spice",1,"#E8622A","#F6C64E","#7A2A14","#D8A040","#F6C64E","fez","","plate","scroll","","","scepter","","",""},
  {"tajir","mogul",2,"#F0C040","#B0302A","#8A5A14","#FFE8A0","#FFE070","crown","","plate","scroll","","","scepter","","",""},
  {"tajir","sky",3,"#7A3FB8","#F6C64E","#3A1E5A","#E0D0F8","#9FD8FF","fez","plume","crystal","","","coins","scepter","","","cloud"},
  {"hakeem","herb",1,"#5A9A3A","#F3EAD6","#2A4A1E","#8A6A44","#C8F07A","leaf","","leaf","scroll","","","staff","","",""},
  {"hakeem","moon",2,"#2A3A7A","#E0E8FF","#141C40","#C0C8E8","#B8D8FF","crown","horns","crystal","","","moons","staff","","",""},
  {"hakeem","life",3,"#2E9C6E","#F6C64E","#164A34","#A0D080","#9CFF5C","leaf","horns","leaf","wings","","leaves","staff","","",""},
  {"kashshaf","dune",1,"#F0D8A0","#E8622A","#8A6A3A","#C8A060","#F6C64E","hood","","fur","quiver","","","dagger","dagger","",""},
  {"kashshaf","jackal",2,"#3A2E28","#E0A030","#1A1410","#8A6A3A","#FFB020","hood","ears","fur","","jackal","","dagger","dagger","",""},
  {"kashshaf","storm",3,"#C8A060","#3DDFC0","#6A5030","#E0C890","#3DDFC0","helm","fin","crystal","wings","","sand","dagger","dagger","","swirl"},
  {"rammah","palm",1,"#4A8A3A","#D8B060","#2A4A1E","#8A6A44","#C8F07A","leaf","plume","leaf","","","","lance","","",""},
  {"rammah","scarab",2,"#1E6A6A","#F0C040","#0E3434","#3DA0A0","#3DDFC0","helm","horns","shell","shell","","","lance","","",""},
  {"rammah","dragon",3,"#A0201E","#F0C040","#4A0E0E","#5A2A2A","#FF7A1E","helm","horns","scale","wings","dragon","","lance","","",""},
  {"tabbal","festival",1,"#E84A7A","#F6C64E","#7A1E3A","#F0A0C0","#FFE070","fez","plume","plate","banner","","","mallet","","",""},
  {"tabbal","bull",2,"#6A3A22","#E8E0CC","#2A1810","#8A5A3A","#FF5A2A","helm","horns","fur","","","","mallet","","",""},
  {"tabbal","thunder",3,"#2A3A6A","#FFE070","#141C36","#9AB0D0","#9FD8FF","helm","horns","spikes","","","bolts","mallet","","",""},
  {"haddad","bronze",1,"#B87333","#F0C040","#5A3418","#D8A060","#FF8A2A","helm","","plate","gear","","","hammer","","",""},
  {"haddad","golem",2,"#6A707C","#3DDFC0","#2A2D34","#9AA0AC","#3DDFC0","helm","horns","crystal","crystal","","","hammer","","",""},
  {"haddad","meteor",3,"#3A2A2A","#FF7A1E","#1A1212","#6A4A3A","#FF7A1E","crown","rays","spikes","crystal","","embers","hammer","","",""},
  {"naffat","alchemist",1,"#4A6A3A","#E0C070","#24341C","#B87333","#9CFF5C","hat","goggles","plate","tank","","","flask","","",""},
  {"naffat","frost",2,"#8AC8F0","#F4FAFF","#2A5A7A","#D0E8F8","#B8F0FF","crown","rays","crystal","tank","","","flask","","",""},
  {"naffat","dragon",3,"#2A1A1A","#FF5A1E","#140A0A","#5A2A1E","#FF7A1E","helm","horns","scale","wings","","embers","flask","","",""},
};
// clang-format on

}  // namespace

const std::vector<SkinTheme>& skin_themes() {
  // Filled once, on the first call. The list is const and lives until the program ends, which is
  // what keeps the pointers from skin_theme() valid.
  static const std::vector<SkinTheme> t = [] {
    std::vector<SkinTheme> out;
    // Aggregate initialisation in field order. Neighbouring fields share a type, so two swapped
    // arguments would still compile and only show up as wrong colours or shapes.
    for (const Row& r : kRows)
      out.push_back({r.f, r.s, r.r, hex(r.main), hex(r.accent), hex(r.dark), hex(r.metal), hex(r.glow), r.head, r.head_opt,
                     r.shoulder, r.back, r.low, r.orbit, r.hand, r.left, r.bird, r.root});
    return out;
  }();
  return t;
}

const SkinTheme* skin_theme(const std::string& f, const std::string& s) {
  // A plain scan is enough for 36 rows. The loop variable must stay a reference, because its
  // address is returned.
  for (const auto& t : skin_themes())
    if (t.fighter == f && t.skin == s) return &t;
  // No row for this pair. The skin piece maker tests for this and skips the skin.
  return nullptr;
}

}  // namespace artgen
