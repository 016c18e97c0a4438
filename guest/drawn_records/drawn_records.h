// Guest data of drawn object records: pool records that show a model every
// frame by playing a model sequence (a table of steps, each a start frame and
// a model number), optionally carried along by a parent record. The record
// fields, the parent kinds, the routines of this topic and of others that the
// handlers call, and the host helpers the handler families share.
#pragma once
#include "guest/gx.h"
#include "guest/required_field.h"
#include "guest/object_pool/object_pool.h"
#include "guest/program_addresses.h"

namespace drawn_records {

using namespace object_record;  // the object record's shared layout

using object_pool::record;

// ---- drawn record fields: a sequence record (SEQ_*) with the DRAWN_* view of record_layout.h;
// a kind-2 parent's flag word is its owner's (PART_OWNER) ------------------------------------------
// RECF_RELEASE marks a record released; OBJF_REMOVE in a parent's OBJ_STATE_FLAGS loses it.

// ---- routines of this topic ------------------------------------------------------------------
constexpr u32 kEffectSpawn = 0x80085460u;
using prog::kSequenceDraw;
constexpr u32 kFrameOffsetDraw = 0x800855BCu;
using prog::kSequenceDrawParam;
using prog::kDriftingDraw;
constexpr u32 kSequenceDrawAlt = 0x80085874u;
constexpr u32 kTurnedDraw = 0x80085930u;
using prog::kAngledDraw2;
using prog::kFollower;
constexpr u32 kParentWatch = 0x80085E04u;
constexpr u32 kFollower2 = 0x80086614u;
constexpr u32 kAttach = 0x80086908u;
using prog::kAttach2;
using prog::kBlendedDraw;
constexpr u32 kAngledDraw = 0x800870BCu;
using prog::kPlayerOffsetDraw3;
constexpr u32 kThirdFrameDraw = 0x80087424u;
using prog::kPlayerOffsetDraw;
using prog::kViewSequence;
constexpr u32 kFacingSequence = 0x80087AB8u;
constexpr u32 kFixedSequence = 0x80087E34u;

// ---- routines of other parts of the program -------------------------------------------------
using prog::kModelPacket;  // (model, &position, &matrix)
using prog::kBlendPacket;
using prog::kModelDrawPrefixed;  // (model, x, y, z), angles and parameter at sp+16..28
using prog::kModelPacketParam;
using prog::kModelPacketAlt;  // (model, &position, &matrix)
using prog::kRowTimes;
using prog::kMatrixProduct;  // (right, left, dest)
using prog::kParentFrameSpawner;
using prog::kRandomByte;
using prog::kCameraProject;
using prog::kScreenMarker;

// ---- globals and program data ------------------------------------------------------------------
using prog::kPause;
using prog::kSineTable;
using prog::kCameraOrigin;  // three s32
using prog::kViewMatrix;
using prog::kCameraMatrix;                     // nine Q14 s16 of the negated angles
using prog::kViewAngleY;                       // s16: the second view angle
constexpr u32 kFixedMatrix = 0x802C2F58u;      // nine Q14 s16 in program data
constexpr u32 kReference = 0x802C2F4Cu;        // three singles: the facing reference vector
using prog::kSideTag;                          // u16: 2222 or 7777
constexpr u32 kDipSeqDefault = 0x8014CD88u;    // model sequence chosen by DIP bit 0x0040 set
constexpr u32 kDipSeqAlternate = 0x8014CDE0u;  // and by the bit clear
using prog::kDipSwitches;
using prog::kSide;

// Element scales and the other singles of program data.
constexpr u32 kFollowerScale = 0x802C1060u;
constexpr u32 kFollower2Scale = 0x802C1064u;
constexpr u32 kAttachScale = 0x802C1068u;
constexpr u32 kAttach2Scale = 0x802C106Cu;
constexpr u32 kBlendScale = 0x802C1070u;
constexpr u32 kViewSequenceScale = 0x802C1074u;
constexpr u32 kFacingConsts = 0x802C1078u;  // distance, direction, cross, row
constexpr u32 kFixedSequenceScale = 0x802C1088u;

// ---- model sequences ---------------------------------------------------------------------------
inline s16 step_start(u32 seq, s32 n) { return g::rds16(seq + 4u * u32(n)); }
inline s16 step_model(u32 seq, s32 n) { return g::rds16(seq + 4u * u32(n) + 2u); }
inline bool paused() { return g::rds16(kPause) != 0; }
inline void mark_release(u32 rec) { g::wr16(rec + REC_FLAGS, u16(g::rd16(rec + REC_FLAGS) | RECF_RELEASE)); }
inline void count_frame(u32 rec) { g::wr16(rec + SEQ_FRAME, u16(g::rd16(rec + SEQ_FRAME) + 1)); }

// The step search from step 0: the first step whose successor starts above
// the sequence frame (read again on every pass), or -1 when a step with a
// negative model number comes first. Each pass back is a tick point.
inline s32 find_step(u32 rec, u32 seq, int pass_cost = 10) {
  for (s32 n = 0;; ++n) {
    g::charge(3);
    if (step_model(seq, n) < 0) return -1;
    const s16 f = g::rds16(rec + SEQ_FRAME);
    g::charge(6);
    if (f < step_start(seq, n + 1)) return n;
    gx::loop_pass(pass_cost - 9, pass_cost);
  }
}

// Step timing of the countdown handlers, only when not paused: the countdown
// falls by one; below zero it is reloaded from the period and the sequence
// frame moves on.
inline void step_timing(u32 rec) {
  const u16 c = u16(g::rd16(rec + SEQ_COUNTDOWN) - 1);
  g::wr16(rec + SEQ_COUNTDOWN, c);
  g::charge(6);
  if (c & 0x8000u) {
    g::wr16(rec + SEQ_COUNTDOWN, g::rd16(rec + SEQ_PERIOD));
    count_frame(rec);
    g::charge(5);
  }
}

// ---- parents -------------------------------------------------------------------------------------
// The frame a valid parent gives: its matrix and position.
struct parent_frame {
  u32 matrix;
  u32 position;
};
enum parent_state { PARENT_NONE, PARENT_OK, PARENT_LOST };
// The parent test of the carrying handlers: no parent, a parent that carries
// the record (frame filled in), or one that is released, of another kind or
// flagged gone (for kind 2 on the record it names).
// An index outside the pool is no parent; so is a kind-2 parent whose owner
// index lies outside the pool (the part hangs on nothing: the record is
// neither carried nor let go).
// Each path declares the words of the steps it leaves out. The words of
// each step come from the caller's layout (`parent_words`); the common one:
// the pool record's address and its release test (13), the kind's read and
// test (6, run whole by every kind), the first kind's flag test (6), the
// second kind's owner record and its flag (16), each run whole on both of
// its sides.
struct parent_words {
  int record, kind;
  int kind_first, kind_second;  // the kind step's words run by kinds 1 and 2
  int first, first_removed;     // the first kind's test, the part its removal runs
  int second, second_removed;   // the second kind's test, the part its removal runs
};
inline constexpr parent_words kParentWords{13, 6, 6, 6, 6, 6, 16, 16};
inline parent_state test_parent(u32 rec, parent_frame* pf, const parent_words& w = kParentWords) {
  const s32 l = g::rds16(rec + SEQ_PARENT);
  g::charge(3);
  if (!object_pool::in_pool(l)) {
    gx::skips(w.record + w.kind + w.first + w.second);  // the parent's tests
    return PARENT_NONE;
  }
  const u32 par = record(l);
  g::charge(w.record);
  if (g::rd16(par + REC_FLAGS) & RECF_RELEASE) {
    gx::skips(w.kind + w.first + w.second);  // the kind's tests
    return PARENT_LOST;
  }
  const s16 kind = g::rds16(par + REC_KIND);
  if (kind == 1) {
    g::charge(w.kind_first);
    gx::skips(w.kind - w.kind_first + w.second);  // the rest of the kind test, the second kind's test
    if (g::rd32(par + OBJ_STATE_FLAGS) & OBJF_REMOVE) {
      g::charge(w.first_removed);
      gx::skips(w.first - w.first_removed);  // the taken frame's set-up
      return PARENT_LOST;
    }
    g::charge(w.first);
    *pf = {par + OBJ_WORLD_MATRIX, par + OBJ_WORLD_POS};
    return PARENT_OK;
  }
  if (kind == 2) {
    g::charge(w.kind_second);
    gx::skips(w.kind - w.kind_second + w.first);  // the rest of the kind test, the first kind's test
    const s32 o = g::rds16(par + PART_OWNER);
    if (!object_pool::in_pool(o)) {
      g::charge(4);
      gx::skips(w.second - 4);  // the owner's record and its flag
      return PARENT_NONE;
    }
    const u32 lnk = record(o);
    if (g::rd32(lnk + OBJ_STATE_FLAGS) & OBJF_REMOVE) {
      g::charge(w.second_removed);
      gx::skips(w.second - w.second_removed);  // the taken frame's set-up
      return PARENT_LOST;
    }
    g::charge(w.second);
    *pf = {par + PART_MATRIX, par + PART_POS};
    return PARENT_OK;
  }
  g::charge(w.kind);
  gx::skips(w.first + w.second);  // the two kinds' tests
  return PARENT_LOST;
}

// The carried position: component c = trunc(((o0 x (m[c] x k) + o1 x
// (m[c+3] x k)) + o2 x (m[c+6] x k)) + p[c]), the record's offset as a row
// vector times the parent's Q14 matrix scaled by k, plus the parent's
// position; written to the record's position words. Leaves the FP registers
// as the guest's sequence does.
inline void carry_component(u32 rec, u32 m, u32 p, g::fs k, u32 c) {
  using g::fs;
  const fs e0 = fs::cvt(g::rds16(m + 2 * c)) * k;
  const fs e1 = fs::cvt(g::rds16(m + 2 * (c + 3))) * k;
  const fs e2 = fs::cvt(g::rds16(m + 2 * (c + 6))) * k;
  fs sum = fs::cvt(g::rds32(rec + SEQ_OFFSET)) * e0;
  sum = sum + fs::cvt(g::rds32(rec + SEQ_OFFSET + 4)) * e1;
  sum = sum + fs::cvt(g::rds32(rec + SEQ_OFFSET + 8)) * e2;
  sum = sum + fs::cvt(g::rds32(p + 4 * c));
  const s32 v = fs::trunc(sum);
  g::wr32(rec + SEQ_POS + 4 * c, u32(v));
  g::f(6, e2);
  g::f(8, e1);
  g::f(2, sum);
  g::f(0, fs::of_bits(u32(v)));
}
inline void carry_position(u32 rec, u32 m, u32 p, g::fs k) {
  g::f(4, k);
  for (u32 c = 0; c < 3; ++c) {
    carry_component(rec, m, p, k, c);
    g::charge(c == 0 ? 32 : 31);
  }
}
// The same at `first`, charged by address: the three components' blocks of
// 32, 31 and 31 words (the first one also loads k).
inline void carry_position_at(u32 rec, u32 m, u32 p, g::fs k, u32 first) {
  g::f(4, k);
  const u32 block[4] = {first, first + 0x80, first + 0xFC, first + 0x178};
  for (u32 c = 0; c < 3; ++c) {
    carry_component(rec, m, p, k, c);
    gx::stretch(block[c], block[c + 1] - 4);
  }
}

// ---- integer helpers -----------------------------------------------------------------------------
// The guest's checked signed divide at `div_at`: BREAK 7 at div_at + 12 for
// a zero divisor, BREAK 6 at div_at + 36 for 0x80000000 / -1; both reported
// and passed; the result is LO. Its eleven words: the div, the zero test and
// its nop, break 7, the test for -1 (two words), the test for 0x80000000
// and its nop, break 6, mflo; a break the tests pass over is left out, and
// so is the second test where the divisor is not -1.
inline s32 div_with_checks(s32 n, s32 d, u32 div_at) {
  g::pc(div_at);
  g::div(u32(n), u32(d));
  g::charge(36 + 2);
  const u32 q = g::lo();
  if (d == 0) {
    g::pc(div_at + 12);
    gx::brk(7);
    g::charge(1);
  } else {
    gx::skips(1);  // break 7
  }
  g::charge(3);
  if (d == -1) {
    g::charge(2);
    if (u32(n) == 0x80000000u) {
      g::pc(div_at + 36);
      gx::brk(6);
      g::charge(1);
    } else {
      gx::skips(1);  // break 6
    }
  } else {
    gx::skips(3);  // the test for 0x80000000 and break 6
  }
  g::charge(1);  // mflo
  return s32(q);
}
// The three-operand multiply: the low 32 bits of the signed product; a MULT: counted for the charge check, its 3 cycles beyond the instruction charged here.
inline s32 mul32(s32 a, s32 b) {
  gx::host_multiplies(1);
  g::charge(3);
  return s32(u32(a) * u32(b));
}

// ---- the viewer-facing draw matrix -------------------------------------------------------------
// Program-data singles of one facing-matrix builder and where it keeps its
// three working floats.
struct facing_consts {
  u32 distance;   // factor of the distance to the view origin
  u32 direction;  // threshold of the scaled distance, numerator of the third row
  u32 cross;      // factor of the cross product's length
  u32 row;        // numerator of the first row
};
// Builds the facing matrix of the record at `rec` into the nine halfwords at
// `d` (third row the direction to the view origin, first row the reference
// vector crossed with it, second row their cross product >> 14), keeping its
// floats at `fl`; falls back to a copy of the view matrix when the distance
// or the cross product is too short.
// The caller names where the steps lie: the first word of its direction
// step, the others at the offsets of that layout (0x80087AB8's) up to the
// rows' last word 0x26C past it, the view matrix's copy at `fallback` past
// it. A caller that charges by count has each step's words charged by count.
struct facing_layout {
  gx::required<u32> direction, fallback;
  gx::required<bool> by_count;
};
void facing_matrix(u32 rec, u32 d, u32 fl, const facing_consts& k, const facing_layout* at);
// Copies the view matrix into the nine halfwords at `d`.
void copy_view_matrix(u32 d);

}  // namespace drawn_records
