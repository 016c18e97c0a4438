// The part-group step: the first call cancels every request, each request
// is served once (A before B), every built part gets the group handler,
// the side parts move a floored 32nd of the spawner's x axis either way,
// and a part the pool has no room for is skipped.
#include <gtest/gtest.h>

#include <array>

#include "guest/spawning_steps/spawning_steps.h"
#include "guest/testing/routine_test.h"
#include "guest/testing/stale_records.h"

using namespace spawning_steps;

namespace {

constexpr u32 kRoutine = 0x800F5474u;
constexpr u32 kRec = 0x802F4DB0u + 696u * 90u;
constexpr u32 kSp = 0x803F0000u - 1424;
constexpr s32 kFirstPart = 100;

struct part_state {
  u32 handler;
  s32 x, z, link_x;
  u16 size_a, size_b, tilt;
  s32 dir[3];
  bool operator==(const part_state&) const = default;
};

class PartGroupStepTest : public GuestRoutineTest {
 protected:
  std::vector<u32> models;
  std::vector<std::array<s32, 3>> offsets;
  void SetUp() override {
    GuestRoutineTest::SetUp();
    models.clear();
    offsets.clear();
    poke16(kRec + 14, 1);
    // Spawner matrix: M0 = -1, M2 = 100, M6 = -5, M8 = 7.
    const s16 m[9] = {-1, 11, 100, 12, 13, 14, -5, 15, 7};
    for (u32 k = 0; k < 9; ++k) poke16(kRec + 584 + 2 * k, u16(m[k]));
    for (s32 i = 0; i < 6; ++i) created(i);
    stub(kAttachedPose);
    stub(kPointTransform, [this](u32) {
      const u32 o = g::r(g::A1);
      offsets.push_back({g::rds32(o), g::rds32(o + 4), g::rds32(o + 8)});
    });
  }
  // The fields of part i as the loose-part builder leaves them.
  void created(s32 i) {
    const u32 p = record(kFirstPart + i);
    poke32(p, 0x80046754u);
    poke16(p + 32, 0x1000);
    poke32(p + 36, 1000);
    poke32(p + 44, 3000);
    poke32(p + 48, 50);
    poke16(p + 76, 0x0205);
    poke16(p + 78, 0x00F0);
    for (u32 o = 64; o <= 72; o += 4) poke32(p + o, 0x11111111u);
  }
  // The builder hands out parts 100, 101, ... or 0 where `room` says none.
  void builder(std::vector<bool> room) {
    auto next = std::make_shared<s32>(kFirstPart);
    auto at = std::make_shared<size_t>(0);
    stub(kLoosePart, [this, room, next, at](u32) {
      models.push_back(g::rd32(g::r(g::A0) + 104));
      const bool ok = *at < room.size() ? room[*at] : true;
      ++*at;
      g::r(g::V0, ok ? record((*next)++) : 0u);
    });
  }
  part_state state(s32 i) {
    const u32 p = record(kFirstPart + i);
    return {peek32(p),           s32(peek32(p + 36)),
            s32(peek32(p + 44)), s32(peek32(p + 48)),
            peek16(p + 76),      peek16(p + 78),
            peek16(p + 32),      {s32(peek32(p + 64)), s32(peek32(p + 68)), s32(peek32(p + 72))}};
  }
  bool go() {
    g::r(g::A0, kRec);
    return run(kRoutine);
  }
};

constexpr u32 kH = 0x800FE180u;

TEST_F(PartGroupStepTest, BothGroupsInOrderWithTheirFixUps) {
  builder({});
  poke32(kStateFields, 0x12350008u);
  // The six parts as the builder leaves them over the last objects'
  // leftovers, each its own pattern.
  fixture::record_set want;
  for (s32 i = 0; i < 6; ++i) {
    fixture::stale_record(kFirstPart + i, u8(0x3B + 0x29 * i));
    created(i);
    want.take(kFirstPart + i);
  }
  ASSERT_TRUE(go());
  EXPECT_EQ(peek32(kStateFields), 0x123F0008u);
  EXPECT_EQ(models, (std::vector<u32>{0xA93, 0xA8D, 0xA8E, 0xA94, 0xA8F, 0xA90}));
  EXPECT_EQ(offsets, (std::vector<std::array<s32, 3>>{{0, -9446, 9792}, {0, -9446, -9792}}));
  const auto t = calls_of(kPointTransform);
  EXPECT_EQ(t[0].a[0], kRec + 584);
  EXPECT_EQ(t[0].a[1], kSp + 16 + 116);
  EXPECT_EQ(t[0].a[2], kRec + 204);
  EXPECT_EQ(t[0].a[3], kSp + 16 + 128);
  EXPECT_EQ(t[1].a[3], kSp + 712 + 128);
  const auto b = calls_of(kLoosePart);
  EXPECT_EQ(b[0].a[0], kSp + 16);
  EXPECT_EQ(b[0].a[1], kRec);
  EXPECT_EQ(b[0].a[2], kSp + 16);
  EXPECT_EQ(b[5].a[0], kSp + 712);
  EXPECT_EQ(called_addrs()[0], kAttachedPose);
  // s = floor(-1/32) = -1, t = floor(100/32) = 3; halves are floored too.
  EXPECT_EQ(state(0), (part_state{kH, 1000, 3000, 50, 0x0205, 0x00F0, 0x1000, {-5, 0, 7}}));
  EXPECT_EQ(state(1), (part_state{kH, 1001, 2997, 51, 0xFDFB, 0x00F0, 0x3000, {-3, 0, 7}}));
  EXPECT_EQ(state(2), (part_state{kH, 999, 3003, 49, 0x0205, 0xFF10, 0xF000, {-5, 0, 3}}));
  EXPECT_EQ(state(3), (part_state{kH, 1000, 3000, 50, 0x0205, 0x00F0, 0x1000, {-5, 0, 7}}));
  EXPECT_EQ(state(4), (part_state{kH, 1001, 2997, 51, 0x0205, 0xFF10, 0x3000, {2, 0, -7}}));
  EXPECT_EQ(state(5), (part_state{kH, 999, 3003, 49, 0xFDFB, 0x00F0, 0xF000, {5, 0, -4}}));
  // Beyond the builder's fields, the step stores only the handler and the
  // velocity, and on a side part the shifted position and link x, the
  // negated spin and the turned angle: everything else keeps its leftover.
  for (s32 i = 0; i < 6; ++i) {
    SCOPED_TRACE(i);
    const part_state st = state(i);
    fixture::record_image& w = want.at(kFirstPart + i);
    w.w32(0, st.handler).w32(64, u32(st.dir[0])).w32(68, u32(st.dir[1])).w32(72, u32(st.dir[2]));
    if (i % 3 != 0) {
      w.w32(36, u32(st.x)).w32(44, u32(st.z)).w32(48, u32(st.link_x));
      w.w16(76, st.size_a).w16(78, st.size_b).w16(32, st.tilt);
    }
    w.check();
  }
  EXPECT_EQ(g::r(g::SP), kStackTop);
}

// The side shift floored on both axes: M0 = 70 gives floor(70 / 32) = 2 and
// M2 = -33 gives floor(-33 / 32) = -2 (truncation would give -1); the left
// part moves by (-2, +2), the right one by (+2, -2), the link x with x.
TEST_F(PartGroupStepTest, SideShiftsFloorANegativeAxis) {
  const s16 m[9] = {70, 11, -33, 12, 13, 14, -5, 15, 7};
  for (u32 k = 0; k < 9; ++k) poke16(kRec + 584 + 2 * k, u16(m[k]));
  builder({});
  poke32(kStateFields, 0x00040000u);
  ASSERT_TRUE(go());
  EXPECT_EQ(state(1).x, 998);
  EXPECT_EQ(state(1).z, 3002);
  EXPECT_EQ(state(1).link_x, 48);
  EXPECT_EQ(state(2).x, 1002);
  EXPECT_EQ(state(2).z, 2998);
  EXPECT_EQ(state(2).link_x, 52);
  EXPECT_EQ(state(0).x, 1000);
  EXPECT_EQ(state(0).z, 3000);
}

TEST_F(PartGroupStepTest, WhichRequestsAreServed) {
  struct row {
    const char* what;
    s16 first_run;
    u32 before, after;
    std::vector<u32> models;
  };
  const row rows[] = {
      {"both done", 1, 0x000F0000u, 0x000F0000u, {}},
      {"A with its done bit", 1, 0x000C0000u, 0x000C0000u, {}},
      {"B only", 1, 0x00010000u, 0x00030000u, {0xA94, 0xA8F, 0xA90}},
      {"A only", 1, 0x00040000u, 0x000C0000u, {0xA93, 0xA8D, 0xA8E}},
      {"B done, A asked", 1, 0x00060000u, 0x000E0000u, {0xA93, 0xA8D, 0xA8E}},
      {"first call cancels the requests", 0, 0xFFF5FFFFu, 0xFFF0FFFFu, {}},
      {"a mark of -1 is no first call", -1, 0x00040000u, 0x000C0000u, {0xA93, 0xA8D, 0xA8E}},
      {"nor is a mark of 2", 2, 0x00010000u, 0x00030000u, {0xA94, 0xA8F, 0xA90}},
  };
  for (const auto& c : rows) {
    SetUp();
    builder({});
    poke16(kRec + 14, u16(c.first_run));
    poke32(kStateFields, c.before);
    ASSERT_TRUE(go());
    EXPECT_EQ(peek32(kStateFields), c.after) << c.what;
    EXPECT_EQ(models, c.models) << c.what;
    EXPECT_EQ(peek16(kRec + 14), c.first_run == 0 ? 1u : u16(c.first_run)) << c.what;
    TearDown();
  }
}

TEST_F(PartGroupStepTest, APartWithoutRoomIsSkipped) {
  builder({true, false, false});
  poke32(kStateFields, 0x00040000u);
  ASSERT_TRUE(go());
  EXPECT_EQ(models, (std::vector<u32>{0xA93, 0xA8D, 0xA8E}));
  EXPECT_EQ(peek32(kStateFields), 0x000C0000u);
  EXPECT_EQ(state(0).handler, kH);
  EXPECT_EQ(state(1).handler, 0x80046754u);
  EXPECT_EQ(state(1).tilt, 0x1000u);
}

}  // namespace
