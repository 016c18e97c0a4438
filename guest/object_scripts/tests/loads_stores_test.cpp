// Loads and stores between script registers and guest memory, and the
// store into another object's register repeated over the cabinet link.
#include "guest/object_scripts/tests/script_test.h"

using namespace object_scripts;

namespace {

// Checks moves between script registers and guest memory, then a store into a register of another
// object, which is also queued as a link record. The flags byte is preset with bits that a handler
// has to replace or leave alone, and memory, flags and position are compared after the run.
constexpr u32 kWord = 0x80650000u;

class LoadsStoresTest : public ScriptTest {};

TEST_F(LoadsStoresTest, LoadAndStoresSetTheFlagsFromTheValue) {
  struct c {
    u32 value;
    u8 flags;
  };
  // Zero gives flag 0x04, a set top bit gives 0x08 and the value 1 gives none; the preset 0xF3
  // shows that the old byte is replaced whole.
  for (const c& t : {c{0, 0x04}, c{0x80000000u, 0x08}, c{1, 0}}) {
    SetUp();
    poke8(kBody + in_block(OBJ_SCRIPT_CC), 0xF3);
    poke32(kWord, t.value);
    command({0x0000C040u, kWord});
    handle(0x800B7DE4u);
    EXPECT_EQ(linked_reg(4), t.value);
    EXPECT_EQ(cc(), t.flags);
    EXPECT_EQ(pc(), kScript + 8);

    poke8(kBody + in_block(OBJ_SCRIPT_CC), 0xF3);
    command({0x41, t.value, kWord + 4});
    handle(0x800B7E88u);
    EXPECT_EQ(peek32(kWord + 4), t.value);
    EXPECT_EQ(cc(), t.flags);
    EXPECT_EQ(pc(), kScript + 12);

    poke8(kBody + in_block(OBJ_SCRIPT_CC), 0xF3);
    poke32(kBody + in_block(OBJ_SCRIPT_REGS) + 8, t.value);
    // This command's selector starts at bit 16, while the load above takes it from bit 12, where
    // 0xC means the linked object's register 4.
    command({0x00020042u, kWord + 8});
    handle(0x800B7ECCu);
    EXPECT_EQ(peek32(kWord + 8), t.value);
    EXPECT_EQ(cc(), t.flags);
  }
  // Selector bit 19: the linked object's register.
  command({0x000B0042u, kWord + 12});
  handle(0x800B7ECCu);
  EXPECT_EQ(peek32(kWord + 12), 0x2003u);
}

TEST_F(LoadsStoresTest, StoreIntoAnotherObjectsRegisterQueuesTheSameStore) {
  constexpr s32 kTarget = 30;
  const u32 target = object_update::body_of(kTarget);
  struct c {
    u32 w0;
    u32 found;
    u32 queued;
    u32 reg_at;
    u32 pc_after;
    u8 flags;
  };
  // Selector 0xB reaches register 3 of a linked object. An unknown key sets flag 0x02, queues
  // nothing and moves on. A refused message leaves the stored value in place and the flags
  // untouched, and the command is run again.
  for (const c& t :
       {c{0x00003043u, u32(kTarget), 2, target + in_block(OBJ_SCRIPT_REGS) + 12, kScript + 12, 0x08},
        c{0xFFFFB043u, u32(kTarget), 2, kLinked + in_block(OBJ_SCRIPT_REGS) + 12, kScript + 12, 0x08},
        c{0x00003043u, 0xFFFFFFFFu, 2, 0, kScript + 12, 0x02},
        c{0x00003043u, u32(kTarget), 0xFFFFFFFFu, target + in_block(OBJ_SCRIPT_REGS) + 12, kScript, 0xF0}}) {
    SetUp();
    fill(target - 24, 696, 0);
    poke16(target + in_block(REC_ID), 0x4321);
    poke16(target + in_block(OBJ_BOUND_INDEX), u16(kLinkedIndex));
    poke8(kBody + in_block(OBJ_SCRIPT_CC), 0xF0);
    stub_ret(kFindByKey, t.found);
    std::vector<u8> record;
    stub(kLinkQueue, [&record, &t](u32) {
      for (u32 i = 0; i < 8; ++i) record.push_back(g::rd8(g::r(g::A1) + i));
      g::r(g::V0, t.queued);
    });
    command({t.w0, 0x87654321u, 0x80250010u});
    handle(0x800B7F6Cu);
    EXPECT_EQ(calls_of(kFindByKey)[0].a[0], 0x80250010u);
    EXPECT_EQ(pc(), t.pc_after);
    EXPECT_EQ(cc(), t.flags);
    if (t.reg_at) {
      EXPECT_EQ(peek32(t.reg_at), 0x87654321u);
      ASSERT_EQ(count(kLinkQueue), 1);
      const auto q = calls_of(kLinkQueue)[0];
      EXPECT_EQ(q.a[0], 0x800AF4C0u);
      EXPECT_EQ(q.a[2], 0u);
      EXPECT_EQ(q.a[3], 0x01000020u);
      ASSERT_EQ(record.size(), 8u);
      EXPECT_EQ(record[0], 0x43);
      EXPECT_EQ(record[1], 0x21);
      // The selector byte carries the bits above it too: 0xFFFFB043 shifted right by 12 gives
      // 0xFB.
      EXPECT_EQ(record[2], u8(s32(t.w0) >> 12));
      EXPECT_EQ(record[4], 0x87);
      EXPECT_EQ(record[7], 0x21);
    } else {
      EXPECT_EQ(count(kLinkQueue), 0);
    }
    EXPECT_TRUE(canaries());
  }
}

TEST_F(LoadsStoresTest, LinkedSelectorWithoutALinkedObjectChangesNothingOutsideThePool) {
  // Index 0xFFFF read as -1 would place the linked body one 696-byte step below the first; the
  // pattern laid there must survive, and the script still moves on.
  poke16(kBody + in_block(OBJ_BOUND_INDEX), 0xFFFF);
  fill(0x802F4DC8u - 696u, 696, 0x3C);
  command({0x0000F040u, kWord});
  poke32(kWord, 0x99);
  handle(0x800B7DE4u);
  EXPECT_EQ(pc(), kScript + 8);
  for (u32 i = 0; i < 696; i += 4) EXPECT_EQ(peek32(0x802F4DC8u - 696u + i), 0x3C3C3C3Cu);
}

}  // namespace
