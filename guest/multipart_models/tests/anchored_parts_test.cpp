// The plain part routine in both copies: flag merge, phases (reset, open,
// evaluate), mirror, placement in the parent's frame (position transform,
// matrix compose), model choice, builder choice and the anchor point.
#include "guest/multipart_models/tests/part_test.h"

using namespace mpt;

namespace {

// One of two copies of the same routine. The addresses ending in _site are those of call
// instructions; a callee sees the site plus 8 in ra, because MIPS returns past the delay slot.
struct copy {
  u32 routine, anchor, scale, open_site, eval_site, alt_site, draw_site;
};
// The second routine and its call sites lie 0x640 above the first's, while each copy has its own
// anchor and scale words, so these cannot be derived from that distance.
constexpr copy kCopies[2] = {
    {0x8004C4ACu, 0x802CEF20u, 0x802C02CCu, 0x8004C5E4u, 0x8004C5F8u, 0x8004CA88u, 0x8004CA98u},
    {0x8004CAECu, 0x802CEEC0u, 0x802C02D0u, 0x8004CC24u, 0x8004CC38u, 0x8004D0C8u, 0x8004D0D8u},
};
constexpr u32 kSp = 0x803F0000u - 80;  // the fixture's stack top less the frame

class AnchoredPartsTest : public PartTest {
 protected:
  // Both anchors start as three words of 0xAAAAAAAA, so a test can tell an anchor that was never
  // written from one written with zeros.
  void SetUp() override {
    PartTest::SetUp();
    for (const copy& c : kCopies) fill(c.anchor, 12, 0xAA);
  }
  vec3 anchor(const copy& c) { return get_pos(c.anchor); }
};

// Own flags are cut to 0x4007, then the root's and the parent's are merged in, the parent's
// without 0x4000: 0x0003, 0x0100 and 0x4010 give 0x0113.
TEST_F(AnchoredPartsTest, FlagMergeKeepsOwnBitsAndStopsOnRelease) {
  struct flags_case {
    u16 own, root, parent, merged;
  };
  const flags_case cases[] = {
      {0xFFFF, 0x0000, 0x0000, 0x4007},  // the part's own release bit is dropped
      {0x0003, 0x0100, 0x4010, 0x0113},  // the parent's 0x4000 is not taken
      {0x4001, 0x8000, 0x0000, 0xC001},
      {0x0000, 0x0008, 0x8000, 0x8008},
  };
  for (const copy& c : kCopies) {
    for (const flags_case& k : cases) {
      // Each case needs a fresh fixture. The framework also runs SetUp before the body and
      // TearDown after it, so both must bear being run twice in a row.
      SetUp();
      poke16(kPart + REC_FLAGS, k.own);
      poke16(kRoot + REC_FLAGS, k.root);
      poke16(kParent + REC_FLAGS, k.parent);
      set_pos(kPart + PART_POS, {11, 22, 33});
      run_part(c.routine);
      EXPECT_EQ(peek16(kPart + REC_FLAGS), k.merged) << std::hex << k.own << " " << k.root << " " << k.parent;
      // A merged 0x8000, from the root or the parent, ends the routine before any call, and the
      // old position must survive.
      if (k.merged & 0x8000) {
        EXPECT_TRUE(calls().empty());
        EXPECT_EQ(part_pos(), (vec3{11, 22, 33}));
      } else {
        EXPECT_EQ(count(kTrackEval), 1);
      }
      TearDown();
    }
  }
}

// Phase 1 opens the track and then evaluates it; the other nonzero phases, negative ones included,
// only evaluate.
TEST_F(AnchoredPartsTest, PhaseDecidesResetOpenAndEvaluation) {
  struct phase_case {
    s16 phase;
    bool mirrored;
    int opens, evals;
  };
  const phase_case cases[] = {{1, false, 1, 1}, {1, true, 1, 1}, {2, false, 0, 1}, {-1, false, 0, 1}, {7, true, 0, 1}};
  for (const copy& c : kCopies) {
    for (const phase_case& k : cases) {
      SetUp();
      poke16(kRoot + OBJ_FRAME_STATE, u16(k.phase));
      poke16(kRoot + OBJ_TRACK_FRAME, u16(-5));
      if (k.mirrored) poke16(kRoot + OBJ_PART_CONTROL, PARTC_MIRRORED);
      run_part(c.routine);
      // This has to be an ASSERT: the lines below take element 0 of the call lists, which would be
      // empty if the call were missing.
      ASSERT_EQ(count(kTrackOpen), k.opens) << k.phase;
      ASSERT_EQ(count(kTrackEval), k.evals);
      if (k.opens) {
        const auto o = calls_of(kTrackOpen)[0];
        EXPECT_EQ(o.a[0], kBank);
        EXPECT_EQ(o.a[1], k.mirrored ? 4u : 3u);
        EXPECT_EQ(o.a[2], kPart + PART_TRACK_STATE);
        EXPECT_EQ(o.a[3], kSp + 16);
        EXPECT_EQ(called_addrs()[0], kTrackOpen);
      }
      const auto e = calls_of(kTrackEval)[0];
      // The frame halfword -5 must arrive sign-extended; a zero-extending load would pass
      // 0x0000FFFB.
      EXPECT_EQ(e.a[0], 0xFFFFFFFBu);
      EXPECT_EQ(e.a[1], kPart + PART_TRACK_STATE);
      EXPECT_EQ(e.a[2], kPart + PART_OFFSET);
      EXPECT_EQ(e.a[3], kPart + PART_ANGLES);
      TearDown();
    }
  }
}

// Phase 0 clears the offset and the position but leaves the angles and the anchor as they were,
// and makes no calls.
TEST_F(AnchoredPartsTest, PhaseZeroPutsThePartToRest) {
  for (const copy& c : kCopies) {
    SetUp();
    poke16(kRoot + OBJ_FRAME_STATE, 0);
    set_pos(kPart + PART_OFFSET, {1, 2, 3});
    set_pos(kPart + PART_POS, {4, 5, 6});
    fill(kPart + PART_ANGLES, 6, 0x77);
    run_part(c.routine);
    EXPECT_TRUE(calls().empty());
    EXPECT_EQ(part_off(), (vec3{0, 0, 0}));
    EXPECT_EQ(part_pos(), (vec3{0, 0, 0}));
    for (u32 k = 0; k < 9; ++k) EXPECT_EQ(peek16(kPart + PART_MATRIX + 2 * k), 0x1110 + 0x101 * k);
    EXPECT_EQ(peek16(kPart + PART_ANGLES), 0x7777);
    EXPECT_EQ(anchor(c)[0], s32(0xAAAAAAAA));
    TearDown();
  }
}

// The quarter turn takes offset (100, 20, -3) to (-20, 100, -3), and adding (-50, 60, 70) gives
// (-70, 160, 67). Mirroring negates x before the turn, so y becomes 60 - 100 = -40.
TEST_F(AnchoredPartsTest, PlacesThePartInItsParentsFrame) {
  struct place_case {
    bool root_parent, mirrored;
    vec3 off;
    vec3 pos;
    mat9 mat;
  };
  const place_case cases[] = {
      // Parent part: turned a quarter about z, at (-50, 60, 70).
      {false, false, {100, 20, -3}, {-70, 160, 67}, kTurnZ},
      {false, true, {100, 20, -3}, {-70, -40, 67}, kTurnZ},
      // Root: identity at (1000, 2000, 3000); its +128 and +188 are not used.
      {true, false, {100, 20, -3}, {1100, 2020, 2997}, kIdentity},
  };
  for (const copy& c : kCopies) {
    for (const place_case& k : cases) {
      SetUp();
      // Decoy values go into the fields a parent part would use, so reading the root as if it were
      // a part gives a wrong pose. Eight elements are the limit, since 188 + 2 * 8 = 204 is
      // already the root's x.
      if (k.root_parent) {
        on_root();
        set_pos(kRoot + PART_POS, {9, 9, 9});
        for (u32 k = 0; k < 8; ++k) poke16(kRoot + PART_MATRIX + 2 * k, 0x2222);  // +204 is obj_pos_x
      }
      if (k.mirrored) poke16(kRoot + OBJ_PART_CONTROL, PARTC_MIRRORED);
      track_off = k.off;
      run_part(c.routine);
      EXPECT_EQ(part_pos(), k.pos) << k.root_parent << k.mirrored;
      EXPECT_EQ(part_mat(), k.mat);
      TearDown();
    }
  }
}

TEST_F(AnchoredPartsTest, MirrorNegatesOffsetXAndAnglesYZ) {
  // The extra 0x8000 checks that the mirror bit is tested alone and not by comparing the whole
  // halfword.
  poke16(kRoot + OBJ_PART_CONTROL, PARTC_MIRRORED | 0x8000);
  track_off = {100, -20, 30};
  // Negating -32768 wraps back to -32768 in 16 bits, so the y angle is expected unchanged.
  track_ang = {0x1234, -32768, 0x4000};
  run_part(kCopies[0].routine);
  EXPECT_EQ(part_off(), (vec3{-100, -20, 30}));
  EXPECT_EQ(part_ang(), (std::array<s16, 3>{0x1234, -32768, -0x4000}));
}

TEST_F(AnchoredPartsTest, ScaleIsReadAtEachCopysAddress) {
  for (const copy& c : kCopies) {
    SetUp();
    on_root();
    // The other scales are set to 1.0 first, so a read from the wrong address shows as a huge
    // position. The right one gives 0x4000 / 8192 = 2, which turns x into 1000 + 200.
    for (u32 s : scales) pokef(s, 1.0f);  // elements of 0x4000 would give 16384
    pokef(c.scale, 1.0f / 8192.0f);       // doubles the offset
    track_off = {100, 20, -3};
    run_part(c.routine);
    EXPECT_EQ(part_pos(), (vec3{1200, 2040, 2994}));
    TearDown();
  }
}

TEST_F(AnchoredPartsTest, ComposesTheLocalRotationInQ14) {
  // Arbitrary table values at the six indices expose swapped sines and
  // cosines; the expected matrix follows the exact shifts.
  const std::pair<u32, s16> table[] = {{0x1000, 6270},  {0x5000, 15137}, {0x2000, 11585},
                                       {0x6000, 11586}, {0x3000, 15138}, {0x7000, 6271}};
  // A cosine is the sine entry 0x4000 further on, so angle 0x1000 uses 0x1000 and 0x5000. The six
  // values all differ, by as little as 1, to make any mix-up visible.
  for (auto [i, v] : table) poke16(kSineTable + 2 * i, u16(v));
  set_mat(kParent + PART_MATRIX, {0x3000, 0x0400, -0x0900, -0x1000, 0x3800, 0x0100, 0x0800, -0x0200, 0x3C00});
  track_ang = {0x1000, 0x2000, 0x3000};
  run_part(kCopies[1].routine);
  EXPECT_EQ(part_mat(), (mat9{-4185, 11206, -9889, -11154, 3998, 7935, 5483, 8079, 8976}));
}

// The root's matrix is the identity, so the result is the local rotation alone and pins the signs
// of its two sine terms.
TEST_F(AnchoredPartsTest, QuarterTurnAboutXOnTheRoot) {
  on_root();
  track_ang = {0x4000, 0, 0};
  run_part(kCopies[0].routine);
  EXPECT_EQ(part_mat(), (mat9{0x4000, 0, 0, 0, 0, 0x4000, 0, -0x4000, 0}));
}

TEST_F(AnchoredPartsTest, PositionOutOfRangeBecomesMinimumWord) {
  on_root();
  track_off = {0x7FFFFFFF, 0, 0};
  expect_reports(0, 0, 1);  // the x word's conversion out of range
  testing::internal::CaptureStderr();
  run_part(kCopies[0].routine);
  testing::internal::GetCapturedStderr();
  // The expected x is exactly 0x80000000, without the root's 1000 added on top; y and z convert
  // normally.
  EXPECT_EQ(part_pos(), (vec3{s32(0x80000000), 2000, 3000}));
}

// A positive look takes the alternate model if it is above 127, else the main one. A main model of
// 127 or less, or a negative look, draws nothing even when the alternate is valid. Flag 0x0200
// picks the other builder and 0x0020 the other anchor height.
TEST_F(AnchoredPartsTest, ModelChoiceBuilderAndAnchor) {
  struct draw_case {
    s16 look, model, alt;
    u16 flags;
    u32 builder;  // 0: nothing drawn
    s32 drawn, anchor_y;
  };
  const draw_case cases[] = {
      {0, 200, 300, 0, kModelPacket, 200, 2000},
      {1, 200, 300, 0, kModelPacket, 300, 2000},
      {1, 200, 127, 0, kModelPacket, 200, 2000},
      {1, 128, -300, 0x0200, kModelPacketAlt, 128, 2000},
      {0, 200, 300, 0x0020, kModelPacket, 200, -777},
      {2, 200, 300, 0x0220, kModelPacketAlt, 300, -777},
      {-1, 200, 300, 0, 0, 0, 0},
      {0, 127, 300, 0, 0, 0, 0},
      {1, -5, 300, 0, 0, 0, 0},
  };
  for (const copy& c : kCopies) {
    for (const draw_case& k : cases) {
      SetUp();
      poke16(kRoot + OBJ_DRAW_SELECT, u16(k.look));
      poke16(kPart + PART_MODEL, u16(k.model));
      poke16(kPart + PART_MODEL_ALT, u16(k.alt));
      poke16(kRoot + OBJ_DRAW_FLAGS, k.flags);
      track_off = {100, 20, -3};
      run_part(c.routine);
      const vec3 pos{-70, 160, 67};
      // The part is placed even when nothing is drawn; only the packet and the anchor depend on
      // the model choice.
      EXPECT_EQ(part_pos(), pos);
      if (!k.builder) {
        EXPECT_TRUE(packets.empty()) << k.look << " " << k.model;
        EXPECT_EQ(anchor(c), (vec3{s32(0xAAAAAAAA), s32(0xAAAAAAAA), s32(0xAAAAAAAA)}));
      } else {
        ASSERT_EQ(packets.size(), 1u) << k.look << " " << k.model;
        const packet& p = packets[0];
        EXPECT_EQ(p.routine, k.builder);
        EXPECT_EQ(p.a[0], u32(k.drawn));
        EXPECT_EQ(p.a[1], kPart + PART_POS);
        EXPECT_EQ(p.a[2], kPart + PART_MATRIX);
        EXPECT_EQ(p.pos, pos);
        EXPECT_EQ(p.mat, kTurnZ);
        EXPECT_EQ(p.ra, (k.builder == kModelPacket ? c.draw_site : c.alt_site) + 8);
        // The anchor takes x and z from the part but y from the root's height, so the part's own y
        // of 160 must not appear.
        EXPECT_EQ(anchor(c), (vec3{-70, k.anchor_y, 67}));
      }
      // The other copy's anchor is left alone.
      EXPECT_EQ(anchor(kCopies[&c == &kCopies[0] ? 1 : 0])[0], s32(0xAAAAAAAA));
      TearDown();
    }
  }
}

// Each copy's pose with every term showing, through its own scale.
TEST_F(AnchoredPartsTest, FullPoseThroughEachCopysOwnScale) {
  // The two scale words are neighbours, four bytes apart, so each copy is checked against its own
  // address.
  for (const copy& c : kCopies) check_full_pose(c.routine, c.scale);
}

}  // namespace
