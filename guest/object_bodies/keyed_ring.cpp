// The keyed-object ring: four remembered key words, each with the pool index
// of the object made for it, so that a keyed object is made only once for a
// key until the ring forgets it. Lookups start at the most recently filled
// entry.
#include "guest/object_bodies/object_bodies.h"

using namespace object_bodies;

namespace {

// The entry of key k in the order start + 3, + 2, + 1, + 0: its index
// (sign-extended), or -2 when no entry holds k.
// A pass is 7 words; one that goes round again runs them once more.
s32 ring_find(u32 k) {
  const u32 s = g::rd32(kRingStart);
  g::charge(3);
  for (u32 j = 4; j-- > 0;) {
    const u32 e = ring_entry(s + j);
    const bool found = g::rd32(e) == k;
    if (found || j == 0) {
      g::charge(7);
      if (found) return g::rds16(e + 4);
    } else {
      gx::loop_pass(7, 7);
    }
  }
  return -2;
}

}  // namespace

// (k): v0 = the index of the entry holding k, -2 for none, -1 for k = -1.
GUEST_ROUTINE(800B5690, 800B56E8) {
  const u32 k = g::r(g::A0);
  g::pc(0x800B5694u);
  // The split between the steps is an estimate: 3 for the key's test, the
  // return of -1 (2), the lookup's 3 and a pass's 7, the found index's 3
  // with its return (2), -2 (1) with its own (2).
  g::charge(3);
  if (k == 0xFFFFFFFFu) {
    g::r(g::V0, 0xFFFFFFFFu);
    gx::skips(3 + 7 + (3 + 2) + (1 + 2));  // the lookup and its two returns
    g::ret();
    return;
  }
  const s32 v = ring_find(k);
  g::r(g::V0, u32(v));
  if (v != -2) {
    g::charge(3);
    gx::skips(2 + (1 + 2));  // the returns of -1 and of -2
  } else {
    g::charge(1);
    gx::skips(2 + (3 + 2));  // the returns of -1 and of the found index
  }
  g::ret();
}

// (k): v0 = the index of the new keyed object, or -1 when k is -1, the ring
// remembers k or the pool is full.
// The split between the steps is an estimate: the frame's three words and
// the key's test 3; the lookup as 0x800B5690's 10 and its answer's test 3;
// the creation's move and pair 3; its answer's test 3; the body's stores 9;
// the flag's test 3 and its store 4; the ring's set-up 2, a pass 9 (its
// entry's test 6, the step and the branch back 3) and the entry's stores 5;
// the index's return 3, the -1's 1, the shared end 2. Each holds its share
// of the 26 words of the range that no step names, in proportion to its
// words (the second term of each; the lookup's beside its call, the
// creation's with its move). The creation's site is placed by these words.
GUEST_ROUTINE(800B56EC, 800B5854) {
  constexpr int kOpen = 3 + 3 + 3, kLookupShare = 4, kLookup = 3 + 7 + kLookupShare, kAnswer = 3 + 1, kCreateShare = 1,
                kCreate = 1 + 2 + kCreateShare, kIndex = 3 + 1, kBody = 9 + 4, kFlag = 3 + 1, kLink = 4 + 2;
  constexpr int kRingSetUp = 2 + 1, kTest = 6 + 3, kStep = 3 + 1, kPass = kTest + kStep, kRecord = 5 + 2;
  constexpr int kEndIndex = 3 + 1, kEndNone = 1, kEnd = 2 + 1;
  constexpr u32 kCreateSite = 0x800B56ECu + 4 * (kOpen + kLookup + kAnswer + kCreateShare + 1);
  constexpr int kAfterCall = kIndex + kBody + kFlag + kLink + kRingSetUp + kPass + kRecord + kEndIndex;
  gx::frame fr(24, 20);
  fr.keep(g::S0, 16);
  // The -1's return and the shared end (the index's return left out).
  auto none = [&]() {
    g::r(g::V0, 0xFFFFFFFFu);
    g::charge(kEndNone + kEnd);
    fr.restore(g::S0, 16);
    fr.pop();
    g::ret();
  };
  const u32 k = g::r(g::A0);
  g::charge(kOpen);
  if (k == 0xFFFFFFFFu) {
    gx::skips(kLookup + kAnswer + kCreate + kAfterCall);  // the lookup, the creation, the ring, the index's return
    return none();
  }
  g::charge(kLookupShare);
  const s32 found = ring_find(k);
  g::charge(kAnswer);
  if (found >= -1) {
    gx::skips(kCreate + kAfterCall);  // the creation, the ring, the index's return
    return none();
  }
  g::r(g::S0, k);
  g::charge(kCreateShare);
  if (!gx::call1(kCreateObject, kCreateSite, k)) return;  // new record, body initialised
  const s32 i = s16(g::r(g::V0));
  g::charge(kIndex);
  if (i < 0) {
    gx::skips(kAfterCall - kIndex);  // the body, the ring, the index's return
    return none();
  }
  const u32 b = body(i);
  g::wr16(b + in_block(OBJ_BOUND_INDEX), u16(i));
  g::wr16(b + in_block(OBJ_BOUND_ID), g::rd16(b + in_block(REC_ID)));
  g::wr16(b + in_block(OBJ_PARTNER_ID), 0);
  g::charge(kBody + kFlag);
  if (!(g::rd8(prog::kGameFlags) & 0x80u)) {
    g::wr32(b + in_block(OBJ_STATE_FLAGS), g::rd32(b + in_block(OBJ_STATE_FLAGS)) | OBJF_LINK_FED);
    g::charge(kLink);
  } else {
    gx::skips(kLink);  // the flag's store
  }
  const u32 s = g::rd32(kRingStart);
  g::charge(kRingSetUp);
  bool recorded = false;
  for (u32 j = 0; j < 4; ++j) {
    const u32 n = (s + j) & 3u;
    const u32 e = ring_entry(n);
    g::charge(kTest);
    if (g::rds16(e + 4) < 0) {
      gx::skips(kStep);  // the pass's step
      g::wr32(e, k);
      g::wr16(e + 4, u16(i));
      g::wr32(kRingStart, (n + 1) & 3u);
      g::charge(kRecord);
      recorded = true;
      break;
    }
    gx::pass_end(j + 1 < 4, kStep, kPass);
  }
  if (!recorded) gx::skips(kRecord);  // the entry's stores
  g::r(g::V0, u32(i));
  g::charge(kEndIndex + kEnd);
  gx::skips(kEndNone);  // the -1's return
  fr.restore(g::S0, 16);
  fr.pop();
  g::ret();
}
