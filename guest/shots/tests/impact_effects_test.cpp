// The impact effect spawners: the record with and without a reaction, the
// empty pool, the bands of the squared distance with their flash, fade and
// shake, the size reduction by screen quadrant, the player's own eye before
// the camera, the literal sets by owner, and the thrown member's owner gate.
#include <gtest/gtest.h>

#include <cmath>

#include "guest/shots/tests/shots_test.h"

using namespace shots_test;

namespace {

constexpr s32 kE = 80;
constexpr u32 kDrawn = 0x80076720u, kThrownFx = 0x80078DACu;
constexpr s32 kOwnerIx = 30;

struct projection {
  s32 x, y, depth, flag;
};

class ImpactEffectsTest : public ShotsTest {
 protected:
  projection eye{0, 0, 0, 1}, cam{0, 0, 0, 1};
  void SetUp() override {
    ShotsTest::SetUp();
    free_ix = {kE};
    eye = {0, 0, 0, 1};
    cam = {0, 0, 0, 1};
    stub(kEyeProject, [this](u32) { put_res(g::r(g::A3), eye); });
    stub(kCameraProject, [this](u32) { put_res(g::r(g::A1), cam); });
    stub(kRegisterCallback);
    stub(kTimedFlash);
    stub(kFadeDown);
    poke32(0x8015039Cu, 0x8014ABCDu);
    // Each set: factor, refs x+ x- y+ y-, near, middle (far and hidden shared).
    literal_set(0x802C0D98u, 100.0f, 400.0f);
    literal_set(0x802C0DB4u, 200.0f, 500.0f);
    pokef(0x802C0DD0u, 900.0f);
    pokef(0x802C0DD4u, 1600.0f);
    literal_set(0x802C0DF4u, 100.0f, 400.0f);
    pokef(0x802C0E10u, 900.0f);
    pokef(0x802C0E14u, 1600.0f);
    put3(owner() + FLIGHT_POS, {1000, -2000, 3000});
    poke32(owner() + FLIGHT_TARGET, 0);
    poke32(kLocalIndex, 0);
  }
  void literal_set(u32 at, float near, float middle) {
    pokef(at, -1.0f);
    pokef(at + 4, 100.5f);
    pokef(at + 8, -90.0f);
    pokef(at + 12, 60.0f);
    pokef(at + 16, -50.0f);
    pokef(at + 20, near);
    pokef(at + 24, middle);
  }
  static u32 owner() { return rec(kOwnerIx); }
  // The effect whole over its leftovers: the header, the picker, its size,
  // no parent, frame 0, the sequence word and the owner's point.
  void expect_effect(u32 size) {
    fixture::record_image& w = header_fields(kE, 5);
    w.w32(REC_HANDLER, kPicker).w32(SEQ_PARAM, size).w16(SEQ_PARENT, 0xFFFF);
    w.w16(SEQ_FRAME, 0).w32(SEQ_TABLE, 0x8014ABCDu);
    w.w32(SEQ_POS, 1000).w32(SEQ_POS + 4, u32(-2000)).w32(SEQ_POS + 8, 3000);
    check_images();
  }
  void put_res(u32 at, const projection& p) {
    put3(at, {p.x, p.y, p.depth});
    poke32(at + 12, u32(p.flag));
  }
  void camera_at(s32 dx) { put3(kCameraOrigin, {1000 - dx, -2000, 3000}); }
  std::vector<u32> reactions() {
    std::vector<u32> v;
    for (const auto& c : calls())
      if (c.addr == kRegisterCallback || c.addr == kTimedFlash || c.addr == kFadeDown) {
        v.push_back(c.addr);
        v.push_back(c.a[0]);
        v.push_back(c.a[1]);
      }
    return v;
  }
};

TEST_F(ImpactEffectsTest, NegativeModeSpawnsTheRecordOnly) {
  for (u32 routine : {kDrawn, kThrownFx}) {
    SetUp();
    g::r(g::A0, owner());
    g::r(g::A1, 0xFFFFFFFFu);
    g::r(g::S3, 0x3333);
    g::f(20, fs::of_bits(0x12345678u));
    fresh({kE});
    ASSERT_TRUE(run(routine));
    const u32 e = rec(kE);
    EXPECT_EQ(peek32(e), kPicker);
    EXPECT_EQ(peek16(e + 8), 0x4000);
    EXPECT_EQ(peek16(e + 10), 5);
    EXPECT_EQ(peek16(e + 12), kE);
    EXPECT_EQ(peek16(e + SEQ_PARENT), 0xFFFFu);
    EXPECT_EQ(peek16(e + SEQ_FRAME), 0);
    EXPECT_EQ(peek32(e + SEQ_TABLE), 0x8014ABCDu);
    EXPECT_EQ(peek32(e + SEQ_PARAM), routine == kDrawn ? 163u : 122u);
    EXPECT_EQ(get3(e + SEQ_POS), (vec3{1000, -2000, 3000}));
    EXPECT_EQ(called_addrs(), (std::vector<u32>{kSoundCodePick, kSoundRequest, kAlloc}));
    const auto snd = calls_of(kSoundRequest)[0];
    EXPECT_EQ(calls_of(kSoundCodePick)[0].a[0], 0x52u);
    EXPECT_EQ(snd.a[0], 0x2345u);
    EXPECT_EQ(snd.a[1], owner() + FLIGHT_POS);
    EXPECT_EQ(snd.a[3], 0u);
    EXPECT_EQ(g::f(20).bits, 0x12345678u);
    EXPECT_EQ(g::r(g::S3), 0x3333u);
    EXPECT_EQ(g::r(g::SP), kStackTop);
    SCOPED_TRACE(routine);
    expect_effect(routine == kDrawn ? 163u : 122u);
    TearDown();
  }
}

TEST_F(ImpactEffectsTest, EmptyPoolStillSounds) {
  free_ix = {};
  fresh({kE});
  g::r(g::A0, owner());
  g::r(g::A1, 0);
  ASSERT_TRUE(run(kDrawn));
  EXPECT_EQ(called_addrs(), (std::vector<u32>{kSoundCodePick, kSoundRequest, kAlloc}));
  EXPECT_EQ(g::r(g::SP), kStackTop);
  check_images();  // the record not handed out keeps every leftover
}

TEST_F(ImpactEffectsTest, BandsOfTheSquaredDistance) {
  struct c {
    s32 dx;
    bool visible;
    std::vector<u32> want;
  };
  const u32 W = 0x00FFFFFFu;
  const c cases[] = {
      {5, true, {kTimedFlash, W, 4}},
      {10, true, {kRegisterCallback, kFadingSpringShake, 30, kTimedFlash, W, 4}},
      {19, true, {kRegisterCallback, kFadingSpringShake, 30, kTimedFlash, W, 4}},
      {20, true, {kRegisterCallback, kFadingSpringShake, 15, kTimedFlash, W, 2}},
      {30, true, {}},
      {39, false, {kRegisterCallback, kFadingSpringShake, 20, kFadeDown, W, 4}},
      {40, false, {}},
  };
  for (u32 routine : {kDrawn, kThrownFx})
    for (const c& t : cases) {
      SetUp();
      camera_at(t.dx);
      cam = {500, 500, -1000, t.visible ? -773 : 1};
      g::r(g::A0, owner());
      g::r(g::A1, 0);
      ASSERT_TRUE(run(routine));
      EXPECT_EQ(reactions(), t.want) << std::hex << routine << std::dec << " dx " << t.dx;
      EXPECT_EQ(peek32(rec(kE) + SEQ_PARAM), t.visible ? (routine == kDrawn ? 163u : 122u) : 163u);
      EXPECT_EQ(g::r(g::SP), kStackTop);
      TearDown();
    }
}

TEST_F(ImpactEffectsTest, SizeShrinksByTheQuadrantsReferencePoint) {
  // r = 163 * -1 / -200 = 0.815; the quadrant's reference minus the point gives q.
  struct c {
    s32 x, y;
    bool shrink;
    float q;
  };
  const c cases[] = {
      {100, -50, true, 0.5f},    // ex = 100.5 - 100, ey = -50 - -50
      {-90, 60, true, 0.0f},     // the negative x reference, the positive y one
      {100, 50, false, 0.0f},    // ey = 10: q above r
      {-100, -50, false, 0.0f},  // ex = 10
  };
  for (const c& t : cases) {
    SetUp();
    camera_at(30);
    cam = {t.x, t.y, -200, -773};
    fresh({kE});
    g::r(g::A0, owner());
    g::r(g::A1, 0);
    ASSERT_TRUE(run(kDrawn));
    volatile float r = 163.0f * -1.0f;
    r = r / -200.0f;
    volatile float ratio = t.q / r;
    const u32 want = t.shrink ? u32(trunc_w(163.0f * ratio)) : 163u;
    EXPECT_EQ(peek32(rec(kE) + SEQ_PARAM), want) << t.x << " " << t.y;
    SCOPED_TRACE(t.x);
    expect_effect(want);  // the reaction stores the size and nothing else
    TearDown();
  }
}

TEST_F(ImpactEffectsTest, OwnEyeProjectsFirst) {
  const u32 p = kRecords;
  poke32(p + PR_STATE, 1);
  camera_at(5);
  eye = {0, 0, -300, -773};
  g::r(g::A0, owner());
  g::r(g::A1, 0);
  ASSERT_TRUE(run(kDrawn));
  const auto pr = calls_of(kEyeProject);
  ASSERT_EQ(pr.size(), 1u);
  EXPECT_EQ(pr[0].a[0], p + PR_TARGET_POS);
  EXPECT_EQ(pr[0].a[1], p + PR_TARGET_ANGLES);
  EXPECT_EQ(pr[0].a[2], owner() + FLIGHT_POS);
  EXPECT_EQ(pr[0].a[3], kStackTop - 80 + 16);
  EXPECT_EQ(count(kCameraProject), 0);

  SetUp();
  poke32(p + PR_STATE, 1);
  eye = {0, 0, -300, -400};  // not below -400: the camera decides
  cam = {0, 0, -300, 1};
  g::r(g::A0, owner());
  g::r(g::A1, 0);
  ASSERT_TRUE(run(kThrownFx));
  EXPECT_EQ(called_addrs(), (std::vector<u32>{kSoundCodePick, kSoundRequest, kAlloc, kEyeProject, kCameraProject}));
  EXPECT_EQ(calls_of(kCameraProject)[0].a[1], kStackTop - 64 + 16);
}

TEST_F(ImpactEffectsTest, LiteralSetAndOwnerGateByTheOwnersPlayer) {
  // dx = 15 (225): set A's middle band (30 frames); set B's near band (flash only).
  struct c {
    u32 routine;
    s32 sel;
    u32 local;
    std::vector<u32> want;
  };
  const u32 W = 0x00FFFFFFu;
  const c cases[] = {
      {kDrawn, 1, 1, {kRegisterCallback, kFadingSpringShake, 30, kTimedFlash, W, 4}},
      {kDrawn, 0, 1, {kTimedFlash, W, 4}},
      {kDrawn, 2, 0, {kTimedFlash, W, 4}},
      {kThrownFx, 2, 1, {kRegisterCallback, kFadingSpringShake, 30, kTimedFlash, W, 4}},
      {kThrownFx, 1, 0, {}},
      {kThrownFx, -1, 0, {}},
  };
  for (const c& t : cases) {
    SetUp();
    pokef(0x802C0DACu, 100.0f);
    pokef(0x802C0DC8u, 300.0f);
    camera_at(15);
    cam = {0, 0, -300, -773};
    poke32(owner() + FLIGHT_TARGET, u32(t.sel));
    poke32(kLocalIndex, t.local);
    g::r(g::A0, owner());
    g::r(g::A1, 0);
    ASSERT_TRUE(run(t.routine));
    EXPECT_EQ(reactions(), t.want) << std::hex << t.routine << std::dec << " " << t.sel;
    EXPECT_EQ(peek32(rec(kE) + SEQ_TABLE), 0x8014ABCDu);
    TearDown();
  }
}

TEST_F(ImpactEffectsTest, QuadrantSplitsAtZero) {
  // References close around 0 (set A: x+ 0.5, x- -0.25, y+ 0.75, y- -0.5)
  // and factor -1.5: r = (163 x -1.5) / -200 = 1.2225, so every point of the
  // table shrinks the size, by a q that tells which reference it took. A
  // coordinate of 0 takes the positive one.
  struct c {
    s32 x, y;
    float ex, ey;
  };
  const c cases[] = {
      {0, 0, 0.5f, 0.75f}, {-1, 0, 0.75f, 0.75f}, {0, -1, 0.5f, 0.5f}, {1, 1, -0.5f, -0.25f}, {-1, -1, 0.75f, 0.5f},
  };
  for (const c& t : cases) {
    SetUp();
    const float v[5] = {-1.5f, 0.5f, -0.25f, 0.75f, -0.5f};
    for (u32 i = 0; i < 5; ++i) pokef(0x802C0D98u + 4 * i, v[i]);
    camera_at(30);
    cam = {t.x, t.y, -200, -773};
    g::r(g::A0, owner());
    g::r(g::A1, 0);
    ASSERT_TRUE(run(kDrawn));
    const float r = (163.0f * -1.5f) / -200.0f;
    const float q = std::sqrt((t.ex * t.ex) + (t.ey * t.ey));
    EXPECT_EQ(peek32(rec(kE) + SEQ_PARAM), u32(trunc_w(163.0f * (q / r)))) << t.x << " " << t.y;
    TearDown();
  }
}

TEST_F(ImpactEffectsTest, EachPathReadsItsOwnLiteralSet) {
  // The three sets (set A for this cabinet's player, set B for another, the
  // thrown set) differ in every literal, so reading one set's factor, a
  // quadrant's reference or a band for another's changes the size or the
  // reaction. The size follows r = (size x factor) / depth, q = |reference -
  // point|, size x (q / r) when q <= r; the bands take the squared distance
  // 225 (dx 15) to set A's middle band, set B's near band and the thrown
  // set's far band; not in view, only the thrown set's hidden bound lies
  // above 225.
  struct set {
    u32 at;  // factor, refs x+ x- y+ y-, near, middle
    float factor, xp, xn, yp, yn, near, middle;
  };
  const set kA = {0x802C0D98u, -1.5f, 100.5f, -90.25f, 60.75f, -50.5f, 100.0f, 300.0f};
  const set kB = {0x802C0DB4u, -2.5f, 120.5f, -80.75f, 70.25f, -40.5f, 250.0f, 260.0f};
  const set kT = {0x802C0DF4u, -3.5f, 110.25f, -100.5f, 50.5f, -60.25f, 50.0f, 150.0f};
  const u32 W = 0x00FFFFFFu;
  struct c {
    u32 routine;
    s32 sel, local;
    const set* own;
    s32 size;
    std::vector<u32> bands, hidden;
  };
  const c cases[] = {
      {kDrawn, 1, 1, &kA, 163, {kRegisterCallback, kFadingSpringShake, 30, kTimedFlash, W, 4}, {}},
      {kDrawn, 0, 1, &kB, 163, {kTimedFlash, W, 4}, {}},
      {kThrownFx,
       1,
       1,
       &kT,
       122,
       {kRegisterCallback, kFadingSpringShake, 15, kTimedFlash, W, 2},
       {kRegisterCallback, kFadingSpringShake, 20, kFadeDown, W, 4}},
  };
  for (const c& t : cases) {
    // The point just inside the own set's references of one quadrant, then
    // of the opposite one; then out of view.
    const std::array<s32, 2> points[2] = {{s32(std::floor(t.own->xp)), s32(std::floor(t.own->yp))},
                                          {s32(std::ceil(t.own->xn)), s32(std::ceil(t.own->yn))}};
    for (int k = 0; k < 3; ++k) {
      SetUp();
      for (const set* l : {&kA, &kB, &kT}) {
        const float v[7] = {l->factor, l->xp, l->xn, l->yp, l->yn, l->near, l->middle};
        for (u32 i = 0; i < 7; ++i) pokef(l->at + 4 * i, v[i]);
      }
      pokef(0x802C0DD0u, 200.0f);  // far and hidden of sets A and B
      pokef(0x802C0DD4u, 200.0f);
      pokef(0x802C0E10u, 300.0f);  // the thrown set's
      pokef(0x802C0E14u, 300.0f);
      camera_at(15);
      const bool in_view = k < 2;
      if (in_view) cam = {points[k][0], points[k][1], -200, -773};
      poke32(owner() + FLIGHT_TARGET, u32(t.sel));
      poke32(kLocalIndex, u32(t.local));
      g::r(g::A0, owner());
      g::r(g::A1, 0);
      ASSERT_TRUE(run(t.routine));
      const std::string what = std::to_string(t.size) + " sel " + std::to_string(t.sel) + " case " + std::to_string(k);
      EXPECT_EQ(reactions(), in_view ? t.bands : t.hidden) << what;
      u32 want = 163;
      if (in_view) {
        const float r = (float(t.size) * t.own->factor) / -200.0f;
        const float ex = (k == 0 ? t.own->xp : t.own->xn) - float(points[k][0]);
        const float ey = (k == 0 ? t.own->yp : t.own->yn) - float(points[k][1]);
        const float q = std::sqrt((ex * ex) + (ey * ey));
        ASSERT_LE(q, r) << what;
        want = u32(trunc_w(float(t.size) * (q / r)));
      }
      EXPECT_EQ(peek32(rec(kE) + SEQ_PARAM), want) << what;
      TearDown();
    }
  }
}

}  // namespace
