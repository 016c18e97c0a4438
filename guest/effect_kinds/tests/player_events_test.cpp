// The player events: by index with its bounds and state bits, by an
// object's target code with the sound and the frame window of the linked
// record, and the queries.
#include <gtest/gtest.h>

#include "guest/effect_kinds/effect_kinds.h"
#include "guest/testing/routine_test.h"

using namespace effect_kinds;

namespace {

constexpr u32 kByIndex = 0x80079A4Cu, kByObject = 0x80079AD8u;
constexpr s32 kObjIx = 8, kLinkedIx = 9;

class PlayerEventsTest : public GuestRoutineTest {
 protected:
  void SetUp() override {
    GuestRoutineTest::SetUp();
    stub(kPlayerHitEvent);
    stub_ret(kSoundCodePick, 0x10022);
    stub(kSoundRequest);
    poke32(kSoundSet, 0x802C3600u);
    poke16(0x802C3600u + 4, 1);
    poke16(obj() + PART_OWNER, kLinkedIx);
    poke16(linked() + REC_ID, 0xFF00);
  }
  static u32 obj() { return pool_record(kObjIx); }
  static u32 linked() { return pool_record(kLinkedIx); }
};

TEST_F(PlayerEventsTest, EventByPlayerIndex) {
  struct c {
    u32 index, sel;
    u32 state;
    u32 v0;
    u32 code;
  };
  const c cases[] = {
      {0, 0, 0x40, 1, 100}, {1, 5, 0x40, 1, 101}, {1, 1, 0x840, 0, 0},
      {0, 0, 0x800, 0, 0},  {2, 0, 0x40, 0, 0},   {0xFFFFFFFFu, 0, 0x40, 0, 0},
  };
  for (const c& t : cases) {
    SetUp();
    poke32(kRecords + PR_FLAGS, t.state);
    poke32(kRecord1 + PR_FLAGS, t.state);
    g::r(g::A0, t.index);
    g::r(g::A1, t.sel);
    ASSERT_TRUE(run(kByIndex));
    EXPECT_EQ(g::r(g::V0), t.v0) << t.index << " " << t.sel;
    ASSERT_EQ(count(kPlayerHitEvent), t.v0 ? 1 : 0);
    if (t.v0) {
      EXPECT_EQ(calls()[0].a[0], player_record::record(t.index));
      EXPECT_EQ(calls()[0].a[1], t.code);
    }
    EXPECT_EQ(g::r(g::SP), kStackTop);
    TearDown();
  }
}

TEST_F(PlayerEventsTest, EventByTargetCodeAndFrame) {
  struct c {
    s32 target;
    u16 frame;
    u32 s0, s1;
    std::vector<u32> hit;
  };
  const c cases[] = {
      {3, 286, 0x40, 0x40, {kRecords, 100}},
      {3, 287, 0x40, 0x40, {kRecords, 101}},
      {4, 290, 0x40, 0x40, {kRecord1, 101}},
      {4, 291, 0x40, 0x40, {kRecord1, 100}},
      {4, 0xFD20, 0x40, 0x40, {kRecord1, 101}},
      {4, 0x0320, 0x40, 0x40, {kRecord1, 100}},  // bit 9 counts: 800
      {3, 288, 0x840, 0x40, {}},
      {4, 288, 0x40, 0, {}},
      {2, 288, 0x40, 0x40, {}},
      {5, 288, 0x40, 0x40, {}},
  };
  for (const c& t : cases) {
    SetUp();
    poke32(obj() + PART_ORDER_CODE, u32(t.target));
    poke16(linked() + EVENT_FRAME, t.frame);
    poke32(kRecords + PR_FLAGS, t.s0);
    poke32(kRecord1 + PR_FLAGS, t.s1);
    g::r(g::A0, obj());
    g::r(g::S4, 0x4444);
    ASSERT_TRUE(run(kByObject));
    std::vector<u32> hit;
    for (const auto& h : calls_of(kPlayerHitEvent)) hit = {h.a[0], h.a[1]};
    EXPECT_EQ(hit, t.hit) << t.target << " " << t.frame;
    const auto snd = calls_of(kSoundRequest);
    ASSERT_EQ(snd.size(), 1u);
    EXPECT_EQ(calls_of(kSoundCodePick)[0].a[0], 50u);
    EXPECT_EQ(snd[0].a[0], 0x22u);
    EXPECT_EQ(snd[0].a[1], obj() + PART_POS);
    EXPECT_EQ(snd[0].a[2], 0u);
    EXPECT_EQ(snd[0].a[3], 0xFFFFFF00u);
    EXPECT_EQ(g::r(g::S4), 0x4444u);
    EXPECT_EQ(g::r(g::SP), kStackTop);
    TearDown();
  }
}

// The object's owner on both sides of the pool's end: the pool's last
// record gives the owner tag for the sound and the frame for the event; an
// owner past the pool or below it (-1 included) names no record, and
// neither the sound nor the event is asked for, although the records there
// hold a tag and a frame too.
TEST_F(PlayerEventsTest, AnOwnerOutsideThePoolAsksForNothing) {
  for (s16 o : {s16(399), s16(400), s16(0x7FFF), s16(-1), s16(-2)}) {
    SetUp();
    for (s32 i : {399, 400, -1, -2}) {  // 0x7FFF lies past RAM
      poke16(pool_record(i) + REC_ID, 0xFF00);
      poke16(pool_record(i) + EVENT_FRAME, 288);
    }
    poke16(obj() + PART_OWNER, u16(o));
    poke32(obj() + PART_ORDER_CODE, 3);
    poke32(kRecords + PR_FLAGS, 0x40);
    g::r(g::A0, obj());
    ASSERT_TRUE(run(kByObject));
    const bool in_pool = o == 399;
    EXPECT_EQ(called_addrs(),
              in_pool ? (std::vector<u32>{kSoundCodePick, kSoundRequest, kPlayerHitEvent}) : std::vector<u32>{})
        << o;
    if (in_pool) {
      EXPECT_EQ(calls_of(kSoundRequest)[0].a[3], 0xFFFFFF00u);
      EXPECT_EQ(calls_of(kPlayerHitEvent)[0].a[1], 101u);
    }
    EXPECT_EQ(g::r(g::SP), kStackTop);
    TearDown();
  }
}

TEST_F(PlayerEventsTest, SoundOffKeepsTheEvent) {
  poke16(0x802C3600u + 4, 0);
  poke32(obj() + PART_ORDER_CODE, 3);
  poke32(kRecords + PR_FLAGS, 0x40);
  g::r(g::A0, obj());
  ASSERT_TRUE(run(kByObject));
  EXPECT_EQ(called_addrs(), (std::vector<u32>{kPlayerHitEvent}));
}

TEST_F(PlayerEventsTest, Queries) {
  struct c {
    u32 routine;
    u32 local;
    u32 s0, s1;
    u32 v0;
  };
  const c cases[] = {
      {0x80079E58u, 0, 0x40, 0, 0},      {0x80079E58u, 0, 0, 0x40, 1}, {0x80079E58u, 1, 0x40, 0, 1},
      {0x80079E58u, 1, 0xFFBF, 0x40, 0}, {0x80079E7Cu, 0, 0, 0, 1},    {0x80079E84u, 0, 0, 0, 0},
      {0x80079E8Cu, 0, 0, 0, 44},
  };
  for (const c& t : cases) {
    SetUp();
    poke32(kLocalIndex, t.local);
    poke32(kRecords + PR_FLAGS, t.s0);
    poke32(kRecord1 + PR_FLAGS, t.s1);
    g::r(g::V0, 0x5555);
    ASSERT_TRUE(run(t.routine));
    EXPECT_EQ(g::r(g::V0), t.v0) << std::hex << t.routine << " " << t.local;
    TearDown();
  }
}

}  // namespace
