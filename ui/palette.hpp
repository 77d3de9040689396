/*
 * Names fixed colours as compile-time constants, built by Color::rgb from 0xRRGGBB literals, so
 * nothing here runs and there is no order of use. Being inline, a constant is one object however
 * many sources include the header; being constexpr, it can fill other constant tables, as
 * LEAGUE_COL and STATUS_COL in ui/league_col.hpp do. A constant named for a role is shared by its
 * users, so editing it recolours them together. A numbered step is a plain literal: its number is
 * part of the name, and no value is worked out from it or from a role colour.
 */
#pragma once
// The one palette of the 2D screens: every colour the menu draws, and the arena's
// and the mini-games' wherever they draw the same one. Each value has one name:
// roles first, then the tints by hue family, a family's step growing from light
// (low numbers) to dark (high numbers). Colours that are merely close stay apart.
#include "platform/geom/types.hpp"

namespace qv::pal {

// Ink, paper and panels.
inline constexpr Color INK = Color::rgb(0x2A1A12);
// Red stays at 255 while blue drops to 220, which makes a warm off-white; AMBER_40 is paler still,
// with blue at 236.
inline constexpr Color CREAM = Color::rgb(0xFFF4DC);
// One unit of red above BROWN_850 (0x3B against 0x3A), but a separate constant: a new panel colour
// set here doesn't reach that brown.
inline constexpr Color PANEL = Color::rgb(0x3B2A22);
// A warm grey, with red 106, green 96 and blue 88, where GREY_750 leans the other way, towards
// blue.
inline constexpr Color GREY = Color::rgb(0x6A6058);

// Golds: the game's gold, the menu's highlight gold, the frames' dark edge.
inline constexpr Color GOLD = Color::rgb(0xFFC531);
// Retinting this moves the gold chest but not the gold league, which takes GOLD; the two are 13
// apart in green (210 against 197) and 14 in blue.
inline constexpr Color SAFFRON = Color::rgb(0xFFD23F);
// Same red and green as BROWN_630; blue alone parts them, 18 here against 42 there.
inline constexpr Color GOLD_DARK = Color::rgb(0x9A6A12);

// The buttons' and currencies' colours.
inline constexpr Color RED = Color::rgb(0xE0483A);
// STATUS_COL takes this for "online", so a new button green recolours that status too.
inline constexpr Color GREEN = Color::rgb(0x4CC96A);
// The BLUE_ steps further down are independent literals: editing this one leaves them as they are.
inline constexpr Color BLUE = Color::rgb(0x2F8CE8);
// Level with LEAGUE_PLATINUM in green (223 against 224), but deeper, with red at 61 against 99.
inline constexpr Color GEM = Color::rgb(0x3DDFC0);

// A friend's status (online is GREEN, in a match RARITY_RARE).
inline constexpr Color OFFLINE = Color::rgb(0x8A7F74);

// Fighter rarities: common, rare, epic.
inline constexpr Color RARITY_COMMON = Color::rgb(0x7FA6C9);
// STATUS_COL takes this for "match", so a change made for the rare fighters also changes how a
// friend in a match is shown.
inline constexpr Color RARITY_RARE = Color::rgb(0xF39A2D);
inline constexpr Color RARITY_EPIC = Color::rgb(0xB45CF0);

// Leagues (the gold league is GOLD).
inline constexpr Color LEAGUE_BRONZE = Color::rgb(0xC77B3A);
// league_col also falls back to this, and its match is exact: "gold" gives GOLD, while "Gold" with
// a capital ends up here.
inline constexpr Color LEAGUE_SILVER = Color::rgb(0xC9D0D8);
inline constexpr Color LEAGUE_PLATINUM = Color::rgb(0x63E0D2);
inline constexpr Color LEAGUE_DIAMOND = Color::rgb(0x6FB8FF);
// A further league needs more than a constant here: LEAGUE_COL has a fixed size of 6, and an id
// without a row there is drawn in silver.
inline constexpr Color LEAGUE_CHAMPION = Color::rgb(0xC77DFF);

// Chests (the gold chest is SAFFRON).
inline constexpr Color CHEST_WOOD = Color::rgb(0xE0A86A);
// An icy blue with its blue at 255, where the silver league's stops at 216; BLUE_90 is only five
// units of green away.
inline constexpr Color CHEST_SILVER = Color::rgb(0xCFE3FF);
// Seven less in red and two less in green than LEAGUE_CHAMPION, with the same full blue; the chest
// and the league are still recoloured separately.
inline constexpr Color CHEST_ROYAL = Color::rgb(0xC07BFF);

// Near-blacks and dark neutral greys.
inline constexpr Color GREY_750 = Color::rgb(0x3B3A44);
inline constexpr Color GREY_810 = Color::rgb(0x2E2A36);
inline constexpr Color GREY_880 = Color::rgb(0x1C1922);
// The tint turns here: red is the highest channel (20 against 15 for blue), while in the three
// lighter greys blue is.
inline constexpr Color GREY_930 = Color::rgb(0x14110F);
// Keeps the red of GREY_930, 20, and lowers green to 12 and blue to 8, so it is browner as well as
// darker.
inline constexpr Color GREY_950 = Color::rgb(0x140C08);

// Browns: wood, leather, dark warm fills and burnt oranges.
inline constexpr Color BROWN_560 = Color::rgb(0x8A6E58);
inline constexpr Color BROWN_570 = Color::rgb(0x8A6A52);
inline constexpr Color BROWN_580 = Color::rgb(0x9C6A3E);
inline constexpr Color BROWN_590 = Color::rgb(0x8A6A4E);
// Steps don't fall channel by channel: red rises here to 176 from the 138 of BROWN_590, while blue
// drops from 78 to 16.
inline constexpr Color BROWN_600 = Color::rgb(0xB07A10);
inline constexpr Color BROWN_610 = Color::rgb(0x8A5A3C);
// BROWN_610, this step, BROWN_650 and BROWN_730 share red 138 and green 90; blue sets them apart,
// at 60, 58, 50 and 18.
inline constexpr Color BROWN_620 = Color::rgb(0x8A5A3A);
inline constexpr Color BROWN_630 = Color::rgb(0x9A6A2A);
inline constexpr Color BROWN_640 = Color::rgb(0x8B5A36);
inline constexpr Color BROWN_650 = Color::rgb(0x8A5A32);
inline constexpr Color BROWN_660 = Color::rgb(0x7A5A3A);
// Blue is zero, so this is a fully saturated burnt orange among much duller browns.
inline constexpr Color BROWN_670 = Color::rgb(0xB26A00);
inline constexpr Color BROWN_680 = Color::rgb(0x6B5340);
inline constexpr Color BROWN_690 = Color::rgb(0x6A5440);
inline constexpr Color BROWN_700 = Color::rgb(0x6B4A36);
inline constexpr Color BROWN_710 = Color::rgb(0x7A2E22);
inline constexpr Color BROWN_720 = Color::rgb(0x8A4B12);
inline constexpr Color BROWN_730 = Color::rgb(0x8A5A12);
// From here to BROWN_790 red holds at 90 while green falls from 70 to 58 and blue from 56 to 38,
// so the steps grow redder as they darken.
inline constexpr Color BROWN_740 = Color::rgb(0x5A4638);
inline constexpr Color BROWN_750 = Color::rgb(0x5A4636);
inline constexpr Color BROWN_760 = Color::rgb(0x5A4434);
inline constexpr Color BROWN_770 = Color::rgb(0x5A3E2B);
// One unit of blue below BROWN_770 (42 against 43): hard to see, but enough to fail an exact pixel
// comparison if the two are swapped.
inline constexpr Color BROWN_780 = Color::rgb(0x5A3E2A);
inline constexpr Color BROWN_790 = Color::rgb(0x5A3A26);
inline constexpr Color BROWN_800 = Color::rgb(0x4A362B);
inline constexpr Color BROWN_810 = Color::rgb(0x6B3608);
inline constexpr Color BROWN_820 = Color::rgb(0x4A3020);
inline constexpr Color BROWN_830 = Color::rgb(0x4A2E1E);
inline constexpr Color BROWN_840 = Color::rgb(0x4A2E1A);
inline constexpr Color BROWN_850 = Color::rgb(0x3A2A22);
// BROWN_850, this step and BROWN_870 differ in blue alone: 34, 32 and 30.
inline constexpr Color BROWN_860 = Color::rgb(0x3A2A20);
inline constexpr Color BROWN_870 = Color::rgb(0x3A2A1E);
inline constexpr Color BROWN_880 = Color::rgb(0x3A2418);
// Nearly INK, with one more in green and two more in blue; a change to INK doesn't carry over.
inline constexpr Color BROWN_890 = Color::rgb(0x2A1B14);
inline constexpr Color BROWN_900 = Color::rgb(0x26180F);

// Greyish browns.
inline constexpr Color TAUPE_530 = Color::rgb(0x8A7A68);
inline constexpr Color TAUPE_540 = Color::rgb(0x8A7260);
// The closest to a true grey in this family: red and blue are 17 apart, against 42 in TAUPE_540.
inline constexpr Color TAUPE_550 = Color::rgb(0x7C736B);
inline constexpr Color TAUPE_580 = Color::rgb(0x7A6A5A);
inline constexpr Color TAUPE_610 = Color::rgb(0x6E6259);
inline constexpr Color TAUPE_640 = Color::rgb(0x6A5A4E);
inline constexpr Color TAUPE_680 = Color::rgb(0x5A5048);
inline constexpr Color TAUPE_760 = Color::rgb(0x4A3A30);

// Sand and parchment: pale warm tints.
inline constexpr Color SAND_140 = Color::rgb(0xE8DFCF);
inline constexpr Color SAND_160 = Color::rgb(0xE6DCC6);
inline constexpr Color SAND_170 = Color::rgb(0xE6D8C0);
inline constexpr Color SAND_190 = Color::rgb(0xDCD3C2);
inline constexpr Color SAND_200 = Color::rgb(0xD9D0C2);
inline constexpr Color SAND_250 = Color::rgb(0xD9C7A3);
inline constexpr Color SAND_340 = Color::rgb(0xB9AC98);
inline constexpr Color SAND_350 = Color::rgb(0xB9A88E);
inline constexpr Color SAND_360 = Color::rgb(0xC4AE84);
inline constexpr Color SAND_370 = Color::rgb(0xB8A890);
inline constexpr Color SAND_440 = Color::rgb(0x9A8E84);
// Much stronger than the sands beside it: red and blue are 91 apart, against 22 in SAND_440 and 34
// in SAND_460.
inline constexpr Color SAND_450 = Color::rgb(0xB98A5E);
inline constexpr Color SAND_460 = Color::rgb(0x9A8A78);
inline constexpr Color SAND_480 = Color::rgb(0x9A866E);
inline constexpr Color SAND_490 = Color::rgb(0x8C8278);

// Reds and crimsons.
inline constexpr Color RED_420 = Color::rgb(0xF0413A);
inline constexpr Color RED_460 = Color::rgb(0xC8554A);
inline constexpr Color RED_470 = Color::rgb(0xD2493C);
// The role colour RED with its red lowered from 224 to 200, green and blue unchanged. It is
// written out, so it doesn't follow a new RED.
inline constexpr Color RED_490 = Color::rgb(0xC8483A);
// Blue, 58, stands above green, 40, which pushes this towards crimson; RED_770 is the only other
// numbered red built that way.
inline constexpr Color RED_500 = Color::rgb(0xD8283A);
inline constexpr Color RED_510 = Color::rgb(0xC9452F);
inline constexpr Color RED_530 = Color::rgb(0xB5473A);
inline constexpr Color RED_540 = Color::rgb(0xC0392B);
inline constexpr Color RED_550 = Color::rgb(0xC8321F);
inline constexpr Color RED_560 = Color::rgb(0xB8322A);
inline constexpr Color RED_570 = Color::rgb(0xB5382C);
inline constexpr Color RED_650 = Color::rgb(0x8A2F2A);
inline constexpr Color RED_770 = Color::rgb(0x5A1A22);

// Corals and salmon.
inline constexpr Color CORAL_140 = Color::rgb(0xFFC2B8);
// Red is 255 in all five corals, so their depth comes from green and blue, which go from 194 and
// 184 in CORAL_140 to 106 and 90 in CORAL_320.
inline constexpr Color CORAL_190 = Color::rgb(0xFFA8A0);
inline constexpr Color CORAL_230 = Color::rgb(0xFF9A8A);
inline constexpr Color CORAL_260 = Color::rgb(0xFF8A7A);
inline constexpr Color CORAL_320 = Color::rgb(0xFF6A5A);

// Oranges.
inline constexpr Color ORANGE_170 = Color::rgb(0xFFD9A8);
inline constexpr Color ORANGE_250 = Color::rgb(0xFFB080);
inline constexpr Color ORANGE_260 = Color::rgb(0xFFC27A);
inline constexpr Color ORANGE_290 = Color::rgb(0xFFC06A);
inline constexpr Color ORANGE_320 = Color::rgb(0xFF9A5A);
inline constexpr Color ORANGE_330 = Color::rgb(0xFFB45A);
inline constexpr Color ORANGE_360 = Color::rgb(0xE8A860);
inline constexpr Color ORANGE_370 = Color::rgb(0xD9A066);
inline constexpr Color ORANGE_390 = Color::rgb(0xFF8A3A);
inline constexpr Color ORANGE_400 = Color::rgb(0xD9905A);
inline constexpr Color ORANGE_420 = Color::rgb(0xFF8A2A);
inline constexpr Color ORANGE_430 = Color::rgb(0xFFA02A);
inline constexpr Color ORANGE_440 = Color::rgb(0xC8955A);
// Vivid and muted oranges share one scale: red 255 and blue 30 here, after 200 and 90 in
// ORANGE_440.
inline constexpr Color ORANGE_450 = Color::rgb(0xFF6A1E);
inline constexpr Color ORANGE_460 = Color::rgb(0xE0703A);
inline constexpr Color ORANGE_470 = Color::rgb(0xE8742A);
inline constexpr Color ORANGE_490 = Color::rgb(0xD9822B);
inline constexpr Color ORANGE_550 = Color::rgb(0xC8781E);
inline constexpr Color ORANGE_560 = Color::rgb(0xC8741A);

// Ambers and golds, from cream to deep gold.
inline constexpr Color AMBER_40 = Color::rgb(0xFFF9EC);
// Four less in green than YELLOW_110 and otherwise equal: the same number in two families, so the
// prefix matters.
inline constexpr Color AMBER_110 = Color::rgb(0xFFF2C8);
inline constexpr Color AMBER_120 = Color::rgb(0xF3E6CC);
inline constexpr Color AMBER_130 = Color::rgb(0xFFE9C0);
inline constexpr Color AMBER_140 = Color::rgb(0xF3E6C8);
inline constexpr Color AMBER_150 = Color::rgb(0xEDE3CC);
inline constexpr Color AMBER_160 = Color::rgb(0xF3E2B8);
inline constexpr Color AMBER_170 = Color::rgb(0xF6E2B3);
inline constexpr Color AMBER_180 = Color::rgb(0xFFE7A8);
inline constexpr Color AMBER_190 = Color::rgb(0xFFE9A8);
inline constexpr Color AMBER_200 = Color::rgb(0xE8D8BE);
inline constexpr Color AMBER_210 = Color::rgb(0xE8DABB);
inline constexpr Color AMBER_220 = Color::rgb(0xFFE9A0);
inline constexpr Color AMBER_230 = Color::rgb(0xF3DDA8);
inline constexpr Color AMBER_240 = Color::rgb(0xFFD08A);
inline constexpr Color AMBER_250 = Color::rgb(0xFFE08A);
inline constexpr Color AMBER_260 = Color::rgb(0xFFD27A);
inline constexpr Color AMBER_270 = Color::rgb(0xD9C29A);
inline constexpr Color AMBER_290 = Color::rgb(0xFFD76A);
inline constexpr Color AMBER_360 = Color::rgb(0xFFB347);
inline constexpr Color AMBER_370 = Color::rgb(0xF2C14E);
inline constexpr Color AMBER_420 = Color::rgb(0xEDBB3B);
inline constexpr Color AMBER_430 = Color::rgb(0xE9A23B);
inline constexpr Color AMBER_440 = Color::rgb(0xF2C230);
inline constexpr Color AMBER_450 = Color::rgb(0xC99A52);
inline constexpr Color AMBER_470 = Color::rgb(0xE39A2B);
inline constexpr Color AMBER_490 = Color::rgb(0xE8A91C);
inline constexpr Color AMBER_520 = Color::rgb(0xD9A21E);
inline constexpr Color AMBER_570 = Color::rgb(0xC98A12);

// Pale yellows.
inline constexpr Color YELLOW_110 = Color::rgb(0xFFF6C8);
// Blue does most of the work in the three yellows, at 200, 168 and 128, while red stays at 255 and
// green at 230 or more.
inline constexpr Color YELLOW_170 = Color::rgb(0xFFF2A8);
inline constexpr Color YELLOW_250 = Color::rgb(0xFFE680);

// Greens.
inline constexpr Color GREEN_150 = Color::rgb(0xCDF0C0);
inline constexpr Color GREEN_180 = Color::rgb(0xC4EDB4);
inline constexpr Color GREEN_200 = Color::rgb(0xBFE8B0);
inline constexpr Color GREEN_220 = Color::rgb(0x9CF09C);
inline constexpr Color GREEN_280 = Color::rgb(0x8CE59A);
// Cooler than the role colour GREEN: less red (60 against 76) and more blue (127 against 106).
inline constexpr Color GREEN_480 = Color::rgb(0x3CCB7F);
inline constexpr Color GREEN_520 = Color::rgb(0x6E9A5A);
inline constexpr Color GREEN_540 = Color::rgb(0x4CA04C);
inline constexpr Color GREEN_560 = Color::rgb(0x3FA34D);
// Red stays at 46 from here through GREEN_680; those nine steps differ in green, between 158 and
// 122, and in blue, between 110 and 50.
inline constexpr Color GREEN_590 = Color::rgb(0x2E9C6E);
inline constexpr Color GREEN_600 = Color::rgb(0x2E9E4E);
inline constexpr Color GREEN_610 = Color::rgb(0x2E9E55);
inline constexpr Color GREEN_620 = Color::rgb(0x2E9A4A);
inline constexpr Color GREEN_640 = Color::rgb(0x2E8B4A);
inline constexpr Color GREEN_650 = Color::rgb(0x2E8B4E);
inline constexpr Color GREEN_660 = Color::rgb(0x2E7D32);
inline constexpr Color GREEN_670 = Color::rgb(0x2E7D46);
inline constexpr Color GREEN_680 = Color::rgb(0x2E7A44);
inline constexpr Color GREEN_700 = Color::rgb(0x1F7A3C);
inline constexpr Color GREEN_730 = Color::rgb(0x23672F);
inline constexpr Color GREEN_760 = Color::rgb(0x1E5A32);

// Teals and turquoise.
inline constexpr Color TEAL_240 = Color::rgb(0x9FE3E0);
inline constexpr Color TEAL_280 = Color::rgb(0x8FE0D8);
inline constexpr Color TEAL_310 = Color::rgb(0x7FE3D8);
// The one teal whose blue, 212, passes its green, 205, so it leans towards the sky blues.
inline constexpr Color TEAL_420 = Color::rgb(0x56CDD4);
inline constexpr Color TEAL_550 = Color::rgb(0x2FB5A8);
inline constexpr Color TEAL_600 = Color::rgb(0x3F8F8A);
inline constexpr Color TEAL_610 = Color::rgb(0x1FA8A0);
inline constexpr Color TEAL_620 = Color::rgb(0x2F9488);
inline constexpr Color TEAL_660 = Color::rgb(0x1F8F88);
inline constexpr Color TEAL_670 = Color::rgb(0x1F8A7A);
inline constexpr Color TEAL_690 = Color::rgb(0x1D7F76);

// Sky and cyan blues.
inline constexpr Color SKY_70 = Color::rgb(0xD9F0FF);
inline constexpr Color SKY_200 = Color::rgb(0x9AD8FF);
// TEAL_550 with blue raised from 168 to 196; red 47 and green 181 are the same.
inline constexpr Color SKY_520 = Color::rgb(0x2FB5C4);
inline constexpr Color SKY_550 = Color::rgb(0x2FA6B8);

// Blues.
inline constexpr Color BLUE_70 = Color::rgb(0xDCE9FF);
inline constexpr Color BLUE_90 = Color::rgb(0xCFE8FF);
inline constexpr Color BLUE_130 = Color::rgb(0xBFE0FF);
inline constexpr Color BLUE_170 = Color::rgb(0xA8D0FF);
inline constexpr Color BLUE_190 = Color::rgb(0x9FB6FF);
inline constexpr Color BLUE_200 = Color::rgb(0x9FC6FF);
inline constexpr Color BLUE_220 = Color::rgb(0x8FC4FF);
inline constexpr Color BLUE_340 = Color::rgb(0x8FA9C4);
inline constexpr Color BLUE_370 = Color::rgb(0x6F7FD0);
inline constexpr Color BLUE_430 = Color::rgb(0x4C6BD6);
inline constexpr Color BLUE_440 = Color::rgb(0x3F6FE0);
inline constexpr Color BLUE_450 = Color::rgb(0x3F7FE0);
inline constexpr Color BLUE_500 = Color::rgb(0x2F6FD0);
inline constexpr Color BLUE_510 = Color::rgb(0x2B7FC8);
// BLUE_500 with eight less in blue, 200 against 208.
inline constexpr Color BLUE_520 = Color::rgb(0x2F6FC8);
inline constexpr Color BLUE_530 = Color::rgb(0x3E7FB8);
inline constexpr Color BLUE_550 = Color::rgb(0x2B5FB8);
inline constexpr Color BLUE_650 = Color::rgb(0x1F5C96);
inline constexpr Color BLUE_680 = Color::rgb(0x27467E);
inline constexpr Color BLUE_690 = Color::rgb(0x34406E);
inline constexpr Color BLUE_780 = Color::rgb(0x20304E);
// Blue is only 54 of 255 but more than twice the green, 23, so it still has a hue where the GREY_
// near-blacks have little.
inline constexpr Color BLUE_860 = Color::rgb(0x101736);

// Cool greys: slate and dusk.
inline constexpr Color SLATE_150 = Color::rgb(0xCFD8E0);
inline constexpr Color SLATE_430 = Color::rgb(0x8C8A9A);
inline constexpr Color SLATE_450 = Color::rgb(0x8A8494);
inline constexpr Color SLATE_550 = Color::rgb(0x6A5A8C);
// Here and in SLATE_590 green passes red (107 against 91 here), turning them towards blue;
// SLATE_610 goes back to violet, with green lowest.
inline constexpr Color SLATE_580 = Color::rgb(0x5B6B7A);
inline constexpr Color SLATE_590 = Color::rgb(0x55627A);
inline constexpr Color SLATE_610 = Color::rgb(0x5A4E78);

// Indigos and night blues.
inline constexpr Color INDIGO_410 = Color::rgb(0x7A5BD0);
inline constexpr Color INDIGO_460 = Color::rgb(0x7A5AB8);
inline constexpr Color INDIGO_500 = Color::rgb(0x6A46B8);
inline constexpr Color INDIGO_580 = Color::rgb(0x3B3F9A);
// Red and green are level at 58, so the hue is plain blue; in the indigos after it red is above
// green, which tints them violet.
inline constexpr Color INDIGO_620 = Color::rgb(0x3A3A8A);
inline constexpr Color INDIGO_670 = Color::rgb(0x4A3E6A);
inline constexpr Color INDIGO_740 = Color::rgb(0x2E2A5C);
inline constexpr Color INDIGO_750 = Color::rgb(0x3A2A5A);
inline constexpr Color INDIGO_770 = Color::rgb(0x2B2350);
inline constexpr Color INDIGO_800 = Color::rgb(0x2A1650);
inline constexpr Color INDIGO_810 = Color::rgb(0x2C2440);
inline constexpr Color INDIGO_850 = Color::rgb(0x1C1638);

// Violets and purples.
inline constexpr Color VIOLET_410 = Color::rgb(0x8A4FE0);
// VIOLET_410, this step and VIOLET_470 differ in blue alone: 224, 216 and 192.
inline constexpr Color VIOLET_420 = Color::rgb(0x8A4FD8);
inline constexpr Color VIOLET_470 = Color::rgb(0x8A4FC0);
inline constexpr Color VIOLET_500 = Color::rgb(0x7A4FB0);
inline constexpr Color VIOLET_520 = Color::rgb(0x7A3DB8);
inline constexpr Color VIOLET_530 = Color::rgb(0x6E48A8);
inline constexpr Color VIOLET_580 = Color::rgb(0x5E2FA8);
// Almost a grey: its channels lie within 14 of each other, as they do in VIOLET_710.
inline constexpr Color VIOLET_630 = Color::rgb(0x5A5462);
inline constexpr Color VIOLET_640 = Color::rgb(0x5B2E8C);
inline constexpr Color VIOLET_650 = Color::rgb(0x5A2E8A);
inline constexpr Color VIOLET_710 = Color::rgb(0x4A4452);
inline constexpr Color VIOLET_770 = Color::rgb(0x3A2350);
inline constexpr Color VIOLET_820 = Color::rgb(0x2C1846);
inline constexpr Color VIOLET_850 = Color::rgb(0x24143A);
inline constexpr Color VIOLET_890 = Color::rgb(0x1A0F2A);
inline constexpr Color VIOLET_910 = Color::rgb(0x130A22);

// Pinks and magentas.
inline constexpr Color PINK_90 = Color::rgb(0xFFD0E8);
inline constexpr Color PINK_310 = Color::rgb(0xE57AA8);
inline constexpr Color PINK_520 = Color::rgb(0xB4407A);
// The same red as BROWN_880, 58, but blue is above green here, which gives wine rather than brown.
inline constexpr Color PINK_850 = Color::rgb(0x3A1420);

}  // namespace qv::pal
