// The view tools' persistent record: the settings, the point, the viewpoint,
// the slot tables and the light parameters packed into a 255-byte image and
// kept in backup-RAM block 1, saved on request and loaded (with defaults and
// range checks) whenever a tool mode starts.
#include "guest/view_tools/view_tools.h"

using namespace view_tools;

namespace {

constexpr u32 img(u32 off) { return kImage + off; }

// The load's steps (the split between them is an estimate: the description
// gives only the range, and the steps hold in proportion the words of it
// that none of them names); the load's helpers hold their own.

// A field reset to its default when its test finds it out of range: the
// reset's store.
constexpr int kFieldReset = 3;
void reset_if(bool out, u32 field, u32 value) {
  if (out) g::wr32(field, value);
  gx::step_if(out, kFieldReset);
}

// The step size rounded down to a power of two: the count of arithmetic
// right shifts that bring a positive value to 0, then 1 << (count - 1). Its
// words: the value's test, a shift's pass, the power's test and its store.
constexpr int kStepTest = 7, kShiftPass = 7, kPowerTest = 2, kPowerStore = 3;
constexpr int kRounding = kStepTest + kShiftPass + kPowerTest + kPowerStore;
void round_step() {
  const s32 v = g::rds32(kStepSize);
  g::charge(kStepTest);
  if (v <= 0) {
    gx::skips(kShiftPass + kPowerTest + kPowerStore);  // the count and the store
    return;
  }
  s32 bits = 0;
  for (s32 x = v; x != 0; x >>= 1) {
    ++bits;
    gx::pass_end((x >> 1) != 0, kShiftPass, kShiftPass);
  }
  g::charge(kPowerTest);
  const bool store = bits - 1 > 0;
  if (store) g::wr32(kStepSize, 1u << (bits - 1));
  gx::step_if(store, kPowerStore);
}

// A halfword field read back as signed and clamped to [0, high]: each path
// leaves out the store it does not make (and a negative value the upper
// test). Its words: the lower test and its store, the upper test and its
// store.
constexpr int kClampTest = 3, kZeroStore = 2, kHighTest = 3, kHighStore = 2;
constexpr int kClamp = kClampTest + kZeroStore + kHighTest + kHighStore;
void clamp_half(u32 field, s32 high) {
  const s32 v = g::rds16(field);
  g::charge(kClampTest);
  if (v < 0) {
    g::wr16(field, 0);
    g::charge(kZeroStore);
    gx::skips(kHighTest + kHighStore);
    return;
  }
  gx::skips(kZeroStore);
  g::charge(kHighTest);
  if (v > high) g::wr16(field, u16(high));
  gx::step_if(v > high, kHighStore);
}

}  // namespace

// Save: the working fields into the image, unchecked, and the image into
// backup-RAM block 1.
// The split of the 113 words is an estimate, the steps holding in
// proportion the 40 words that none of them names; the call's place
// follows from the steps before it.
GUEST_ROUTINE(8002AF54, 8002B114) {
  constexpr int kFrameWords = 3, kFirstFields = 26;  // the frame; the first fields
  constexpr int kLoopSetUp = 3, kPointPass = 22;     // the point's and the view's loop: its set-up and pass
  constexpr int kSlotPass = 16;                      // the slot tables' loop: its set-up as above, and pass
  constexpr int kLight = 32, kReload = 2;            // the light's fields; after the call (moves and pair 4) the reload
  constexpr int kBeforeCall = kFrameWords + kFirstFields + kLoopSetUp + kPointPass + kLoopSetUp + kSlotPass + kLight;
  static_assert(kBeforeCall + 4 + kReload + 2 == gx::words(0x8002AF54u, 0x8002B114u));
  constexpr u32 kWriteSite = 0x8002AF54u + 4u * (kBeforeCall + 2);  // past its two moves
  gx::frame fr(24, 16);
  g::wr32(img(0), g::rd32(kSceneColour));
  g::wr32(img(4), g::rd32(kFirstModel));
  g::wr32(img(8), g::rd32(kLastModel));
  g::wr32(img(72), g::rd32(kModelGroup));
  g::wr32(img(76), g::rd32(kStepSize));
  g::charge(kFrameWords + kFirstFields + kLoopSetUp);
  for (u32 i = 0; i < 3; ++i) {
    g::wr32(img(12 + 4 * i), g::rd32(kPointP + 4 * i));
    g::wr16(img(36 + 2 * i), g::rd16(kPointAngles + 2 * i));
    g::wr32(img(24 + 4 * i), g::rd32(kToolViewOrigin + 4 * i));
    g::wr16(img(42 + 2 * i), g::rd16(kToolViewAngles + 2 * i));
    gx::counted_pass(i, 3, kPointPass);
  }
  g::charge(kLoopSetUp);
  for (u32 i = 0; i < 8; ++i) {
    g::wr8(img(48 + i), u8(g::rd16(kSlotTableA + 2 * i)));
    g::wr8(img(56 + i), u8(g::rd16(kSlotTableB + 2 * i)));
    g::wr8(img(64 + i), u8(g::rd16(kSlotTableC + 2 * i)));
    gx::counted_pass(i, 8, kSlotPass);
  }
  g::wr16(img(80), g::rd16(kLightPower));
  g::wr16(img(82), g::rd16(kAmbient));
  for (u32 i = 0; i < 4; ++i) g::wr16(img(84 + 2 * i), g::rd16(kLightAngles + 2 * i));
  g::wr8(img(94), g::rd8(kDepthCurve));
  g::wr16(img(92), g::rd16(kDepthLength));
  g::charge(kLight);
  if (!gx::call_args(kBlockWrite, kWriteSite, 2, kRecordBlock, kImage)) return;
  g::charge(kReload);
  fr.pop();
  g::ret();
}

// Load: backup-RAM block 1 into the image (or the defaults when both copies
// are bad), then the image into the working fields with their checks.
GUEST_ROUTINE(8002B118, 8002B5B4) {
  gx::frame fr(24, 20);
  g::wr32(fr.sp() + 16, g::r(g::S0));
  constexpr int kRead = 4 + 2;  // the read's moves and jal pair
  if (!gx::call4(kBlockRead, 0x8002B134u, kRecordBlock, kImage, kImageBytes, 0)) return;
  // The answer's test; on two bad copies the defaults: the first fields, a
  // pass of the point's and the view's angles, the view, a pass of the slot
  // tables.
  constexpr int kReadTest = 3, kDefaultsHead = 21, kDefaultPass = 10, kViewDefaults = 10, kSlotDefaultPass = 10;
  constexpr int kDefaults = kDefaultsHead + kDefaultPass + kViewDefaults + kSlotDefaultPass;
  g::charge(kReadTest);
  if (g::r(g::V0) == 0) gx::skips(kDefaults);  // a good copy: no defaults
  if (g::r(g::V0) != 0) {
    // Both copies bad: defaults for every field but offsets 80-94.
    g::wr32(img(0), 64);
    g::wr32(img(4), 0xFFFFFFFFu);
    g::wr32(img(8), 0xFFFFFFFFu);
    g::wr32(img(72), 0xFFFFFFFFu);
    g::wr32(img(76), 1024);
    g::charge(kDefaultsHead);
    for (u32 i = 0; i < 3; ++i) {
      g::wr32(img(12 + 4 * i), 0);
      g::wr16(img(36 + 2 * i), 0);
      g::wr16(img(42 + 2 * i), 0);
      gx::counted_pass(i, 3, kDefaultPass);
    }
    g::wr32(img(24), 0);
    g::wr32(img(28), 4800);
    g::wr32(img(32), 64000);
    g::charge(kViewDefaults);
    for (u32 i = 0; i < 8; ++i) {
      g::wr8(img(48 + i), 0);
      g::wr8(img(56 + i), 1);
      g::wr8(img(64 + i), 0);
      gx::counted_pass(i, 8, kSlotDefaultPass);
    }
  }

  // The colour, the two model numbers' copies and their range tests.
  constexpr int kColour = 9, kModelCopy = 9, kRangeTest = 5;
  g::wr32(kSceneColour, g::rd32(img(0)) & 0x00FFFFFFu);
  g::charge(kColour);
  for (const u32 field : {kFirstModel, kLastModel}) {
    g::wr32(field, g::rd32(img(field == kFirstModel ? 4 : 8)));
    g::charge(kModelCopy);
  }
  for (const u32 field : {kFirstModel, kLastModel}) {
    g::charge(kRangeTest);
    reset_if(g::rd32(field) - 128u >= 3968u, field, 0xFFFFFFFFu);
  }
  // The model group's copy, the step size's copy and its range test.
  constexpr int kGroupCopy = 7, kStepCopy = 5, kStepRange = 5;
  g::wr32(kModelGroup, g::rd32(img(72)));
  g::charge(kGroupCopy);
  reset_if(g::rd32(kModelGroup) >= 8u, kModelGroup, 0xFFFFFFFFu);
  g::wr32(kStepSize, g::rd32(img(76)));
  g::charge(kStepCopy);
  round_step();
  g::charge(kStepRange);
  reset_if(g::rd32(kStepSize) - 1u > 0x7FFFu, kStepSize, 1024);

  // A pass of the point and the view, a pass of the slot tables.
  constexpr int kPointPass = 38, kSlotPass = 27;
  for (u32 i = 0; i < 3; ++i) {
    const u32 p = g::rd32(img(12 + 4 * i));
    g::wr32(kPointP + 4 * i, p);
    g::wr32(kPointLoaded + 4 * i, p);
    const u16 pa = g::rd16(img(36 + 2 * i));
    g::wr16(kPointAngles + 2 * i, pa);
    g::wr16(kPointAnglesLoaded + 2 * i, pa);
    const u32 v = g::rd32(img(24 + 4 * i));
    g::wr32(kToolViewOrigin + 4 * i, v);
    g::wr32(kStoredViewOrigin + 4 * i, v);
    const u16 va = g::rd16(img(42 + 2 * i));
    g::wr16(kToolViewAngles + 2 * i, va);
    g::wr16(kStoredViewAngles + 2 * i, va);
    gx::counted_pass(i, 3, kPointPass);
  }
  for (u32 i = 0; i < 8; ++i) {
    const u16 a = u16(s16(g::rds8(img(48 + i))));
    g::wr16(kSlotTableA + 2 * i, a);
    g::wr16(kSlotCopyA + 2 * i, a);
    const u16 b = u16(s16(g::rds8(img(56 + i))));
    g::wr16(kSlotTableB + 2 * i, b);
    g::wr16(kSlotCopyB + 2 * i, b);
    const u16 c = u16(s16(g::rds8(img(64 + i))));
    g::wr16(kSlotTableC + 2 * i, c);
    g::wr16(kSlotCopyC + 2 * i, c);
    gx::counted_pass(i, 8, kSlotPass);
  }

  g::wr16(kLightPower, g::rd16(img(80)));
  clamp_half(kLightPower, 0x4000);
  g::wr16(kAmbient, g::rd16(img(82)));
  clamp_half(kAmbient, 0x4000);
  constexpr int kLightAngleCopy = 21;
  for (u32 i = 0; i < 4; ++i) g::wr16(kLightAngles + 2 * i, g::rd16(img(84 + 2 * i)));
  g::charge(kLightAngleCopy);
  clamp_half(kLightAxes, 5);

  g::wr8(kDepthCurve, g::rd8(img(94)));
  g::wr16(kDepthLength, g::rd16(img(92)));
  // The depth's test and its reset; the end: the toggle, v0 and the frame's
  // end, and the return's pair.
  constexpr int kDepthTest = 17, kDepthReset = 7, kEnd = 9, kReturn = 2;
  g::charge(kDepthTest);
  const bool reset = g::rd8(kDepthCurve) >= 12 || g::rd16(kDepthLength) >= 257;
  if (reset) {
    g::wr8(kDepthCurve, 3);
    g::wr16(kDepthLength, 0);
  }
  gx::step_if(reset, kDepthReset);
  g::wr16(kTableToggle, 1);
  g::r(g::V0, 1);
  g::charge(kEnd);
  static_assert(kRead + kReadTest + kDefaults + kColour + 2 * kModelCopy + 2 * (kRangeTest + kFieldReset) + kGroupCopy +
                        kFieldReset + kStepCopy + kRounding + kStepRange + kFieldReset + kPointPass + kSlotPass +
                        3 * kClamp + kLightAngleCopy + kDepthTest + kDepthReset + kEnd + kReturn ==
                    gx::words(0x8002B118u, 0x8002B5B4u),
                "the load's steps fill its range");
  fr.pop();
  g::ret();
}
