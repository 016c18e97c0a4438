// The random marking of a group of parts: six draws per unmarked part, the
// effect record at the part's point, the draws of the marked parts, the
// paused and pool-full paths.
#include <gtest/gtest.h>

#include "guest/marked_parts/marked_parts.h"
#include "guest/testing/stale_records.h"
#include "guest/marked_parts/tests/unpack_vector_stub.h"
#include "guest/testing/pool_bounds.h"
#include "guest/testing/routine_test.h"

using namespace marked_parts;

namespace {

constexpr u32 kMarking = 0x800FCE30u;
constexpr u32 kPos = 0x80240000u, kMat = 0x80240100u, kList = 0x80241000u;
constexpr u32 kModel = 0xAB7u;
constexpr u32 kNewIndex = 9;
constexpr u32 kNew = 0x802F4DB0u + 696u * kNewIndex;

class RandomMarkingTest : public GuestRoutineTest {
 protected:
  void SetUp() override {
    GuestRoutineTest::SetUp();
    // Position (1000, 2000, -3000); matrix with (0,1) = 1.0, (1,0) = 0.5,
    // (2,2) = -1.0, the rest 0; the scale 2^-14 turns Q14 into plain numbers.
    poke32(kPos, 1000);
    poke32(kPos + 4, 2000);
    poke32(kPos + 8, u32(-3000));
    const s16 m[9] = {0, 0x4000, 0, 0x2000, 0, 0, 0, 0, -0x4000};
    for (u32 e = 0; e < 9; ++e) poke16(kMat + 2 * e, u16(m[e]));
    pokef(kRandomPointScale, 1.0f / 16384.0f);
    poke32(kPartPointTable + 12 * (kModel - 128) + 4, kList);
    // List: part 3, part 2 (A = (10, -20, 30), B = (1, -1, 4), C = (2, -2, -7)),
    // part 2 again (ignored), end.
    put_entry(kList, 3, {7, 7, 7, 7, 7, 7, 7, 7, 7});
    put_entry(kList + 28, 2, {10, -20, 30, 1, -1, 4, 2, -2, -7});
    put_entry(kList + 56, 2, {99, 99, 99, 99, 99, 99, 99, 99, 99});
    poke8(kList + 84, 0xFF);
    // The unpacker: three big-endian 24-bit values to words.
    stub(kUnpackVector, marked_parts_test::unpack_vector);
    stub(0x8000453Cu);
    // A canary record where the new one lies.
    for (u32 o = 0; o < 696; o += 2) poke16(kNew + o, 0xEEEE);
  }
  void put_entry(u32 at, u8 key, std::vector<s32> v) {
    poke8(at, key);
    for (u32 i = 0; i < 9; ++i) {
      poke8(at + 1 + 3 * i, u8(u32(v[i]) >> 16));
      poke8(at + 2 + 3 * i, u8(u32(v[i]) >> 8));
      poke8(at + 3 + 3 * i, u8(v[i]));
    }
  }
  std::vector<u32> drawn() const {
    std::vector<u32> v;
    for (const auto& c : calls_of(0x8000453Cu)) {
      EXPECT_EQ(c.a[1], kPos);
      EXPECT_EQ(c.a[2], kMat);
      v.push_back(c.a[0] - kModel);
    }
    return v;
  }
  u32 mark(u32 state) {
    g::r(g::A0, kPos);
    g::r(g::A1, kMat);
    g::r(g::A2, kModel);
    g::r(g::A3, state);
    EXPECT_TRUE(run(kMarking));
    return g::r(g::V0);
  }
};

TEST_F(RandomMarkingTest, DrawsRandomTestsAndMarks) {
  struct mark_case {
    s16 pause;
    u32 state;
    std::vector<u32> bytes;  // random answers in order (the last repeats)
    u32 result;
    int draws;  // random draws made
    std::vector<u32> parts_drawn;
  };
  const mark_case cases[] = {
      // Paused: the marked parts drawn, nothing drawn at random.
      {1, 0x21, {0x3F}, 0x21, 0, {0, 5}},
      // Everything marked: no draws, eight models.
      {0, 0xFF, {0x3F}, 0xFF, 0, {0, 1, 2, 3, 4, 5, 6, 7}},
      // Every byte even: one draw per part, nothing marked.
      {0, 0x00, {0x3E}, 0x00, 8, {}},
      // Draw k tests bit k: bytes 1, 2, 4, 8, 16, 32 pass for part 0; then
      // each part fails at its second draw (bit 1 clear in 0x3D).
      {0, 0x00, {0x01, 0x02, 0x04, 0x08, 0x10, 0x20, 0x3D}, 0x01, 6 + 7 * 2, {0}},
      // A byte with the tested bit clear ends the part's test at once.
      {0, 0x00, {0x3F, 0x3F, 0x3F, 0x3F, 0x3F, 0x1F, 0x00}, 0x00, 6 + 7, {}},
      // Part 7 marked on its sixth draw.
      {0, 0x7F, {0x3F}, 0xFF, 6, {0, 1, 2, 3, 4, 5, 6, 7}},
  };
  for (const auto& c : cases) {
    SetUp();
    poke16(prog::kPause, u16(c.pause));
    stub_seq(prog::kRandomByte, c.bytes);
    stub_ret(object_pool::kAlloc, u32(-1));
    EXPECT_EQ(mark(c.state), c.result) << std::hex << c.state;
    EXPECT_EQ(count(prog::kRandomByte), c.draws) << std::hex << c.state;
    EXPECT_EQ(drawn(), c.parts_drawn) << std::hex << c.state;
    TearDown();
  }
}

TEST_F(RandomMarkingTest, NewlyMarkedPartLeavesAnEffectRecordThenIsDrawn) {
  // Part 0 fails; part 2 passes; the rest fail at their first draw.
  stub_seq(prog::kRandomByte, {0x00, 0x00, 0x3F, 0x3F, 0x3F, 0x3F, 0x3F, 0x3F, 0x00});
  stub_ret(object_pool::kAlloc, kNewIndex);
  // The effect record with the last object's leftovers in every field but
  // the links.
  fixture::stale_record(kNewIndex);
  fixture::record_image want(kNewIndex);
  EXPECT_EQ(mark(0x00), 0x04u);
  EXPECT_EQ(drawn(), std::vector<u32>{2});
  // The record is made before the part is drawn.
  const auto addrs = called_addrs();
  const auto alloc = std::find(addrs.begin(), addrs.end(), object_pool::kAlloc);
  const auto draw = std::find(addrs.begin(), addrs.end(), 0x8000453Cu);
  EXPECT_LT(alloc, draw);
  ASSERT_EQ(count(kUnpackVector), 3);
  EXPECT_EQ(calls_of(kUnpackVector)[0].a[0], kList + 28 + 1);
  EXPECT_EQ(calls_of(kUnpackVector)[1].a[0], kList + 28 + 10);
  EXPECT_EQ(calls_of(kUnpackVector)[2].a[0], kList + 28 + 19);
  // Every field the effect's set-up stores, zeros included; the rest keeps
  // its leftover.
  want.w32(0, 0x80085B34u).w16(8, 0x4000).w16(10, 5).w16(12, kNewIndex);
  for (u32 o = 14; o <= 20; o += 2) want.w16(o, 0);
  want.w16(24, 0xFFFF).w16(26, 0).w32(28, 0x8014E4E8u);
  // p = A + (B + C) / 2 = (10 + 1, -20 - 1, 30 - 1): -3 halves to -1.
  want.w32(60, 11).w32(64, u32(-21)).w32(68, 29);
  // World: x = p1 * 0.5 + 1000 = 989.5 -> 989; y = p0 * 1 + 2000; z = -p2 - 3000.
  want.w32(48, 989).w32(52, 2011).w32(56, u32(-3029));
  const s16 m[9] = {0, 0x4000, 0, 0x2000, 0, 0, 0, 0, -0x4000};  // the fixture's matrix, both copies
  for (u32 e = 0; e < 9; ++e) {
    want.w16(76 + 2 * e, u16(m[e]));
    want.w16(96 + 2 * e, u16(m[e]));
  }
  want.check();
  EXPECT_EQ(g::r(g::SP), kStackTop);
}

TEST_F(RandomMarkingTest, FullPoolEndsTheCallWithThePartMarked) {
  // Parts 0 and 5 marked; part 1 fails; part 2 passes and has a point, the
  // pool is full: v0 = 0x25, only part 0 drawn.
  stub_seq(prog::kRandomByte, {0x00, 0x3F});
  stub_ret(object_pool::kAlloc, u32(-1));
  EXPECT_EQ(mark(0x21), 0x25u);
  EXPECT_EQ(drawn(), std::vector<u32>{0});
  EXPECT_EQ(count(prog::kRandomByte), 7);
}

// The allocator's answer on both sides of the pool's end: the pool's last
// record takes the effect and the walk goes on; an answer past the pool, or
// below 0 other than -1, is a full pool: the call ends with the part marked,
// nothing past the pool written.
TEST_F(RandomMarkingTest, AllocatedIndexAtThePoolsEnd) {
  for (const auto& edge : pool_bounds::kIndexEdges) {
    SetUp();
    pool_bounds::fill_past_pool();
    fill(object_pool::record(399), 16, 0xEE);
    stub_seq(prog::kRandomByte, {0x00, 0x3F});
    stub_ret(object_pool::kAlloc, u32(s32(edge.index)));
    const u32 marked = mark(0x21);
    if (!edge.in_pool) {
      EXPECT_EQ(marked, 0x25u) << edge.index;
      EXPECT_EQ(drawn(), std::vector<u32>{0}) << edge.index;
    }
    EXPECT_EQ(peek16(object_pool::record(399) + 12), edge.in_pool ? 399u : 0xEEEEu) << edge.index;
    EXPECT_EQ(peek32(object_pool::record(400)), 0x01010101u) << edge.index;
    TearDown();
  }
}

TEST_F(RandomMarkingTest, NoPointListOrNoEntryMarksWithoutARecord) {
  for (const u32 list : {0u, kList}) {
    SetUp();
    poke32(kPartPointTable + 12 * (kModel - 128) + 4, list);
    // Part 0 (no entry in the list) passes, the rest fail.
    stub_seq(prog::kRandomByte, {0x3F, 0x3F, 0x3F, 0x3F, 0x3F, 0x3F, 0x00});
    stub_ret(object_pool::kAlloc, kNewIndex);
    EXPECT_EQ(mark(0x00), 0x01u);
    EXPECT_EQ(count(object_pool::kAlloc), 0);
    EXPECT_EQ(count(kUnpackVector), 0);
    EXPECT_EQ(drawn(), std::vector<u32>{0});
    TearDown();
  }
}

}  // namespace
