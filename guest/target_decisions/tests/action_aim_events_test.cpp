#include "guest/target_decisions/tests/decision_test.h"
#include "guest/testing/fixture_values.h"

namespace {

constexpr u32 kScript = 0x80210000u, kTable = 0x80220000u;
constexpr u32 kScriptEvents = 0x800C1798u, kTableEvents = 0x800C1EB0u;

// The matrix the stub builds: x' = -y, y' = x, z' = z / 2 once scaled by 2^-14.
constexpr s16 kMatrix[9] = {0, 16384, 0, -16384, 0, 0, 0, 0, 8192};

class ActionAimEventsTest : public DecisionTest {
 protected:
  void SetUp() override {
    DecisionTest::SetUp();
    poke32(obj + td::in_block(td::OBJ_SCRIPT_PC), kScript);
    pokef(td::kScaleFromScript, 1.0f / 16384.0f);
    pokef(td::kScaleFromTable, 1.0f / 16384.0f);
    stub(prog::kAngleMatrix, [](u32) {
      for (u32 i = 0; i < 9; ++i) g::wr16(g::r(g::A3) + 2 * i, u16(kMatrix[i]));
      g::r(g::V0, g::r(g::A3));
    });
    for (u32 p = 0; p < 2; ++p) {
      for (u32 j = 0; j < 3; ++j) poke32(player(p) + td::PR_OFFSET_POINT + 4 * j, 1000 * (p + 1) + 100 * j);
      poke16(player(p) + td::PR_OFFSET_ANGLES, 0x8000);
      poke16(player(p) + td::PR_OFFSET_ANGLES + 2, 0x0010);
      poke16(player(p) + td::PR_OFFSET_ANGLES + 4, 0xFFFF);
    }
  }
  // Aim point of player p for the offset (a, b, c).
  static std::array<u32, 3> expected(u32 p, s32 a, s32 b, s32 c) {
    return {u32(s32(1000 * (p + 1)) - b), u32(s32(1000 * (p + 1) + 100) + a), u32(s32(1000 * (p + 1) + 200) + c / 2)};
  }
  u32 call(u32 routine, u32 a1 = 0, u32 a2 = 0) {
    g::r(g::A0, obj);
    g::r(g::A1, a1);
    g::r(g::A2, a2);
    EXPECT_TRUE(run(routine));
    EXPECT_EQ(g::r(g::SP), kStackTop);
    return g::r(g::V0);
  }
};

TEST_F(ActionAimEventsTest, ScriptEventAimsFromThePlayersTurnedOffset) {
  struct row {
    u32 local;
    bool p0, p1;
    u32 coin;
    u32 target;
  };
  const row rows[] = {{0, true, false, 0, 0},
                      {1, true, false, 0, 0},
                      {0, false, true, 0, 1},
                      {1, true, true, 3, 0},
                      {0, true, true, 4, 1}};
  for (const auto& r : rows) {
    SetUp();
    poke32(player_record::kLocalIndex, r.local);
    if (!r.p0) poke32(player(0) + td::PR_FLAGS, td::kPlayer1Bit);  // only player 1 may be aimed at
    if (!r.p1) poke32(player(1) + td::PR_FLAGS, td::kPlayer2Bit);
    seeded = {r.coin};
    poke32(kScript, 0x00000014u);  // a wait of 0 frames
    poke32(kScript + 4, 0xFFFFFFFFu);
    poke32(kScript + 24, 0x00010014u);
    poke32(kScript + 28, 0x0506ABCDu);
    poke32(kScript + 32, 30);
    poke32(kScript + 36, 0xFFFFFFF6u);  // -10
    poke32(kScript + 40, 64);
    poke32(kScript + 44, 0x00777777u);
    EXPECT_EQ(call(kScriptEvents), 0x41u);
    EXPECT_EQ(count(td::kRandomByte), r.p0 && r.p1 ? 1 : 0);
    const auto m = calls_of(prog::kAngleMatrix).at(0);
    EXPECT_EQ(m.a[0], 0xFFFF8000u);
    EXPECT_EQ(m.a[1], 0x10u);
    EXPECT_EQ(m.a[2], 0xFFFFFFFFu);
    const auto pt = expected(r.target, 30, -10, 64);
    EXPECT_EQ(peek16(rcv + td::PART_REQUESTS), 1u);
    EXPECT_EQ(peek32(rcv + td::PART_ORDER_CODE), 9 + r.target);
    EXPECT_EQ(peek32(rcv + td::PART_ORDER_TAG), 0x00123440u);
    EXPECT_EQ(rcv_point(), pt);
    EXPECT_EQ(peek32(rcv + td::PART_ORDER_PARAM), 0x00777777u);
    EXPECT_EQ(peek16(rcv + td::PART_ORDER_CODE_A), 0x05u);
    EXPECT_EQ(peek16(rcv + td::PART_ORDER_CODE_B), 0x06u);
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_EQ(sent[0].encoder, td::kEncodeOrder);
    EXPECT_EQ(sent[0].flags, td::kOrderFlags);
    EXPECT_EQ(sent[0].word(0), 10 - r.target);
    EXPECT_EQ(block_point(sent[0]), pt);
    EXPECT_EQ(sent[0].block[26], 0x40u);
    TearDown();
  }
}

TEST_F(ActionAimEventsTest, ScriptEventResults) {
  poke32(kScript, 0x00020014u);  // a wait of 2 frames
  poke32(kScript + 4, 0xFFFFFFFFu);
  EXPECT_EQ(call(kScriptEvents), 0u);
  EXPECT_EQ(call(kScriptEvents), 0u);
  poke16(obj + td::in_block(td::OBJ_DRAW_FLAGS), 0);
  EXPECT_EQ(call(kScriptEvents), 3u);  // due, but no player
  EXPECT_TRUE(sent.empty());

  TearDown();
  SetUp();
  poke32(obj, 0x80000000u);
  poke32(kScript, 0x00000014u);
  poke32(kScript + 4, 0xFFFFFFFFu);
  EXPECT_EQ(call(kScriptEvents), 0u);  // disabled: the wait ends, nothing is aimed
  EXPECT_EQ(peek32(obj + td::in_block(td::OBJ_SCRIPT_PC)), kScript + 24);
  EXPECT_TRUE(sent.empty());

  TearDown();
  SetUp();
  poke8(obj + td::in_block(td::OBJ_AIM_SEQUENCE), 0xFF);
  poke16(cur + 8, 0);
  poke32(kScript, 0x00010014u);  // an action firing at its start
  poke32(kScript + 4, 0x00000009u);
  EXPECT_EQ(call(kScriptEvents), 256u);
  EXPECT_EQ(peek8(obj + td::in_block(td::OBJ_AIM_SEQUENCE)), 0u);
  EXPECT_EQ(sent.size(), 1u);
  EXPECT_EQ(peek16(rcv + td::PART_REQUESTS), 0u);
  EXPECT_EQ(peek32(obj + td::in_block(td::OBJ_SCRIPT_PC)), kScript);
}

TEST_F(ActionAimEventsTest, TableEventsFollowTheEntriesUnderTheCodeLock) {
  // Header: first step 3, action 0x0042, 2 entries; entry k: offset (k+1, 0, 0),
  // parameter 0x100 + k, code A from the row, code B 0x20 + k.
  struct row {
    s32 n;
    u16 code_a[2];
    std::vector<u32> codes_sent;  // code A of each event
  };
  const row rows[] = {
      {3, {0, 7}, {0, 7, 0}},         // the first positive code A passes, then the lock
      {2, {0x8000, 0}, {0x8000, 0}},  // a negative code A does not lock
      {-3, {5, 6}, {0, 0, 0}},        // a negative count: locked from the start
      {0, {5, 6}, {}},
  };
  for (const auto& r : rows) {
    SetUp();
    poke32(kTable, 3);
    poke32(kTable + 4, 0x00000042u);
    poke32(kTable + 8, 2);
    for (u32 k = 0; k < 2; ++k) {
      const u32 e = kTable + 12 + 24 * k;
      poke32(e, k + 1);
      poke32(e + 12, 0x100 + k);
      poke16(e + 18, r.code_a[k]);
      poke16(e + 22, u16(0x20 + k));
    }
    poke32(player(0) + td::PR_FLAGS, td::kPlayer1Bit);  // only player 1 may be aimed at
    poke16(obj + td::in_block(td::OBJ_FRAME_COUNT), 10);
    EXPECT_EQ(call(kTableEvents, kTable, u32(r.n)), 1u);
    ASSERT_EQ(count(td::kActionHelper), 1);
    EXPECT_EQ(calls_of(td::kActionHelper)[0].a[0], 0x42u);
    EXPECT_EQ(calls_of(td::kActionHelper)[0].a[2], 0u);
    EXPECT_EQ(peek32(obj + (td::in_block(td::OBJ_COMMAND_WORK) + 12)), 2u);
    EXPECT_TRUE(sent.empty());
    // Steps 0 and 1 come before the first step - 1; then one event per call.
    for (s16 step : {0, 1, 2, 3, 4, 5, 6}) {
      poke16(obj + td::in_block(td::OBJ_TRACK_FRAME), u16(step));
      EXPECT_EQ(call(kTableEvents, kTable, u32(r.n)), 1u);
    }
    ASSERT_EQ(sent.size(), r.codes_sent.size()) << r.n;
    for (size_t i = 0; i < sent.size(); ++i) {
      const u32 k = u32(i % 2);
      EXPECT_EQ(sent[i].half(20), r.codes_sent[i]) << r.n << " event " << i;
      EXPECT_EQ(sent[i].half(22), 0x20 + k);
      EXPECT_EQ(sent[i].word(16), 0x100 + k);
      EXPECT_EQ(sent[i].word(0), 9u);  // player 1
      EXPECT_EQ(block_point(sent[i]), expected(1, s32(k + 1), 0, 0));
    }
    poke16(obj + td::in_block(td::OBJ_TRACK_FRAME), 9);
    EXPECT_EQ(call(kTableEvents, kTable, u32(r.n)), 0u);
    EXPECT_EQ(peek16(obj + td::in_block(td::OBJ_ACTION_REPEATS)), 0u);
    TearDown();
  }
}

TEST_F(ActionAimEventsTest, TableEventsNeedATarget) {
  poke16(obj + td::in_block(td::OBJ_DRAW_FLAGS), 0);
  poke32(kTable, 0);
  poke32(kTable + 8, 1);
  poke16(obj + td::in_block(td::OBJ_FRAME_COUNT), 10);
  EXPECT_EQ(call(kTableEvents, kTable, 4), 1u);
  EXPECT_EQ(peek32(obj + (td::in_block(td::OBJ_COMMAND_WORK) + 4)), 0xFFFFFFFCu);
  EXPECT_EQ(peek32(obj + (td::in_block(td::OBJ_COMMAND_WORK) + 8)), 0xFFFFFFFFu);
  EXPECT_EQ(peek32(obj + (td::in_block(td::OBJ_COMMAND_WORK) + 12)), 0u);
  EXPECT_EQ(call(kTableEvents, kTable, 4), 1u);
  EXPECT_TRUE(sent.empty());

  TearDown();
  SetUp();
  // Both players: the toss comes after the action helper.
  seeded = {2};
  poke32(kTable + 8, 1);
  EXPECT_EQ(call(kTableEvents, kTable, 1), 1u);
  EXPECT_EQ(called_addrs(), (std::vector<u32>{td::kActionHelper, td::kRandomByte}));
  EXPECT_EQ(peek32(obj + (td::in_block(td::OBJ_COMMAND_WORK) + 12)), 2u);
  EXPECT_EQ(peek32(obj + (td::in_block(td::OBJ_COMMAND_WORK) + 4)), 1u);
  EXPECT_EQ(peek32(obj + (td::in_block(td::OBJ_COMMAND_WORK) + 8)), 0u);
}

// The aim point on a matrix with no zero, one or symmetric element, each
// path with a scale of its own (no power of two): the offset as a row
// vector times the matrix times the scale, plus the player's position, each
// term in turn, truncated.
TEST_F(ActionAimEventsTest, AimPointsOnAFullMatrixWithEachPathsOwnScale) {
  const auto full = [](u32) {
    fixture::put(g::r(g::A3), fixture::kFrameA);
    g::r(g::V0, g::r(g::A3));
  };
  const auto as_words = [](const std::array<s32, 3>& v) { return std::array<u32, 3>{u32(v[0]), u32(v[1]), u32(v[2])}; };
  // The script's event, aimed at player 0.
  pokef(td::kScaleFromScript, 3.0f / 65536);
  pokef(td::kScaleFromTable, 5.0f / 65536);
  stub(prog::kAngleMatrix, full);
  poke32(player(1) + td::PR_FLAGS, td::kPlayer2Bit);
  poke32(kScript, 0x00000014u);
  poke32(kScript + 4, 0xFFFFFFFFu);
  poke32(kScript + 24, 0x00010014u);
  poke32(kScript + 28, 0x0506ABCDu);
  poke32(kScript + 32, 1237);
  poke32(kScript + 36, u32(-2081));
  poke32(kScript + 40, 733);
  poke32(kScript + 44, 0x00777777u);
  call(kScriptEvents);
  const auto want0 =
      as_words(fixture::part_position({1237, -2081, 733}, fixture::kFrameA, {1000, 1100, 1200}, 3.0f / 65536));
  EXPECT_EQ(rcv_point(), want0);
  ASSERT_EQ(sent.size(), 1u);
  EXPECT_EQ(block_point(sent[0]), want0);
  TearDown();

  // The table's first entry, aimed at player 1.
  SetUp();
  pokef(td::kScaleFromScript, 3.0f / 65536);
  pokef(td::kScaleFromTable, 5.0f / 65536);
  stub(prog::kAngleMatrix, full);
  poke32(kTable, 3);
  poke32(kTable + 4, 0x00000042u);
  poke32(kTable + 8, 1);
  poke32(kTable + 12, u32(-911));
  poke32(kTable + 16, 1409);
  poke32(kTable + 20, u32(-2203));
  poke32(player(0) + td::PR_FLAGS, td::kPlayer1Bit);
  poke16(obj + td::in_block(td::OBJ_FRAME_COUNT), 10);
  call(kTableEvents, kTable, 3);
  poke16(obj + td::in_block(td::OBJ_TRACK_FRAME), 2);
  call(kTableEvents, kTable, 3);
  ASSERT_EQ(sent.size(), 1u);
  EXPECT_EQ(block_point(sent[0]),
            as_words(fixture::part_position({-911, 1409, -2203}, fixture::kFrameA, {2000, 2100, 2200}, 5.0f / 65536)));
}

}  // namespace
