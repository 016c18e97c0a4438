// The root-frame part: flags taken from the root, the release mark that stops
// it, the copy of the root's pose, the model gate and the one-shot hook.
#include <gtest/gtest.h>

#include "guest/object_parts/object_parts.h"
#include "guest/testing/routine_test.h"

using namespace object_parts;

namespace {

// Runs the root-frame part's routine on records filled with known bytes and checks what it writes
// and which stubbed routines it calls. A step merges the root's flags into the part's and stops
// there if the root is released; otherwise it copies the root's world position and matrix, draws
// the model and then answers the hook request. SetUp prepares a case that passes the gates, and
// the tests change the fields they are about.
const u32 kPart = pool_record(61), kRoot = pool_record(60);
constexpr u32 kHook = 0x80250000u;

class RootFramePartTest : public GuestRoutineTest {
 protected:
  void SetUp() override {
    GuestRoutineTest::SetUp();
    stub(kModelPacket);
    stub(kHook);
    // The fill bytes differ, so a field the routine leaves alone still reads 0xDD and cannot pass
    // for one copied from the root's 0xCC.
    fill(kPart, kRecordSize, 0xDD);
    fill(kRoot, kRecordSize, 0xCC);
    poke16(kPart + PART_OWNER, 60);
    poke16(kPart + PART_PARENT, 0x7FFF);  // not read
    poke16(kPart + REC_FLAGS, 0x7FFF);
    poke16(kRoot + REC_FLAGS, 0x3FF0);
    poke16(kPart + PART_MODEL, 200);
    poke16(kPart + PART_REQUESTS, 0x0003);
    poke32(kPart + PART_ROUTINE, kHook);
    for (u32 i = 0; i < 3; ++i) poke32(kRoot + OBJ_WORLD_POS + 4 * i, 0x100 * (i + 1) + 0x80000000u);
    for (u32 i = 0; i < 9; ++i) poke16(kRoot + OBJ_WORLD_MATRIX + 2 * i, u16(0x1000 + i));
  }
  bool step() {
    g::r(g::A0, kPart);
    g::r(g::S0, 0x5A);
    const bool ok = run(kRootFramePart);
    EXPECT_EQ(g::r(g::S0), 0x5Au);
    EXPECT_EQ(g::r(g::SP), kStackTop);
    return ok;
  }
};

TEST_F(RootFramePartTest, TakesTheRootsPoseDrawsAndRunsTheHookOnce) {
  ASSERT_TRUE(step());
  EXPECT_EQ(peek16(kPart + REC_FLAGS), 0x7FF7);  // own 0x4007, root 0x3FF0
  for (u32 i = 0; i < 3; ++i) EXPECT_EQ(peek32(kPart + PART_OFFSET + 4 * i), 0u);
  for (u32 i = 0; i < 3; ++i) EXPECT_EQ(peek16(kPart + PART_ANGLES + 2 * i), 0);
  for (u32 i = 0; i < 3; ++i) EXPECT_EQ(peek32(kPart + PART_POS + 4 * i), 0x100 * (i + 1) + 0x80000000u);
  for (u32 i = 0; i < 9; ++i) EXPECT_EQ(peek16(kPart + PART_MATRIX + 2 * i), 0x1000 + i);
  // The tenth halfword still holds the fill: the copy ends after nine elements, 18 bytes.
  EXPECT_EQ(peek16(kPart + PART_MATRIX + 18), 0xDDDD);
  // Bit 0 is the hook's request: 3 becomes 2, and bit 1 stays.
  EXPECT_EQ(peek16(kPart + PART_REQUESTS), 0x0002);
  EXPECT_EQ(called_addrs(), (std::vector<u32>{kModelPacket, kHook}));
  const auto d = calls_of(kModelPacket)[0];
  EXPECT_EQ(d.a[0], 200u);
  EXPECT_EQ(d.a[1], kPart + PART_POS);
  EXPECT_EQ(d.a[2], kPart + PART_MATRIX);
  EXPECT_EQ(calls_of(kHook)[0].a[0], kPart);
  // No further request: the hook does not run again.
  ASSERT_TRUE(step());
  // The call list runs on over both steps, so a count of 1 means the second step added nothing.
  EXPECT_EQ(count(kHook), 1);
}

TEST_F(RootFramePartTest, Gates) {
  struct gcase {
    const char* what;
    u16 root_flags;
    s16 model;
    u16 req;
    u32 hook;
    std::vector<u32> calls;
    u16 req_after;
  };
  const gcase cases[] = {
      {"released root", 0x8000, 200, 1, kHook, {}, 1},        {"model 127", 0, 127, 1, kHook, {kHook}, 0},
      {"model 128", 0, 128, 0, kHook, {kModelPacket}, 0},     {"negative model", 0, -1, 0, kHook, {}, 0},
      {"no hook", 0, 200, 0xFFFF, 0, {kModelPacket}, 0xFFFE},
  };
  for (const auto& c : cases) {
    // Each case needs fresh records and an empty call list, since called_addrs() is compared
    // whole.
    SetUp();
    poke16(kRoot + REC_FLAGS, c.root_flags);
    poke16(kPart + PART_MODEL, u16(c.model));
    poke16(kPart + PART_REQUESTS, c.req);
    poke32(kPart + PART_ROUTINE, c.hook);
    ASSERT_TRUE(step());
    EXPECT_EQ(called_addrs(), c.calls) << c.what;
    EXPECT_EQ(peek16(kPart + PART_REQUESTS), c.req_after) << c.what;
    if (c.root_flags & 0x8000) {
      // The flags are merged before the stop: 0x7FFF & 0x4007 gives 0x4007, and the root's 0x8000
      // joins it.
      EXPECT_EQ(peek16(kPart + REC_FLAGS), 0xC007);
      EXPECT_EQ(peek32(kPart + PART_POS), 0xDDDDDDDDu);
      EXPECT_EQ(peek32(kPart + PART_OFFSET), 0xDDDDDDDDu);
    }
    TearDown();
  }
}

}  // namespace

namespace {

TEST_F(RootFramePartTest, NeitherThePauseNorTheRootsPoseModeStopsIt) {
  poke16(prog::kPause, 1);
  poke16(kRoot + OBJ_FRAME_STATE, 0);
  poke16(kPart + PART_REQUESTS, 0);
  ASSERT_TRUE(step());
  EXPECT_EQ(called_addrs(), (std::vector<u32>{kModelPacket}));
  EXPECT_EQ(peek32(kPart + PART_POS + 8), 0x300u + 0x80000000u);
  EXPECT_EQ(peek16(kPart + PART_MATRIX + 16), 0x1008);
}

}  // namespace
