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

// The split between the steps is an estimate (only the range is given): the
// frame 5 and the first-run test 2, the first run's stores 7, the pose
// step's call and argument 3, the model's test 3, the flag's test 4 and the
// scatter's call, the conversion's stores 8; the form's three tests 4, 3 and
// 3, each form's model and scale 2 and the jump of the first three to the
// moved position 2; the moved position 46, the draw's call with its four
// arguments, the close 3 and the return 2. The 130 words these leave of the
// range's 245 are shared out over the steps by their words (the frame and
// the calls' and the return's pairs take none), so that a path that leaves
// a step out leaves its share with it. The places stand where that layout
// puts the steps.
constexpr gx::step kScatterSteps[] = {
    {.name = "frame", .fixed = 5},  // sp, ra, s0, the record into s0
    {.name = "first_test", .words = 2},   {.name = "first_run", .words = 7},
    {.name = "pose", .words = 1},  // its argument's move
    {.name = "pose_call", .fixed = 2},    {.name = "model_test", .words = 3},
    {.name = "convert_test", .words = 4}, {.name = "scatter_call", .fixed = 2},
    {.name = "convert", .words = 8},      {.name = "done_test", .words = 4},
    {.name = "pause_test", .words = 3},   {.name = "blink_test", .words = 3},
    {.name = "form_0", .words = 2},       {.name = "jump_0", .words = 2},
    {.name = "form_1", .words = 2},       {.name = "jump_1", .words = 2},
    {.name = "form_2", .words = 2},       {.name = "jump_2", .words = 2},
    {.name = "form_3", .words = 2},       {.name = "moved", .words = 46},
    {.name = "draw", .words = 4},  // its four argument moves
    {.name = "draw_call", .fixed = 2},    {.name = "close", .words = 3},
    {.name = "return", .fixed = 2},
};
constexpr gx::layout kScatterLayout = gx::lay_out({.first = 0x800F50A0u, .last = 0x800F5470u}, kScatterSteps);
using scatter_laid = gx::laid<kScatterLayout>;
// Each form's model and scale, and the jump past the later forms (none
// after the last).
constexpr scatter_laid::id kFormSteps[4] = {"form_0", "form_1", "form_2", "form_3"};
constexpr scatter_laid::id kFormJumps[3] = {"jump_0", "jump_1", "jump_2"};

GUEST_ROUTINE(800F50A0, 800F5470) {
  constexpr scatter_laid lay;
  gx::frame fr(kFrame, 52);
  fr.keep(g::S0, 48);
  const u32 rec = g::r(g::A0);
  g::r(g::S0, rec);
  const u32 sp = fr.sp();
  lay.run("frame");
  g::pc(lay.at("first_test"));
  lay.run("first_test");
  if (g::rds16(rec + SCATTER_STARTED) == 0) {
    g::wr16(rec + SCATTER_STARTED, 1);
    g::wr32(kStateFields, g::rd32(kStateFields) & ~kScatterDone);
    lay.run("first_run");
  } else {
    lay.skip("first_run");
  }
  lay.lead("pose");
  if (!gx::call1(kAttachedPoseUndrawn, lay.at("pose_call"), rec)) return;

  g::pc(lay.at("model_test"));
  lay.run("model_test");
  if (g::rds16(rec + OBJ_MODEL) < 0) {
    lay.run("convert_test");
    if ((g::rd32(kStateFields) & kScatterDone) == 0) {
      if (!g::call(kScatter, lay.at("scatter_call"))) return;
    } else {
      lay.skip("scatter_call");
    }
    g::wr16(rec + OBJ_MODEL, u16(kConverted));
    g::wr32(kStateFields, g::rd32(kStateFields) | kScatterDone);
    lay.run("convert");
  } else {
    lay.skip("convert_test", "convert");  // the conversion
  }

  g::pc(lay.at("done_test"));
  u32 f;
  lay.run("done_test");
  if (g::rd32(kStateFields) & kScatterDone) {
    f = 0;
    lay.skip("pause_test", "blink_test");  // the later tests
  } else {
    lay.run("pause_test");
    if (g::rds16(kPause) != 0) {
      f = 1;
      lay.skip("blink_test");
    } else {
      lay.run("blink_test");
      f = (g::rd16(kLinkFrameCounter) & kBlinkBit) ? 2 : 3;
    }
  }
  // The form's model and scale, and the jump past the later forms.
  int form_words = lay.with(kFormSteps[f]);
  lay.run(kFormSteps[f]);
  if (f < 3) {
    lay.run(kFormJumps[f]);
    form_words += lay.with(kFormJumps[f]);
  }
  gx::skips(lay.steps("form_0", "form_3") - form_words);  // the other forms

  // The pose moved along the line from the view origin by the form's scale.
  g::pc(lay.at("moved"));
  const u32 o[3] = {g::rd32(kCameraOrigin), g::rd32(kCameraOrigin + 4), g::rd32(kCameraOrigin + 8)};
  fs d[3];
  for (u32 c = 0; c < 3; ++c) d[c] = fs::cvt(s32(g::rd32(rec + OBJ_WORLD_POS + 4 * c) - o[c]));
  const fs k = g::rdf(kForms[f].scale);
  for (u32 c = 0; c < 3; ++c) d[c] = d[c] * k;
  for (u32 c = 0; c < 3; ++c) g::wrf(sp + kOffsets + 4 * c, d[c]);
  for (u32 c = 0; c < 3; ++c) g::wr32(sp + kMoved + 4 * c, u32(fs::trunc(fs::cvt(s32(o[c])) + d[c])));
  lay.run("moved");
  lay.lead("draw");
  if (!gx::call4(kModelPacketParam, lay.at("draw_call"), kForms[f].model, sp + kMoved, g::r(g::S0) + OBJ_WORLD_MATRIX,
                 kPacketParam))
    return;
  fr.restore(g::S0, 48);
  lay.run("close");
  fr.pop();
  g::ret();
}
