// A part's own routine called once per request: the request bit cleared
// with the other bits kept, the routine called with the part in a0 at its
// site (or not at all for a routine word of 0), nothing written without a
// request, each way's charges, pcs and the words it leaves out, the word's
// bit 0 dropped where the routine asks, and v0 as the code leaves it.
#include <gtest/gtest.h>

#include "core/cpu_state.h"
#include "guest/object_pool/part_routine.h"
#include "guest/testing/routine_test.h"

namespace {

// A step with the given pcs, mask and copies; charges 3, 5, 7, 11 unless
// `charged` is false.
object_pool::part_routine_step step_of(u32 read_pc, u32 call_pc, u32 mask = ~0u, bool copies = false,
                                       bool charged = true) {
  return {.read_pc = read_pc,
          .test_charge = charged ? 3 : 0,
          .idle_charge = charged ? 5 : 0,
          .taken_charge = charged ? 7 : 0,
          .call_charge = charged ? 11 : 0,
          .call_pc = call_pc,
          .address_mask = mask,
          .v0_copies = copies};
}

using namespace object_pool;

constexpr u32 kPart = 0x802F4DB0u + 696u * 12u;
constexpr u32 kRoutine = 0x80345670u;
constexpr u32 kReadPc = 0x80101000u, kCallPc = 0x80101020u;

// The words the step declares left out, added up while a row runs.
int left_out = 0;
void count_left_out(int words, u32, u32) { left_out += words; }

class PartRoutineTest : public GuestRoutineTest {
 protected:
  u8 mode_seen = 0xFF;
  void SetUp() override {
    GuestRoutineTest::SetUp();
    mode_seen = 0xFF;
    stub(kRoutine, [this](u32) { mode_seen = R.b[R_ISA_MODE]; });
    fill(kPart + PART_REQUESTS - 2, 6, 0xCC);
    fill(kPart + PART_ROUTINE - 4, 12, 0xDD);
  }
  // What a call through the step costs besides the step's own charges: the
  // step with every charge 0.
  s32 call_cost() {
    poke16(kPart + PART_REQUESTS, 1);
    poke32(kPart + PART_ROUTINE, kRoutine);
    const s32 before = kq_budget;
    EXPECT_EQ(part_routine(kPart, step_of(0, kCallPc, ~0u, false, false)), ROUTINE_SERVED);
    return before - kq_budget;
  }
};

TEST_F(PartRoutineTest, RequestBitCallsTheRoutineOnce) {
  const s32 kCall = call_cost();
  struct row {
    const char* what;
    u16 requests;
    u32 routine;
    part_routine_flow flow;
    u16 after;
    bool called;
    s32 charge;    // of the step's own charges 3, 5, 7, 11
    int left_out;  // the words of the ways not taken: each way runs or leaves out 3 + 5 + 7 + 11 + 2
  } rows[] = {
      {"request, routine", 0x0001, kRoutine, ROUTINE_SERVED, 0x0000, true, 3 + 7 + 11, 5},
      {"request among others, kept", 0xFFFF, kRoutine, ROUTINE_SERVED, 0xFFFE, true, 3 + 7 + 11, 5},
      {"request, routine word 0", 0x8001, 0, ROUTINE_SERVED, 0x8000, false, 3 + 7, 5 + 11 + 2},
      {"no request, other bits", 0xFFFE, kRoutine, ROUTINE_IDLE, 0xFFFE, false, 3 + 5, 7 + 11 + 2},
      {"nothing", 0x0000, kRoutine, ROUTINE_IDLE, 0x0000, false, 3 + 5, 7 + 11 + 2},
  };
  for (const row& w : rows) {
    SetUp();
    poke16(kPart + PART_REQUESTS, w.requests);
    poke32(kPart + PART_ROUTINE, w.routine);
    g::r(g::A0, 0x1234u);
    kq_pc = 0x80100FF0u;
    const s32 before = kq_budget;
    void (*const check_hook)(int, u32, u32) = gx::left_out_seen;
    gx::left_out_seen = count_left_out;
    left_out = 0;
    EXPECT_EQ(part_routine(kPart, step_of(kReadPc, kCallPc)), w.flow) << w.what;
    gx::left_out_seen = check_hook;
    EXPECT_EQ(left_out, w.left_out) << w.what;
    EXPECT_EQ(before - kq_budget, w.charge + (w.called ? kCall : 0)) << w.what;
    EXPECT_EQ(peek16(kPart + PART_REQUESTS), w.after) << w.what;
    EXPECT_EQ(peek16(kPart + PART_REQUESTS - 2), 0xCCCCu) << w.what;
    EXPECT_EQ(peek16(kPart + PART_REQUESTS + 2), 0xCCCCu) << w.what;
    EXPECT_EQ(peek32(kPart + PART_ROUTINE), w.routine) << w.what;
    ASSERT_EQ(count(kRoutine), w.called ? 1 : 0) << w.what;
    if (w.called) {
      EXPECT_EQ(calls()[0].a[0], kPart);
      EXPECT_EQ(g::r(g::RA), kCallPc + 8);
    } else {
      EXPECT_EQ(kq_pc, kReadPc) << w.what;
      EXPECT_EQ(g::r(g::A0), 0x1234u) << w.what;  // a0 is set only for a call
    }
    TearDown();
  }
}

// Pcs of 0 leave the pc as it stands: the call returns to the instruction
// after the pc the caller set.
TEST_F(PartRoutineTest, PcsOfZeroLeaveThePcAsItStands) {
  for (bool request : {false, true}) {
    SetUp();
    poke16(kPart + PART_REQUESTS, request ? 1 : 0);
    poke32(kPart + PART_ROUTINE, kRoutine);
    kq_pc = 0x80100FF0u;
    EXPECT_EQ(part_routine(kPart, step_of(0, 0)), request ? ROUTINE_SERVED : ROUTINE_IDLE);
    if (request) {
      EXPECT_EQ(g::r(g::RA), 0x80100FF8u);
    } else {
      EXPECT_EQ(kq_pc, 0x80100FF0u);
    }
    TearDown();
  }
}

// The routine word's bit 0 selects the callee's instruction set unless the
// routine drops it.
TEST_F(PartRoutineTest, AddressMaskDropsBitZero) {
  for (u32 mask : {~0u, ~1u}) {
    SetUp();
    poke16(kPart + PART_REQUESTS, 1);
    poke32(kPart + PART_ROUTINE, kRoutine | 1u);
    EXPECT_EQ(part_routine(kPart, step_of(0, kCallPc, mask)), ROUTINE_SERVED);
    EXPECT_EQ(count(kRoutine), 1);
    EXPECT_EQ(mode_seen, mask == ~0u ? 1 : 0) << std::hex << mask;
    TearDown();
  }
}

// v0 holds the request halfword, then the routine word, where the code
// leaves them there; else it is left alone.
TEST_F(PartRoutineTest, V0CopiesTheWordsRead) {
  struct row {
    bool copies;
    u16 requests;
    u32 v0;
  } rows[] = {
      {true, 0x0006, 0x0006},
      {true, 0x8003, 0},
      {false, 0x0006, 0x5555},
      {false, 0x8003, 0x5555},
  };
  for (const row& w : rows) {
    SetUp();
    poke16(kPart + PART_REQUESTS, w.requests);
    poke32(kPart + PART_ROUTINE, 0);
    g::r(g::V0, 0x5555u);
    EXPECT_NE(part_routine(kPart, step_of(0, kCallPc, ~0u, w.copies)), ROUTINE_UNWIND);
    EXPECT_EQ(g::r(g::V0), w.v0) << w.copies << " " << w.requests;
    TearDown();
  }
}

}  // namespace
