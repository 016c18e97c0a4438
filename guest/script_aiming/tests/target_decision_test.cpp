// The target decision: the selection and eligible players, the outcome draw
// with its scaled chance, the slot-list actions, and the aimed requests with
// their event words and codes.
#include <gtest/gtest.h>

#include "guest/script_aiming/script_aiming.h"
#include "guest/testing/pool_bounds.h"
#include "guest/testing/routine_test.h"
#include "guest/player_record.h"

using namespace script_aiming;
using namespace object_pool;

namespace {

constexpr u32 kDecide = 0x800BEE8Cu;
constexpr s32 kCur = 40;
constexpr u32 kBlock = kPool + kRecordSize * kCur + 24;
constexpr s32 kLinked = 50;
constexpr u32 kLinkedBlock = kPool + kRecordSize * kLinked + 24;
constexpr u32 kTableA = 0x80122000u;
constexpr u32 kTableB = 0x80123000u;
constexpr u32 kCounter = 0x800D0534u;
using player_record::kRecords;
constexpr u32 kP1 = 0x802F4060u + 1140u;

class TargetDecisionTest : public GuestRoutineTest {
 protected:
  std::vector<u32> message;  // event, x, y, z, code << 16 | id
  void SetUp() override {
    GuestRoutineTest::SetUp();
    message.clear();
    poke32(kCurrentObject, record(kCur));
    poke16(record(kCur) + REC_FLAGS, RECF_FINDABLE);
    poke16(record(kCur) + REC_NEXT, kCur + 1);
    poke16(record(kCur + 1) + REC_KIND, KIND_PART);
    poke32(record(kCur + 1) + PART_ROUTINE, 1);
    poke16(record(kCur + 1) + REC_NEXT, 0xFFFF);
    poke32(kBlock + in_block(OBJ_STATE_FLAGS), 0x20);
    poke16(kBlock + in_block(REC_ID), 0x0321);
    poke16(kBlock + in_block(OBJ_BOUND_INDEX), u16(kLinked));
    poke16(kBlock + in_block(OBJ_DRAW_FLAGS), 0x000C);
    poke32(kBlock + in_block(OBJ_STATE_SLOT_A), kTableA);
    poke32(kBlock + in_block(OBJ_STATE_SLOT_B), kTableB);
    poke32(kBlock + 252, 0x03010200u);  // first counts A 3, B 1; second counts A 2, B 0
    for (u32 e = 0; e < 8; ++e) {
      poke16(kTableA + 16 * e + 14, u16(0xA0 + e));
      poke16(kTableB + 16 * e + 14, u16(0xB0 + e));
    }
    for (u32 p = 0; p < 2; ++p) {
      poke32(player_record::record(p) + PR_FLAGS, 0x03008040u);
      poke16(player_record::record(p) + 872, u16(kLinked));
      poke32(player_record::record(p) + 92, 0);
    }
    poke32(player_record::kLocalIndex, 0);
    poke8(0x802CEE05u, 0x0B);
    for (u32 k = 0; k < 8; ++k) pokef(0x8023FC70u + 4 * k, k == 3 ? 1.0f : 100.0f);
    for (u32 c = 0; c < 47; ++c) poke32(kRequestRoutines + 4 * c, 0xC0DE0000u + c);
    stub_ret(prog::kRandomByte, 1);
    stub_ret(kCounter, 0xFF);  // a = 0
    stub(kActionRequest);
    stub(kEmptyDecision);
    stub(kAimNear, [](u32) {
      g::wr32(g::r(g::A1), 11);
      g::wr32(g::r(g::A1) + 4, 12);
      g::wr32(g::r(g::A1) + 8, 13);
    });
    stub(kAimClose, [](u32) {
      g::wr32(g::r(g::A1), 21);
      g::wr32(g::r(g::A1) + 4, 22);
      g::wr32(g::r(g::A1) + 8, 23);
    });
    stub(kLinkQueue, [this](u32) {
      EXPECT_EQ(g::r(g::A0), kEncodeAction);
      EXPECT_EQ(g::r(g::A3), kActionFlags);
      for (u32 k = 0; k < 5; ++k) message.push_back(g::rd32(g::r(g::A1) + 4 * k));
    });
  }
  u32 go(u32 mode, u32 code) {
    g::r(g::A0, mode);
    g::r(g::A1, kBlock);
    g::r(g::A2, code);
    for (int r = g::S0; r <= g::S5; ++r) g::r(r, 0x1000u + u32(r));
    EXPECT_TRUE(run(kDecide));
    for (int r = g::S0; r <= g::S5; ++r) EXPECT_EQ(g::r(r), 0x1000u + u32(r));
    EXPECT_EQ(g::r(g::SP), kStackTop);
    return g::r(g::V0);
  }
  std::vector<u32> draws() const {
    std::vector<u32> v;
    for (auto a : called_addrs())
      if (a == prog::kRandomByte || a == kCounter) v.push_back(a);
    return v;
  }
};

TEST_F(TargetDecisionTest, SelectionAndPlayers) {
  struct tcase {
    const char* what;
    u32 flags, mode;
    u32 f0, f1;  // player flags
    u16 obj_flags;
    u32 tie;  // random byte answered for draws
    u32 result;
    std::vector<u32> draws;
  };
  const u32 R = prog::kRandomByte, C = kCounter;
  const tcase cases[] = {
      {"skipped object", 0x80000020u, 3, 0x03008040u, 0x03008040u, 0xC, 1, 0, {}},
      {"mode 0", 0x20, 0, 0x03008040u, 0x03008040u, 0xC, 1, 0, {}},
      {"slot A, only player 1", 0x20, 1, 0x02008040u, 0x01008040u, 0, 1, 2, {C}},
      {"0x40 missing", 0x20, 1, 0x01008000u, 0x01008040u, 0, 1, 2, {C}},
      {"both eligible, odd: player 0", 0x20, 2, 0x03008040u, 0x03008040u, 0, 1, 1, {R, C}},
      {"both eligible, even: player 1", 0x20, 2, 0x03008040u, 0x03008040u, 0, 2, 2, {R, C}},
      {"both slots, A only: one draw", 0x20, 3, 0x01008040u, 0x01008040u, 0, 2, 2, {R, C}},
      {"both slots, one mask each: slot draw only", 0x20, 3, 0x01008040u, 0x02008040u, 0, 2, 2, {R, C}},
      {"flags select slot B (mode -1)", 0x20, 0xFFFFFFFFu, 0x01008040u, 0x02008040u, 0x8, 1, 2, {C}},
      {"mode 4 with no flag bits", 0x20, 4, 0x03008040u, 0x03008040u, 0x0, 1, 0, {}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    SetUp();
    poke32(kBlock + in_block(OBJ_STATE_FLAGS), c.flags);
    poke32(kRecords + PR_FLAGS, c.f0);
    poke32(kP1 + PR_FLAGS, c.f1);
    poke16(kBlock + in_block(OBJ_DRAW_FLAGS), c.obj_flags);
    stub_ret(prog::kRandomByte, c.tie);
    poke32(kBlock + in_block(OBJ_STATE_SLOT_A), 0xFFFFFFFFu);
    poke32(kBlock + in_block(OBJ_STATE_SLOT_B), 0xFFFFFFFFu);
    poke16(kBlock + in_block(OBJ_BOUND_INDEX), 0xFFFF);
    poke16(kRecords + 872, 0xFFFF);
    poke16(kP1 + 872, 0xFFFF);
    EXPECT_EQ(go(c.mode, 0x7F00), c.result);
    EXPECT_EQ(draws(), c.draws);
    TearDown();
  }
}

TEST_F(TargetDecisionTest, OutcomeDraw) {
  // Each outcome shows by what is filed, with the chosen player's pose bit
  // set: 0 -> an entry of the slot's second list (kActionRequest), 1 -> a
  // point near the player (kAimClose), 2 -> the player's pose position
  // (neither). a = 127 - (counter & 0x7F); h = chance 2 (bits 8-14 of the
  // code), scaled by the factor of the link setting while below 127; l =
  // chance 1 (bits 0-6). Outcome 2 when h > 0 and h >= a, else outcome 1
  // when t = l + h > 0 and t >= a, else 0. Factor settings: 0x0B -> 1.0,
  // 0x0C -> 0.55, 0x00 -> 100.
  struct tcase {
    u32 code;
    u32 counter;
    u32 factor_setting;
    int outcome;
  };
  const tcase cases[] = {
      {0x0A14, 0xFF - 0, 0x0B, 2},
      {0x0A14, 0xFF - 10, 0x0B, 2},  // h = a = 10
      {0x0A14, 0xFF - 11, 0x0B, 1},  // a = h + 1; t = 30
      {0x0A14, 0xFF - 30, 0x0B, 1},  // t = a = 30
      {0x0A14, 0xFF - 31, 0x0B, 0},  // a = t + 1
      {0x0A14, 0x80, 0x0B, 0},
      {0x0014, 0xFF - 20, 0x0B, 1},  // h = 0: t = l = a = 20
      {0x0014, 0xFF - 21, 0x0B, 0},
      {0x0000, 0xFF, 0x0B, 0},  // h = t = a = 0: neither h > 0 nor t > 0
      {0x0100, 0xFF, 0x0B, 2},  // h = 1 > 0, a = 0
      {0x0001, 0xFF, 0x0B, 1},  // h = 0, t = 1 > 0, a = 0
      {0x7F00, 0x80, 0x00, 2},
      {0xFFFFFFFFu, 0x80, 0x0B, 2},
      {0x0A00, 0xFF - 5, 0x0C, 2},  // 10 x 0.55 = 5.5 -> 5 = a
      {0x0A00, 0xFF - 6, 0x0C, 0},
      {0x7E00, 0xFF - 100, 0x0C, 0},  // 126 is still scaled: 126 x 0.55 = 69 < 100
      {0x7E00, 0xFF - 69, 0x0C, 2},   // 69 = a
      {0x7F00, 0x80, 0x0C, 2},        // 127 is used unscaled: 127 = a (scaled, 69 < 127)
      // Bit 7 of the counter clear, or bit 8 set: only its low 7 bits count.
      {0x0A14, 0x7F - 10, 0x0B, 2},
      {0x0A14, 0x17F - 11, 0x0B, 1},
      {0x0A14, 0x7F - 31, 0x0B, 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.code * 1000 + c.counter);
    SetUp();
    pokef(0x8023FC70u + 4 * 4, 0.55f);
    poke8(0x802CEE05u, u8(c.factor_setting));
    for (u32 p = 0; p < 2; ++p) poke32(player_record::record(p) + PR_STATE, kStateSegmentBit);
    stub_ret(kCounter, c.counter);
    EXPECT_EQ(go(1, c.code), 1u);
    const auto a = called_addrs();
    const bool near = std::count(a.begin(), a.end(), kAimClose) == 1;
    const bool listed = std::count(a.begin(), a.end(), kActionRequest) == 1;
    EXPECT_EQ(listed, c.outcome == 0);
    EXPECT_EQ(near, c.outcome == 1);
    EXPECT_EQ(std::count(a.begin(), a.end(), kLinkQueue), c.outcome == 0 ? 0 : 1);
    TearDown();
  }
}

TEST_F(TargetDecisionTest, SlotListActions) {
  struct tcase {
    const char* what;
    u32 players_flags;  // both players; 0: nobody eligible
    u32 own_slot_a;
    s16 linked;
    u32 linked_slot_a;
    u32 counts;  // bytes 252..255
    u32 r;
    u32 counter;
    std::vector<u32> calls;
    u32 entry;  // a1 of the action request, 0: no request
    u32 result;
  };
  const u32 R = prog::kRandomByte, C = kCounter, A = kActionRequest, N = kEmptyDecision;
  const tcase cases[] = {
      {"no source", 0, 0xFFFFFFFFu, -1, 0, 0x03010200u, 0, 0, {N}, 0, 0},
      {"first count 0", 0, kTableA, -1, 0, 0x00010200u, 0, 0, {R, N}, 0, 0},
      {"first list r 85", 0, kTableA, -1, 0, 0x03010200u, 85, 0, {R, A}, kTableA, 0},
      {"first list r 86", 0, kTableA, -1, 0, 0x03010200u, 86, 0, {R, A}, kTableA + 16, 0},
      {"first list r 171", 0, kTableA, -1, 0, 0x03010200u, 171, 0, {R, A}, kTableA + 32, 0},
      {"linked source", 0, 0xFFFFFFFFu, kLinked, kTableB, 0x03010200u, 255, 0, {R, A}, kTableB + 32, 0},
      {"outcome 0 second list", 0x03008040u, kTableA, -1, 0, 0x02010100u, 255, 0x80, {C, R, A}, kTableA + 32, 1},
      {"outcome 0 empty second list", 0x03008040u, kTableA, -1, 0, 0x02010000u, 0, 0x80, {C, kAimNear, A}, 0, 1},
      {"outcome 0 no source", 0x03008040u, 0xFFFFFFFFu, -1, 0, 0x02010100u, 0, 0x80, {C, N, kAimNear, A}, 0, 1},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    SetUp();
    poke32(kRecords + PR_FLAGS, c.players_flags);
    poke32(kP1 + PR_FLAGS, 0);  // player 0 alone can be chosen
    poke32(kBlock + in_block(OBJ_STATE_SLOT_A), c.own_slot_a);
    poke16(kBlock + in_block(OBJ_BOUND_INDEX), u16(c.linked));
    poke16(kRecords + 872, u16(c.linked));
    poke16(kP1 + 872, u16(c.linked));
    poke32(kLinkedBlock + in_block(OBJ_STATE_SLOT_A), c.linked_slot_a);
    poke32(kLinkedBlock + 252, c.counts);
    poke32(kBlock + 252, c.counts);
    if (c.linked_slot_a) poke32(kBlock + 252, 0);
    stub_ret(prog::kRandomByte, c.r);
    stub_ret(kCounter, c.counter);
    // With nobody eligible both slots are selected and slot A is used.
    EXPECT_EQ(go(c.players_flags ? 1u : 3u, 0x0000), c.result);
    EXPECT_EQ(called_addrs(), c.calls);
    const auto req = calls_of(kActionRequest);
    if (!req.empty()) {
      EXPECT_EQ(req[0].a[0], kBlock);
      EXPECT_EQ(req[0].a[3], 0u);
      if (c.entry) {
        EXPECT_EQ(req[0].a[1], c.entry);
        EXPECT_EQ(req[0].a[2], u32(s32(g::rds16(c.entry + 14))));
      } else {
        EXPECT_EQ(req[0].a[2], 0u);
        const auto aim = calls_of(kAimNear);
        ASSERT_EQ(aim.size(), 1u);
        EXPECT_EQ(aim[0].a[0], kRecords);
        EXPECT_EQ(req[0].a[1], aim[0].a[1]);
      }
    }
    TearDown();
  }
}

// The linked record's index on both sides of the pool's end: the pool's last
// record gives the slot list; an index past the pool, or below 0 other than
// -1, is no linked record and there is no source. The record past the pool
// would give a list too.
TEST_F(TargetDecisionTest, LinkedIndexAtThePoolsEnd) {
  for (const auto& edge : pool_bounds::kIndexEdges) {
    SCOPED_TRACE(edge.index);
    SetUp();
    poke32(kRecords + PR_FLAGS, 0);
    poke32(kP1 + PR_FLAGS, 0);
    poke32(kBlock + in_block(OBJ_STATE_SLOT_A), 0xFFFFFFFFu);
    poke32(kLinkedBlock + in_block(OBJ_STATE_SLOT_A), kTableB);
    poke32(kLinkedBlock + 252, 0x03010200u);
    poke32(kBlock + 252, 0);
    pool_bounds::copy_record(kLinked, 399);
    pool_bounds::copy_record(kLinked, 400);
    poke16(kBlock + in_block(OBJ_BOUND_INDEX), u16(edge.index));
    poke16(kRecords + 872, u16(edge.index));
    poke16(kP1 + 872, u16(edge.index));
    stub_ret(prog::kRandomByte, 255);
    stub_ret(kCounter, 0);
    EXPECT_EQ(go(3u, 0x0000), 0u);
    EXPECT_EQ(called_addrs(),
              (edge.in_pool ? std::vector<u32>{prog::kRandomByte, kActionRequest} : std::vector<u32>{kEmptyDecision}));
    const auto req = calls_of(kActionRequest);
    if (edge.in_pool) {
      ASSERT_EQ(req.size(), 1u);
      EXPECT_EQ(req[0].a[0], kBlock);
      EXPECT_EQ(req[0].a[1], kTableB + 32);
    }
    TearDown();
  }
}

TEST_F(TargetDecisionTest, AimedRequests) {
  struct tcase {
    const char* what;
    u32 local;
    u32 player_flags0, player_flags1;  // who is eligible
    u32 counter;                       // 0x80: a = 127
    u32 code;
    u32 pose_bits, bit30;
    u32 result;
    u32 er, em, x, y;
    std::array<u32, 3> point;
  };
  const std::array<u32, 3> aim{21, 22, 23};
  const tcase cases[] = {
      {"outcome 1, own player", 0, 0x01008040u, 0, 0xFF, 0x0014, 0, 0, 1, 1, 1, 1, 6, aim},
      {"outcome 1, other player", 1, 0x01008040u, 0, 0xFF, 0x0014, 0, 0, 1, 1, 1, 6, 1, aim},
      {"outcome 2, pose clear", 0, 0x01008040u, 0, 0xFF, 0x7F00, 0, 0, 1, 1, 1, 1, 6, aim},
      {"outcome 2, pose, own player 1", 1, 0, 0x01008040u, 0xFF, 0x7F00, 1, 0, 2, 4, 3, 2, 4, {0x51, 0x52, 0x53}},
      {"outcome 2, pose, other, bit 30", 0, 0, 0x01008040u, 0xFF, 0x7F00, 1, 1, 2, 4, 3, 4, 2, {0x51, 0x52, 0x53}},
      {"outcome 2, pose, other, no bit 30", 0, 0, 0x01008040u, 0xFF, 0x7F00, 1, 0, 2, 4, 3, 3, 4, {0x51, 0x52, 0x53}},
      {"outcome 2, pose, player 0 other", 1, 0x01008040u, 0, 0xFF, 0x7F00, 1, 0, 1, 3, 4, 3, 4, {0x41, 0x42, 0x43}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    SetUp();
    poke32(player_record::kLocalIndex, c.local);
    poke32(kRecords + PR_FLAGS, c.player_flags0);
    poke32(kP1 + PR_FLAGS, c.player_flags1 | (c.bit30 ? 0x40000000u : 0));
    poke32(kRecords + 92, c.pose_bits);
    poke32(kP1 + 92, c.pose_bits);
    for (u32 k = 0; k < 3; ++k) {
      poke32(kRecords + 60 + 4 * k, 0x41 + k);
      poke32(kP1 + 60 + 4 * k, 0x51 + k);
    }
    poke32(record(kCur + 1) + PART_ORDER_WORD, 0);
    stub_ret(kCounter, c.counter);
    EXPECT_EQ(go(1, c.code), c.result);
    const u32 q = record(kCur + 1);
    EXPECT_EQ(g::rd16(q + PART_REQUESTS), 1);
    EXPECT_EQ(g::rd32(q + PART_ORDER_CODE), c.er);
    EXPECT_EQ(g::rd32(q + PART_ORDER_WORD), 0xC0DE0000u + c.x);
    EXPECT_EQ(g::rd32(q + PART_ORDER_POINT), c.point[0]);
    EXPECT_EQ(g::rd32(q + PART_ORDER_POINT + 8), c.point[2]);
    EXPECT_EQ(message, (std::vector<u32>{c.em, c.point[0], c.point[1], c.point[2], (c.y << 16) | 0x0321u}));
    EXPECT_EQ(calls_of(kAimClose).size(), c.pose_bits ? 0u : 1u);
    TearDown();
  }
}

TEST_F(TargetDecisionTest, NoPartRecordStillSends) {
  poke16(record(kCur) + REC_FLAGS, 0);
  poke32(kP1 + PR_FLAGS, 0);
  EXPECT_EQ(go(1, 0x0014), 1u);
  EXPECT_EQ(g::rd16(record(kCur + 1) + PART_REQUESTS), 0);
  EXPECT_EQ(message.size(), 5u);
}

}  // namespace
