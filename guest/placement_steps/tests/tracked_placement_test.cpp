// The tracked placement: update and removal, the parent cases with detach,
// the world matrix kept as the own one, the heading and axis handed over,
// no hand-over for link-fed records or while paused; and the installer.
#include <gtest/gtest.h>

#include "guest/multipart_models/multipart_models.h"
#include "guest/placement_steps/placement_steps.h"
#include "guest/testing/pool_bounds.h"
#include "guest/testing/routine_test.h"
#include "guest/testing/world_angles.h"

using namespace placement_steps;

namespace {

// Records lie 696 bytes apart, and the parent indices written by the tests select from the same
// pool: index 3 is kObj and index 4 is kPart.
u32 pool(u32 i) { return 0x802F4DB0u + 696u * i; }
const u32 kRec = pool(2), kObj = pool(3), kPart = pool(4);

// Runs the real placement routine on one record with its callees stubbed, so each test controls
// the matrix and the arctangent answers and can read back what was passed on. The local pose, the
// old world pose and the two parents all hold different numbers, so a result shows which source it
// was taken from.
class TrackedPlacementTest : public GuestRoutineTest {
 protected:
  void SetUp() override {
    GuestRoutineTest::SetUp();
    // 0xFFFF reads as -1, which means no parent. The nonzero descriptor is needed too: with 0 the
    // routine would leave out the object update that the removal test counts.
    poke16(kRec + OBJ_PARENT_INDEX, 0xFFFF);
    poke16(kRec + OBJ_PARENT_PART, 0xFFFF);
    poke32(kRec + REC_DESCRIPTOR, 1);
    for (u32 j = 0; j < 3; ++j) {
      poke32(kRec + OBJ_LOCAL_POS + 4 * j, u32(100 * (j + 1)));
      // The old world position -7, -14, -21 differs from every placed result, so finding it
      // afterwards means the routine did not place the record.
      poke32(kRec + OBJ_WORLD_POS + 4 * j, u32(-7 * s32(j + 1)));
      poke16(kRec + OBJ_LOCAL_ANGLES + 2 * j, u16(0x100 * (j + 1)));
      poke16(kRec + OBJ_WORLD_ANGLES + 2 * j, u16(0x700 + j));
      poke32(kObj + OBJ_WORLD_POS + 4 * j, 1000 * (j + 1));
      poke32(kPart + multipart_models::PART_POS + 4 * j, u32(-1000 * s32(j + 1)));
    }
    // Marks 0x70 to 0x78 stand for the previous world matrix. A detach must copy them into the
    // local matrix, while a normal placement overwrites them.
    for (u32 e = 0; e < 9; ++e) poke16(kRec + OBJ_WORLD_MATRIX + 2 * e, u16(0x70 + e));
    // Parents' matrices: (0,1) = 1, (1,0) = 0.5, (2,0) = m20 = 3, (2,2) = m22 = 1.
    const s16 m[9] = {0, 0x4000, 0, 0x2000, 0, 0, 3, 0, 0x4000};
    // Both parents get the same matrix, so only the position and the scale tell them apart. Column
    // j feeds world coordinate j: y takes local x times 1, and x takes half of local y plus a
    // trace of local z.
    for (u32 e = 0; e < 9; ++e) {
      poke16(kObj + OBJ_WORLD_MATRIX + 2 * e, u16(m[e]));
      poke16(kPart + multipart_models::PART_MATRIX + 2 * e, u16(m[e]));
    }
    // The halfword at +10 is the kind. The routine follows a part only when it is 2, and any other
    // value detaches the record.
    poke16(kPart + 10, 2);
    pokef(kPlacedObjectScale, 1.0f / 16384.0f);
    pokef(kPlacedPartScale, 1.0f / 8192.0f);
    // Walks ten blocks of three floats, five for each way of the routine. The first five end at
    // 0x802C1FC4, where one word is stepped over to reach the second five at 0x802C1FC8. With 1, 1
    // and a split far above 77, the stubbed arctangent's 77 arrives as heading 77.
    for (u32 a = 0x802C1F88u; a <= 0x802C1FF8u; a += 12) {
      if (a == 0x802C1FC4u) a += 4;
      pokef(a, 1.0f);
      pokef(a + 4, 1.0f);
      pokef(a + 8, 100000.0f);
    }
    stub(prog::kObjectUpdate,
         [this](u32) { g::wr32(kRec + OBJ_STATE_FLAGS, g::rd32(kRec + OBJ_STATE_FLAGS) | update_state); });
    stub(kAngleBlend);
    // The own matrix: the identity.
    stub(prog::kAngleMatrix, [](u32) {
      // The routine passes the address of the record's local matrix as fourth argument, so the
      // stub writes there. Elements 0, 4 and 8 are the diagonal, and 0x4000 is 1.0 when scaled by
      // 1/16384.
      for (u32 e = 0; e < 9; ++e) g::wr16(g::r(g::A3) + 2 * e, (e % 4 == 0) ? 0x4000 : 0);
    });
    stub(prog::kArctan, [this](u32) {
      // The arguments arrive in f12 (y) and f14 (x) and the answer goes back in f0. The pairs are
      // kept in call order, which lets a test pick out the heading's call as the last one.
      atan_args.push_back({g::f(12).host(), g::f(14).host()});
      g::f(0, g::fs::of_bits(f32_bits(77.0f)));
    });
    stub(kTrackTarget);
    stub(kAxisSway);
    update_state = 0;
    // The cases call SetUp again on the same fixture object, so pairs left from the case before
    // would otherwise be counted with the new ones.
    atan_args.clear();
  }
  void place() {
    g::r(g::A0, kRec);
    // S6 is one of the registers the routine saves in its frame and restores. The mark 0x66 shows
    // that the restore happened, and the stack pointer check shows that the frame was popped.
    g::r(g::S6, 0x66);
    ASSERT_TRUE(run(kTrackedPlacement));
    EXPECT_EQ(g::r(g::S6), 0x66u);
    EXPECT_EQ(g::r(g::SP), kStackTop);
  }
  s32 word(u32 a) { return s32(peek32(a)); }
  u32 update_state = 0;
  std::vector<std::pair<float, float>> atan_args;
};

TEST_F(TrackedPlacementTest, RemovalAndPause) {
  struct removal_case {
    s16 pause;
    bool released;
    bool placed;
    bool handed_over;
  };
  // Both cases start with the removal flag set. Unpaused, the routine updates the record, marks it
  // released and returns before the blend. Paused, it skips all of that bookkeeping, so the flag
  // has no effect and the record is still placed, but nothing is handed over.
  const removal_case cases[] = {{0, true, false, false}, {1, false, true, false}};
  for (const auto& c : cases) {
    // gtest has already run SetUp once before the test body and runs TearDown once more after it,
    // so both must bear being run twice in a row.
    SetUp();
    poke16(prog::kPause, u16(c.pause));
    poke32(kRec + OBJ_STATE_FLAGS, 0x08010000u);
    poke16(kRec + 8, 0x0001);
    place();
    // Release sets the top bit and keeps the rest: 0x0001 becomes 0x8001.
    EXPECT_EQ(peek16(kRec + 8), c.released ? 0x8001u : 0x0001u);
    EXPECT_EQ(count(prog::kObjectUpdate), c.pause ? 0 : 1);
    // The routine clears 0x00010000 after the update, and only when not paused. The removal bit
    // 0x08000000 stays set.
    EXPECT_EQ(peek32(kRec + OBJ_STATE_FLAGS), c.pause ? 0x08010000u : 0x08000000u);
    EXPECT_EQ(count(kAngleBlend), c.placed ? 1 : 0);
    EXPECT_EQ(word(kRec + OBJ_WORLD_POS), c.placed ? 100 : -7);
    EXPECT_EQ(count(kTrackTarget) + count(kAxisSway), c.handed_over ? 2 : 0);
    TearDown();
  }
}

TEST_F(TrackedPlacementTest, ParentsAndHandOver) {
  struct parent_case {
    s16 obj, part;
    u32 obj_state;
    u16 part_kind;
    u32 state;
    std::vector<s32> pos;
    u32 heading, axis;
    bool detached;
    bool handed_over;
  };
  // In the row with object 3 and part 3 the part index equals the object index, which selects the
  // object's way. For a part the doubled scale gives y = 100 * 2 - 2000 and z = 300 * 2 - 3000.
  // The axis is an address, the second matrix row, 6 bytes into the parent's matrix. In the
  // link-fed row the heading and axis are placeholders that nothing compares.
  const parent_case cases[] = {
      // Alone: the local pose; the local y-angle and no axis.
      {-1, -1, 0, 2, 0, {100, 200, 300}, 0x200, 0, false, true},
      // The object: x = 200 * 0.5 + 1000 (+ 300 * 3 / 16384 -> 0.05), y = 100 + 2000, z = 300 + 3000.
      {3, -1, 0, 2, 0, {1100, 2100, 3300}, 77, kObj + 590, false, true},
      {3, 3, 0, 2, 0, {1100, 2100, 3300}, 77, kObj + 590, false, true},
      // A part: scale doubled, its position.
      // (x: 200 + 300 * 6 / 16384 - 1000 = -799.89 truncates toward zero.)
      {3, 4, 0, 2, 0, {-799, 200 - 2000, 600 - 3000}, 77, kPart + 194, false, true},
      // Gone parents: detach, the previous world pose kept, the fallback heading.
      {3, -1, 0x08000000u, 2, 0, {-7, -14, -21}, 0x200, 0, true, true},
      {3, 4, 0x08000000u, 2, 0, {-7, -14, -21}, 0x200, 0, true, true},
      {3, 4, 0, 1, 0, {-7, -14, -21}, 0x200, 0, true, true},
      // Link-fed: placed, no hand-over.
      {3, -1, 0, 2, 0x80000000u, {1100, 2100, 3300}, 0, 0, false, false},
  };
  for (const auto& c : cases) {
    SetUp();
    poke16(kRec + OBJ_PARENT_INDEX, u16(c.obj));
    poke16(kRec + OBJ_PARENT_PART, u16(c.part));
    poke32(kObj + OBJ_STATE_FLAGS, c.obj_state);
    poke16(kPart + 10, c.part_kind);
    poke32(kRec + OBJ_STATE_FLAGS, c.state);
    place();
    for (u32 j = 0; j < 3; ++j)
      EXPECT_EQ(word(kRec + OBJ_WORLD_POS + 4 * j), c.pos[j]) << c.obj << " " << c.part << " " << j;
    if (c.detached) {
      EXPECT_EQ(peek16(kRec + OBJ_PARENT_INDEX), 0xFFFFu);
      EXPECT_EQ(peek16(kRec + OBJ_PARENT_PART), 0xFFFFu);
      // Detaching copies the world pose into the local one, so the record stays where it was last
      // seen once it has no parent.
      for (u32 j = 0; j < 3; ++j) EXPECT_EQ(word(kRec + OBJ_LOCAL_POS + 4 * j), c.pos[j]);
      EXPECT_EQ(peek16(kRec + OBJ_LOCAL_ANGLES), 0x700u);
      // The angle matrix stub has already written the identity here in the same call, so 0x70 also
      // proves that the detach copy comes after it.
      EXPECT_EQ(peek16(kRec + OBJ_LOCAL_MATRIX), 0x70u);
    } else {
      // The world matrix is the own one (the identity), also after a parent.
      for (u32 e = 0; e < 9; ++e) EXPECT_EQ(peek16(kRec + OBJ_WORLD_MATRIX + 2 * e), (e % 4 == 0) ? 0x4000u : 0u);
    }
    if (c.obj >= 0 && !c.detached) {
      ASSERT_FALSE(atan_args.empty());
      // The world angles ask for their arctangents first and the heading asks last, with the
      // parent's elements 6 and 8, here 3 and 0x4000 = 16384. This holds for the link-fed row as
      // well, since the heading is worked out before the hand-over is decided.
      EXPECT_EQ(atan_args.back().first, 3.0f);
      EXPECT_EQ(atan_args.back().second, 16384.0f);
    }
    if (c.handed_over) {
      ASSERT_EQ(count(kTrackTarget), 1);
      ASSERT_EQ(count(kAxisSway), 1);
      const auto t = calls_of(kTrackTarget)[0];
      EXPECT_EQ(t.a[0], kRec);
      EXPECT_EQ(t.a[1], c.heading) << c.obj << " " << c.part;
      EXPECT_EQ(t.a[2], 0u);
      const auto s = calls_of(kAxisSway)[0];
      EXPECT_EQ(s.a[0], kRec);
      EXPECT_EQ(s.a[1], c.axis);
      // The tracking call must come before the sway, which is the routine's last call.
      EXPECT_EQ(called_addrs().back(), kAxisSway);
    } else {
      EXPECT_EQ(count(kTrackTarget) + count(kAxisSway), 0);
    }
    TearDown();
  }
}

// Parent indices outside the pool (400 and up, or negative) name no record:
// an object index there places the record alone, a part index there places
// it after the object; index 399 is the pool's last record and is followed.
TEST_F(TrackedPlacementTest, ParentIndicesOutsideThePoolNameNoRecord) {
  const u32 kLast = pool(399);
  struct index_case {
    s16 obj, part;
    bool object_at_last, part_at_last;
    std::vector<s32> pos;
    u32 heading, axis;
  };
  // With object index -300 the valid part index 4 is not used either, because the object index is
  // tested first. At index 399 the expected position is the same as for record 3 or 4, so the axis
  // address is what shows that the last record was read.
  const index_case cases[] = {
      {399, -1, true, false, {1100, 2100, 3300}, 77, kLast + 590},
      {400, -1, false, false, {100, 200, 300}, 0x200, 0},
      {0x7FFF, -1, false, false, {100, 200, 300}, 0x200, 0},
      {-300, 4, false, false, {100, 200, 300}, 0x200, 0},
      {3, 399, false, true, {-799, 200 - 2000, 600 - 3000}, 77, kLast + 194},
      {3, 400, false, false, {1100, 2100, 3300}, 77, kObj + 590},
      {3, 0x7FFF, false, false, {1100, 2100, 3300}, 77, kObj + 590},
      {3, -300, false, false, {1100, 2100, 3300}, 77, kObj + 590},
  };
  for (const auto& c : cases) {
    SetUp();
    pool_bounds::fill_past_pool();
    // The copies must follow SetUp, which fills records 3 and 4.
    if (c.object_at_last) pool_bounds::copy_record(3, 399);
    if (c.part_at_last) pool_bounds::copy_record(4, 399);
    poke16(kRec + OBJ_PARENT_INDEX, u16(c.obj));
    poke16(kRec + OBJ_PARENT_PART, u16(c.part));
    place();
    for (u32 j = 0; j < 3; ++j)
      EXPECT_EQ(word(kRec + OBJ_WORLD_POS + 4 * j), c.pos[j]) << c.obj << " " << c.part << " " << j;
    // Nothing was detached: the indices stay.
    EXPECT_EQ(peek16(kRec + OBJ_PARENT_INDEX), u16(c.obj));
    EXPECT_EQ(peek16(kRec + OBJ_PARENT_PART), u16(c.part));
    ASSERT_EQ(count(kTrackTarget), 1);
    EXPECT_EQ(calls_of(kTrackTarget)[0].a[1], c.heading) << c.obj << " " << c.part;
    EXPECT_EQ(calls_of(kAxisSway)[0].a[1], c.axis) << c.obj << " " << c.part;
    TearDown();
  }
}

TEST_F(TrackedPlacementTest, InstallerArmsAndPlaces) {
  // Nonzero marks go into the fields first, so that the cleared values can only come from the
  // installer.
  for (u32 o = 14; o <= 20; o += 2) poke16(kRec + o, 0x1111);
  poke32(kRec + 128, 0x2222);
  poke16(kRec + 176, 0x3333);
  for (u32 o : {180u, 184u, 188u}) poke32(kRec + o, 0x44444444u);
  g::r(g::A0, kRec);
  ASSERT_TRUE(run(kTrackedPlacementArm));
  for (u32 o = 14; o <= 20; o += 2) EXPECT_EQ(peek16(kRec + o), 0u);
  EXPECT_EQ(peek32(kRec + 128), 0u);
  EXPECT_EQ(peek16(kRec + 176), 0xFFFFu);
  for (u32 o : {180u, 184u, 188u}) EXPECT_EQ(peek32(kRec + o), 0u);
  // The first word of the record holds its handler. The placement itself is not stubbed here, so
  // the tracking call and world x = 100 show that it ran within the installer.
  EXPECT_EQ(peek32(kRec), kTrackedPlacement);
  EXPECT_EQ(count(kTrackTarget), 1);
  EXPECT_EQ(word(kRec + OBJ_WORLD_POS), 100);
  EXPECT_EQ(g::r(g::SP), kStackTop);
}

// Following an object or a part with matrices that have no zero, one or
// mirrored element, and every constant block of the two branches different
// (a branch that read the other's blocks, or one block for another, would
// store other angles): the world position, the world angles through every
// step of the extraction, and the heading handed over.
TEST_F(TrackedPlacementTest, EveryTermAndEveryConstantBlockOfBothBranches) {
  const auto& after_object = fixture::kAngleSetA;
  const fixture::conv_consts heading_object = {4.5f, 0.75f, 700.0f};
  const auto& after_part = fixture::kAngleSetB;
  const fixture::conv_consts heading_part = {1.5f, 0.375f, 200.0f};
  fixture::q14_matrix part_frame;
  // The part's matrix is the object's negated, so reading the wrong parent changes the sign of
  // every nonzero term.
  for (size_t e = 0; e < 9; ++e) part_frame[e] = s16(-fixture::kFrameB[e]);
  // The own matrix: a full one, one with m20 = m22 = 0, one with row 1 on
  // the y axis.
  const std::vector<float>& answers = fixture::kAtanAnswers;
  const s32 local[3] = {1237, -2081, 733};
  for (bool on_part : {false, true}) {
    for (const auto* own : {&fixture::kFrameA, &fixture::kLevelFrame, &fixture::kUprightFrame}) {
      SetUp();
      // These values replace the ones from SetUp, so they have to be written after it. The
      // addresses are the four angle blocks of each way, in the order the routine lists them.
      fixture::put_consts(0x802C1F88u, 0x802C1F94u, 0x802C1FA0u, 0x802C1FACu, after_object);
      fixture::put_consts(0x802C1FC8u, 0x802C1FD4u, 0x802C1FE0u, 0x802C1FECu, after_part);
      pokef(kHeadingAfterObject, heading_object.k1);
      pokef(kHeadingAfterObject + 4, heading_object.k2);
      pokef(kHeadingAfterObject + 8, heading_object.split);
      pokef(kHeadingAfterPart, heading_part.k1);
      pokef(kHeadingAfterPart + 4, heading_part.k2);
      pokef(kHeadingAfterPart + 8, heading_part.split);
      const float scale = on_part ? 5.0f / 65536.0f : 3.0f / 65536.0f;
      pokef(kPlacedObjectScale, 3.0f / 65536.0f);
      pokef(kPlacedPartScale, 5.0f / 65536.0f);
      fixture::put(kObj + OBJ_WORLD_MATRIX, fixture::kFrameB);
      fixture::put(kPart + multipart_models::PART_MATRIX, part_frame);
      for (u32 j = 0; j < 3; ++j) poke32(kRec + OBJ_LOCAL_POS + 4 * j, u32(local[j]));
      const fixture::q14_matrix own_matrix = *own;
      stub(prog::kAngleMatrix, [own_matrix](u32) { fixture::put(g::r(g::A3), own_matrix); });
      stub(prog::kArctan, fixture::answering_arctan(atan_args, answers));
      poke16(kRec + OBJ_PARENT_INDEX, 3);
      poke16(kRec + OBJ_PARENT_PART, on_part ? 4 : 0xFFFF);
      place();

      const auto& frame = on_part ? part_frame : fixture::kFrameB;
      const u32 origin = on_part ? kPart + multipart_models::PART_POS : kObj + OBJ_WORLD_POS;
      for (u32 j = 0; j < 3; ++j) {
        // The expected sum is built one term at a time in single precision, with the scale applied
        // to the matrix element first and the origin added last. Another order could round
        // differently, and s32(t) then cuts off the fraction.
        float t = float(local[0]) * (float(frame[j]) * scale);
        t = t + float(local[1]) * (float(frame[3 + j]) * scale);
        t = t + float(local[2]) * (float(frame[6 + j]) * scale);
        t = t + float(s32(peek32(origin + 4 * j)));
        EXPECT_EQ(word(kRec + OBJ_WORLD_POS + 4 * j), s32(t)) << on_part << " " << j;
      }
      EXPECT_EQ(fixture::get_q14(kRec + OBJ_WORLD_MATRIX), own_matrix);
      const auto want = fixture::world_angles(own_matrix, answers, on_part ? after_part : after_object);
      auto asked = fixture::asked(atan_args);
      // One more arctangent than the world angles need: the extra one is the heading's.
      ASSERT_EQ(asked.size(), want.asked.size() + 1) << on_part;
      EXPECT_EQ(std::vector<fixture::atan_args>(asked.begin(), asked.end() - 1), want.asked) << on_part;
      for (u32 i = 0; i < 3; ++i) EXPECT_EQ(peek16(kRec + 254 + 2 * i), want.angles[i]) << on_part << " " << i;
      // The heading from the parent's m20 and m22, through the branch's block.
      EXPECT_EQ(asked.back(), (fixture::atan_args{float(frame[6]), float(frame[8])}));
      // The number of arctangents before the heading comes from the expected list, so its size is
      // also the index of the answer the heading received.
      const u16 heading = fixture::conv_angle(answers[want.asked.size()], on_part ? heading_part : heading_object);
      ASSERT_EQ(count(kTrackTarget), 1);
      // The heading is handed over as a sign-extended halfword, so 0x8000 would arrive as
      // 0xFFFF8000.
      EXPECT_EQ(calls_of(kTrackTarget)[0].a[1], u32(s32(s16(heading)))) << on_part;
      TearDown();
    }
  }
}

}  // namespace
