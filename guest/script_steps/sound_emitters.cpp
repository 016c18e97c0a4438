// Twin script steps that make an object a sound emitter following this
// cabinet's player: each pass places the object on its point-table entry,
// moves the player's position by the player's point mode (an offset along an
// entry's heading, or a projection onto an entry's line), and hands it to
// the object's movement sound. They never complete.
#include "guest/script_steps/script_steps.h"

#include "guest/player_record.h"

using namespace script_steps;
using g::fs;

namespace {

struct Emitter {
  u32 entry;                                            // point-table entry the object sits on
  bool home_low;                                        // home group: indices below 6 (else 6 and above)
  bool offset_x_minus;                                  // heading offset: x minus and z plus (else the opposite)
  u32 k_project_i, k_offset2, k_project_j, k_offset13;  // float constants
  int more;  // words of its range beyond the other member's (where they stand is not given)
};

constexpr Emitter kEmitterLow{0, true, true, 0x802C15FCu, 0x802C1600u, 0x802C1604u, 0x802C1608u, 0};
constexpr Emitter kEmitterHigh{6, false, false, 0x802C160Cu, 0x802C1610u, 0x802C1614u, 0x802C1618u, 4};

// The words of the position rule's parts (the split is an estimate): the
// fetch's call is five, a heading offset 36, a line projection 52, each
// block ends with a jump to the sound's call (two).
constexpr int kFetch = 5, kHeading = 36, kProjection = 52, kJoin = 2;
constexpr int kTest = 3;                                        // a group test of the second mode
constexpr int kMode13 = 6 + kFetch + kHeading + kJoin;          // the index, its test, the offset
constexpr int kProjectionBlock = kFetch + kProjection + kJoin;  // a line projection's block
constexpr int kHeadingBlock = kFetch + kHeading + kJoin;        // the second mode's offset
// The second mode's words after its test: the two indices and the first
// group test, the second test on each side, the three blocks and the jump
// of the case that keeps P.
constexpr int kMode2 = 10 + kTest + 2 * kTest + 2 * kProjectionBlock + kHeadingBlock + kJoin;

// Frame: the sound position at +16, the entry copy at +28, the angles at +40.
constexpr u32 kP = 16, kE = 28, kAng = 40;

s32 low24(u32 w) { return s32(w << 8) >> 8; }

// Entry k into the frame's copy; false while an unwind passes.
bool fetch(u32 sp, s32 k, u32 site) { return gx::call3(kEntryCopy, site, u32(k), sp + kE, sp + kAng); }

// P.x and P.z moved by D along the entry's heading, scaled by K.
void heading_offset(u32 sp, const Emitter& em, u32 k_at) {
  const u32 a = g::rd16(sp + kAng + 2);
  const s32 c = sine(a + 0x4000), s = sine(a);
  const fs d = g::rdf(kLayoutB), k = g::rdf(k_at);
  const fs px = fs::cvt(g::rds32(sp + kP));
  const fs fc = fs::cvt(c);
  const fs dc = d * fc;
  const fs ox = dc * k;
  g::wr32(sp + kP, u32(fs::trunc(em.offset_x_minus ? px - ox : px + ox)));
  const fs pz = fs::cvt(g::rds32(sp + kP + 8));
  const fs fsn = fs::cvt(s);
  const fs ds = d * fsn;
  const fs oz = ds * k;
  g::wr32(sp + kP + 8, u32(fs::trunc(em.offset_x_minus ? pz + oz : pz - oz)));
  g::charge(36);
}

// The component of the player's offset from the entry point along the
// heading's direction (c, -s) taken away: P.x - t c, P.z + t s, scaled by K.
// The z offset is the entry's z minus the player's, so that the step lands
// the position on the entry's line.
void line_projection(u32 sp, u32 k_at) {
  const u32 a = g::rd16(sp + kAng + 2);
  const s32 px = g::rds32(sp + kP), pz = g::rds32(sp + kP + 8);
  const u32 dx = u32(px) - u32(low24(g::rd32(sp + kE)));
  const u32 dz = u32(low24(g::rd32(sp + kE + 8))) - u32(pz);
  const s32 c = sine(a + 0x4000), s = sine(a);
  const u32 t = dx * u32(c) + dz * u32(s);
  gx::host_multiplies(2);
  g::charge(3 * 2);
  const fs k = g::rdf(k_at);
  const fs f = fs::cvt(s32(t)) * k;
  const fs fpx = fs::cvt(px);
  const fs fc = fs::cvt(c);
  const fs tc = f * fc;
  const fs ox = tc * k;
  g::wr32(sp + kP, u32(fs::trunc(fpx - ox)));
  const fs fpz = fs::cvt(g::rds32(sp + kP + 8));
  const fs fsn = fs::cvt(s);
  const fs ts = f * fsn;
  const fs oz = ts * k;
  g::wr32(sp + kP + 8, u32(fs::trunc(fpz + oz)));
  g::charge(52);
}

// The calls' places are laid out from the estimates, word after word: the
// frame's 3 and the placement's moves, the placement's call at word 6; the
// words after it (33 and the member's more), the first mode's test and its
// step, the second mode's test and its indices, the home side of i, then the
// away side (j's projection, then i's offset); the sound's call after them.
void emitter(const Emitter& em, u32 base) {
  const auto word = [base, &em](int w) { return base + 4 * u32(w + (w > 6 ? em.more : 0)); };
  gx::frame fr(56, 52);
  const u32 sp = fr.sp(), rec = g::r(g::A0);
  g::charge(3);
  // Placement on the emitter's own entry.
  if (!gx::call3(kEntryCopy, word(6), em.entry, rec + in_block(OBJ_LOCAL_POS), rec + in_block(OBJ_LOCAL_ANGLES)))
    return;
  for (u32 k = 0; k < 3; ++k) {
    const u32 at = rec + in_block(OBJ_LOCAL_POS) + 4 * k;
    g::wr32(at, u32(low24(g::rd32(at))));
  }
  const u32 pr = player_record::local_record();
  for (u32 k = 0; k < 3; ++k) g::wr32(sp + kP + 4 * k, g::rd32(pr + 4 * k));
  const s32 mode = g::rds16(pr + PR_MODE);
  // The player record's product by 1140 as shifts and adds (seven words).
  g::charge(26 + 7 + em.more);
  auto home = [&](s32 i) { return em.home_low ? i < 6 : i >= 6; };
  g::charge(5);  // the test for mode 1 or 3
  if (mode == 1 || mode == 3) {
    gx::skips(3 + kMode2);  // the second mode
    const s32 i = g::rds16(pr + PR_WORK_POINT);
    g::charge(6);
    if (!home(i)) {
      if (!fetch(sp, i, word(55))) return;
      heading_offset(sp, em, em.k_offset13);
      g::charge(kJoin);
    } else {
      gx::skips(kFetch + kHeading + kJoin);  // the offset
    }
  } else {
    g::charge(3);        // the test for mode 2
    gx::skips(kMode13);  // the first mode's step
    if (mode == 2) {
      const s32 i = g::rds16(pr + PR_WORK_POINT_FIRST), j = g::rds16(pr + PR_WORK_POINT_SECOND);
      g::charge(10 + kTest);
      if (home(i)) {
        gx::skips(kTest + kProjectionBlock + kHeadingBlock);  // the away side of i
        g::charge(kTest);
        if (!home(j)) {
          if (!fetch(sp, i, word(117))) return;
          line_projection(sp, em.k_project_i);
          g::charge(kJoin);
          gx::skips(kJoin);  // the jump that keeps P
        } else {
          g::charge(kJoin);
          gx::skips(kProjectionBlock);  // the projection on i
        }
      } else {
        gx::skips(kTest + kProjectionBlock + kJoin);  // the home side of i
        g::charge(kTest);
        if (home(j)) {
          if (!fetch(sp, j, word(181))) return;
          line_projection(sp, em.k_project_j);
          g::charge(kJoin);
          gx::skips(kHeadingBlock);  // the offset
        } else {
          if (!fetch(sp, i, word(240))) return;
          heading_offset(sp, em, em.k_offset2);
          g::charge(kJoin);
          gx::skips(kProjectionBlock);  // the projection on j
        }
      }
    } else {
      gx::skips(kMode2);  // the second mode
    }
  }
  if (!gx::call2(kMovementSound, word(282), rec, sp + kP)) return;
  g::r(g::V0, 0);
  g::charge(3);
  fr.pop();
  g::ret();
}

}  // namespace

// Emitter on entry 0, home group below 6.
GUEST_ROUTINE(800CBC98, 800CC118) { emitter(kEmitterLow, 0x800CBC98u); }

// Emitter on entry 6, home group 6 and above, the offset mirrored.
GUEST_ROUTINE(800CC11C, 800CC5A4) { emitter(kEmitterHigh, 0x800CC11Cu); }
