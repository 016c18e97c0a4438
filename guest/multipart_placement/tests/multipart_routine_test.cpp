// The multi-part routine and its twin: set-up and flag merge, the reset, the
// link choice, the track phase with the position blend, the world pose by the
// direct and the blended path, drawing, the part routine and the spawn.
#include <cmath>

#include "guest/multipart_placement/tests/placement_test.h"
#include "guest/bouncing_pieces/tests/piece_image.h"
#include "guest/testing/fixture_values.h"
#include "guest/testing/pool_bounds.h"
#include "guest/testing/stale_records.h"

using namespace plt;

namespace {

constexpr u32 kTwins[2] = {kPartStep, kPartStepHold};
constexpr u32 kShift[2] = {0, 0x1DD4u};  // of the calls from the mirror test on

class MultipartRoutineTest : public PlacementTest {
 protected:
  void SetUp() override {
    PlacementTest::SetUp();
    stub_ret(kRandomByte, 0);
  }
};

TEST_F(MultipartRoutineTest, FirstCallFlagMergeAndReleaseMark) {
  struct flag_case {
    u16 saved, flags, obj_flags, parent_flags;
    s16 mode, link;
    u16 want_saved, want_flags;
    s16 want_link;
    bool evaluated;
  };
  const flag_case cases[] = {
      {0, 0x0006, 0x0001, 0x0000, -1, 21, 0xFFFF, 0x0000, -1, false},  // first call: link reset, no link
      {0, 0x0000, 0x0001, 0x0000, -1, 21, 0xFFF9, 0x0000, -1, false},
      {0x1234, 0x0000, 0x0001, 0x0000, 3, 21, 0x1234, 0x0004, 21, true},  // link kept, bits of MULTIPART_SAVED_FLAGS
      {0xFFFB, 0x4001, 0x0010, 0x0002, -1, -1, 0xFFFB, 0x4011, -1, false},
      {0xFFFB, 0x0002, 0x8000, 0x0000, 0, 21, 0xFFFB, 0x8002, 21, false},  // released: no reset
      {0, 0x0004, 0x0000, 0x8000, 3, 21, 0xFFFD, 0x8004, -1, false},
  };
  for (u32 twin : kTwins) {
    for (const flag_case& k : cases) {
      SetUp();
      poke16(kPart + MULTIPART_SAVED_FLAGS, k.saved);
      poke16(kPart + REC_FLAGS, k.flags);
      poke16(kObj + REC_FLAGS, k.obj_flags);
      poke16(kParent + REC_FLAGS, k.parent_flags);
      poke16(kObj + OBJ_FRAME_STATE, u16(k.mode));
      poke16(kPart + MULTIPART_LINK, u16(k.link));
      set_pos(kPart + PART_POS, {11, 22, 33});
      run_part(twin);
      EXPECT_EQ(peek16(kPart + MULTIPART_SAVED_FLAGS), k.want_saved);
      EXPECT_EQ(peek16(kPart + REC_FLAGS), k.want_flags);
      EXPECT_EQ(s16(peek16(kPart + MULTIPART_LINK)), k.want_link);
      EXPECT_EQ(count(kTrackEval), k.evaluated ? 1 : 0);
      if (!k.evaluated) {
        EXPECT_EQ(get_pos(kPart + PART_POS), (vec3{11, 22, 33}));
        EXPECT_EQ(count(kTrackOpen), 0);
      }
      if (k.want_flags & 0x8000) {
        EXPECT_EQ(g::r(g::V0), 1u);
      }
      TearDown();
    }
  }
}

// A new record of a released object runs straight from the entry through the
// first-call set-up and the flag merge to the release branch (0x80061008-
// 0x800610D8, 53 instructions, the same in the twin), then the common exit
// (0x80062304-0x80062330, 12 with the return and its slot): 65, no call.
TEST_F(MultipartRoutineTest, ReleasedNewRecordRunsStraightToTheExit) {
  for (u32 twin : kTwins) {
    SetUp();
    poke16(kPart + MULTIPART_SAVED_FLAGS, 0);
    poke16(kPart + REC_FLAGS, 0x0002);
    poke16(kObj + REC_FLAGS, 0x8000);
    poke16(kObj + OBJ_FRAME_STATE, 1);
    g::r(g::A0, kPart);
    EXPECT_EQ(spent(twin), cost(65)) << std::hex << twin;
    EXPECT_EQ(peek16(kPart + REC_FLAGS), 0x8002u);
    EXPECT_EQ(count(kTrackOpen), 0);
    TearDown();
  }
}

TEST_F(MultipartRoutineTest, TrackModeZeroResetsThePose) {
  for (u32 twin : kTwins) {
    SetUp();
    poke16(kObj + OBJ_FRAME_STATE, 0);
    poke16(kPart + REC_FLAGS, 0x4007);
    poke16(kPart + MULTIPART_LINK, 21);
    set_pos(kPart + PART_OFFSET, {1, 2, 3});
    set_pos(kPart + PART_POS, {4, 5, 6});
    poke32(kPart + PART_POS + 12, 0xCAFEF00Du);
    run_part(twin);
    EXPECT_EQ(peek16(kPart + REC_FLAGS), 0x4001);
    EXPECT_EQ(s16(peek16(kPart + MULTIPART_LINK)), -1);
    EXPECT_EQ(get_pos(kPart + PART_OFFSET), (vec3{0, 0, 0}));
    EXPECT_EQ(get_pos(kPart + PART_POS), (vec3{0, 0, 0}));
    EXPECT_EQ(peek32(kPart + PART_POS + 12), 0xCAFEF00Du);
    for (u32 k = 0; k < 9; ++k) EXPECT_EQ(peek16(kPart + PART_MATRIX + 2 * k), 0x1110 + 0x101 * k);
    EXPECT_TRUE(calls().empty());
    TearDown();
  }
}

// Track mode 1: the link is searched again on every call, then the track opens.
TEST_F(MultipartRoutineTest, LinkChoiceByPartId) {
  struct chain_case {
    const char* what;
    void (*lay)();
    s16 want;
  };
  const chain_case cases[] = {
      {"found after the head object", []() {}, kLinkedIndex},
      {"head is a part: walk from its object's next", []() { g::wr16(kObj + MULTIPART_LINKED, kLinkedIndex); },
       kLinkedIndex},
      {"id 0 gives the head object", []() { g::wr16(kPart + PART_NO, 0); }, kObj2Index},
      {"id 0 with a part head gives its object",
       []() {
         g::wr16(kPart + PART_NO, 0);
         g::wr16(kObj + MULTIPART_LINKED, kLinkedIndex);
       },
       kObj2Index},
      {"kind 1 in the chain is passed over",
       []() {
         g::wr16(kObj2 + REC_NEXT, 23);
         g::wr16(rec(23) + REC_KIND, 1);
         g::wr16(rec(23) + PART_NO, 3);
         g::wr16(rec(23) + REC_NEXT, kLinkedIndex);
       },
       kLinkedIndex},
      {"a stop bit ends the search",
       []() {
         g::wr16(kObj2 + REC_NEXT, 23);
         g::wr16(rec(23) + REC_KIND, 2);
         g::wr16(rec(23) + REC_FLAGS, 1);
         g::wr16(rec(23) + REC_NEXT, kLinkedIndex);
       },
       -1},
      {"another kind ends the search",
       []() {
         g::wr16(kObj2 + REC_NEXT, 23);
         g::wr16(rec(23) + REC_KIND, 4);
         g::wr16(rec(23) + REC_NEXT, kLinkedIndex);
       },
       -1},
      {"the part itself: the second search finds nothing",
       []() {
         g::wr16(kObj + MULTIPART_LINKED, kObjIndex);
         g::wr16(kObj + REC_NEXT, kPartIndex);
         g::wr16(kPart + REC_NEXT, 0xFFFF);
       },
       -1},
      {"the part itself: the second search finds id + 128",
       []() {
         g::wr16(kObj + MULTIPART_LINKED, kObjIndex);
         g::wr16(kObj + REC_NEXT, kPartIndex);
         g::wr16(kPart + REC_NEXT, 23);
         g::wr16(rec(23) + REC_KIND, 2);
         g::wr16(rec(23) + PART_NO, 131);
         g::wr16(rec(23) + REC_NEXT, 0xFFFF);
       },
       23},
      {"no id + 128 beyond the halfword range",
       []() {
         g::wr16(kPart + PART_NO, 32700);
         g::wr16(kLinked + PART_NO, s16(32700 + 128 - 65536));
       },
       -1},
  };
  for (u32 twin : kTwins) {
    for (const chain_case& k : cases) {
      SetUp();
      fill(rec(23), 696, 0);
      poke16(kObj + OBJ_FRAME_STATE, 1);
      poke16(kPart + MULTIPART_LINK, 22);
      k.lay();
      run_part(twin);
      EXPECT_EQ(s16(peek16(kPart + MULTIPART_LINK)), k.want) << k.what;
      ASSERT_EQ(count(kTrackOpen), 1) << k.what;
      const auto open = calls_of(kTrackOpen)[0];
      EXPECT_EQ(open.a[0], kBank);
      EXPECT_EQ(open.a[1], u32(s32(s16(peek16(kPart + PART_NO)))));
      EXPECT_EQ(open.a[2], kPart + PART_TRACK_STATE);
      EXPECT_EQ(open.a[3], kStackTop - 200 + 16);
      EXPECT_EQ(count(kTrackEval), k.want >= 0 ? 1 : 0) << k.what;
      TearDown();
    }
  }
}

TEST_F(MultipartRoutineTest, TrackModeTwoSearchesOnlyWhileUnlinked) {
  for (u32 twin : kTwins) {
    SetUp();
    poke16(kObj + MULTIPART_LINKED, 0x7000);  // a search from here would read far outside the pool
    poke16(kPart + MULTIPART_LINK, kLinkedIndex);
    run_part(twin);
    EXPECT_EQ(s16(peek16(kPart + MULTIPART_LINK)), kLinkedIndex);
    EXPECT_EQ(peek16(kPart + REC_FLAGS), 0x0002);  // bit 1 of the saved 0xFFFB
    EXPECT_EQ(count(kTrackOpen), 0);
    EXPECT_EQ(count(kTrackEval), 1);
    TearDown();

    SetUp();
    run_part(twin);
    EXPECT_EQ(s16(peek16(kPart + MULTIPART_LINK)), kLinkedIndex);
    EXPECT_EQ(count(kTrackEval), 1);
    TearDown();
  }
}

TEST_F(MultipartRoutineTest, EvaluationMirrorAndPositionBlend) {
  struct blend_case {
    float weight;
    bool mirror;
    vec3 want;
  };
  const float nan = std::nanf("");
  const blend_case cases[] = {
      {1.0f, false, {100, -11, 7}},      // the threshold itself: no blend
      {nan, false, {100, -11, 7}},       // a NaN weight fails the test
      {1.0f, true, {-100, -11, 7}},      // mirrored x
      {0.25f, false, {325, -602, 903}},  // 25 + 300, -2.75 - 600, 1.75 + 901.5
      {0.0f, false, {400, -800, 1202}},  // the linked part's own
      {0.25f, true, {275, -602, 903}},   // -25 + 300: the linked part is not mirrored
  };
  for (int t = 0; t < 2; ++t) {
    for (const blend_case& k : cases) {
      SetUp();
      on_object();
      set_pos(kObj + OBJ_WORLD_POS, {0, 0, 0});
      poke16(kPart + MULTIPART_LINK, kLinkedIndex);
      pokef(kObj + MULTIPART_WEIGHT, k.weight);
      if (k.mirror) poke16(kObj + OBJ_PART_CONTROL, 0x0002);
      track_pos = {100, -11, 7};
      track_ang = {-32768, -32768, 1000};
      run_part(kTwins[t]);
      const auto eval = calls_of(kTrackEval);
      ASSERT_EQ(eval.size(), 1u);
      EXPECT_EQ(eval[0].a[0], 33u);
      EXPECT_EQ(eval[0].a[1], kPart + PART_TRACK_STATE);
      EXPECT_EQ(eval[0].a[2], kPart + PART_OFFSET);
      EXPECT_EQ(eval[0].a[3], kPart + PART_ANGLES);
      EXPECT_EQ(get_pos(kPart + PART_OFFSET), k.want) << k.weight;
      // The world position follows the blended local one (identity, K 2^-14).
      EXPECT_EQ(get_pos(kPart + PART_POS), k.want);
      const std::array<s16, 3> ang =
          k.mirror ? std::array<s16, 3>{-32768, -32768, -1000} : std::array<s16, 3>{-32768, -32768, 1000};
      EXPECT_EQ(angles(kPart), ang);
      TearDown();
    }
  }
}

TEST_F(MultipartRoutineTest, MirrorBitChoosesTheEntry) {
  poke16(kObj + OBJ_FRAME_STATE, 1);
  poke16(kObj + OBJ_PART_CONTROL, 0x0002);
  run_part(kPartStep);
  ASSERT_EQ(count(kTrackOpen), 1);
  EXPECT_EQ(calls_of(kTrackOpen)[0].a[1], 4u);
}

TEST_F(MultipartRoutineTest, HoldOscillationOfTheTwin) {
  struct hold_case {
    s16 pause, seen_frame;
    u16 phase, step;
    s16 want_seen;
    u16 want_phase, want_step;
    s32 want_y;
    bool random;
  };
  const hold_case cases[] = {
      {1, 20, 0x1000, 900, 20, 0x1000, 900, -11, false},                    // paused: nothing
      {0, 33, 0xFFF0, 0x20, 33, 0x0010, 0x20, -11 + (0x7F00 >> 8), false},  // wraps to 0x10
      {0, 33, 0x0000, 0x30, 33, 0x0030, 0x30, -11 - 2, false},              // entry 0x30 = -0x1FF: -2
      {0, 20, 0x1000, 900, 33, 0x0000, 896 + (0xEB & 63), -11, true},       // the frame moved
  };
  for (const hold_case& k : cases) {
    SetUp();
    stub_ret(kRandomByte, 0xEB);
    poke16(kSineTable + 2 * 0x10, 0x7F00);
    poke16(kSineTable + 2 * 0x30, u16(-0x1FF));
    poke16(kPause, u16(k.pause));
    on_object();
    set_pos(kObj + OBJ_WORLD_POS, {0, 0, 0});
    poke16(kPart + MULTIPART_LINK, kLinkedIndex);
    poke16(kPart + OSC_FRAME, u16(k.seen_frame));
    poke16(kPart + OSC_PHASE, k.phase);
    poke16(kPart + OSC_STEP, k.step);
    track_pos = {100, -11, 7};
    run_part(kPartStepHold);
    EXPECT_EQ(s16(peek16(kPart + OSC_FRAME)), k.want_seen);
    EXPECT_EQ(peek16(kPart + OSC_PHASE), k.want_phase);
    EXPECT_EQ(peek16(kPart + OSC_STEP), k.want_step);
    EXPECT_EQ(s32(peek32(kPart + PART_OFFSET + 4)), k.want_y);
    EXPECT_EQ(count(kRandomByte), k.random ? 1 : 0);
    TearDown();
  }
  // The plain routine has none.
  SetUp();
  poke16(kPart + MULTIPART_LINK, kLinkedIndex);
  poke16(kPart + OSC_FRAME, 20);
  run_part(kPartStep);
  EXPECT_EQ(peek16(kPart + OSC_FRAME), 20);
  EXPECT_EQ(count(kRandomByte), 0);
}

TEST_F(MultipartRoutineTest, WorldPositionTruncatesWithEachTwinsScale) {
  struct pos_case {
    u32 twin;
    bool on_obj;
    vec3 local, want;
  };
  // The plain routine's scale is set to 2^-15 (halving); the twin keeps 2^-14.
  const pos_case cases[] = {
      {kPartStep, true, {-5, 5, 7}, {-2, 2, 3}},  // -2.5 -> -2, 2.5 -> 2, 3.5 -> 3
      {kPartStepHold, true, {-5, 5, 7}, {-5, 5, 7}},
      {kPartStepHold, false, {10, 20, 30}, {-50 - 20, 60 + 10, 70 + 30}},  // the parent's quarter turn
  };
  for (const pos_case& k : cases) {
    SetUp();
    pokef(kPlainConsts + 8, 1.0f / 32768);
    if (k.on_obj) on_object();
    set_pos(kObj + OBJ_WORLD_POS, {0, 0, 0});
    poke16(kPart + MULTIPART_LINK, kLinkedIndex);
    pokef(kObj + MULTIPART_WEIGHT, 2.0f);  // no blend at all
    track_pos = k.local;
    run_part(k.twin);
    EXPECT_EQ(get_pos(kPart + PART_POS), k.want);
    TearDown();
  }
}

TEST_F(MultipartRoutineTest, DirectPathTurnsTheOwnRotationIntoTheParent) {
  // Weight not below the threshold: no rotation call, no product call.
  poke16(kPart + MULTIPART_LINK, kLinkedIndex);
  track_ang = {0, 0x4000, 0};  // a quarter turn about y
  run_part(kPartStep);
  EXPECT_EQ(count(kRotYXZ), 0);
  EXPECT_EQ(count(kMatrixProduct), 0);
  // R = rows (0, 0, -1), (0, 1, 0), (1, 0, 0) times the parent's quarter turn.
  EXPECT_EQ(get_mat(kPart + PART_MATRIX), (mat9{0, 0, -0x4000, -0x4000, 0, 0, 0, 0x4000, 0}));
}

TEST_F(MultipartRoutineTest, BlendedOrientation) {
  const mat9 neg = {-0x4000, 0, 0, 0, -0x4000, 0, 0, 0, -0x4000};
  const mat9 parallel = {0, 0x4000, 0, 0, 0x4000, 0, 1, 2, 3};
  const mat9 opposite = {0, -0x4000, 0, 0x4000, 0, 0, 5, 6, 7};
  struct blend_case {
    const char* what;
    float weight, clamp;
    mat9 a, b, want_local;
  };
  const blend_case cases[] = {
      {"equal rotations", 0.5f, 1.0f, kIdentity, kIdentity, kIdentity},
      {"row 1 cancels: B copied", 0.5f, 1.0f, opposite, kQuarter, kQuarter},
      {"parallel rows: B copied", 0.5f, 1.0f, parallel, parallel, parallel},
      {"negative weight: B alone", -1.0f, 1.0f, {1000, 2000, 3000, 4000, 5000, 6000, 7, 8, 9}, kQuarter, kQuarter},
      {"weight clamped to U", 0.75f, 0.25f, kIdentity, neg, {-0x4000, 0, 0, 0, -0x4000, 0, 0, 0, 0x4000}},
      {"weight under U", 0.75f, 1.0f, kIdentity, neg, kIdentity},
  };
  for (int t = 0; t < 2; ++t) {
    for (const blend_case& k : cases) {
      SetUp();
      pokef((t ? kHeldConsts : kPlainConsts) + 16, k.clamp);
      poke16(kPart + MULTIPART_LINK, kLinkedIndex);
      pokef(kObj + MULTIPART_WEIGHT, k.weight);
      pokef(kPlainConsts + 4, -10.0f);  // no position blend
      pokef(kHeldConsts + 4, -10.0f);
      track_ang = {11, 22, 33};
      poke16(kLinked + PART_ANGLES, 44);
      poke16(kLinked + PART_ANGLES + 2, 55);
      poke16(kLinked + PART_ANGLES + 4, u16(-66));
      rotations = {k.a, k.b};
      run_part(kTwins[t]);
      const auto rot = calls_of(kRotYXZ);
      ASSERT_EQ(rot.size(), 2u) << k.what;
      EXPECT_EQ(rot[0].a[0], 11u);
      EXPECT_EQ(rot[0].a[3], kStackTop - 200 + 24);
      EXPECT_EQ(rot[1].a[2], u32(-66));
      EXPECT_EQ(rot[1].a[3], kStackTop - 200 + 48);
      ASSERT_EQ(locals.size(), 1u) << k.what;
      EXPECT_EQ(locals[0], k.want_local) << k.what;
      const auto prod = calls_of(kMatrixProduct)[0];
      EXPECT_EQ(prod.a[0], kParent + PART_MATRIX);
      EXPECT_EQ(prod.a[1], kStackTop - 200 + 72);
      EXPECT_EQ(prod.a[2], kPart + PART_MATRIX);
      TearDown();
    }
  }
}

// The blend through each twin's own block (the orientation threshold, the
// clamp, the weight's complement base and the two row scales none 1 or
// 16384, the other twin's block set to decoys) with rotations that have no
// 0, no 1 and no symmetric pair and differ in every element; the weight
// inside the clamp and above it. The local matrix follows the mix of the
// first two rows, row 1 scaled, row 2 along their cross product scaled, and
// row 0 the integer cross product of the two, in their described order.
TEST_F(MultipartRoutineTest, BlendedOrientationThroughItsOwnBlock) {
  const float limit = 2.5f, clamp = 0.8125f, wbase = 1.125f, row1 = 15013.0f, row2 = 14009.0f;
  const fixture::q14_matrix& a = fixture::kFrameA;  // the part's own rotation
  const fixture::q14_matrix& b = fixture::kFrameB;  // the linked part's
  for (int t = 0; t < 2; ++t) {
    for (float weight : {0.375f, 0.9f}) {
      SetUp();
      const u32 own = t ? kHeldConsts : kPlainConsts, other = t ? kPlainConsts : kHeldConsts;
      for (u32 k = 3; k < 8; ++k) pokef(other + 4 * k, 7.0f + float(k));  // decoys
      pokef(own + 12, limit);
      pokef(own + 16, clamp);
      pokef(own + 20, wbase);
      pokef(own + 24, row1);
      pokef(own + 28, row2);
      pokef(kPlainConsts + 4, -10.0f);  // no position blend
      pokef(kHeldConsts + 4, -10.0f);
      poke16(kPart + MULTIPART_LINK, kLinkedIndex);
      pokef(kObj + MULTIPART_WEIGHT, weight);
      rotations = {a, b};
      run_part(kTwins[t]);
      ASSERT_EQ(locals.size(), 1u) << t << " " << weight;
      const float u = weight > clamp ? clamp : weight, w = wbase - u;
      float m[6];
      for (size_t k = 0; k < 6; ++k) m[k] = (w * float(b[k])) + (u * float(a[k]));
      const float k1 = row1 / std::sqrt(((m[3] * m[3]) + (m[4] * m[4])) + (m[5] * m[5]));
      const float cx = (m[1] * m[5]) - (m[4] * m[2]), cy = (m[2] * m[3]) - (m[5] * m[0]),
                  cz = (m[0] * m[4]) - (m[3] * m[1]);
      const float k2 = row2 / std::sqrt(((cx * cx) + (cy * cy)) + (cz * cz));
      const s32 r1[3] = {s16(s32(m[3] * k1)), s16(s32(m[4] * k1)), s16(s32(m[5] * k1))};
      const s32 r2[3] = {s16(s32(cx * k2)), s16(s32(cy * k2)), s16(s32(cz * k2))};
      const mat9 want = {s16((r1[1] * r2[2] - r1[2] * r2[1]) >> 14),
                         s16((r1[2] * r2[0] - r1[0] * r2[2]) >> 14),
                         s16((r1[0] * r2[1] - r1[1] * r2[0]) >> 14),
                         s16(r1[0]),
                         s16(r1[1]),
                         s16(r1[2]),
                         s16(r2[0]),
                         s16(r2[1]),
                         s16(r2[2])};
      EXPECT_EQ(locals[0], want) << t << " " << weight;
      TearDown();
    }
  }
}

TEST_F(MultipartRoutineTest, ModelChoiceAndBuilder) {
  struct draw_case {
    s16 selector, model, alt;
    u16 flags;
    u32 routine;
    u32 want_model;
  };
  const draw_case cases[] = {
      {-1, 200, 300, 0, 0, 0},
      {1, 127, 300, 0, 0, 0},
      {1, 200, 100, 0, kModelPacket, 200},
      {0, 200, 300, 0, kModelPacket, 200},
      {2, 200, 128, 0, kModelPacket, 128},
      {0, 200, 300, 0x0200, kModelPacketAlt, 200},
      {0, 200, 300, 0x0020, kModelPacket, 200},
      {0, -200, 300, 0, 0, 0},
  };
  for (int t = 0; t < 2; ++t) {
    for (const draw_case& k : cases) {
      SetUp();
      poke16(kPart + MULTIPART_LINK, kLinkedIndex);
      poke16(kObj + OBJ_DRAW_SELECT, u16(k.selector));
      poke16(kPart + PART_MODEL, u16(k.model));
      poke16(kPart + PART_MODEL_ALT, u16(k.alt));
      poke16(kObj + OBJ_DRAW_FLAGS, k.flags);
      run_part(kTwins[t]);
      if (!k.routine) {
        EXPECT_TRUE(packets.empty());
      } else {
        ASSERT_EQ(packets.size(), 1u);
        EXPECT_EQ(packets[0].routine, k.routine);
        EXPECT_EQ(packets[0].model, k.want_model);
        EXPECT_EQ(packets[0].pos_addr, kPart + PART_POS);
        EXPECT_EQ(packets[0].mat_addr, kPart + PART_MATRIX);
        EXPECT_EQ(packets[0].ra, (k.routine == kModelPacket ? 0x80061FD4u : 0x80061FC4u) + kShift[t]);
      }
      TearDown();
    }
  }
}

// The link on both sides of the pool's end, in track mode 2: the pool's last
// record is a link (no search, its track evaluated); an index past the pool,
// or below 0 other than -1, links nothing: the search runs and finds the
// linked record.
TEST_F(MultipartRoutineTest, LinkIndexAtThePoolsEnd) {
  for (u32 twin : kTwins) {
    for (const auto& edge : pool_bounds::kIndexEdges) {
      SetUp();
      pool_bounds::copy_record(kLinkedIndex, 399);
      pool_bounds::copy_record(kLinkedIndex, 400);
      poke16(kPart + MULTIPART_LINK, u16(edge.index));
      run_part(twin);
      EXPECT_EQ(s16(peek16(kPart + MULTIPART_LINK)), edge.in_pool ? s16(399) : s16(kLinkedIndex)) << edge.index;
      EXPECT_EQ(count(kTrackEval), 1) << edge.index;
      TearDown();
    }
  }
}

// The part-id search's indices on both sides of the pool's end, from an
// object head (its next index) and from a part (its owner): the pool's last
// record is found, or opens the chain; a next index past the pool, or below
// 0 other than -1, is taken as the end marker (the search reads on as it
// does after -1), and an owner index there opens no chain (-2), though the
// record past the pool would give a find of its own.
TEST_F(MultipartRoutineTest, PartSearchIndicesAtThePoolsEnd) {
  auto lay = [this](s32 i, s16 kind, u16 flags, s16 next, s16 number) {
    poke16(object_pool::record(i) + object_pool::REC_KIND, u16(kind));
    poke16(object_pool::record(i) + object_pool::REC_FLAGS, flags);
    poke16(object_pool::record(i) + object_pool::REC_NEXT, u16(next));
    poke16(object_pool::record(i) + object_pool::PART_NO, u16(number));
  };
  SetUp();
  lay(210, object_pool::KIND_OBJECT, object_pool::RECF_FINDABLE, -1, 0);
  const s32 after_end = multipart_placement::find_part(0x8005F000u, 210, 6);
  TearDown();
  for (const auto& e : pool_bounds::kIndexEdges) {
    SCOPED_TRACE(e.index);
    SetUp();
    lay(210, object_pool::KIND_OBJECT, object_pool::RECF_FINDABLE, e.index, 0);
    lay(399, object_pool::KIND_PART, 0, -1, 6);
    pool_bounds::copy_record(399, 400);
    EXPECT_EQ(multipart_placement::find_part(0x8005F000u, 210, 6), e.in_pool ? 399 : after_end);
    TearDown();
    SetUp();
    lay(220, object_pool::KIND_PART, 0, -1, 3);
    poke16(object_pool::record(220) + object_pool::PART_OWNER, u16(e.index));
    lay(399, object_pool::KIND_OBJECT, object_pool::RECF_FINDABLE, 221, 0);
    lay(221, object_pool::KIND_PART, 0, -1, 6);
    pool_bounds::copy_record(399, 400);
    EXPECT_EQ(multipart_placement::find_part(0x8005F000u, 220, 6), e.in_pool ? 221 : -2);
    TearDown();
  }
}

class SpawnTest : public MultipartRoutineTest {
 protected:
  std::vector<u32> angles_given;
  static constexpr s32 kNew = 30;
  void SetUp() override {
    MultipartRoutineTest::SetUp();
    angles_given.clear();
    fill(rec(kNew), 696, 0x5A);
    fill(rec(31), 696, 0);
    fill(rec(32), 696, 0);
    stub_ret(kAlloc, kNew);
    stub(kCos, [this](u32) {
      angles_given.push_back(g::f(12).bits);
      g::f(0, fs::of_bits(f32_bits(1.0f)));
    });
    stub(kFloatSine, [this](u32) {
      angles_given.push_back(g::f(12).bits);
      g::f(0, fs::of_bits(f32_bits(0.5f)));
    });
    // World (0x345678, -1, 0x3FF) from the parent at (-1, 0, 0) unturned.
    set_mat(kParent + PART_MATRIX, kIdentity);
    set_pos(kParent + PART_POS, {-1, 0, 0});
    poke16(kPart + MULTIPART_LINK, kLinkedIndex);
    track_pos = {0x345679, -1, 0x3FF};
    poke32(kPart + PART_SPAWN_MODEL, 0xABCD0123u);
    poke16(kObj + OBJ_WORLD_ANGLE_Y, u16(-100));
    pokef(kPlainConsts + 32, 2.0f);
    pokef(kPlainConsts + 36, 4.0f);
    poke32(kObj + OBJ_ALT_HEIGHT, 4444);
  }
  u32 spawned() const { return rec(kNew); }
  // The new record with the last object's leftovers in every field but its
  // links; the image to check it against after the run.
  static fixture::record_image stale_spawn() {
    fixture::stale_record(kNew);
    return fixture::record_image(kNew);
  }
  // Every field the spawn stores, zeros included, over the leftovers: the
  // free piece at the part's world (0x345678, -1, 0x3FF) with its floor,
  // then, when `anchor` is a record, the anchor, the attached routine and
  // the offset from the anchor's point; the rest keeps its leftover.
  static void expect_spawned(fixture::record_image want, s32 floor, s32 anchor, const vec3& offset) {
    // The third angle 0x197F from the parent's x = -1. Speed 159 (y = -1):
    // trunc(-1 * 159), (0x3FF & 0x1FF) + 256, trunc(0.5 * 159 = 79.5).
    // Spins: 512 + the low byte 0x78 of x, 256 - (x & 31), 0.
    piece_image::free_piece(want, {kFreePiece,
                                   kNew,
                                   0x0123,
                                   floor,
                                   {0x345678, -1, 0x3FF},
                                   {0xC000, 0, 0x197F},
                                   {-159, 0x3FF - 0x200 + 256, 79},
                                   {0x78 + 512, 256 - 24, 0}});
    if (anchor >= 0) piece_image::anchored(want, anchor, kAttachedPiece, offset);
    want.check();
  }
};

TEST_F(SpawnTest, SpawnedRecordFields) {
  for (u32 twin : kTwins) {
    for (bool alt : {false, true}) {
      SCOPED_TRACE(testing::Message() << std::hex << twin << " alt " << alt);
      SetUp();
      // The twin's own angle constants: (-100 * 3) / 5 against the plain
      // routine's (-100 * 2) / 4.
      pokef(kHeldConsts + 32, 3.0f);
      pokef(kHeldConsts + 36, 5.0f);
      poke16(kPart + PART_REQUESTS, 0xF003);
      if (alt) poke16(kObj + OBJ_DRAW_FLAGS, DRAWF_ALT_HEIGHT);
      const fixture::record_image want = stale_spawn();
      run_part(twin);
      EXPECT_EQ(peek16(kPart + PART_REQUESTS), 0xF000);
      // The floor from the object's height word, or its other height.
      expect_spawned(want, alt ? 4444 : 2000, -1, {});
      const float angle = twin == kPartStep ? -50.0f : -60.0f;  // given to both routines
      EXPECT_EQ(angles_given, (std::vector<u32>{f32_bits(angle), f32_bits(angle)}));
      TearDown();
    }
  }
}

TEST_F(SpawnTest, RequestsAreOneShot) {
  // Routine 0 skipped, spawn served.
  poke16(kPart + PART_REQUESTS, 0x0003);
  run_part(kPartStep);
  EXPECT_EQ(peek16(kPart + PART_REQUESTS), 0);
  EXPECT_EQ(count(kAlloc), 1);
  TearDown();

  // The part routine asks for a spawn: served in the same call.
  SetUp();
  constexpr u32 kRoutine = 0x80123450u;
  stub(kRoutine, [](u32) { g::wr16(g::r(g::A0) + PART_REQUESTS, u16(g::rd16(g::r(g::A0) + PART_REQUESTS) | 3)); });
  poke32(kPart + PART_ROUTINE, kRoutine);
  poke16(kPart + PART_REQUESTS, 0x0001);
  pokef(kHeldConsts + 32, 2.0f);
  pokef(kHeldConsts + 36, 4.0f);
  run_part(kPartStepHold);
  EXPECT_EQ(called_addrs().back(), kFloatSine);
  EXPECT_EQ(calls_of(kRoutine).at(0).a[0], kPart);
  EXPECT_EQ(count(kAlloc), 1);
  EXPECT_EQ(peek16(kPart + PART_REQUESTS), 0x0001);  // set again by the routine: next call
  TearDown();

  // A full pool loses the request.
  SetUp();
  stub_ret(kAlloc, u32(-1));
  poke16(kPart + PART_REQUESTS, 0x0002);
  run_part(kPartStep);
  EXPECT_EQ(peek16(kPart + PART_REQUESTS), 0);
  EXPECT_EQ(count(kCos), 0);
  EXPECT_EQ(peek32(spawned()), 0x5A5A5A5Au);
}

// The allocator's answer on both sides of the pool's end: the pool's last
// record becomes the piece; an answer past the pool, or below 0 other than
// -1, is a full pool: the request is lost and nothing is written.
TEST_F(SpawnTest, AllocatedIndexAtThePoolsEnd) {
  for (const auto& edge : pool_bounds::kIndexEdges) {
    SetUp();
    pool_bounds::fill_past_pool();
    fill(rec(399), 96, 0x5A);
    stub_ret(kAlloc, u32(s32(edge.index)));
    poke16(kPart + PART_REQUESTS, 0x0002);
    run_part(kPartStep);
    EXPECT_EQ(peek16(kPart + PART_REQUESTS), 0) << edge.index;
    EXPECT_EQ(peek16(rec(399) + REC_KIND), edge.in_pool ? 4u : 0x5A5Au) << edge.index;
    EXPECT_EQ(peek32(rec(400)), 0x01010101u) << edge.index;
    EXPECT_EQ(count(kCos), edge.in_pool ? 1 : 0) << edge.index;
    TearDown();
  }
}

TEST_F(SpawnTest, AnchorChoice) {
  struct anchor_case {
    const char* what;
    s16 a, b;
    u32 status_a, handler_a;
    s16 kind_a, kind_b;
    s16 want;
  };
  const anchor_case cases[] = {
      {"no anchor", -1, 32, 0, 0, 1, 2, -1},
      {"A alone", 31, -1, 0, 0x80111110u, 1, 2, 31},
      {"B equals A", 31, 31, 0, 0x80111110u, 1, 2, 31},
      {"A refused by its flag word", 31, -1, 0x08000000u, 0x80111110u, 1, 2, -1},
      {"A with the default handler", 31, -1, 0, kDefaultHandler, 1, 2, -1},
      {"A of the wrong kind", 31, -1, 0, 0x80111110u, 2, 2, -1},
      {"B", 31, 32, 0, kDefaultHandler, 7, 2, 32},
      {"B refused by A's flag word", 31, 32, 0x08000000u, 0, 1, 2, -1},
      {"B of the wrong kind", 31, 32, 0, 0, 1, 1, -1},
  };
  for (const anchor_case& k : cases) {
    SetUp();
    poke16(kPart + PART_REQUESTS, 0x0002);
    poke16(kObj + OBJ_PARENT_INDEX, u16(k.a));
    poke16(kObj + OBJ_PARENT_PART, u16(k.b));
    poke32(rec(31) + OBJ_STATE_FLAGS, k.status_a);
    poke32(rec(31) + REC_HANDLER, k.handler_a);
    poke16(rec(31) + REC_KIND, u16(k.kind_a));
    poke16(rec(32) + REC_KIND, u16(k.kind_b));
    set_pos(rec(31) + OBJ_WORLD_POS, {8, 9, 10});
    set_pos(rec(32) + PART_POS, {-100, 200, 0x7FFFFFFF});
    const fixture::record_image before = stale_spawn();
    run_part(kPartStep);
    SCOPED_TRACE(k.what);
    EXPECT_EQ(s16(peek16(spawned() + PIECE_ANCHOR)), k.want);
    // Free or attached, the whole record: the offset only when attached.
    const vec3 offset = k.want == 31 ? vec3{0x345678 - 8, -1 - 9, 0x3FF - 10}
                                     : vec3{0x345678 + 100, -1 - 200, s32(0x3FFu - 0x7FFFFFFFu)};
    expect_spawned(before, 2000, k.want, offset);
    TearDown();
  }
}

// The object's anchor indices on both sides of the pool's end: the pool's
// last record takes the piece, as the object record or as the part record;
// an index past the pool, or below 0 other than -1, is none: no object leaves
// the piece free, no part leaves it on the object. The records past the pool
// would take it too.
TEST_F(SpawnTest, AnchorIndicesAtThePoolsEnd) {
  for (const auto& edge : pool_bounds::kIndexEdges) {
    for (bool as_part : {false, true}) {
      SetUp();
      poke32(rec(31) + REC_HANDLER, 0x80111110u);
      poke16(rec(31) + REC_KIND, 1);
      poke16(rec(32) + REC_KIND, 2);
      const s32 taker = as_part ? 32 : 31;
      pool_bounds::copy_record(taker, 399);
      pool_bounds::copy_record(taker, 400);
      poke16(kPart + PART_REQUESTS, 0x0002);
      poke16(kObj + OBJ_PARENT_INDEX, as_part ? 31 : u16(edge.index));
      poke16(kObj + OBJ_PARENT_PART, as_part ? u16(edge.index) : 0xFFFFu);
      run_part(kPartStep);
      const s16 want = edge.in_pool ? 399 : as_part ? 31 : -1;
      EXPECT_EQ(s16(peek16(spawned() + PIECE_ANCHOR)), want) << edge.index << " " << as_part;
      EXPECT_EQ(peek32(spawned() + REC_HANDLER), want < 0 ? kFreePiece : kAttachedPiece) << edge.index;
      TearDown();
    }
  }
}

}  // namespace
