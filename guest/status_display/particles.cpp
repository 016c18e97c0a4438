// The status display's particles: eight small spinning models thrown up
// from the lower left of the view, falling back under a constant pull until
// they leave the screen. A launcher and a per-frame pass over the records.
#include <initializer_list>

#include "guest/status_display/status_display.h"

using namespace status_display;

namespace status_display {

bool particle_launch(u32 site, int share) {
  u32 rec = 0;
  for (u32 k = 0; k < kParticleCount; ++k) {
    const u32 r = kParticles + kParticleSize * k;
    g::charge(3);
    if (g::rds16(r) == 0) {
      rec = r;
      gx::pass_end(false, 0, kLaunchScanPass);
      gx::skips(kLaunchScanPass - 3);  // the step and the branch back
      break;
    }
    gx::pass_end(k + 1 < kParticleCount, kLaunchScanPass - 3, kLaunchScanPass);
  }
  if (rec == 0) {
    gx::skips(kLaunchWords + share);  // the launch
    return true;
  }
  g::wr16(rec + 0, 1);
  g::wr32(rec + 4, u32(-680));
  g::wr32(rec + 8, u32(-864));
  g::wr32(rec + 12, u32(-4080));
  g::wr16(rec + 16, 0);
  g::wr16(rec + 18, 0);
  g::wr16(rec + 20, 0);
  g::charge(10 + share);
  if (!g::call(kRandomByte, site)) return false;
  g::wr16(rec + 22, u16(0xB00 + 4 * (g::r(g::V0) & 0xFF)));
  g::charge(4);
  if (!g::call(kRandomByte, site + 0x18)) return false;
  g::wr16(rec + 26, u16(0x200 - 4 * (g::r(g::V0) & 0xFF)));
  g::charge(4);
  if (!g::call(kRandomByte, site + 0x30)) return false;
  g::wr32(rec + 28, 16 + (g::r(g::V0) & 0x1F));
  g::charge(3);
  if (!g::call(kRandomByte, site + 0x44)) return false;
  g::wr32(rec + 32, 32 + (g::r(g::V0) & 0x1F));
  g::charge(3);
  if (!g::call(kRandomByte, site + 0x58)) return false;
  g::wr16(rec + 36, u16(64 * (g::r(g::V0) & 0xFF) - 0x3000));
  g::charge(4);
  return true;
}

// A product of a speed and a Q14 sine, divided by 16384 toward zero.
static s32 q14(s32 speed, s32 sine) {
  g::mult(u32(speed), u32(sine));
  const s32 p = s32(u32(speed) * u32(sine));
  gx::step_if(p < 0, 1);  // the raise of a negative product
  return (p < 0 ? p + 0x3FFF : p) >> 14;
}

void particle_move(u32 rec) {
  const s32 speed = g::rds32(rec + 28);
  const u32 heading = g::rd16(rec + 36);
  g::wr32(rec + 4, u32(g::rds32(rec + 4) + q14(speed, sine_table::sine(heading))));
  const s32 y = g::rds32(rec + 8) + g::rds32(rec + 32);
  g::wr32(rec + 8, u32(y));
  if (y < -1024) g::wr16(rec + 0, 0);
  gx::step_if(y < -1024, 1);  // the free
  g::wr32(rec + 12, u32(g::rds32(rec + 12) + q14(speed, sine_table::cosine(heading))));
  g::wr16(rec + 16, u16(g::rd16(rec + 16) + g::rd16(rec + 22)));
  g::wr16(rec + 20, u16(g::rd16(rec + 20) + g::rd16(rec + 26)));
  for (u32 f : {22u, 26u}) {
    const s16 v = s16(g::rd16(rec + f) - 16);
    g::wr16(rec + f, v < 0 ? 0 : u16(v));
    gx::step_if(v < 0, 1);  // the clamp
  }
  g::wr32(rec + 32, u32(g::rds32(rec + 32) - 4));
  g::charge(kMoveWords - 5 + 2 * 3);  // with the two multiplies' 3 cycles each
}

bool particle_draw(u32 site, u32 rec) {
  return model(site, kParticleModel, g::rds32(rec + 4), g::rds32(rec + 8), g::rds32(rec + 12),
               u32(s32(g::rds16(rec + 16))), u32(s32(g::rds16(rec + 18))), u32(s32(g::rds16(rec + 20))), 0x880);
}

}  // namespace status_display

// Launches one particle into the first free record, if any. The frame's
// words 3 and the scan's and the launch's come to 48 words of the 59; the
// frame's estimate holds 2 of the other 11 (its own share and the scan's, so
// that a pass keeps its words) and the launch's the other 9.
GUEST_ROUTINE(800CD82C, 800CD914) {
  gx::frame fr(24, 20, gx::charged);
  g::pc(0x800CD834u);
  g::charge(2);
  if (!particle_launch(0x800CD894u, 9)) return;
  fr.pop();
  g::ret();
}

// One frame of every particle in flight: moved unless paused, then drawn.
// The frame's words 3, the rotation's call 3, a record's pass (its test 3,
// the pause's test 3, the move, the draw's call 10, the step and the branch
// back 3) and the return come to 69 words of the 114; each step's estimate
// below holds its share of the 45 words no step names, in proportion to its
// own (the return's pair none). The step addresses and call sites are
// placed by these words, from the entry on.
GUEST_ROUTINE(800CD918, 800CDADC) {
  // The move's own words stand in particle_move (shared with the per-frame
  // routine); this routine's share of the unnamed words is charged beside it.
  constexpr int kMoveShare = 28, kDraw = 10 + 7, kTest = 3 + 2, kStepBack = 3 + 2;
  constexpr int kPass = kTest + kTest + kMoveWords + kMoveShare + kDraw + kStepBack;
  gx::frame fr(48, 40, gx::charged);
  g::charge(2 + 2);  // the frame's share and the rotation's argument set-up
  if (!gx::call1(kRotationSelect, 0x800CD934u, 2)) return;
  for (u32 k = 0; k < kParticleCount; ++k) {
    const u32 rec = kParticles + kParticleSize * k;
    g::pc(0x800CD93Cu);
    g::charge(kTest);
    if (g::rds16(rec) != 0) {
      g::charge(kTest);
      if (g::rds16(kPause) == 0) {
        particle_move(rec);
        g::charge(kMoveShare);
      } else {
        gx::skips(kMoveWords + kMoveShare);  // the move
      }
      g::charge(kDraw - 10);  // the draw's share, before its arguments
      if (!particle_draw(0x800CDAB8u, rec)) return;
    } else {
      gx::skips(kTest + kMoveWords + kMoveShare + kDraw);  // the move and the draw
    }
    gx::pass_end(k + 1 < kParticleCount, kStepBack, kPass);
  }
  fr.pop();
  g::ret();
}
