// Multi-part model parts that swing while their root's animation stands
// still: while the root's frame is held, the part's local y offset swings
// along the sine table with a phase step drawn at random whenever the frame
// moves; the pause halfword stops the swing.
#include "guest/multipart_models/multipart_models.h"

using namespace multipart_models;

namespace {

struct swing_layout {
  layout base;
  u32 swing, random_call;  // guest pc of the swing step, call site of the random byte
};

constexpr u32 kStepBase = 0x380;  // phase step 0x380..0x3BF

// ra, s2, s1, s0; s0 = part, s2 = root, s1 = parent.
constexpr swing_layout kSwing = {
    {80,          76,          {{g::S2, 72, false}, {g::S1, 68, false}, {g::S0, 64, false}},
     3,           16,          g::S0,
     g::S2,       g::S1,       0x802C02BCu,
     0x8004AE88u, 0x8004AEA0u, 0x8004AEF0u,
     0x8004AF20u, 0x8004AF3Cu, 0x8004AFA0u,
     0x8004AFC8u, 0x8004B054u, 0x8004B088u,
     0x8004B0A0u, 0x8004B218u, 0x8004B2A8u,
     0x8004B498u, 0x8004B4CCu, 0x8004B4F4u,
     0x8004B50Cu, 0x8004AFC0u, 0x8004AFD4u,
     0x8004B4DCu, 0,           0x8004B4ECu},
    0x8004AFDCu,
    0x8004B034u};

// ra, s2, s1, s0; s0 = part, s1 = root, s2 = parent.
constexpr swing_layout kSwingThird = {
    {88,          84,          {{g::S2, 80, false}, {g::S1, 76, false}, {g::S0, 72, false}},
     3,           24,          g::S0,
     g::S1,       g::S2,       0x802C02C0u,
     0x8004B510u, 0x8004B528u, 0x8004B578u,
     0x8004B5A8u, 0x8004B5C4u, 0x8004B628u,
     0x8004B650u, 0x8004B6DCu, 0x8004B710u,
     0x8004B728u, 0x8004B8A0u, 0x8004B930u,
     0x8004BB20u, 0x8004BB54u, 0x8004BBACu,
     0x8004BBC4u, 0x8004B648u, 0x8004B65Cu,
     0x8004BB64u, 0x8004BB90u, 0x8004BBA4u},
    0x8004B664u,
    0x8004B6BCu};

// The swing step, right after the track evaluation.
bool swing(const swing_layout& S, const records& rec) {
  const u32 part = rec.part;
  // The step's words: each path leaves out the other's words (and the
  // paused one every word after its test). The split is an estimate: the
  // moved frame's new step 4 words and the frame's copy that both take 2
  // fill the 6 words from the call's return to the step's end.
  constexpr int kNewStep = 4, kFrameCopy = 2;
  const int step = gx::words(S.swing, S.base.mirror - 4);
  const int held = gx::words(S.swing, S.random_call - 4) - 3;
  g::pc(S.swing);
  if (g::rds16(kPause) != 0) {
    g::charge(4);
    gx::skips(step - 4);
    return true;
  }
  const s32 f = g::rds16(rec.root + OBJ_TRACK_FRAME);
  if (g::rds16(part + OSC_FRAME) == f) {
    // Held: the phase advances and the y offset swings by the entry's high byte.
    const u32 ph = (u32(g::rd16(part + OSC_PHASE)) + g::rd16(part + OSC_STEP)) & 0xFFFFu;
    g::wr16(part + OSC_PHASE, u16(ph));
    const s32 d = s32(u32(g::rd16(kSineTable + 2 * ph)) << 16) >> 24;
    g::wr32(part + PART_OFFSET + 4, g::rd32(part + PART_OFFSET + 4) + u32(d));
    g::charge(held);
    gx::skips(step - held - kFrameCopy);
  } else {
    // Moved: the phase restarts and a new step is drawn.
    g::wr16(part + OSC_PHASE, 0);
    g::charge(10);
    if (!g::call(kRandomByte, S.random_call)) return false;  // random byte
    g::pc(S.random_call + 8);
    g::wr16(part + OSC_STEP, u16(kStepBase + ((g::r(g::V0) & 0x3Fu) & 0xFFu)));
    g::charge(kNewStep);
    gx::skips(step - (10 + 2 + kNewStep + kFrameCopy));
  }
  g::wr16(part + OSC_FRAME, g::rd16(rec.root + OBJ_TRACK_FRAME));
  g::charge(kFrameCopy);
  return true;
}

void run(const swing_layout& S) {
  const layout& L = S.base;
  records rec{g::r(g::A0), 0, 0};
  const gx::frame fr = enter(L);
  const flow f = begin(L, rec, fr.sp());
  if (f == UNWIND) return;
  if (f == GO_ON) {
    if (evaluate(L, rec) == UNWIND) return;
    if (!swing(S, rec)) return;
    place(L, rec);
    const s32 m = choose_model(L, rec, true);
    if (m < 0) gx::skips(gx::words(L.draw, L.ret - 4));  // the draw
    if (m >= 0 && !draw(L, rec, m, fr.sp())) return;
  }
  leave(L, fr);
}

}  // namespace

// a0 = part record.
GUEST_ROUTINE(8004AE88, 8004B50C) { run(kSwing); }

// a0 = part record; the draw may take the third packet builder.
GUEST_ROUTINE(8004B510, 8004BBC4) { run(kSwingThird); }
