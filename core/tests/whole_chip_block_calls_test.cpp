// The chips' block road on the demonstration set: in a game started after
// exactly sixteen coins the handlers' gate brings in objects whose scripts
// call the block transfers of the K7B3's and the K8W2's memories and the
// K7B3 driver's table search (the scripts' long routine call, a0 = the
// object body, a1 and a2 the command's words 2 and 3).
#include "core/testing/whole_run.h"
#include "guest/object_pool/record_layout.h"

namespace {

using namespace whole_test;
using object_record::OBJ_NAME;
using object_record::OBJ_SCRIPT_CONT;
using object_record::OBJ_SCRIPT_PC;
using object_record::OBJ_SCRIPT_REGS;
using object_record::OBJ_STATE_FLAGS;
using object_record::REC_DESCRIPTOR;

// The live pool record whose object id (record +154) is `id`; 0 when none.

constexpr u32 kFrames = 2200;
constexpr size_t kTilemapInDump = 0x1E000;  // the text layer's tile map in a VDL_TEXTDUMP dump

TEST(WholeChipBlockCalls, SixteenCoinsBringInTheChipsBlockTransfersAndTheTableSearch) {
  const std::string coins = gate_coins(16);
  const whole_run r =
      run_whole("chip_block_calls", kFrames + 5,
                "VDL_TEXTDUMP=" + std::to_string(kFrames) + ":text.bin VDL_PRESS=" + coins + pulls(900, 1000, 12));
  expect_clean(r);
  ASSERT_EQ(r.sword(kTopMode), 6);  // play

  // Each writer sent the first four halfwords of its body (the state flags
  // and the name word, the word after its script's first) to a memory,
  // where a write advances the chip's address by one: the K7B3's plain
  // block write (820) and paced block write (821) to two words of its
  // region B, the K8W2's block write (822). The readers came in three
  // frames later. The K7B3's data port does not advance on a read, so the
  // K7B3's block read (823, 824) from the word after the writer's first
  // put the writer's second halfword, the low half of its flags, into both
  // halves of the reader's flags and left the reader's name its own (the
  // no-op after its script's first word). The K8W2's block read (825) put
  // the K8W2 writer's flags and name in the reader's. The three writers'
  // names differ from one another and from a reader's own.
  u32 names[3] = {};
  for (u32 k = 0; k < 3; ++k) {
    const u32 writer = live_record_by_id(r, u16(820 + k)), reader = live_record_by_id(r, u16(823 + k));
    ASSERT_NE(writer, 0u) << k;
    ASSERT_NE(reader, 0u) << k;
    names[k] = r.word(writer + OBJ_NAME);
    EXPECT_EQ(names[k], r.word(r.word(writer + REC_DESCRIPTOR) + 4)) << k;
    const u32 own_name = r.word(r.word(reader + REC_DESCRIPTOR) + 4);
    EXPECT_NE(own_name, names[k]) << k;
    const u32 flags = r.word(writer + OBJ_STATE_FLAGS);
    if (k < 2) {
      ASSERT_NE(flags & 0xFFFFu, 0u) << k;
      EXPECT_EQ(r.word(reader + OBJ_STATE_FLAGS), (flags & 0xFFFFu) * 0x10001u) << k;
      EXPECT_EQ(r.word(reader + OBJ_NAME), own_name) << k;
    } else {
      EXPECT_EQ(r.word(reader + OBJ_STATE_FLAGS), flags);
      EXPECT_EQ(r.word(reader + OBJ_NAME), names[k]);
    }
  }
  EXPECT_NE(names[0], names[1]);
  EXPECT_NE(names[0], names[2]);
  EXPECT_NE(names[1], names[2]);

  // The table search for the low half of the body's address: over the
  // table of 0xFFFF entries none lies below it, the search answers 0 and
  // the script holds on the call (word 1 the search, its continuation the
  // call + 16); over the table 0, 1, ..., 255 entry 1 lies below it (the
  // low half of the body's address is above 1), the answer is above 0 and
  // the script went on to load the marker 0x5EA4C400 into R0.
  const u32 hold = live_record_by_id(r, 826), find = live_record_by_id(r, 827);
  ASSERT_NE(hold, 0u);
  ASSERT_NE(find, 0u);
  const u32 at = r.word(hold + OBJ_SCRIPT_PC);
  EXPECT_EQ(r.word(at + 4), 0x80025AA4u);
  EXPECT_EQ(r.word(hold + OBJ_SCRIPT_CONT), at + 16);
  EXPECT_NE(r.word(hold + OBJ_SCRIPT_REGS), 0x5EA4C400u);
  ASSERT_GT((find + 24) & 0xFFFFu, 1u);
  EXPECT_EQ(r.word(find + OBJ_SCRIPT_REGS), 0x5EA4C400u);

  // The music position test (id 830) with the code a0 the body's address,
  // not the one code 0x10A it limits: it answers 1 whatever the position
  // (a1 = 0), and the script went on to load the marker into R0.
  const u32 position = live_record_by_id(r, 830);
  ASSERT_NE(position, 0u);
  ASSERT_NE(position + 24, 0x10Au);
  EXPECT_EQ(r.word(position + OBJ_SCRIPT_REGS), 0x5EA4C400u);

  // The side bar (id 829): tile 0xF014 (the bar's piece 0x14 in colour
  // group 15) in column 39 of rows 0-31 of the text layer, 64 tiles a row,
  // called again every frame (it answers no result); rows 24-29 hold the
  // play's panel lines, which are written after the objects' scripts in
  // every frame, over the bar.
  ASSERT_NE(live_record_by_id(r, 829), 0u);
  const std::string text = slurp(r.dir + "/text.bin");
  ASSERT_EQ(text.size(), 0x20000u);
  for (u32 row = 0; row < 32; ++row) {
    if (row >= 24 && row <= 29) continue;
    const size_t at = kTilemapInDump + 128 * row + 2 * 39;
    EXPECT_EQ(u32(u8(text[at])) << 8 | u8(text[at + 1]), 0xF014u) << row;
  }

  for (u32 routine :
       {0x8009DB80u, 0x80113B40u, 0x800257C0u, 0x800258A0u, 0x80025830u, 0x80119A54u, 0x80119ABCu, 0x80025AA4u})
    EXPECT_TRUE(entered(r, routine)) << std::hex << routine;
}

}  // namespace
