// The per-frame update of both player records: the record step's timed
// states, segment time, character voice, request bits and extra routine,
// and the pair's sound stop, object lookups, coordination and moves.
#include <gtest/gtest.h>

#include "guest/player_routes/player_routes.h"
#include "guest/testing/routine_test.h"

using namespace player_routes;

namespace {
constexpr u32 kSwitches = 0x80500000u;
constexpr u32 kExtra = 0x80210000u;  // an extra routine the tests stub

// Keeps the record step and the pair's update real while the routines they call are stubs, so a
// test sees the calls and their order. SetUp may be called again inside a test; the per-row call
// counts rely on it to start from zero.
class RecordsUpdateTest : public GuestRoutineTest {
 protected:
  const u32 r0 = record(0), r1 = record(1);
  void SetUp() override {
    GuestRoutineTest::SetUp();
    poke32(kSoundSet, kSwitches);
    // The halfword at +2 permits the voice: with 0 here the record's flag still changes, but no
    // sound request goes out.
    poke16(kSwitches + 2, 1);
    poke32(kLocalIndex, 0);
    poke16(kPause, 0);
    poke8(kSideFlags1, 0);
    poke8(kSideFlags2, 0);
    for (u32 a : {kReloadRequest, kSoundRequest, kNodeCheck, kExtra, kStopAll, kFindByKey, kCoordinate, kKeyEntry,
                  kApplyBlockFull, kAdvance})
      stub(a);
  }
  // A failed ASSERT leaves only this helper, so the calling test carries on after it.
  void step(u32 rec) {
    g::r(g::A0, rec);
    ASSERT_TRUE(run(kRecordStep));
    EXPECT_EQ(g::r(g::SP), kStackTop);
  }
};
}  // namespace

TEST_F(RecordsUpdateTest, TimedStatesCountDownWithTheirCalls) {
  poke32(r0 + PR_FLAGS, 0x8000);
  poke16(r0 + PR_REQUESTS, 0x3);
  step(r0);
  // 0x48C00 is the starting 0x8000 plus bits 10, 11 and 18, which request bit 0 turned on. That
  // request bit is used up; bit 1 stays, so 3 becomes 2.
  EXPECT_EQ(peek32(r0 + PR_FLAGS), 0x48C00u);
  EXPECT_EQ(peek16(r0 + PR_REQUESTS), 2u);
  EXPECT_EQ(peek16(r0 + PR_HOLD), 240u);
  EXPECT_EQ(peek16(r0 + PR_TIMER18), 70u);
  // Bit 10 lasts one frame; the state of bit 18 calls on its last eight frames.
  std::vector<u32> moved_at;
  // The stub reads the timer during the call. Values 7 down to 0 show that the step counts down
  // first and then calls, the frame that reaches 0 included.
  stub(kReloadRequest, [&](u32) { moved_at.push_back(peek16(r0 + PR_TIMER18)); });
  for (int i = 0; i < 70; ++i) step(r0);
  EXPECT_EQ(moved_at, (std::vector<u32>{7, 6, 5, 4, 3, 2, 1, 0}));
  // After 70 steps bits 10 and 18 are gone. Bit 11 remains because its own timer still holds 240 -
  // 70 = 170.
  EXPECT_EQ(peek32(r0 + PR_FLAGS), 0x8800u);
  EXPECT_EQ(peek16(r0 + PR_HOLD), 170u);
  for (int i = 0; i < 170; ++i) step(r0);
  EXPECT_EQ(peek32(r0 + PR_FLAGS), 0x8000u);
  // One step with the request, 70 and then 170 more make 241: the frame that takes the request
  // counts too.
  EXPECT_EQ(peek32(r0 + PR_SEG_FRAMES), 241u);
  // Frozen: timers and segment frames stand still, the node check goes on.
  poke16(r0 + PR_REQUESTS, 1);
  step(r0);
  poke16(kPause, 1);
  // Taken after the request's step, which made a node check of its own, so only the paused step
  // can add the one expected below.
  const int checks = count(kNodeCheck);
  step(r0);
  EXPECT_EQ(peek16(r0 + PR_HOLD), 240u);
  EXPECT_EQ(peek16(r0 + PR_TIMER18), 70u);
  // The request's step raised 241 to 242; the paused step adds nothing.
  EXPECT_EQ(peek32(r0 + PR_SEG_FRAMES), 242u);
  EXPECT_EQ(count(kNodeCheck), checks + 1);
}

TEST_F(RecordsUpdateTest, SegmentFramesStopAtTheirLimit) {
  poke32(r1 + PR_FLAGS, 0x80008000u);
  // 17999 is the limit itself, so the step must leave it as it is.
  poke32(r1 + PR_SEG_FRAMES, 17999);
  step(r1);
  EXPECT_EQ(peek32(r1 + PR_SEG_FRAMES), 17999u);
  EXPECT_EQ(calls_of(kNodeCheck).at(0).a[0], r1);
}

TEST_F(RecordsUpdateTest, CharacterVoiceAndAutomaticGun) {
  // Bit 1 of flags picks the byte that is read: byte1 when clear, byte2 when set. Value 4 there
  // turns bit 3 of the flags on and its absence turns it off. A voice of 0 means that no request
  // is expected.
  struct row {
    u32 flags, local;
    u8 byte1, byte2;
    u16 pause, switch_on;
    u32 voice;
    u32 flags_out;
  };
  const row rows[] = {
      {0x8000, 0, 4, 0, 0, 1, 0x11, 0x8008}, {0x8002, 0, 0, 4, 1, 1, 0x12, 0x800A},  // also while paused
      {0x8002, 0, 4, 0, 0, 1, 0, 0x8002},                                            // the other character's byte
      {0x8008, 0, 4, 0, 0, 1, 0, 0x8008},                                            // already on: no second voice
      {0x8008, 0, 0, 0, 0, 1, 0, 0x8000},    {0x80008000u, 0, 4, 0, 0, 1, 0, 0x80008008u},  // not the owner's: silent
      {0x8000, 0, 4, 0, 0, 0, 0, 0x8008},
  };
  for (const row& r : rows) {
    SetUp();
    poke32(kLocalIndex, r.local);
    poke32(r0 + PR_FLAGS, r.flags);
    poke8(kSideFlags1, r.byte1);
    poke8(kSideFlags2, r.byte2);
    poke16(kPause, r.pause);
    poke16(kSwitches + 2, r.switch_on);
    step(r0);
    EXPECT_EQ(count(kSoundRequest), r.voice ? 1 : 0) << std::hex << r.flags;
    if (r.voice) {
      const auto c = calls_of(kSoundRequest)[0];
      // The second argument is a stack address, so it is compared with the stack pointer recorded
      // at the call.
      EXPECT_EQ((std::vector<u32>{c.a[0], c.a[1], c.a[2], c.a[3]}), (std::vector<u32>{r.voice, c.sp + 16, 0, 0}));
    }
    EXPECT_EQ(peek32(r0 + PR_FLAGS), r.flags_out) << std::hex << r.flags;
    TearDown();
  }
}

TEST_F(RecordsUpdateTest, ExtraRoutineAndLinkDrivenRecords) {
  poke32(r0 + PR_FLAGS, 0);
  poke32(r0 + PR_UPDATE, kExtra);
  step(r0);
  EXPECT_EQ(called_addrs(), (std::vector<u32>{kExtra, kNodeCheck}));
  EXPECT_EQ(calls()[0].a[0], r0);
  // The extra routine hands the record to the link: no node check.
  SetUp();
  poke32(r0 + PR_FLAGS, 0);
  poke32(r0 + PR_UPDATE, kExtra);
  // The bit is set while the step is running, so the step has to look at the flags after this
  // call; a copy read before it would still lead to the node check.
  stub(kExtra, [&](u32) { poke32(r0 + PR_FLAGS, kLinkDrivenBit); });
  step(r0);
  EXPECT_EQ(called_addrs(), std::vector<u32>{kExtra});
  // A link-driven record is left alone.
  SetUp();
  // Bit 11 with a hold of 5, a pending request and an extra routine would each give the step work;
  // unchanged values and no calls show that it does none of it.
  poke32(r0 + PR_FLAGS, kLinkDrivenBit | 0x800);
  poke16(r0 + PR_HOLD, 5);
  poke16(r0 + PR_REQUESTS, 1);
  poke32(r0 + PR_UPDATE, kExtra);
  step(r0);
  EXPECT_TRUE(calls().empty());
  EXPECT_EQ(peek16(r0 + PR_HOLD), 5u);
  EXPECT_EQ(peek16(r0 + PR_REQUESTS), 1u);
}

TEST_F(RecordsUpdateTest, BothRecordsFrame) {
  // Bit 7 of game_flags admits the coordination, which 0x7F shows by leaving out just that bit. A
  // link-driven second record looks up a node only if link_id is not -1 and differs from node_id,
  // and it makes no advance. The frozen bit stops the whole update when the first record has it,
  // but not when only the second does.
  struct row {
    u32 f0, f1;
    u8 game_flags;
    s16 stop;
    s16 link_id, node_id;
    std::vector<u32> called;
  };
  const row rows[] = {
      {0, 0, 0x80, 2, -1, 0, {kStopAll, kRecordStep, kRecordStep, kFindByKey, kFindByKey, kCoordinate}},
      {0, 0, 0x7F, 0, -1, 0, {kRecordStep, kRecordStep, kFindByKey, kFindByKey}},
      {0,
       0,
       0x7F,
       -1,
       -1,
       0,
       {kRecordStep, kRecordStep, kFindByKey, kFindByKey}},  // a signed count: -1 is not positive
      {0x80000, 0x8000000, 0, 0, -1, 0, {kRecordStep, kRecordStep, kFindByKey, kFindByKey, kAdvance, kAdvance}},
      {0,
       kLinkDrivenBit,
       0,
       0,
       0x120,
       0x110,
       {kRecordStep, kRecordStep, kFindByKey, kFindByKey, kKeyEntry, kApplyBlockFull}},
      {0, kLinkDrivenBit | 0x80000, 0, 0, 0x110, 0x110, {kRecordStep, kRecordStep, kFindByKey, kFindByKey}},
      {0, kLinkDrivenBit, 0, 0, -1, 0x110, {kRecordStep, kRecordStep, kFindByKey, kFindByKey}},
      {kFrozenBit, 0, 0x80, 2, -1, 0, {}},
      {0, kFrozenBit, 0, 0, -1, 0, {kRecordStep, kRecordStep, kFindByKey, kFindByKey}},
  };
  for (const row& r : rows) {
    SetUp();
    // With the step stubbed, the flags each row sets reach the later parts of the update
    // unchanged.
    stub(kRecordStep);
    poke32(r0 + PR_FLAGS, r.f0);
    poke32(r1 + PR_FLAGS, r.f1);
    poke8(kGameFlags, r.game_flags);
    poke16(kSoundStop, u16(r.stop));
    poke16(r1 + PR_LINK_NODE_ID, u16(r.link_id));
    poke16(r1 + PR_NODE_ID, u16(r.node_id));
    poke32(r0 + PR_OBJECT_KEY, 0xA0);
    poke32(r1 + PR_OBJECT_KEY, 0xA1);
    // The answers are stored as halfwords: 0xFFFFFFFF becomes 0xFFFF and 0x12345 keeps its low 16
    // bits, 0x2345.
    stub(kFindByKey, [](u32) { g::r(g::V0, g::r(g::A0) == 0xA0 ? 0xFFFFFFFFu : 0x12345u); });
    stub_ret(kKeyEntry, 0x80479000u);
    // The update must hand s0 back as it found it, which is checked after the run.
    g::r(g::S0, 0x99);
    ASSERT_TRUE(run(kRecordsUpdate));
    EXPECT_EQ(called_addrs(), r.called) << std::hex << r.f0 << " " << r.f1;
    EXPECT_EQ(peek16(kSoundStop), u16(r.f0 & kFrozenBit ? r.stop : r.stop > 0 ? r.stop - 1 : r.stop));
    // A frozen first record makes no step calls, so indexing the call list would read past its
    // end.
    if (!(r.f0 & kFrozenBit)) {
      EXPECT_EQ(calls_of(kRecordStep)[0].a[0], r0);
      EXPECT_EQ(calls_of(kRecordStep)[1].a[0], r1);
      EXPECT_EQ(peek16(r0 + PR_POOL_INDEX), 0xFFFFu);
      EXPECT_EQ(peek16(r1 + PR_POOL_INDEX), 0x2345u);
    }
    if (count(kCoordinate)) {
      EXPECT_EQ(calls_of(kCoordinate)[0].a[0], r0);
      EXPECT_EQ(calls_of(kCoordinate)[0].a[1], r1);
    }
    if (count(kKeyEntry)) {
      EXPECT_EQ(calls_of(kKeyEntry)[0].a[0], 0x120u);
      EXPECT_EQ(calls_of(kApplyBlockFull)[0].a[0], r1);
      // The looked-up entry becomes the second record's node.
      EXPECT_EQ(peek32(r1 + PR_NODE), 0x80479000u);
    }
    if (count(kAdvance)) {
      EXPECT_EQ(calls_of(kAdvance)[0].a[0], r0);
      EXPECT_EQ(calls_of(kAdvance)[1].a[0], r1);
    }
    EXPECT_EQ(g::r(g::S0), 0x99u);
    EXPECT_EQ(g::r(g::SP), kStackTop);
    TearDown();
  }
  // The other cabinet's node id is sign-extended for the lookup: 0x8001
  // names the node of id -32767.
  SetUp();
  stub(kRecordStep);
  poke32(r1 + PR_FLAGS, kLinkDrivenBit);
  poke16(r1 + PR_LINK_NODE_ID, 0x8001);
  // The ids must differ, or the lookup would be skipped as in the row with 0x110 twice.
  poke16(r1 + PR_NODE_ID, 0x0001);
  ASSERT_TRUE(run(kRecordsUpdate));
  ASSERT_EQ(count(kKeyEntry), 1);
  EXPECT_EQ(calls_of(kKeyEntry)[0].a[0], 0xFFFF8001u);
  // A finished node marks the second flag word; the sound stop counts out.
  SetUp();
  stub(kRecordStep);
  poke32(r0 + PR_FLAGS, kNodeDoneBit);
  poke32(r0 + PR_STATE, 0x10);
  poke32(r1 + PR_STATE, 0x10);
  poke16(kSoundStop, 2);
  // Two runs take the count from 2 to 0 with a stop call each; the third makes no call and does
  // not go below 0.
  for (int i = 0; i < 3; ++i) ASSERT_TRUE(run(kRecordsUpdate));
  EXPECT_EQ(count(kStopAll), 2);
  EXPECT_EQ(peek16(kSoundStop), 0u);
  // Bit 3 is added to the first record's word, 0x10 to 0x18, and repeated runs leave it so; the
  // second record, without the done bit, keeps 0x10.
  EXPECT_EQ(peek32(r0 + PR_STATE), 0x18u);
  EXPECT_EQ(peek32(r1 + PR_STATE), 0x10u);
}
