// Creates one multi-part object of the side's type at a fixed place: the
// first part gets position, angles and flags, the part that a search along
// the active list finds is marked, and the third part gets its handler.
#include "guest/screen_sequence/screen_sequence.h"
#include "guest/object_pool/part_search.h"

using namespace screen_sequence;

namespace {

constexpr u32 kTypeSide0 = 76, kTypeSide1 = 88;

// The part of kind 2 tagged 17 along the chain from index j: its index, -2
// at the chain's end or a stop mark, -3 at a part of another kind.
s32 search(s32 j) {
  static constexpr object_pool::part_walk kWalk{.pass_pc = 0x80019780u,
                                                .pass = 4,
                                                .pass_loop = 0,
                                                .in_pool = 6,
                                                .in_pool_loop = 0,
                                                .kind = 4,
                                                .not_object = 2,
                                                .wrong = 0,
                                                .part = 3,
                                                .next_loop = 4,
                                                .none = -2,
                                                .wrong_kind = -3};
  return object_pool::walk_part_chain(j, 17, kWalk);
}

// The words of the walk's answers (an estimate, see below) and of the whole
// walk: its pass (4 + 6 + 4 + 2 + 3 + 4) and its answers.
constexpr int kNoneAnswer = 6, kWrongAnswer = 5, kFoundAnswer = 6;
constexpr int kWalkWords = 23 + kNoneAnswer + kWrongAnswer + kFoundAnswer;
// The words of the walk's start for each kind of first part.
constexpr int kObjectStart = 4, kPartStart = 10, kOtherStart = 4;

}  // namespace

// The split between the steps is an estimate: nine words up to the creation's
// call and seven for its answer; fifty-two for the first part's fields (28)
// and the choice of the walk's start (six, then four for an object, ten for
// a part, four for another kind); the walk's pass (the part walk's points)
// and its three answers (six at the chain's end or stop, five at another
// kind, six for a part found), forty in all; ten for the found part's
// marks, eleven for the handler, five for the return.
GUEST_ROUTINE(80019670, 80019884) {
  gx::frame fr(24, 16);
  const u32 type = g::rd32(kSide) == 0 ? kTypeSide0 : kTypeSide1;
  g::charge(5);  // the frame's two words and the side's three; the call's moves below
  if (!gx::call2(kCreateMultiPart, 0x8001968Cu, type, 0)) return;
  g::wr16(kPlacedObject, u16(g::r(g::V0)));
  const s16 first = s16(g::r(g::V0));
  g::charge(7);
  if (!object_pool::in_pool(first)) {      // no object made
    gx::skips(52 + kWalkWords + 10 + 11);  // every step after the creation
    g::charge(3);
    fr.pop();
    g::ret();
    return;
  }

  const u32 p = pool_record(first);
  g::wr32(
      p + object_record::OBJ_STATE_FLAGS,
      (g::rd32(p + object_record::OBJ_STATE_FLAGS) & ~object_record::OBJF_LINK_FED) | object_record::OBJF_START_ACTION);
  g::wr16(p + object_record::OBJ_TRACK_SELECT, 612);
  g::wr32(p + object_record::OBJ_LOCAL_POS, u32(-18432));
  g::wr32(p + (object_record::OBJ_LOCAL_POS + 4), 31631);
  g::wr32(p + (object_record::OBJ_LOCAL_POS + 8), u32(-45056));
  g::wr16(p + object_record::OBJ_LOCAL_ANGLES, 0);
  g::wr16(p + object_record::OBJ_LOCAL_ANGLE_Y, 0xBB50);
  g::wr16(p + object_record::OBJ_LOCAL_ANGLE_Z, 0);
  g::charge(28);

  const s16 kind = g::rds16(p + object_record::REC_KIND);
  s32 found = -3;
  g::charge(6);
  if (kind == 1) {
    g::charge(kObjectStart);
    gx::skips(kPartStart + kOtherStart);
    found = search(object_pool::next_index(p));
  } else if (kind == 2) {
    g::charge(kPartStart);
    gx::skips(kObjectStart + kOtherStart);
    // An owner index outside the pool opens no chain: the walk starts at its
    // end.
    const s16 owner = g::rds16(p + object_record::PART_OWNER);
    found = search(object_pool::in_pool(owner) ? object_pool::next_index(pool_record(owner)) : object_pool::kNone);
  } else {
    g::charge(kOtherStart);
    gx::skips(kObjectStart + kPartStart + kWalkWords);  // no walk
  }
  if (kind == 1 || kind == 2) {
    // The walk's answer: its own words, the other two left out.
    if (found >= 0) {
      g::charge(kFoundAnswer);
      gx::skips(kNoneAnswer + kWrongAnswer);
    } else if (found == -2) {
      g::charge(kNoneAnswer);
      gx::skips(kFoundAnswer + kWrongAnswer);
    } else {
      g::charge(kWrongAnswer);
      gx::skips(kFoundAnswer + kNoneAnswer);
    }
  }
  g::charge(4);
  if (found >= 0) {
    const u32 r = pool_record(found);
    g::wr16(r + object_record::PART_MODEL, u16(-2));
    g::wr16(r + object_record::PART_MODEL_ALT, u16(-2));
    g::charge(6);
  } else {
    gx::skips(6);  // the found part's marks
  }

  // The third part: reached along the part chain rather than assumed at
  // index first + 2, so that parts taken from a reordered free list are
  // found too.
  const s16 again = g::rds16(kPlacedObject);
  const s16 second = object_pool::next_index(pool_record(again));
  g::charge(5);
  if (object_pool::in_pool(second)) {
    const s16 third = object_pool::next_index(pool_record(second));
    g::charge(3);
    if (object_pool::in_pool(third)) {
      g::wr32(pool_record(third) + object_record::REC_HANDLER, kPartRoutine);
      g::charge(3);
    } else {
      gx::skips(3);  // the handler's store
    }
  } else {
    gx::skips(6);  // the third part and the handler's store
  }
  g::charge(3);
  fr.pop();
  g::ret();
}
