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

u32 flags(u32 b) { return g::rd32(b + in_block(OBJ_STATE_FLAGS)); }

// One pass of the script machine over the running context; false while an
// unwind passes.
bool script_pass(u32 b) {
  g::pc(0x800B6D20u);
  g::charge(3);
  if (g::rd32(b + in_block(OBJ_SCRIPT_PC)) == 0) return true;
  u32 last = 0;
  for (;;) {
    g::pc(0x800B6D2Cu);
    const u32 w = g::rd32(g::rd32(b + in_block(OBJ_SCRIPT_PC)));
    g::charge(4);
    if (w == kScriptEnd) {
      const u8 depth = g::rd8(b + in_block(OBJ_SCRIPT_DEPTH));
      g::charge(3);
      if (depth > 0) {
        g::wr8(b + in_block(OBJ_SCRIPT_DEPTH), u8(depth - 1));
        g::wr32(b + in_block(OBJ_SCRIPT_PC), g::rd32(b + in_block(OBJ_SCRIPT_STACK) + 4u * (depth - 1u)));
        g::charge(6);
      } else if (flags(b) & OBJF_CONTEXT2) {
        g::wr32(b + in_block(OBJ_SCRIPT_PC), kScriptEnd);
        g::charge(5);
        return true;
      } else if (flags(b) & OBJF_LINK_FED) {
        // The owner removes the object; the copy asks for it.
        g::pc(0x800B6D80u);
        if (!gx::call4(kLinkQueue, 0x800B6D80u, kEncodeRemove, b, 0, 4)) return false;
        return true;
      } else {
        g::pc(0x800B6D90u);
        if (!gx::call1(kRemoveBody, 0x800B6D90u, b)) return false;
        return true;
      }
    } else {
      last = g::rd32(b + in_block(OBJ_SCRIPT_PC));
      const u32 code = w & 0xFFu;
      const u32 handler = g::rd32(kHandlerTable + 4u * code);
      g::r(g::A0, b);
      g::r(g::V1, code);
      g::charge(8);
      g::pc(0x800B6DC0u);
      if (!g::call_ptr(handler)) return false;
    }
    g::pc(0x800B6DC8u);
    const u32 now = g::rd32(b + in_block(OBJ_SCRIPT_PC));
    g::charge(3);
    if (now == last) return true;
    g::loop(2);
  }
}

// Script run: the flags byte parked, the common frame script first, then
// the passes over the contexts until a pass ends without the second-context
// bit.
bool script_run(u32 b) {
  g::pc(0x800B6CF0u);
  g::wr32(b + in_block(OBJ_SCRIPT_RESUME), g::rd32(b + in_block(OBJ_SCRIPT_PC)));
  g::charge(4);
  if (!gx::call2(kPush, 0x800B6D00u, g::rd8(b + in_block(OBJ_SCRIPT_CC)), b)) return false;
  g::wr32(b + in_block(OBJ_SCRIPT_PC), kFrameScript);
  g::charge(3);
  for (;;) {
    if (!script_pass(b)) return false;
    g::pc(0x800B6DE0u);
    g::charge(3);
    if (!(flags(b) & OBJF_CONTEXT2)) return true;
    swap_contexts(b);
    g::wr32(b + in_block(OBJ_STATE_FLAGS), flags(b) & ~OBJF_CONTEXT2);
    g::loop(4);
  }
}

// Flag bit 26 from the pair partner's role bit and the object's player.
bool pair_side(u32 b) {
  u32 s = 0;
  g::pc(0x800B6E80u);
  const s16 partner = g::rds16(b + in_block(OBJ_PARTNER_ID));
  g::charge(4);
  if (partner != -1) {
    if (!gx::call1(kFindBody, 0x800B6E8Cu, u32(s32(partner)))) return false;
    const u32 p = g::r(g::V0);
    g::charge(3);
    if (p == 0xFFFFFFFFu) {
      g::wr16(b + in_block(OBJ_PARTNER_ID), 0xFFFF);
      g::charge(2);
    } else {
      s = g::rd16(p + in_block(OBJ_TRACK_SELECT));
      g::charge(1);
    }
  }
  const u32 a = (s & 0x2000u) ? 0u : 1u;
  g::charge(3);
  if (flags(b) & OBJF_FLAG_GUARD) {
    const u16 v = g::rd16(b + in_block(OBJ_TRACK_SELECT));
    g::wr16(b + in_block(OBJ_TRACK_SELECT), a ? u16(v | 0x2000u) : u16(v & ~0x2000u));
    g::charge(6);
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
    g::charge(5);
  } else {
    set = a == 0;
    g::charge(3);
  }
  const u32 w = flags(b);
  g::wr32(b + in_block(OBJ_STATE_FLAGS), set ? (w | OBJF_NO_DRAW) : (w & ~OBJF_NO_DRAW));
  g::charge(4);
  return true;
}

// The smallest encoded distance from each taking-part player's reference
// point to an object linked to the record's object.
void nearest_pass(u32 b) {
  for (u32 i = 0; i < 2; ++i) {
    const u32 rec = player_record::record(i);
    g::pc(0x800B6F40u);
    const u32 f92 = g::rd32(rec + PR_STATE);
    const s16 link = g::rds16(b + in_block(OBJ_BOUND_INDEX));
    g::charge(6);
    if ((f92 & kStatePathBit) && g::rds16(rec + PR_POOL_INDEX) == link && link != -1) {
      const u32 ref = (f92 & kStateSegmentBit) ? PR_TARGET_POS : PR_POS;
      const s32 dx = s32(g::rd32(b + in_block(OBJ_WORLD_POS)) - g::rd32(rec + ref));
      const s32 dz = s32(g::rd32(b + (in_block(OBJ_WORLD_POS) + 8)) - g::rd32(rec + ref + 8));
      g::pc(0x800B6F80u);
      const g::fs fx = g::fs::cvt(dx), fz = g::fs::cvt(dz);
      const g::fs t0 = fx * fx;
      const g::fs q = t0 + fz * fz;
      g::fs d = g::fs::sqrt(q);
      if (g::lt(q, g::fs::cvt(0))) d = g::fs::cvt(0);
      const g::fs t = g::rdf(kNearLimit);
      u32 code;
      if (g::lt(d, t)) {
        code = u32(g::fs::trunc(d));
      } else {
        code = u32(g::fs::trunc(d - t)) | 0x80000000u;
      }
      g::charge(30);
      if (code < g::rd32(rec + PR_ADVANCE_BOUND)) {
        g::wr32(rec + PR_ADVANCE_BOUND, code);
        g::charge(2);
      }
    }
    g::loop(3);
  }
}

}  // namespace

GUEST_ROUTINE(800B6B28, 800B7200) {
  const u32 b = g::r(g::A0);
  g::pc(0x800B6B28u);
  g::charge(4);
  if (flags(b) & OBJF_REMOVE) {
    g::charge(2);
    g::ret();
    return;
  }
  gx::frame fr(32, 28);
  if (!gx::call1(kEmptyHook, 0x800B6B48u, 255)) return;
  const u32 bracket = g::r(g::V0);

  const u8 c = g::rd8(b + in_block(OBJ_COUNTDOWNS));
  g::charge(3);
  if (c & 0xE0u) {
    g::wr8(b + in_block(OBJ_COUNTDOWNS), u8(c - 32));
    g::charge(2);
  }

  if (!(flags(b) & OBJF_SENT)) {
    g::charge(3);
    if (flags(b) & OBJF_LINK_FED) {
      if (!gx::call1(kCopyService, 0x800B6B84u, b)) return;
    } else {
      g::charge(3);
      if (g::rd16(b + in_block(OBJ_ANNOUNCE)) != 0) {
        if (!(flags(b) & OBJF_TARGETABLE)) {
          if (!gx::call1(kActivation, 0x800B6BA8u, b)) return;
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
            g::charge(3);
          }
        }
      }
      g::pc(0x800B6C20u);
      g::charge(5);
      if (g::rds16(b + in_block(OBJ_BOUND_ID)) != -1 && g::rds16(b + in_block(OBJ_BOUND_INDEX)) == -1) {
        if (!gx::call1(prog::kFindObject, 0x800B6C38u, u32(s32(g::rds16(b + in_block(OBJ_BOUND_ID)))))) return;
        g::wr16(b + in_block(OBJ_BOUND_INDEX), u16(g::r(g::V0)));
        g::charge(1);
      }
      if (!script_run(b)) return;
      g::pc(0x800B6E00u);
      g::charge(3);
      if (!(flags(b) & OBJF_LINK_FED)) {
        const u8 t = g::rd8(b + in_block(OBJ_COUNTDOWN));
        const u16 p = g::rd16(b + in_block(OBJ_DRAW_FLAGS));
        if (t != 0) {
          g::wr8(b + in_block(OBJ_COUNTDOWN), u8(t - 1));
          g::wr16(b + in_block(OBJ_DRAW_FLAGS), u16(p | 0x200u));
        } else {
          g::wr16(b + in_block(OBJ_DRAW_FLAGS), u16(p & ~0x200u));
        }
        g::charge(7);
      }
    }
    // Age.
    g::pc(0x800B6E40u);
    const s16 age = g::rds16(b + in_block(OBJ_AGE));
    g::charge(3);
    if (age < 0x7FFF) {
      g::wr16(b + in_block(OBJ_AGE), u16(age + 1));
      g::charge(2);
    }
    g::charge(2);
    if (flags(b) & OBJF_SHARED) {
      if (!pair_side(b)) return;
    }
    g::wr32(b + in_block(OBJ_STATE_FLAGS), flags(b) & ~0x00030080u);
    g::charge(4);
  }

  g::charge(2);
  if (flags(b) & OBJF_BOUND) nearest_pass(b);

  g::pc(0x800B7100u);
  g::charge(5);
  if ((flags(b) & 0x30u) == 0x10u && (g::rd16(b + in_block(OBJ_REMOVAL)) & 0x8000u)) {
    if (!gx::call1(kRemoveBody, 0x800B7118u, b)) return;
  }

  g::charge(2);
  if (flags(b) & OBJF_LINK_FED) {
    const u8 n = u8(g::rd8(b + in_block(OBJ_COUNTDOWNS)) + 1);
    g::wr8(b + in_block(OBJ_COUNTDOWNS), n);
    g::charge(5);
    if ((n & 0x1Fu) >= 17) {
      // A copy the owner stopped refreshing: one line in the text window.
      if (!gx::call2(kWindowHex, 0x800B7160u, g::rd16(b + in_block(REC_ID)), 4)) return;
      if (!gx::call1(kPutChar, 0x800B7168u, 0x3A)) return;
      if (!gx::call1(kWindowPrint, 0x800B7178u, kStaleText)) return;
      if (!gx::call1(kRemoveBody, 0x800B7184u, b)) return;
    }
  }

  if (!gx::call1(kEmptyHook, 0x800B71E8u, bracket)) return;
  fr.pop();
  g::ret();
}
