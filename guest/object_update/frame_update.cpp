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

// The update's steps in their order (only the range is given: each step's
// words are an estimate). The words of the range the steps leave are
// shared out over them by their words (the first test, the early return,
// the frame and its reloads and the return pair take none), so that each
// path charges only the shares of the steps it runs. The script run, the
// pair side and the distances are laid out within their steps below.
constexpr gx::step kUpdateSteps[] = {
    {.name = "removal_test", .fixed = 4},  // the flag word's load and the removal bit's test
    {.name = "early_return", .fixed = 2},
    {.name = "frame", .fixed = 4},  // the sp move and the stores of ra, s0 and s1
    {.name = "hook", .words = 3},   // its move and pair
    {.name = "countdowns_test", .words = 3},
    {.name = "countdowns_step", .words = 2},
    {.name = "sent_test", .words = 3},
    {.name = "fed_test", .words = 3},
    {.name = "copy_service", .words = 3},  // its move and pair
    {.name = "announce_test", .words = 3},
    {.name = "targetable_test", .words = 2},
    {.name = "activation", .words = 3},  // its move and pair
    {.name = "shared_test", .words = 6},
    {.name = "announce", .words = 9},  // the encoder's choice 3, four moves and the pair
    {.name = "queued_test", .words = 2},
    {.name = "announced", .words = 3},
    {.name = "bound_test", .words = 5},
    {.name = "bound_lookup", .words = 4},  // its move and pair, the index's store
    {.name = "script", .words = 111},      // laid out below
    {.name = "fed_test2", .words = 3},
    {.name = "countdown_test", .words = 4},
    {.name = "countdown_step", .words = 3},
    {.name = "mark_clear", .words = 2},
    {.name = "age", .words = 3},
    {.name = "age_step", .words = 2},
    {.name = "pair_test", .words = 2},
    {.name = "pair_side", .words = 50},  // laid out below
    {.name = "flags_clear", .words = 4},
    {.name = "near_test", .words = 2},
    {.name = "nearest", .words = 41},  // laid out below
    {.name = "removal_test2", .words = 3},
    {.name = "removal_mark_test", .words = 2},
    {.name = "removal", .words = 3},  // its move and pair
    {.name = "copy_test", .words = 2},
    {.name = "copy_count", .words = 5},
    {.name = "stale", .words = 13},  // four calls: 2, 1, 1 and 1 moves, four pairs
    {.name = "end_hook", .words = 3},
    {.name = "reloads", .fixed = 3},  // ra, s0 and s1
    {.name = "return", .fixed = 2},
};
constexpr gx::layout kUpdate = gx::lay_out({.first = 0x800B6B28u, .last = 0x800B7200u}, kUpdateSteps);
using update_lay = gx::laid<kUpdate>;

// The script run: the resume word 4, the frame script's push with its two
// moves and pair 4, the frame script's store 3; a pass over a context: the
// pc's test 3, the command loop, the second context's test 3 and the swap
// 44 with the bit's clearing and the branch back 4. The command loop's
// pass: the read 4, the end mark's way (its depth's test 3, the return 6,
// the second context's test 2 and end 5, the copy's test 2 and removal
// request 6, the removal 3), the handler's 8 with its pair 2, the test of
// the position 3 and the branch back 2.
constexpr gx::step kScriptSteps[] = {
    {.name = "resume", .words = 4},        {.name = "push", .words = 4},         {.name = "frame_script", .words = 3},
    {.name = "pc_test", .words = 3},       {.name = "read", .words = 4},         {.name = "depth_test", .words = 3},
    {.name = "pop", .words = 6},           {.name = "context_test", .words = 2}, {.name = "context_end", .words = 5},
    {.name = "fed_test", .words = 2},      {.name = "request", .words = 6},      {.name = "remove", .words = 3},
    {.name = "handler", .words = 10},      {.name = "moved", .words = 3},        {.name = "back", .words = 2},
    {.name = "context_test2", .words = 3}, {.name = "swap", .words = 48},
};
constexpr gx::layout kScript =
    gx::lay_out({.first = update_lay::at("script"), .last = update_lay::end("script") - 4}, kScriptSteps);
using script_lay = gx::laid<kScript>;

u32 flags(u32 b) { return g::rd32(b + in_block(OBJ_STATE_FLAGS)); }

// One pass of the script machine over the running context; false while an
// unwind passes.
bool script_pass(u32 b) {
  constexpr script_lay lay;
  constexpr int kCommandPass = lay.steps("read", "back");
  lay.run("pc_test");
  if (g::rd32(b + in_block(OBJ_SCRIPT_PC)) == 0) {
    lay.skip("read", "back");  // the command loop
    return true;
  }
  u32 last = 0;
  for (;;) {
    const u32 w = g::rd32(g::rd32(b + in_block(OBJ_SCRIPT_PC)));
    lay.run("read");
    if (w == kScriptEnd) {
      lay.skip("handler");  // the handler's way
      const u8 depth = g::rd8(b + in_block(OBJ_SCRIPT_DEPTH));
      lay.run("depth_test");
      if (depth > 0) {
        g::wr8(b + in_block(OBJ_SCRIPT_DEPTH), u8(depth - 1));
        g::wr32(b + in_block(OBJ_SCRIPT_PC), g::rd32(b + in_block(OBJ_SCRIPT_STACK) + 4u * (depth - 1u)));
        lay.run("pop");
        lay.skip("context_test", "remove");  // the ends of the script
      } else {
        lay.skip("pop");  // the return from a sub-script
        lay.run("context_test");
        if (flags(b) & OBJF_CONTEXT2) {
          g::wr32(b + in_block(OBJ_SCRIPT_PC), kScriptEnd);
          lay.run("context_end");
          lay.skip("fed_test", "remove");  // the other ends
          lay.skip("moved", "back");       // the rest of the pass
          return true;
        }
        lay.skip("context_end");  // the second context's end
        lay.run("fed_test");
        if (flags(b) & OBJF_LINK_FED) {
          // The owner removes the object; the copy asks for it.
          lay.lead("request");
          if (!gx::call4(kLinkQueue, lay.site("request", 4), kEncodeRemove, b, 0, 4)) return false;
          lay.skip("remove");         // the removal
          lay.skip("moved", "back");  // the rest of the pass
          return true;
        }
        lay.skip("request");  // the removal request
        lay.lead("remove");
        if (!gx::call1(kRemoveBody, lay.site("remove", 1), b)) return false;
        lay.skip("moved", "back");  // the rest of the pass
        return true;
      }
    } else {
      lay.skip("depth_test", "remove");  // the end mark's way
      last = g::rd32(b + in_block(OBJ_SCRIPT_PC));
      const u32 code = w & 0xFFu;
      const u32 handler = g::rd32(kHandlerTable + 4u * code);
      g::r(g::A0, b);
      g::r(g::V1, code);
      lay.lead("handler", 8);
      g::pc(lay.site("handler", 8));
      if (!g::call_ptr(handler)) return false;
    }
    const u32 now = g::rd32(b + in_block(OBJ_SCRIPT_PC));
    lay.run("moved");
    if (now == last) {
      lay.skip("back");  // the branch back
      return true;
    }
    gx::loop_pass(lay.with("back"), kCommandPass);
  }
}

// Script run: the flags byte parked, the common frame script first, then
// the passes over the contexts until a pass ends without the second-context
// bit.
bool script_run(u32 b) {
  constexpr script_lay lay;
  g::wr32(b + in_block(OBJ_SCRIPT_RESUME), g::rd32(b + in_block(OBJ_SCRIPT_PC)));
  lay.run("resume");
  lay.lead("push");
  if (!gx::call2(kPush, lay.site("push", 2), g::rd8(b + in_block(OBJ_SCRIPT_CC)), b)) return false;
  g::wr32(b + in_block(OBJ_SCRIPT_PC), kFrameScript);
  lay.run("frame_script");
  for (;;) {
    if (!script_pass(b)) return false;
    lay.run("context_test2");
    if (!(flags(b) & OBJF_CONTEXT2)) {
      lay.skip("swap");  // the swap: the pass that leaves the loop
      return true;
    }
    lay.lead("swap");  // its share; the swap charges its own words
    swap_contexts(b);
    g::wr32(b + in_block(OBJ_STATE_FLAGS), flags(b) & ~OBJF_CONTEXT2);
    gx::loop_pass(4, lay.steps("pc_test", "swap"));  // the bit's clearing and the branch back
  }
}

// Flag bit 26 from the pair partner's role bit and the object's player: the
// partner's test 4, its look-up's move and pair 3, the result's test 3 with
// its two ways 2 and 1, the role 3, the guard's test 2 and store 6, the
// player 14, the two ways of the flag 5 and 3, its store 4.
constexpr gx::step kPairSideSteps[] = {
    {.name = "partner_test", .words = 4},  {.name = "lookup", .words = 3},       {.name = "found_test", .words = 3},
    {.name = "partner_clear", .words = 2}, {.name = "partner_role", .words = 1}, {.name = "role", .words = 3},
    {.name = "guard_test", .words = 2},    {.name = "guard_store", .words = 6},  {.name = "player", .words = 14},
    {.name = "set_way", .words = 5},       {.name = "clear_way", .words = 3},    {.name = "store", .words = 4},
};
constexpr gx::layout kPairSide =
    gx::lay_out({.first = update_lay::at("pair_side"), .last = update_lay::end("pair_side") - 4}, kPairSideSteps);

bool pair_side(u32 b) {
  constexpr gx::laid<kPairSide> lay;
  u32 s = 0;
  const s16 partner = g::rds16(b + in_block(OBJ_PARTNER_ID));
  lay.run("partner_test");
  if (partner != -1) {
    lay.lead("lookup");
    if (!gx::call1(kFindBody, lay.site("lookup", 1), u32(s32(partner)))) return false;
    const u32 p = g::r(g::V0);
    lay.run("found_test");
    if (p == 0xFFFFFFFFu) {
      g::wr16(b + in_block(OBJ_PARTNER_ID), 0xFFFF);
      lay.run("partner_clear");
      lay.skip("partner_role");
    } else {
      s = g::rd16(p + in_block(OBJ_TRACK_SELECT));
      lay.skip("partner_clear");
      lay.run("partner_role");
    }
  } else {
    lay.skip("lookup", "partner_role");  // the partner's look-up
  }
  const u32 a = (s & 0x2000u) ? 0u : 1u;
  lay.run("role");
  lay.run("guard_test");
  if (flags(b) & OBJF_FLAG_GUARD) {
    const u16 v = g::rd16(b + in_block(OBJ_TRACK_SELECT));
    g::wr16(b + in_block(OBJ_TRACK_SELECT), a ? u16(v | 0x2000u) : u16(v & ~0x2000u));
    lay.run("guard_store");
  } else {
    lay.skip("guard_store");  // the role's store
  }
  const u32 rec0 = player_record::record(0);
  const bool second = ((g::rd16(b + in_block(OBJ_DRAW_FLAGS)) >> 8) & 1u) !=
                      ((g::rd32(rec0 + PR_FLAGS) & player_record::kSecondSetBit) ? 1u : 0u);
  const u32 p = second ? player_record::record(1) : rec0;
  const u32 pf = g::rd32(p + PR_FLAGS);
  const bool own = player_record::is_local(pf, g::rd32(player_record::kLocalIndex));
  lay.run("player");
  bool set;
  if (own && (g::rd8((pf & player_record::kSecondSetBit) ? kSideFlags2 : kSideFlags1) & 1u)) {
    set = true;
    lay.run("set_way");
    lay.skip("clear_way");  // the other way
  } else {
    set = a == 0;
    lay.skip("set_way");  // the other way
    lay.run("clear_way");
  }
  const u32 w = flags(b);
  g::wr32(b + in_block(OBJ_STATE_FLAGS), set ? (w | OBJF_NO_DRAW) : (w & ~OBJF_NO_DRAW));
  lay.run("store");
  return true;
}

// The smallest encoded distance from each taking-part player's reference
// point to an object linked to the record's object: a pass, the test 6, the
// distance 23 with the zero of a negative square 1 and its two encodings 2
// and 4, the bound's store 2, the loop's end 3.
constexpr gx::step kNearestSteps[] = {
    {.name = "test", .words = 6},      {.name = "distance", .words = 23}, {.name = "square_zero", .words = 1},
    {.name = "near_code", .words = 2}, {.name = "far_code", .words = 4},  {.name = "bound_store", .words = 2},
    {.name = "pass_end", .words = 3},
};
constexpr gx::layout kNearest =
    gx::lay_out({.first = update_lay::at("nearest"), .last = update_lay::end("nearest") - 4}, kNearestSteps);

void nearest_pass(u32 b) {
  constexpr gx::laid<kNearest> lay;
  for (u32 i = 0; i < 2; ++i) {
    const u32 rec = player_record::record(i);
    const u32 f92 = g::rd32(rec + PR_STATE);
    const s16 link = g::rds16(b + in_block(OBJ_BOUND_INDEX));
    lay.run("test");
    if ((f92 & kStatePathBit) && g::rds16(rec + PR_POOL_INDEX) == link && link != -1) {
      const u32 ref = (f92 & kStateSegmentBit) ? PR_TARGET_POS : PR_POS;
      const s32 dx = s32(g::rd32(b + in_block(OBJ_WORLD_POS)) - g::rd32(rec + ref));
      const s32 dz = s32(g::rd32(b + (in_block(OBJ_WORLD_POS) + 8)) - g::rd32(rec + ref + 8));
      const g::fs fx = g::fs::cvt(dx), fz = g::fs::cvt(dz);
      const g::fs t0 = fx * fx;
      const g::fs q = t0 + fz * fz;
      g::fs d = g::fs::sqrt(q);
      lay.run("distance");
      if (g::lt(q, g::fs::cvt(0))) {
        d = g::fs::cvt(0);
        lay.run("square_zero");
      } else {
        lay.skip("square_zero");  // the zero of a negative square
      }
      const g::fs t = g::rdf(kNearLimit);
      u32 code;
      if (g::lt(d, t)) {
        code = u32(g::fs::trunc(d));
        lay.run("near_code");
        lay.skip("far_code");
      } else {
        code = u32(g::fs::trunc(d - t)) | 0x80000000u;
        lay.skip("near_code");
        lay.run("far_code");
      }
      if (code < g::rd32(rec + PR_ADVANCE_BOUND)) {
        g::wr32(rec + PR_ADVANCE_BOUND, code);
        lay.run("bound_store");
      } else {
        lay.skip("bound_store");
      }
    } else {
      lay.skip("distance", "bound_store");  // the distance
    }
    gx::pass_end(i + 1 < 2, lay.with("pass_end"), lay.steps("test", "pass_end"));
  }
}

}  // namespace

GUEST_ROUTINE(800B6B28, 800B7200) {
  constexpr update_lay lay;
  const u32 b = g::r(g::A0);
  g::pc(lay.at("removal_test"));
  lay.run("removal_test");
  if (flags(b) & OBJF_REMOVE) {
    lay.skip("frame", "return");  // all of the update and its return
    g::ret();
    return;
  }
  lay.skip("early_return");
  gx::frame fr(32, 28);
  lay.run("frame");
  lay.lead("hook");
  if (!gx::call1(kEmptyHook, lay.site("hook", 1), 255)) return;
  const u32 bracket = g::r(g::V0);

  const u8 c = g::rd8(b + in_block(OBJ_COUNTDOWNS));
  lay.run("countdowns_test");
  if (c & 0xE0u) {
    g::wr8(b + in_block(OBJ_COUNTDOWNS), u8(c - 32));
    lay.run("countdowns_step");
  } else {
    lay.skip("countdowns_step");
  }

  lay.run("sent_test");
  if (!(flags(b) & OBJF_SENT)) {
    lay.run("fed_test");
    if (flags(b) & OBJF_LINK_FED) {
      lay.lead("copy_service");
      if (!gx::call1(kCopyService, lay.site("copy_service", 1), b)) return;
      lay.skip("announce_test", "mark_clear");  // the owner's steps
    } else {
      lay.skip("copy_service");
      lay.run("announce_test");
      if (g::rd16(b + in_block(OBJ_ANNOUNCE)) != 0) {
        lay.run("targetable_test");
        if (!(flags(b) & OBJF_TARGETABLE)) {
          lay.lead("activation");
          if (!gx::call1(kActivation, lay.site("activation", 1), b)) return;
        } else {
          lay.skip("activation");
        }
        const u32 w = flags(b);
        lay.run("shared_test");
        if (is_shared(w) && !(w & OBJF_ANNOUNCED)) {
          const u32 enc = g::rds16(b + in_block(OBJ_EXTRA_ANNOUNCE)) == -1 ? kEncode0x1C : kEncode1D;
          lay.lead("announce", 3);  // the encoder's choice
          if (!gx::call4(kLinkQueue, lay.site("announce", 3 + 4), enc, b, 0, 0x01000020u)) return;
          lay.run("queued_test");
          if (g::rs(g::V0) >= 0) {
            g::wr32(b + in_block(OBJ_STATE_FLAGS), flags(b) | OBJF_ANNOUNCED);
            lay.run("announced");
          } else {
            lay.skip("announced");
          }
        } else {
          lay.skip("announce", "announced");
        }
      } else {
        lay.skip("targetable_test", "announced");  // the activation and the announcement
      }
      lay.run("bound_test");
      if (g::rds16(b + in_block(OBJ_BOUND_ID)) != -1 && g::rds16(b + in_block(OBJ_BOUND_INDEX)) == -1) {
        lay.lead("bound_lookup");
        if (!gx::call1(prog::kFindObject, lay.site("bound_lookup", 1), u32(s32(g::rds16(b + in_block(OBJ_BOUND_ID))))))
          return;
        g::wr16(b + in_block(OBJ_BOUND_INDEX), u16(g::r(g::V0)));
        g::charge(1);  // the index's store
      } else {
        lay.skip("bound_lookup");
      }
      if (!script_run(b)) return;
      lay.run("fed_test2");
      if (!(flags(b) & OBJF_LINK_FED)) {
        const u8 t = g::rd8(b + in_block(OBJ_COUNTDOWN));
        const u16 p = g::rd16(b + in_block(OBJ_DRAW_FLAGS));
        lay.run("countdown_test");
        if (t != 0) {
          g::wr8(b + in_block(OBJ_COUNTDOWN), u8(t - 1));
          g::wr16(b + in_block(OBJ_DRAW_FLAGS), u16(p | 0x200u));
          lay.run("countdown_step");
          lay.skip("mark_clear");
        } else {
          g::wr16(b + in_block(OBJ_DRAW_FLAGS), u16(p & ~0x200u));
          lay.skip("countdown_step");
          lay.run("mark_clear");
        }
      } else {
        lay.skip("countdown_test", "mark_clear");  // the countdown
      }
    }
    const s16 age = g::rds16(b + in_block(OBJ_AGE));
    lay.run("age");
    if (age < 0x7FFF) {
      g::wr16(b + in_block(OBJ_AGE), u16(age + 1));
      lay.run("age_step");
    } else {
      lay.skip("age_step");
    }
    lay.run("pair_test");
    if (flags(b) & OBJF_SHARED) {
      if (!pair_side(b)) return;
    } else {
      lay.skip("pair_side");
    }
    g::wr32(b + in_block(OBJ_STATE_FLAGS), flags(b) & ~0x00030080u);
    lay.run("flags_clear");
  } else {
    lay.skip("fed_test", "flags_clear");  // the steps of an object not sent
  }

  lay.run("near_test");
  if (flags(b) & OBJF_BOUND) {
    nearest_pass(b);
  } else {
    lay.skip("nearest");  // the distances
  }

  lay.run("removal_test2");
  if ((flags(b) & 0x30u) == 0x10u) {
    lay.run("removal_mark_test");
    if (g::rd16(b + in_block(OBJ_REMOVAL)) & 0x8000u) {
      lay.lead("removal");
      if (!gx::call1(kRemoveBody, lay.site("removal", 1), b)) return;
    } else {
      lay.skip("removal");
    }
  } else {
    lay.skip("removal_mark_test", "removal");  // the removal bit's test and the removal
  }

  lay.run("copy_test");
  if (flags(b) & OBJF_LINK_FED) {
    const u8 n = u8(g::rd8(b + in_block(OBJ_COUNTDOWNS)) + 1);
    g::wr8(b + in_block(OBJ_COUNTDOWNS), n);
    lay.run("copy_count");
    if ((n & 0x1Fu) >= 17) {
      // A copy the owner stopped refreshing: one line in the text window.
      lay.lead("stale");
      if (!gx::call2(kWindowHex, lay.site("stale", 2), g::rd16(b + in_block(REC_ID)), 4)) return;
      if (!gx::call1(kPutChar, lay.site("stale", 5), 0x3A)) return;
      if (!gx::call1(kWindowPrint, lay.site("stale", 8), kStaleText)) return;
      if (!gx::call1(kRemoveBody, lay.site("stale", 11), b)) return;
    } else {
      lay.skip("stale");  // the stale copy's line and removal
    }
  } else {
    lay.skip("copy_count", "stale");  // the copy's count
  }

  lay.lead("end_hook");
  if (!gx::call1(kEmptyHook, lay.site("end_hook", 1), bracket)) return;
  lay.run("reloads");
  fr.pop();
  g::ret();
}
