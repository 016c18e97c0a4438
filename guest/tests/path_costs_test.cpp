// The budget a routine's path takes, held to the instruction counts that the
// routines' descriptions give: the count of a routine's range, or of one of
// its paths. Every other routine is a stub, so that what one call of the
// routine takes is its own path and the calls it makes (`spent`), which the
// charging rule puts at `cost(I, k)` for a path of I instructions with k
// calls.
//
// A routine that runs exact through its range (no branch; the
// description names no decision) runs every instruction of it: one call
// takes exactly cost(N, k) with its k calls. A routine with branches runs
// each instruction at most once on a path without a loop, so its path takes
// at most cost(N, k) for the k calls that path makes, with 3 more for each
// multiply and 35 for each divide it runs.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <regex>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "core/registry.h"
#include "guest/k7b3_k2r8/k7b3_k2r8.h"
#include "guest/program_addresses.h"
#include "guest/system_startup/system_startup.h"
#include "guest/testing/routine_ranges.h"
#include "guest/testing/routine_test.h"

namespace {

constexpr u32 kArgs = routine_test::kAloneArgs;  // a0-a3 point into this block
constexpr u32 kArgsEnd = routine_test::kAloneArgsEnd;
using k7b3_k2r8::kPczHalfBit;
using prog::kBankReadback;
using prog::kLinkMode;
using prog::kRasterPort;
using system_startup::kMsgColumn;
using system_startup::kMsgRow;
constexpr u32 kSearchTable = 0x80220000u;

enum kind { exact, at_most };  // the count exactly, or a bound

struct row {
  u32 addr;
  int count;  // instructions of the range or path the description gives
  kind k;
  int calls;  // exact rows: the calls the description names on the path
  const char* path;
  void (*setup)(GuestRoutineTest&) = nullptr;
};

class PathCostsTest : public GuestRoutineTest {
 protected:
  // A path through `r`: every other known routine answers at once, the
  // argument registers point at words that point back into their block,
  // the cabinets are in link mode 1.
  s32 take(const row& r) {
    take_alone(r.addr);
    if (r.setup) r.setup(*this);
    return spent(r.addr);
  }
  void check(const row* rows, size_t n) {
    for (size_t i = 0; i < n; ++i) {
      const row& r = rows[i];
      SCOPED_TRACE(testing::Message() << std::hex << r.addr << std::dec << " (" << r.count << "): " << r.path);
      SetUp();
      const kq_routine* written = kq_routine_at(r.addr);
      ASSERT_TRUE(written && written->start == r.addr);
      const u32 mults = kq_n_mults, divides = kq_n_divides;
      const s32 took = take(r);
      const s32 made = s32(calls().size());
      // A multiply's and a divide's cycles beyond their one instruction.
      const s32 extra = s32(3 * (kq_n_mults - mults) + 35 * (kq_n_divides - divides));
      if (r.k == exact) {
        EXPECT_EQ(made, r.calls);
        EXPECT_EQ(took, cost(r.count, r.calls) + extra);
      } else {
        EXPECT_LE(took, cost(r.count, made) + extra);
      }
      TearDown();
    }
  }
};

void mode0(GuestRoutineTest&) { g::wr32(kLinkMode, 0); }
// A record of zeros: its floats are 0 where the block's pointers would be
// denormal.
void zero_block(GuestRoutineTest&) {
  for (u32 a = kArgs; a < kArgsEnd; a += 4) g::wr32(a, 0);
}
void mode_in_force(GuestRoutineTest&) { g::r(g::A0, 0); }  // the layout mode is 0 in fresh RAM
void a1_none(GuestRoutineTest&) { g::r(g::A1, 0xFFFFFFFFu); }
// Start 1.5, end -2.25, tangents 2 and -3, t = 0.5 (the fifth argument).
void cubic_operands(GuestRoutineTest&) {
  g::f(12, g::fs::of_bits(0x3FC00000u));
  g::f(14, g::fs::of_bits(0xC0100000u));
  g::r(g::A2, 0x40000000u);
  g::r(g::A3, 0xC0400000u);
  g::wr32(g::r(g::SP) + 16, 0x3F000000u);
}

// Routines that store, combine and answer without a decision.
const row kStraight[] = {
    {0x800098D0u, 8, exact, 0, "panel width: the signed halfword of the entry"},
    {0x8009BF0Cu, 10, exact, 0, "statistics reset: four stores"},
    {0x800CF960u, 2, exact, 0, "empty: return and its delay slot"},
    {0x80024644u, 3, exact, 0, "received flag := 0"},
    {0x80025434u, 4, exact, 0, "displayed table and highlight place"},
    {0x800255A0u, 11, exact, 2, "both scroll words 0, sequence flag 0"},
    {0x800C7060u, 4, exact, 0, "byte := low byte of a0"},
    {0x800C72B4u, 3, exact, 0, "halfword := low halfword of a0"},
    {0x800C7380u, 4, exact, 0, "pointer += 4"},
    {0x800C7BA0u, 14, exact, 1, "word of the table by F, then the call"},
    {0x800C7D2Cu, 14, exact, 1, "word of the table by V, then the call"},
    {0x800C81CCu, 7, exact, 0, "channel word := W1, pointer += 8"},
    {0x800C82C0u, 9, exact, 0, "two halfwords of W1, pointer += 8"},
    {0x800C82E4u, 13, exact, 0, "two halfwords added to, pointer += 8"},
    {0x800C9A00u, 6, exact, 0, "side 1 byte OR 0x04"},
    {0x800C9A18u, 6, exact, 0, "side 2 byte OR 0x04"},
    {0x800C9A98u, 6, exact, 0, "side 1 byte AND 0xFB"},
    {0x800C9AB0u, 6, exact, 0, "side 2 byte AND 0xFB"},
    {0x800C9B30u, 6, exact, 0, "three words in order"},
    {0x800C9B48u, 4, exact, 0, "word := 1"},
    {0x800C9B58u, 3, exact, 0, "word := 0"},
    {0x800C9B64u, 5, exact, 0, "two words := 1"},
    {0x800C9B78u, 4, exact, 0, "two words := 0"},
    {0x800C9BC0u, 15, exact, 1, "two fields, then the coded message 113"},
    {0x800C9BFCu, 4, exact, 0, "two halfwords"},
    {0x800C9D48u, 6, exact, 0, "word +0 OR 0x00400000"},
    {0x800C9D60u, 8, exact, 1, "passed on to the music stop"},
    {0x800C9D80u, 9, exact, 1, "coded message 114"},
    {0x800C9DA4u, 2, exact, 0, "returns at once"},
    {0x800D2E44u, 22, exact, 2, "four hexadecimal digits of the halfword, then the H"},
    {0x800D2E9Cu, 22, exact, 2, "two hexadecimal digits of the byte, then the H"},
    {0xBFC01F3Cu, 13, exact, 0, "event 0 taken off both event words: the words up to the next routine"},
    {0x800C9DACu, 2, exact, 0, "answers 1"},
    {0x800C9DB4u, 4, exact, 0, "word +0x58 := word +0xB8"},
    {0x800C9DC4u, 8, exact, 1, "passed on to the band fill"},
    {0x800C9EDCu, 4, exact, 0, "mark byte AND 0x7F compared with 0"},
    {0x800C9EECu, 4, exact, 0, "the second copy"},
    {0x800C9EFCu, 9, exact, 1, "random byte compared with 128"},
    {0x800C9F58u, 5, exact, 0, "link mode word compared with 1"},
    {0x800CA2FCu, 5, exact, 0, "word +0x58 := byte +0x150 AND 0x0F"},
    {0x8006FBB4u, 27, exact, 0, "the cubic's float steps, a leaf", cubic_operands},
    {0x8007D204u, 2, exact, 0, "empty"},
    {0x8007DB24u, 38, exact, 0, "nine bytes into three words, in order"},
    {0x8007FB98u, 2, exact, 0, "answers 0"},
    {0x80098244u, 3, exact, 0, "effect height word := a0"},
    {0x8009858Cu, 12, exact, 1, "the depth fade called with four arguments"},
    {0x800985C0u, 15, exact, 0, "an entry's position and rotation copied"},
    {0x8009A150u, 11, exact, 0, "layout saved"},
    {0x8009A17Cu, 10, exact, 0, "layout restored"},
    {0x8009A714u, 4, exact, 0, "phase := 2"},
    {0x8009AA7Cu, 7, exact, 0, "countdown 3 and flag bit 2"},
    {0x8009C670u, 35, exact, 6, "blank, scrolls, palette, chip registers, state"},
    {0x8009CB8Cu, 17, exact, 3, "blank and both scrolls"},
    {0x800B3EA0u, 10, exact, 0, "four stores"},
    {0x800C8594u, 12, exact, 0, "bits 2-3 from the command word, no flag test"},
    {0x800C8C30u, 4, exact, 0, "argument and state 0"},
    {0x800CA728u, 2, exact, 0, "answers 1"},
    {0x800CA730u, 2, exact, 0, "answers 1"},
    {0x800CA738u, 2, exact, 0, "answers 1"},
    {0x800CAA1Cu, 2, exact, 0, "answers 1"},
    {0x800CAD6Cu, 4, exact, 0, "halfword := a0"},
    {0x800CADA8u, 4, exact, 0, "halfword := a0"},
    {0x800D5C5Cu, 8, exact, 1, "spawner at rest"},
    {0x800D5C7Cu, 15, exact, 2, "random byte, then the spawner"},
    {0x800FDE54u, 8, exact, 1, "the track part in draw mode 0"},
    {0x800FDE74u, 8, exact, 1, "the track part in draw mode 1"},
    {0x800DD788u, 9, exact, 0, "flag field A := 3: two ORs"},
    {0x800DD7ACu, 11, exact, 0, "flag field A := 0: two ANDs"},
    {0x800DD7D8u, 9, exact, 0, "flag field B := 3: two ORs"},
    {0x800DD7FCu, 11, exact, 0, "flag field B := 0: two ANDs"},
    {0x80026700u, 15, exact, 4, "display reset: four steps, then no page shown"},
    {0x800D05E0u, 21, exact, 2, "install: the flag, the panel rows and the menu block blanked, the word"},
    {0x800D2E44u, 22, exact, 2, "a halfword's four digits, then H"},
    {0x800D2E9Cu, 22, exact, 2, "a byte's two digits, then H"},
};

// Counted paths: the raster read twice alike or once more, a stable reading
// inside the transfer window, the table search with 0, 4 and 8 bits set in
// its result, the PCZ loads into either half, the message place kept.
void raster_agrees(GuestRoutineTest&) { routine_test::scripted[kRasterPort] = {0x0123u}; }
void raster_third_read(GuestRoutineTest&) { routine_test::scripted[kRasterPort] = {0x0123u, 0x0125u}; }
void raster_in_window(GuestRoutineTest&) { routine_test::scripted[kRasterPort] = {200u}; }  // line 100
// Entry i of the searched table is 10 i; the key in a0.
void search_table(u32 key) {
  for (u32 i = 0; i < 256; ++i) g::wr16(kSearchTable + 2 * i, u16(10 * i));
  g::r(g::A0, 0x12340000u | key);
  g::r(g::A1, kSearchTable);
}
void search_none(GuestRoutineTest&) { search_table(5); }      // entry 1 (10) is not below: 0
void search_four(GuestRoutineTest&) { search_table(1000); }   // 99 = 0b01100011
void search_eight(GuestRoutineTest&) { search_table(2551); }  // 255
void half0_idle(GuestRoutineTest&) { routine_test::scripted[kBankReadback] = {kPczHalfBit}; }  // half 1 live
void half1_idle(GuestRoutineTest&) { routine_test::scripted[kBankReadback] = {0u}; }
void place_kept(GuestRoutineTest&) {
  g::wr32(kMsgColumn, g::r(g::A0));
  g::wr32(kMsgRow, g::r(g::A1));
}

// The current sound set's switches all on; and with them the object's sound
// flag set and a negative sound code.
void view_switch_on(GuestRoutineTest&) {
  g::wr32(prog::kSoundSet, kArgs + 0x800);
  for (u32 i = 0; i < 4; ++i) g::wr16(kArgs + 0x800 + 2 * i, 1);
}
// The switched parts' state word 0x802F4014: the field that arms the set-up.
void state_bit31(GuestRoutineTest&) { g::wr32(0x802F4014u, 0x80000000u); }
void state_bit29(GuestRoutineTest&) { g::wr32(0x802F4014u, 0x20000000u); }
// The source point's z (a1 + 8): one above the bound, and the bound itself.
void depth_large(GuestRoutineTest&) { g::wr32(g::r(g::A1) + 8, 0x40001u); }
void depth_scaled(GuestRoutineTest&) { g::wr32(g::r(g::A1) + 8, 0x40000u); }
void object_sound_on(GuestRoutineTest& t) {
  view_switch_on(t);
  const u32 rec = g::r(g::A0);
  g::wr16(rec + 258, 0x0800u);
  g::wr16(rec + 108, 0xFFF0u);
}
// A parent index of 0 and a sequence frame of 0.
void attached_frame_zero(GuestRoutineTest&) {
  const u32 rec = g::r(g::A0);
  g::wr16(rec + 24, 0);
  g::wr16(rec + 26, 0);
}

// The effect height word non-zero, so that the strength is the caller's.
void effect_height_set(GuestRoutineTest&) { g::wr32(0x802CEAC4u, 0x123u); }

// A carried record's handler (a0 the record): play running, no update held
// off, the removal bit set (with an object key of 0, or the block's non-zero
// word); and paused, unattached (parent index 0x8020), model 128 drawn by the
// plain builder (draw flags 0x1000, the no-draw bit of 0x80201000 clear).
void ended_record(u32 key) {
  const u32 rec = g::r(g::A0);
  g::wr16(prog::kPause, 0);
  g::wr16(rec + 668, 0);
  g::wr32(rec + 32, key);
  g::wr32(rec + 24, g::rd32(rec + 24) | 0x08000000u);
}
void ended_without_key(GuestRoutineTest&) { ended_record(0); }
void ended_with_key(GuestRoutineTest&) { ended_record(routine_test::kAloneArgWord); }
void paused_unattached_drawn(GuestRoutineTest&) {
  const u32 rec = g::r(g::A0);
  g::wr16(prog::kPause, 1);
  g::wr16(rec + 640, 128);
}
// Paused and drawn as above, carried: by pool record 0 (parent part 0 too),
// which has ended; or by part record 1, which is of kind 1.
constexpr u32 kPoolRecords = 0x802F4DB0u, kPoolRecordSize = 696;
void paused_carried(GuestRoutineTest& t, s16 part) {
  paused_unattached_drawn(t);
  const u32 rec = g::r(g::A0);
  g::wr16(rec + 160, 0);
  g::wr16(rec + 162, u16(part));
}
void paused_parent_ended(GuestRoutineTest& t) {
  paused_carried(t, 0);
  g::wr32(kPoolRecords + 24, 0x08000000u);
}
void paused_part_not_a_part(GuestRoutineTest& t) {
  paused_carried(t, 1);
  g::wr32(kPoolRecords + 24, 0);
  g::wr16(kPoolRecords + kPoolRecordSize + 10, 1);
}

const row kPaths[] = {
    {0x80025C54u, 17, exact, 0, "the first two reads agree", raster_agrees},
    {0x80025C54u, 28, exact, 0, "one further read", raster_third_read},
    {0x80025CC4u, 21, exact, 0, "a stable reading inside the window", raster_in_window},
    {0x80025AA4u, 130, exact, 0, "result 0", search_none},
    {0x80025AA4u, 142, exact, 0, "result 99: four bits", search_four},
    {0x80025AA4u, 154, exact, 0, "result 255: eight bits", search_eight},
    {0x80025B18u, 1573, exact, 0, "half 0 written", half0_idle},
    {0x80025B18u, 1575, exact, 0, "half 1 written", half1_idle},
    {0x800265A4u, 3114, exact, 0, "ramp into half 0", half0_idle},
    {0x800265A4u, 3116, exact, 0, "ramp into half 1", half1_idle},
    {0x80110B5Cu, 28, exact, 0, "the place does not change", place_kept},
    // Paths by their steps' addresses (the block fixture's record has the
    // sound flag 0x800 of its halfword +258 clear and a negative parent
    // index at +24): the frame, the flag's test and the exit.
    {0x800B42D4u, 14, exact, 0, "sound flag clear: 0x800B42D4-E0, -E4-F0, -4338-434C"},
    {0x800B42D4u, 31, exact, 3, "negative code, switch on: every step", object_sound_on},
    {0x800B41D4u, 28, exact, 2, "switch on: the whole range", view_switch_on},
    {0x800B4350u, 10, exact, 0, "sound flag clear: +0x00-+0x14, exit +0x168-+0x174"},
    {0x800B44C8u, 10, exact, 0, "sound flag clear: +0x00-+0x14, exit +0x168-+0x174"},
    {0x800B4640u, 10, exact, 0, "sound flag clear: +0x00-+0x14, exit +0x16C-+0x178"},
    {0x800B47BCu, 10, exact, 0, "sound flag clear: +0x00-+0x14, exit +0x21C-+0x228"},
    {0x800B49E8u, 10, exact, 0, "sound flag clear: +0x00-+0x14, exit +0x16C-+0x178"},
    {0x800B4B64u, 10, exact, 0, "sound flag clear: +0x00-+0x14, exit +0x168-+0x174"},
    {0x800B4E30u, 10, exact, 0, "sound flag clear: +0x00-+0x14, exit +0x16C-+0x178"},
    {0x80086908u, 16, exact, 1, "no parent: 0x80086908-934, the draw's jal at 0x80086928, epilogue"},
    {0x80086908u, 17, exact, 1, "a parent, sequence frame 0: -91C, -938-950, epilogue", attached_frame_zero},
    {0x80086C28u, 23, exact, 1, "no parent: prologue, -C58, the handler check's first five, epilogue"},
    {0x80085B34u, 16, exact, 1, "no parent: steps 1-3, the draw's jal at 0x80085DEC, the return"},
    {0x80086614u, 16, exact, 1, "no parent: steps 1-3, the draw's jal at 0x800868F0, the return"},
    {0x800D8050u, 15, exact, 1, "field A below 2: the test, 0x800D80E8-F0, the epilogue"},
    {0x800D8050u, 42, exact, 1, "bit 31 set: all but 0x800D80E8-F0", state_bit31},
    {0x800D8EE4u, 16, exact, 1, "field B below 2: the test, 0x800D8F80-88, the epilogue"},
    {0x800D8EE4u, 43, exact, 1, "bit 29 set: all but 0x800D8F80-88", state_bit29},
    {0x800DC9F8u, 9, exact, 0, "z not positive: 0x800DC9F8-A18"},
    {0x800DC9F8u, 15, exact, 0, "z above 0x40000: 0x800DC9F8-A10, -A1C-A38", depth_large},
    {0x800DC9F8u, 21, exact, 0, "z scaled: 0x800DC9F8-A10, -A1C-A30, -A3C-A58", depth_scaled},
    // Twelve particles into an empty table: every step of the range runs
    // (a3, a block address, is below 2049), and particle k's scan passes
    // the k - 1 entries the earlier particles took, 0 + 1 + ... + 11 = 66
    // passes run again (4 words a pass, an estimate); six random draws.
    {0x800963D8u, 1122 + 66 * 4, exact, 6, "height word set, an empty table: the range and 66 scan passes",
     effect_height_set},
    // The carried records' handlers share their entry's layout from their
    // starts: the frame 11 words, the pause test 3, the update's tests 6 and
    // its call 2, the flags' clear 6, the removal test and the release 9,
    // the local matrix 5; the return 13 words.
    {0x8003A9F8u, 11 + 3 + 6 + 6 + 9 + 13, exact, 0, "released, key 0: -AA44, -AA50-AA88, -B6B8-B6E8",
     ended_without_key},
    {0x8003A9F8u, 11 + 3 + 8 + 6 + 9 + 13, exact, 1, "released after the update: -AA88, -B6B8-B6E8", ended_with_key},
    {0x8003B6ECu, 11 + 3 + 6 + 6 + 9 + 13, exact, 0, "released, key 0: -B738, -B744-B77C, -C364-C394",
     ended_without_key},
    {0x8003C398u, 11 + 3 + 6 + 6 + 9 + 13, exact, 0, "released, key 0: -C3E4, -C3F0-C428, -D488-D4B8",
     ended_without_key},
    // Paused: the frame, the pause test, the local matrix (-AA9C), the
    // choice's parent index test 3 (-AAA8), the unattached pose 30
    // (0x8003B5F8-66C), the draw's tests and the plain builder's call 14
    // (0x8003B670-69C, -6B0-6B4), the return.
    {0x8003A9F8u, 11 + 3 + 5 + 3 + 30 + 14 + 13, exact, 2, "paused, unattached, drawn plain", paused_unattached_drawn},
    // Detached: the choice 6 words on parent part = parent index (-AAB4), 8
    // otherwise (-AABC); the parent's address 11 and its removal test 5
    // (0x8003AAC0-AFC), or the part's and the parent's addresses 20, the
    // removal test 5 and the kind test 4 (0x8003AFD8-B048); the detach path
    // 33 (0x8003B04C-0CC), the draw as above.
    {0x8003A9F8u, 11 + 3 + 5 + 6 + 11 + 5 + 33 + 14 + 13, exact, 2, "paused, the parent ended: detached",
     paused_parent_ended},
    {0x8003A9F8u, 11 + 3 + 5 + 8 + 20 + 5 + 4 + 33 + 14 + 13, exact, 2, "paused, a part record of kind 1: detached",
     paused_part_not_a_part},
    // The twin draws nothing: its return follows the detach path. The
    // y-turn handler's blocks lie as the base routine's, the parent's
    // address 11 and removal test 5 (0x8003C460-C49C), the part's selection
    // 29 (0x8003C98C-C9FC), the detach path 33 (0x8003CA00-A80).
    {0x8003B6ECu, 11 + 3 + 5 + 6 + 11 + 5 + 33 + 13, exact, 1, "paused, the parent ended: detached",
     paused_parent_ended},
    {0x8003C398u, 11 + 3 + 5 + 6 + 11 + 5 + 33 + 14 + 13, exact, 2, "paused, the parent ended: detached",
     paused_parent_ended},
    {0x8003C398u, 11 + 3 + 5 + 8 + 20 + 5 + 4 + 33 + 14 + 13, exact, 2, "paused, a part record of kind 1: detached",
     paused_part_not_a_part},
};

// Routines with decisions, each on the path the fixture takes; none loops
// on it.
const row kBounded[] = {
    // Draw packets: the scratch slot's wrap is a decision.
    {0x80004300u, 143, at_most, 0, "slot counter 0"},
    {0x8000453Cu, 155, at_most, 0, "slot counter 0"},
    {0x800047A8u, 159, at_most, 0, "slot counter 0"},
    {0x80004A24u, 155, at_most, 0, "slot counter 0"},
    {0x80004C90u, 166, at_most, 0, "slot counter 0"},
    {0x80004F28u, 175, at_most, 0, "slot counter 0"},
    {0x800051E4u, 160, at_most, 0, "slot counter 0"},
    {0x80005464u, 171, at_most, 0, "slot counter 0"},
    {0x80005710u, 179, at_most, 0, "slot counter 0"},
    {0x800059DCu, 149, at_most, 0, "slot counter 0"},
    {0x80005C30u, 137, at_most, 0, "slot counter 0"},
    {0x80005E54u, 132, at_most, 0, "slot counter 0"},
    {0x80006064u, 160, at_most, 0, "slot counter 0"},
    {0x800062E4u, 167, at_most, 0, "slot counter 0"},
    {0x80006580u, 161, at_most, 0, "slot counter 0"},
    {0x80006804u, 172, at_most, 0, "slot counter 0"},
    {0x80006AB4u, 181, at_most, 0, "slot counter 0"},
    {0x80006D88u, 149, at_most, 0, "slot counter 0"},
    {0x80006FDCu, 161, at_most, 0, "slot counter 0"},
    {0x80007260u, 165, at_most, 0, "slot counter 0"},
    {0x800074F4u, 149, at_most, 0, "slot counter 0"},
    {0x80007748u, 161, at_most, 0, "slot counter 0"},
    {0x800079CCu, 165, at_most, 0, "slot counter 0"},
    {0x80008438u, 20, at_most, 0, "upload address in a0"},
    // Ranking display.
    {0x80024608u, 15, at_most, 0, "received flag 0"},
    {0x80024840u, 14, at_most, 0, "display phase 0"},
    {0x800255CCu, 14, at_most, 0, "sequence flag 0"},
    // Text window.
    {0x800D0014u, 35, at_most, 0, "window from the argument words"},
    // Part routines that leave at once on a fresh record.
    {0x8004D12Cu, 737, at_most, 0, "fresh record"},
    {0x8004DCB0u, 464, at_most, 0, "fresh record"},
    {0x8004E3F0u, 801, at_most, 0, "fresh record"},
    {0x8004FE70u, 873, at_most, 0, "fresh record"},
    {0x80050C14u, 885, at_most, 0, "fresh record"},
    {0x80064D28u, 38, at_most, 0, "fresh record"},
    {0x80064DC0u, 41, at_most, 0, "fresh record"},
    {0x80064E64u, 41, at_most, 0, "fresh record"},
    {0x80064F08u, 41, at_most, 0, "fresh record"},
    {0x800F8EBCu, 397, at_most, 0, "record of zeros", zero_block},
    {0x800F94F0u, 398, at_most, 0, "record of zeros", zero_block},
    {0x800F9B28u, 399, at_most, 0, "record of zeros", zero_block},
    {0x800FA164u, 399, at_most, 0, "record of zeros", zero_block},
    {0x80103450u, 33, at_most, 0, "fresh record"},
    {0x801034D4u, 81, at_most, 0, "fresh record"},
    {0x80103618u, 77, at_most, 0, "fresh record"},
    {0x8010374Cu, 75, at_most, 0, "fresh record"},
    {0x80103878u, 125, at_most, 0, "fresh record"},
    {0x80103A6Cu, 74, at_most, 0, "fresh record"},
    {0x80103ED4u, 78, at_most, 0, "fresh record"},
    // Script commands and setters.
    {0x800C7070u, 29, at_most, 0, "the message queued"},
    {0x800C70E4u, 116, at_most, 0, "depth-table transition"},
    {0x800C72C0u, 14, at_most, 0, "low halfword not 0: bit cleared"},
    {0x800C72F8u, 14, at_most, 0, "low halfword not 0: bit cleared"},
    {0x800C7330u, 20, at_most, 0, "low halfword not 0: both bits cleared"},
    {0x800C7390u, 35, at_most, 0, "value above 0"},
    {0x800C741Cu, 35, at_most, 0, "value above 0"},
    {0x800C74A8u, 28, at_most, 0, "value above 0"},
    {0x800C7518u, 62, at_most, 0, "command word from the block"},
    {0x800C7610u, 85, at_most, 0, "fade command"},
    {0x800C7764u, 85, at_most, 0, "fade command"},
    {0x800C78B8u, 93, at_most, 0, "fade command"},
    {0x800C7A2Cu, 93, at_most, 0, "fade command"},
    {0x800C7BD8u, 85, at_most, 0, "message command"},
    {0x800C7D64u, 84, at_most, 0, "message command"},
    {0x800C7EB4u, 104, at_most, 0, "slot command"},
    {0x800C8054u, 94, at_most, 0, "slot command"},
    {0x800C81E8u, 54, at_most, 0, "three channel steps"},
    {0x800C8318u, 40, at_most, 0, "the chosen side's slot"},
    {0x800C9700u, 67, at_most, 0, "two-phase tracking"},
    {0x800C980Cu, 69, at_most, 0, "two-phase tracking"},
    {0x800C9920u, 28, at_most, 0, "byte +0x81 chosen"},
    {0x800C9990u, 28, at_most, 0, "byte +0x81 chosen"},
    {0x800C9A30u, 26, at_most, 0, "code chosen"},
    {0x800C9AC8u, 26, at_most, 0, "code chosen"},
    {0x800C9B88u, 14, at_most, 0, "count from the block"},
    {0x800C9C0Cu, 10, at_most, 0, "age against a2"},
    {0x800C9C34u, 24, at_most, 0, "mode 1"},
    {0x800C9C94u, 21, at_most, 0, "mode 1"},
    {0x800C9CE8u, 9, at_most, 0, "mode 1: word cleared"},
    {0x800C9CE8u, 9, at_most, 0, "mode 0: nothing", mode0},
    {0x800C9D0Cu, 15, at_most, 0, "mode 1"},
    {0x800C9DE4u, 15, at_most, 0, "mode 1: coded message 116"},
    {0x800C9DE4u, 15, at_most, 0, "mode 0: answers 1", mode0},
    {0x800C9E20u, 9, at_most, 0, "bit 0 of +0x5C clear"},
    {0x800C9E44u, 38, at_most, 0, "bit 0 clear: no search"},
    {0x800C9F20u, 14, at_most, 0, "bit 24 of +0x370 clear"},
    {0x800C9F6Cu, 14, at_most, 0, "mode 1"},
    {0x800C9FA4u, 14, at_most, 0, "mode 1"},
    {0x800C9FDCu, 14, at_most, 0, "mode 1"},
    {0x800CA014u, 11, at_most, 0, "mode 1"},
    {0x800CA040u, 10, at_most, 0, "mode 1"},
    {0x800CA068u, 10, at_most, 0, "mode 1"},
    {0x800CA090u, 10, at_most, 0, "mode 1"},
    {0x800CA014u, 11, at_most, 0, "mode 0", mode0},
    {0x800CA040u, 10, at_most, 0, "mode 0", mode0},
    {0x800CA068u, 10, at_most, 0, "mode 0", mode0},
    {0x800CA090u, 10, at_most, 0, "mode 0", mode0},
    {0x800CA0B8u, 33, at_most, 0, "mode 1"},
    {0x800CA13Cu, 33, at_most, 0, "mode 1"},
    {0x800CA1C0u, 79, at_most, 0, "value chosen"},
    {0x8009A00Cu, 7, at_most, 0, "a new mode: mode and stamp stored"},
    {0x8009A00Cu, 7, at_most, 0, "the mode in force: nothing stored", mode_in_force},
    {0x800C92E0u, 12, at_most, 0, "mode 1"},
    {0x800C92E0u, 12, at_most, 0, "mode 0", mode0},
    {0x800CAE5Cu, 9, at_most, 0, "a1 an address"},
    {0x800CAE5Cu, 9, at_most, 0, "a1 = -1", a1_none},
    {0x800E859Cu, 11, at_most, 0, "travel from the block"},
};

// Routines whose descriptions give the instruction count of their range,
// each on the fixture's own path (argument words pointing back into their
// block, link mode 1), which runs no loop and no multiply or divide on these
// rows: one call takes no more than its range.
struct counted {
  u32 addr;
  int count;
};
const counted kCounted[] = {
    {0x8000AB10u, 137},  {0x8000B1C0u, 458},  {0x8000D4A0u, 100},  {0x8000D780u, 119},  {0x8000D95Cu, 115},
    {0x8000DB28u, 125},  {0x80024C34u, 68},   {0x80024D44u, 142},  {0x80025144u, 188},  {0x800256A0u, 12},
    {0x800256D0u, 13},   {0x80025704u, 13},   {0x80025738u, 19},   {0x80025784u, 15},   {0x80025BCCu, 7},
    {0x80025EF4u, 16},   {0x8002668Cu, 5},    {0x800266A0u, 6},    {0x800266B8u, 6},    {0x800266D0u, 4},
    {0x800266E0u, 7},    {0x800288E0u, 23},   {0x8002893Cu, 9},    {0x80028D70u, 91},   {0x80028EDCu, 16},
    {0x80029068u, 102},  {0x800299C0u, 14},   {0x800299F8u, 34},   {0x80029A80u, 152},  {0x8002A028u, 149},
    {0x8002A684u, 391},  {0x8002BD50u, 677},  {0x8002C7E4u, 262},  {0x8002CFF8u, 99},   {0x8002D184u, 154},
    {0x8002D3ECu, 105},  {0x8002D590u, 114},  {0x8003413Cu, 166},  {0x80035BD8u, 509},  {0x80039530u, 39},
    {0x8003A494u, 343},  {0x8003B6ECu, 811},  {0x8003C398u, 1097}, {0x8003DC10u, 35},   {0x8003DC9Cu, 3483},
    {0x80041308u, 94},   {0x80041480u, 929},  {0x80042304u, 96},   {0x80042484u, 101},  {0x80042618u, 377},
    {0x80042BFCu, 19},   {0x80042C48u, 384},  {0x80043248u, 519},  {0x80043A64u, 32},   {0x80044B80u, 342},
    {0x800450D8u, 1319}, {0x80046574u, 120},  {0x80046754u, 121},  {0x80046938u, 203},  {0x80046C64u, 216},
    {0x80046FC4u, 94},   {0x8004713Cu, 110},  {0x800472F4u, 122},  {0x800474DCu, 337},  {0x80047A20u, 585},
    {0x80048344u, 35},   {0x800483D0u, 606},  {0x80048D48u, 600},  {0x800496A8u, 452},  {0x80049DB8u, 612},
    {0x8004A748u, 464},  {0x8004AE88u, 418},  {0x8004B510u, 430},  {0x8004BBC8u, 569},  {0x8004C4ACu, 400},
    {0x8004CAECu, 400},  {0x8004F074u, 691},  {0x80051B34u, 1455}, {0x800531F0u, 513},  {0x800539F4u, 252},
    {0x80054140u, 1267}, {0x8005550Cu, 1267}, {0x8005B590u, 1109}, {0x8005C6E4u, 1151}, {0x80064CE8u, 16},
    {0x80064FACu, 142},  {0x800651E4u, 292},  {0x80065674u, 992},  {0x800665F4u, 1063}, {0x80068508u, 1768},
    {0x8006A0A8u, 203},  {0x8006A6E4u, 96},   {0x8006A864u, 2090}, {0x8006C90Cu, 807},  {0x8006D5A8u, 574},
    {0x8006DEA0u, 953},  {0x8006EF9Cu, 774},  {0x8007049Cu, 222},  {0x80071404u, 1252}, {0x80072794u, 169},
    {0x80072A38u, 524},  {0x80073268u, 527},  {0x80073AA4u, 492},  {0x80074254u, 490},  {0x800749FCu, 348},
    {0x80074F6Cu, 395},  {0x80079154u, 325},  {0x8007B114u, 71},   {0x8007C848u, 127},  {0x8007CA44u, 143},
    {0x8007CD9Cu, 223},  {0x8007D118u, 59},   {0x8007D210u, 80},   {0x8007DBBCu, 1981}, {0x8007FAB0u, 58},
    {0x8007FBA0u, 499},  {0x8008036Cu, 552},  {0x80080C0Cu, 25},   {0x80080C70u, 30},   {0x80080CE8u, 136},
    {0x80080F08u, 123},  {0x800810F4u, 1188}, {0x80083190u, 66},   {0x8008516Cu, 33},   {0x800851F0u, 20},
    {0x80085240u, 18},   {0x80085288u, 39},   {0x80085324u, 39},   {0x800853C0u, 40},   {0x80085460u, 40},
    {0x800855BCu, 45},   {0x80085B34u, 180},  {0x80085E04u, 70},   {0x80085F1Cu, 65},   {0x80086020u, 65},
    {0x80086124u, 74},   {0x8008624Cu, 62},   {0x80086344u, 62},   {0x8008643Cu, 68},   {0x8008654Cu, 50},
    {0x80086614u, 189},  {0x80086908u, 200},  {0x80086C28u, 210},  {0x80089C78u, 206},  {0x800919E4u, 4},
    {0x800950A8u, 12},   {0x800950D8u, 14},   {0x80095110u, 25},   {0x800963D8u, 1122}, {0x80098250u, 119},
    {0x800985FCu, 60},   {0x80099470u, 24},   {0x800994D0u, 25},   {0x8009A028u, 37},   {0x8009A0BCu, 37},
    {0x8009A5FCu, 45},   {0x8009A6B0u, 25},   {0x8009A724u, 145},  {0x8009A968u, 69},   {0x8009AA98u, 639},
    {0x8009B494u, 107},  {0x8009B640u, 232},  {0x8009B9E0u, 34},   {0x8009BA68u, 138},  {0x8009BC90u, 159},
    {0x8009BF34u, 20},   {0x8009BF84u, 398},  {0x8009C6FCu, 42},   {0x8009C7A4u, 250},  {0x800A1844u, 26},
    {0x800A18ACu, 26},   {0x800A40A4u, 337},  {0x800A45E8u, 215},  {0x800A5400u, 102},  {0x800A5598u, 121},
    {0x800A577Cu, 329},  {0x800A5CA0u, 273},  {0x800A60E4u, 10},   {0x800A610Cu, 11},   {0x800A6138u, 6},
    {0x800A6150u, 30},   {0x800A61C8u, 74},   {0x800A62F0u, 13},   {0x800A6324u, 77},   {0x800A6458u, 156},
    {0x800A66C8u, 225},  {0x800A6A4Cu, 114},  {0x800A6C14u, 39},   {0x800A6CB0u, 31},   {0x800A6D2Cu, 99},
    {0x800A6EB8u, 99},   {0x800A7044u, 167},  {0x800A72E0u, 344},  {0x800A7840u, 26},   {0x800A78A8u, 2},
    {0x800A88A0u, 962},  {0x800A97A8u, 19},   {0x800B3BB8u, 170},  {0x800B3E60u, 16},   {0x800B3EC8u, 75},
    {0x800B3FF4u, 52},   {0x800B40C4u, 29},   {0x800B4138u, 39},   {0x800B41D4u, 28},   {0x800B4244u, 26},
    {0x800B42ACu, 10},   {0x800B42D4u, 31},   {0x800B4350u, 94},   {0x800B44C8u, 94},   {0x800B4640u, 95},
    {0x800B47BCu, 139},  {0x800B49E8u, 95},   {0x800B4B64u, 94},   {0x800B4CDCu, 19},   {0x800B4D28u, 33},
    {0x800B4DACu, 33},   {0x800B4E30u, 95},   {0x800BEE8Cu, 1050}, {0x800C6140u, 89},   {0x800C62A4u, 43},
    {0x800C6350u, 66},   {0x800C6458u, 25},   {0x800C64BCu, 290},  {0x800C6944u, 310},  {0x800C6E1Cu, 69},
    {0x800C6F30u, 76},   {0x800C85D0u, 70},   {0x800C86E8u, 79},   {0x800C8824u, 55},   {0x800C8900u, 108},
    {0x800C8AB0u, 23},   {0x800C8B0Cu, 16},   {0x800C8B4Cu, 21},   {0x800C8BA0u, 36},   {0x800C8C74u, 39},
    {0x800CA310u, 25},   {0x800CA374u, 128},  {0x800CA574u, 3},    {0x800CA580u, 3},    {0x800CA58Cu, 20},
    {0x800CA5DCu, 9},    {0x800CA600u, 74},   {0x800CA740u, 70},   {0x800CA858u, 34},   {0x800CA8E0u, 79},
    {0x800CAA24u, 97},   {0x800CABA8u, 97},   {0x800CAD2Cu, 16},   {0x800CAD7Cu, 11},   {0x800CADB8u, 11},
    {0x800CADE4u, 30},   {0x800CF588u, 26},   {0x800D4E60u, 72},   {0x800D5878u, 157},  {0x800D5AECu, 92},
    {0x800D5CB8u, 559},  {0x800D6574u, 150},  {0x800D67CCu, 692},  {0x800D729Cu, 76},   {0x800D73CCu, 172},
    {0x800D767Cu, 171},  {0x800D7928u, 36},   {0x800D79B8u, 422},  {0x800D8050u, 45},   {0x800D8EE4u, 46},
    {0x800D9D7Cu, 8},    {0x800D9D9Cu, 8},    {0x800D9DBCu, 10},   {0x800D9DE4u, 10},   {0x800D9E0Cu, 714},
    {0x800DA934u, 1051}, {0x800DB9A0u, 1046}, {0x800DC9F8u, 25},   {0x800DCA60u, 842},  {0x800DD788u, 9},
    {0x800DD7ACu, 11},   {0x800DD7D8u, 9},    {0x800DD7FCu, 11},   {0x800DD828u, 654},  {0x800DE260u, 89},
    {0x800DE3C4u, 835},  {0x800E50B0u, 820},  {0x800E5D80u, 1087}, {0x800E6E7Cu, 648},  {0x800E789Cu, 71},
    {0x800E79B8u, 470},  {0x800E8110u, 27},   {0x800E817Cu, 38},   {0x800E8214u, 41},   {0x800E82B8u, 15},
    {0x800E82F4u, 14},   {0x800E832Cu, 15},   {0x800E8368u, 14},   {0x800E83A0u, 29},   {0x800E8414u, 40},
    {0x800E84B4u, 43},   {0x800E8560u, 15},   {0x800E85C8u, 301},  {0x800E8D44u, 446},  {0x800E9810u, 435},
    {0x800E9EDCu, 31},   {0x800E9F58u, 33},   {0x800F0810u, 651},  {0x800F1240u, 7},    {0x800F125Cu, 5},
    {0x800F1270u, 5},    {0x800F1284u, 559},  {0x800F1B40u, 38},   {0x800F1BD8u, 39},   {0x800F1C74u, 39},
    {0x800F1D10u, 9},    {0x800F1D34u, 9},    {0x800F1D58u, 9},    {0x800F1D7Cu, 497},  {0x800F2540u, 7},
    {0x800F27D8u, 833},  {0x800F34DCu, 26},   {0x800F3544u, 8},    {0x800F3564u, 7},    {0x800F3580u, 26},
    {0x800F35E8u, 8},    {0x800F3608u, 7},    {0x800F3624u, 897},  {0x800F4428u, 12},   {0x800F4458u, 486},
    {0x800F4BF0u, 33},   {0x800F4C74u, 33},   {0x800F4D00u, 28},   {0x800F4D70u, 107},  {0x800F4F1Cu, 97},
    {0x800F50A0u, 245},  {0x800F5474u, 280},  {0x800F58D4u, 13},   {0x800F5908u, 13},   {0x800F593Cu, 190},
    {0x800F5C34u, 116},  {0x800F5E04u, 6},    {0x800F5E1Cu, 130},  {0x800F6024u, 638},  {0x800F6A1Cu, 77},
    {0x800F6B50u, 79},   {0x800F6C8Cu, 105},  {0x800F6E30u, 112},  {0x800F6FF0u, 108},  {0x800F71A0u, 115},
    {0x800F75E8u, 8},    {0x800F7608u, 7},    {0x800F7624u, 8},    {0x800F7644u, 7},    {0x800F7660u, 13},
    {0x800F7694u, 12},   {0x800F76C4u, 12},   {0x800F76F4u, 12},   {0x800F7724u, 12},   {0x800F7754u, 12},
    {0x800F7784u, 55},   {0x800F7860u, 59},   {0x800F794Cu, 58},   {0x800F7A34u, 61},   {0x800F7B28u, 642},
    {0x800F8530u, 28},   {0x800F85A0u, 29},   {0x800F8614u, 7},    {0x800F8630u, 8},    {0x800F8650u, 7},
    {0x800F866Cu, 8},    {0x800F8758u, 28},   {0x800F87C8u, 28},   {0x800F8838u, 24},   {0x800F8898u, 24},
    {0x800F88F8u, 90},   {0x800F8A60u, 93},   {0x800F8BD4u, 93},   {0x800F8D48u, 93},   {0x800FA7A0u, 13},
    {0x800FA7D4u, 13},   {0x800FA808u, 13},   {0x800FA83Cu, 13},   {0x800FA870u, 150},  {0x800FAE28u, 7},
    {0x800FB104u, 1171}, {0x800FCBC0u, 18},   {0x800FCC08u, 18},   {0x800FCC50u, 18},   {0x800FCC98u, 17},
    {0x800FCCDCu, 17},   {0x800FCD20u, 17},   {0x800FCD64u, 17},   {0x800FCDA8u, 17},   {0x800FCDECu, 17},
    {0x800FCE30u, 336},  {0x800FD370u, 59},   {0x800FD45Cu, 62},   {0x800FD554u, 62},   {0x800FD64Cu, 62},
    {0x800FD744u, 452},  {0x800FE180u, 16},   {0x800FE1C0u, 62},   {0x800FEC80u, 43},   {0x800FED2Cu, 935},
    {0x800FFBC8u, 20},   {0x80103B94u, 208},  {0x8010400Cu, 220},  {0x8010437Cu, 375},  {0x80104958u, 111},
    {0x80104B14u, 42},   {0x80104BBCu, 55},   {0x80104C98u, 317},  {0x8010518Cu, 76},   {0x801052BCu, 232},
    {0x8010565Cu, 278},  {0x80105AB4u, 143},  {0x80105CF0u, 515},  {0x801064FCu, 122},  {0x801066E4u, 893},
    {0x801074D8u, 843},  {0x80108210u, 91},   {0x8010837Cu, 101},  {0x80108510u, 818},  {0x80109A00u, 228},
    {0x80109D90u, 864},  {0x8010AB10u, 228},  {0x8010AEA0u, 224},  {0x8010B220u, 320},  {0x8010B720u, 321},
    {0x8010CDF8u, 182},  {0x80115404u, 2},    {0x8011540Cu, 3},    {0x80115418u, 3},    {0x8011545Cu, 6},
    {0x80115474u, 6},    {0x80115520u, 8},    {0x80115540u, 8},    {0x80115560u, 8},    {0x80116AACu, 4},
    {0x80116B20u, 23},   {0x80116B7Cu, 246},  {0x8011727Cu, 125},  {0x80117470u, 5},    {0x80117484u, 4},
    {0x801174A0u, 43},   {0x8011882Cu, 22},   {0x80118F4Cu, 100},  {0x801190DCu, 41},   {0x80119180u, 21},
    {0x80119870u, 7},    {0x8011988Cu, 7},    {0x801198A8u, 7},    {0x801198C4u, 7},    {0x801198E0u, 4},
    {0x801198F0u, 5},    {0x80119904u, 5},    {0x80119918u, 5},    {0x8011992Cu, 5},    {0x80119940u, 5},
    {0x80119954u, 5},    {0x80119968u, 5},    {0x8011997Cu, 2},    {0x80119984u, 7},    {0x801199BCu, 2},
    {0x801199C4u, 4},    {0x801199D4u, 16},   {0x80119A14u, 16},
};

TEST_F(PathCostsTest, AStraightRoutineTakesItsWholeRange) { check(kStraight, std::size(kStraight)); }

TEST_F(PathCostsTest, ACountedPathTakesItsCount) { check(kPaths, std::size(kPaths)); }

TEST_F(PathCostsTest, APathWithDecisionsTakesNoMoreThanItsRange) { check(kBounded, std::size(kBounded)); }

TEST_F(PathCostsTest, OnTheBlockFixtureACountedRangeIsNotExceeded) {
  std::vector<row> rows;
  for (const counted& c : kCounted) {
    // The status menu's five menu lines run as passes of a loop on this
    // fixture; the charge check holds each pass on every case.
    if (c.addr == 0x8000D780u) continue;
    // The twelve-particle emitter's scans pass the entries it has just
    // filled; its path on this fixture is a row of kPaths.
    if (c.addr == 0x800963D8u) continue;
    rows.push_back({c.addr, c.count, at_most, 0, "the block fixture"});
  }
  check(rows.data(), rows.size());
}

// Entries at a routine's last delay slot, an instruction that does nothing,
// which run on into the routine that follows in memory: one instruction and
// no jump, the next routine entered as a stub (its return charged as a
// stub's). Each is given as its routine's last address.
const u32 kRunOnEntries[] = {
    0x80098588u, 0x800985F8u, 0x800986E8u, 0x8009946Cu, 0x800994CCu, 0x80099530u, 0x80099F88u, 0x8009A008u, 0x8009A024u,
    0x8009A0B8u, 0x8009A14Cu, 0x8009A178u, 0x8009B490u, 0x8009B63Cu, 0x8009B9DCu, 0x8009BA64u, 0x8009C66Cu, 0x8009C6F8u,
    0x8009C7A0u, 0x8009CB88u, 0x8009CBCCu, 0x800B3E9Cu, 0x800B3EC4u, 0x800B3FF0u, 0x800B40C0u, 0x800B4134u, 0x800B41D0u,
    0x800B4240u, 0x800B42A8u, 0x800B42D0u, 0x800B434Cu, 0x800B44C4u, 0x800B463Cu, 0x800B47B8u, 0x800B49E4u, 0x800B4B60u,
    0x800B4CD8u, 0x800B4D24u, 0x800B4DA8u, 0x800B4E2Cu, 0x800B4FA8u,
};

TEST_F(PathCostsTest, AnEntryAtTheLastDelaySlotRunsOnWithoutAJump) {
  for (const u32 entry : kRunOnEntries) {
    SCOPED_TRACE(testing::Message() << std::hex << entry);
    SetUp();
    const kq_routine* written = kq_routine_at(entry);
    ASSERT_TRUE(written && written->last == entry);
    for (u32 i = 0; i < kq_known_count; ++i)
      if (kq_known_routines[i].start != written->start) stub(kq_known_routines[i].start);
    EXPECT_EQ(spent(entry), cost(1, 1));
    EXPECT_EQ(called_addrs(), std::vector<u32>{entry + 4});
    TearDown();
  }
}

// A routine whose code, read in the sources, makes no decision, no call and
// no loop (it reads and writes registers and guest memory and charges) runs
// its whole range: under the rule it charges the count of the range its
// description gives less its return's pair, N - 2 (by count, or by its one
// stretch over the range); where the description gives no length, no more
// than the words up to the next routine's start less the pair.
struct leaf {
  u32 start, last;
  std::string body;  // the routine's body, comments taken out
  std::string file;
};
std::vector<leaf> straight_leaves() {
  static const std::regex head(R"(GUEST_ROUTINE\(([0-9A-F]{8}), ([0-9A-F]{8})[^)]*\)\s*\{)");
  static const std::regex comment(R"(//[^\n]*)");
  // Anything that decides, calls, loops or enters another routine.
  static const std::regex decides(
      R"(\b(if|for|while|switch|do|goto|return|call\w*|jump|loop\w*|tick|run_on|fall_into|eret|frame)\b|\?)");
  // Calls of anything but the guest accessors and the charge.
  static const std::regex callee(R"(([A-Za-z_][\w:]*)\s*\()");
  // A call with template arguments (a function over a layout worked out
  // when the program is compiled) is a call like any other.
  static const std::regex template_call(R"([A-Za-z_][\w:]*\s*<[^;{}()]*>\s*\()");
  static const std::set<std::string> plain = {
      "g::pc",    "g::r",     "g::rs",  "g::rz",  "g::f",    "g::rd8",  "g::rd16",  "g::rd32",         "g::rds8",
      "g::rds16", "g::rds32", "g::rdf", "g::wr8", "g::wr16", "g::wr32", "g::wrf",   "g::ret",          "g::charge",
      "u8",       "u16",      "u32",    "s8",     "s16",     "s32",     "in_block", "gx::exit_stretch"};
  std::vector<leaf> out;
  for (const auto& e : std::filesystem::recursive_directory_iterator(VDL_GUEST_SOURCES)) {
    const std::string path = e.path().string();
    if (e.path().extension() != ".cpp" || path.find("/tests/") != std::string::npos) continue;
    std::ifstream in(path);
    std::stringstream ss;
    ss << in.rdbuf();
    const std::string text = std::regex_replace(ss.str(), comment, "");
    for (std::sregex_iterator m(text.begin(), text.end(), head), end; m != end; ++m) {
      size_t i = size_t(m->position() + m->length()), depth = 1;
      const size_t b = i;
      for (; i < text.size() && depth; ++i) depth += text[i] == '{' ? 1 : text[i] == '}' ? size_t(-1) : 0;
      const std::string body = text.substr(b, i - 1 - b);
      if (std::regex_search(body, decides) || std::regex_search(body, template_call)) continue;
      bool only_plain = true;
      for (std::sregex_iterator c(body.begin(), body.end(), callee), ce; c != ce; ++c)
        only_plain = only_plain && plain.count((*c)[1].str());
      if (!only_plain) continue;
      out.push_back({u32(std::stoul((*m)[1].str(), nullptr, 16)), u32(std::stoul((*m)[2].str(), nullptr, 16)), body,
                     path.substr(std::string(VDL_GUEST_SOURCES).size() + 1)});
    }
  }
  return out;
}

TEST(PathCostsScan, AStraightLeafChargesItsRangeLessItsReturn) {
  static const std::regex by_count(R"(g::charge\((\d+)\))");
  static const std::regex by_address(R"(gx::exit_stretch\(0x([0-9A-F]{8})u, 0x([0-9A-F]{8})u\))");
  const std::vector<leaf> leaves = straight_leaves();
  EXPECT_GT(leaves.size(), 100u);  // the scan finds the program's leaves
  for (const leaf& l : leaves) {
    const auto* b = std::begin(routine_ranges::kRanges);
    const auto* e = std::end(routine_ranges::kRanges);
    const auto* r = std::lower_bound(b, e, l.start, [](const routine_ranges::range& x, u32 a) { return x.start < a; });
    if (r == e || r->start != l.start) continue;
    SCOPED_TRACE(testing::Message() << std::hex << l.start << " in " << l.file);
    int charged = 0;
    for (std::sregex_iterator c(l.body.begin(), l.body.end(), by_count), ce; c != ce; ++c)
      charged += std::stoi((*c)[1].str());
    for (std::sregex_iterator c(l.body.begin(), l.body.end(), by_address), ce; c != ce; ++c) {
      const u32 first = u32(std::stoul((*c)[1].str(), nullptr, 16)), last = u32(std::stoul((*c)[2].str(), nullptr, 16));
      EXPECT_EQ(first, l.start);
      EXPECT_EQ(last, r->last);
      charged += gx::words(first, last) - 2;
    }
    if (r->stated)
      EXPECT_EQ(charged, int(r->count) - 2) << "range " << r->count;
    else  // the words up to the next routine may hold more than the routine
      EXPECT_LE(charged, int(r->count) - 2) << "up to the next routine " << r->count;
  }
}

}  // namespace
