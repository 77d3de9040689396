#pragma once
// Every text the game shows is a pair (Arabic, English) named by a key. `T`
// holds the current language, the table built into the program and the
// lookups. Screens look texts up every time they draw, so a change of
// language shows on the next frame. Process-wide: no instances.
#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>

#include "core/format.hpp"

namespace qv {

class Args;

// One row of the table: [Arabic, English], the exact characters shown.
struct TextEntry {
  std::string_view ar;
  std::string_view en;
};

struct TextRow {
  std::string_view key;
  TextEntry text;
  std::string_view file;  // the table file and line it came from
  int line = 0;
};

// The constant table: fast lookup by key, rows in table order.
class TextTable {
 public:
  const TextEntry* find(std::string_view key) const;
  bool contains(std::string_view key) const { return find(key) != nullptr; }
  size_t size() const;
  std::span<const TextRow> rows() const;
};

class T {
 public:
  T() = delete;

  // Set when the language came from the command line ("--en", "--ar"):
  // the settings then never change it for the rest of the run.
  static constinit bool lang_locked;

  static const TextTable S;

  // The one way to ask the language: Arabic at start, changed only through
  // set_lang and the two start-up and settings calls below.
  static bool arabic() { return arabic_; }
  // "ar" or "en", for file names and records that carry the language.
  static std::string_view lang() { return arabic_ ? "ar" : "en"; }
  static bool has(std::string_view key) { return S.contains(key); }

  // The key's text in the current language; the key itself when the table
  // has no such key. The view stays valid for the whole run (past 4096
  // distinct missing keys, only until this thread's next miss).
  static std::string_view t(std::string_view key);

  // The key's text filled through qv::format (never crashes on a bad match).
  // A text under "%s" holding letters written the other way (an Arabic name
  // in English, a Latin one in Arabic) goes in as a first-strong isolate
  // (U+2068 ... U+2069): it keeps its own direction and leaves the line's to
  // the sentence, so "%s joined the tribe" stays left to right with an
  // Arabic name first.
  template <class... A>
  static std::string f(std::string_view key, const A&... args) {
    if constexpr (sizeof...(A) == 0) {
      return qv::format(t(key));
    } else {
      FmtArg list[] = {FmtArg(args)...};
      return fill(t(key), list);
    }
  }
  static std::string fill(std::string_view fmt, std::span<FmtArg> args);

  // A number with a counted noun (an "n_" key) under Arabic number
  // agreement: 1 and 2 give the singular and the dual alone, 3..10 the
  // plural, 11 and above the accusative singular, by the last two digits.
  static std::string count(int64_t n, std::string_view noun);
  // The noun's form that follows n, without n (where a picture draws the
  // number apart, beside its word): "جواهر" for 3, "جوهرةً" for 12.
  static std::string noun(int64_t n, std::string_view noun);

  // Names that live in the battle definition tables. An id the tables lack
  // shows as itself, like a missing key.
  static std::string_view unit_name(std::string_view def_id);
  static std::string_view unit_trait(std::string_view def_id);
  // A spell id of Defs::SPELLS; Defs::HERO_SPELL (the mystery hero: "؟" or
  // "?"); or HERO_PREFIX + fighter id, a fighter's captain power given as a
  // spell ("?" when the fighter is unknown or its power has no name).
  static std::string_view spell_name(std::string_view id);
  // Same text as Sim::HERO_PREFIX; the battle lives above this library.
  static constexpr std::string_view HERO_PREFIX = "hero:";

  // "en" gives English, anything else Arabic. Ignores the lock (developer
  // self-tests switch and restore through it).
  static void set_lang(std::string_view l);
  // Start-up: "--en" or "--ar" among the arguments sets the language ("--en"
  // wins when both are given) and locks it. True when it did.
  static bool lock_from_args(const Args& args);
  // The settings' "lang": English for "en", Arabic for anything else;
  // nothing while the language is locked.
  static void apply_setting(std::string_view setting_lang);

 private:
  static constinit bool arabic_;
};

}  // namespace qv
