// Test mode on the demonstration ROM set: the test switch held, the menu's
// pages walked with scripted presses of the cabinet's switches, each page's
// own state words checked at the end, no trap, FP stop or unknown jump.
//
// The scripted switches reach the switch word as: 0x40 up (0x1000), 0x80
// down (0x2000), 0x100 select (0x0200, with 0x4000), 0x10 the trigger
// switch (0x0100), 0x20 the pedal switch (0x0080), 0x08 the test switch
// (0x0004).
#include <cstdio>
#include <string>

#include "core/testing/whole_run.h"

namespace {

using namespace whole_test;

// Test-menu state words.
constexpr u32 kPage = 0x802CE7D4u;      // s16 current page
constexpr u32 kDepth = 0x802CE7DAu;     // s16 page-stack depth
constexpr u32 kStack = 0x802CFAA0u;     // {page, cursor} halfword pairs
constexpr u32 kCursor = 0x802CEDF6u;    // s16
constexpr u32 kSubPage = 0x802CE7DCu;   // s16 bookkeeping sub-page
constexpr u32 kChoice = 0x802CE7C4u;    // confirmation pages' choice
constexpr u32 kSettings = 0x802CEE00u;  // 22 bytes
constexpr u32 kTestMode = 0x40;
constexpr u32 kBackupCleared = 0x802CEF40u;  // s32: 1 when the store was found unformatted

// Scripted presses for a walk through the menu, one action every 8 frames
// from frame `first` on, each press 3 frames long (shorter than the 30
// frames after which a held switch repeats): D down, U up, S select, T the
// trigger switch, G the pedal switch, L leave (up held while select is
// pressed), W a wait; blanks only group the actions. Returns the list and
// sets `end` to the frame after the last action.
std::string walk(const char* actions, u32 first, u32* end) {
  std::string out;
  u32 t = first;
  auto press = [&](const char* bits, u32 at, u32 frames) {
    out += "," + std::string(bits) + "@" + std::to_string(at) + "+" + std::to_string(frames);
  };
  for (const char* a = actions; *a; ++a) {
    switch (*a) {
      case ' ':
        continue;
      case 'D':
        press("80", t, 3);
        break;
      case 'U':
        press("40", t, 3);
        break;
      case 'S':
        press("100", t, 3);
        break;
      case 'T':
        press("10", t, 3);
        break;
      case 'G':
        press("20", t, 3);
        break;
      case 'L':
        press("40", t, 6);
        press("100", t + 2, 3);
        break;
      default:
        break;  // W
    }
    t += 8;
  }
  *end = t;
  return out;
}

u8 byte(const whole_run& r, u32 addr) { return r.ram[addr & 0x3FFFFFu]; }

std::string hex(u32 v) {
  char b[16];
  std::snprintf(b, sizeof b, "%X", v);
  return b;
}

// The text layer's tile map in a text dump (the text bank from its start):
// 64 rows of 64 halfword cells.
constexpr size_t kTilemapInDump = 0x1E000;
constexpr u32 kCoinSwitchTexts = 0x8022A464u;  // the coin switch's value texts, by value

// Every page of the menu from the top page: the system menu first (its
// notice, the clear of all backup memory, the selector edit), then the two
// settings menus and each of their edit pages (a step on each value), the
// ranking reset, the status menu with the switch test, the one-shot gun
// calibration (the pedal switch starts it, a shot at the screen's centre
// ends it), the pulse test and the second menu under it (the four-step
// calibration with its three shots, sound-CPU status), the sound test with
// its two level pages and the sound-number page, the pattern menu and its
// ten patterns, and the bookkeeping browser through its six sub-pages to
// the clear of the bookkeeping. Every page is left the way it came, so the walk ends on the
// top page with the cursor on the bookkeeping line and an empty stack.
TEST(WholeTestMode, TheTestSwitchWalksEveryPageOfTheMenuAndBackToTheTop) {
  u32 sound_test = 0, end = 0;
  std::string presses = walk(
      "US DSS DDSUS USUS DDS"        // system menu
      "  DS DSUS DSDS DSUS DS"       // game settings
      "  DS DSUS DSUS DSUS DSDS DS"  // play settings, ranking reset
      "  DS DSL"                     // status menu: switch test
      " DSGWWTWWWWL"                 // one-shot calibration: start, shot, leave
      " DSTS"                        // pulse test
      " DS DSGWWTWWTWWTWWWWL"        // four-step calibration: start, three shots, leave
      " DSS DS DS",                  // sound-CPU status, back to the top
      670, &sound_test);
  presses += walk(
      "  DS DSUUS DSDS DSUSSS DS"  // sound test
      "  DS DS DDDDDDDDDUD S DS"   // pattern menu, patterns 0-9
      "  DS DSSSSSS DSUS DS",      // bookkeeping
      sound_test, &end);
  const whole_run r =
      run_whole("test mode pages", end + 40,
                "K9T4_KEYLOG=1 VDL_AIM=0.5:0.5@0 VDL_PRESS=8@650+" + std::to_string(end - 610) + presses);
  expect_clean(r);
  EXPECT_EQ(r.sword(kTopMode), s32(kTestMode));
  // Back on the top page, cursor on its line 5, nothing on the stack.
  EXPECT_EQ(s16(r.half(kPage)), 0);
  EXPECT_EQ(s16(r.half(kDepth)), 0);
  EXPECT_EQ(s16(r.half(kCursor)), 5);
  EXPECT_EQ(s16(r.half(kSubPage)), 0);  // the browser left on sub-page 0
  EXPECT_EQ(r.word(kChoice), 0u);       // the confirmation pages reset it
  // Each edit page stepped its byte once and saved it; leaving the sound
  // test's level pages and the selector edit kept theirs. Every default but
  // the lives (3) is 0 on this set, so up gives the minimum of a range (1)
  // and down from the minimum the maximum.
  const struct {
    u32 offset;
    u8 value;
  } edits[] = {
      {0x00, 1},  // coins, up from 0
      {0x01, 9},  // credits, down from 0 below the minimum 1: the maximum
      {0x02, 1},  // coin switch, up
      {0x04, 4},  // lives, up from 3
      {0x05, 1},  // level, up
      {0x07, 1},  // demo sound, up
      {0x0A, 0},  // the second level page: down from 0 stays 0
      {0x0B, 2},  // the first level page: up twice
      {0x10, 1},  // selector, up from 0 (after the clear of all memory)
  };
  for (const auto& e : edits) EXPECT_EQ(byte(r, kSettings + e.offset), e.value) << "settings byte " << e.offset;
  // The four-step calibration, the last one: the centre shot's readings as
  // references (non-zero: the gun follows them), the fixed scales 98 and
  // 120.
  EXPECT_GE(r.half(kSettings + 0x0C), 2u);
  EXPECT_NE(r.half(kSettings + 0x0E), 0u);
  EXPECT_EQ(r.half(kSettings + 0x12), 98u);
  EXPECT_EQ(r.half(kSettings + 0x14), 120u);
  // The pages and what they ran: every page of the walk, the bookkeeping's
  // six sub-pages, the patterns' display reset and the ten patterns'
  // workers, the clears (all backup memory, the bookkeeping, the rankings),
  // the pulse request, the sound check, the calibration screens with the
  // gun step and the hand-over of the references.
  for (u32 routine :
       {0x8000C52Cu, 0x8000C7E8u, 0x8000CE9Cu, 0x8000E368u, 0x8000F124u, 0x8000EB14u, 0x8000D780u, 0x8000D95Cu,
        0x8000F94Cu, 0x8000FA78u, 0x8000DB28u, 0x8000FD60u, 0x8000EE3Cu, 0x8000E028u, 0x8000E1BCu, 0x8000EF70u,
        0x8000CAB0u, 0x8000CC14u, 0x8000CD78u, 0x8000D128u, 0x8000D254u, 0x8000D37Cu, 0x8000D4A0u, 0x8000DD1Cu,
        0x8000DF34u, 0x8000F370u, 0x8000E660u, 0x8000E774u, 0x8000E888u, 0x8000D630u, 0x80010EC8u, 0x80011868u,
        0x80011BD4u, 0x80011DB8u, 0x80011F9Cu, 0x80012180u, 0x80026700u, 0x8002681Cu, 0x8002685Cu, 0x800268ACu,
        0x800268FCu, 0x8002693Cu, 0x8002697Cu, 0x800269BCu, 0x80026A3Cu, 0x80026A7Cu, 0x80026ABCu, 0x80090628u,
        0x800129F8u, 0x80023BA0u, 0x80090F70u, 0x8000E274u, 0x8009D9A8u, 0x8000F51Cu, 0x8000F6C4u, 0x8000F874u,
        0x80091010u, 0x80090C70u})
    EXPECT_TRUE(entered(r, routine)) << std::hex << routine;
  // The sound test's select presses play sound 0, the music, on voice 0
  // and, once the number page has made it 1, the effect on voice 1: the
  // chip keys the set's wave (bank 1, one 256-sample cycle, looping) on.
  bool music = false, effect = false;
  for (size_t at = r.log.find("[KEYON] f"); at != std::string::npos; at = r.log.find("[KEYON] f", at + 1)) {
    unsigned frame = 0, voice = 0, bank = 0, start = 0, stop = 0;
    if (std::sscanf(r.log.c_str() + at, "[KEYON] f%u v%u %x:%x-%x", &frame, &voice, &bank, &start, &stop) != 5)
      continue;
    if (frame < sound_test || bank != 1 || start != 0 || stop != 0xFF) continue;
    music = music || voice == 0;
    effect = effect || voice == 1;
  }
  EXPECT_TRUE(music);
  EXPECT_TRUE(effect);
  if (!HasFailure()) shell_run("rm -rf " + r.dir);
}

// Select held when the test switch goes on: the direct entry opens page 12
// (the gun's capture-and-test screen) over {page 0, line 2} and {page 10,
// line 2}. A shot at the screen's centre is captured as the gun's
// references; releasing the test switch leaves the test mode: the
// settings are saved, the credits taken and the set-up mode runs again.
TEST(WholeTestMode, DirectEntryCapturesTheGunAndReleasingTheSwitchLeaves) {
  u32 end = 0;
  const std::string presses = walk("WWWW T WWWWWWW", 680, &end);  // the shot at frame 712
  // Two coins first: a credit that leaving the test mode takes.
  const std::string env =
      "VDL_AIM=0.5:0.5@0 VDL_PRESS=1@560+6,1@590+6,100@630+30,8@650+" + std::to_string(end - 650) + presses;
  // A probe that stops before the shot sees the direct entry.
  const whole_run entry = run_whole("test mode direct entry", 700, env);
  expect_clean(entry);
  EXPECT_EQ(entry.sword(kTopMode), s32(kTestMode));
  EXPECT_EQ(s16(entry.half(kPage)), 12);
  EXPECT_EQ(s16(entry.half(kDepth)), 2);
  EXPECT_EQ(entry.word(kStack), 0x00000002u);      // {page 0, line 2}
  EXPECT_EQ(entry.word(kStack + 4), 0x000A0002u);  // {page 10, line 2}
  EXPECT_EQ(s16(entry.half(kCursor)), 0);
  EXPECT_EQ(entry.half(kSettings + 0x12), 97u);  // the set's default scales, before the capture
  if (!HasFailure()) shell_run("rm -rf " + entry.dir);

  const whole_run r = run_whole("test mode capture and exit", end + 300, env);
  expect_clean(r);
  // Out of the test mode: the set-up mode's frames run again, the credit
  // is gone.
  EXPECT_EQ(r.sword(kTopMode), 11);
  EXPECT_EQ(r.sword(kCredits), 0);
  // The capture: the centre shot's readings as references, 98 in both
  // scales.
  EXPECT_GE(r.half(kSettings + 0x0C), 2u);
  EXPECT_NE(r.half(kSettings + 0x0E), 0u);
  EXPECT_EQ(r.half(kSettings + 0x12), 98u);
  EXPECT_EQ(r.half(kSettings + 0x14), 98u);
  for (u32 routine : {0x8000FE34u, 0x800912D8u, 0x80091010u, 0x80090C70u})
    EXPECT_TRUE(entered(r, routine)) << std::hex << routine;
  if (!HasFailure()) shell_run("rm -rf " + r.dir);
}

// DIP switch 1 off asks for the test mode as the test switch does: the
// first pass of the main loop opens the menu. The status menu's block shows
// the eight switches as the digits 1-8 on row 5 from column 16, a switch
// that reads 1 in attribute 0xF000, one that reads 0 in 0xD000; switch 7
// off sets settings byte 6.
TEST(WholeTestMode, DipSwitchOneOffOpensTheMenuAndTheStatusBlockShowsTheSwitches) {
  constexpr u32 kDip = 0x8E;  // switches 1, 5, 6 and 7 read 0
  constexpr u32 kDumpFrame = 440;
  // The top page's line 2, the status menu, once the sound CPU passes the
  // switches on (earlier presses do not reach the program).
  u32 end = 0;
  const std::string presses = walk("DDS", 400, &end);
  const whole_run r = run_whole(
      "test mode by DIP switch", kDumpFrame + 5,
      "VDL_DSW=" + hex(kDip) + " VDL_TEXTDUMP=" + std::to_string(kDumpFrame) + ":text.bin VDL_PRESS=0@0" + presses);
  expect_clean(r);
  EXPECT_EQ(r.sword(kTopMode), s32(kTestMode));
  EXPECT_EQ(s16(r.half(kPage)), 10);
  EXPECT_EQ(byte(r, kSettings + 0x06), 1);
  const std::string text = slurp(r.dir + "/text.bin");
  ASSERT_EQ(text.size(), 0x20000u);
  for (u32 n = 0; n < 8; ++n) {
    const size_t at = kTilemapInDump + 128 * 5 + 2 * (16 + n);
    const u32 tile = u32(u8(text[at])) << 8 | u8(text[at + 1]);
    const u32 attr = (kDip >> n & 1) ? 0xF000u : 0xD000u;
    EXPECT_EQ(tile, attr + 0x30 + n + 1) << "switch " << n + 1;
  }
  if (!HasFailure()) shell_run("rm -rf " + r.dir);
}

// Settings changed on the test menu's edit pages are saved in backup-RAM
// block 2 at each confirm; the backup file kept at exit carries them to the
// next power-on, whose settings load reads them back. Two runs share one
// backup file: the first changes six settings, the second only powers on.
TEST(WholeTestMode, SettingsSavedOnTheEditPagesAreFoundAgainAfterANewPowerOn) {
  char tmpl[] = "/tmp/vdl-settings-XXXXXX";
  ASSERT_NE(mkdtemp(tmpl), nullptr);
  const std::string keep = std::string(tmpl) + "/kept.nv";
  u32 end = 0;
  const std::string presses = walk(
      "S DSUS DSDS DSUS DS"       // game settings: coins up, credits down, free play up
      "  DS DSUS DSUS DSUS DDS",  // play settings: lives, level and demo sound up
      440, &end);
  const whole_run first = run_whole("settings changed", end + 20,
                                    "VDL_BACKUP=" + keep + " VDL_PRESS=8@420+" + std::to_string(end - 400) + presses);
  expect_clean(first);
  // The store on a new board has no signature: the power-on's first read
  // formats it and says so.
  EXPECT_EQ(first.sword(kBackupCleared), 1);

  // The expected bytes: one step on each edit page from the set's defaults
  // (all 0 but the lives, 3): up from 0 gives a range's minimum 1, down from
  // 0 below the minimum 1 the maximum 9; free play and demo sound are 0/1
  // toggles. The others keep their defaults, 0, which the settings check
  // keeps (every byte it checks is below its bound).
  constexpr struct {
    u32 offset;
    u8 value;
  } kSaved[] = {{0x00, 1}, {0x01, 9}, {0x02, 1}, {0x03, 0}, {0x04, 4},
                {0x05, 1}, {0x06, 0}, {0x07, 1}, {0x08, 0}, {0x10, 0}};
  for (const auto& e : kSaved) EXPECT_EQ(byte(first, kSettings + e.offset), e.value) << "settings byte " << e.offset;

  // The backup file: "VDLBKUP1", the 64 KB of backup RAM, their sum. Block 2
  // is slot 3 (primary) and slot 63 (copy), 256 halfword cells of 512 bytes
  // a slot, a data byte in each cell's low byte, the byte sum in cell 255.
  const std::string file = slurp(keep);
  ASSERT_EQ(file.size(), 8u + 65536u + 4u);
  EXPECT_EQ(file.compare(0, 8, "VDLBKUP1"), 0);
  auto cell = [&](u32 slot, u32 k) {
    const size_t at = 8 + 512 * slot + 2 * k;
    return u32(u8(file[at])) << 8 | u8(file[at + 1]);
  };
  for (u32 slot : {3u, 63u}) {
    u32 sum = 0;
    for (u32 k = 0; k < 255; ++k) sum += cell(slot, k);
    EXPECT_EQ(cell(slot, 255), sum & 0xFFFFu) << "slot " << slot;
    for (const auto& e : kSaved) EXPECT_EQ(cell(slot, e.offset), e.value) << "slot " << slot << " cell " << e.offset;
  }

  // A new power-on with the same file: the store found formatted, the
  // settings read back and kept by the settings check; then the test switch
  // and the game settings page, whose value column (column 20) shows them:
  // a decimal value on rows 7 and 9 and, where it is 1, a blank in
  // attribute 0xE000 at column 26 of its row; the coin switch's text (the
  // set's value text of the byte) on row 12; each value that differs from
  // its default byte in attribute 0xD000.
  constexpr u32 kDumpFrame = 470;
  const whole_run second =
      run_whole("settings found again", kDumpFrame + 5,
                "VDL_BACKUP=" + keep + " VDL_TEXTDUMP=" + std::to_string(kDumpFrame) + ":text.bin VDL_PRESS=8@420+" +
                    std::to_string(kDumpFrame - 415) + walk("S", 440, &end));
  expect_clean(second);
  EXPECT_NE(second.log.find("[NV] backup RAM loaded from " + keep), std::string::npos);
  EXPECT_EQ(second.sword(kBackupCleared), 0);
  for (const auto& e : kSaved) EXPECT_EQ(byte(second, kSettings + e.offset), e.value) << "settings byte " << e.offset;
  EXPECT_EQ(s16(second.half(kPage)), 1);
  const std::string text = slurp(second.dir + "/text.bin");
  ASSERT_EQ(text.size(), 0x20000u);
  auto tile = [&](u32 col, u32 row) {
    const size_t at = kTilemapInDump + 128 * row + 2 * col;
    return u32(u8(text[at])) << 8 | u8(text[at + 1]);
  };
  constexpr u32 kChanged = 0xD000, kLabel = 0xE000;
  EXPECT_EQ(tile(20, 7), kChanged + '1');
  EXPECT_EQ(tile(26, 7), kLabel + ' ');
  EXPECT_EQ(tile(20, 9), kChanged + '9');
  EXPECT_NE(tile(26, 9), kLabel + ' ');
  std::string on;
  for (u32 a = second.word(kCoinSwitchTexts + 4); byte(second, a) != 0 && on.size() < 16; ++a)
    on += char(byte(second, a));
  ASSERT_FALSE(on.empty());
  for (u32 i = 0; i < on.size(); ++i) EXPECT_EQ(tile(20 + i, 12), kChanged + u8(on[i])) << "column " << 20 + i;
  if (!HasFailure()) shell_run("rm -rf " + first.dir + " " + second.dir + " " + tmpl);
}

}  // namespace
