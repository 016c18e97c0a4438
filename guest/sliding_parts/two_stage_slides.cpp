// The two-stage sliding parts: a step that moves one value, waits, then moves
// a second one (and back in the reverse order), its two mirrored instances
// with their handlers, initialisers and setters, and a part placed at a
// fixed offset through the generic attached-part step.
#include "guest/sliding_parts/sliding_parts.h"

using namespace sliding_parts;

namespace {

// The wait between the stages: reloaded while the first stage moves, counted
// down once it has arrived; true when the second stage may move.
bool waited(u32 counter, u32 wait, bool arrived) {
  g::charge(4);
  if (!arrived) {
    g::wr16(counter, u16(wait));
    return false;
  }
  g::wr16(counter, u16(g::rd16(counter) - 1u));
  if (g::rds16(counter) > 0) return false;
  g::wr16(counter, 0xFFFFu);
  g::charge(2);
  return true;
}

}  // namespace

// a0 = part, a1 = rest 1, a2 = out 1, a3 = step 1; stack words: rest 2,
// out 2, step 2, wait, then &state, &value 1, &value 2, &wait counter.
GUEST_ROUTINE(800E8D44, 800E9438) {
  const u32 rest2 = gx::arg(4) & 0xFFFFu, out2 = gx::arg(5) & 0xFFFFu, step2 = gx::arg(6) & 0xFFFFu,
            wait = gx::arg(7) & 0xFFFFu;
  const u32 state_at = gx::arg(8), v1 = gx::arg(9), v2 = gx::arg(10), counter = gx::arg(11);
  gx::frame fr(32, 28);
  fr.keep(g::S0, 16);
  fr.keep(g::S1, 20);
  fr.keep(g::S2, 24);
  auto leave = [&] {
    fr.restore(g::S0, 16);
    fr.restore(g::S1, 20);
    fr.restore(g::S2, 24);
    g::charge(5);
    fr.pop();
    g::ret();
  };
  const u32 part = g::r(g::A0), rest1 = g::r(g::A1), out1 = g::r(g::A2), step1 = g::r(g::A3);
  links l;
  g::pc(0x800E8D80u);
  if (!part_links(part, l) || tie_flags(part, l, true)) {
    g::r(g::V0, 2);
    return leave();
  }
  const s32 s = g::rds16(state_at);
  g::charge(8);
  auto paused = [] {
    g::charge(3);
    return g::rds16(prog::kPause) != 0;
  };
  if (s == 2) {
    g::wr16(v1, u16(out1));
    g::wr16(v2, u16(out2));
    g::wr16(counter, u16(wait));
    g::wr16(state_at, 2);
    g::charge(6);
  } else if (s == 1) {
    if (!paused()) {
      const bool first = move(v1, rest1, out1, step1, 8, true, 0x800E8E40u, 12, 2);
      if (waited(counter, wait, first) && move(v2, rest2, out2, step2, 10, true, 0x800E8F20u, 12, 2)) {
        g::wr16(state_at, 2);
        g::charge(2);
      }
    }
  } else if (s == 3) {
    if (!paused()) {
      const bool first = move(v2, out2, rest2, step2, 10, false, 0x800E9020u, 12, 2);
      if (waited(counter, wait, first) && move(v1, out1, rest1, step1, 8, false, 0x800E9100u, 12, 2)) {
        g::wr16(state_at, 0);
        g::charge(2);
      }
    }
  } else {
    g::wr16(v1, u16(rest1));
    g::wr16(v2, u16(rest2));
    g::wr16(counter, u16(wait));
    g::wr16(state_at, 0);
    g::charge(6);
  }
  g::wr32(part + PART_OFFSET, u32(s32(g::rds16(v1))));
  g::wr32(part + PART_OFFSET + 4, 0);
  g::wr32(part + PART_OFFSET + 8, u32(s32(g::rds16(v2))));
  for (u32 i = 0; i < 3; ++i) g::wr16(part + PART_ANGLES + 2 * i, 0);
  g::charge(12);
  if (!place_and_draw(part, l, kTwoStageScale, 0x800E9420u)) return;
  leave();
}

namespace {

struct two_stage {
  u32 handler, values, keep, shift, out2, step2;
};
constexpr two_stage k1{0x800E943Cu, kStage1Values, kKeep1, 21, 19200, 600};
constexpr two_stage k2{0x800E95C4u, kStage2Values, kKeep2, 19, u32(-19200), u32(-600)};
constexpr u32 kRest1 = 1024, kOut1 = 0, kStep1 = u32(-51), kWait = 20;

// Where a handler or initialiser lies: its first word, the jal of its step
// call and the return's delay slot. Each runs straight through its range,
// the words before the call (the frame, an initialiser's stores, the state
// copy and the step's twelve arguments) and after it (the state written
// back, the frame closed).
struct placed {
  u32 first, site, last;
};

// State field into the frame (sp + 48), one step, the copy back into the
// word read again after the step.
void run(const two_stage& p, bool init, const placed& at) {
  gx::frame fr(64, 60);
  fr.keep(g::S0, 56);
  const u32 part = g::r(g::A0);
  if (init) {
    g::wr32(kPartCommandWord, g::rd32(kPartCommandWord) & p.keep);
    g::wr16(p.values, u16(kRest1));
    g::wr16(p.values + 2, 0);
    g::wr16(p.values + 4, u16(kWait));
    g::wr32(part + object_pool::REC_HANDLER, p.handler);
  }
  const u32 copy = fr.sp() + 48;
  g::wr16(copy, u16((g::rd32(kPartCommandWord) >> p.shift) & 3u));
  const u32 sp = fr.sp();
  const u32 words[8] = {0u, p.out2, p.step2, kWait, copy, p.values, p.values + 2, p.values + 4};
  for (u32 i = 0; i < 8; ++i) g::wr32(sp + 16 + 4 * i, words[i]);
  g::r(g::A0, part);
  g::r(g::A1, kRest1);
  g::r(g::A2, kOut1);
  g::r(g::A3, kStep1);
  gx::stretch(at.first, at.site - 4);
  if (!g::call(kTwoStageStep, at.site)) return;
  g::pc(at.site + 8);
  g::wr32(kPartCommandWord, (g::rd32(kPartCommandWord) & p.keep) | ((u32(g::rds16(copy)) & 3u) << p.shift));
  fr.restore(g::S0, 56);
  gx::exit_stretch(at.site + 8, at.last);
  fr.pop();
  g::ret();
}

}  // namespace

GUEST_ROUTINE(800E943C, 800E94E0) { run(k1, false, {.first = 0x800E943Cu, .site = 0x800E94A8u, .last = 0x800E94E0u}); }
GUEST_ROUTINE(800E94E4, 800E95C0) { run(k1, true, {.first = 0x800E94E4u, .site = 0x800E9588u, .last = 0x800E95C0u}); }
GUEST_ROUTINE(800E95C4, 800E9668) { run(k2, false, {.first = 0x800E95C4u, .site = 0x800E9630u, .last = 0x800E9668u}); }
GUEST_ROUTINE(800E966C, 800E9748) { run(k2, true, {.first = 0x800E966Cu, .site = 0x800E9710u, .last = 0x800E9748u}); }
GUEST_ROUTINE(800E974C, 800E9770) { set_state(0x800E974Cu, 0x800E9770u, kKeep1, 0x00200000u); }
GUEST_ROUTINE(800E9774, 800E978C) { set_state(0x800E9774u, 0x800E978Cu, 0xFFFFFFFFu, 0x00600000u); }
GUEST_ROUTINE(800E9790, 800E97B4) { set_state(0x800E9790u, 0x800E97B4u, kKeep2, 0x00080000u); }
GUEST_ROUTINE(800E97B8, 800E97D0) { set_state(0x800E97B8u, 0x800E97D0u, 0xFFFFFFFFu, 0x00180000u); }

// A part at a fixed offset from its parent, a0 = the part record.
GUEST_ROUTINE(800E97D4, 800E980C) {
  gx::frame fr(24, 16);
  const u32 part = g::r(g::A0);
  g::wr32(part + PART_OFFSET, u32(-13696));
  g::wr32(part + PART_OFFSET + 4, 46720);
  g::wr32(part + PART_OFFSET + 8, 0);
  for (u32 i = 0; i < 3; ++i) g::wr16(part + PART_ANGLES + 2 * i, 0);
  gx::stretch(0x800E97D4u, 0x800E97F8u);  // the frame, the offset and the angles
  if (!g::call(kAttachedPartStep, 0x800E97FCu)) return;
  gx::exit_stretch(0x800E9804u, 0x800E980Cu);  // ra back, the frame released
  fr.pop();
  g::ret();
}
