// Resolution of one light-gun shot: the ray is tested against the world
// models and the model-tested objects (nearest hit kept), the candidate
// objects are listed by depth and tested nearest first through their own hit
// tests, and the hit that wins is answered: response routine, hit fields of
// the object, link message or sound cue, and for some world hits an effect.
#include "guest/shot_resolution/shot_resolution.h"

using namespace shot_resolution;
using g::fr;
using g::fs;

namespace {

enum class next { cont, done, unwind };  // go on / return (v0 set) / an unwind passes

const int kSaved[10] = {g::S0, g::S1, g::S2, g::S3, g::S4, g::S5, g::S6, g::S7, g::FP, g::RA};

fs dir(u32 i) { return g::rdf(g::r(g::S5) + 4 * i); }
fs zero() { return fs::of_bits(0); }

// Side quadrant of a response angle against the anchor's heading: 0x00,
// 0x10, 0x20 or 0x30 for the quarter turns centred on 0, 0x4000, 0x8000, 0xC000.
u8 quadrant(u32 angle, u32 anchor) {
  const u32 q = ((u32(s32(s16(angle))) - u32(s32(g::rds16(anchor + OBJ_WORLD_ANGLE_Y))) + 0xFFFF2000u) & 0xC000u) >> 10;
  return u8(q);
}

// The anchor's response halfword and hit byte after the response routine
// (v0 holds its result): side quadrant when asked, the hit sequence value,
// the high byte. False while an unwind passes.
bool record_response(u32 anchor, bool with_quadrant, u32 site) {
  const u32 v0 = g::r(g::V0);
  g::wr16(anchor + OBJ_HIT_RESPONSE, u16(v0));
  const u8 q = with_quadrant ? quadrant(v0, anchor) : 0;
  g::wr8(anchor + OBJ_ACTION_SETUP, u8(g::rd8(anchor + OBJ_ACTION_SETUP) | q));
  g::charge(12);
  if (!g::call(kHitSequence, site)) return false;
  // The anchor lives in a kept register across the call.
  g::wr8(anchor + OBJ_ACTION_SETUP, u8(g::rd8(anchor + OBJ_ACTION_SETUP) | u8(g::r(g::V0))));
  g::wr8(anchor + OBJ_ACTION_SETUP_B, u8(g::rd16(anchor + OBJ_HIT_RESPONSE) >> 8));
  g::charge(8);
  return true;
}

// The response routine of entry `j` with (point, direction, record, anchor).
bool respond(u32 j, u32 point, u32 rec, u32 anchor, u32 site) {
  g::pc(site - 8);
  const u32 routine = g::rd32(kResponses + 4 * j);
  g::r(g::A0, point);
  g::r(g::A1, g::r(g::S5));
  g::r(g::A2, rec);
  g::r(g::A3, anchor);
  g::charge(8);
  g::pc(site);
  return g::call_ptr(routine);
}

bool queue_object_hit(u32 anchor, u32 site) {
  g::wr32(anchor + OBJ_STATE_FLAGS, g::rd32(anchor + OBJ_STATE_FLAGS) | 0x00010000u);
  g::charge(4);
  return gx::call4(kQueueMessage, site, kEncodeObjectHit, anchor + OBJ_STATE_FLAGS, 0, kHitMessageFlags);
}

// First phase: ray length, world models, model-tested records, candidates.
next first_phase(u32 sp, bool* to_outcome) {
  const fs t0 = dir(0) * dir(0);
  const fs t1 = t0 + (dir(1) * dir(1));
  const fs len2 = t1 + (dir(2) * dir(2));
  g::wrf(kRayLength, g::lt(len2, zero()) ? zero() : fs::sqrt(len2));
  g::r(g::S0, u32(kNoHit));
  g::wr32(sp + F_NEAREST + 12, u32(kNoHit));
  g::wr32(sp + F_NEAREST_REC, 0);
  g::charge(20);
  if (!gx::call3(kWorldModels, 0x8008462Cu, g::r(g::S3), g::r(g::S5), sp + F_NEAREST)) return next::unwind;
  g::wr32(sp + F_NEAREST_CODE, g::r(g::V0));
  if (g::r(g::V0) == 0) g::wr32(sp + F_NEAREST + 12, u32(kNoHit));
  g::r(g::S2, u32(s32(object_pool::first_active())));
  g::charge(6);
  if (g::rs(g::S2) < 0) {
    *to_outcome = true;
    return next::cont;
  }
  g::r(g::S6, 0);
  g::r(g::S7, sp + F_SCRATCH);
  g::f(20, zero());
  g::r(g::S4, kCandidates);
  for (;;) {
    const u32 rec = object_pool::record(g::rs(g::S2));
    const u16 flags = g::rd16(rec + object_pool::REC_FLAGS);
    const s16 kind = g::rds16(rec + object_pool::REC_KIND);
    g::charge(10);
    if (flags & RECF_SHOT_MODEL) {
      bool test = true;
      u32 model = 0, pos = 0, mat = 0, cb_word = 0, site = 0;
      if (kind == 1) {
        test = !(g::rd16(rec + OBJ_DRAW_FLAGS) & DRAWF_NO_SHOTS);
        model = u32(s32(g::rds16(rec + OBJ_MODEL))), pos = rec + OBJ_WORLD_POS, mat = rec + OBJ_WORLD_MATRIX;
        cb_word = rec + OBJ_HIT_TEST, site = 0x80084738u;
      } else if (kind == 2 && !object_pool::in_pool(g::rds16(rec + PART_OWNER))) {
        test = false;  // a part whose owner lies outside the pool hangs on nothing: no shot test
      } else if (kind == 2) {
        const u32 p = object_pool::record(g::rds16(rec + PART_OWNER));
        test = !(g::rd16(p + OBJ_DRAW_FLAGS) & DRAWF_NO_SHOTS);
        model = u32(s32(g::rds16(rec + PART_MODEL))), pos = rec + PART_POS, mat = rec + PART_MATRIX;
        cb_word = rec + PART_HIT_TEST, site = 0x800846F4u;
      } else {
        test = false;
      }
      g::charge(8);
      if (test) {
        g::r(g::S1, rec);
        g::wr32(sp + 16, g::r(g::S5));
        g::wr32(sp + 20, g::r(g::S7));
        g::charge(2);
        if (!gx::call4(kModelRayTest, site, model, pos, mat, g::r(g::S3))) return next::unwind;
        g::r(g::S0, g::r(g::V0));
        const u32 code = g::r(g::S0);
        g::charge(3);
        if (code != 0) {
          const u32 cb = g::rd32(cb_word);
          g::charge(3);
          if (cb != 0) {
            g::pc(0x80084750u);
            g::r(g::A0, code);
            g::r(g::A1, sp + F_SCRATCH);
            g::pc(0x80084758u);
            if (!g::call_ptr(cb)) return next::unwind;
          }
          g::charge(4);
          if (g::rds32(sp + F_SCRATCH + 12) < g::rds32(sp + F_NEAREST + 12)) {
            g::wr32(sp + F_NEAREST_CODE, g::r(g::S0));
            g::wr32(sp + F_NEAREST_REC, g::r(g::S1));
            for (u32 i = 0; i < 16; i += 4) g::wr32(sp + F_NEAREST + i, g::rd32(sp + F_SCRATCH + i));
            g::charge(12);
          }
        }
      }
    } else if (flags & RECF_SHOT_CANDIDATE) {
      u32 pos = 0;
      if (kind == 2) {
        // A part whose owner lies outside the pool hangs on nothing: no candidate.
        const s32 o = g::rds16(rec + PART_OWNER);
        const u32 p = object_pool::in_pool(o) ? object_pool::record(o) : 0;
        if (p != 0 && !(g::rd16(p + OBJ_DRAW_FLAGS) & DRAWF_NO_SHOTS)) pos = rec + PART_POS;
      } else if (kind == 1) {
        if (!(g::rd16(rec + OBJ_DRAW_FLAGS) & DRAWF_NO_SHOTS)) pos = rec + OBJ_WORLD_POS;
      } else if (kind == 12) {
        pos = rec + FLIGHT_POS;
      }
      g::charge(8);
      if (pos != 0) {
        const u32 o = g::r(g::S3);
        fs k = dir(0) * fs::cvt(s32(g::rd32(pos) - g::rd32(o)));
        k = k + dir(1) * fs::cvt(s32(g::rd32(pos + 4) - g::rd32(o + 4)));
        k = k + dir(2) * fs::cvt(s32(g::rd32(pos + 8) - g::rd32(o + 8)));
        g::charge(24);
        if (!g::lt(k, g::f(20))) {
          const u32 e = g::r(g::S4);
          g::wrf(e, k);
          g::wr32(e + 4, g::r(g::S2));
          g::r(g::S4, e + 8);
          g::r(g::S6, g::r(g::S6) + 1);
          g::charge(5);
        }
      }
    }
    // The next index is read only now: a callback may have changed the list.
    const u32 again = object_pool::record(g::rs(g::S2));
    g::r(g::S2, u32(s32(object_pool::next_index(again))));
    if (g::rs(g::S2) < 0) break;
    g::loop(4);
  }
  return next::cont;
}

// The distance of the point at sp + 40 from the origin against the nearest
// model hit.
bool within_nearest(u32 sp) {
  const u32 o = g::r(g::S3), p = sp + F_SCRATCH;
  fs a = fs::cvt(s32(g::rd32(p) - g::rd32(o)));
  fs d2 = a * a;
  a = fs::cvt(s32(g::rd32(p + 4) - g::rd32(o + 4)));
  d2 = d2 + a * a;
  a = fs::cvt(s32(g::rd32(p + 8) - g::rd32(o + 8)));
  d2 = d2 + a * a;
  const fs d = g::lt(d2, g::f(20)) ? zero() : fs::sqrt(d2);
  const fs n = fs::cvt(g::rds32(sp + F_NEAREST + 12));
  g::charge(26);
  return g::le(d, n);
}

// The answer of a kind-1 or kind-2 hit after its fields: message 0x1E unless
// silent; done (v0 = 1) unless the code lets the shot pass.
next answer(u32 anchor) {
  u32 code = g::r(g::S2);
  g::charge(3);
  if (code & CODE_SILENT) {
    code &= g::r(g::S7);
    g::r(g::S2, code);
  } else {
    if (!queue_object_hit(anchor, 0x80084D4Cu)) return next::unwind;
  }
  g::charge(3);
  if (g::r(g::S2) & CODE_PASS) return next::cont;
  g::r(g::V0, 1);
  return next::done;
}

// Second phase: the candidates, nearest first.
next candidate_pass(u32 sp) {
  g::charge(2);
  if (g::rs(g::S6) <= 0) return next::cont;
  g::r(g::S0, kCandidates);
  if (!gx::call2(kSortKeys, 0x800849C0u, g::r(g::S6), g::r(g::S0))) return next::unwind;
  g::r(g::S6, g::r(g::S6) - 1);
  g::r(g::S4, g::r(g::S0));
  g::charge(4);
  if (g::rs(g::S6) < 0) return next::cont;
  g::f(20, zero());
  g::r(g::S7, 0xFFFFBFFFu);
  for (;;) {
    const u32 e = g::r(g::S4);
    const u32 rec = object_pool::record(g::rds32(e + 4));
    g::r(g::S1, rec);
    g::wr32(kDepthKey, g::rd32(e));
    const s16 kind = g::rds16(rec + object_pool::REC_KIND);
    g::charge(12);
    const u32 word = kind == 2    ? u32(PART_HIT_TEST)
                     : kind == 1  ? u32(OBJ_HIT_TEST)
                     : kind == 12 ? u32(FLIGHT_HIT_TEST)
                                  : 0u;
    const u32 site = kind == 2 ? 0x80084A60u : kind == 1 ? 0x80084C08u : 0x80084D84u;
    const u32 test = word ? g::rd32(rec + word) : 0;
    g::charge(4);
    if (test != 0) {
      g::pc(site - 8);
      g::r(g::A0, g::r(g::S3));
      g::r(g::A1, g::r(g::S5));
      g::r(g::A2, rec);
      g::r(g::A3, sp + F_SCRATCH);
      g::charge(4);
      g::pc(site);
      if (!g::call_ptr(test)) return next::unwind;
      g::r(g::S2, g::r(g::V0));
      const u32 code = g::r(g::S2);
      const bool hit = kind == 1 ? (code & 0xFFFFu) != 0 : code != 0;
      g::charge(3);
      if (hit && within_nearest(sp)) {
        const u32 r = g::r(g::S1);
        if (kind == 2) {
          const u32 anchor = object_pool::record(g::rds16(r + PART_OWNER));
          g::r(g::S0, anchor);
          g::wr8(anchor + OBJ_ACTION_SETUP, u8(code & 15u));
          u32 j = (code & 0x0F00u) >> 7;
          if (g::rd16(anchor + OBJ_DRAW_FLAGS) & DRAWF_ODD_RESPONSE) j += 1;
          g::charge(10);
          if (!respond(j, sp + F_SCRATCH, r, anchor, 0x80084B70u)) return next::unwind;
          if (!record_response(g::r(g::S0), true, 0x80084BA8u)) return next::unwind;
          const next n = answer(g::r(g::S0));
          if (n != next::cont) return n;
        } else if (kind == 1) {
          g::wr8(r + OBJ_ACTION_SETUP, u8(code & 15u));
          u32 j = (code & 0x0F00u) >> 7;
          if (g::rd16(r + OBJ_DRAW_FLAGS) & DRAWF_ODD_RESPONSE) j += 1;
          g::charge(10);
          if (!respond(j, sp + F_SCRATCH, r, r, 0x80084CECu)) return next::unwind;
          if (!record_response(g::r(g::S1), false, 0x80084CFCu)) return next::unwind;
          const next n = answer(g::r(g::S1));
          if (n != next::cont) return n;
        } else {
          g::charge(6);
          if (!respond((code & 0x0F00u) >> 7, sp + F_SCRATCH, r, 0, 0x80084E48u)) return next::unwind;
          u32 c2 = g::r(g::S2);
          if (c2 & CODE_SILENT) {
            g::r(g::S2, c2 & g::r(g::S7));
          } else {
            const u32 r2 = g::r(g::S1);
            g::wr32(r2 + FLIGHT_STATE, g::rd32(r2 + FLIGHT_STATE) | FLIGHT_FINISHED);
            const u32 payload = g::rd32(r2 + FLIGHT_OWNER);
            g::wr16(sp + F_PAYLOAD, u16(payload >> 8));
            g::wr8(sp + F_PAYLOAD + 2, u8(payload));
            g::charge(10);
            if (!gx::call4(kQueueMessage, 0x80084E90u, kEncodeTargetHit, sp + F_PAYLOAD, 0, kHitMessageFlags))
              return next::unwind;
            if (!gx::call1(kPlayerAction, 0x80084E9Cu, u32(s32(g::rds16(g::r(g::S1) + FLIGHT_ACTION)))))
              return next::unwind;
          }
          c2 = g::r(g::S2);
          g::charge(3);
          if (!(c2 & CODE_PASS)) {
            g::r(g::V0, 1);
            return next::done;
          }
        }
      }
    }
    g::r(g::S6, g::r(g::S6) - 1);
    g::r(g::S4, g::r(g::S4) + 8);
    if (g::rs(g::S6) < 0) break;
    g::loop(4);
  }
  return next::cont;
}

// Third phase: the nearest model hit.
next outcome(u32 sp) {
  g::charge(4);
  if (g::rds32(sp + F_NEAREST + 12) == kNoHit) {
    g::r(g::V0, 0);
    return next::done;
  }
  const u32 t = g::rd32(sp + F_NEAREST_REC);
  g::charge(3);
  if (t != 0) {
    const s16 kind = g::rds16(t + object_pool::REC_KIND);
    u32 anchor;
    g::charge(4);
    if (kind == 1) {
      anchor = t;
      g::wr32(sp + F_CODE_MAP, g::rd32(t + OBJ_HIT_DATA));
    } else if (kind == 2) {
      anchor = object_pool::record(g::rds16(t + PART_OWNER));
      g::wr32(sp + F_CODE_MAP, g::rd32(t + PART_HIT_DATA));
    } else {
      // The first phase keeps only kinds 1 and 2; a record whose kind a
      // callback changed since has no anchor and takes no answer.
      g::r(g::V0, 0);
      return next::done;
    }
    g::r(g::FP, anchor);
    const u32 map = g::rd32(sp + F_CODE_MAP);
    const s16 b = g::rds16(map);
    const u32 c = g::rd32(sp + F_NEAREST_CODE);
    const u32 h = b == -1 ? u32(s32(g::rds16(map + 2 + 2 * (c & 7u)))) : u32(s32(b)) + (c & 0xFFFF7FFFu);
    g::r(g::S0, h | 0x8000u);
    const u32 code = g::r(g::S0);
    g::wr8(anchor + OBJ_ACTION_SETUP, u8(code & 15u));
    g::charge(16);
    if (!respond((code & 0x0F00u) >> 7, sp + F_NEAREST, g::rd32(sp + F_NEAREST_REC), anchor, 0x80084F98u))
      return next::unwind;
    if (!record_response(g::r(g::FP), true, 0x80084FD0u)) return next::unwind;
    const u32 a = g::r(g::FP);
    g::charge(3);
    if (g::r(g::S0) & CODE_SILENT) {
      if (!gx::call3(kSoundCue, 0x80085034u, g::r(g::S0) & 7u, sp + F_NEAREST, u32(s32(g::rds16(a + REC_ID)))))
        return next::unwind;
    } else {
      if (!queue_object_hit(a, 0x80085020u)) return next::unwind;
    }
    g::r(g::V0, 1);
    return next::done;
  }
  u32 c = g::rd32(sp + F_NEAREST_CODE);
  g::charge(6);
  if (!(g::rd8(kGameFlags) & 0x08u) && (c & 7u) == 7u) {
    const fs v = g::rdf(kEffectDirection);
    for (u32 i = 0; i < 3; ++i) g::wrf(sp + F_EFFECT_DIR + 4 * i, v);
    g::charge(6);
    if (!gx::call4(kRandomKindSpawner, 0x80085084u, sp + F_NEAREST, sp + F_EFFECT_DIR, 0, 0)) return next::unwind;
    c = g::rd32(sp + F_NEAREST_CODE);
  }
  if (!gx::call3(kSoundCue, 0x80085098u, c & 7u, sp + F_NEAREST, 0)) return next::unwind;
  g::r(g::V0, 0);
  return next::done;
}

}  // namespace

GUEST_ROUTINE(80084598, 800850D8) {
  g::r(g::SP, g::r(g::SP) - FRAME_SIZE);
  const u32 sp = g::r(g::SP);
  for (u32 i = 0; i < 10; ++i) gx::keep_at(sp, kSaved[i], F_SAVED + 4 * i);
  g::wr32(sp + F_SAVED_F20, g::f(20).bits);
  g::r(g::S5, g::r(g::A1));
  g::r(g::S3, g::r(g::A0));
  g::charge(14);
  bool skip_candidates = false;
  next n = first_phase(sp, &skip_candidates);
  if (n == next::unwind) return;
  if (!skip_candidates) {
    n = candidate_pass(sp);
    if (n == next::unwind) return;
  }
  if (n == next::cont) {
    n = outcome(sp);
    if (n == next::unwind) return;
  }
  g::pc(0x800850A4u);
  for (u32 i = 0; i < 10; ++i) gx::restore_at(sp, kSaved[i], F_SAVED + 4 * i);
  g::f(20, fs::of_bits(g::rd32(sp + F_SAVED_F20)));
  g::r(g::SP, sp + FRAME_SIZE);
  g::charge(14);
  g::ret();
}

// Empty hooks behind the shot resolution.
GUEST_ROUTINE(800850DC, 800850E0) { g::ret(); }
GUEST_ROUTINE(800850E4, 800850E8) { g::ret(); }
GUEST_ROUTINE(800850EC, 800850F0) { g::ret(); }
