// An object step that scatters sixteen records once per arming of the
// game state's scatter bit, then draws one of four forms of its model
// (model and distance from the view origin chosen by that bit, the pause
// and a blink bit) at its pose.
#include "guest/spawning_steps/spawning_steps.h"

using namespace spawning_steps;

namespace {

constexpr u32 kFrame = 56, kOffsets = 16, kMoved = 32;
constexpr s16 kConverted = 0x7B8;
constexpr u32 kPacketParam = 0x3FBC;

struct form {
  u32 scale;
  u32 model;
};
constexpr form kForms[4] = {{0x802C1D64u, 0x7B8}, {0x802C1D68u, 0x7B6}, {0x802C1D6Cu, 0x7B6}, {0x802C1D70u, 0x7B7}};

}  // namespace

GUEST_ROUTINE(800F50A0, 800F5470) {
  gx::frame fr(kFrame, 52);
  fr.keep(g::S0, 48);
  const u32 rec = g::r(g::A0);
  g::r(g::S0, rec);
  const u32 sp = fr.sp();
  g::pc(0x800F50B4u);
  g::charge(7);
  if (g::rds16(rec + SCATTER_STARTED) == 0) {
    g::wr16(rec + SCATTER_STARTED, 1);
    g::wr32(kStateFields, g::rd32(kStateFields) & ~kScatterDone);
    g::charge(7);
  }
  if (!gx::call1(kAttachedPoseUndrawn, 0x800F50E0u, rec)) return;

  g::pc(0x800F50E8u);
  g::charge(3);
  if (g::rds16(rec + OBJ_MODEL) < 0) {
    g::charge(4);
    if ((g::rd32(kStateFields) & kScatterDone) == 0) {
      if (!g::call(kScatter, 0x800F5108u)) return;
    }
    g::wr16(rec + OBJ_MODEL, u16(kConverted));
    g::wr32(kStateFields, g::rd32(kStateFields) | kScatterDone);
    g::charge(8);
  }

  g::pc(0x800F5130u);
  u32 f;
  g::charge(4);
  if (g::rd32(kStateFields) & kScatterDone) {
    f = 0;
  } else {
    g::charge(3);
    if (g::rds16(kPause) != 0) {
      f = 1;
    } else {
      g::charge(3);
      f = (g::rd16(kLinkFrameCounter) & kBlinkBit) ? 2 : 3;
    }
  }

  // The pose moved along the line from the view origin by the form's scale.
  g::pc(0x800F5200u + 0x60u * f);
  const u32 o[3] = {g::rd32(kCameraOrigin), g::rd32(kCameraOrigin + 4), g::rd32(kCameraOrigin + 8)};
  fs d[3];
  for (u32 c = 0; c < 3; ++c) d[c] = fs::cvt(s32(g::rd32(rec + OBJ_WORLD_POS + 4 * c) - o[c]));
  const fs k = g::rdf(kForms[f].scale);
  for (u32 c = 0; c < 3; ++c) d[c] = d[c] * k;
  for (u32 c = 0; c < 3; ++c) g::wrf(sp + kOffsets + 4 * c, d[c]);
  for (u32 c = 0; c < 3; ++c) g::wr32(sp + kMoved + 4 * c, u32(fs::trunc(fs::cvt(s32(o[c])) + d[c])));
  g::charge(46);
  if (!gx::call4(kModelPacketParam, 0x800F5440u, kForms[f].model, sp + kMoved, g::r(g::S0) + OBJ_WORLD_MATRIX,
                 kPacketParam))
    return;
  fr.restore(g::S0, 48);
  g::charge(3);
  fr.pop();
  g::ret();
}
