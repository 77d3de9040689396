// Voice lines: the words of each line in Arabic and English, spoken by
// espeak-ng and cleaned up (trimmed, levelled, a touch of room).
#include "tools/soundgen/voice.hpp"

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <string>
#include <map>

#include "tools/soundgen/audio_io.hpp"

// Turns a line name, a variant number and a language into a finished mono take. The words come
// from one constant table, the speaker's settings from the line's name, and Arabic text is
// respelled before it is handed over. speak() drives the whole path: it looks the words up, has
// espeak-ng write a temporary WAV, reads that back and shapes the samples in place. The other
// public functions expose single steps of that path, so the words, the number of variants or the
// respelled text can be had without making sound. Nothing is kept between calls except tables
// built on first use.
extern char** environ;

namespace qv::snd {
namespace {

// One variant in both languages. The pair shares one index, so variant k means the same line
// whichever language is asked for.
struct Words {
  const char* ar;
  const char* en;
};

// Arabic is written with its vowels so the speaker reads it right; phrase
// ends are in pause form.
const std::map<std::string, std::vector<Words>>& table() {
  // Built on the first call and shared by all later ones. The order inside each list is part of
  // the interface: callers count variants from 1, so "unit_rami" with k = 2 is the "Eyes on the
  // target." pair, and inserting an entry in the middle renumbers those after it.
  static const std::map<std::string, std::vector<Words>> t = {
      // Fighters joining the squad.
      {"unit_sayyaf", {{"سَيْفي جاهِز!", "My sword is ready!"}, {"السَّيّافُ في المَيْدان!", "The swordsman takes the field!"}, {"إلى القِتال!", "Into the fight!"}}},
      {"unit_faris", {{"تُرْسي لا يُكْسَر!", "My shield will not break!"}, {"الفارِسُ حاضِر!", "The knight is here!"}, {"احْتَموا خَلْفي!", "Stay behind me!"}}},
      {"unit_rami", {{"سِهامي لا تُخْطِئ!", "My arrows never miss!"}, {"عَيْني على الهَدَف.", "Eyes on the target."}, {"الرّامي جاهِز!", "Archer ready!"}}},
      {"unit_saqqar", {{"صَقْري يُحَلِّق!", "My falcon takes wing!"}, {"انْقَضَّ يا صَقْر!", "Strike, my falcon!"}, {"الصَّقّارُ حاضِر!", "The falconer is here!"}}},
      {"unit_bahhar", {{"البَحّارُ حاضِر!", "The sailor reporting!"}, {"شِباكي جاهِزة!", "My nets are ready!"}, {"الجَواهِرُ تُناديني!", "The gems are calling me!"}}},
      {"unit_tajir", {{"التّاجِرُ وَصَلَ وَمَعَهُ الذَّهَب!", "The merchant is here, with gold!"}, {"لِكُلِّ شَيْءٍ ثَمَن.", "Everything has a price."}, {"الذَّهَبُ مَعي!", "I bring the gold!"}}},
      {"unit_hakeem", {{"الحَكيمُ هُنا، لا تَخافوا!", "The healer is here, fear not!"}, {"سَأُداوي جِراحَكُم.", "I will mend your wounds."}, {"الشِّفاءُ قادِم!", "Healing is coming!"}}},
      {"unit_kashshaf", {{"الكَشّافُ يَسْبِقُكُم!", "The scout runs ahead!"}, {"أَسْرِعوا!", "Faster!"}, {"الطَّريقُ آمِن، هَيّا!", "The way is clear, let's go!"}}},
      {"unit_rammah", {{"رُمْحي يَخْتَرِقُ الصُّفوف!", "My spear runs through the lines!"}, {"الرَّمّاحُ جاهِز!", "Lancer ready!"}, {"اثْبُتوا مَعي!", "Hold the line with me!"}}},
      {"unit_tabbal", {{"اسْمَعوا الإيقاع!", "Hear the beat!"}, {"على دَقّاتِ الطَّبْل!", "To the beat of the drum!"}, {"الطَّبّالُ حاضِر!", "The war drummer is here!"}}},
      {"unit_haddad", {{"مِطْرَقَتي جاهِزة!", "My hammer is ready!"}, {"الحَدّادُ لا يَلين!", "The blacksmith never bends!"}, {"سَأَصْنَعُ النَّصْر!", "I forge victory!"}}},
      {"unit_naffat", {{"النّارُ جاهِزة!", "The fire is ready!"}, {"سَأُشْعِلُ المَيْدان!", "I'll set the field ablaze!"}, {"النَّفّاطُ حاضِر!", "The fire thrower is here!"}}},
      // Captain powers.
      {"power_sayyaf", {{"انْدِفاع!", "Dash!"}, {"لا أَحَدَ يَقِفُ أَمامي!", "Nothing stands before me!"}}},
      {"power_faris", {{"صَدْمةُ الدِّرْع!", "Shield slam!"}, {"تَراجَعوا!", "Back off!"}}},
      {"power_rami", {{"وابِلُ السِّهام!", "Arrow volley!"}, {"أَمْطِروهُم!", "Rain on them!"}}},
      {"power_saqqar", {{"انْقِضاضُ الصَّقْر!", "Falcon dive!"}, {"انْقَضَّ!", "Strike!"}}},
      {"power_bahhar", {{"شَبَكةُ الصَّيْد!", "Fishing net!"}, {"وَقَعْتُم في الشَّبَكة!", "Caught in my net!"}}},
      {"power_tajir", {{"صَفْقةٌ رابِحة!", "Bargain!"}, {"أَسْعارٌ لا تُقاوَم!", "Prices you can't refuse!"}}},
      {"power_hakeem", {{"دَواءٌ شافٍ!", "Remedy!"}, {"انْهَضوا أَقْوِياء!", "Rise up strong!"}}},
      {"power_kashshaf", {{"انْطِلاقة!", "Sprint!"}, {"اتَّبِعوني!", "Follow me!"}}},
      {"power_rammah", {{"سَدُّ الرِّماح!", "Spear wall!"}, {"لَنْ يَعْبُروا!", "They shall not pass!"}}},
      {"power_tabbal", {{"إيقاعُ الحَرْب!", "War beat!"}, {"اضْرِبوا مَعَ الطَّبْل!", "Strike with the drum!"}}},
      {"power_haddad", {{"زَلْزَلة!", "Quake!"}, {"الأَرْضُ تَرْتَجِف!", "The ground shakes!"}}},
      {"power_naffat", {{"قارورةُ لَهَب!", "Fire jar!"}, {"احْتَرِقوا!", "Burn!"}}},
      // Fighters cheering a win.
      {"cheer_sayyaf", {{"النَّصْرُ لِسَيْفي!", "Victory to my sword!"}}},
      {"cheer_faris", {{"صَمَدْنا فَفُزْنا!", "We stood firm, and we won!"}}},
      {"cheer_rami", {{"إصابةٌ في الصَّميم!", "Right on target!"}}},
      {"cheer_saqqar", {{"صَقْري يُحَلِّقُ فَوْقَ النَّصْر!", "My falcon soars over victory!"}}},
      {"cheer_bahhar", {{"غَنيمةٌ وَفيرة!", "A rich haul!"}}},
      {"cheer_tajir", {{"أَرْبَحُ صَفْقةٍ في حَياتي!", "The best deal of my life!"}}},
      {"cheer_hakeem", {{"الجَميعُ بِخَيْر، والنَّصْرُ لَنا!", "Everyone is well, and the win is ours!"}}},
      {"cheer_kashshaf", {{"سَبَقْناهُم جَميعاً!", "We beat them all to it!"}}},
      {"cheer_rammah", {{"الصَّفُّ صَمَد!", "The line held!"}}},
      {"cheer_tabbal", {{"دُقّوا طُبولَ الفَرَح!", "Beat the drums of joy!"}}},
      {"cheer_haddad", {{"نَصْرٌ مِنْ حَديد!", "A victory forged in iron!"}}},
      {"cheer_naffat", {{"النّارُ لا تُقْهَر!", "Fire can't be beaten!"}}},
      // Squad battle calls.
      {"boss", {{"الزَّعيمُ قادِم!", "The boss is coming!"}, {"احْذَروا، وَحْشٌ عَظيم!", "Watch out, a giant beast!"}, {"اسْتَعِدّوا لِلزَّعيم!", "Get ready for the boss!"}}},
      {"busted", {{"خَرَجْتَ مِنَ المَعْرَكة!", "You're out!"}, {"سَقَطْت!", "You've fallen!"}, {"حَظّاً أَوْفَرَ في المَرَّةِ القادِمة.", "Better luck next time."}}},
      {"event_gem_rain", {{"مَطَرُ الجَواهِر!", "Gem rain!"}, {"الجَواهِرُ تَتَساقَط!", "Gems are falling from the sky!"}}},
      {"event_royal_chest", {{"صُنْدوقٌ مَلَكيّ!", "A royal chest!"}, {"الصُّنْدوقُ المَلَكيُّ يَنْتَظِرُك!", "The royal chest awaits!"}}},
      {"event_runner", {{"عَدّاءٌ يَحْمِلُ الكُنوز!", "A runner carrying treasure!"}, {"أَمْسِكوا العَدّاء!", "Catch the runner!"}}},
      {"final", {{"الدَّقيقةُ الأَخيرة!", "Final minute!"}, {"لَمْ يَبْقَ إلّا القَليل!", "Not much time left!"}, {"الآنَ أَوْ أَبَداً!", "Now or never!"}}},
      {"fused", {{"انْدِماج!", "Fused!"}, {"أَقْوى مِنْ قَبْل!", "Stronger than before!"}, {"مُقاتِلٌ أَقْوى!", "A stronger fighter!"}}},
      {"good", {{"أَحْسَنْت!", "Well done!"}, {"رائِع!", "Great!"}, {"مُمْتاز!", "Excellent!"}}},
      {"knockout", {{"ضَرْبةٌ قاضِية!", "Knockout!"}, {"أَسْقَطْتَهُم!", "You took them down!"}, {"فَريقٌ آخَرُ خارِجَ المَعْرَكة!", "Another squad is out!"}}},
      {"lead", {{"أَنْتَ في الصَّدارة!", "You're in the lead!"}, {"المَرْكَزُ الأَوَّلُ لَك!", "First place is yours!"}, {"حافِظْ على الصَّدارة!", "Keep the lead!"}}},
      {"new_fighter", {{"مُقاتِلٌ جَديد!", "A new fighter!"}, {"انْضَمَّ إلَيْكَ مُقاتِلٌ جَديد!", "A new fighter joins you!"}}},
      {"rampage", {{"لا يُوقِفُكَ أَحَد!", "Unstoppable!"}, {"اكْتِساح!", "Rampage!"}, {"إنَّكَ تَكْتَسِحُ المَيْدان!", "You're sweeping the field!"}}},
      {"ready", {{"اسْتَعِدّوا!", "Get ready!"}, {"تَأَهَّبوا!", "On your marks!"}}},
      {"start", {{"انْطَلِقوا!", "Go!"}, {"إلى المَعْرَكة!", "To battle!"}, {"هَيّا بِنا!", "Let's go!"}}},
      {"win", {{"النَّصْرُ لَك!", "Victory is yours!"}, {"فُزْت!", "You win!"}, {"انْتِصارٌ عَظيم!", "A great victory!"}}},
      // Arena calls.
      {"lk_avenged", {{"ثَأَرْنا لَك!", "You've been avenged!"}, {"أُخِذَ ثَأْرُك، عُدْ إلى القِتال!", "Avenged! Back into the fight!"}}},
      {"lk_backed", {{"راهَنْتَ على الفارِسِ الصَّحيح!", "You backed the right knight!"}}},
      {"lk_choose", {{"اخْتَرْ فارِسَك!", "Choose your knight!"}}},
      {"lk_crown", {{"التّاجُ لَك! الجَميعُ يُطارِدُك.", "The crown is yours! Everyone is after you."}, {"أَنْتَ المَلِكُ الآن!", "You're the king now!"}}},
      {"lk_crown_fell", {{"سَقَطَ التّاج!", "The crown has fallen!"}, {"التّاجُ على الأَرْضِ، خُذْهُ!", "The crown is down, take it!"}}},
      {"lk_duel", {{"بَقِيَ اثْنانِ فَقَط!", "Only two remain!"}, {"المُبارَزةُ الأَخيرة!", "The final duel!"}}},
      {"lk_first", {{"سَقَطَ أَوَّلُ فارِس!", "The first knight has fallen!"}, {"أَوَّلُ الخاسِرين!", "First one down!"}}},
      {"lk_flood", {{"اليَنابيعُ تَفيض!", "The springs are overflowing!"}}},
      {"lk_haboob", {{"عاصِفةٌ رَمْلِيّة!", "Sandstorm!"}, {"هَبوب! لا أَحَدَ يَرى بَعيداً.", "Haboob! Nobody can see far."}}},
      {"lk_land", {{"هَبَطْت، قاتِل!", "You've landed! Fight!"}, {"إلى الأَرْض!", "Down you go!"}}},
      {"lk_left10", {{"بَقِيَ عَشَرةُ فُرْسان!", "Ten knights left!"}}},
      {"lk_left5", {{"بَقِيَ خَمْسة!", "Five left!"}, {"خَمْسةُ فُرْسانٍ فَقَط!", "Only five knights remain!"}}},
      {"lk_night", {{"حَلَّ اللَّيْل!", "Night has fallen!"}}},
      {"lk_oath", {{"أَقْسَمْتَ اليَمين!", "Your oath is sworn!"}, {"القَسَمُ يَمْنَحُكَ القُوّة!", "Your oath gives you strength!"}}},
      {"lk_return", {{"عُدْتَ إلى المَيْدان!", "You're back in the arena!"}}},
      {"lk_stars", {{"النُّجومُ تَتَساقَط!", "The stars are falling!"}, {"ابْتَعِدْ عَنِ الدَّوائِر!", "Keep out of the circles!"}}},
      {"lk_storm", {{"العاصِفةُ تَقْتَرِب!", "The storm is closing in!"}, {"ادْخُلِ المَنْطِقةَ الآمِنة!", "Get to the safe zone!"}}},
      {"lk_top3", {{"أَنْتَ بَيْنَ الثَّلاثةِ الأَوائِل!", "You're in the top three!"}, {"ثَلاثةٌ فَقَط، وأَنْتَ مِنْهُم!", "Just three left, and you're one of them!"}}},
      {"lk_vendetta", {{"لَكَ ثَأْرٌ عِنْدَه!", "You've got a score to settle!"}, {"خُذْ بِثَأْرِك!", "Take your revenge!"}}},
      {"lk_win", {{"أَنْتَ آخِرُ فارِسٍ صامِد!", "You're the last knight standing!"}, {"النَّصْرُ لَكَ يا بَطَل!", "Victory is yours, champion!"}}},
  };
  return t;
}

// Who speaks: each fighter has a voice of its own; calls have the announcer.
struct Speaker {
  // Appended to the language after a plus sign, so m3 becomes "ar+m3" or "en-gb+m3"; a fighter
  // keeps one character in both languages.
  const char* variant;
  int pitch, speed;
};
// Picks the settings from the text after the first underscore: "power_rami" gives "rami" and that
// fighter's voice. "boss" has no underscore and "new_fighter" leaves "fighter", which is no key,
// so both fall through to the announcer. His pitch and speed climb with k: 46 and 160 for variant
// 1, 54 and 172 for variant 3.
Speaker speaker_for(const std::string& line, int k) {
  static const std::map<std::string, Speaker> fighters = {
      {"sayyaf", {"m3", 42, 165}}, {"faris", {"m1", 30, 150}},   {"rami", {"m4", 55, 170}},
      {"saqqar", {"m6", 48, 165}}, {"bahhar", {"m2", 38, 160}},  {"tajir", {"m5", 52, 160}},
      {"hakeem", {"m7", 35, 145}}, {"kashshaf", {"m4", 62, 185}}, {"rammah", {"m3", 36, 160}},
      {"tabbal", {"m2", 50, 170}}, {"haddad", {"m1", 24, 145}},  {"naffat", {"m6", 58, 175}},
  };
  auto us = line.find('_');
  if (us != std::string::npos) {
    auto it = fighters.find(line.substr(us + 1));
    // The two prefix tests keep arena and event calls with the announcer even if the rest of such
    // a name should equal a fighter's id.
    if (it != fighters.end() && line.rfind("lk_", 0) != 0 && line.rfind("event_", 0) != 0) return it->second;
  }
  // The announcer: one voice, a little livelier on each variant.
  return {"m3", 46 + 4 * (k - 1), 160 + 6 * (k - 1)};
}

// UTF-8 <-> code points, enough for the words table.
std::u32string decode(const std::string& s) {
  std::u32string out;
  for (size_t i = 0; i < s.size();) {
    unsigned char c = static_cast<unsigned char>(s[i]);
    // The lead byte alone gives the length of the sequence. For 0xD8 0xB3 the length is 2, the
    // lead keeps 0x18, and (0x18 << 6) | 0x33 makes U+0633.
    int n = c < 0x80 ? 1 : c < 0xE0 ? 2 : c < 0xF0 ? 3 : 4;
    char32_t cp = n == 1 ? c : n == 2 ? (c & 0x1F) : n == 3 ? (c & 0x0F) : (c & 0x07);
    // The bound on s.size() stops a sequence cut off at the end of the string from reading past
    // it.
    for (int k = 1; k < n && i + k < s.size(); k++) cp = (cp << 6) | (static_cast<unsigned char>(s[i + k]) & 0x3F);
    out.push_back(cp);
    i += n;
  }
  return out;
}
// The inverse of decode() for code points up to U+FFFF, since three bytes is the longest form
// written. The Arabic letters and marks handled here all take the two-byte branch: U+0633 becomes
// 0xD8 0xB3 again.
std::string encode(const std::u32string& s) {
  std::string out;
  for (char32_t c : s) {
    if (c < 0x80) {
      out.push_back(static_cast<char>(c));
    } else if (c < 0x800) {
      out.push_back(static_cast<char>(0xC0 | (c >> 6)));
      out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
    } else {
      out.push_back(static_cast<char>(0xE0 | (c >> 12)));
      out.push_back(static_cast<char>(0x80 | ((c >> 6) & 0x3F)));
      out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
    }
  }
  return out;
}

// Vowel signs, tanwin, shadda and sukun. This range starts right after the one in is_letter(), so
// the two never overlap, while spaces and punctuation, the Arabic comma included, belong to
// neither and therefore end a word.
bool is_mark(char32_t c) { return c >= 0x064B && c <= 0x0652; }
bool is_letter(char32_t c) { return c >= 0x0621 && c <= 0x064A; }

// How the speaker should read the written words: espeak-ng wants the shadda
// before the vowel on the same letter, says a phrase-final taa marbuta as
// "t" and adds case vowels at pauses unless told. The written text stays
// as it is; this only shapes what is spoken (pause forms, as a reader would).
std::string for_speaker_ar(const std::string& text) {
  std::u32string s = decode(text);
  // This has to come first: the doubling step below looks for a shadda directly after its letter
  // and would miss one still hidden behind a vowel.
  for (size_t i = 0; i + 1 < s.size(); i++)
    if (is_mark(s[i]) && s[i] != 0x0651 && s[i + 1] == 0x0651) std::swap(s[i], s[i + 1]);
  // A doubled y or w is read as a vowel glide; spell the doubling out.
  for (size_t i = 0; i + 1 < s.size(); i++)
    if ((s[i] == 0x064A || s[i] == 0x0648) && s[i + 1] == 0x0651) {
      // The shadda turns into a sukun and a second copy of the letter goes in after it. Any vowel
      // that followed the shadda now follows the copy, so y + shadda + fatha becomes y + sukun + y
      // + fatha.
      s[i + 1] = 0x0652;
      s.insert(s.begin() + i + 2, s[i]);
    }
  // Hamza under alif is always read with i; a bare word-initial w is "wa".
  for (size_t i = 0; i < s.size(); i++) {
    bool word_start = i == 0 || !(is_letter(s[i - 1]) || is_mark(s[i - 1]));
    // Bare means that another letter follows at once, with no mark between. A letter that already
    // carries a vowel is left alone, and so is one at the end of a word.
    bool bare = i + 1 < s.size() && is_letter(s[i + 1]);
    // Inserting at i + 1 puts the kasra on the hamza's own alif. The next turn of the loop lands
    // on that new mark, which matches neither test.
    if (s[i] == 0x0625 && bare) s.insert(s.begin() + i + 1, 0x0650);
    // A following plain alif is excluded because there the w is either a consonant with a long a
    // or the joined article, as in "وابِلُ" and "والنَّصْرُ". In "وأَنْتَ" the next letter is a
    // different alif, so the fatha is added.
    if (s[i] == 0x0648 && word_start && bare && s[i + 1] != 0x0627) s.insert(s.begin() + i + 1, 0x064E);
  }
  // The letter before a taa marbuta always carries a fatha.
  for (size_t i = 1; i < s.size(); i++) {
    // Runs before the pause step, which swaps a final taa marbuta for another letter; after that
    // there would be nothing left to find here.
    if (s[i] != 0x0629) continue;
    size_t j = i;
    bool vowel = false;
    while (j > 0 && is_mark(s[j - 1])) {
      // A shadda alone does not say which vowel is read, so it does not count; every other mark
      // does, and then nothing is added.
      if (s[j - 1] != 0x0651) vowel = true;
      j--;
    }
    // A preceding alif is already the long vowel and takes no fatha. In "ضَرْبةٌ" the b is bare,
    // so it gets one.
    if (!vowel && j > 0 && s[j - 1] != 0x0627) {
      s.insert(s.begin() + i, 0x064E);
      // The insertion moved the taa marbuta one place on; this steps over the new fatha so the
      // loop continues behind the pair.
      i++;
    }
  }
  std::u32string out;
  for (size_t i = 0; i < s.size(); i++) {
    out.push_back(s[i]);
    // True on the last character of a word, counting its marks, so by then out holds the whole
    // word and may be edited from its end.
    bool at_end = i + 1 == s.size() || !(is_letter(s[i + 1]) || is_mark(s[i + 1]));
    // A space means the phrase runs on and the ending stays as written. Punctuation or the end of
    // the text means a stop: in "صَفْقةٌ رابِحة!" only the second word takes its pause form.
    bool pause = at_end && (i + 1 == s.size() || s[i + 1] != U' ');
    if (!pause || !(is_letter(s[i]) || is_mark(s[i]))) continue;
    // Back to the word's last letter.
    size_t e = out.size() - 1;
    while (e > 0 && is_mark(out[e])) e--;
    // Cutting out back to e also drops any marks that sat on the taa marbuta. The fatha given to
    // the letter before it stays, and together with the h it makes the "-ah".
    if (out[e] == 0x0629) {  // taa marbuta in pause: "-ah"
      out.resize(e);
      out.push_back(0x0647);
      continue;
    }
    bool marked = e + 1 < out.size();
    char32_t l = out[e];
    // Long vowels at the end are already at rest and would be spoilt by a sukun. Other unmarked
    // letters get one, as the z of "جاهِز!" does, while a written final vowel is kept.
    bool long_vowel = l == 0x0627 || l == 0x0648 || l == 0x064A || l == 0x0649;
    if (!marked && !long_vowel) out.push_back(0x0652);  // sukun
  }
  // A phrase that opens with a connecting alif is read with "i".
  if (out.size() > 1 && out[0] == 0x0627 && out[1] != 0x0644) {
    // Only the first word of the text is touched. An alif followed by l is taken for the article
    // and kept, so "السَّيّافُ" is unchanged while "انْدِفاع" opens with a hamza and a kasra.
    out[0] = 0x0625;
    out.insert(out.begin() + 1, 0x0650);
  }
  return encode(out);
}

// Runs a program found on PATH and waits for it. True means that it exited by itself with status
// 0; a failed start, a signal or another status gives false. No shell is involved, so quotes,
// spaces and exclamation marks in the spoken words reach the program unchanged.
bool run(const std::vector<std::string>& args) {
  std::vector<char*> argv;
  // The pointers borrow from args, which outlives the call, and the list must end in a null
  // pointer.
  for (const auto& a : args) argv.push_back(const_cast<char*>(a.c_str()));
  argv.push_back(nullptr);
  pid_t pid;
  posix_spawn_file_actions_t fa;
  posix_spawn_file_actions_init(&fa);
  // Both output streams of the child go to /dev/null, so its messages do not mix with this tool's
  // own output.
  posix_spawn_file_actions_addopen(&fa, 1, "/dev/null", O_WRONLY, 0);
  posix_spawn_file_actions_addopen(&fa, 2, "/dev/null", O_WRONLY, 0);
  int rc = posix_spawnp(&pid, argv[0], &fa, nullptr, argv.data(), environ);
  posix_spawn_file_actions_destroy(&fa);
  if (rc != 0) return false;
  int st = 0;
  if (waitpid(pid, &st, 0) < 0) return false;
  return WIFEXITED(st) && WEXITSTATUS(st) == 0;
}

}  // namespace

// Bounds are checked before indexing, and out keeps its old value when the result is false. Any
// language other than "en" gets the Arabic words.
bool voice_words(const std::string& line, int k, const std::string& lang, std::string& out) {
  auto it = table().find(line);
  if (it == table().end() || k < 1 || k > static_cast<int>(it->second.size())) return false;
  out = lang == "en" ? it->second[k - 1].en : it->second[k - 1].ar;
  return true;
}

int voice_table_count(const std::string& line) {
  auto it = table().find(line);
  return it == table().end() ? 0 : static_cast<int>(it->second.size());
}

std::string speaker_text(const std::string& words, const std::string& lang) {
  return lang == "en" ? words : for_speaker_ar(words);
}

bool espeak_works(const std::string& espeak) { return run({espeak, "--version"}); }

bool speak(const std::string& espeak, const std::string& line, int k, const std::string& lang,
           const std::string& tmp_wav, Mono& out, int& rate) {
  // The checks run from cheap to costly: an unknown line or variant returns before any process is
  // started.
  std::string words;
  if (!voice_words(line, k, lang, words)) return false;
  words = speaker_text(words, lang);
  Speaker sp = speaker_for(line, k);
  std::string voice = std::string(lang == "en" ? "en-gb" : "ar") + "+" + sp.variant;
  if (!run({espeak, "-v", voice, "-p", std::to_string(sp.pitch), "-s", std::to_string(sp.speed), "-a", "160", "-g",
            "2", "-w", tmp_wav, words}))
    return false;
  bool ok = read_wav_mono(tmp_wav, out, rate);
  // Removed before the result is tested, so an unreadable or empty recording leaves no file behind
  // either.
  std::remove(tmp_wav.c_str());
  if (!ok || out.empty()) return false;
  // Trim silence, lift the level, a short fade each end, a small room.
  double pk = peak(out);
  // The threshold is relative, 2% of this take's own peak, so quiet and loud voices are cut alike.
  // With a peak of 0 no sample is below it and nothing is cut.
  size_t a = 0, b = out.size();
  while (a < b && std::fabs(out[a]) < pk * 0.02) a++;
  while (b > a && std::fabs(out[b - 1]) < pk * 0.02) b--;
  // Gives back 30 ms before the speech and 90 ms after it, for soft onsets and endings under the
  // threshold. At 22050 Hz that is 661 and 1983 samples.
  size_t pad = static_cast<size_t>(rate * 0.03);
  // The sizes are unsigned, so a start closer to 0 than the pad must be clamped and not
  // subtracted.
  a = a > pad ? a - pad : 0;
  b = std::min(out.size(), b + pad * 3);
  out = Mono(out.begin() + a, out.begin() + b);
  // Both filters are built for the recording's own rate and carry state from sample to sample, so
  // one pair must run over the take in order.
  Biquad hp = Biquad::highpass(90, 0.707, rate);
  Biquad pres = Biquad::peak(3000, 1.0, 3.0, rate);
  for (auto& x : out) x = pres(hp(x));
  // A quarter second of silence gives the echoes of the last word somewhere to ring out. It must
  // be added before the copy below, so that both buffers have the same length.
  out.resize(out.size() + static_cast<size_t>(rate * 0.25), 0.f);
  Mono wet(out);
  // A brief slap of room so the line sits in the mix (rate-independent small delays).
  for (size_t i = 0; i < wet.size(); i++) {
    // At 22050 Hz these are 683 and 1036 samples.
    size_t d1 = static_cast<size_t>(rate * 0.031), d2 = static_cast<size_t>(rate * 0.047);
    float v = 0;
    // Reads the dry signal and adds to the copy, so an echo is never echoed again; working in one
    // buffer would feed it back.
    if (i >= d1) v += out[i - d1] * 0.12f;
    if (i >= d2) v += out[i - d2] * 0.08f;
    wet[i] += v;
  }
  out.swap(wet);
  size_t e = out.size();
  while (e > 0 && std::fabs(out[e - 1]) < 1e-4) e--;
  // Keeps 20 ms after the last audible sample for the fade, without growing the buffer.
  out.resize(std::min(out.size(), e + static_cast<size_t>(rate * 0.02)));
  // If rate is half of RATE, 0.004 becomes 0.002, which counted at RATE is the number of samples
  // that 4 ms takes at rate.
  fade(out, 0.004 * rate / RATE, 0.03 * rate / RATE);  // fade() counts at RATE
  // Gentle compression: a soft knee keeps shouted words from jumping out.
  normalize(out, -1.0);
  // Dividing by tanh(1.6) maps 1 to 1 while lifting what lies below: 0.5 comes out near 0.72. The
  // peak is levelled beforehand so that every line meets the curve at the same height.
  for (auto& x : out) x = static_cast<float>(std::tanh(x * 1.6) / std::tanh(1.6));
  normalize(out, -3.0);  // headroom for the encoder's overshoot
  return true;
}

}  // namespace qv::snd
