// Both player records once a frame: the sound stop after a jump, each
// record's timed states, segment time, character voice and extra routine,
// the tied objects' pool indices, node completion, the coordination of the
// pair and the moves along the route.
#include <initializer_list>

#include "guest/player_routes/player_routes.h"

using namespace player_routes;

namespace {

u32 flags(u32 rec) { return g::rd32(rec + PR_FLAGS); }
void set_bits(u32 rec, u32 bits) { g::wr32(rec + PR_FLAGS, flags(rec) | bits); }
void clear_bits(u32 rec, u32 bits) { g::wr32(rec + PR_FLAGS, flags(rec) & ~bits); }

}  // namespace

// One record's frame (a0): timed states, segment time, character state,
// request bits, extra routine and node completion. The split of the 128
// words is an estimate: the frame and the link test 5, the pause's test 3,
// the timed states 39 (the hold's test 3 and side 8: its step 4, its test 2,
// the bit's clear 2; the reaction's test 3 and side 18: its step and test 6,
// the clear, the call and the jump past the other 7, the test below 8 and
// the call 5; the segment time 7: the step 4, the limit's test 2 and its
// store 1), the character state 36 (the side's flags with the choice's word
// 1 of them 7, the gun's test 3, the voice 20: character_voice 16 and the
// bit's set 4; the jump past the clear 2, the clear 4), the requests 19 (the
// bit's clear and the test 7, the request's side 12), the extra routine 6,
// the node's test and call 6, the reloads 3 and the return 2. The nine
// largest shares of the 9 words the steps so split leave over, in
// proportion to the steps' estimates (the argument moves and the shared
// voice aside), go to the steps of 4 words or more (the second terms
// below), and the calls' sites follow from the estimates in the order the
// steps lie.
GUEST_ROUTINE(80014794, 80014990) {
  constexpr int kHold = (4 + 1) + 2 + 2, kReactionEnd = 7, kBelow8 = 5, kReaction = (6 + 1) + kReactionEnd + kBelow8;
  constexpr int kSegTime = (4 + 1) + 2 + 1, kTimed = 3 + kHold + 3 + kReaction + kSegTime;
  constexpr int kBitSet = 4 + 1, kVoice = kVoiceWords + kBitSet, kGunClear = 4 + 1, kSideFlags = 6 + 1;
  constexpr int kCharacter = kSideFlags + 1 + 3 + kVoice + 2 + kGunClear, kRequestTest = 7 + 1, kRequest = 12 + 1;
  constexpr int kExtra = 3, kNode = 3;
  static_assert(5 + 1 + 3 + kTimed + kCharacter + kRequestTest + kRequest + 3 + kExtra + 3 + kNode + 3 + 2 == 128,
                "the range");
  gx::frame fr(40, 32);
  fr.keep(g::S0, 24);
  const u32 rec = g::r(g::A0);
  g::r(g::S0, rec);
  g::charge(5 + 1);
  if (flags(rec) & kLinkDrivenBit) {
    gx::skips(3 + kTimed + kCharacter + kRequestTest + kRequest + 3 + kExtra + 3 + kNode);  // the frame's steps
    fr.restore(g::S0, 24);
    g::charge(3);
    fr.pop();
    g::ret();
    return;
  }
  g::charge(3);
  if (g::rds16(kPause) == 0) {
    g::charge(3);
    if (flags(rec) & kHitsHeldBit) {
      const s16 t = s16(g::rd16(rec + PR_HOLD) - 1u);
      g::wr16(rec + PR_HOLD, u16(t));
      g::charge((4 + 1) + 2);
      if (t <= 0) {
        clear_bits(rec, kHitsHeldBit);
        g::charge(2);
      } else {
        gx::skips(2);  // the bit's clear
      }
    } else {
      gx::skips(kHold);  // the hold's side
    }
    g::charge(3);
    if (flags(rec) & kHitReactionBit) {
      const s16 t = s16(g::rd16(rec + PR_TIMER18) - 1u);
      g::wr16(rec + PR_TIMER18, u16(t));
      g::charge(6 + 1);
      if (t <= 0) {
        gx::skips(kBelow8);  // the test below 8 and its call
        clear_bits(rec, kHitReactionBit);
        g::charge(2);
        if (!gx::call_args(kReloadRequest, 0x8001481Cu, 1, rec)) return;
        g::charge(2);  // the jump past the other
      } else {
        gx::skips(kReactionEnd);  // the clear, its call and jump
        g::charge(2);
        if (t < 8) {
          if (!gx::call_args(kReloadRequest, 0x80014838u, 1, rec)) return;
        } else {
          gx::skips(3);  // the call
        }
      }
    } else {
      gx::skips(kReaction);  // the reaction's side
    }
    const u32 frames = g::rd32(rec + PR_SEG_FRAMES) + 1u;
    g::wr32(rec + PR_SEG_FRAMES, frames);
    g::charge((4 + 1) + 2);
    if (s32(frames) >= 18000) {
      g::wr32(rec + PR_SEG_FRAMES, u32(kMaxSegFrames));
      g::charge(1);
    } else {
      gx::skips(1);  // the limit's store
    }
  } else {
    gx::skips(kTimed);  // the timed states
  }

  // Character state: the automatic gun follows bit 2 of the character byte,
  // with the character's voice when it comes on.
  const u32 f = flags(rec);
  const bool second = (f & kSecondSetBit) != 0;
  const u32 cb = second ? kSideFlags2 : kSideFlags1;
  g::charge(kSideFlags);
  if (second)
    g::charge(1);
  else
    gx::skips(1);  // the other side's flags
  if (g::rd8(cb) & 0x04u) {
    gx::skips(kGunClear);  // the clear
    g::charge(3);
    if ((f & kAutoGunBit) == 0) {
      if (!character_voice(rec, {.first = 0x11u, .second = 0x12u}, 0x800148C4u, fr.sp() + 16)) return;
      set_bits(rec, kAutoGunBit);
      g::charge(kBitSet);
    } else {
      gx::skips(kVoice);  // the voice
    }
    g::charge(2);  // the jump past the clear
  } else {
    gx::skips(3 + kVoice + 2);  // the gun's test, the voice and the jump
    clear_bits(rec, kAutoGunBit);
    g::charge(kGunClear);
  }
  clear_bits(rec, kTimedStartBit);
  g::charge(kRequestTest);
  const u16 req = g::rd16(rec + PR_REQUESTS);
  if (req & 1u) {
    g::wr16(rec + PR_REQUESTS, u16(req & ~1u));
    set_bits(rec, kHitReactionBit | kHitsHeldBit | kTimedStartBit);
    g::wr16(rec + PR_HOLD, 240);
    g::wr16(rec + PR_TIMER18, 70);
    g::charge(kRequest);
  } else {
    gx::skips(kRequest);  // the request's side
  }
  g::charge(3);
  const u32 extra = g::rd32(rec + PR_UPDATE);
  if (extra != 0) {
    g::r(g::A0, rec);
    g::charge(1);
    g::pc(0x80014960u);
    if (!g::call_ptr(extra)) return;  // the record's extra per-frame routine
  } else {
    gx::skips(kExtra);  // the extra routine's call
  }
  g::charge(3);
  if ((flags(rec) & kLinkDrivenBit) == 0) {
    if (!gx::call_args(kNodeCheck, 0x80014978u, 1, rec)) return;  // node completion
  } else {
    gx::skips(kNode);  // the node's call
  }
  fr.restore(g::S0, 24);
  g::charge(3);
  fr.pop();
  g::ret();
}

// Both records' frame. The split of the 109 words is an estimate, each
// step's words holding its share of the 3 words no step names, and every
// call stands where these words lay it from the entry: the frame, the
// records and the frozen test 6, the stop's test 4 and its step with the
// call 5, the two record steps 6, each record's pool index 5 (the call with
// its moves 4, the store 1), each record's direction bit 7 (the test 4, the
// set 3), the coordination's test 3 and call 4, each record's move 26 (the
// test 4; the link's side 16: the id's load and test 4, its compare 3, the
// lookup's call 3, the node's store 1, the set-up's call 3, the jump past
// the other side 2; the other side 6: the bits' test 3, the advance's call
// 3), the reloads 3 and the return 2.
GUEST_ROUTINE(80014994, 80014B44) {
  constexpr int kStop = 5, kSteps = 6, kIndex = 5, kDirection = 4 + 3, kCoordination = 3 + 4;
  constexpr int kLinkSide = 4 + 3 + 3 + 1 + 3 + 2, kOtherSide = 3 + 3, kMove = 4 + kLinkSide + kOtherSide;
  gx::frame fr(32, 24);
  fr.keep(g::S0, 16);
  const u32 r0 = record(0), r1 = record(1);
  g::charge(6);
  if (flags(r0) & kFrozenBit) {
    gx::skips(4 + kStop + kSteps + 2 * (kIndex + kDirection) + kCoordination + 2 * kMove);  // the frame's steps
    fr.restore(g::S0, 16);
    g::charge(3);
    fr.pop();
    g::ret();
    return;
  }
  const s16 stop = g::rds16(kSoundStop);
  g::charge(4);
  if (stop > 0) {
    g::wr16(kSoundStop, u16(stop - 1));
    g::charge(3);
    if (!g::call(kStopAll, 0x800149C8u)) return;  // stops all sounds
  } else {
    gx::skips(kStop);  // the stop's step
  }
  if (!gx::call_args(kRecordStep, 0x800149D4u, 1, r0)) return;
  if (!gx::call_args(kRecordStep, 0x800149E0u, 1, r1)) return;
  for (u32 rec : {r0, r1}) {
    if (!gx::call_args(kFindByKey, rec == r0 ? 0x800149F0u : 0x80014A04u, 2, g::rd32(rec + PR_OBJECT_KEY))) return;
    g::wr16(rec + PR_POOL_INDEX, u16(g::r(g::V0)));
    g::charge(1);
  }
  for (u32 rec : {r0, r1}) {
    g::charge(4);
    if (flags(rec) & kNodeDoneBit) {
      g::wr32(rec + PR_STATE, g::rd32(rec + PR_STATE) | kStateDirectionBit);
      g::charge(3);
    } else {
      gx::skips(3);  // the bit's set
    }
  }
  g::charge(3);
  if (g::rd8(kGameFlags) & 0x80u) {
    if (!gx::call_args(kCoordinate, 0x80014A5Cu, 2, r0, r1)) return;  // two-player coordination
  } else {
    gx::skips(4);  // the coordination's call
  }
  for (u32 rec : {r0, r1}) {
    const u32 base = rec == r0 ? 0x80014A64u : 0x80014ACCu;
    g::pc(base);
    g::charge(4);
    if (flags(rec) & kLinkDrivenBit) {
      gx::skips(kOtherSide);  // the other side
      const s16 id = g::rds16(rec + PR_LINK_NODE_ID);
      g::charge(4);
      if (id == -1) {
        gx::skips(3 + 7);  // the compare and the move
      } else {
        g::charge(3);
        if (id == g::rds16(rec + PR_NODE_ID)) {
          gx::skips(7);  // the move
        } else {
          if (!gx::call_args(kKeyEntry, base + 0x30, 1, u32(s32(id)))) return;  // node the other cabinet named
          g::pc(base + 0x38);
          g::wr32(rec + PR_NODE, g::r(g::V0));
          g::charge(1);
          if (!gx::call_args(kApplyBlockFull, base + 0x40, 1, rec)) return;
        }
      }
      g::charge(2);  // the jump past the other side
    } else {
      gx::skips(kLinkSide);  // the link's side
      g::charge(3);
      if (flags(rec) & (kJumpBit | kAdvanceBit)) {
        if (!gx::call_args(kAdvance, base + 0x60, 1, rec)) return;
      } else {
        gx::skips(3);  // the advance's call
      }
    }
  }
  fr.restore(g::S0, 16);
  g::charge(3);
  fr.pop();
  g::ret();
}
