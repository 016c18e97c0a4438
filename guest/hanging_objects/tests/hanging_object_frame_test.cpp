// The hanging object's frame routine: the bookkeeping with and without pause,
// the ending record, the paths (nothing, parent object, carrier, detach),
// the placement arithmetic, the world angles with their constant triples and
// the draw limit.
#include "guest/hanging_objects/tests/hanging_objects_test.h"
#include "guest/testing/world_angles.h"

using namespace hanging_test;

namespace {

// Runs the frame routine at this address on records poked into guest memory, then compares the
// record fields and the recorded calls with expected values. The routines it calls are stubbed, so
// `world` chooses the matrix from which the angles are taken, and `atans` collects the argument
// pairs of each arctangent call. Tests that loop over cases call SetUp again before poking a
// case's values, because it rewrites the default links, constants and stubs. go then runs the
// routine and also checks that the stack pointer, s3 and f20 come back unchanged.
constexpr u32 kFrame = 0x800E50B0u;

class HangingObjectFrameTest : public HangingTest {
 protected:
  void SetUp() override {
    HangingTest::SetUp();
    // The address must equal `consts` in the routine's own data, since the routine reads its
    // scales and triples from there and the fixture pokes its test values at the same place.
    setup(0x802C1B00u);
  }
};

// Bit 16 of the state flags and the skip count are cleared only on unpaused frames: 0x00010001
// becomes 0x00000001, while a paused record keeps both. Bit 27 marks an ending record, and the
// removal test lies in the unpaused branch, so a paused ending record is still placed and drawn.
TEST_F(HangingObjectFrameTest, Bookkeeping) {
  struct Case {
    const char* what;
    s16 pause, skip;
    u32 id;
    bool ends;  // the update (or the record already) sets bit 27
    bool updated;
    u32 flags_after;
    s16 skip_after;
    bool released, drawn;
  } cases[] = {
      {"normal", 0, 0, 1, false, true, 0x00000001u, 0, false, true},
      {"skip one frame", 0, 1, 1, false, false, 0x00000001u, 0, false, true},
      {"no update id", 0, 0, 0, false, false, 0x00000001u, 0, false, true},
      {"ending", 0, 0, 1, true, true, 0x08000001u, 0, true, false},
      {"paused", 1, 1, 1, false, false, 0x00010001u, 1, false, true},
      {"paused ending", 1, 0, 1, true, false, 0x08010001u, 0, false, true},
  };
  for (const Case& c : cases) {
    SetUp();
    poke16(prog::kPause, u16(c.pause));
    poke16(kRec + OBJ_SKIP_UPDATE, u16(c.skip));
    poke32(kRec + REC_DESCRIPTOR, c.id);
    poke32(kRec + OBJ_STATE_FLAGS, 0x00010001u | (c.ends && c.pause ? 0x08000000u : 0));
    poke16(kRec + object_pool::REC_FLAGS, 0x0003);
    // Has to follow SetUp, which installs a plain stub for the update. This one sets bit 27 in the
    // word that a0 points to, so the record starts to end during the update and must be released
    // in the same frame.
    if (c.ends && !c.pause)
      stub(prog::kObjectUpdate, [](u32) { g::wr32(g::r(g::A0), g::rd32(g::r(g::A0)) | 0x08000000u); });
    words(kRec + OBJ_WORLD_POS, {1, 2, 3});
    go(kFrame);
    EXPECT_EQ(peek16(kRec + OBJ_FRAME_STATE), 2u) << c.what;
    EXPECT_EQ(count(prog::kObjectUpdate), c.updated ? 1 : 0) << c.what;
    if (c.updated) {
      // The update receives the address 24 bytes into the record, where the state flags lie, not
      // the record's start.
      EXPECT_EQ(calls()[0].a[0], kRec + 24) << c.what;
    }
    EXPECT_EQ(peek32(kRec + OBJ_STATE_FLAGS), c.flags_after) << c.what;
    EXPECT_EQ(s16(peek16(kRec + OBJ_SKIP_UPDATE)), c.skip_after) << c.what;
    EXPECT_EQ(peek16(kRec + object_pool::REC_FLAGS), c.released ? 0x8003u : 0x0003u) << c.what;
    EXPECT_EQ(count(prog::kModelPacket), c.drawn ? 1 : 0) << c.what;
    EXPECT_EQ(count(prog::kAngleMatrix), c.released ? 0 : 1) << c.what;
    // A released record leaves the routine before placement, so the position poked above must
    // still be there.
    if (c.released) {
      EXPECT_EQ(words_at(kRec + OBJ_WORLD_POS), (std::vector<s32>{1, 2, 3})) << c.what;
    }
    TearDown();
  }
}

// Both links are -1 by default, so the world pose is a plain copy of the local one and no
// arctangent is needed.
TEST_F(HangingObjectFrameTest, HangingOnNothingTakesTheLocalPlacement) {
  // The negative angle shows that the halves are sign-extended into the argument registers: -2
  // arrives as 0xFFFFFFFE.
  halves(kRec + OBJ_LOCAL_ANGLES, {-2, 0x1234, 0x7FFF});
  go(kFrame);
  const auto m = calls_of(prog::kAngleMatrix)[0];
  EXPECT_EQ(m.a[0], 0xFFFFFFFEu);
  EXPECT_EQ(m.a[1], 0x1234u);
  EXPECT_EQ(m.a[2], 0x7FFFu);
  EXPECT_EQ(m.a[3], kRec + OBJ_LOCAL_MATRIX);
  EXPECT_EQ(words_at(kRec + OBJ_WORLD_POS), (std::vector<s32>{10, 20, 30}));
  EXPECT_EQ(halves_at(kRec + OBJ_WORLD_ANGLES, 3), (std::vector<s16>{-2, 0x1234, 0x7FFF}));
  EXPECT_EQ(halves_at(kRec + OBJ_WORLD_MATRIX, 9), kLocal);
  EXPECT_TRUE(atans.empty());
  const auto d = calls_of(prog::kModelPacket)[0];
  EXPECT_EQ(d.a[0], 200u);
  EXPECT_EQ(d.a[1], kRec + OBJ_WORLD_POS);
  EXPECT_EQ(d.a[2], kRec + OBJ_WORLD_MATRIX);
}

// A part link equal to the parent index (20, 20) means the parent itself, just as -1 does. An
// answer becomes an angle as answer * K1 / K2, less K3 once it reaches K3. On the parent path
// pitch is 2 * 1200 / 1 = 2400, less 1500 = 900; on the carrier path it is 2 * 1200 / 2 = 1200 and
// stays.
TEST_F(HangingObjectFrameTest, ParentAndCarrierPaths) {
  struct Case {
    s16 parent, carrier;
    bool on_carrier;
    std::vector<s32> pos;
    std::vector<s16> angles;  // pitch, heading, roll
  } cases[] = {
      {20, 20, false, {110, 20, -20}, {900, 1100, 2400}},
      {20, -1, false, {110, 20, -20}, {900, 1100, 2400}},
      {20, 30, true, {-47, 28, 69}, {1200, 550, 450}},
  };
  for (const Case& c : cases) {
    SetUp();
    halves(kParent + OBJ_WORLD_MATRIX, kIdentity);
    // A quarter turn tells rows from columns. World x sums elements 0, 3 and 6 with the local
    // position: -16384 * 20 * 2/16384 = -40, and -7 - 40 = -47. Taking the first row instead would
    // give 33.
    halves(kCarrier + PART_MATRIX, {0, 16384, 0, -16384, 0, 0, 0, 0, 16384});
    poke16(kRec + OBJ_PARENT_INDEX, u16(c.parent));
    poke16(kRec + OBJ_PARENT_PART, u16(c.carrier));
    // A world matrix that takes the three arctangents: heading (3, 4),
    // pitch (-12, 5), roll (-1, 2).
    world = {4, 7, 2, 1, 0, 0, 3, 12, 4};
    go(kFrame);
    EXPECT_EQ(words_at(kRec + OBJ_WORLD_POS), c.pos) << c.carrier;
    const auto p = calls_of(prog::kMatrixProduct)[0];
    EXPECT_EQ(p.a[0], c.on_carrier ? kCarrier + PART_MATRIX : kParent + OBJ_WORLD_MATRIX);
    EXPECT_EQ(p.a[1], kRec + OBJ_LOCAL_MATRIX);
    EXPECT_EQ(p.a[2], kRec + OBJ_WORLD_MATRIX);
    // The order matters, because the stub answers 1, 2, 3 by call: heading first, then pitch, then
    // roll. The pitch pair is minus element 7 and the length of elements 6 and 8, here sqrt(9 +
    // 16) = 5.
    EXPECT_EQ(atans, (std::vector<std::pair<float, float>>{{3, 4}, {-12, 5}, {-1, 2}})) << c.carrier;
    EXPECT_EQ(halves_at(kRec + OBJ_WORLD_ANGLES, 3), c.angles) << c.carrier;
    EXPECT_EQ(s16(peek16(kRec + OBJ_PARENT_INDEX)), c.parent);
    EXPECT_EQ(count(prog::kModelPacket), 1);
    TearDown();
  }
}

// Parent and carrier each through their own scale and four triples (all
// different between the paths and from 0 and 1), on frames of primes: the
// world position takes every element of the holder's frame (the other
// holder's differs in every element), and the world angles come out of a
// full, a level and an upright world matrix, each arctangent answered
// differently.
TEST_F(HangingObjectFrameTest, EachPathThroughItsOwnScaleAndTriples) {
  const std::array<s32, 3> kLocalPos = {1237, -2081, 733};
  constexpr float kScales[2] = {0.00006f, 0.0000715f};  // parent, carrier
  for (bool on_carrier : {false, true}) {
    for (const auto* m : {&fixture::kFrameA, &fixture::kLevelFrame, &fixture::kUprightFrame}) {
      SetUp();
      for (u32 path = 0; path < 2; ++path) {
        // One path's constants take 52 bytes: a scale of 4 and four triples of 12, which puts the
        // triples at 4, 16, 28 and 40.
        const u32 base = consts + 52 * path;
        pokef(base, kScales[path]);
        fixture::put_consts(base + 4, base + 16, base + 28, base + 40,
                            path ? fixture::kAngleSetB : fixture::kAngleSetA);
      }
      // Replaces the 1, 2, 3 stub that SetUp has just installed, so it must come after it.
      stub(prog::kArctan, fixture::answering_arctan(atans, fixture::kAtanAnswers));
      poke16(kRec + OBJ_PARENT_INDEX, u16(kParentIdx));
      poke16(kRec + OBJ_PARENT_PART, u16(on_carrier ? kCarrierIdx : -1));
      words(kRec + OBJ_LOCAL_POS, {kLocalPos[0], kLocalPos[1], kLocalPos[2]});
      // The holder in use goes first and gets the frame that the expected position is computed
      // from; the other gets the differing one, so reading the wrong holder shows up in the
      // position.
      if (on_carrier)
        fixture::put_holders(kCarrier + PART_MATRIX, kCarrier + PART_POS, kParent + OBJ_WORLD_MATRIX,
                             kParent + OBJ_WORLD_POS);
      else
        fixture::put_holders(kParent + OBJ_WORLD_MATRIX, kParent + OBJ_WORLD_POS, kCarrier + PART_MATRIX,
                             kCarrier + PART_POS);
      world.assign(m->begin(), m->end());
      go(kFrame);
      const auto pos =
          fixture::part_position(kLocalPos, fixture::kFrameA, fixture::kFramePos, kScales[on_carrier ? 1 : 0]);
      EXPECT_EQ(words_at(kRec + OBJ_WORLD_POS), (std::vector<s32>{pos[0], pos[1], pos[2]})) << on_carrier;
      const auto want =
          fixture::world_angles(*m, fixture::kAtanAnswers, on_carrier ? fixture::kAngleSetB : fixture::kAngleSetA);
      EXPECT_EQ(fixture::asked(atans), want.asked) << on_carrier << " " << (*m)[6];
      EXPECT_EQ(halves_at(kRec + OBJ_WORLD_ANGLES, 3),
                (std::vector<s16>{s16(want.angles[0]), s16(want.angles[1]), s16(want.angles[2])}))
          << on_carrier << " " << (*m)[6];
      TearDown();
    }
  }
}

// With elements 6 and 8 both 0 the heading comes from (-W2, W0) through the first triple, 1 *
// 1000, pitch is a quarter turn with the sign of W7, and roll is 0. The identity asks for the
// heading alone and gets pitch and roll 0.
TEST_F(HangingObjectFrameTest, VerticalAndUprightMatrices) {
  struct Case {
    std::vector<s16> w;
    std::vector<std::pair<float, float>> atans;
    std::vector<s16> angles;
  } cases[] = {
      {{5, 0, 6, 0, 0, 0, 0, -16384, 0}, {{-6, 5}}, {s16(0xC000), 1000, 0}},
      {{5, 0, 6, 0, 0, 0, 0, 16384, 0}, {{-6, 5}}, {0x4000, 1000, 0}},
      {kIdentity, {{0, 16384}}, {0, 1100, 0}},
      // W4 not above 0: not upright, the pitch and roll follow.
      {{16384, 0, 0, 0, 0, 0, 0, 0, 16384}, {{0, 16384}, {-0.0f, 16384}, {0, 16384}}, {900, 1100, 2400}},
  };
  for (const Case& c : cases) {
    SetUp();
    halves(kParent + OBJ_WORLD_MATRIX, kIdentity);
    poke16(kRec + OBJ_PARENT_INDEX, u16(kParentIdx));
    // Stale angles show that the zeros expected below are really written by the routine.
    halves(kRec + OBJ_WORLD_ANGLES, {0x1111, 0x2222, 0x3333});
    world = c.w;
    go(kFrame);
    EXPECT_EQ(atans, c.atans) << c.w[7];
    EXPECT_EQ(halves_at(kRec + OBJ_WORLD_ANGLES, 3), c.angles) << c.w[7];
    TearDown();
  }
}

// Detaching clears both links and copies the world pose into the local one, so the object stays
// where it stood and is still drawn. A carrier is given up when its kind is not 2 or when the
// parent object is ending, even if the carrier itself is still of kind 2.
TEST_F(HangingObjectFrameTest, DetachKeepsLastFramesPlacement) {
  struct Case {
    const char* what;
    s16 carrier;
    s16 carrier_kind;
    bool holder_ending;
  } cases[] = {{"carrier not kind 2", 30, 1, false}, {"owner ending", 30, 2, true}, {"parent ending", -1, 2, true}};
  for (const Case& c : cases) {
    SetUp();
    poke16(kRec + OBJ_PARENT_INDEX, u16(kParentIdx));
    poke16(kRec + OBJ_PARENT_PART, u16(c.carrier));
    poke16(kCarrier + object_pool::REC_KIND, u16(c.carrier_kind));
    if (c.holder_ending) poke32(kParent + OBJ_STATE_FLAGS, 0x08000000u);
    words(kRec + OBJ_WORLD_POS, {-1, -2, -3});
    halves(kRec + OBJ_WORLD_ANGLES, {0x0101, 0x0202, 0x0303});
    // Differs from what the angle-matrix stub writes, because the local matrix is built earlier in
    // the same frame and the detach must overwrite it with this one.
    halves(kRec + OBJ_WORLD_MATRIX, {9, 8, 7, 6, 5, 4, 3, 2, 1});
    go(kFrame);
    EXPECT_EQ(s16(peek16(kRec + OBJ_PARENT_INDEX)), -1) << c.what;
    EXPECT_EQ(s16(peek16(kRec + OBJ_PARENT_PART)), -1) << c.what;
    EXPECT_EQ(words_at(kRec + OBJ_LOCAL_POS), (std::vector<s32>{-1, -2, -3})) << c.what;
    EXPECT_EQ(halves_at(kRec + OBJ_LOCAL_ANGLES, 3), (std::vector<s16>{0x0101, 0x0202, 0x0303})) << c.what;
    EXPECT_EQ(halves_at(kRec + OBJ_LOCAL_MATRIX, 9), (std::vector<s16>{9, 8, 7, 6, 5, 4, 3, 2, 1})) << c.what;
    EXPECT_EQ(words_at(kRec + OBJ_WORLD_POS), (std::vector<s32>{-1, -2, -3})) << c.what;
    EXPECT_EQ(count(prog::kMatrixProduct), 0) << c.what;
    EXPECT_TRUE(atans.empty()) << c.what;
    EXPECT_EQ(count(prog::kModelPacket), 1) << c.what;
    TearDown();
  }
}

// Index 400 as parent acts like no parent, so the local position is taken as it is. As part link
// beside a valid parent it falls back to the parent path: 100 + 10 = 110, and no detach takes
// place.
TEST_F(HangingObjectFrameTest, LinksPastThePoolNameNoRecord) {
  poke16(kRec + OBJ_PARENT_INDEX, 400);
  go(kFrame);
  EXPECT_EQ(words_at(kRec + OBJ_WORLD_POS), (std::vector<s32>{10, 20, 30}));
  SetUp();
  halves(kParent + OBJ_WORLD_MATRIX, kIdentity);
  poke16(kRec + OBJ_PARENT_INDEX, u16(kParentIdx));
  poke16(kRec + OBJ_PARENT_PART, 400);
  go(kFrame);
  EXPECT_EQ(words_at(kRec + OBJ_WORLD_POS), (std::vector<s32>{110, 20, -20}));
}

TEST_F(HangingObjectFrameTest, DrawLimit) {
  // The limit is inclusive and the comparison signed: 128 is drawn, and a model of -1, stored as
  // 0xFFFF, is not, though read unsigned it would pass as 65535.
  for (auto [model, drawn] : {std::pair{127, false}, {128, true}, {-1, false}}) {
    SetUp();
    poke16(kRec + OBJ_MODEL, u16(model));
    go(kFrame);
    EXPECT_EQ(count(prog::kModelPacket), drawn ? 1 : 0) << model;
    TearDown();
  }
}

}  // namespace
