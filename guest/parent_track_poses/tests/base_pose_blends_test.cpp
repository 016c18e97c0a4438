// The two blends of a track pose on base pose A with a second pose on base
// pose B: short tracks, the calls with their work areas, pose 2 shifted to
// end on the stored pose (or the stored pose itself), the weights at the
// first, middle and last frames, the eased weight's two halves, its span cap
// and its cut-off at frame 80, and angle differences along the shorter arc.
#include <gtest/gtest.h>

#include "guest/parent_track_poses/tests/track_pose_test.h"

using namespace track_pose_test;

namespace {

constexpr u32 kApos = 0x80500000u, kAang = 0x80500010u, kD = 0x80500020u, kE = 0x80500030u;
constexpr u32 kBpos = 0x80500040u, kBang = 0x80500050u, kPos = 0x80500060u, kAng = 0x80500080u;
constexpr u32 kTop = 0x803F0000u;  // the fixture's stack top

class BasePoseBlendsTest : public TrackPoseTest {
 protected:
  void SetUp() override {
    TrackPoseTest::SetUp();
    track(5);
    for (u32 a : {kGrowingScale1, kGrowingScale2, kEasedBlendScale1, kEasedBlendScale2}) poke32(a, kQ14);
    for (u32 a : {kGrowingAngles1, kGrowingAngles2, kEasedBlendAngles1, kEasedBlendAngles2}) angle_literals(a);
    poke32(kGrowingOne, kOne);
    pokef(kEaseSpanCap, 100.0f);
    pokef(kEaseLateWeight, 0.5f);
    pokef(kEaseMid, 0.5f);
    pokef(kEaseC1, 2.0f);
    pokef(kEaseC2, 1.0f);
    pokef(kEaseK, 2.0f);
    poke32(kEaseOne, kOne);
    // Identity matrices: each conversion asks one arctangent, for angle y.
    arctan_out_ = {4096.0f, -4096.0f};
    frames_[2] = {{256, 512, -768}, {0x10, 0x20, 0x30}};
    frames_[4] = {{1024, 0, 256}, {0x100, 0x200, 0x300}};
    put3(kApos, {2560, 5120, 7680});
    put_ang(kAang, {0x0400, 0x0500, 0xF600});
    put3(kD, {512, -512, 1024});
    put_ang(kE, {0x1000, 0x2000, 0x3000});
    put3(kBpos, {25600, 0, -2560});
    put_ang(kBang, {0x0700, 0x0800, 0x0900});
    fill(kPos - 4, 20, 0xCC);
    fill(kAng - 4, 14, 0xCC);
  }
  void blend(u32 addr, s32 f) {
    call(addr, {u32(f), kTrack, kApos, kAang}, {kD, kE, kBpos, kBang, kPos, kAng});
    EXPECT_EQ(peek32(kPos - 4), 0xCCCCCCCCu);
    EXPECT_EQ(peek32(kPos + 12), 0xCCCCCCCCu);
    EXPECT_EQ(peek16(kAng + 6), 0xCCCCu);
  }
};

TEST_F(BasePoseBlendsTest, ShortTracksGiveTheZeroPose) {
  for (u32 addr : {kBlendGrowing, kBlendEased}) {
    for (s16 n : {1, 0, -7}) {
      SetUp();
      track(n);
      put3(kPos, {1, 2, 3});
      put_ang(kAng, {4, 5, 6});
      blend(addr, 0);
      EXPECT_TRUE(calls().empty()) << std::hex << addr;
      EXPECT_EQ(get3(kPos), (vec3{0, 0, 0})) << std::hex << addr;
      EXPECT_EQ(get_ang(kAng), (ang3{0, 0, 0})) << std::hex << addr;
      EXPECT_EQ(g::cfc1(), 0u);
      TearDown();
    }
  }
}

TEST_F(BasePoseBlendsTest, GrowingBlendShiftsPoseTwoOntoTheStoredPose) {
  const u32 sp = kTop - 232;
  blend(kBlendGrowing, 2);
  EXPECT_EQ(called_addrs(), (std::vector<u32>{kTrackEval, kFloatRotation, kAngleMatrix, kArctan, kTrackEval,
                                              kFloatRotation, kAngleMatrix, kArctan}));
  const auto ev = calls_of(kTrackEval);
  EXPECT_EQ(evaluated_, (std::vector<s32>{2, 4}));
  EXPECT_EQ((std::array<u32, 2>{ev.at(0).a[2], ev.at(0).a[3]}), (std::array<u32, 2>{sp + 16, sp + 32}));
  EXPECT_EQ((std::array<u32, 2>{ev.at(1).a[2], ev.at(1).a[3]}), (std::array<u32, 2>{sp + 104, sp + 120}));
  EXPECT_EQ(yxz_calls_,
            (std::vector<std::array<u32, 4>>{{0x400, 0x500, 0xFFFFF600u, sp + 40}, {0x700, 0x800, 0x900, sp + 128}}));
  // Pose 2's angles: E less the last frame's angles plus the frame's.
  EXPECT_EQ(zxy_calls_,
            (std::vector<std::array<u32, 4>>{{0x10, 0x20, 0x30, sp + 64}, {0x0F10, 0x1E20, 0x2D30, sp + 152}}));
  // w = 1/256: pose 1 = p + A, pose 2 = p + D - pe + B; angle y 0x1000 toward 0xF000.
  EXPECT_EQ(get3(kPos), (vec3{2904, 5610, 6875}));
  EXPECT_EQ(get_ang(kAng), (ang3{0, 0x0FE0, 0}));
  EXPECT_EQ(peek32(sp + 180), 2u);
}

TEST_F(BasePoseBlendsTest, GrowingBlendRunsFromPoseOneToPoseTwo) {
  struct tc {
    s32 f;
    vec3 pos;
    ang3 ang;
  };
  const tc cases[] = {
      {0, {2560, 5120, 7680}, {0, 0x1000, 0}},    // w = 0: pose 1, the track's zeros on A
      {4, {26112, -512, -1536}, {0, 0xF000, 0}},  // w = 1: D on B
  };
  for (const tc& c : cases) {
    SetUp();
    frames_.erase(2);
    blend(kBlendGrowing, c.f);
    EXPECT_EQ(get3(kPos), c.pos) << c.f;
    EXPECT_EQ(get_ang(kAng), c.ang) << c.f;
    TearDown();
  }
}

TEST_F(BasePoseBlendsTest, EasedBlendWeighsByItsTwoHalves) {
  struct tc {
    const char* what;
    s16 n;
    float cap;
    s32 f;
    vec3 pos;
    ang3 ang;
  };
  const tc cases[] = {
      {"frame 0: pose 2 alone", 9, 100.0f, 0, {26112, -512, -1536}, {0, 0xF000, 0}},
      {"first half, u = 0.5", 9, 100.0f, 2, {14464, 2560, 2688}, {0, 0, 0}},
      {"just below the mid-point: first half, u = 1.125", 9, 100.0f, 3, {-384, 5824, 8832}, {0, 0x1400, 0}},
      {"t = m takes the second half, u = 0.5", 9, 100.0f, 4, {14848, 2304, 3200}, {0, 0, 0}},
      {"second half, u = 0.875", 9, 100.0f, 6, {5504, 4416, 6528}, {0, 0x0C00, 0}},
      {"span capped at 8", 100, 8.0f, 6, {5504, 4416, 6528}, {0, 0x0C00, 0}},
      {"frame 80: pose 1 times the late weight", 9, 100.0f, 80, {1280, 2560, 3840}, {0, 0x1000, 0}},
  };
  for (const tc& c : cases) {
    SetUp();
    track(c.n);
    pokef(kEaseSpanCap, c.cap);
    blend(kBlendEased, c.f);
    EXPECT_EQ(evaluated_, std::vector<s32>{c.f}) << c.what;
    EXPECT_EQ(get3(kPos), c.pos) << c.what;
    EXPECT_EQ(get_ang(kAng), c.ang) << c.what;
    TearDown();
  }
}

TEST_F(BasePoseBlendsTest, EasedBlendPlacesTheStoredPoseOnBaseB) {
  const u32 sp = kTop - 200;
  track(9);
  blend(kBlendEased, 2);
  EXPECT_EQ(called_addrs(), (std::vector<u32>{kTrackEval, kFloatRotation, kAngleMatrix, kArctan, kFloatRotation,
                                              kAngleMatrix, kArctan}));
  EXPECT_EQ(yxz_calls_.at(1), (std::array<u32, 4>{0x700, 0x800, 0x900, sp + 88}));
  EXPECT_EQ(zxy_calls_.at(1), (std::array<u32, 4>{0x1000, 0x2000, 0x3000, sp + 112}));
  EXPECT_EQ(peek32(sp + 148), 2u);
}

TEST_F(BasePoseBlendsTest, AngleDifferencesTakeTheShorterArc) {
  // 0x7FF0 toward 0x8010 at weight 1 (frame 0 of the eased blend) moves by +0x20.
  struct tc {
    float a1, a2;
    u16 want;
  };
  const tc cases[] = {{32752.0f, -32752.0f, 0x8010}, {-16.0f, 16.0f, 0x0010}, {0.0f, -32768.0f, 0x8000}};
  for (const tc& c : cases) {
    SetUp();
    track(9);
    arctan_out_ = {c.a1, c.a2};
    blend(kBlendEased, 0);
    EXPECT_EQ(get_ang(kAng)[1], c.want) << c.a1;
    TearDown();
  }
}

}  // namespace

namespace {

// The full fixture of both blends: base A's and base B's matrices and the
// two track rotations differ in every element, each pose has its own scale
// and its own conversion block, and the weights' constants are none 0 or 1
// and differ from each other.
class FullBlendTest : public BasePoseBlendsTest {
 protected:
  const vec3 a_pos_ = {12011, -7013, 3001}, d_ = {-1301, 2203, -4409}, b_pos_ = {-20011, 9001, 15013};
  const ang3 e_ = {0x1357, 0xE024, 0x0B9D};
  void SetUp() override {
    BasePoseBlendsTest::SetUp();
    pokef(kGrowingScale1, kScale1);
    pokef(kGrowingScale2, kScale2);
    pokef(kEasedBlendScale1, kScale1);
    pokef(kEasedBlendScale2, kScale2);
    full_literals(kGrowingAngles1, fixture::kAngleSetA);
    full_literals(kGrowingAngles2, fixture::kAngleSetB);
    full_literals(kEasedBlendAngles1, fixture::kAngleSetA);
    full_literals(kEasedBlendAngles2, fixture::kAngleSetB);
    pokef(kGrowingOne, 0.875f);
    pokef(kEaseOne, 1.125f);
    pokef(kEaseSpanCap, 6.5f);
    pokef(kEaseLateWeight, 0.8125f);
    pokef(kEaseMid, 0.5625f);
    pokef(kEaseC1, 1.875f);
    pokef(kEaseC2, 0.9375f);
    pokef(kEaseK, 1.3125f);
    yxz_out_ = {fixture::kFrameA, fixture::kFrameB};
    zxy_out_ = {kFrameC, kFrameD};
    answers_ = {50.5f, 60.25f, 70.75f, 11.5f, 21.25f, 31.75f};
    arctan_out_ = answers_;
    put3(kApos, a_pos_);
    put3(kD, d_);
    put_ang(kE, e_);
    put3(kBpos, b_pos_);
  }
  std::vector<float> answers_;
  // Pose 1: the track's pose at the frame on base A, converted with set A.
  fixture::world_angle_steps pose1_angles() const {
    return fixture::world_angles(fixture::q14_product(kFrameC, fixture::kFrameA), answers_, fixture::kAngleSetA);
  }
  // Pose 2's angles from the answers left after pose 1's.
  fixture::world_angle_steps pose2_angles(size_t used) const {
    return fixture::world_angles(fixture::q14_product(kFrameD, fixture::kFrameB),
                                 std::vector<float>(answers_.begin() + long(used), answers_.end()),
                                 fixture::kAngleSetB);
  }
  // The blend of the two poses with pose 2's weight w and pose 1's u.
  void expect_blend(const vec3& p1, const ang3& a1, const vec3& p2, const ang3& a2, float w, float u) {
    vec3 pos{};
    ang3 ang{};
    for (size_t j = 0; j < 3; ++j) {
      const float x = w * float(p2[j]);
      const float y = u * float(p1[j]);
      pos[j] = s32(x + y);
    }
    for (size_t j = 0; j < 3; ++j) {
      const s16 d = s16(u16(a2[j] - a1[j]));
      const float wd = w * float(d);
      ang[j] = u16(s32(float(s16(a1[j])) + wd));
    }
    EXPECT_EQ(get3(kPos), pos);
    EXPECT_EQ(get_ang(kAng), ang);
  }
};

// n = 5, f = 3: t = 0.75, w = t^8 by seven products, u = c - w with
// c = 0.875; pose 2 is the track pose shifted by D less the last frame's
// position, on base B.
TEST_F(FullBlendTest, GrowingBlendShowsEveryTerm) {
  const vec3 last = {-903, 1771, 2459};
  frames_.clear();
  frames_[3] = full_track_pose();
  frames_[4] = {last, {0x0111, 0x0222, 0x0333}};
  blend(kBlendGrowing, 3);
  const vec3 p1 = fixture::part_position(fixture::kTrackOffset, fixture::kFrameA, a_pos_, kScale1);
  const auto a1 = pose1_angles();
  vec3 q{};
  for (size_t j = 0; j < 3; ++j) q[j] = fixture::kTrackOffset[j] + d_[j] - last[j];
  const vec3 p2 = fixture::part_position(q, fixture::kFrameB, b_pos_, kScale2);
  const auto a2 = pose2_angles(a1.asked.size());
  std::vector<fixture::atan_args> all = a1.asked;
  all.insert(all.end(), a2.asked.begin(), a2.asked.end());
  EXPECT_EQ(asked(), all);
  // Pose 2's local angles: (E - last) + the frame's, angle by angle.
  const ang3 g = {u16(e_[0] - 0x0111 + u16(fixture::kAngles[0])), u16(e_[1] - 0x0222 + u16(fixture::kAngles[1])),
                  u16(e_[2] - 0x0333 + u16(fixture::kAngles[2]))};
  ASSERT_EQ(zxy_calls_.size(), 2u);
  EXPECT_EQ((ang3{u16(zxy_calls_[1][0]), u16(zxy_calls_[1][1]), u16(zxy_calls_[1][2])}), g);
  const float t = float(3) / float(4);
  float s = t * t;
  for (int k = 0; k < 5; ++k) s = s * t;
  const float w = t * s;
  const float u = 0.875f - w;
  expect_blend(p1, a1.angles, p2, a2.angles, w, u);
}

// The eased blend on each side of its mid-point and of its span cap, and
// at and past the frame-80 cut: pose 2 is the stored pose on base B.
TEST_F(FullBlendTest, EasedBlendShowsEveryTerm) {
  struct tc {
    const char* what;
    s16 n;
    s32 f;
  };
  const tc cases[] = {
      {"first half, span n - 1 = 5 below the cap", 6, 1},
      {"second half, span n - 1 = 5", 6, 3},
      {"first half, span the cap 6.5", 40, 3},
      {"second half, span the cap 6.5", 40, 4},
      {"frame 79: still eased", 100, 79},
      {"frame 80: pose 1 alone", 100, 80},
  };
  for (const tc& c : cases) {
    SetUp();
    track(c.n);
    frames_.clear();
    frames_[c.f] = full_track_pose();
    blend(kBlendEased, c.f);
    const vec3 p1 = fixture::part_position(fixture::kTrackOffset, fixture::kFrameA, a_pos_, kScale1);
    const auto a1 = pose1_angles();
    const vec3 p2 = fixture::part_position(d_, fixture::kFrameB, b_pos_, kScale2);
    const auto a2 = pose2_angles(a1.asked.size());
    std::vector<fixture::atan_args> all = a1.asked;
    all.insert(all.end(), a2.asked.begin(), a2.asked.end());
    EXPECT_EQ(asked(), all) << c.what;
    float w = 0.0f, u = 0.8125f;
    if (c.f < 80) {
      const float span = std::min(float(c.n - 1), 6.5f);
      const float t = float(c.f) / span;
      const float v = t + t;
      if (0.5625f <= t) {
        const float sv = 1.875f - v;
        const float h = 0.9375f - sv * sv;
        u = h * 0.5625f + 0.5625f;
      } else {
        u = (v * v) * 1.3125f;
      }
      w = 1.125f - u;
    }
    SCOPED_TRACE(c.what);
    expect_blend(p1, a1.angles, p2, a2.angles, w, u);
    TearDown();
  }
}

}  // namespace
