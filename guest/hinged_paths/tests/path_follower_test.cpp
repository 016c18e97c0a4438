// The path-follower handler: first run, finish, time steps and holds, the
// table address, the load and its checks, the evaluation, the pose and the
// key code it publishes.
#include <gtest/gtest.h>

#include "guest/hinged_paths/tests/hinged_test.h"

using namespace hinged_paths;

namespace {

constexpr u32 kFollower = 0x8007049Cu;
constexpr u32 kTable = 0x80260000u;

// The fixture puts the record in mid-path: first run done, table loaded, path running. A test then
// changes only the words it is about before go() calls the handler.
class PathFollowerTest : public HingedTest {
 protected:
  static constexpr s32 kSelf = 6;
  const u32 s = record(kSelf);
  // The stub reads this when it is called, so a test can change it after SetUp and before go().
  s32 answer = 5;
  void SetUp() override {
    HingedTest::SetUp();
    answer = 5;
    stub(kPathEval, [this](u32) {
      const u32 out = g::rd32(g::r(g::SP) + 24);
      g::wr32(out, 0x100u + g::r(g::A2));
      g::wr32(out + 4, 0x200);
      g::wr32(out + 8, 0x300);
      g::r(g::V0, u32(answer));
    });
    // A valid table: kind 3, hold 3, keys of durations 10 and 20.
    table(3, 3, {{10, 0, 1}, {20, 1, 46}});
    poke32(s + 112, kTable);
    // Nonzero means the first run is over; FirstRunLoadsAndEvaluatesInOneFrame puts 0 here to get
    // it.
    poke16(s + 14, 1);
    // The length is the sum of the durations plus one, 10 + 20 + 1 = 31, so the last valid time is
    // 30.
    poke16(s + 288, 31);
    poke16(s + 290, 0x3FF);
    poke16(s + OBJ_FRAME_STATE, 2);
    poke16(s + 18, 3);
    poke32(s + 108, 3);
    poke32(s + REC_DESCRIPTOR, 1);
  }
  struct key_row {
    s32 duration, curve, code;
  };
  // Writes a table as the load reads it: kind, hold, then keys of 24 bytes from offset 8. The
  // coordinates are left alone, since the stubbed evaluator does not read them.
  void table(u32 kind, s32 hold, const std::vector<key_row>& keys) {
    poke32(kTable, kind);
    poke32(kTable + 4, u32(hold));
    u32 k = kTable + 8;
    for (const auto& r : keys) {
      poke32(k + 12, u32(r.duration));
      poke32(k + 16, u32(r.curve));
      poke32(k + 20, u32(r.code));
      k += 24;
    }
    // A negative duration ends the list. It also cuts off keys left from a longer table, as when a
    // test writes an empty list over the two keys of SetUp.
    poke32(k + 12, u32(-1));
  }
  bool go() {
    g::r(g::A0, s);
    return run(kFollower);
  }
};

TEST_F(PathFollowerTest, FirstRunLoadsAndEvaluatesInOneFrame) {
  poke16(s + 14, 0);
  poke16(s + REC_FLAGS, 0x4007);
  poke32(s + OBJ_STATE_FLAGS, OBJF_START_ACTION | OBJF_ONE_FRAME);
  poke16(s + 286, 9);
  poke32(s + 84, 33);
  ASSERT_TRUE(go());
  EXPECT_EQ(peek16(s + 14), 1u);
  // Bits 1 and 2 are cleared and the others stay: 0x4007 becomes 0x4001.
  EXPECT_EQ(peek16(s + REC_FLAGS), 0x4001u);
  EXPECT_EQ(peek16(s + 290), 0x3FFu);
  // On the first run the one-frame flag is cleared without finishing the follower;
  // FinishedFollowerIsReleased shows the same flag once the first run is over.
  EXPECT_EQ(peek32(s + OBJ_STATE_FLAGS), 0u);
  EXPECT_EQ(peek16(s + 288), 31u);
  EXPECT_EQ(peek32(s + 108), 3u);
  EXPECT_EQ(peek16(s + 18), 3u);
  EXPECT_EQ(peek32(s + 636), kTable + 8);
  EXPECT_EQ(s16(peek16(s + OBJ_FRAME_STATE)), 2);
  const auto& e = calls_of(kPathEval);
  ASSERT_EQ(e.size(), 1u);
  EXPECT_EQ(e[0].a[0], 3u);
  EXPECT_EQ(e[0].a[1], 31u);
  // The load set the time back from 9 to 0, and the first evaluation uses that 0 without a step.
  EXPECT_EQ(e[0].a[2], 0u);
  EXPECT_EQ(e[0].a[3], s);
  // The handler's frame is 48 bytes, so its outgoing stack arguments are still readable below the
  // restored stack pointer: the key cell, the start time and the output.
  EXPECT_EQ(peek32(kStackTop - 48 + 16), s + 636);
  EXPECT_EQ(peek32(kStackTop - 48 + 20), s + 20);
  EXPECT_EQ(peek32(kStackTop - 48 + 24), s + 192);
  EXPECT_EQ(get(s + OBJ_WORLD_POS), (vec{0x100, 0x200, 0x300}));
  EXPECT_EQ(read(s + OBJ_WORLD_MATRIX), (matrix{0x4000, 0, 0, 0, 0x4000, 0, 0, 0, 0x4000}));
  EXPECT_EQ(read(s + OBJ_LOCAL_MATRIX), (matrix{0x4000, 0, 0, 0, 0x4000, 0, 0, 0, 0x4000}));
  EXPECT_EQ(get_angles(s + OBJ_WORLD_ANGLES), (angles{0, 0, 0}));
  EXPECT_EQ(peek32(s + 84), 5u);
  EXPECT_EQ(g::r(g::SP), kStackTop);
}

TEST_F(PathFollowerTest, FinishedFollowerIsReleased) {
  stub(kObjectUpdate, [](u32) { g::wr32(g::r(g::A0), g::rd32(g::r(g::A0)) | OBJF_REMOVE); });
  poke32(s + OBJ_STATE_FLAGS, OBJF_ONE_FRAME);
  poke16(s + REC_FLAGS, 1);
  poke32(s + 84, 9);
  ASSERT_TRUE(go());
  // The whole word is compared, so the one-frame flag must be gone and just the stub's removal bit
  // left.
  EXPECT_EQ(peek32(s + OBJ_STATE_FLAGS), OBJF_REMOVE);
  EXPECT_EQ(peek16(s + REC_FLAGS), 0x8001u);
  EXPECT_EQ(peek32(s + 84), 0u);
  EXPECT_EQ(count(kPathEval), 0);
}

TEST_F(PathFollowerTest, TimeStepsHoldsAndLimits) {
  struct time_case {
    const char* name;
    s16 pause, skip;
    u32 state;
    s16 delay, time, length;
    s32 answer;
    s16 delay_after, time_after;
    bool updated;
  };
  const u32 H = HINGED_HOLD;
  // A delay of 1 reaches 0 and the time steps in the same frame, so a hold of 3 is stored as 4: it
  // counts 3, 2, 1 with the time held for three frames, and the fourth frame steps. A delay
  // already running counts on and is not reloaded. The limits 0 and length - 1 apply even while
  // the time is held, so 40 becomes 30 and -3 becomes 0.
  const time_case cases[] = {
      {"steps", 0, 0, 0, 0, 4, 31, 5, 0, 5, true},
      {"delay runs out", 0, 0, 0, 1, 4, 31, 5, 0, 5, true},
      {"delay counts", 0, 0, 0, 3, 4, 31, 5, 2, 4, true},
      {"hold starts", 0, 0, 0, 0, 4, 31, -1, 4, 5, true},
      {"hold on a delay", 0, 0, 0, 3, 4, 31, -2, 2, 4, true},
      {"held time", 0, 0, H, 0, 4, 31, 5, 0, 4, true},
      {"paused", 1, 0, 0, 0, 4, 31, 5, 0, 4, false},
      {"skip: no update", 0, 2, 0, 0, 4, 31, 5, 0, 5, false},
      {"at the end", 0, 0, 0, 0, 30, 31, 5, 0, 30, true},
      {"past the end", 0, 0, H, 0, 40, 31, 5, 0, 30, true},
      {"negative time", 0, 0, H, 0, -3, 31, 5, 0, 0, true},
  };
  for (const auto& c : cases) {
    // Each row needs a fresh record and fresh call counts, since the counts expected below are for
    // one frame.
    SetUp();
    poke16(prog::kPause, u16(c.pause));
    poke16(s + OBJ_SKIP_UPDATE, u16(c.skip));
    poke32(s + OBJ_STATE_FLAGS, c.state);
    poke16(s + 16, u16(c.delay));
    poke16(s + 286, u16(c.time));
    poke16(s + 288, u16(c.length));
    // The held rows take the table address from these two halves, so they must spell kTable:
    // 0x8026 and 0x0000.
    poke16(s + 248, 0x8026);
    poke16(s + 250, 0x0000);
    answer = c.answer;
    ASSERT_TRUE(go()) << c.name;
    EXPECT_EQ(s16(peek16(s + 16)), c.delay_after) << c.name;
    EXPECT_EQ(s16(peek16(s + 286)), c.time_after) << c.name;
    EXPECT_EQ(count(kObjectUpdate), c.updated ? 1 : 0) << c.name;
    EXPECT_EQ(s16(peek16(s + OBJ_SKIP_UPDATE)), c.pause ? c.skip : 0) << c.name;
    EXPECT_EQ(u32(s32(peek32(s + 84))), u32(c.answer)) << c.name;
    TearDown();
  }
}

TEST_F(PathFollowerTest, TableAddressFromEitherPlace) {
  // Without the hold flag the word at 112 is the source and is split into the halves at 248 and
  // 250. No start action is set, so this address is not loaded as a table.
  poke32(s + 112, 0x12345678u);
  poke16(s + 252, 7);
  ASSERT_TRUE(go());
  EXPECT_EQ(peek16(s + 248), 0x1234u);
  EXPECT_EQ(peek16(s + 250), 0x5678u);
  EXPECT_EQ(peek16(s + 252), 0u);
  SetUp();
  // With the hold flag the direction turns round: the halves are joined and replace the word at
  // 112, before the load uses it.
  poke32(s + OBJ_STATE_FLAGS, HINGED_HOLD | OBJF_START_ACTION);
  poke32(s + 112, 0x12345678u);
  poke16(s + 248, 0x8026);
  poke16(s + 250, 0x0000);
  ASSERT_TRUE(go());
  EXPECT_EQ(peek32(s + 112), kTable);
  EXPECT_EQ(peek16(s + 288), 31u);  // loaded from the rebuilt address
}

TEST_F(PathFollowerTest, LoadChecksTheTable) {
  struct load_case {
    const char* name;
    u32 kind;
    s32 hold;
    std::vector<key_row> keys;
    bool ok;
    u16 length;
  };
  // Kinds 0 to 4, holds from 0, durations above 0, curves from 0 and codes 1 to 46 pass. One bad
  // key refuses the whole table: the zero duration in the second key gives length 1, not 11. An
  // empty list is valid and has length 0 + 1.
  const load_case cases[] = {
      {"valid", 4, 0, {{10, 0, 1}, {5, 0, 46}}, true, 16},
      {"empty list", 2, 0, {}, true, 1},
      {"kind 5", 5, 0, {{10, 0, 1}}, false, 1},
      {"negative kind", 0xFFFFFFFFu, 0, {{10, 0, 1}}, false, 1},
      {"negative hold", 1, -1, {{10, 0, 1}}, false, 1},
      {"zero duration", 1, 0, {{10, 0, 1}, {0, 0, 1}}, false, 1},
      {"negative curve", 1, 0, {{10, -1, 1}}, false, 1},
      {"code 0", 1, 0, {{10, 0, 0}}, false, 1},
      {"code 47", 1, 0, {{10, 0, 47}}, false, 1},
  };
  for (const auto& c : cases) {
    SetUp();
    table(c.kind, c.hold, c.keys);
    poke32(s + OBJ_STATE_FLAGS, OBJF_START_ACTION);
    // These values differ from what a load leaves, so the checks can tell a word that was reset
    // from one left alone. A refused table keeps the hold at 77 but clears the time, the start
    // time, the kind and the published code.
    poke32(s + 108, 77);
    poke32(s + 84, 9);
    put(s + OBJ_LOCAL_POS, {1, 2, 3});
    poke16(s + 20, 5);
    ASSERT_TRUE(go()) << c.name;
    EXPECT_EQ(peek16(s + 288), c.length) << c.name;
    EXPECT_EQ(s16(peek16(s + OBJ_FRAME_STATE)), c.ok ? 2 : 0) << c.name;
    EXPECT_EQ(peek16(s + 18), c.ok ? u16(c.kind) : 0u) << c.name;
    EXPECT_EQ(peek32(s + 108), c.ok ? u32(c.hold) : 77u) << c.name;
    EXPECT_EQ(peek16(s + 286), 0u) << c.name;
    EXPECT_EQ(peek16(s + 20), 0u) << c.name;
    EXPECT_EQ(count(kPathEval), c.ok ? 1 : 0) << c.name;
    if (!c.ok) {
      EXPECT_EQ(get(s + OBJ_WORLD_POS), (vec{0, 0, 0})) << c.name;
      EXPECT_EQ(peek32(s + 84), 0u) << c.name;
    }
    TearDown();
  }
  // No options at load time: the length is 1.
  SetUp();
  // The same table gives 31 with the options of SetUp.
  poke16(s + 290, 0);
  poke32(s + OBJ_STATE_FLAGS, OBJF_START_ACTION);
  ASSERT_TRUE(go());
  EXPECT_EQ(peek16(s + 288), 1u);
}

TEST_F(PathFollowerTest, PublishedKeyCodes) {
  // The values lie on both sides of each limit: -2, -1 and 1 to 46 are published as they are,
  // while -3, 0 and 47 become 0.
  for (s32 v : {-3, -2, -1, 0, 1, 46, 47}) {
    SetUp();
    answer = v;
    ASSERT_TRUE(go());
    const bool kept = v == -2 || v == -1 || (v >= 1 && v <= 46);
    EXPECT_EQ(s32(peek32(s + 84)), kept ? v : 0) << v;
    TearDown();
  }
  // Without a running path: kind 0 and position 0, the old code filtered.
  SetUp();
  poke16(s + OBJ_FRAME_STATE, 0);
  poke32(s + 84, 12);
  put(s + OBJ_LOCAL_POS, {1, 2, 3});
  ASSERT_TRUE(go());
  EXPECT_EQ(peek16(s + 18), 0u);
  EXPECT_EQ(get(s + OBJ_WORLD_POS), (vec{0, 0, 0}));
  // 12 is within 1 to 46, so the old code stays; a refused load, by contrast, leaves 0 here.
  EXPECT_EQ(peek32(s + 84), 12u);
  EXPECT_EQ(count(kPathEval), 0);
}

}  // namespace
