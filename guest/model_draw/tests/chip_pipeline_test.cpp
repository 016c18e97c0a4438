// Packets built by the builders, queued, committed and sent by DMA into the
// geometry chip model: the display-list entries that come out carry the
// model numbers, the view rotation times the transposed model matrix, the
// rotated relative position, the light direction in the model's frame and the
// values of the register words. Direct entries reach the chip at once.
#include <gtest/gtest.h>

#include <array>
#include <vector>

#include "core/testing/board_wired.h"
#include "guest/model_draw/model_draw.h"
#include "guest/testing/routine_test.h"
#include "video/k3p7.h"

using namespace model_draw;

namespace {

using Mat = std::array<s16, 9>;
using Vec = std::array<s32, 3>;

constexpr u32 kMatrix = 0x80100000u, kPosition = 0x80100040u, kList = 0x80100080u;
constexpr u32 kCallerArgs = 0x803F0000u + 16;

// 45 degrees about z (the model), 30 degrees about x (the view), an angle matrix.
constexpr Mat kM83 = {0x2D41, 0x2D41, 0, -0x2D41, 0x2D41, 0, 0, 0, 0x4000};
constexpr Mat kM84 = {0x4000, 0, 0, 0, 0x376D, 0x2000, 0, -0x2000, 0x376D};
constexpr Mat kAngle = {0x376D, 0, -0x2000, 0, 0x4000, 0, 0x2000, 0, 0x376D};
constexpr Vec kV63 = {0x1000, -0x3000, 0x0800};
constexpr Vec kOrigin = {1000, -2000, 300000};
constexpr Vec kPos = {1500, 2000, 290000};  // relative: (500, 4000, -10000)

// The chip's operations as the packets name them.
Mat times_transpose(const Mat& b, const Mat& a) {  // b x a^T
  Mat r{};
  for (int i = 0; i < 3; ++i)
    for (int j = 0; j < 3; ++j) {
      u32 sum = 0;
      for (int k = 0; k < 3; ++k) sum += u32(s32(b[3 * i + k]) * s32(a[3 * j + k]));
      r[3 * i + j] = s16(s32(sum) >> 14);
    }
  return r;
}
Vec times(const Mat& m, const Vec& v) {
  Vec r{};
  for (int i = 0; i < 3; ++i) {
    s64 sum = 0;
    for (int k = 0; k < 3; ++k) sum += s64(m[3 * i + k]) * v[k];
    r[i] = s32(sum >> 14);
  }
  return r;
}
Mat matrix_of(const render_entry& e) {
  Mat m;
  std::copy(e.m.matrix, e.m.matrix + 9, m.begin());
  return m;
}
Vec vec_of(const s32 (&v)[3]) { return {v[0], v[1], v[2]}; }

class ChipPipelineTest : public GuestRoutineTest {
 protected:
  void SetUp() override {
    GuestRoutineTest::SetUp();
    vdl_k3p7_reset();
    stub(0x80000470u);  // data-cache write-back before each transfer
    stub(kSelectedRotation, [](u32) {
      for (u32 i = 0; i < 9; ++i) g::wr16(g::r(g::A3) + 2 * i, u16(kAngle[i]));
    });
    // The view rotation and the world light direction, as the view set-up
    // and the frame start leave them in the chip.
    vdl_k3p7_pio(0x004A);
    vdl_k3p7_pio(kViewMatrix);
    for (s16 e : kM84) vdl_k3p7_pio(u16(e));
    vdl_k3p7_pio(0x0057);
    vdl_k3p7_pio(kLightVector);
    for (s32 c : kV63) {
      vdl_k3p7_pio(u16(u32(c) >> 16));
      vdl_k3p7_pio(u16(c));
    }
    for (u32 i = 0; i < 9; ++i) poke16(kMatrix + 2 * i, u16(kM83[i]));
    for (u32 k = 0; k < 3; ++k) {
      poke32(kCameraOrigin + 4 * k, u32(kOrigin[k]));
      poke32(kPosition + 4 * k, u32(kPos[k]));
    }
    // The frame start's state: the queue open and empty, slot 2.
    poke16(render3d::kQueueMode, 1);
    poke32(render3d::kWritePointer, render3d::kQueueStart);
    poke16(render3d::kPacketCount, 0);
    poke16(kMatrixSlot, 2);
  }
  void call(u32 routine, const std::vector<u32>& a) {
    for (size_t i = 0; i < a.size(); ++i) {
      if (i < 4)
        g::r(g::A0 + int(i), a[i]);
      else
        poke32(kCallerArgs + 4 * u32(i - 4), a[i]);
    }
    ASSERT_TRUE(run(routine)) << std::hex << routine;
  }
  static const render_list& filling() { return vdl_render[vdl_render_cur]; }
};

}  // namespace

TEST_F(ChipPipelineTest, QueuedPacketsBecomeModelEntriesWithTheirTransforms) {
  call(0x8000453Cu, {0x0D93, kPosition, kMatrix});
  call(0x80006064u, {0x0D94, kPosition, kMatrix, 0x2000});          // half size
  call(0x80005464u, {0x0111, 0x0222, kPosition, kMatrix, 0x1000});  // pair weight 1/4
  call(0x80004C90u, {0x0D95, kPosition, kMatrix, 5, 0xFFFD});       // texture offsets 5, -3
  poke16(kList, 0x0301);
  poke16(kList + 2, 0x0302);
  poke16(kList + 4, 0xFFFF);
  call(0x80007ED8u, {kList, kPosition, kMatrix});
  call(0x80006FDCu, {0x0D96, kPosition, kMatrix});                      // register 6: dropped
  call(0x80005C30u, {0x0D97, 7, u32(-8), u32(-900), 0, 0, 0, 0x4000});  // fixed to the camera
  EXPECT_EQ(filling().count, 0);                                        // nothing sent yet: 7 packets, 602 bytes
  ASSERT_TRUE(run(0x800033ACu));                                        // the frame end's send

  const Mat world = times_transpose(kM84, kM83);
  const Vec rel = {kPos[0] - kOrigin[0], kPos[1] - kOrigin[1], kPos[2] - kOrigin[2]};
  const Vec placed = times(kM84, rel);
  const Vec light = times(kM83, kV63);
  struct Want {
    u16 model, model2;
    float scale;
    s16 tx, ty;
  } want[] = {{0x0D93, 0, 1.0f, 0, 0}, {0x0D94, 0, 0.5f, 0, 0}, {0x0111, 0x0222, 1.0f, 0, 0}, {0x0D95, 0, 1.0f, 5, -3},
              {0x0301, 0, 1.0f, 0, 0}, {0x0302, 0, 1.0f, 0, 0}, {0x0D96, 0, 1.0f, 0, 0},      {0x0D97, 0, 1.0f, 0, 0}};
  ASSERT_EQ(filling().count, 8);
  for (int i = 0; i < 8; ++i) {
    SCOPED_TRACE(i);
    const render_entry& e = filling().entries[i];
    EXPECT_EQ(e.type, 1);
    EXPECT_EQ(e.m.model, want[i].model);
    EXPECT_EQ(e.m.model2, want[i].model2);
    EXPECT_EQ(e.m.scale, want[i].scale);
    EXPECT_EQ(e.tx, want[i].tx);
    EXPECT_EQ(e.ty, want[i].ty);
    EXPECT_EQ(e.m.transposed, 0);
    EXPECT_EQ(e.m.mirror, 0);
    if (i < 7) {
      EXPECT_EQ(matrix_of(e), world);
      EXPECT_EQ(vec_of(e.m.translation), placed);
      EXPECT_EQ(vec_of(e.m.light_vector), light);
    } else {
      // The camera-fixed model: the angle matrix as built, depth negated.
      EXPECT_EQ(matrix_of(e), kAngle);
      EXPECT_EQ(vec_of(e.m.translation), (Vec{7, -8, 900}));
      EXPECT_EQ(vec_of(e.m.light_vector), times(kAngle, kV63));
    }
  }
  EXPECT_EQ(filling().entries[2].blend_factor, 0x3000);  // 0x4000 - the pair weight
  EXPECT_EQ(peek32(render3d::kWritePointer), render3d::kQueueStart);
  EXPECT_EQ(k3p7.pio_count, 0);  // every packet complete
}

TEST_F(ChipPipelineTest, DirectEntriesReachTheChipAtOnce) {
  for (u32 i = 0; i < 28; ++i) poke16(kDirectTemplate + 2 * i, u16(0x0100 + i));
  const s32 p[3][3] = {{10, 0, -100}, {0, 10, 0}, {-5, 3, 0}};
  for (u32 k = 0; k < 3; ++k)
    for (u32 c = 0; c < 3; ++c) poke32(0x80110000u + 16 * k + 4 * c, u32(p[k][c]));
  call(kDirectDraw, {0x80110000u, 0x80110010u, 0x80110020u, 0x4000});
  ASSERT_EQ(filling().count, 4);
  for (int i = 0; i < 4; ++i) {
    const render_entry& e = filling().entries[i];
    EXPECT_EQ(e.type, 3);
    EXPECT_EQ(e.d.words[0], 200u);
    EXPECT_EQ(e.d.words[1], 0x0101u);  // the template's
    EXPECT_EQ(e.d.words[4], 0x4000u);
  }
  // Entry 3: P2, P0, P1, P1 (both cross products positive).
  const u16* w = filling().entries[2].d.words;
  EXPECT_EQ((std::vector<s16>{s16(w[6]), s16(w[7]), s16(w[12]), s16(w[13]), s16(w[18]), s16(w[19])}),
            (std::vector<s16>{-5, 3, 10, 0, 0, 10}));
  EXPECT_EQ(k3p7.direct_pos, 0);
}
