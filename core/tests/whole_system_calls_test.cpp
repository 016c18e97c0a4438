// The system calls' road on the demonstration set: in a game started after
// exactly twenty-two coins the handlers' gate brings in objects whose
// scripts call, through the routine-call commands (a0 the object body, the
// long form's words 2 and 3 in a1 and a2), the link's no-reception step,
// the start of a shot mark, the checksum page's set-up, step and byte sum,
// the music step, the wait for a player-1 input with a limit, the sound
// CPU's check screen and the channel release: routines that no code calls.
// Each object stores what its routine reads, calls it and copies what it
// left into its script registers in one pass; the expected values are
// worked out from what each routine does with those words.
#include <cstdlib>
#include <string>
#include <vector>

#include "core/testing/whole_run.h"
#include "guest/object_pool/record_layout.h"

namespace {

using namespace whole_test;
using object_record::OBJ_SCRIPT_PC;
using object_record::REC_BLOCK;

u32 reg(const whole_run& r, u32 rec, u32 k) { return script_register(r, rec, k); }
// A frame between the objects' first passes and the check screen's clear
// of the text page (200 frames later).
constexpr u32 kPageFrame = 1690;
constexpr size_t kTilemapInDump = 0x1E000;  // the text layer's tile map in a VDL_TEXTDUMP dump

// The live record of `id`.
u32 object(const whole_run& r, u16 id) {
  const u32 rec = live_record_by_id(r, id);
  EXPECT_NE(rec, 0u) << id;
  return rec;
}

// The no-reception step: a lag below 17 grows by one; at 17 the frame type
// (byte 0x802F3502) becomes 0 and the link state (0x802CEDDC) 2, the lag
// kept. The other bytes of the three words stay as they were.
void check_no_reception_step(const whole_run& r) {
  const u32 ob = object(r, 950);
  if (!ob) return;
  EXPECT_EQ(reg(r, ob, 0) >> 16, 16u);  // the lag as stored
  EXPECT_EQ(reg(r, ob, 1), (17u << 16) | (reg(r, ob, 0) & 0xFFFFu));
  EXPECT_EQ(reg(r, ob, 2) & 0xFF00u, 0x0400u);  // frame type 4 as stored
  EXPECT_EQ(reg(r, ob, 3) >> 16, 1u);           // link state 1 as stored
  EXPECT_EQ(reg(r, ob, 4) >> 16, 17u);          // the lag at its limit
  EXPECT_EQ(reg(r, ob, 5), reg(r, ob, 2) & 0xFFFF00FFu);
  EXPECT_EQ(reg(r, ob, 6), (2u << 16) | (reg(r, ob, 3) & 0xFFFFu));
  EXPECT_EQ(reg(r, ob, 7), reg(r, ob, 4));
}

// Starting a shot mark at (a0, a1) = (the body's address, 0x1234): the
// shot point's halfwords 0x802CEF52 and 0x802CEF84 take the low halves of
// both; the first slot whose frames-left halfword is 0 or less becomes
// {12, x, y}. With slot 0 at 1 frame left (in use) and slot 1 at 0 (free),
// slot 1 takes the mark; with all eight slots in use, no slot changes and
// nothing past the table is written, but the shot point is.
void check_shot_marks(const whole_run& r) {
  const u32 free_slot = object(r, 951), full = object(r, 952);
  if (!free_slot || !full) return;
  const u32 x = (free_slot + REC_BLOCK) & 0xFFFFu;
  EXPECT_EQ(reg(r, free_slot, 0) & 0xFFFFu, x);
  EXPECT_EQ(reg(r, free_slot, 1) >> 16, 0x1234u);
  EXPECT_EQ(reg(r, free_slot, 2), 0x00011111u);          // slot 0 {1, 0x1111, ...} kept
  EXPECT_EQ(reg(r, free_slot, 3), 0x22220000u | 12u);    // its y 0x2222 kept; slot 1: 12 frames
  EXPECT_EQ(reg(r, free_slot, 4), (x << 16) | 0x1234u);  // slot 1's x and y
  EXPECT_EQ(reg(r, free_slot, 5) >> 16, 0u);             // slot 2 as found: free
  const u32 full_x = (full + REC_BLOCK) & 0xFFFFu;
  EXPECT_EQ(reg(r, full, 0) & 0xFFFFu, full_x);
  EXPECT_EQ(reg(r, full, 1) >> 16, 0x0567u);
  // Slot i was {i + 1, 0x100 + i, 0x200 + i}: slot 0's first word, slot 6's
  // y with slot 7's frames, slot 7's x and y, the word after the table.
  EXPECT_EQ(reg(r, full, 2), 0x00010100u);
  EXPECT_EQ(reg(r, full, 3), 0x02060008u);
  EXPECT_EQ(reg(r, full, 4), 0x01070207u);
  EXPECT_EQ(reg(r, full, 5), reg(r, full, 6));
}

// The checksum page's words from 0x802D3030: the area's start and length,
// the digit cursor, the word sum and byte sum (the halfwords of the fourth
// word).
void check_page_set_up(const whole_run& r) {
  const u32 ob = object(r, 953);
  if (!ob) return;
  // Over the marks 0x12345678, 0xABC, 5 and 0x5A5AA5A5.
  EXPECT_EQ(reg(r, ob, 0), 0xA8040000u);
  EXPECT_EQ(reg(r, ob, 1), 0x300u);
  EXPECT_EQ(reg(r, ob, 2), 8u);
  EXPECT_EQ(reg(r, ob, 3), 0u);
}

void check_page_steps(const whole_run& r) {
  const u32 moved = object(r, 954), left = object(r, 955), right = object(r, 956);
  if (!moved || !left || !right) return;
  // Bits 0x20 (left), 0x40 (down) and 0x08 (the sums), the cursor at 8, the
  // start A + 0x10 (A the set's block, its low byte 0), the length 8: the
  // cursor to 9, digit 1 of the start down (1 to 0: the start A), and the
  // sums of the bytes FF FE 80 01 12 34 F0 0F: the halfwords 0xFFFE +
  // 0x8001 + 0x1234 + 0xF00F = 0x28242, the bytes 0x3C3.
  const u32 area = reg(r, moved, 0);
  EXPECT_EQ(area & 0xFFu, 0u);
  EXPECT_EQ(r.word(area), 0xFFFE8001u);
  EXPECT_EQ(r.word(area + 4), 0x1234F00Fu);
  EXPECT_EQ(reg(r, moved, 1), 8u);
  EXPECT_EQ(reg(r, moved, 2), 9u);
  EXPECT_EQ(reg(r, moved, 3), 0x824203C3u);
  // Bits 0x20 and 0x80 (up), the cursor at 14, the length 0x2E: the cursor
  // wraps to 0, and the length's lowest digit moves up by 2 and wraps
  // within itself (0xE + 2 to 0): 0x20. The start and the sums as stored.
  EXPECT_EQ(reg(r, left, 0), 0x01234560u);
  EXPECT_EQ(reg(r, left, 1), 0x20u);
  EXPECT_EQ(reg(r, left, 2), 0u);
  EXPECT_EQ(reg(r, left, 3), 0x11112222u);
  // Bits 0x10 (right), 0x40 and 0x800 (the sums), the cursor at 0, the
  // start 0x10345678, the length 0: the cursor wraps to 14, digit 6 of the
  // start goes down from 0 to 0xF (0x1F345678), and with the length 0 the
  // sums keep their values.
  EXPECT_EQ(reg(r, right, 0), 0x1F345678u);
  EXPECT_EQ(reg(r, right, 1), 0u);
  EXPECT_EQ(reg(r, right, 2), 14u);
  EXPECT_EQ(reg(r, right, 3), 0x11112222u);
}

// The byte sum over a1 bytes from a0 (the body): a1 >> 1 halfwords. Over
// one byte that is no halfword, the sum 0 holds the script on the call
// (R0 never set); over four bytes, the body's state flags word, whose bytes
// are not all 0, the script goes on and sets R0 to 0x600D.
void check_byte_sums(const whole_run& r) {
  const u32 none = object(r, 957), flags = object(r, 958);
  if (!none || !flags) return;
  EXPECT_EQ(reg(r, none, 0), 0u);
  const u32 at = r.word(none + OBJ_SCRIPT_PC);
  EXPECT_EQ(r.word(at + 4), 0x80116AE8u);  // still on the call
  EXPECT_EQ(r.word(at + 8), 1u);
  EXPECT_NE(r.word(flags + REC_BLOCK), 0u);
  EXPECT_EQ(reg(r, flags, 0), 0x600Du);
}

// The music step. With the music switch (0x802CEFBA) 0 it only clears the
// outgoing sync word (0x802CEFB8): the incoming word (0x802CEFBC) keeps
// the 0x5A70 stored. With the switch on, the fade-out flag 0, music 0x15
// wanted and seen last step, the sound mode 1 and the incoming word 0x5A70
// (music code bits 5 as 0x15's, but no change predicted in 2 or 3 frames:
// no start and no re-synchronisation), the tail runs on parameter word
// 0xE4 reading 0x33: a position other than the current 0x32, whose 30
// frames (21 or more) become the previous length; the frame count 0, the
// current position 0x33, the code seen 0x15, the incoming word cleared,
// and the outgoing word 0: the set's record of 0x15 has +8 = 0x1150, 257
// or more, so the music is never published.
void check_music_step(const whole_run& r) {
  const u32 off = object(r, 959), on = object(r, 960);
  if (!off || !on) return;
  EXPECT_NE(reg(r, off, 0) & 0xFFFFu, 0u);  // the switch as found: on
  EXPECT_EQ(reg(r, off, 1) >> 16, 0x5A70u);
  EXPECT_EQ(reg(r, off, 2), 0u);  // outgoing 0, the switch 0 as stored
  EXPECT_EQ(reg(r, off, 3), reg(r, off, 1));

  const u32 kept = reg(r, on, 7);
  EXPECT_EQ(r.word(kept + 16) >> 16, 1u);                 // the outgoing mark as stored
  EXPECT_EQ(reg(r, on, 1), r.word(kept + 16) & 0xFFFFu);  // outgoing 0, the switch kept
  EXPECT_EQ(reg(r, on, 2) >> 16, 0u);
  EXPECT_EQ(reg(r, on, 3), 0x00150015u);
  EXPECT_EQ(reg(r, on, 4), 0x33u);
  EXPECT_EQ(reg(r, on, 5), 0u);
  EXPECT_EQ(reg(r, on, 6), 30u);
}

// The wait for a newly pressed player-1 input, with a limit: each poll runs
// the system layer's input read, whose serial latches give 0x0FFF (every
// input released): the held words (0x802CF08C, 0x802CF110) become 0 over
// the 0x0FFF stored, and the new words (0x802CF0E0, 0x802CF0D8) 0 over the
// marks 0xABC and 0xCBA. No poll sees a new input, so only the limit of
// 131,072 polls ends the wait, and the script goes on.
void check_limited_wait(const whole_run& r) {
  const u32 ob = object(r, 961);
  if (!ob) return;
  // The script stands on its last command, 72 bytes past the call (the
  // call, the four copies into R0-R3 and the four stores putting the words
  // back), so the copies were made.
  const u32 at = r.word(ob + OBJ_SCRIPT_PC);
  EXPECT_EQ(r.word(at - 72 + 4), 0x80110178u);
  for (u32 k = 0; k < 4; ++k) EXPECT_EQ(reg(r, ob, k), 0u) << k;
}

// The sound CPU's check screen, called in the game: its one bring-up stops
// the sound CPU and starts it again (a start in the log after the power-on's
// four, long after frame 218), and, once the sound CPU has answered, writes
// the start parameters, which the shared RAM (0xA4400000 + offset) holds
// right after the call: 0x3050 0x004C, 0x3052-0x3056 0, 0x3058-0x305C
// 0xFF, 0x305E 0x3163, 0x3060-0x3066 0x0100, 0x306C-0x3070 0x5000, 0x3072
// 0, 0x30F0 0x3163 (R0-R7 the words at 0x3050, 0x3058, 0x305C, 0x3060,
// 0x3064, 0x306C, 0x3070 and 0x30F0).
void check_check_screen(const whole_run& r) {
  const u32 ob = object(r, 962);
  if (!ob) return;
  const u32 words[7] = {0x004C0000u, 0x00FF00FFu, 0x00FF3163u, 0x01000100u, 0x01000100u, 0x50005000u, 0x50000000u};
  for (u32 k = 0; k < 7; ++k) EXPECT_EQ(reg(r, ob, k), words[k]) << k;
  EXPECT_EQ(reg(r, ob, 7) >> 16, 0x3163u);
  const std::vector<long> starts = sound_cpu_starts(r);
  ASSERT_EQ(starts.size(), 5u);
  EXPECT_GT(starts[4], 1500);
  EXPECT_NE(r.log.find("sub-CPU stopped", r.log.find("main frame " + std::to_string(starts[3]))), std::string::npos);
}

// The channel release with a0 = the body's address: the channel is its
// low half, sign-extended, here 0x8000 or more, a negative channel, below
// 3: nothing is stopped or freed. The last request entry (0x802D1FA8),
// given state 3, code 0x50 and that channel just before, keeps all three.
void check_channel_release(const whole_run& r) {
  const u32 ob = object(r, 965);
  if (!ob) return;
  const u32 channel = (ob + REC_BLOCK) & 0xFFFFu;
  ASSERT_GE(channel, 0x8000u);
  EXPECT_EQ(reg(r, ob, 2), channel << 16);  // the entry's channel as stored
  EXPECT_EQ(reg(r, ob, 3), 0x00030050u);
  EXPECT_EQ(reg(r, ob, 4), channel << 16);
}

// The checksum page on the text page between the steps and the check
// screen's clear: the five labels of the set's records (attribute 0) and
// the values the last step (id 956, the last of the three in the pass)
// printed: the start 0x1F345678 as eight digits at column 6 of row 7, its
// digit 6 selected by the cursor 14 printed again at column 21 - 14 = 7
// with attribute 0x2000, the length 0 at column 26, the kept sums 0x1111
// and 0x2222 at column 18 of rows 11 and 12 (a tile: the digit value ORed
// with the attribute).
void check_page_text(const whole_run& r) {
  const std::string text = slurp(r.dir + "/text.bin");
  ASSERT_EQ(text.size(), 0x20000u);
  auto tile = [&](u32 col, u32 row) {
    const size_t at = kTilemapInDump + 128 * row + 2 * col;
    return u32(u8(text[at])) << 8 | u8(text[at + 1]);
  };
  auto chars = [&](u32 col, u32 row, u32 n) {
    std::string s;
    for (u32 i = 0; i < n; ++i) s += char(tile(col + i, row));
    return s;
  };
  EXPECT_EQ(chars(12, 3, 9), "CHECK SUM");
  EXPECT_EQ(chars(0, 7, 5), "START");
  EXPECT_EQ(chars(19, 7, 6), "LENGTH");
  EXPECT_EQ(chars(8, 11, 8), "WORD SUM");
  EXPECT_EQ(chars(8, 12, 8), "BYTE SUM");
  const u32 start[8] = {0x1, 0x2000 | 0xF, 0x3, 0x4, 0x5, 0x6, 0x7, 0x8};
  for (u32 i = 0; i < 8; ++i) EXPECT_EQ(tile(6 + i, 7), start[i]) << i;
  for (u32 i = 0; i < 8; ++i) EXPECT_EQ(tile(26 + i, 7), 0u) << i;
  for (u32 i = 0; i < 4; ++i) {
    EXPECT_EQ(tile(18 + i, 11), 1u) << i;
    EXPECT_EQ(tile(18 + i, 12), 2u) << i;
  }
}

TEST(WholeSystemCalls, TwentyTwoCoinsBringInTheCallsOfRoutinesNoCodeCalls) {
  const std::string coins = gate_coins(22);
  const whole_run r =
      run_whole("system_calls", 2100,
                "VDL_TEXTDUMP=" + std::to_string(kPageFrame) + ":text.bin VDL_PRESS=" + coins + pulls(1100, 1200, 12));
  expect_clean(r);
  EXPECT_EQ(r.sword(kTopMode), 6);      // play
  EXPECT_EQ(r.word(0x802F3D24u), 22u);  // the bookkeeping's coins
  for (u32 routine : {0x8000BB28u, 0x80090B14u, 0x80116B20u, 0x80116B7Cu, 0x80116AE8u, 0x8009DBBCu, 0x80110178u,
                      0x8011727Cu, 0x8009EEA8u})
    EXPECT_TRUE(entered(r, routine)) << std::hex << routine;
  check_no_reception_step(r);
  check_shot_marks(r);
  check_page_set_up(r);
  check_page_steps(r);
  check_page_text(r);
  check_byte_sums(r);
  check_music_step(r);
  check_limited_wait(r);
  check_check_screen(r);
  check_channel_release(r);
}

}  // namespace
