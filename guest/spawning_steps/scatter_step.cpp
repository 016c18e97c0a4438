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

// The split between the steps is an estimate: the frame and the first-run
// test 7, the first run's stores 7, the pose step's call and argument 3, the
// model's test 3, the flag's test 4 and the scatter's call, the conversion's
// stores 8; the form's three tests 4, 3 and 3, each form's model and scale 2
// and the jump of the first three to the moved position 2; the moved
// position 46, the draw's call with its four arguments, the close 3; and 130
// words that the steps leave of the range's 245, charged with the moved
// position. The places are plausible ones, laid out by that split.
GUEST_ROUTINE(800F50A0, 800F5470) {
  constexpr int kFirstRun = 7, kConvertTest = 4, kScatterCall = 2, kConvert = 8, kFormSetUp = 2, kFormJump = 2;
  constexpr int kFlagTest = 4, kPauseTest = 3, kBlinkTest = 3, kUnnamed = 130;
  gx::frame fr(kFrame, 52);
  fr.keep(g::S0, 48);
  const u32 rec = g::r(g::A0);
  g::r(g::S0, rec);
  const u32 sp = fr.sp();
  g::charge(5);  // the frame
  g::pc(0x800F50B4u);
  g::charge(2);
  if (g::rds16(rec + SCATTER_STARTED) == 0) {
    g::wr16(rec + SCATTER_STARTED, 1);
    g::wr32(kStateFields, g::rd32(kStateFields) & ~kScatterDone);
    g::charge(kFirstRun);
  } else {
    gx::skips(kFirstRun);  // the first run's stores
  }
  if (!gx::call1(kAttachedPoseUndrawn, 0x800F50DCu, rec)) return;

  g::pc(0x800F50E4u);
  g::charge(3);
  if (g::rds16(rec + OBJ_MODEL) < 0) {
    g::charge(kConvertTest);
    if ((g::rd32(kStateFields) & kScatterDone) == 0) {
      if (!g::call(kScatter, 0x800F5100u)) return;
    } else {
      gx::skips(kScatterCall);  // the scatter's call
    }
    g::wr16(rec + OBJ_MODEL, u16(kConverted));
    g::wr32(kStateFields, g::rd32(kStateFields) | kScatterDone);
    g::charge(kConvert);
  } else {
    gx::skips(kConvertTest + kScatterCall + kConvert);  // the conversion
  }

  g::pc(0x800F5128u);
  u32 f;
  g::charge(kFlagTest);
  if (g::rd32(kStateFields) & kScatterDone) {
    f = 0;
    gx::skips(kPauseTest + kBlinkTest);  // the later tests
  } else {
    g::charge(kPauseTest);
    if (g::rds16(kPause) != 0) {
      f = 1;
      gx::skips(kBlinkTest);  // the blink's test
    } else {
      g::charge(kBlinkTest);
      f = (g::rd16(kLinkFrameCounter) & kBlinkBit) ? 2 : 3;
    }
  }
  // The form's model and scale, and the jump past the later forms.
  g::charge(kFormSetUp + (f < 3 ? kFormJump : 0));
  gx::skips(3 * kFormSetUp + 3 * kFormJump - (f < 3 ? kFormJump : 0));  // the other forms

  // The pose moved along the line from the view origin by the form's scale.
  g::pc(0x800F5188u);
  const u32 o[3] = {g::rd32(kCameraOrigin), g::rd32(kCameraOrigin + 4), g::rd32(kCameraOrigin + 8)};
  fs d[3];
  for (u32 c = 0; c < 3; ++c) d[c] = fs::cvt(s32(g::rd32(rec + OBJ_WORLD_POS + 4 * c) - o[c]));
  const fs k = g::rdf(kForms[f].scale);
  for (u32 c = 0; c < 3; ++c) d[c] = d[c] * k;
  for (u32 c = 0; c < 3; ++c) g::wrf(sp + kOffsets + 4 * c, d[c]);
  for (u32 c = 0; c < 3; ++c) g::wr32(sp + kMoved + 4 * c, u32(fs::trunc(fs::cvt(s32(o[c])) + d[c])));
  g::charge(46 + kUnnamed);
  if (!gx::call4(kModelPacketParam, 0x800F5458u, kForms[f].model, sp + kMoved, g::r(g::S0) + OBJ_WORLD_MATRIX,
                 kPacketParam))
    return;
  fr.restore(g::S0, 48);
  g::charge(3);
  fr.pop();
  g::ret();
}
