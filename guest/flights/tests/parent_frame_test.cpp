// The position into a parent's local frame: the float copy of the world
// position, the frame chosen by the parent's kind (matrix taken transposed),
// the identity for other kinds, the scale and the wrapping difference.
#include "guest/flights/tests/flight_test.h"
#include "guest/testing/fixture_values.h"
#include "guest/testing/stale_records.h"

using namespace flight_test;

namespace {
constexpr u32 kParent = object_pool::kPool + object_pool::kRecordSize * 3;

class ParentFrameTest : public FlightTest {
 protected:
  void SetUp() override {
    FlightTest::SetUp();
    pokef(kLocalScale, 1.0f / 16384);
    // Kind-1 frame: a quarter turn; kind-2 frame: canaries unless a case sets it
    // (The kind-1 origin overlaps the last kind-2 element.)
    put9(kParent + PART_MATRIX, {0x1111, 0x2222, 0x3333, 0x4444, 0x5555, 0x6666, 0x7777, 0x1234, 0x4321});
    put9(kParent + OBJ_WORLD_MATRIX, {0, 0x4000, 0, -0x4000, 0, 0, 0, 0, 0x4000});
    set3(kParent + OBJ_WORLD_POS, {10, 20, 30});
    set3(kParent + PART_POS, {-77, -88, -99});
  }
  void attach() {
    g::r(g::A1, kRec);
    ASSERT_TRUE(run_on(kParentFrame, kParent));
  }

  // The record a creator has just taken from the pool, with leftovers in
  // every field but the links and its world position: the conversion
  // writes the float position and the local position and nothing else.
  fixture::record_image new_record(std::array<s32, 3> world) {
    fixture::stale_record(kRecIndex);
    set3(kRec + FLIGHT_POS, world);
    return fixture::record_image(kRecIndex);
  }
  static void expect_only_positions(fixture::record_image& want, std::array<float, 3> fpos, std::array<s32, 3> local) {
    for (u32 k = 0; k < 3; ++k) want.w32(FLIGHT_FPOS + 4 * k, f32(fpos[k])).w32(FLIGHT_POS + 4 * k, u32(local[k]));
    want.check();
  }
};
}  // namespace

TEST_F(ParentFrameTest, KindTwoIdentityExample) {
  poke16(kParent + REC_KIND, 2);
  put9(kParent + PART_MATRIX, {0x4000, 0, 0, 0, 0x4000, 0, 0, 0, 0x4000});
  set3(kParent + PART_POS, {1000, 2000, 3000});
  set3(kRec + FLIGHT_POS, {1500, 2000, 2000});
  attach();
  EXPECT_EQ(get3(kRec + FLIGHT_POS), (std::array<s32, 3>{500, 0, -1000}));
  EXPECT_EQ(get3f(kRec + FLIGHT_FPOS), (std::array<float, 3>{1500.0f, 2000.0f, 2000.0f}));
}

TEST_F(ParentFrameTest, FrameByKind) {
  struct Case {
    s16 kind;
    float scale;
    std::array<s32, 3> local;
  } cases[] = {
      // r = (110, 220, 330) - origin (10, 20, 30) = (100, 200, 300); row j of
      // the matrix times r: (200, -100, 300).
      {1, 1.0f / 16384, {200, -100, 300}},
      {0, 1.0f / 16384, {110, 220, 330}},
      {3, 2.0f / 16384, {220, 440, 660}},
      {-1, 0.5f / 16384, {55, 110, 165}},
  };
  for (const auto& c : cases) {
    SetUp();
    poke16(kParent + REC_KIND, u16(c.kind));
    pokef(kLocalScale, c.scale);
    auto want = new_record({110, 220, 330});
    attach();
    SCOPED_TRACE(c.kind);
    expect_only_positions(want, {110.0f, 220.0f, 330.0f}, c.local);
    TearDown();
  }
}

TEST_F(ParentFrameTest, RelativePositionWraps) {
  poke16(kParent + REC_KIND, 2);
  put9(kParent + PART_MATRIX, {0x4000, 0, 0, 0, 0x4000, 0, 0, 0, 0x4000});
  set3(kParent + PART_POS, {0x7FFFFFF0, 0, 0});
  set3(kRec + FLIGHT_POS, {s32(0x80000010u), 5, 6});
  attach();
  EXPECT_EQ(get3(kRec + FLIGHT_POS), (std::array<s32, 3>{32, 5, 6}));
}

namespace {

// A full frame of either kind (no 0, 1 or symmetric pair, so that taking the
// matrix other than transposed shows), an offset off every axis and a scale
// that is no power of two: the offset's coordinates along the frame's rows.
TEST_F(ParentFrameTest, FullFrameOfEitherKind) {
  const float k = 3.0f / 65536.0f;
  for (s16 kind : {s16(1), s16(2)}) {
    SetUp();
    poke16(kParent + REC_KIND, u16(kind));
    pokef(kLocalScale, k);
    // The kind-1 origin overlaps the last kind-2 element: one frame only.
    fixture::put(kParent + (kind == 1 ? OBJ_WORLD_MATRIX : PART_MATRIX), fixture::kFrameA);
    set3(kParent + (kind == 1 ? OBJ_WORLD_POS : PART_POS),
         {fixture::kFramePos[0], fixture::kFramePos[1], fixture::kFramePos[2]});
    const std::array<s32, 3> d = {6013, -4021, 11003};
    const std::array<s32, 3> world = {fixture::kFramePos[0] + d[0], fixture::kFramePos[1] + d[1],
                                      fixture::kFramePos[2] + d[2]};
    auto want = new_record(world);
    attach();
    SCOPED_TRACE(kind);
    expect_only_positions(want, {float(world[0]), float(world[1]), float(world[2])},
                          fixture::along_rows(d, fixture::kFrameA, k));
    TearDown();
  }
}

}  // namespace
