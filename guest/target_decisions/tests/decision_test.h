// What the targeting-decision tests share: a chain of pool records after the
// current record, an object record, the two player records, the aim word
// table and the chance scales, and stubs for the routines of other topics
// (the message queue keeps a copy of each block it is handed).
#pragma once
#include <array>
#include <vector>

#include "guest/target_decisions/target_decisions.h"
#include "guest/testing/routine_test.h"

namespace td = target_decisions;

struct queued {
  u32 encoder;
  u32 flags;
  std::array<u8, 28> block;
  u32 word(u32 off) const {
    return u32(block[off]) << 24 | u32(block[off + 1]) << 16 | u32(block[off + 2]) << 8 | block[off + 3];
  }
  u32 half(u32 off) const { return u32(block[off]) << 8 | block[off + 1]; }
};

class DecisionTest : public GuestRoutineTest {
 protected:
  // The current record is pool record 10; its chain: 11 kind 1, 12 kind 2
  // without an aim, 13 kind 2 taking aims; 14 opens the next chain.
  static constexpr s32 kCur = 10, kRcv = 13;
  u32 cur = object_pool::record(kCur);
  u32 obj = cur + 24;
  u32 rcv = object_pool::record(kRcv);
  std::vector<queued> sent;
  std::vector<u32> seeded{1}, counter{0};

  static u32 player(u32 i) { return player_record::record(i); }
  // A player whose state word carries its own selection bit and may be aimed at.
  static u32 state_of(u32 p) { return td::kPlayerBit | (p ? td::kPlayer2Bit : td::kPlayer1Bit); }
  static u32 aim_word_value(u32 i) { return 0xA1000000u + i; }

  void link(s32 ix, s32 next, u16 flags, s16 kind, u32 takes = 0) {
    const u32 r = object_pool::record(ix);
    poke16(r + object_pool::REC_NEXT, u16(next));
    poke16(r + object_pool::REC_FLAGS, flags);
    poke16(r + object_pool::REC_KIND, u16(kind));
    poke32(r + td::PART_ROUTINE, takes);
  }

  void SetUp() override {
    GuestRoutineTest::SetUp();
    sent.clear();
    link(kCur, 11, 1, 1);
    link(11, 12, 0, 1);
    link(12, 13, 0, 2, 0);
    link(13, 14, 0, 2, 5);
    link(14, -1, 1, 1);
    poke32(object_pool::kCurrentObject, cur);
    for (u32 i = 0; i < 47; ++i) poke32(td::kRequestRoutines + 4 * i, aim_word_value(i));
    for (u32 i = 0; i < 8; ++i) pokef(td::kChanceScales + 4 * i, 1.0f);
    poke8(td::kLinkSetting, 0);
    poke32(player_record::kLocalIndex, 0);
    for (u32 p = 0; p < 2; ++p) {
      poke32(player(p) + td::PR_FLAGS, state_of(p));
      poke16(player(p) + td::PR_POOL_INDEX, u16(20 + p));
      for (u32 j = 0; j < 3; ++j)
        poke32(player(p) + td::PR_OFFSET_POINT + 4 * j, 0x11000000u * (p + 1) + 0x100 * j + 7);
    }
    poke16(obj + td::in_block(td::OBJ_BOUND_INDEX), 0xFFFF);
    poke16(obj + td::in_block(td::OBJ_DRAW_FLAGS), td::DRAWF_TARGET_1 | td::DRAWF_TARGET_2);
    poke16(obj + td::in_block(td::REC_ID), 0x1234);
    poke8(obj + td::in_block(td::OBJ_AIM_SEQUENCE), 0x40);
    stub(td::kLinkQueue, [this](u32) {
      queued q{g::r(g::A0), g::r(g::A3), {}};
      for (u32 i = 0; i < q.block.size(); ++i) q.block[i] = g::rd8(g::r(g::A1) + i);
      sent.push_back(q);
      g::r(g::V0, 0);
    });
    stub(td::kEmptyDecision);
    stub(td::kActionHelper, [](u32) { g::wr16(g::r(g::A3) + td::in_block(td::OBJ_ACTION_REPEATS), 1); });
    auto seq = [](std::vector<u32>* v) {
      return [v, at = std::make_shared<size_t>(0)](u32) {
        g::r(g::V0, v->empty() ? 0u : (*v)[std::min(*at, v->size() - 1)]);
        ++*at;
      };
    };
    stub(td::kRandomByte, seq(&seeded));
    stub(td::kRandomByteB, seq(&counter));
    // The points near a player: distinct per routine and player.
    for (u32 routine : {td::kAimNear, td::kAimClose})
      stub(routine, [routine](u32) {
        const u32 p = g::r(g::A0) == player_record::record(1) ? 1 : 0;
        for (u32 j = 0; j < 3; ++j) g::wr32(g::r(g::A1) + 4 * j, (routine & 0xFFFF) * 16 + p * 4 + j);
      });
  }

  std::array<u32, 3> point_of(u32 routine, u32 p) const {
    return {(routine & 0xFFFF) * 16 + p * 4, (routine & 0xFFFF) * 16 + p * 4 + 1, (routine & 0xFFFF) * 16 + p * 4 + 2};
  }
  std::array<u32, 3> position_of(u32 p) const {
    return {0x11000000u * (p + 1) + 7, 0x11000000u * (p + 1) + 0x107, 0x11000000u * (p + 1) + 0x207};
  }
  std::array<u32, 3> rcv_point() {
    return {peek32(rcv + td::PART_ORDER_POINT), peek32(rcv + td::PART_ORDER_POINT + 4),
            peek32(rcv + td::PART_ORDER_POINT + 8)};
  }
  static std::array<u32, 3> block_point(const queued& q) { return {q.word(4), q.word(8), q.word(12)}; }
};
