// Sound effect requests: game code enters a sound into the 30-entry request
// table (a new entry, or a refresh of a playing one of the same owner), and
// the guarded variant also stores a modulation value in the entry it used.
#include "guest/sound_service/sound_service.h"

using namespace sound_service;

namespace {

// The first entry from 0 upwards whose state is above 0 and whose code is
// `code` (and, when `other_owner` is set, whose owner differs from it); 0 for
// none.
// A pass runs 7 words; the pass that finds the entry leaves before its last.
constexpr int kFindPass = 7;
u32 find_active(s32 code, const u32* other_owner = nullptr) {
  for (u32 i = 0; i < kRequestCount; ++i) {
    const u32 e = request(i);
    const bool hit = g::rds16(e + RQ_STATE) > 0 && g::rds16(e + RQ_CODE) == code &&
                     (!other_owner || g::rd32(e + RQ_OWNER) != *other_owner);
    if (hit) {
      g::charge(kFindPass - 1);
      gx::skips(1);  // the pass's step
      return e;
    }
    gx::pass_end(i + 1 < kRequestCount, kFindPass, kFindPass);
  }
  return 0;
}

void copy_position(u32 e, u32 pos) {
  g::wr32(e + RQ_X, g::rd32(pos));
  g::wr32(e + RQ_Y, g::rd32(pos + 4));
  g::wr32(e + RQ_Z, g::rd32(pos + 8));
  g::charge(6);
}

}  // namespace

// Sound request: a0 = code (low 16 bits, signed), a1 = three position words,
// a2 = delay in frames, a3 = owner tag. v0 = the entry stored or refreshed, 0
// when nothing was stored (the program's callers read no result). The words
// by step are an estimate: the code's test 3, the enable test 4, the code's
// tests 133 (the words the named steps' own charges leave, charged there),
// the once-only codes' search 7, the coin code 2, the end codes' search and
// rename 9, the shared codes' search and rename 9, the kind 5, the refresh
// search 19 (a pass 8 and the refresh 11), the free search 21 (a pass 5 and
// the new entry 16), the dropped request 2, the return 2. The places are
// laid out from these estimates, word after word: the enable test at word 3,
// the kind at 167.
GUEST_ROUTINE(8009FB1C, 8009FE78) {
  constexpr int kCodes = 133, kOnce = kFindPass, kCoin = 2, kEnd = kFindPass + 2, kShared = kFindPass + 2, kKind = 5,
                kRefreshPass = 8 + 11, kFreePass = 5 + 16, kDropped = 2;
  constexpr int kBlocks = kOnce + kCoin + kEnd + kShared, kAfter = kKind + kRefreshPass + kFreePass + kDropped;
  s32 code = s16(g::r(g::A0));
  const u32 pos = g::r(g::A1), delay = g::r(g::A2), owner = g::r(g::A3);
  g::r(g::V0, 0);
  g::charge(3);
  if (code < 0) {
    gx::skips(4 + kCodes + kBlocks + kAfter);  // the whole request
    return g::ret();
  }
  g::pc(0x8009FB28u);
  g::charge(4);
  if (g::rds16(kSoundEnable) == 0 && code != CODE_COIN) {
    gx::skips(kCodes + kBlocks + kAfter);  // the whole request
    return g::ret();
  }
  g::charge(kCodes);
  if (code == CODE_ONCE_A || code == CODE_ONCE_B) {
    gx::skips(kCoin + kEnd + kShared);
    if (find_active(code)) {
      gx::skips(kAfter);
      return g::ret();
    }
  } else if (code == CODE_COIN) {
    g::wr16(kSoundEnable, 1);
    g::charge(kCoin);
    gx::skips(kOnce + kEnd + kShared);
  } else if (code == CODE_END_30 || code == CODE_END_31) {
    gx::skips(kOnce + kCoin + kShared);
    if (const u32 e = find_active(code == CODE_END_30 ? CODE_LOOP_30 : CODE_LOOP_31)) {
      g::wr16(e + RQ_CODE, u16(code));
      g::charge(2);
      gx::skips(kAfter);
      return g::ret();
    }
    gx::skips(2);  // the rename
  } else if (code == CODE_SHARED_A || code == CODE_SHARED_B) {
    gx::skips(kOnce + kCoin + kEnd);
    if (find_active(code, &owner)) code = code == CODE_SHARED_A ? CODE_OTHER_A : CODE_OTHER_B;
    g::charge(2);
  } else {
    gx::skips(kBlocks);
  }
  g::pc(0x8009FDB8u);
  const s32 kind = g::rds16(sound_record(code) + SR_KIND);
  g::charge(kKind);
  if (kind >= kRefreshKind) {
    for (u32 i = 0; i < kRequestCount; ++i) {
      const u32 e = request(i);
      const bool hit =
          g::rds16(e + RQ_STATE) == RS_PLAYING && g::rds16(e + RQ_CODE) == code && g::rd32(e + RQ_OWNER) == owner;
      g::charge(8);
      if (!hit) {
        gx::skips(11);  // the refresh
        gx::pass_end(i + 1 < kRequestCount, 0, kRefreshPass);
        continue;
      }
      g::wr32(kLastEntry, e);
      copy_position(e, pos);
      g::wr32(e + RQ_KEEP, u32(kKeepAlive));
      g::wr32(e + RQ_MOD, 0);
      g::r(g::V0, e);
      g::charge(5);
      gx::skips(kFreePass + kDropped);
      return g::ret();
    }
  } else {
    gx::skips(kRefreshPass);  // the refresh search
  }
  for (u32 i = 0; i < kRequestCount; ++i) {
    const u32 e = request(i);
    const bool free = g::rds16(e + RQ_STATE) == RS_FREE;
    g::charge(5);
    if (!free) {
      gx::skips(16);  // the new entry
      gx::pass_end(i + 1 < kRequestCount, 0, kFreePass);
      continue;
    }
    g::wr32(kLastEntry, e);
    g::wr16(e + RQ_CODE, u16(code));
    copy_position(e, pos);
    g::wr32(e + RQ_DELAY, delay);
    g::wr32(e + RQ_OWNER, owner);
    g::wr32(e + RQ_KEEP, u32(kKeepAlive));
    g::wr32(e + RQ_MOD, 0);
    g::wr16(e + RQ_STATE, u16(RS_REQUESTED));
    g::r(g::V0, e);
    g::charge(10);
    gx::skips(kDropped);
    return g::ret();
  }
  g::charge(kDropped);
  g::ret();
}

// Guarded request: a0-a3 as the request, the fifth argument (sp+16) goes into
// the modulation word of the entry that the request stored or refreshed.
// 22 words, the request's jal 13 words in: the fifth argument, the frame and
// the code 5, the enable test 4, the coin code's test 3, the code's move 1;
// after the call the entry's test 2 and the store 1, the restore 2 and the
// return. The split is an estimate (no addresses inside the range but the
// call's).
GUEST_ROUTINE(8009FE7C, 8009FED0) {
  const u32 mod = gx::arg(4);
  gx::frame fr(24, 16);
  const s32 code = s16(g::r(g::A0));
  g::charge(9);  // the frame, the fifth argument and the enable test, from the entry (an estimate)
  if (g::rds16(kSoundEnable) != 0) {
    gx::skips(3);  // the coin code's test
  } else {
    g::charge(3);
    if (code != CODE_COIN) {
      gx::skips(1 + 2 + 2 + 1);  // the request and the store
      g::charge(2);
      fr.pop();
      return g::ret();
    }
  }
  g::r(g::A0, u32(code));
  g::charge(1);
  if (!g::call(kSoundRequest, 0x8009FEB0u)) return;
  g::pc(0x8009FEB8u);
  const u32 e = g::r(g::V0);
  g::charge(2);
  if (e != 0) {
    g::wr32(e + RQ_MOD, mod);
    g::charge(1);
  } else {
    gx::skips(1);  // the store
  }
  g::charge(2);
  fr.pop();
  g::ret();
}
