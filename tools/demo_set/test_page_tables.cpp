// The test menu: the page-handler table, the menu-line tables of the menu
// pages (column, row, text, page opened), the value-text tables the
// settings pages show, the switch test's lines, the pattern pages, the
// bookkeeping's sub-pages and the calibration target's tiles.
//
// Page numbers 0, 10, 12, 17, 18 and 29 are fixed by the code (the direct
// entry's stack, the pattern pages, the bookkeeping browser's push); the
// others, which line opens which page, the texts and the defaults come with
// a ROM set and are this set's own. Texts the pages read at fixed addresses
// are left empty (the pages print them as empty strings), and so is the
// settings defaults table: every setting's factory default is 0, which the
// settings check keeps and which the stage runs were measured with.
#include <initializer_list>

#include "tools/demo_set/demo_set.h"

namespace demo {

namespace {

constexpr u32 kPageTable = 0x8022A690u;

// Page numbers of this set.
enum : u16 {
  kTop = 0,
  kGameSettings = 1,
  kPlaySettings = 2,
  kSoundTest = 4,
  kBookkeeping = 6,
  kSystemMenu = 7,
  kOneShotCalibration = 9,
  kStatusMenu = 10,
  kThreeLineMenu = 11,
  kGunCapture = 12,
  kFourStepCalibration = 13,
  kSoundStatus = 14,
  kNotice = 15,
  kSelectorEdit = 16,
  kPatternMenu = 17,
  kPattern = 18,
  kClearAll = 19,
  kEditCoinsA = 20,
  kEditCoinsB = 21,
  kEditCoinSwitch = 22,
  kEditLives = 23,
  kEditLevel = 24,
  kEditSound = 25,
  kRankingReset = 26,
  kSwitchTest = 27,
  kPulseTest = 28,
  kClearBookkeeping = 29,
  kLevelA = 30,
  kLevelB = 31,
  kSoundNumber = 32,
};

constexpr struct {
  u16 page;
  u32 routine;
} kPages[] = {
    {kTop, 0x8000C52Cu},
    {kGameSettings, 0x8000C7E8u},
    {kPlaySettings, 0x8000CE9Cu},
    {kSoundTest, 0x8000E368u},
    {kBookkeeping, 0x8000F124u},
    {kSystemMenu, 0x8000EB14u},
    {kStatusMenu, 0x8000D780u},
    {kThreeLineMenu, 0x8000D95Cu},
    {kOneShotCalibration, 0x8000F94Cu},
    {kGunCapture, 0x8000FE34u},
    {kFourStepCalibration, 0x8000FA78u},
    {kSoundStatus, 0x8000DB28u},
    {kNotice, 0x8000FD60u},
    {kSelectorEdit, 0x8000EE3Cu},
    {kPatternMenu, 0x8000E028u},
    {kPattern, 0x8000E1BCu},
    {kClearAll, 0x8000EF70u},
    {kEditCoinsA, 0x8000CAB0u},
    {kEditCoinsB, 0x8000CC14u},
    {kEditCoinSwitch, 0x8000CD78u},
    {kEditLives, 0x8000D128u},
    {kEditLevel, 0x8000D254u},
    {kEditSound, 0x8000D37Cu},
    {kRankingReset, 0x8000D4A0u},
    {kSwitchTest, 0x8000DD1Cu},
    {kPulseTest, 0x8000DF34u},
    {kClearBookkeeping, 0x8000F370u},
    {kLevelA, 0x8000E660u},
    {kLevelB, 0x8000E774u},
    {kSoundNumber, 0x8000E888u},
};

struct menu_line {
  u16 column, row;
  const char* text;
  u16 opens;  // not read on a menu's back line
};

// A menu page's lines: 12 bytes each, in line order.
void put_menu(guest_image& img, u32 table, const menu_line* lines, u32 n) {
  for (u32 i = 0; i < n; ++i) {
    const u32 line = table + 12 * i;
    img.w16(line + 0, lines[i].column);
    img.w16(line + 2, lines[i].row);
    img.w32(line + 4, img.alloc_str(lines[i].text));
    img.w16(line + 8, lines[i].opens);
  }
}

// The top page's lines: line 2 opens page 10, as the direct entry's stack
// ({0, 2}, {10, 2}) has it. Page 12, where the direct entry opens, is the
// gun's capture-and-test screen, which no line opens: it is left only with
// the test mode.
constexpr menu_line kTopLines[7] = {
    {8, 5, "GAME SETTINGS", kGameSettings}, {8, 7, "PLAY SETTINGS", kPlaySettings},
    {8, 9, "STATUS", kStatusMenu},          {8, 11, "SOUND TEST", kSoundTest},
    {8, 13, "PATTERN TEST", kPatternMenu},  {8, 15, "BOOKKEEPING", kBookkeeping},
    {8, 17, "SYSTEM", kSystemMenu},
};
// The settings menus: line 0 goes back, the others open the edit page of
// the value on their row.
constexpr menu_line kGameSettingLines[4] = {{5, 20, "EXIT", 0},
                                            {5, 7, "COINS", kEditCoinsA},
                                            {5, 9, "CREDITS", kEditCoinsB},
                                            {5, 12, "FREE PLAY", kEditCoinSwitch}};
constexpr menu_line kPlaySettingLines[5] = {{5, 20, "EXIT", 0},
                                            {5, 7, "LIVES", kEditLives},
                                            {5, 9, "LEVEL", kEditLevel},
                                            {5, 11, "DEMO SOUND", kEditSound},
                                            {5, 14, "RANKING RESET", kRankingReset}};
constexpr menu_line kStatusLines[5] = {{6, 12, "EXIT", 0},
                                       {6, 14, "SWITCH TEST", kSwitchTest},
                                       {6, 16, "GUN CALIBRATION", kOneShotCalibration},
                                       {6, 18, "OUTPUT TEST", kPulseTest},
                                       {6, 20, "MORE", kThreeLineMenu}};
constexpr menu_line kThreeLines[3] = {
    {10, 6, "EXIT", 0}, {10, 8, "GUN ADJUST", kFourStepCalibration}, {10, 10, "SOUND CPU", kSoundStatus}};
constexpr menu_line kSoundLines[4] = {
    {5, 22, "EXIT", 0}, {5, 7, "LEVEL A", kLevelA}, {5, 9, "LEVEL B", kLevelB}, {5, 12, "SOUND NUMBER", kSoundNumber}};
// The system menu: line 1 opens a full page, lines 2 and 3 edit in place
// (the selector on row 15, the clear on row 17).
constexpr menu_line kSystemLines[4] = {{5, 20, "EXIT", 0},
                                       {5, 22, "VERSION", kNotice},
                                       {5, 15, "SELECTOR", kSelectorEdit},
                                       {5, 17, "CLEAR ALL", kClearAll}};

constexpr u32 kTopTable = 0x8022A46Cu, kGameSettingTable = 0x8022A4C0u, kPlaySettingTable = 0x8022A4F0u;
constexpr u32 kStatusTable = 0x8022A52Cu, kThreeLineTable = 0x8022A568u, kPatternLines = 0x8022A58Cu;
constexpr u32 kSoundTable = 0x8022A610u, kSystemTable = 0x8022A640u;

// Value texts by settings value.
void put_texts(guest_image& img, u32 table, std::initializer_list<const char*> texts) {
  u32 k = 0;
  for (const char* t : texts) img.w32(table + 4 * k++, img.alloc_str(t));
}

constexpr u32 kFooterWord = 0x802C2550u;
constexpr u32 kCountTexts = 0x802C27F4u;    // 4 words
constexpr u32 kSwitchLines = 0x8011AA68u;   // 8 lines of 8 bytes: name, mask
constexpr u32 kPatternCases = 0x8011AF40u;  // 11 case addresses
constexpr u32 kFirstPatternCase = 0x80026764u;
constexpr u32 kTargetTiles = 0x8022A670u;  // 4 x 4 halfwords

// The bookkeeping's six sub-pages: the totals, the histograms, then the
// four tables of games by group (two kinds, groups 0-4 and 5-9).
constexpr u32 kBookkeepingPages = 0x802C2C24u;
constexpr u32 kBookkeepingPageRoutines[6] = {0x80010EC8u, 0x80011868u, 0x80011BD4u,
                                             0x80011DB8u, 0x80011F9Cu, 0x80012180u};

// The pattern pages' blocks (x, y, row step in cells, then {repeat, tile
// line} pairs up to a negative repeat), by page; every block here has room
// for one pair.
constexpr u32 kPatternBlocks[11][5] = {
    {0x8022ACF0u},
    {0x8022AE1Cu, 0x8022AE34u},
    {0x8022AF60u, 0x8022AF78u},
    {0x8022AFC0u},
    {0x8022AFFCu},
    {0x8022B038u},
    {0x8022B064u, 0x8022B07Cu, 0x8022B094u, 0x8022B0ACu, 0x8022B0C4u},
    {0x8022B184u},
    {0x8022B274u},
    {0x8022B2C4u},
    {0x8022B354u},
};
constexpr u32 kPatternGlyphs = 0x300;  // the pages' glyph tiles
constexpr s16 kRunLine = 0, kCellLine = 1;

// A tile line of runs: two half-screen runs of neighbouring glyphs.
u32 put_run_line(guest_image& img, u16 tile) {
  const u32 at = img.alloc(14);
  const s16 halves[7] = {kRunLine, 19, s16(tile), 19, s16(tile + 1), -1, 0};
  for (u32 i = 0; i < 7; ++i) img.w16(at + 2 * i, u16(halves[i]));
  return at;
}

// A tile line of eight single cells, glyphs counting up.
u32 put_cell_line(guest_image& img, u16 tile) {
  const u32 at = img.alloc(20);
  img.w16(at, u16(kCellLine));
  img.w16(at + 2, 7);
  for (u32 i = 0; i < 8; ++i) img.w16(at + 4 + 2 * i, u16(tile + i));
  return at;
}

// Page p's first block fills the screen with its run line; further blocks
// lay a few rows of single cells over it, each lower and further right.
void put_patterns(guest_image& img) {
  for (u32 p = 0; p < 11; ++p)
    for (u32 b = 0; b < 5 && kPatternBlocks[p][b] != 0; ++b) {
      const u32 block = kPatternBlocks[p][b];
      const u16 tile = u16(kPatternGlyphs + 2 * p + b);
      img.w32(block + 0, 4 * b);
      img.w32(block + 4, 3 * b);
      img.w32(block + 8, 64);  // one row down a repeat
      img.w32(block + 12, b == 0 ? 29 : 2);
      img.w32(block + 16, b == 0 ? put_run_line(img, tile) : put_cell_line(img, tile));
      img.w32(block + 20, 0xFFFFFFFFu);
    }
}

}  // namespace

void put_test_page_tables(guest_image& img) {
  for (const auto& p : kPages) img.w32(kPageTable + 4 * p.page, p.routine);
  put_menu(img, kTopTable, kTopLines, 7);
  put_menu(img, kGameSettingTable, kGameSettingLines, 4);
  put_menu(img, kPlaySettingTable, kPlaySettingLines, 5);
  put_menu(img, kStatusTable, kStatusLines, 5);
  put_menu(img, kThreeLineTable, kThreeLines, 3);
  put_menu(img, kSoundTable, kSoundLines, 4);
  put_menu(img, kSystemTable, kSystemLines, 4);
  // The pattern menu's back line and its ten patterns (page field not read).
  static const char* const patterns[11] = {"EXIT",      "PATTERN 0", "PATTERN 1", "PATTERN 2", "PATTERN 3", "PATTERN 4",
                                           "PATTERN 5", "PATTERN 6", "PATTERN 7", "PATTERN 8", "PATTERN 9"};
  for (u32 i = 0; i < 11; ++i) {
    const menu_line line = {12, u16(4 + 2 * i), patterns[i], 0};
    put_menu(img, kPatternLines + 12 * i, &line, 1);
  }
  for (u32 k = 0; k < 11; ++k) img.w32(kPatternCases + 4 * k, kFirstPatternCase + 16 * k);
  put_patterns(img);
  for (u32 k = 0; k < 6; ++k) img.w32(kBookkeepingPages + 4 * k, kBookkeepingPageRoutines[k]);

  // Value texts: the coin switch (0x8022A464), the level (0x8022A410), the
  // demo sound (0x8022A458), the settings page's toggle (0x8022A448) and the
  // selector (0x8022A424, values 0-6); the switch test's state texts.
  put_texts(img, 0x8022A464u, {"OFF", "ON"});
  put_texts(img, 0x8022A410u, {"VERY EASY", "EASY", "NORMAL", "HARD", "VERY HARD"});
  put_texts(img, 0x8022A458u, {"OFF", "ON"});
  put_texts(img, 0x8022A448u, {"OFF", "ON"});
  put_texts(img, 0x8022A424u, {"TYPE 0", "TYPE 1", "TYPE 2", "TYPE 3", "TYPE 4", "TYPE 5", "TYPE 6"});
  put_texts(img, 0x8022A450u, {"OFF", "ON"});
  put_texts(img, kCountTexts, {"", "+1000", "+2000", "+3000"});
  img.w32(kFooterWord, img.alloc_str("SELECT: UP/DOWN  ENTER: START"));

  // The switch test's lines: name and the bit of the held-switch word.
  static const struct {
    const char* name;
    u16 mask;
  } switches[8] = {{"COIN", 0x0001},  {"TEST", 0x0004}, {"SERVICE", 0x0008}, {"TRIGGER", 0x0100},
                   {"PEDAL", 0x0080}, {"UP", 0x1000},   {"DOWN", 0x2000},    {"ENTER", 0x4200}};
  for (u32 i = 0; i < 8; ++i) {
    img.w32(kSwitchLines + 8 * i, img.alloc_str(switches[i].name));
    img.w16(kSwitchLines + 8 * i + 4, switches[i].mask);
  }

  // The calibration target: a ring of frame tiles around four centre tiles
  // (tile codes plausible for the set's font).
  for (u32 r = 0; r < 4; ++r)
    for (u32 c = 0; c < 4; ++c) {
      const bool centre = (r == 1 || r == 2) && (c == 1 || c == 2);
      img.w16(kTargetTiles + 8 * r + 2 * c, u16(centre ? 0x2A : 0x2B));
    }
}

}  // namespace demo
