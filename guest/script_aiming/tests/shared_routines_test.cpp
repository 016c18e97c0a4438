// The shared-routine commands and the entry-value command: code ranges, the
// code chosen by the player kind, the waits and the action start.
#include <gtest/gtest.h>

#include "guest/script_aiming/script_aiming.h"
#include "guest/testing/routine_test.h"
#include "guest/player_record.h"

using namespace script_aiming;

namespace {

// Runs three script commands that hand their work to other routines, and checks the arguments
// passed on and whether the script advances or stays. Stubs return a chosen answer, a fixed player
// record and a fixed value, so each result can be traced to its source. The helper go writes up to
// three command words, starts the routine and checks the saved registers; the tests check the
// script pointer themselves, because it depends on the case.
constexpr u32 kByCode = 0x800BD65Cu;
constexpr u32 kByPlayer = 0x800BD724u;
constexpr u32 kEntryValue = 0x800BD7B4u;
constexpr u32 kBlock = 0x80100018u;
constexpr u32 kCmd = 0x80120000u;
using player_record::kRecords;

class SharedRoutinesTest : public GuestRoutineTest {
 protected:
  s32 shared_answer = 0;
  void SetUp() override {
    GuestRoutineTest::SetUp();
    shared_answer = 0;
    poke32(kBlock + in_block(OBJ_SCRIPT_PC), kCmd);
    poke32(kBlock + in_block(OBJ_STATE_FLAGS), 0x00800000u);
    // The two digits of this byte tell apart what is changed: the entry-value command turns 0xB5
    // into 0x55, so the low four bits must be kept.
    poke8(kBlock + in_block(OBJ_COUNTDOWNS), 0xB5);
    poke16(kBlock + in_block(OBJ_ANNOUNCE), 0x1111);
    stub(kRunBoth, [this](u32) { g::r(g::V0, u32(shared_answer)); });
    stub_ret(kPlayerOf, kRecords);
    stub_ret(kPerPlayerValue, 0x0000ABCDu);
    stub(kActionHelper);
  }
  // The defaults for the second and third word are patterns that would show up if a one-word
  // command used them.
  bool go(u32 routine, u32 w0, u32 w1 = 0xDDDDDDDDu, u32 w2 = 0xEEEEEEEEu) {
    poke32(kCmd, w0);
    poke32(kCmd + 4, w1);
    poke32(kCmd + 8, w2);
    g::r(g::A0, kBlock);
    g::r(g::S0, 0x5050);
    g::r(g::S1, 0x5151);
    const bool ok = run(routine);
    EXPECT_EQ(g::r(g::S0), 0x5050u);
    EXPECT_EQ(g::r(g::S1), 0x5151u);
    EXPECT_EQ(g::r(g::SP), kStackTop);
    return ok;
  }
};

TEST_F(SharedRoutinesTest, RoutineByCode) {
  struct tcase {
    s16 k;
    s32 answer;
    bool runs;
    u32 next;
  };
  // Codes 1 to 116 are run, with both ends tested along with 0 and 117 just outside. An answer of
  // -1 leaves the script on the command, so it is run again; 0 and 5 both let it go on.
  const tcase cases[] = {
      {0, 0, false, kCmd + 4}, {117, 0, false, kCmd + 4}, {-3, 0, false, kCmd + 4},
      {1, 0, true, kCmd + 4},  {116, 5, true, kCmd + 4},  {40, -1, true, kCmd},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.k);
    SetUp();
    shared_answer = c.answer;
    ASSERT_TRUE(go(kByCode, u32(u16(c.k)) << 16 | 0x50u));
    EXPECT_EQ(called_addrs(), c.runs ? std::vector<u32>{kRunBoth} : std::vector<u32>{});
    if (c.runs) {
      EXPECT_EQ(calls()[0].a[0], kBlock);
      EXPECT_EQ(calls()[0].a[1], u32(s32(c.k)));
    }
    EXPECT_EQ(g::rd32(kBlock + in_block(OBJ_SCRIPT_PC)), c.next);
    TearDown();
  }
}

TEST_F(SharedRoutinesTest, RoutineByPlayerKind) {
  struct tcase {
    s16 s;
    u32 bits;
    s32 answer;
    u32 code;  // 0: nothing called
    u32 next;
  };
  // Two choices make the code: bit 1 of the player flags selects 0x60 or 0x61 when set and 0x5E or
  // 0x5F when clear, and an operand of 0 takes the higher of the pair. 0xFFFFFFFD has every bit
  // but that one set, which shows that the others do not count. A negative operand ends the
  // command before the player is looked up.
  const tcase cases[] = {
      {-1, 2, 0, 0, kCmd + 4},   {0, 2, 0, 0x61, kCmd + 4},
      {5, 2, 0, 0x60, kCmd + 4}, {0, 0xFFFFFFFD, 0, 0x5F, kCmd + 4},
      {5, 0, 0, 0x5E, kCmd + 4}, {5, 0, -1, 0x5E, kCmd},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.s);
    SetUp();
    // The flags are written at the record that the kPlayerOf stub returns, so the code must come
    // from the player looked up.
    poke32(kRecords + PR_FLAGS, c.bits);
    shared_answer = c.answer;
    ASSERT_TRUE(go(kByPlayer, u32(u16(c.s)) << 16 | 0x51u));
    if (c.code == 0) {
      EXPECT_TRUE(calls().empty());
    } else {
      ASSERT_EQ(called_addrs(), (std::vector<u32>{kPlayerOf, kRunBoth}));
      EXPECT_EQ(calls()[0].a[0], kBlock);
      EXPECT_EQ(calls()[1].a[0], kBlock);
      EXPECT_EQ(calls()[1].a[1], c.code);
    }
    EXPECT_EQ(g::rd32(kBlock + in_block(OBJ_SCRIPT_PC)), c.next);
    TearDown();
  }
}

TEST_F(SharedRoutinesTest, EntryValueThenAction) {
  struct tcase {
    const char* what;
    u32 flags;
    u32 action;
    std::vector<u32> calls;
    u16 value;
    u32 flags_after;
    u8 counter;
    u32 next, cont;
  };
  const std::vector<u32> lookups{kPlayerOf, kPerPlayerValue};
  const std::vector<u32> all{kPlayerOf, kPerPlayerValue, kActionHelper};
  // Bit 23 gates the whole command: when clear, three words are passed over and nothing is written
  // but the script pointer. Otherwise the value, flag bit 0 and the counter are written before bit
  // 6 is considered, so a waiting command has already done that part and does it again on the next
  // run. An action word of 0xFFFFFFFF starts nothing, yet the script goes on.
  const tcase cases[] = {
      {"bit 23 clear skips", 0x40, 0x12345678u, {}, 0x1111, 0x40, 0xB5, kCmd + 12, 0xCCCCCCCCu},
      {"bit 6 clear waits", 0x00800000u, 0x12345678u, lookups, 0xABCD, 0x00800001u, 0x55, kCmd, kCmd},
      {"bit 6 set starts", 0x00800040u, 0x12345678u, all, 0xABCD, 0x00800041u, 0x55, kCmd + 12, kCmd},
      {"no action", 0x00800040u, 0xFFFFFFFFu, lookups, 0xABCD, 0x00800041u, 0x55, kCmd + 12, kCmd},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    SetUp();
    // The marker shows that the skipped command leaves the continue address alone, while the other
    // rows set it to the command.
    poke32(kBlock + in_block(OBJ_SCRIPT_CONT), 0xCCCCCCCCu);
    poke32(kBlock + in_block(OBJ_STATE_FLAGS), c.flags);
    ASSERT_TRUE(go(kEntryValue, 0x00000052u, 0x80240000u, c.action));
    EXPECT_EQ(called_addrs(), c.calls);
    if (c.calls.size() >= 2) {
      EXPECT_EQ(calls()[1].a[0], kRecords);
      EXPECT_EQ(calls()[1].a[1], 0x80240000u);
    }
    if (c.calls.size() == 3) {
      // Only the low halfword of the action word is passed on: 0x12345678 arrives as 0x5678.
      EXPECT_EQ(calls()[2].a[0], 0x5678u);
      EXPECT_EQ(calls()[2].a[1], 1u);
      EXPECT_EQ(calls()[2].a[2], 0u);
      EXPECT_EQ(calls()[2].a[3], kBlock);
    }
    EXPECT_EQ(g::rd16(kBlock + in_block(OBJ_ANNOUNCE)), c.value);
    EXPECT_EQ(g::rd32(kBlock + in_block(OBJ_STATE_FLAGS)), c.flags_after);
    EXPECT_EQ(g::rd8(kBlock + in_block(OBJ_COUNTDOWNS)), c.counter);
    EXPECT_EQ(g::rd32(kBlock + in_block(OBJ_SCRIPT_PC)), c.next);
    EXPECT_EQ(g::rd32(kBlock + in_block(OBJ_SCRIPT_CONT)), c.cont);
    TearDown();
  }
}

}  // namespace
