// The part preset command: the entry copied onto the found part, the message,
// the mask bit, and the cases that write less.
#include <gtest/gtest.h>

#include "guest/script_aiming/script_aiming.h"
#include "guest/testing/routine_test.h"

using namespace script_aiming;
using namespace object_pool;

namespace {

// Runs the preset command on a small record chain in guest memory and checks the part, the mask,
// the script pointers and the messages it leaves. SetUp links records 20, 21 and 22 and puts a
// stub in place of the link queue, which logs each message and returns queue_answer. The helper go
// writes the command word and starts the routine, so a test changes memory between SetUp and go.
// One test follows a complete copy, the other goes through the inputs that cut it short.
constexpr u32 kPreset = 0x800BD0CCu;
constexpr s32 kCur = 20;
// The address passed in A0 lies 24 bytes into record 20, so its fields are reached through
// in_block, while record() is used for the parts.
constexpr u32 kBlock = kPool + kRecordSize * kCur + 24;
constexpr u32 kCmd = 0x80120000u;
constexpr u32 kEntry = 0x80121000u;
constexpr s32 kPart = 22;  // record 21 is of kind 1, 22 carries part 6

class PartPresetTest : public GuestRoutineTest {
 protected:
  s32 queue_answer = 0;
  std::vector<std::array<u32, 4>> messages;  // encoder, id, part, value
  void SetUp() override {
    GuestRoutineTest::SetUp();
    messages.clear();
    queue_answer = 0;
    poke32(kCurrentObject, record(kCur));
    poke16(record(kCur) + REC_FLAGS, RECF_FINDABLE);
    poke16(record(kCur) + REC_NEXT, 21);
    poke16(record(21) + REC_KIND, KIND_OBJECT);
    poke16(record(21) + REC_NEXT, kPart);
    poke16(record(kPart) + REC_KIND, KIND_PART);
    poke16(record(kPart) + PART_NO, 6);
    poke16(record(kPart) + REC_NEXT, 0xFFFF);
    // Fill patterns mark the fields the command overwrites: 0xAAAAAAAA still there after a run
    // means that nothing was copied.
    poke32(record(kPart) + PART_MODEL, 0xAAAAAAAAu);
    poke32(record(kPart) + PART_ROUTINE, 0x88888888u);
    poke16(record(kPart) + PART_PRESET, 0x5555);
    // The table holds one 4-byte guest address per preset, so preset 9 is looked up at offset 36.
    poke32(kPartStates + 4 * 9, kEntry);
    poke16(kEntry, 0x0123);
    poke16(kEntry + 2, 0x0456);
    poke32(kEntry + 16, 0x11112222u);
    poke32(kEntry + 20, 0x33334444u);
    poke32(kBlock + in_block(OBJ_SCRIPT_PC), kCmd);
    poke32(kBlock + in_block(OBJ_STATE_FLAGS), 0x20);
    poke16(kBlock + in_block(REC_ID), 0x0ABC);
    // Bit 30 is set beforehand to show that the command adds to the mask: part 6 must give
    // 0x40000000 | 1 << 6 = 0x40000040.
    poke32(kBlock + in_block(OBJ_PRESET_PARTS), 0x40000000u);
    stub(kLinkQueue, [this](u32) {
      const u32 a = g::r(g::A1);
      messages.push_back({g::r(g::A0), g::rd16(a), g::rd8(a + 2), g::rd16(a + 4)});
      EXPECT_EQ(g::r(g::A3), kAcked);
      g::r(g::V0, u32(queue_answer));
    });
  }
  bool go(u16 v, u8 p) {
    // The preset fills the upper halfword and the part the byte below it: go(9, 6) writes
    // 0x00090633.
    poke32(kCmd, (u32(v) << 16) | (u32(p) << 8) | 0x33u);
    g::r(g::A0, kBlock);
    g::r(g::S2, 0x2222);
    return run(kPreset);
  }
};

TEST_F(PartPresetTest, CopiesTheEntryOntoThePart) {
  ASSERT_TRUE(go(9, 6));
  EXPECT_EQ(messages, (std::vector<std::array<u32, 4>>{{kEncodePreset, 0x0ABC, 6, 9}}));
  const u32 r = record(kPart);
  EXPECT_EQ(g::rd16(r + PART_MODEL), 0x0123);
  EXPECT_EQ(g::rd16(r + PART_MODEL_ALT), 0x0456);
  EXPECT_EQ(g::rd32(r + PART_ROUTINE), 0x11112222u);
  EXPECT_EQ(g::rd32(r + PART_POINT_TABLE), 0x33334444u);
  EXPECT_EQ(g::rd16(r + PART_PRESET), 9);
  EXPECT_EQ(g::rd32(kBlock + in_block(OBJ_PRESET_PARTS)), 0x40000040u);
  EXPECT_EQ(g::rd32(kBlock + in_block(OBJ_SCRIPT_PC)), kCmd + 4);
  EXPECT_EQ(g::rd32(kBlock + in_block(OBJ_SCRIPT_CONT)), kCmd);
  EXPECT_EQ(g::r(g::S2), 0x2222u);
  EXPECT_EQ(g::r(g::SP), kStackTop);
}

TEST_F(PartPresetTest, CasesThatWriteLess) {
  struct tcase {
    const char* what;
    u16 v;
    u8 p;
    u32 flags;
    s32 queue;
    s16 entry_h2;
    size_t messages;
    // a_words reads both model halfwords at once: 0x0123 and 0x0456 give 0x01230456, and a
    // negative second value gives the first one twice, 0x01230123.
    u32 mask, next, a_words;
  };
  const u32 none = 0xAAAAAAAAu;
  // The mask bit depends on the part number, not on a copy: part 7 does not exist, yet bit 7 is
  // set. A refused message leaves mask and part alone and keeps the script on the command, so it
  // is tried again. With flags 0x10 the queue is not called, so its answer of -1 cannot hold the
  // copy back.
  const tcase cases[] = {
      {"no preset", 0xFFFF, 6, 0x20, 0, 0x456, 0, 0x40000000u, kCmd + 4, none},
      {"part 32", 9, 32, 0x20, 0, 0x456, 0, 0x40000000u, kCmd + 4, none},
      {"part 31: no such part", 9, 31, 0x20, 0, 0x456, 1, 0xC0000000u, kCmd + 4, none},
      {"part 0: mask only", 9, 0, 0x20, 0, 0x456, 1, 0x40000001u, kCmd + 4, none},
      {"preset 0", 0, 6, 0x20, 0, 0x456, 1, 0x40000040u, kCmd + 4, none},
      {"preset 16", 16, 6, 0x20, 0, 0x456, 1, 0x40000040u, kCmd + 4, none},
      {"no such part", 9, 7, 0x20, 0, 0x456, 1, 0x40000080u, kCmd + 4, none},
      {"negative second value", 9, 6, 0x20, 0, -2, 1, 0x40000040u, kCmd + 4, 0x01230123u},
      {"second value -1", 9, 6, 0x20, 0, -1, 1, 0x40000040u, kCmd + 4, 0x01230123u},
      {"second value 0 is stored", 9, 6, 0x20, 0, 0, 1, 0x40000040u, kCmd + 4, 0x01230000u},
      {"refused waits", 9, 6, 0x20, -1, 0x456, 1, 0x40000000u, kCmd, none},
      {"no sending", 9, 6, 0x10, -1, 0x456, 0, 0x40000040u, kCmd + 4, 0x01230456u},
      {"skipped object", 9, 6, 0x80000020u, 0, 0x456, 0, 0x40000000u, kCmd + 4, none},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    SetUp();
    poke32(kBlock + in_block(OBJ_STATE_FLAGS), c.flags);
    // Has to follow SetUp, which writes 0x0456 into this halfword again.
    poke16(kEntry + 2, u16(c.entry_h2));
    queue_answer = c.queue;
    ASSERT_TRUE(go(c.v, c.p));
    EXPECT_EQ(messages.size(), c.messages);
    EXPECT_EQ(g::rd32(kBlock + in_block(OBJ_PRESET_PARTS)), c.mask);
    EXPECT_EQ(g::rd32(kBlock + in_block(OBJ_SCRIPT_PC)), c.next);
    EXPECT_EQ(g::rd32(kBlock + in_block(OBJ_SCRIPT_CONT)), kCmd);
    EXPECT_EQ(g::rd32(record(kPart) + PART_MODEL), c.a_words);
    TearDown();
  }
  // Preset 15, the last one with an entry, is copied.
  SetUp();
  poke32(kPartStates + 4 * 15, kEntry);
  ASSERT_TRUE(go(15, 6));
  EXPECT_EQ(g::rd16(record(kPart) + PART_PRESET), 15);
  EXPECT_EQ(g::rd32(record(kPart) + PART_MODEL), 0x01230456u);
}

}  // namespace
