// The offline world's made-up tribes, players and chat lines. The save keeps
// only row indices, so rows may be reworded but never reordered.
#include "game/social.hpp"

namespace qv {

// A row holds the Arabic text first and the English second. Deleting a row shifts those after it:
// with row 3 gone, a saved 4 would show what used to be row 5. The size is part of the type, so a
// new row at the end needs the number raised here and in the class declaration. A size larger than
// the list compiles, but leaves blank names at the end.
const std::array<Social::Pair, 12> Social::TRIBE_NAMES = {{
    {"صقور الرمال", "Sand Falcons"},
    {"ذئاب الليل", "Night Wolves"},
    {"نجوم الواحة", "Oasis Stars"},
    {"أسود الوادي", "Valley Lions"},
    {"رياح الشمال", "North Winds"},
    {"حراس الواحة", "Oasis Guard"},
    {"فرسان الفجر", "Dawn Riders"},
    {"سيوف القمر", "Moon Blades"},
    {"نسور الجبل", "Mountain Eagles"},
    {"قافلة الذهب", "Gold Caravan"},
    {"أبناء الريح", "Sons of the Wind"},
    {"لهيب الصحراء", "Desert Flame"},
}};

// One half of a two-part tribe name. Arabic puts this word first and English puts it last: row 0
// here with row 0 of TRIBE_WORDS_B reads صقور الرمال in Arabic and Sand Falcons in English.
const std::array<Social::Pair, 16> Social::TRIBE_WORDS_A = {{
    {"صقور", "Falcons"},  {"ذئاب", "Wolves"},  {"نجوم", "Stars"},   {"أسود", "Lions"},
    {"فرسان", "Riders"},  {"سيوف", "Blades"},  {"نسور", "Eagles"},  {"نمور", "Tigers"},
    {"رماح", "Spears"},   {"دروع", "Shields"}, {"حراس", "Guards"},  {"شهب", "Meteors"},
    {"سهام", "Arrows"},   {"جياد", "Steeds"},  {"رعود", "Thunder"}, {"فهود", "Cheetahs"},
}};

// The other half, second in Arabic and first in English. The Arabic words already carry their
// article, so a space is enough to join the halves. With 16 and 18 rows the two tables can form
// 288 pairs, some of which repeat names in TRIBE_NAMES.
const std::array<Social::Pair, 18> Social::TRIBE_WORDS_B = {{
    {"الرمال", "Sand"},    {"الليل", "Night"},  {"الواحة", "Oasis"},  {"الوادي", "Valley"},
    {"الشمال", "North"},   {"الفجر", "Dawn"},   {"القمر", "Moon"},    {"الجبل", "Mountain"},
    {"الذهب", "Gold"},     {"الريح", "Wind"},   {"الصحراء", "Desert"}, {"الجنوب", "South"},
    {"الكثبان", "Dune"},   {"النخيل", "Palm"},  {"السراب", "Mirage"}, {"العاصفة", "Storm"},
    {"الشروق", "Sunrise"}, {"الشمس", "Sun"},
}};

// The Arabic names come from the bot names, so each has a Latin form.
const std::array<std::string_view, 32> Social::PLAYERS = {
    "فهد",   "سلطان", "نورة",     "ريم",     "خالد",  "مشعل",  "جود",   "لمى",
    "تركي",  "هيا",   "ناصر",     "غلا",     "بدر",   "شهد",   "سعود",  "دانة",
    "يزيد",  "رغد",   "مهند",     "عبدالعزيز", "ليان", "فيصل",  "صقر99", "ذيب_نجد",
    "NightRider", "Sniper_22", "DesertFox", "Blaze77", "Zed_x", "IceWolf", "Viper_07", "Rex_99",
};

// Talk about the game at large, which does not need speaker and reader to share a tribe. A
// reworded row should keep its sense, because messages already saved under its index will show the
// new words.
const std::array<Social::Pair, 26> Social::TALK = {{
    {"السلام عليكم يا جماعة", "Hi everyone"},
    {"مساء الخير على الجميع", "Good evening, all"},
    {"من أقوى مقاتل عندكم؟", "Who's your strongest fighter?"},
    {"أي خريطة تفضلون؟", "Which map do you like best?"},
    {"وصلت إلى ألف كأس أخيراً!", "Finally hit a thousand trophies!"},
    {"كيف أفتح الرماح؟", "How do I unlock the spearman?"},
    {"نصيحة: اجمعوا الجواهر قبل العاصفة", "Tip: grab gems before the storm"},
    {"الواحة أحلى خريطة", "The oasis is the best map"},
    {"فزت بالمركز الأول مرتين اليوم", "Won first place twice today"},
    {"مبروك للفائزين!", "Congrats to the winners!"},
    {"أحد يلعب معي الآن؟", "Anyone up for a match?"},
    {"الوادي صعب في الليل", "The valley is hard at night"},
    {"كم كأساً عندكم؟", "How many trophies have you got?"},
    {"الدمج يصنع الفرق", "Fusing makes the difference"},
    {"لا تنسوا الصندوق اليومي", "Don't forget the daily chest"},
    {"المعالجة أنقذت فريقي", "The healer saved my squad"},
    {"أحتاج نصيحة للمركز الأول", "Need a tip for first place"},
    {"الرامي قوي جداً", "The archer is really strong"},
    {"ابقوا قرب الوسط", "Stay close to the middle"},
    {"أخيراً فتحت مقاتلاً جديداً", "Finally unlocked a new fighter"},
    {"تصبحون على خير", "Good night, everyone"},
    {"من يريد أن يلعب الساحة؟", "Who wants to play the arena?"},
    {"الوحوش هذه المرة كثيرة", "Lots of monsters this time"},
    {"أنا الأول في قبيلتي", "I'm top of my tribe"},
    {"العاصفة أغلقت علي الطريق", "The storm cut me off"},
    {"لعبة حلوة، شكراً للجميع", "Good game, thanks all"},
}};

// Several of these lines speak of the weekly chest, card requests or the tribe's place, which
// would make little sense outside a tribe.
const std::array<Social::Pair, 12> Social::TRIBE_TALK = {{
    {"أهلاً بك في القبيلة", "Welcome to the tribe"},
    {"من يلعب معي الآن؟", "Who's playing with me now?"},
    {"صندوق الأسبوع قرب يكتمل", "The weekly chest is nearly full"},
    {"العبوا مباراة لنجمع النقاط", "Play a match to gather points"},
    {"أرسلت لكم بطاقات", "I sent you some cards"},
    {"لا تنسوا طلبات البطاقات", "Don't forget card requests"},
    {"أحسنتم هذا الأسبوع", "Well done this week"},
    {"نصيحة: ادمجوا المقاتلين مبكراً", "Tip: fuse fighters early"},
    {"نحتاج كؤوساً أكثر", "We need more trophies"},
    {"قبيلتنا تصعد في الترتيب", "Our tribe is climbing the board"},
    {"شدوا حيلكم يا أبطال", "Keep it up, champions"},
    {"من يحتاج بطاقة؟", "Who needs a card?"},
}};

// Short answers that name no subject, so a row can follow a question or a statement from the other
// tables.
const std::array<Social::Pair, 9> Social::REPLIES = {{
    {"أهلاً!", "Hello!"},
    {"صحيح", "True"},
    {"ههههه", "Haha"},
    {"يلا نلعب", "Let's play"},
    {"شكراً لك", "Thanks"},
    {"بالتوفيق", "Good luck"},
    {"كلامك صح", "You're right"},
    {"أكيد", "Sure"},
    {"حظاً موفقاً", "Best of luck"},
}};

// tick_friends() draws an index from 0 to size() - 1 and stores it as l, so an added row joins the
// draw with no change to that method. The last of these six is index 5.
const std::array<Social::Pair, 6> Social::FRIEND_TALK = {{
    {"تلعب معي مباراة؟", "Play a match with me?"},
    {"كيف كانت مباراتك الأخيرة؟", "How was your last match?"},
    {"ما أفضل فريق عندك؟", "What's your best squad?"},
    {"جرّب خريطة الليل، رائعة", "Try the night map, it's great"},
    {"مبروك الفوز!", "Congrats on the win!"},
    {"هل أنت موجود؟", "Are you on?"},
}};

}  // namespace qv
