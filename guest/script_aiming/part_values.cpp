// The script command that gives a part of the running object its two values
// (one into two halfwords and the block's part mask, one into a word), each
// announced to the other cabinet, and the part search it shares with the part
// preset command.
#include "guest/script_aiming/script_aiming.h"
#include "guest/object_pool/part_search.h"

using namespace script_aiming;

namespace script_aiming {

s32 find_part(s16 part) {
  using namespace object_pool;
  const u32 cur = g::rd32(kCurrentObject);
  g::charge(4);
  if ((g::rd16(cur + REC_FLAGS) & RECF_FINDABLE) == 0) {
    gx::skips(kFindPartWords - 4);  // the first index and the walk
    return -1;
  }
  const s32 i = next_index(cur);
  g::charge(3);
  const s32 r = walk_part_chain(i, part, kPartChainWalk);
  gx::pass_end(false, 0, kPartChainPass);  // the walk's leaving pass, charged in the walk
  return r;
}

}  // namespace script_aiming

namespace {

// The argument block of messages 0x3D and 0x3F at sp + 16.
void message_block(u32 sp, u32 b, u32 s2, s16 value) {
  g::wr16(sp + 16, g::rd16(b + in_block(REC_ID)));
  g::wr8(sp + 18, u8(s2));
  g::wr16(sp + 20, u16(value));
  g::charge(5);
}

// The words a copy of the part search in this routine holds beyond the
// walk's own, run once the walk has run (after the current record's test
// that answers -1, the rest of the copy is left out with the walk).
void part_copy(s32 found, int words) {
  if (found == -1)
    gx::skips(words);
  else
    g::charge(words);
}

// The registers' reloads (ra, s0-s3; sp's move back sits in the return's
// delay slot).
void leave(const gx::frame& fr) {
  fr.restore(g::S0, 24);
  fr.restore(g::S1, 28);
  fr.restore(g::S2, 32);
  fr.restore(g::S3, 36);
  g::charge(5);
  fr.pop();
  g::ret();
}

}  // namespace

// The split of the 211 words between the steps is an estimate: the frame 8
// and the command's operands 14; the first value's sending test 5, its
// message 11 with the queue's answer 2, the part's test 3, the object's
// models 6 (their stores 2), the part's copy of the search 51 (the walk's
// own 19 among them) with the part's models 4, the mask 8; the second
// value's test 3, its message 9, the part's test 2, the part's copy of the
// search 67 (the walk's 19 among them) with the part's request 5; the
// pointer's step 4 and the reloads 5.
GUEST_ROUTINE(800BCD80, 800BD0C8) {
  using namespace object_pool;
  // The words of each copy of the search beyond the walk's own.
  constexpr int kFirstCopy = 32, kSecondCopy = 48;
  constexpr int kMessage = 5 + 6 + 2, kOwnModels = 4 + 2, kPartModels = kFindPartWords + kFirstCopy + 4, kMask = 8,
                kFirst = 5 + kMessage + 3 + kOwnModels + kPartModels + kMask,
                kRequest = kFindPartWords + kSecondCopy + 5, kSecond = 3 + 5 + 6 + 2 + kRequest, kStep = 4;
  gx::frame fr(48, 40);
  fr.keep(g::S0, 24);
  fr.keep(g::S1, 28);
  fr.keep(g::S2, 32);
  fr.keep(g::S3, 36);
  const u32 b = g::r(g::A0);
  g::r(g::S1, b);
  g::charge(8);
  g::pc(0x800BCDA0u);
  const u32 cmd = g::rd32(b + in_block(OBJ_SCRIPT_PC));
  const u32 s3 = g::rd32(cmd + 4);
  const u32 s2 = u32(s32(g::rd32(cmd)) >> 8);
  g::r(g::S3, s3);
  g::r(g::S2, s2);
  const s16 p = s16(s2);
  const s16 a = s16(s32(s3) >> 16);
  g::charge(14);
  if (a == -1 || p >= 32) gx::skips(kFirst);  // the first value
  if (a != -1 && p < 32) {
    g::r(g::S0, u32(s32(a)));
    g::pc(0x800BCDD8u);
    g::charge(5);
    if (is_shared(g::rd32(b + in_block(OBJ_STATE_FLAGS)))) {
      message_block(fr.sp(), b, s2, a);
      if (!gx::call4(kLinkQueue, 0x800BCE10u, kEncodePartA, fr.sp() + 16, 0, kAcked)) return;
      g::charge(2);
      if (s32(g::r(g::V0)) < 0) {  // refused before any write: the command waits
        gx::skips(3 + kOwnModels + kPartModels + kMask + kSecond + kStep);  // the rest
        leave(fr);
        return;
      }
    } else {
      gx::skips(kMessage);  // the message
    }
    g::pc(0x800BCE20u);
    g::charge(3);
    if (p == 0) {
      gx::skips(kPartModels);  // the part's search and models
      const u32 cur = g::rd32(kCurrentObject);
      g::charge(4);
      if (g::rd16(cur + REC_FLAGS) & RECF_FINDABLE) {
        g::wr16(cur + OBJ_MODEL, u16(a));
        g::wr16(cur + OBJ_MODEL_LAST, u16(a));
        g::charge(2);
      } else {
        gx::skips(2);  // the models' stores
      }
    } else {
      gx::skips(kOwnModels);  // the object's models
      const s32 i = find_part(p);
      part_copy(i, kFirstCopy);
      if (i >= 0) {
        g::wr16(record(i) + PART_MODEL, u16(a));
        g::wr16(record(i) + PART_MODEL_ALT, u16(a));
        g::charge(4);
      } else {
        gx::skips(4);  // the part's models
      }
    }
    g::pc(0x800BCF20u);
    g::wr32(b + in_block(OBJ_VALUE_PARTS), g::rd32(b + in_block(OBJ_VALUE_PARTS)) | (1u << (u32(p) & 31u)));
    g::charge(kMask);
  }
  const s16 v = s16(s3);
  g::pc(0x800BCF40u);
  g::charge(3);
  if (v == -1) {
    gx::skips(kSecond - 3);  // the second value
  } else {
    g::r(g::S0, u32(s32(v)));
    message_block(fr.sp(), b, s2, v);
    if (!gx::call4(kLinkQueue, 0x800BCF70u, kEncodePartB, fr.sp() + 16, 0, kUnackedPrio3)) return;
    g::pc(0x800BCF78u);
    g::charge(2);
    if (p != 0) {
      const s32 i = find_part(p);
      part_copy(i, kSecondCopy);
      if (i >= 0) {
        g::wr16(record(i) + PART_REQUESTS, 2);
        g::wr32(record(i) + PART_SPAWN_MODEL, u32(s32(v)));
        g::charge(5);
      } else {
        gx::skips(5);  // the part's request
      }
    } else {
      gx::skips(kRequest);  // the part's search and request
    }
  }
  g::pc(0x800BD0A0u);
  g::wr32(b + in_block(OBJ_SCRIPT_PC), g::rd32(b + in_block(OBJ_SCRIPT_PC)) + 8u);
  g::charge(4);
  leave(fr);
}
