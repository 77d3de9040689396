// Fighter and spell names: bilingual fields of the definition tables.
#include "sim/defs.hpp"
#include "text/text.hpp"
#include "text/text_table.hpp"

namespace qv {

// An unknown id comes back as the copy held by keep_missing, so the view does not depend on the
// caller's string.
std::string_view T::unit_name(std::string_view def_id) {
  const UnitDef* u = Defs::UNITS.find(def_id);
  if (!u) return text_data::keep_missing("fighter id", def_id);
  return arabic() ? u->ar : u->en;
}

std::string_view T::unit_trait(std::string_view def_id) {
  const UnitDef* u = Defs::UNITS.find(def_id);
  if (!u) return text_data::keep_missing("fighter id", def_id);
  return arabic() ? u->trait_ar : u->trait_en;
}

std::string_view T::spell_name(std::string_view id) {
  // The rest of the id after the prefix names a fighter, whose power supplies the name. An unknown
  // fighter or an empty name gives "?".
  if (id.starts_with(HERO_PREFIX)) {
    const UnitDef* u = Defs::UNITS.find(id.substr(HERO_PREFIX.size()));
    if (!u) return "?";
    std::string_view name = arabic() ? u->power.ar : u->power.en;
    return name.empty() ? "?" : name;
  }
  // Answered before the table lookup, so this id is not reported as missing.
  if (id == Defs::HERO_SPELL) return arabic() ? "؟" : "?";
  const SpellDef* s = Defs::SPELLS.find(id);
  if (!s) return text_data::keep_missing("spell id", id);
  return arabic() ? s->ar : s->en;
}

}  // namespace qv
