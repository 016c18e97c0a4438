// One frame of a scripted object: its counters, the announcement of a shared
// object to the other cabinet, the object script (the common frame script,
// then the object's own, in up to two contexts), the pair-side bit, the
// nearest-distance records of the players and the removal of stale copies.
#include "guest/object_update/object_update.h"

using namespace object_update;

namespace object_update {

// Exchanges the running context with the parked second one.
void swap_contexts(u32 b) {
  const auto xw = [b](u32 x, u32 y) {
    const u32 vx = g::rd32(b + x), vy = g::rd32(b + y);
    g::wr32(b + x, vy);
    g::wr32(b + y, vx);
  };
  const auto xh = [b](u32 x, u32 y) {
    const u16 vx = g::rd16(b + x), vy = g::rd16(b + y);
    g::wr16(b + x, vy);
    g::wr16(b + y, vx);
  };
  xw(in_block(OBJ_SCRIPT_PC), in_block(OBJ_SCRIPT2_PC));
  xw(in_block(OBJ_SCRIPT_CONT), in_block(OBJ_SCRIPT2_CONT));
  for (u32 i = 0; i < 4; ++i) xw(in_block(OBJ_SCRIPT_STACK) + 4 * i, in_block(OBJ_SCRIPT2_STACK) + 4 * i);
  xh(in_block(OBJ_SCRIPT_WAIT), in_block(OBJ_SCRIPT2_WAIT));
  xh(in_block(OBJ_SCRIPT_LOOP), in_block(OBJ_SCRIPT2_LOOP));
  const u32 w = g::rd32(b + in_block(OBJ_STATE_FLAGS));
  const u16 packed = u16(g::rd8(b + in_block(OBJ_SCRIPT_DEPTH)) | (u32(g::rd8(b + in_block(OBJ_SCRIPT_CC))) << 8) |
                         ((w & OBJF_WAITING) ? 0x8000u : 0u));
  const u16 old = g::rd16(b + in_block(OBJ_SCRIPT2_STATE));
  g::wr16(b + in_block(OBJ_SCRIPT2_STATE), packed);
  g::wr8(b + in_block(OBJ_SCRIPT_DEPTH), u8(old & 0xFF));
  g::wr8(b + in_block(OBJ_SCRIPT_CC), u8((old >> 8) & 0x7F));
  g::wr32(b + in_block(OBJ_STATE_FLAGS), (old & 0x8000u) ? (w | OBJF_WAITING) : (w & ~OBJF_WAITING));
  g::charge(44);
}

}  // namespace object_update

namespace {

// The words of the steps (only the steps are given: the split is an
// estimate, and the 112 words the steps' own words leave of the 439 are
// charged with the age's step, which every call past the sent test runs).
// The command loop's pass: the read 4, the end mark's way 27 (its depth's
// test 3, the return 6, the second context's test 2 and end 5, the copy's
// test 2 and removal request 6, the removal 3), the handler's 8 with its
// call 2, the test of the position 3 and the branch back 2.
constexpr int kRead = 4, kDepthTest = 3, kPopWords = 6, kContextTest = 2, kContextEnd = 5, kFedTest = 2, kRequest = 6,
              kRemove = 3;
constexpr int kEnd = kDepthTest + kPopWords + kContextTest + kContextEnd + kFedTest + kRequest + kRemove;
constexpr int kHandler = 8 + 2, kMoved = 3, kBack = 2, kCommandPass = kRead + kEnd + kHandler + kMoved + kBack;
constexpr int kPcTest = 3, kScriptPass = kPcTest + kCommandPass;
constexpr int kSwap = 44 + 4, kContextPass = kScriptPass + 3 + kSwap;
constexpr int kScriptRun = 4 + 4 + 3 + kContextPass;

u32 flags(u32 b) { return g::rd32(b + in_block(OBJ_STATE_FLAGS)); }

// One pass of the script machine over the running context; false while an
// unwind passes.
bool script_pass(u32 b) {
  g::charge(kPcTest);
  if (g::rd32(b + in_block(OBJ_SCRIPT_PC)) == 0) {
    gx::skips(kCommandPass);  // the command loop
    return true;
  }
  u32 last = 0;
  for (;;) {
    const u32 w = g::rd32(g::rd32(b + in_block(OBJ_SCRIPT_PC)));
    g::charge(kRead);
    if (w == kScriptEnd) {
      gx::skips(kHandler);  // the handler's way
      const u8 depth = g::rd8(b + in_block(OBJ_SCRIPT_DEPTH));
      g::charge(kDepthTest);
      if (depth > 0) {
        g::wr8(b + in_block(OBJ_SCRIPT_DEPTH), u8(depth - 1));
        g::wr32(b + in_block(OBJ_SCRIPT_PC), g::rd32(b + in_block(OBJ_SCRIPT_STACK) + 4u * (depth - 1u)));
        g::charge(kPopWords);
        gx::skips(kEnd - kDepthTest - kPopWords);  // the ends of the script
      } else {
        gx::skips(kPopWords);  // the return from a sub-script
        g::charge(kContextTest);
        if (flags(b) & OBJF_CONTEXT2) {
          g::wr32(b + in_block(OBJ_SCRIPT_PC), kScriptEnd);
          g::charge(kContextEnd);
          gx::skips(kFedTest + kRequest + kRemove + kMoved + kBack);  // the other ends, the rest of the pass
          return true;
        }
        gx::skips(kContextEnd);  // the second context's end
        g::charge(kFedTest);
        if (flags(b) & OBJF_LINK_FED) {
          // The owner removes the object; the copy asks for it.
          if (!gx::call4(kLinkQueue, 0x800B6D80u, kEncodeRemove, b, 0, 4)) return false;
          gx::skips(kRemove + kMoved + kBack);  // the removal, the rest of the pass
          return true;
        }
        gx::skips(kRequest);  // the removal request
        if (!gx::call1(kRemoveBody, 0x800B6D90u, b)) return false;
        gx::skips(kMoved + kBack);  // the rest of the pass
        return true;
      }
    } else {
      gx::skips(kEnd);  // the end mark's way
      last = g::rd32(b + in_block(OBJ_SCRIPT_PC));
      const u32 code = w & 0xFFu;
      const u32 handler = g::rd32(kHandlerTable + 4u * code);
      g::r(g::A0, b);
      g::r(g::V1, code);
      g::charge(kHandler - 2);
      g::pc(0x800B6DC0u);
      if (!g::call_ptr(handler)) return false;
    }
    const u32 now = g::rd32(b + in_block(OBJ_SCRIPT_PC));
    g::charge(kMoved);
    if (now == last) {
      gx::skips(kBack);  // the branch back
      return true;
    }
    gx::loop_pass(kBack, kCommandPass);
  }
}

// Script run: the flags byte parked, the common frame script first, then
// the passes over the contexts until a pass ends without the second-context
// bit.
bool script_run(u32 b) {
  g::wr32(b + in_block(OBJ_SCRIPT_RESUME), g::rd32(b + in_block(OBJ_SCRIPT_PC)));
  g::charge(4);
  if (!gx::call2(kPush, 0x800B6D00u, g::rd8(b + in_block(OBJ_SCRIPT_CC)), b)) return false;
  g::wr32(b + in_block(OBJ_SCRIPT_PC), kFrameScript);
  g::charge(3);
  for (;;) {
    if (!script_pass(b)) return false;
    g::charge(3);
    if (!(flags(b) & OBJF_CONTEXT2)) {
      gx::skips(kSwap);  // the swap: the pass that leaves the loop
      return true;
    }
    swap_contexts(b);
    g::wr32(b + in_block(OBJ_STATE_FLAGS), flags(b) & ~OBJF_CONTEXT2);
    gx::loop_pass(4, kContextPass);
  }
}

// Flag bit 26 from the pair partner's role bit and the object's player: the
// partner's test 4, its look-up 3 + 3 with its two ways 2 and 1, the role 3,
// the guard's test 2 and store 6, the player 14, the two ways of the flag 5
// and 3, its store 4.
constexpr int kPartnerTest = 4, kLookUp = 3 + 3 + 2 + 1, kGuardStore = 6, kSetWay = 5, kClearWay = 3;
constexpr int kPairSide = kPartnerTest + kLookUp + 3 + 2 + kGuardStore + 14 + kSetWay + kClearWay + 4;
bool pair_side(u32 b) {
  u32 s = 0;
  const s16 partner = g::rds16(b + in_block(OBJ_PARTNER_ID));
  g::charge(kPartnerTest);
  if (partner != -1) {
    if (!gx::call1(kFindBody, 0x800B6E8Cu, u32(s32(partner)))) return false;
    const u32 p = g::r(g::V0);
    g::charge(3);
    if (p == 0xFFFFFFFFu) {
      g::wr16(b + in_block(OBJ_PARTNER_ID), 0xFFFF);
      g::charge(2);
      gx::skips(1);  // the partner's role
    } else {
      s = g::rd16(p + in_block(OBJ_TRACK_SELECT));
      g::charge(1);
      gx::skips(2);  // the partner's clearing
    }
  } else {
    gx::skips(kLookUp);  // the partner's look-up
  }
  const u32 a = (s & 0x2000u) ? 0u : 1u;
  g::charge(3 + 2);
  if (flags(b) & OBJF_FLAG_GUARD) {
    const u16 v = g::rd16(b + in_block(OBJ_TRACK_SELECT));
    g::wr16(b + in_block(OBJ_TRACK_SELECT), a ? u16(v | 0x2000u) : u16(v & ~0x2000u));
    g::charge(kGuardStore);
  } else {
    gx::skips(kGuardStore);  // the role's store
  }
  const u32 rec0 = player_record::record(0);
  const bool second = ((g::rd16(b + in_block(OBJ_DRAW_FLAGS)) >> 8) & 1u) !=
                      ((g::rd32(rec0 + PR_FLAGS) & player_record::kSecondSetBit) ? 1u : 0u);
  const u32 p = second ? player_record::record(1) : rec0;
  const u32 pf = g::rd32(p + PR_FLAGS);
  const bool own = player_record::is_local(pf, g::rd32(player_record::kLocalIndex));
  g::charge(14);
  bool set;
  if (own && (g::rd8((pf & player_record::kSecondSetBit) ? kSideFlags2 : kSideFlags1) & 1u)) {
    set = true;
    g::charge(kSetWay);
    gx::skips(kClearWay);  // the other way
  } else {
    set = a == 0;
    g::charge(kClearWay);
    gx::skips(kSetWay);  // the other way
  }
  const u32 w = flags(b);
  g::wr32(b + in_block(OBJ_STATE_FLAGS), set ? (w | OBJF_NO_DRAW) : (w & ~OBJF_NO_DRAW));
  g::charge(4);
  return true;
}

// The smallest encoded distance from each taking-part player's reference
// point to an object linked to the record's object: a pass of 41 words, the
// test 6, the distance 23 with the zero of a negative square 1 and its two
// encodings 2 and 4, the bound's store 2, the loop's end 3.
constexpr int kNearTest = 6, kNearSquare = 1, kNearCode = 2, kFarCode = 4, kBoundStore = 2;
constexpr int kNearMatch = 23 + kNearSquare + kNearCode + kFarCode + kBoundStore,
              kNearPass = kNearTest + kNearMatch + 3;
void nearest_pass(u32 b) {
  for (u32 i = 0; i < 2; ++i) {
    const u32 rec = player_record::record(i);
    const u32 f92 = g::rd32(rec + PR_STATE);
    const s16 link = g::rds16(b + in_block(OBJ_BOUND_INDEX));
    g::charge(kNearTest);
    if ((f92 & kStatePathBit) && g::rds16(rec + PR_POOL_INDEX) == link && link != -1) {
      const u32 ref = (f92 & kStateSegmentBit) ? PR_TARGET_POS : PR_POS;
      const s32 dx = s32(g::rd32(b + in_block(OBJ_WORLD_POS)) - g::rd32(rec + ref));
      const s32 dz = s32(g::rd32(b + (in_block(OBJ_WORLD_POS) + 8)) - g::rd32(rec + ref + 8));
      const g::fs fx = g::fs::cvt(dx), fz = g::fs::cvt(dz);
      const g::fs t0 = fx * fx;
      const g::fs q = t0 + fz * fz;
      g::fs d = g::fs::sqrt(q);
      g::charge(23);
      if (g::lt(q, g::fs::cvt(0))) {
        d = g::fs::cvt(0);
        g::charge(kNearSquare);
      } else {
        gx::skips(kNearSquare);  // the zero of a negative square
      }
      const g::fs t = g::rdf(kNearLimit);
      u32 code;
      if (g::lt(d, t)) {
        code = u32(g::fs::trunc(d));
        g::charge(kNearCode);
        gx::skips(kFarCode);  // the far encoding
      } else {
        code = u32(g::fs::trunc(d - t)) | 0x80000000u;
        g::charge(kFarCode);
        gx::skips(kNearCode);  // the near encoding
      }
      if (code < g::rd32(rec + PR_ADVANCE_BOUND)) {
        g::wr32(rec + PR_ADVANCE_BOUND, code);
        g::charge(kBoundStore);
      } else {
        gx::skips(kBoundStore);  // the bound's store
      }
    } else {
      gx::skips(kNearMatch);  // the distance
    }
    gx::pass_end(i + 1 < 2, 3, kNearPass);
  }
}

}  // namespace

GUEST_ROUTINE(800B6B28, 800B7200) {
  constexpr int kActivationWords = 2 + 3, kAnnounce = 6 + 3 + 6 + 2 + 3, kAnnounced = 3;
  constexpr int kBound = 5 + 3 + 1, kCountdownWords = 4 + 3 + 2;
  constexpr int kNotFed = 3 + kActivationWords + kAnnounce + kBound + kScriptRun + 3 + kCountdownWords;
  constexpr int kAge = 3 + 112, kAgeStep = 2;
  constexpr int kNotSent = 3 + 3 + kNotFed + kAge + kAgeStep + 2 + kPairSide + 4;
  constexpr int kNear = 2 + kNearPass, kRemoval = 3 + 2 + 3, kStale = 13, kCopy = 2 + 5 + kStale;
  constexpr int kBody = 4 + 3 + 3 + 2 + 3 + kNotSent + kNear + kRemoval + kCopy + 3 + 3;
  static_assert(4 + 2 + kBody + 2 == 439);
  const u32 b = g::r(g::A0);
  g::pc(0x800B6B28u);
  g::charge(4);
  if (flags(b) & OBJF_REMOVE) {
    gx::skips(kBody + 2);  // all of the update and its return
    g::ret();
    return;
  }
  gx::skips(2);  // the early return
  gx::frame fr(32, 28);
  g::charge(4);  // the sp move and the stores of ra, s0 and s1
  if (!gx::call1(kEmptyHook, 0x800B6B4Cu, 255)) return;
  const u32 bracket = g::r(g::V0);

  const u8 c = g::rd8(b + in_block(OBJ_COUNTDOWNS));
  g::charge(3);
  if (c & 0xE0u) {
    g::wr8(b + in_block(OBJ_COUNTDOWNS), u8(c - 32));
    g::charge(2);
  } else {
    gx::skips(2);  // the countdown's step
  }

  g::charge(3);
  if (!(flags(b) & OBJF_SENT)) {
    g::charge(3);
    if (flags(b) & OBJF_LINK_FED) {
      if (!gx::call1(kCopyService, 0x800B6B84u, b)) return;
      gx::skips(kNotFed);  // the owner's steps
    } else {
      gx::skips(3);  // the copy's service
      g::charge(3);
      if (g::rd16(b + in_block(OBJ_ANNOUNCE)) != 0) {
        g::charge(2);
        if (!(flags(b) & OBJF_TARGETABLE)) {
          if (!gx::call1(kActivation, 0x800B6BA8u, b)) return;
        } else {
          gx::skips(3);  // the activation
        }
        const u32 w = flags(b);
        g::charge(6);
        if (is_shared(w) && !(w & OBJF_ANNOUNCED)) {
          const u32 enc = g::rds16(b + in_block(OBJ_EXTRA_ANNOUNCE)) == -1 ? kEncode0x1C : kEncode1D;
          g::charge(3);
          if (!gx::call4(kLinkQueue, 0x800B6BF0u, enc, b, 0, 0x01000020u)) return;
          g::charge(2);
          if (g::rs(g::V0) >= 0) {
            g::wr32(b + in_block(OBJ_STATE_FLAGS), flags(b) | OBJF_ANNOUNCED);
            g::charge(kAnnounced);
          } else {
            gx::skips(kAnnounced);  // the announced mark
          }
        } else {
          gx::skips(kAnnounce - 6);  // the announcement
        }
      } else {
        gx::skips(kActivationWords + kAnnounce);  // the activation and the announcement
      }
      g::charge(5);
      if (g::rds16(b + in_block(OBJ_BOUND_ID)) != -1 && g::rds16(b + in_block(OBJ_BOUND_INDEX)) == -1) {
        if (!gx::call1(prog::kFindObject, 0x800B6C38u, u32(s32(g::rds16(b + in_block(OBJ_BOUND_ID)))))) return;
        g::wr16(b + in_block(OBJ_BOUND_INDEX), u16(g::r(g::V0)));
        g::charge(1);
      } else {
        gx::skips(kBound - 5);  // the bound object's look-up
      }
      if (!script_run(b)) return;
      g::charge(3);
      if (!(flags(b) & OBJF_LINK_FED)) {
        const u8 t = g::rd8(b + in_block(OBJ_COUNTDOWN));
        const u16 p = g::rd16(b + in_block(OBJ_DRAW_FLAGS));
        g::charge(4);
        if (t != 0) {
          g::wr8(b + in_block(OBJ_COUNTDOWN), u8(t - 1));
          g::wr16(b + in_block(OBJ_DRAW_FLAGS), u16(p | 0x200u));
          g::charge(3);
          gx::skips(2);  // the mark's clearing
        } else {
          g::wr16(b + in_block(OBJ_DRAW_FLAGS), u16(p & ~0x200u));
          g::charge(2);
          gx::skips(3);  // the countdown's step
        }
      } else {
        gx::skips(kCountdownWords);  // the countdown
      }
    }
    // Age.
    const s16 age = g::rds16(b + in_block(OBJ_AGE));
    g::charge(kAge);
    if (age < 0x7FFF) {
      g::wr16(b + in_block(OBJ_AGE), u16(age + 1));
      g::charge(kAgeStep);
    } else {
      gx::skips(kAgeStep);  // the age's step
    }
    g::charge(2);
    if (flags(b) & OBJF_SHARED) {
      if (!pair_side(b)) return;
    } else {
      gx::skips(kPairSide);  // the pair side
    }
    g::wr32(b + in_block(OBJ_STATE_FLAGS), flags(b) & ~0x00030080u);
    g::charge(4);
  } else {
    gx::skips(kNotSent);  // the steps of an object not sent
  }

  g::charge(2);
  if (flags(b) & OBJF_BOUND) {
    nearest_pass(b);
  } else {
    gx::skips(kNearPass);  // the distances
  }

  g::charge(3);
  if ((flags(b) & 0x30u) == 0x10u) {
    g::charge(2);
    if (g::rd16(b + in_block(OBJ_REMOVAL)) & 0x8000u) {
      if (!gx::call1(kRemoveBody, 0x800B7118u, b)) return;
    } else {
      gx::skips(3);  // the removal
    }
  } else {
    gx::skips(2 + 3);  // the removal bit's test and the removal
  }

  g::charge(2);
  if (flags(b) & OBJF_LINK_FED) {
    const u8 n = u8(g::rd8(b + in_block(OBJ_COUNTDOWNS)) + 1);
    g::wr8(b + in_block(OBJ_COUNTDOWNS), n);
    g::charge(5);
    if ((n & 0x1Fu) >= 17) {
      // A copy the owner stopped refreshing: one line in the text window.
      if (!gx::call2(kWindowHex, 0x800B7160u, g::rd16(b + in_block(REC_ID)), 4)) return;
      if (!gx::call1(kPutChar, 0x800B716Cu, 0x3A)) return;
      if (!gx::call1(kWindowPrint, 0x800B7178u, kStaleText)) return;
      if (!gx::call1(kRemoveBody, 0x800B7184u, b)) return;
    } else {
      gx::skips(kStale);  // the stale copy's line and removal
    }
  } else {
    gx::skips(kCopy - 2);  // the copy's count
  }

  if (!gx::call1(kEmptyHook, 0x800B71E8u, bracket)) return;
  g::charge(3);  // the reloads of ra, s0 and s1
  fr.pop();
  g::ret();
}
