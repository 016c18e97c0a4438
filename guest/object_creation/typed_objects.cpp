// Objects created from a numbered object type: the type table gives the
// handler and the data address, the caller the position and orientation,
// and an object named by its id, when there is one, the frame the new
// object is attached to. Two type rules come first: the DIP switches turn
// one type into another, and a run of types sets the creation marker.
#include "guest/object_creation/object_creation.h"

using namespace object_creation;

namespace {

constexpr u32 kFrame = 64;
enum : u32 { F_S = 16, F_S0 = 40, F_RA = 60 };  // the transposed matrix, kept registers
constexpr s32 kIdentity[9] = {0x4000, 0, 0, 0, 0x4000, 0, 0, 0, 0x4000};
constexpr int kEndWords = 9;  // the result and the kept registers, up to the return's pair

void finish(gx::frame& fr, s32 result) {
  g::r(g::V0, u32(result));
  for (u32 i = 0; i < 5; ++i) fr.restore(g::S0 + int(i), F_S0 + 4 * i);
  g::charge(kEndWords);
  fr.pop();
  g::ret();
}

}  // namespace

// a0 = type, a1 = position (three words), a2 = angles (three halfwords),
// a3 = id of the object to attach to or -1; v0 = the new record's index, or
// -1 for a type outside 1..461 or an empty pool.
// The code gives the three landing points; the 33 words before the first
// are the frame and the type's range test 14, type 11's test 3 and the
// switch 5, the jump table's range test 4 and its jump 7; the landing points
// 5 (2222 by a jump to the shared store, 7777, the store, the word before
// the allocation's call). After the call the split between the steps is an
// estimate, each step holding its share of the words no step names: the
// index's test 2; the record's words 28; the data marks' three tests 3 each
// and the two stores 3 each; the position 19; the orientation's call 6; the
// parent 3; the id's test 4, its lookup 4 and the answer's test 4; the
// kind's tests 3 and 2 and the frame's addresses (4 for each kind, 2 for the
// identity); the attachment 7 (the handler's test 3 and store 2, the
// parent 2); the transposed matrix 35, its product's call 5, the difference
// 16, the offset 30 a row; the handler's test 4 and store 2; the end 9. The
// calls stand where these estimates put them.
GUEST_ROUTINE(800333A0, 80033874) {
  constexpr int kRangeTest = 14, kType11Test = 3, kType11 = 5, kJumpTest = 4, kJump = 7, kLandings = 5, kAllocCall = 2;
  constexpr int kIndexTest = 2, kInit = 28, kMarkTest = 3, kMarkStore = 3, kMarks = 3 * kMarkTest + 2 * kMarkStore;
  constexpr int kPosition = 19, kParent = 3, kIdTest = 4, kAnswerTest = 4, kKindAddresses = 4;
  constexpr int kKinds = 3 + kKindAddresses + 2 + kKindAddresses + 2, kAttach = 3 + 2 + 2;
  constexpr int kTransposed = 35, kDifference = 16, kOffsetRow = 30, kHandlerTest = 4;
  constexpr int kFrameSteps = kKinds + kAttach + kTransposed + 5 + kDifference + 3 * kOffsetRow;
  constexpr int kFound = kAnswerTest + kFrameSteps, kLookup = 4 + kFound;
  constexpr int kAfterIndex = kInit + kMarks + kPosition + 6 + kParent + kIdTest + kLookup + kHandlerTest + 2;
  static_assert(gx::words(0x800333A0u, 0x80033420u) == kRangeTest + kType11Test + kType11 + kJumpTest + kJump);
  static_assert(kIndexTest + kAfterIndex + kEndWords == gx::words(0x80033440u, 0x8003386Cu));
  // The calls after the allocation, past the words the estimates put before them.
  constexpr u32 kAfterAlloc = 0x80033440u;
  constexpr u32 kOrientSite = kAfterAlloc + 4u * (kIndexTest + kInit + kMarks + kPosition + 4);
  constexpr u32 kFindSite = kOrientSite + 8u + 4u * (kParent + kIdTest + 2);
  constexpr u32 kProductSite = kFindSite + 8u + 4u * (kAnswerTest + kKinds + kAttach + kTransposed + 3);
  gx::frame fr(kFrame, F_RA);
  const u32 sp = fr.sp();
  u32 type = g::r(g::A0);
  const u32 position = g::r(g::A1), angles = g::r(g::A2), id = g::r(g::A3);
  for (u32 i = 0; i < 5; ++i) fr.keep(g::S0 + int(i), F_S0 + 4 * i);
  g::charge(kRangeTest);
  if (type - 1u >= kTypes) {
    gx::skips(kType11Test + kType11 + kJumpTest + kJump + kLandings + kAllocCall + kIndexTest +
              kAfterIndex);  // all but the end
    return finish(fr, -1);
  }

  g::charge(kType11Test);
  if (type == 11) {
    if ((gx::io_rd16(kDipSwitches) & 0x40u) == 0) type = 13;
    g::charge(kType11);
  } else {
    gx::skips(kType11);  // the switch's test
  }
  g::charge(kJumpTest);
  if (type - 26u < 14u) {
    const u32 target = g::rd32(kTypeJumps + 4 * (type - 26u));
    g::charge(kJump);
    if (target == kMarker2222 || target == kMarker7777) {
      g::pc(target);
      g::wr16(kSideTag, target == kMarker2222 ? 2222 : 7777);
      if (target == kMarker2222) {
        g::charge(4);
        gx::skips(1);  // 7777
      } else {
        g::charge(3);
        gx::skips(2);  // 2222 and its jump
      }
    } else if (target != kMarkerNone) {
      g::jump(target);
      return;
    } else {
      g::charge(1);
      gx::skips(kLandings - 1);  // the two marks and their store
    }
  } else {
    g::charge(1);
    gx::skips(kJump + kLandings - 1);  // the jump, the two marks and their store
  }

  if (!g::call(kAlloc, 0x80033438u)) return;
  const s32 index = g::rs(g::V0);
  g::charge(kIndexTest);
  if (!object_pool::in_pool(index)) {  // a full pool (or an answer outside it)
    gx::skips(kAfterIndex);            // the record's steps
    return finish(fr, -1);
  }
  const u32 r = record(index);
  g::wr16(r + REC_INDEX, u16(index));
  g::wr16(r + REC_FLAGS, RECF_DEFERRED);
  g::wr16(r + REC_KIND, 5);
  for (u32 i = 0; i < 4; ++i) g::wr16(r + REC_WORK + 2 * i, 0);
  const u32 entry = kKindTable + 8 * type;
  g::wr32(r + REC_HANDLER, g::rd32(entry + 4));
  g::wr16(r + SEQ_FRAME, 0);
  const u32 data = g::rd32(entry);
  g::wr32(r + SEQ_TABLE, data);
  g::charge(kInit + kMarkTest);
  if (data == kDataMarkA) {
    g::wr16(kSideTag, 2222);
    g::charge(kMarkStore);
    gx::skips(2 * kMarkTest + kMarkStore);  // the other two tests, 7777
  } else if (g::charge(kMarkTest), data == kDataMarkC) {
    g::wr16(kSideTag, 2222);
    g::charge(kMarkStore);
    gx::skips(kMarkTest + kMarkStore);  // the last test, 7777
  } else if (g::charge(kMarkTest), data == kDataMarkB) {
    g::wr16(kSideTag, 7777);
    g::charge(kMarkStore);
    gx::skips(kMarkStore);  // 2222
  } else {
    gx::skips(2 * kMarkStore);  // the two stores
  }
  for (u32 k = 0; k < 3; ++k) g::wr32(r + SEQ_POS + 4 * k, g::rd32(position + 4 * k));
  g::charge(kPosition);
  if (!call4(kRotXYZ, kOrientSite, u32(s32(g::rds16(angles))), u32(s32(g::rds16(angles + 2))),
             u32(s32(g::rds16(angles + 4))), r + SEQ_MATRIX))
    return;
  g::wr16(r + SEQ_PARENT, 0xFFFF);
  g::charge(kParent + kIdTest);

  if (id != 0xFFFFFFFFu) {
    g::r(g::A0, u32(s32(s16(id))));
    g::charge(2);
    if (!g::call(kFindObject, kFindSite)) return;
    const s32 j = s16(g::r(g::V0));
    g::charge(kAnswerTest);
    if (object_pool::in_pool(j)) {  // an index outside the pool: not found
      const u32 q = record(j);
      const object_math::record_frame f = object_math::frame_of(q);
      const s32 kind = g::rds16(q + REC_KIND);
      g::charge(3);
      if (kind == KIND_OBJECT) {
        g::charge(kKindAddresses);
        gx::skips(2 + kKindAddresses + 2);  // the kind-2 test, its addresses, the identity
      } else if (g::charge(2), kind == KIND_PART) {
        g::charge(kKindAddresses);
        gx::skips(kKindAddresses + 2);  // the kind-1 addresses, the identity
      } else {
        g::charge(2);
        gx::skips(2 * kKindAddresses + kAttach);  // the kinds' addresses, the attachment
      }
      if (f.has) {
        g::charge(3);
        if (g::rd32(r + REC_HANDLER) == 0) {
          g::wr32(r + REC_HANDLER, kFollower);
          g::charge(2);
        } else {
          gx::skips(2);  // the follower's store
        }
        g::wr16(r + SEQ_PARENT, g::rd16(q + REC_INDEX));
        g::charge(2);
      }
      // T: the attached object's matrix, the identity for a record without
      // a frame; P its position or the origin.
      auto t = [&](u32 i) { return f.has ? s32(g::rds16(f.matrix + 2 * i)) : kIdentity[i]; };
      auto p = [&](u32 k) { return f.has ? g::rd32(f.position + 4 * k) : 0u; };
      for (u32 i = 0; i < 3; ++i)
        for (u32 k = 0; k < 3; ++k) g::wr16(sp + F_S + 2 * (3 * i + k), u16(t(3 * k + i)));
      g::charge(kTransposed);
      if (!call3(object_math::kMatrixProduct, kProductSite, sp + F_S, r + SEQ_MATRIX, r + SEQ_LOCAL_MATRIX)) return;
      s32 d[3];
      for (u32 k = 0; k < 3; ++k) d[k] = s32(g::rd32(r + SEQ_POS + 4 * k) - p(k));
      const g::fs c = g::rdf(kAttachScale);
      g::charge(kDifference);
      for (u32 i = 0; i < 3; ++i) {
        const g::fs t0 = g::fs::cvt(t(3 * i)) * c;
        const g::fs t1 = g::fs::cvt(t(3 * i + 1)) * c;
        const g::fs t2 = g::fs::cvt(t(3 * i + 2)) * c;
        const g::fs t3 = g::fs::cvt(d[0]) * t0;
        const g::fs t4 = t3 + g::fs::cvt(d[1]) * t1;
        const g::fs s = t4 + g::fs::cvt(d[2]) * t2;
        g::wr32(r + SEQ_OFFSET + 4 * i, u32(g::fs::trunc(s)));
        g::charge(kOffsetRow);
      }
    } else {
      gx::skips(kFrameSteps);  // the attachment
    }
  } else {
    gx::skips(kLookup);  // the lookup and the attachment
  }
  g::charge(kHandlerTest);
  if (g::rd32(r + REC_HANDLER) == 0) {
    g::wr32(r + REC_HANDLER, kSequenceDraw);
    g::charge(2);
  } else {
    gx::skips(2);  // the default handler's store
  }
  finish(fr, s16(index));
}
