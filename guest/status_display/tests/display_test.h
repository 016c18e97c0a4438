// Fixture of the status display's tests: the text-layer and model-draw
// routines are stubbed and their calls recorded with all their arguments.
#pragma once
#include <gtest/gtest.h>

#include <vector>

#include "guest/status_display/status_display.h"
#include "guest/testing/routine_test.h"

namespace status_display {

// A drawing call: the routine and its arguments (stack words included).
struct draw_call {
  // Part of the comparison, so a fill and a block with equal arguments still differ.
  u32 routine;
  std::vector<s32> a;
  bool operator==(const draw_call& o) const { return routine == o.routine && a == o.a; }
};
// Lets gtest print a mismatch with the routine in hex and the arguments in decimal.
inline std::ostream& operator<<(std::ostream& os, const draw_call& c) {
  os << std::hex << c.routine << std::dec << "(";
  for (s32 v : c.a) os << v << ",";
  return os << ")";
}
inline draw_call fill_call(s32 c, s32 r, s32 tile, s32 w, s32 h) { return {kFillTile, {c, r, tile, w, h}}; }
inline draw_call block_call(s32 c, s32 r, s32 e, s32 w, s32 h) { return {kTileBlock, {c, r, e, w, h}}; }
inline draw_call entry_fill_call(s32 c, s32 r, s32 e, s32 w, s32 h) { return {kFillEntry, {c, r, e, w, h}}; }
inline draw_call mirror_call(s32 c, s32 r, s32 e, s32 w, s32 h) { return {kTileBlockMirrored, {c, r, e, w, h}}; }
// Arguments keep the guest's order: model, position, three angles, packet word.
inline draw_call model_call(s32 m, s32 x, s32 y, s32 z, s32 a, s32 b, s32 c, s32 w) {
  return {kModelDrawPrefixed, {m, x, y, z, a, b, c, w}};
}

class DisplayTest : public GuestRoutineTest {
 protected:
  std::vector<draw_call> drawn;
  // Read by the stub at call time, so a test may change it after SetUp. At 1440 the gauge models
  // are not scaled.
  s32 view_value = 1440;
  void SetUp() override {
    GuestRoutineTest::SetUp();
    drawn.clear();
    for (u32 r : {kFillTile, kTileBlock, kFillEntry, kTileBlockMirrored}) {
      // The four tile routines take their first four arguments in registers and the height on the
      // stack at +16, so one recorder serves them all. It captures r by value because the loop
      // variable changes.
      stub(r, [this, r](u32) {
        const u32 sp = g::r(g::SP);
        drawn.push_back({r, {g::rs(g::A0), g::rs(g::A1), g::rs(g::A2), g::rs(g::A3), s32(g::rd32(sp + 16))}});
      });
    }
    stub(kModelDrawPrefixed, [this](u32) {
      const u32 sp = g::r(g::SP);
      drawn.push_back({kModelDrawPrefixed,
                       {g::rs(g::A0), g::rs(g::A1), g::rs(g::A2), g::rs(g::A3), s32(g::rd32(sp + 16)),
                        s32(g::rd32(sp + 20)), s32(g::rd32(sp + 24)), s32(g::rd32(sp + 28))}});
    });
    stub(kViewValue, [this](u32) { g::r(g::V0, u32(view_value)); });
  }
  // Sign-extends the halfword, so that negative fields compare as such.
  s16 h(u32 a) { return s16(peek16(a)); }
};

}  // namespace status_display
