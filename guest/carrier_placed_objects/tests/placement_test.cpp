// The placement both handlers run: update and removal test with and without
// pause, the local matrix, the paths (no carrier, parent, part record,
// detach), the position transform, and the world angles with their
// constants, the straight-up and upright shortcuts and the unsigned limit.
#include "guest/carrier_placed_objects/tests/carrier_test.h"
#include "guest/testing/world_angles.h"

using namespace carrier_test;

namespace {

// Adds nothing to the base fixture because its tests loop over both handlers: a case calls SetUp,
// then setup(h), then writes its own inputs, runs go and calls TearDown. The inputs must come
// after setup, which puts back the identity world matrix, the counting arctangent, update_removes
// = false and a record without carrier.
class PlacementTest : public CarrierTest {};

TEST_F(PlacementTest, UpdateAndRemoval) {
  struct Case {
    const char* what;
    // A hold of 1 leaves out one update and is counted down to 0, but a paused frame leaves it at
    // 1.
    s16 pause, hold;
    // Stored as the record's descriptor word; 0 means no behaviour, so the update is not called
    // although the placement still runs.
    u32 key;
    bool removed_before, update_removes;
    bool updated;
    // The word starts as 0x00010001. An unpaused frame clears bit 0x00010000 whether or not the
    // update is called, a paused one keeps it; 0x08000000 is the removal flag.
    u32 state_after;
    s16 hold_after;
    bool released;
  } cases[] = {
      {"update", 0, 0, 1, false, false, true, 0x00000001u, 0, false},
      {"held for a frame", 0, 1, 1, false, false, false, 0x00000001u, 0, false},
      {"no key word", 0, 0, 0, false, false, false, 0x00000001u, 0, false},
      {"removed by the update", 0, 0, 1, false, true, true, 0x08000001u, 0, true},
      {"removed before, held", 0, 1, 1, true, false, false, 0x08000001u, 0, true},
      {"paused", 1, 1, 1, false, false, false, 0x00010001u, 1, false},
      {"paused, removed: not acted on", 1, 0, 1, true, false, false, 0x08010001u, 0, false},
  };
  for (const handler& h : kHandlers) {
    for (const Case& c : cases) {
      SetUp();
      setup(h);
      poke16(prog::kPause, u16(c.pause));
      poke16(kRec + OBJ_SKIP_UPDATE, u16(c.hold));
      poke32(kRec + REC_DESCRIPTOR, c.key);
      poke32(kRec + OBJ_STATE_FLAGS, 0x00010001u | (c.removed_before ? OBJF_REMOVE : 0));
      poke16(kRec + REC_FLAGS, 0x0003);
      // Makes the update's stub set the removal flag itself, so the removal test has to read the
      // flags again after the call to release the record in the same frame.
      update_removes = c.update_removes;
      go(h.entry);
      const auto u = calls_of(prog::kObjectUpdate);
      ASSERT_EQ(u.size(), c.updated ? 1u : 0u) << h.name << ": " << c.what;
      if (c.updated) {
        // The update receives the address of the state flags, 24 bytes into the record, not the
        // record's start; the stub sets the removal flag through this pointer.
        EXPECT_EQ(u[0].a[0], kRec + 24) << h.name << ": " << c.what;
      }
      EXPECT_EQ(peek32(kRec + OBJ_STATE_FLAGS), c.state_after) << h.name << ": " << c.what;
      EXPECT_EQ(s16(peek16(kRec + OBJ_SKIP_UPDATE)), c.hold_after) << h.name << ": " << c.what;
      // Release adds 0x8000 to the record's flags and must keep the bits already there, hence the
      // start value 0x0003.
      EXPECT_EQ(peek16(kRec + REC_FLAGS), c.released ? 0x8003u : 0x0003u) << h.name << ": " << c.what;
      // Released: nothing more this frame.
      EXPECT_EQ(count(prog::kAngleMatrix), c.released ? 0 : 1) << h.name << ": " << c.what;
      // (1, 2, 3) is the world position from setup, left alone when the record is released; (10,
      // 20, 30) is the local position, copied because there is no carrier.
      EXPECT_EQ(words_at(kRec + OBJ_WORLD_POS), (c.released ? std::vector<s32>{1, 2, 3} : std::vector<s32>{10, 20, 30}))
          << h.name << ": " << c.what;
      TearDown();
    }
  }
}

TEST_F(PlacementTest, NoCarrierTakesTheLocalPlacement) {
  for (const handler& h : kHandlers) {
    SetUp();
    setup(h);
    // A negative angle, a plain one and the largest positive one: the halfwords are sign-extended
    // for the matrix builder, so -2 must arrive as 0xFFFFFFFE and not 0x0000FFFE.
    halves(kRec + OBJ_LOCAL_ANGLES, {-2, 0x1234, 0x7FFF});
    go(h.entry);
    const auto m = calls_of(prog::kAngleMatrix).at(0);
    EXPECT_EQ(m.a[0], 0xFFFFFFFEu) << h.name;
    EXPECT_EQ(m.a[1], 0x1234u) << h.name;
    EXPECT_EQ(m.a[2], 0x7FFFu) << h.name;
    EXPECT_EQ(m.a[3], kRec + OBJ_LOCAL_MATRIX) << h.name;
    EXPECT_EQ(words_at(kRec + OBJ_WORLD_POS), (std::vector<s32>{10, 20, 30})) << h.name;
    EXPECT_EQ(halves_at(kRec + OBJ_WORLD_ANGLES, 3), (std::vector<s16>{-2, 0x1234, 0x7FFF})) << h.name;
    // kLocal is what the builder's stub has just written to the local matrix, so finding it here
    // shows that the copy to the world matrix comes after the local matrix is rebuilt.
    EXPECT_EQ(halves_at(kRec + OBJ_WORLD_MATRIX, 9), kLocal) << h.name;
    EXPECT_TRUE(atans.empty()) << h.name;
    EXPECT_EQ(count(prog::kMatrixProduct), 0) << h.name;
    TearDown();
  }
}

TEST_F(PlacementTest, ParentAndPartPaths) {
  // Local (10, 20, 30) through the carrier's columns: (-20, 10, 30) at scale
  // 1 plus the parent's (100, 200, 300), or at scale 2 plus the part's
  // (-7, 8, 9). The world matrix takes the arctangents heading (3, 4), pitch
  // (-12, 5) and roll (-1, 2), answered 1, 2, 3: angles 1100, 2400, 3900 on
  // the parent path, halved on the part path.
  struct Case {
    const char* what;
    s16 parent, part;
    // The part carries the object only if its index is in the pool, differs from the parent's and
    // names a record of kind 2; the other three rows fall back to the parent without detaching.
    bool on_part;
    std::vector<s32> pos;
    std::vector<s16> angles;  // x, y, z
  } cases[] = {
      {"part index equal to the parent's", kParentIdx, kParentIdx, false, {80, 210, 330}, {2400, 1100, 3900}},
      {"no part", kParentIdx, -1, false, {80, 210, 330}, {2400, 1100, 3900}},
      {"part index past the pool", kParentIdx, 400, false, {80, 210, 330}, {2400, 1100, 3900}},
      {"part of kind 2", kParentIdx, kPartIdx, true, {-47, 28, 69}, {1200, 550, 1950}},
  };
  for (const handler& h : kHandlers) {
    for (const Case& c : cases) {
      SetUp();
      setup(h);
      poke16(kRec + OBJ_PARENT_INDEX, u16(c.parent));
      poke16(kRec + OBJ_PARENT_PART, u16(c.part));
      // Chosen so that the arctangent arguments come out whole. The third row (3, 12, 4) has the
      // level length sqrt(9 + 16) = 5 for the pitch and the full length 13; the first row (4, 7,
      // 2) measured along (-36, 25, -48)/65 and (4, 0, -3)/5 gives the roll's -1 and 2.
      world = {4, 7, 2, 1, 0, 0, 3, 12, 4};
      go(h.entry);
      EXPECT_EQ(words_at(kRec + OBJ_WORLD_POS), c.pos) << h.name << ": " << c.what;
      const auto p = calls_of(prog::kMatrixProduct);
      ASSERT_EQ(p.size(), 1u) << h.name << ": " << c.what;
      // The argument order matters, as a matrix product does not commute: carrier first, local
      // second, result into the world matrix.
      EXPECT_EQ(p[0].a[0], c.on_part ? kPart + PART_MATRIX : kParent + OBJ_WORLD_MATRIX) << h.name << ": " << c.what;
      EXPECT_EQ(p[0].a[1], kRec + OBJ_LOCAL_MATRIX) << h.name;
      EXPECT_EQ(p[0].a[2], kRec + OBJ_WORLD_MATRIX) << h.name;
      EXPECT_EQ(atans, (std::vector<atan_call>{at(3, 4), at(-12, 5), at(-1, 2)})) << h.name << ": " << c.what;
      // The heading is asked first but stored second: answers 1, 2, 3 become 1 x 1100, 2 x 1200
      // and 3 x 1300, kept in the order pitch, heading, roll.
      EXPECT_EQ(halves_at(kRec + OBJ_WORLD_ANGLES, 3), c.angles) << h.name << ": " << c.what;
      EXPECT_EQ(s16(peek16(kRec + OBJ_PARENT_INDEX)), c.parent) << h.name << ": " << c.what;
      TearDown();
    }
  }
}

// Parent and part each through their own scale and four triples (all
// different between the paths and from 0 and 1), on frames of primes: the
// world position takes every element of the carrier's frame (the other
// carrier's differs in every element), and the world angles come out of a
// full, a level and an upright world matrix, each arctangent answered
// differently.
TEST_F(PlacementTest, EachPathThroughItsOwnScaleAndTriples) {
  const std::array<s32, 3> kLocalPos = {1237, -2081, 733};
  constexpr float kScales[2] = {0.00006f, 0.0000715f};  // parent, part
  for (const handler& h : kHandlers) {
    for (bool on_part : {false, true}) {
      for (const auto* m : {&fixture::kFrameA, &fixture::kLevelFrame, &fixture::kUprightFrame}) {
        SetUp();
        setup(h);
        // Both blocks are filled on each run, so reading the wrong path's constants changes the
        // result. A block is 52 bytes: the scale, then four triples of 12 bytes (multiplier,
        // divisor, limit) for the straight-up heading, heading, pitch and roll.
        for (u32 path = 0; path < 2; ++path) {
          const u32 base = h.consts + 52 * path;
          pokef(base, kScales[path]);
          fixture::put_consts(base + 4, base + 16, base + 28, base + 40,
                              path ? fixture::kAngleSetB : fixture::kAngleSetA);
        }
        // The stub takes these answers from the front, one for each call, and would go back to the
        // call's number once they ran out.
        atan_results.assign(fixture::kAtanAnswers.begin(), fixture::kAtanAnswers.end());
        poke16(kRec + OBJ_PARENT_INDEX, u16(kParentIdx));
        poke16(kRec + OBJ_PARENT_PART, u16(on_part ? kPartIdx : -1));
        words(kRec + OBJ_LOCAL_POS, {kLocalPos[0], kLocalPos[1], kLocalPos[2]});
        // The first matrix and position belong to the carrier that should be used, the second pair
        // to the one that should be ignored.
        if (on_part)
          fixture::put_holders(kPart + PART_MATRIX, kPart + PART_POS, kParent + OBJ_WORLD_MATRIX,
                               kParent + OBJ_WORLD_POS);
        else
          fixture::put_holders(kParent + OBJ_WORLD_MATRIX, kParent + OBJ_WORLD_POS, kPart + PART_MATRIX,
                               kPart + PART_POS);
        // The product is stubbed to write this matrix, so the angles depend on m alone, while the
        // position still comes from the carrier's own frame.
        world.assign(m->begin(), m->end());
        go(h.entry);
        const auto pos =
            fixture::part_position(kLocalPos, fixture::kFrameA, fixture::kFramePos, kScales[on_part ? 1 : 0]);
        EXPECT_EQ(words_at(kRec + OBJ_WORLD_POS), (std::vector<s32>{pos[0], pos[1], pos[2]}))
            << h.name << " " << on_part;
        const auto want =
            fixture::world_angles(*m, fixture::kAtanAnswers, on_part ? fixture::kAngleSetB : fixture::kAngleSetA);
        std::vector<fixture::atan_args> asked;
        for (const auto& a : atans) asked.push_back({bits_f32(a.y), bits_f32(a.x)});
        EXPECT_EQ(asked, want.asked) << h.name << " " << on_part << " " << (*m)[6];
        EXPECT_EQ(halves_at(kRec + OBJ_WORLD_ANGLES, 3),
                  (std::vector<s16>{s16(want.angles[0]), s16(want.angles[1]), s16(want.angles[2])}))
            << h.name << " " << on_part << " " << (*m)[6];
        TearDown();
      }
    }
  }
}

TEST_F(PlacementTest, PositionTruncatesTowardZero) {
  // Column 0 = (0.5, 0, 0): x = -3 x 0.5 = -1.5 -> -1; no carrier offset.
  for (const handler& h : kHandlers) {
    SetUp();
    setup(h);
    poke16(kRec + OBJ_PARENT_INDEX, kParentIdx);
    halves(kParent + OBJ_WORLD_MATRIX, {0x2000, 0, 0, 0, 0x4000, 0, 0, 0, 0x4000});
    // With an offset of 100 the result would also depend on whether the truncation comes before
    // the addition (99) or after it (98). Zero leaves the rounding alone: -1.5 gives -1, where
    // rounding down would give -2.
    words(kParent + OBJ_WORLD_POS, {0, 0, 0});
    words(kRec + OBJ_LOCAL_POS, {-3, -5, 7});
    go(h.entry);
    EXPECT_EQ(words_at(kRec + OBJ_WORLD_POS), (std::vector<s32>{-1, -5, 7})) << h.name;
    TearDown();
  }
}

TEST_F(PlacementTest, DetachKeepsTheLastWorldPlacement) {
  struct Case {
    const char* what;
    // A part index inside the pool whose record is not of kind 2 detaches the object even though
    // its parent is still there, unlike an index past the pool, which only falls back to the
    // parent.
    s16 part, part_kind;
    bool parent_removed;
  } cases[] = {{"part not of kind 2", kPartIdx, 1, false},
               {"parent removed, with a part", kPartIdx, 2, true},
               {"parent removed", -1, 2, true}};
  for (const handler& h : kHandlers) {
    for (const Case& c : cases) {
      SetUp();
      setup(h);
      poke16(kRec + OBJ_PARENT_INDEX, kParentIdx);
      poke16(kRec + OBJ_PARENT_PART, u16(c.part));
      poke16(kPart + REC_KIND, u16(c.part_kind));
      if (c.parent_removed) poke32(kParent + OBJ_STATE_FLAGS, OBJF_REMOVE);
      words(kRec + OBJ_WORLD_POS, {-1, -2, -3});
      halves(kRec + OBJ_WORLD_ANGLES, {0x0101, 0x0202, 0x0303});
      // Differs from the 1 to 9 that the builder's stub writes to the local matrix earlier in the
      // same frame, so the later check shows that the detach overwrites the rebuilt matrix with
      // the world one.
      halves(kRec + OBJ_WORLD_MATRIX, {9, 8, 7, 6, 5, 4, 3, 2, 1});
      go(h.entry);
      EXPECT_EQ(s16(peek16(kRec + OBJ_PARENT_INDEX)), -1) << h.name << ": " << c.what;
      EXPECT_EQ(s16(peek16(kRec + OBJ_PARENT_PART)), -1) << h.name << ": " << c.what;
      EXPECT_EQ(words_at(kRec + OBJ_LOCAL_POS), (std::vector<s32>{-1, -2, -3})) << h.name << ": " << c.what;
      EXPECT_EQ(halves_at(kRec + OBJ_LOCAL_ANGLES, 3), (std::vector<s16>{0x0101, 0x0202, 0x0303})) << c.what;
      EXPECT_EQ(halves_at(kRec + OBJ_LOCAL_MATRIX, 9), (std::vector<s16>{9, 8, 7, 6, 5, 4, 3, 2, 1})) << c.what;
      EXPECT_EQ(words_at(kRec + OBJ_WORLD_POS), (std::vector<s32>{-1, -2, -3})) << h.name << ": " << c.what;
      EXPECT_EQ(halves_at(kRec + OBJ_WORLD_ANGLES, 3), (std::vector<s16>{0x0101, 0x0202, 0x0303})) << c.what;
      EXPECT_EQ(count(prog::kMatrixProduct), 0) << h.name << ": " << c.what;
      EXPECT_TRUE(atans.empty()) << h.name << ": " << c.what;
      TearDown();
    }
  }
}

TEST_F(PlacementTest, ParentIndexPastThePoolIsNoCarrier) {
  for (const handler& h : kHandlers) {
    SetUp();
    setup(h);
    // The pool's last record is 399, so 400 is the first index outside it. The object takes its
    // local placement as if free, and the index stays 400 instead of being reset to -1 as in a
    // detach.
    poke16(kRec + OBJ_PARENT_INDEX, 400);
    go(h.entry);
    EXPECT_EQ(words_at(kRec + OBJ_WORLD_POS), (std::vector<s32>{10, 20, 30})) << h.name;
    EXPECT_EQ(s16(peek16(kRec + OBJ_PARENT_INDEX)), 400) << h.name;
    TearDown();
  }
}

TEST_F(PlacementTest, StraightUpAndUprightMatrices) {
  struct Case {
    const char* what;
    std::vector<s16> m;
    // Compared by bits, so -0.0 and 0.0 differ: negating a zero matrix element must give -0.0.
    std::vector<atan_call> atans;
    std::vector<s16> angles;
  } cases[] = {
      {"straight, M21 negative", {5, 0, 6, 0, 0, 0, 0, -16384, 0}, {at(-6, 5)}, {s16(0xC000), 1000, 0}},
      {"straight, M21 zero", {5, 0, 6, 0, 0, 0, 0, 0, 0}, {at(-6, 5)}, {0x4000, 1000, 0}},
      {"straight, M02 zero: -0.0", {5, 0, 0, 0, 0, 0, 0, 1, 0}, {at(-0.0f, 5)}, {0x4000, 1000, 0}},
      {"identity: upright", kIdentity, {at(0, 16384)}, {0, 1100, 0}},
      {"M11 = 1: upright", {16384, 0, 0, 0, 1, 0, 0, 0, 16384}, {at(0, 16384)}, {0, 1100, 0}},
      {"M11 = 0: not upright",
       {16384, 0, 0, 0, 0, 0, 0, 0, 16384},
       {at(0, 16384), at(-0.0f, 16384), at(0, 16384)},
       {2400, 1100, 3900}},
      {"M12 non-zero: not upright",
       {16384, 0, 0, 0, 16384, 5, 0, 0, 16384},
       {at(0, 16384), at(-0.0f, 16384), at(0, 16384)},
       {2400, 1100, 3900}},
  };
  for (const handler& h : kHandlers) {
    for (const Case& c : cases) {
      SetUp();
      setup(h);
      poke16(kRec + OBJ_PARENT_INDEX, kParentIdx);
      // Leftover values that no case expects, so an angle of 0 in the results proves that the
      // shortcut stores it and does not just skip the arctangent.
      halves(kRec + OBJ_WORLD_ANGLES, {0x1111, 0x2222, 0x3333});
      world = c.m;
      go(h.entry);
      EXPECT_EQ(atans, c.atans) << h.name << ": " << c.what;
      // The straight-up heading is 1 x 1000 from its own triple, where the ordinary heading gives
      // 1 x 1100, so the number also tells which triple was used.
      EXPECT_EQ(halves_at(kRec + OBJ_WORLD_ANGLES, 3), c.angles) << h.name << ": " << c.what;
      TearDown();
    }
  }
}

TEST_F(PlacementTest, AnglesFromTheLimitUpAreUnsigned) {
  // Heading 30 x 1100 = 33000: 3000 above the limit; pitch 25 x 1200 = 30000
  // at the limit: 0; roll -2 x 1300 = -2600.
  for (const handler& h : kHandlers) {
    SetUp();
    setup(h);
    poke16(kRec + OBJ_PARENT_INDEX, kParentIdx);
    // Neither straight up nor upright, so the three arctangents are all asked and take the answers
    // below as heading, pitch and roll.
    world = {4, 7, 2, 1, 0, 0, 3, 12, 4};
    atan_results = {30, 25, -2};
    go(h.entry);
    EXPECT_EQ(halves_at(kRec + OBJ_WORLD_ANGLES, 3), (std::vector<s16>{0, 3000, -2600})) << h.name;
    TearDown();
  }
}

}  // namespace
