// The track-driven part routines: the flags and release, the object's call
// state (reset, reopen, run), the track evaluated at the object's frame and
// mirrored, the draw pose composed with the base record's, the draw builder,
// the request routine and the thrown piece, and the model cycle.
#include <gtest/gtest.h>

#include <array>

#include "guest/part_tracks/part_tracks.h"
#include "guest/bouncing_pieces/tests/piece_image.h"
#include "guest/testing/part_pose_checks.h"
#include "guest/testing/routine_test.h"
#include "guest/testing/pool_bounds.h"
#include "guest/testing/stale_records.h"

using namespace part_tracks;
namespace bp = bouncing_pieces;

namespace {

// kCycle hands the part on to kPart, so the cycle's tests stub kPart and look at the model it is
// given. kVariant does the plain routine's work with its own scale, factor and divisor.
constexpr u32 kPart = 0x80047A20u, kCycle = 0x80048344u, kVariant = 0x800483D0u;
constexpr u32 kRequest = 0x80120000u;
// Indices into the record pool, kept distinct so that a field written through the wrong link lands
// in another record: the part, the object it belongs to, its parent part and the record the
// allocator stub hands out.
constexpr s32 kP = 60, kO = 61, kQ = 62, kPiece = 63;
const u32 P = pool_record(kP), O = pool_record(kO), Q = pool_record(kQ), S = pool_record(kPiece);
using matrix = std::array<s16, 9>;
// The identity matrix: elements are Q14, so 16384 stands for 1.0.
constexpr matrix kBase = {16384, 0, 0, 0, 16384, 0, 0, 0, 16384};

// Sets up a part that runs, draws model 200 and has no request pending. Tests with several cases
// call SetUp again for each, so a case's own pokes and stubs must come after it.
class PartTrackTest : public GuestRoutineTest {
 protected:
  // What the stubbed track evaluation yields. The stub reads both when the routine calls it, so a
  // test may fill them at any point between SetUp, which zeroes them, and the run.
  std::array<s32, 3> offset{};
  std::array<s16, 3> angles{};
  void SetUp() override {
    GuestRoutineTest::SetUp();
    offset = {};
    angles = {};
    stub(kTrackOpen);
    // Stands in for the evaluation: three words go out through A2 and three halfwords through A3,
    // which the routine points at the part's PART_OFFSET and PART_ANGLES. Mirroring is applied to
    // these fields afterwards.
    stub(kTrackEval, [this](u32) {
      for (u32 i = 0; i < 3; ++i) poke32(g::r(g::A2) + 4 * i, u32(offset[i]));
      for (u32 i = 0; i < 3; ++i) poke16(g::r(g::A3) + 2 * i, u16(angles[i]));
    });
    for (u32 b : {bp::kModelPacket, bp::kModelPacketAlt, bp::kModelPacketThird, kRequest}) stub(b);
    stub_ret(bp::kAlloc, kPiece);
    // Cosine 1 and sine 0, returned in f0, whatever the heading; tests that care about the
    // argument or a second axis put their own stubs in place.
    stub(bp::kCos, [](u32) { g::f(0, g::fs::of_bits(f32_bits(1.0f))); });
    stub(bp::kFloatSine, [](u32) { g::f(0, g::fs::of_bits(f32_bits(0.0f))); });
    // A cosine is read as the sine a quarter turn, 0x4000, further on. These two entries are thus
    // all that zero angles need to give an identity rotation.
    sine(0, 0);
    sine(0x4000, 16384);
    // 1/16384 is a power of two, so a Q14 element becomes a float without rounding: 16384 gives
    // exactly 1.0.
    pokef(kScaleK, 1.0f / 16384);
    pokef(kScaleK2, 1.0f / 16384);
    // The heading is angle * factor / divisor, so ones leave the angle as it is.
    for (u32 a : {kFactor, kDivisor, kFactor2, kDivisor2}) pokef(a, 1.0f);
    // The links are pool indices, not addresses. Parent and owner differ here, so the pose is
    // built on Q; a parent equal to the owner selects the object's world frame instead.
    poke16(P + PART_OWNER, kO);
    poke16(P + PART_PARENT, kQ);
    poke16(P + PART_MODEL, 200);
    poke16(P + PART_NO, 4);
    poke16(P + PART_TRACK_MIRROR, 5);
    // State 2 runs the part without reopening its track; 0 resets the pose and 1 reopens the track
    // first.
    poke16(O + OBJ_FRAME_STATE, 2);
    poke16(O + OBJ_TRACK_FRAME, 17);
    poke32(O + OBJ_TRACK_BANK, 0x80300000u);
    // -1 names no record, so a thrown piece stays free unless a test puts an anchor's index at
    // +160.
    poke16(O + 160, 0xFFFF);
    poke16(O + 162, 0xFFFF);
    base(Q + PART_POS, Q + PART_MATRIX, {1000, 2000, 3000}, kBase);
  }
  // The angle is an unsigned 16-bit index of halfwords, so a negative angle is given by its
  // wrapped value: -0x20 is entry 0xFFE0.
  void sine(u32 angle, s16 v) { poke16(kSineTable + 2 * angle, u16(v)); }
  void base(u32 pos, u32 mat, std::array<s32, 3> p, const matrix& m) {
    for (u32 i = 0; i < 3; ++i) poke32(pos + 4 * i, u32(p[i]));
    for (u32 i = 0; i < 9; ++i) poke16(mat + 2 * i, u16(m[i]));
  }
  std::array<s32, 3> position() {
    return {s32(peek32(P + PART_POS)), s32(peek32(P + PART_POS + 4)), s32(peek32(P + PART_POS + 8))};
  }
  matrix draw_matrix() {
    matrix m;
    for (u32 i = 0; i < 9; ++i) m[i] = s16(peek16(P + PART_MATRIX + 2 * i));
    return m;
  }
  bool call(u32 routine = kPart) {
    g::r(g::A0, P);
    return run(routine);
  }
};

TEST_F(PartTrackTest, ResetStateClearsThePoseAndDoesNothingElse) {
  // Nine different values, so an element copied to the wrong place shows.
  const matrix rest = {1, -2, 3, -4, 5, -6, 7, -8, 9};
  for (u32 i = 0; i < 9; ++i) poke16(kRestMatrix + 2 * i, u16(rest[i]));
  poke16(O + OBJ_FRAME_STATE, 0);
  poke16(P + PART_REQUESTS, 3);
  poke32(P + PART_ROUTINE, kRequest);
  for (u32 i = 0; i < 3; ++i) poke32(P + PART_OFFSET + 4 * i, 0x11), poke32(P + PART_POS + 4 * i, 0x22);
  poke16(P + PART_ANGLES, 0x33);
  ASSERT_TRUE(call());
  for (u32 i = 0; i < 3; ++i) {
    EXPECT_EQ(peek32(P + PART_OFFSET + 4 * i), 0u);
    EXPECT_EQ(peek32(P + PART_POS + 4 * i), 0u);
  }
  EXPECT_EQ(draw_matrix(), rest);
  // The reset leaves the angles alone and serves neither request, though both bits are raised and
  // a routine is set.
  EXPECT_EQ(peek16(P + PART_ANGLES), 0x33);
  EXPECT_EQ(peek16(P + PART_REQUESTS), 3);
  EXPECT_TRUE(calls().empty());
  EXPECT_EQ(g::r(g::SP), kStackTop);
}

TEST_F(PartTrackTest, FlagsMergeAndAReleaseStopsThePart) {
  // Of the part's own flags only those in 0x4007 survive; the object's and the parent's are then
  // ORed in. Third case: 0x4002 | 0x8010 | 0x0008 = 0xC01A. The first case shows that the part's
  // own bit 15 is dropped and so does not release it, while bit 15 from the object or the parent
  // does.
  struct flag_case {
    u16 own, object, parent, after;
  } cases[] = {{0xFFFF, 0, 0, 0x4007}, {0x0001, 0, 0x8000, 0x8001}, {0x4002, 0x8010, 0x0008, 0xC01A}};
  for (const auto& c : cases) {
    SetUp();
    poke16(P + REC_FLAGS, c.own);
    poke16(O + REC_FLAGS, c.object);
    poke16(Q + REC_FLAGS, c.parent);
    poke16(P + PART_REQUESTS, 3);
    poke32(P + PART_POS, 0x5555);
    ASSERT_TRUE(call());
    EXPECT_EQ(peek16(P + REC_FLAGS), c.after);
    const bool released = c.after & 0x8000;
    EXPECT_EQ(calls().empty(), released);
    // 0x5555 is a marker: a part that goes on overwrites it with the parent's x of 1000, a
    // released one leaves it.
    EXPECT_EQ(peek32(P + PART_POS) == 0x5555u, released);
    EXPECT_EQ(peek16(P + PART_REQUESTS), released ? 3 : 0);
    TearDown();
  }
}

TEST_F(PartTrackTest, CallStateOneReopensTheTrackTheMirrorChooses) {
  // Bit 1 of the mirror word chooses the track: 0 opens number 4, from PART_NO, and 0xFFFE, which
  // has bit 1 set, opens number 5, from PART_TRACK_MIRROR. State -1 neither opens the track nor
  // counts as a reset, since the evaluation below still takes place.
  struct open_case {
    s16 state;
    u16 mirror;
    bool opened;
    u32 track;
  } cases[] = {{1, 0, true, 4}, {1, 0xFFFE, true, 5}, {2, 2, false, 0}, {-1, 0, false, 0}};
  for (const auto& c : cases) {
    SetUp();
    poke16(O + OBJ_FRAME_STATE, u16(c.state));
    poke16(O + OBJ_PART_CONTROL, c.mirror);
    ASSERT_TRUE(call());
    auto open = calls_of(kTrackOpen);
    ASSERT_EQ(open.size(), c.opened ? 1u : 0u);
    if (c.opened) {
      EXPECT_EQ(open[0].a[0], 0x80300000u);
      EXPECT_EQ(open[0].a[1], c.track);
      EXPECT_EQ(open[0].a[2], P + PART_TRACK_STATE);
      EXPECT_GT(open[0].a[3], open[0].sp);  // a halfword of the routine's own frame
      EXPECT_LT(open[0].a[3], kStackTop);
    }
    auto eval = calls_of(kTrackEval);
    ASSERT_EQ(eval.size(), 1u);
    EXPECT_EQ(eval[0].a[0], 17u);
    EXPECT_EQ(eval[0].a[1], P + PART_TRACK_STATE);
    EXPECT_EQ(eval[0].a[2], P + PART_OFFSET);
    EXPECT_EQ(eval[0].a[3], P + PART_ANGLES);
    TearDown();
  }
}

TEST_F(PartTrackTest, MirroredObjectNegatesTheXOffsetAndTheYAndZAngles) {
  poke16(O + OBJ_PART_CONTROL, 2);
  offset = {100, 7, -9};
  angles = {0x10, 0x20, -0x30};
  // The entries are those of the angles after mirroring: 0x10, -0x20 (0xFFE0) and 0x30, each with
  // its cosine 0x4000 further on, for instance 0xFFE0 + 0x4000 wrapping to 0x3FE0.
  sine(0x10, 0);
  sine(0x4010, 16384);
  sine(0xFFE0, 0);
  sine(0x3FE0, 16384);
  sine(0x30, 0);
  sine(0x4030, 16384);
  ASSERT_TRUE(call());
  EXPECT_EQ(s32(peek32(P + PART_OFFSET)), -100);
  EXPECT_EQ(s32(peek32(P + PART_OFFSET + 4)), 7);
  EXPECT_EQ(s32(peek32(P + PART_OFFSET + 8)), -9);
  EXPECT_EQ(s16(peek16(P + PART_ANGLES)), 0x10);
  EXPECT_EQ(s16(peek16(P + PART_ANGLES + 2)), -0x20);
  EXPECT_EQ(s16(peek16(P + PART_ANGLES + 4)), 0x30);
  // With the parent's identity matrix the negated offset is simply added: 1000 - 100, 2000 + 7,
  // 3000 - 9.
  EXPECT_EQ(position(), (std::array<s32, 3>{900, 2007, 2991}));
}

TEST_F(PartTrackTest, DrawPoseComposesTheLocalPoseWithTheBaseRecords) {
  // Zero angles: the draw matrix is the base matrix; the object is the base
  // when the part hangs on it directly.
  const matrix m = {0, 16384, 0, -16384, 0, 0, 0, 0, 16384};
  for (bool on_object : {true, false}) {
    SetUp();
    if (on_object) {
      poke16(P + PART_PARENT, kO);
      base(O + OBJ_WORLD_POS, O + OBJ_WORLD_MATRIX, {10, 20, 30}, m);
    } else {
      base(Q + PART_POS, Q + PART_MATRIX, {10, 20, 30}, m);
    }
    offset = {100, 0, 5};
    ASSERT_TRUE(call());
    // The offset is a row vector multiplied by the base matrix: 100 times the row (0, 1, 0) plus 5
    // times (0, 0, 1) is (0, 100, 5), added to (10, 20, 30). Taken as a column it would give y =
    // -80.
    EXPECT_EQ(position(), (std::array<s32, 3>{10, 120, 35})) << on_object;
    EXPECT_EQ(draw_matrix(), m) << on_object;
    TearDown();
  }
}

TEST_F(PartTrackTest, LocalRotationFollowsTheSineTable) {
  const s32 sx = 6270, cx = 15137, sy = -11585, cy = 11585, sz = 4096, cz = 15864;
  sine(0x1000, s16(sx));
  sine(0x5000, s16(cx));
  sine(0xE000, s16(sy));
  // The cosine of y: 0xE000 + 0x4000 wraps past 16 bits to 0x2000.
  sine(0x2000, s16(cy));
  sine(0x0A00, s16(sz));
  sine(0x4A00, s16(cz));
  angles = {0x1000, -0x2000, 0x0A00};
  const matrix m = {16000, -300, 200, 500, 15000, -4000, -100, 4200, 15500};
  base(Q + PART_POS, Q + PART_MATRIX, {0, 0, 0}, m);
  ASSERT_TRUE(call());
  // The shifts round down, so p and q are not opposites: 6270 * 11585 >> 14 is 4433, but with the
  // negative sine it is -4434. Both are cut to Q14 before they enter the terms below, and moving a
  // shift can change the last digit of an element.
  const s32 p = (sx * sy) >> 14, q = (sx * cy) >> 14;
  const s32 r[9] = {(cy * cz - p * sz) >> 14, (p * cz + cy * sz) >> 14, (-(cx * sy)) >> 14,
                    (-(cx * sz)) >> 14,       (cx * cz) >> 14,          sx,
                    (q * sz + sy * cz) >> 14, (sy * sz - q * cz) >> 14, (cx * cy) >> 14};
  matrix want;
  // The local rotation stands on the left of the base matrix. Each element sums its three products
  // at full width and is shifted once at the end.
  for (int i = 0; i < 3; ++i)
    for (int j = 0; j < 3; ++j)
      want[3 * i + j] = s16((r[3 * i] * m[j] + r[3 * i + 1] * m[3 + j] + r[3 * i + 2] * m[6 + j]) >> 14);
  EXPECT_EQ(draw_matrix(), want);
}

TEST_F(PartTrackTest, BuilderFollowsTheModelAndTheVariantsFlags) {
  // A builder of 0 means that nothing is drawn, as for models 127 and -1; 128 is drawn. The plain
  // routine uses kModelPacket even with both flags set. In the variant, 0x1000 in bank_flags leads
  // to the other two builders, and 0x200 in draw_flags picks kModelPacketAlt over
  // kModelPacketThird. The row with 0xFDFF and 0xEFFF sets every bit but those two.
  struct draw_case {
    u32 routine;
    s16 model;
    u16 draw_flags, bank_flags;
    u32 builder;
  } cases[] = {
      {kPart, 200, 0x200, 0x1000, bp::kModelPacket},
      {kPart, 127, 0, 0, 0},
      {kPart, -1, 0, 0, 0},
      {kVariant, 200, 0x200, 0x1000, bp::kModelPacketAlt},
      {kVariant, 200, 0, 0x1000, bp::kModelPacketThird},
      {kVariant, 128, 0xFDFF, 0xEFFF, bp::kModelPacket},
      {kVariant, 127, 0x200, 0, 0},
  };
  for (const auto& c : cases) {
    SetUp();
    poke16(P + PART_MODEL, u16(c.model));
    poke16(O + OBJ_DRAW_FLAGS, c.draw_flags);
    poke16(O + OBJ_TRACK_SELECT, c.bank_flags);
    poke16(P + PART_REQUESTS, 1);
    poke32(P + PART_ROUTINE, kRequest);
    ASSERT_TRUE(call(c.routine));
    int drawn = 0;
    for (u32 b : {bp::kModelPacket, bp::kModelPacketAlt, bp::kModelPacketThird}) drawn += count(b);
    EXPECT_EQ(drawn, c.builder ? 1 : 0) << std::hex << c.routine << " " << c.model;
    if (c.builder) {
      auto d = calls_of(c.builder).at(0);
      EXPECT_EQ(d.a[0], u32(c.model));
      EXPECT_EQ(d.a[1], P + PART_POS);
      EXPECT_EQ(d.a[2], P + PART_MATRIX);
      if (c.builder == bp::kModelPacketThird) {
        EXPECT_EQ(d.a[3], 15u);
        // The fifth argument is on the stack, past the four words the calling convention sets
        // aside for the register arguments.
        EXPECT_EQ(peek32(d.sp + 16), 1550u);
      }
    }
    EXPECT_EQ(count(kRequest), 1);  // served whether or not a model is drawn
    EXPECT_EQ(g::r(g::SP), kStackTop);
    TearDown();
  }
}

TEST_F(PartTrackTest, RequestsRunTheRoutineThenThrowAPiece) {
  // Bit 0 is served first, and the requests are read again after the routine returns: in the
  // second row the part starts with 1, the routine adds 2 and a piece is thrown in the same call.
  // A routine address of 0 is not called, yet its bit is cleared.
  struct request_case {
    u16 bits;
    u32 routine;
    bool routine_sets_piece;
    s32 allocated;
    bool called, thrown, anchored;
  } cases[] = {
      {3, kRequest, false, kPiece, true, true, false},
      {1, kRequest, true, kPiece, true, true, false},   // a piece asked for by the routine
      {2, kRequest, false, kPiece, false, true, true},  // anchored on the object's primary record
      {2, kRequest, false, -1, false, false, false},    // pool full: the bit is cleared all the same
      {1, 0, false, kPiece, false, false, false},
      {0, kRequest, false, kPiece, false, false, false},
  };
  constexpr s32 kAnchor = 64;
  const u32 A = pool_record(kAnchor);
  for (u32 routine : {kPart, kVariant}) {
    for (const auto& c : cases) {
      SCOPED_TRACE(testing::Message() << std::hex << routine << std::dec << " bits " << c.bits << " anchored "
                                      << c.anchored);
      SetUp();
      poke16(P + PART_REQUESTS, c.bits);
      poke32(P + PART_ROUTINE, c.routine);
      stub_ret(bp::kAlloc, u32(c.allocated));
      stub(kRequest, [c](u32) {
        if (c.routine_sets_piece) g::wr16(g::r(g::A0) + PART_REQUESTS, g::rd16(g::r(g::A0) + PART_REQUESTS) | 2);
      });
      // A sine that differs from the cosine tells the two horizontal speeds apart.
      stub(bp::kFloatSine, [](u32) { g::f(0, g::fs::of_bits(f32_bits(0.25f))); });
      // The piece is expected to take 0x0ABC from this word, without the ones in its upper half.
      poke32(P + 104, 0xFFFF0ABCu);
      poke32(O + OBJ_WORLD_POS + 4, u32(-4321));  // the floor of a piece while O +282 bit 0x20 is clear
      offset = {0x123, 0x25, 0x3FF};
      // The draw x becomes 0x1456 + 0x123 = 0x1579. The piece's third angle below nevertheless
      // uses 0x456, which matches the low twelve bits of the parent's x; those of the draw x would
      // be 0x579.
      base(Q + PART_POS, Q + PART_MATRIX, {0x1456, 0, 0}, kBase);
      // The object names its anchor by pool index at +160. The anchor stands at (100, 200, 300),
      // and the piece records its own position less that one.
      if (c.anchored) {
        poke16(O + 160, u16(kAnchor));
        poke16(A + bp::REC_KIND, 1);
        poke32(A + bp::REC_HANDLER, 0x80099990u);
        for (u32 i = 0; i < 3; ++i) poke32(A + OBJ_WORLD_POS + 4 * i, 100 * (i + 1));
      }
      // The piece record with the last object's leftovers in every field but
      // the links.
      fixture::stale_record(kPiece);
      fixture::record_image want(kPiece);
      ASSERT_TRUE(call(routine));
      EXPECT_EQ(peek16(P + PART_REQUESTS), 0);
      EXPECT_EQ(count(kRequest), c.called ? 1 : 0);
      EXPECT_EQ(count(bp::kAlloc), (c.bits & 2) || c.routine_sets_piece ? 1 : 0);
      if (c.thrown) {
        // Every field of the piece, zeros included; the rest keeps its
        // leftover (the offset from an anchor too, on a free piece).
        // From this call's draw position: Q's (0x1456, 0, 0) plus the track
        // offset. Speed (0x25 & 31) + 128 = 133: trunc(-1 * 133), 256 +
        // (0x3FF & 0x1FF), trunc(0.25 * 133). Spins: 512 + the low byte 0x79
        // of x, 256 - (x & 31), 0.
        piece_image::free_piece(want, {bp::kFreePiece,
                                       kPiece,
                                       0x0ABC,
                                       -4321,
                                       {0x1579, 0x25, 0x3FF},
                                       {0xC000, 0, 0x456 + 2432},
                                       {-133, 767, 33},
                                       {512 + 0x79, 256 - 25, 0}});
        if (c.anchored) {
          piece_image::anchored(want, kAnchor, bp::kAttachedPiece, {0x1579 - 100, 0x25 - 200, 0x3FF - 300});
        }
        want.check();
        const auto all = called_addrs();
        // The piece is allocated before its heading is worked out, and nothing is called after the
        // sine. The request routine, when called, comes directly before the allocator.
        EXPECT_EQ(std::vector<u32>(all.end() - 3, all.end()), (std::vector<u32>{bp::kAlloc, bp::kCos, bp::kFloatSine}));
        if (c.called) {
          EXPECT_EQ(all.end()[-4], kRequest);
        }
      } else {
        // Without a piece the image is compared unaltered: the record must still hold its
        // leftovers.
        want.check();
      }
      TearDown();
    }
  }
}

// Only bit 1 throws a piece: bit 0 set again by the request routine, or the
// bits above 1, throw none and stay as they are.
TEST_F(PartTrackTest, OnlyBitOneThrowsAPiece) {
  // First row: the routine raises bit 0 again and it is still there afterwards, so the bit has to
  // be cleared before the routine is called; clearing it later would lose the new request. In the
  // last row only bit 0 goes: 0xFFFD becomes 0xFFFC, which already holds the 0x4000 the routine
  // adds.
  struct C {
    u16 bits, set_by_routine, left;
  } cases[] = {{1, 1, 1}, {0xFFFC, 0, 0xFFFC}, {0xFFFD, 0x4000, 0xFFFC}};
  for (const C& c : cases) {
    SetUp();
    poke16(P + PART_REQUESTS, c.bits);
    poke32(P + PART_ROUTINE, kRequest);
    stub_ret(bp::kAlloc, u32(kPiece));
    stub(kRequest,
         [c](u32) { g::wr16(g::r(g::A0) + PART_REQUESTS, g::rd16(g::r(g::A0) + PART_REQUESTS) | c.set_by_routine); });
    ASSERT_TRUE(call());
    EXPECT_EQ(count(bp::kAlloc), 0) << c.bits;
    EXPECT_EQ(peek16(P + PART_REQUESTS), c.left) << c.bits;
    TearDown();
  }
}

// The allocator's answer for the thrown piece on both sides of the pool's
// end: the pool's last record becomes the piece; an answer past the pool, or
// below 0 other than -1, is a full pool and nothing is written there.
TEST_F(PartTrackTest, PieceIndexAtThePoolsEnd) {
  for (const auto& e : pool_bounds::kIndexEdges) {
    SCOPED_TRACE(e.index);
    SetUp();
    poke16(P + PART_REQUESTS, 2);
    poke32(P + PART_ROUTINE, kRequest);
    stub(kRequest);
    stub_ret(bp::kAlloc, u32(s32(e.index)));
    // 399 is the pool's last index, and -2 falls two records before its start. The filler makes a
    // write to either show.
    fill(pool_record(399), bp::kRecordSize, 0xCC);
    fill(pool_record(-2), bp::kRecordSize, 0xCC);
    pool_bounds::fill_past_pool();
    ASSERT_TRUE(call());
    EXPECT_EQ(peek32(pool_record(399) + bp::REC_HANDLER), e.in_pool ? bp::kFreePiece : 0xCCCCCCCCu);
    EXPECT_EQ(peek32(pool_record(-2)), 0xCCCCCCCCu);
    for (u32 o = 0; o < bp::kRecordSize; o += 4) ASSERT_EQ(peek32(pool_record(400) + o), 0x01010101u);
    TearDown();
  }
}

TEST_F(PartTrackTest, VariantReadsItsOwnConstants) {
  // With the plain scale at 0, a variant that read it would leave the part at the parent's x of
  // 1000 instead of 1050.
  pokef(kScaleK, 0.0f);
  pokef(kFactor2, 2.0f);
  pokef(kDivisor2, 8.0f);
  poke16(O + 256, 100);
  poke16(P + PART_REQUESTS, 2);
  std::vector<float> args;
  // The angle arrives in f12, the first float argument. Here it is 100 * 2 / 8 = 25; comparing the
  // whole vector also checks that the cosine is taken just once.
  stub(bp::kCos, [&](u32) {
    args.push_back(g::f(12).host());
    g::f(0, g::fs::of_bits(f32_bits(1.0f)));
  });
  offset = {50, 0, 0};
  ASSERT_TRUE(call(kVariant));
  EXPECT_EQ(args, (std::vector<float>{25.0f}));
  EXPECT_EQ(position()[0], 1050);
}

TEST_F(PartTrackTest, ModelCycleStepsThroughItsRangeWhileNotPaused) {
  std::vector<s16> drawn;
  stub(kPart, [&](u32) { drawn.push_back(s16(peek16(P + PART_MODEL))); });
  poke16(P + PART_MODEL, 10);
  poke16(P + PART_MODEL_ALT, 12);
  for (int i = 0; i < 5; ++i) ASSERT_TRUE(call(kCycle));
  // The model is drawn before it is stepped, so the starting 10 appears first, and after the last
  // model, 12, the cycle returns to the first.
  EXPECT_EQ(drawn, (std::vector<s16>{10, 11, 12, 10, 11}));
  EXPECT_EQ(peek16(P + PART_TRACK_FIRST_MODEL), 10);
  // The fifth call left the model at 12. While paused the part is still drawn, but the model
  // stays.
  poke16(kPause, 1);
  ASSERT_TRUE(call(kCycle));
  ASSERT_TRUE(call(kCycle));
  EXPECT_EQ(drawn.back(), 12);
  EXPECT_EQ(peek16(P + PART_MODEL), 12);

  SetUp();
  // The list belongs to the test and not to the fixture, so SetUp does not empty it.
  drawn.clear();
  stub(kPart, [&](u32) { drawn.push_back(s16(peek16(P + PART_MODEL))); });
  poke16(P + PART_TRACK_FIRST_MODEL, 12);
  poke16(P + PART_MODEL, 12);
  poke16(P + PART_MODEL_ALT, 12);
  for (int i = 0; i < 3; ++i) ASSERT_TRUE(call(kCycle));
  EXPECT_EQ(drawn, (std::vector<s16>{12, 12, 12}));
  EXPECT_EQ(calls_of(kPart).at(0).a[0], P);
  EXPECT_EQ(g::r(g::SP), kStackTop);

  // A model below the cycle's range: the first model below the last steps
  // it, the first equal to or above the last leaves it where it is.
  struct C {
    s16 first, last;
    std::vector<s16> drawn;
    s16 after;
  };
  // A first model already stored is not replaced by the current one: were 5 taken as the first in
  // the second row, the model would step to 6.
  const C cases[] = {{11, 12, {5, 6}, 7}, {12, 12, {5, 5}, 5}, {13, 12, {5, 5}, 5}};
  for (const C& c : cases) {
    SetUp();
    drawn.clear();
    stub(kPart, [&](u32) { drawn.push_back(s16(peek16(P + PART_MODEL))); });
    poke16(P + PART_TRACK_FIRST_MODEL, u16(c.first));
    poke16(P + PART_MODEL, 5);
    poke16(P + PART_MODEL_ALT, u16(c.last));
    for (int i = 0; i < 2; ++i) ASSERT_TRUE(call(kCycle));
    EXPECT_EQ(drawn, c.drawn) << c.first;
    EXPECT_EQ(s16(peek16(P + PART_MODEL)), c.after) << c.first;
  }
}

// The pose of either routine turned on every axis on the object's or the
// parent part's full frame, mirrored or not, through the routine's own
// position scale (the other routine's a different one).
TEST_F(PartTrackTest, PoseOnEitherFrameThroughTheRoutinesOwnScale) {
  for (bool variant : {false, true}) {
    // A parent part's frame and the part's own draw pose lie at the same record offsets, which is
    // why PART_POS and PART_MATRIX stand twice.
    const fixture::part_pose_layout L = {P,
                                         O,
                                         Q,
                                         variant ? kScaleK2 : kScaleK,
                                         PART_PARENT,
                                         s16(kO),
                                         OBJ_PART_CONTROL,
                                         OBJ_WORLD_POS,
                                         OBJ_WORLD_MATRIX,
                                         PART_POS,
                                         PART_MATRIX,
                                         kSineTable,
                                         PART_POS,
                                         PART_MATRIX};
    const auto start = [&] {
      SetUp();
      // Takes the place of the fixture's evaluation stub, so the offset and angles members play no
      // part here.
      stub(kTrackEval, [](u32) { fixture::write_track_pose(); });
      // The other routine's scale is 7/65536 against the right 4/65536, so using it would turn an
      // offset of 100 under an identity base into 175.
      pokef(variant ? kScaleK : kScaleK2, 7.0f / 65536.0f);
      poke16(P + PART_PARENT, u16(kQ));
      // The object gets a decoy position and Q the frame's, so a pose built on the wrong record is
      // displaced.
      for (u32 i = 0; i < 3; ++i) {
        poke32(O + OBJ_WORLD_POS + 4 * i, u32(fixture::kDecoyPos[i]));
        poke32(Q + PART_POS + 4 * i, u32(fixture::kFramePos[i]));
      }
    };
    fixture::check_part_pose(
        L, start, [&] { return call(variant ? kVariant : kPart); }, [this] { TearDown(); });
  }
}

// The thrown piece's heading through the plain routine's own factor and
// divisor (the variant's differ).
TEST_F(PartTrackTest, ThrownPieceTakesThePlainRoutinesOwnHeadingConstants) {
  pokef(kFactor, 3.0f);
  pokef(kDivisor, 7.0f);
  pokef(kFactor2, 2.0f);
  pokef(kDivisor2, 8.0f);
  poke16(O + OBJ_WORLD_ANGLE_Y, 100);
  // The heading is worked out for a thrown piece, so the test has to raise bit 1.
  poke16(P + PART_REQUESTS, 2);
  std::vector<float> args;
  stub(bp::kCos, [&](u32) {
    args.push_back(g::f(12).host());
    g::f(0, g::fs::of_bits(f32_bits(1.0f)));
  });
  ASSERT_TRUE(call(kPart));
  // About 42.86; the variant's constants would give 25. The floats are compared exactly, so the
  // product is formed first and then divided, in single precision.
  const float h = (100.0f * 3.0f) / 7.0f;
  EXPECT_EQ(args, (std::vector<float>{h}));
}

}  // namespace
