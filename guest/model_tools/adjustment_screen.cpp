// The model and light adjustment screen: one model under an adjustable
// projection, light and colours, with two pages of parameters on the text
// layer that the player-1 buttons step one hexadecimal digit at a time.
#include "guest/model_tools/model_tools.h"

using namespace model_tools;

namespace {

constexpr u32 kPrintPage = 0x80028188u;

// Descriptor of page p and the fields of its item and value k.
u32 page_desc(s32 p) { return kDescriptorB + kAdjPageStride * u32(p); }
u32 item_at(u32 desc, s32 k) { return g::rd32(desc) + kAdjItemSize * u32(k); }
u32 value_at(u32 desc, s32 k) { return g::rd32(desc + 4) + 8u * u32(k); }

// Value k of a page's value array as the screen passes it on: the whole
// word, its low halfword sign-extended, or its low byte.
u32 word_of(u32 values, u32 k) { return g::rd32(values + 8 * k); }
u32 half_of(u32 values, u32 k) { return sh(values + 8 * k + 2); }
u32 byte_of(u32 values, u32 k) { return g::rd8(values + 8 * k + 3); }
u32 rgb(u32 values, u32 k) {
  return (byte_of(values, k) << 16) | (byte_of(values, k + 1) << 8) | byte_of(values, k + 2);
}

bool input(u32 word, u32 bits) { return (g::rd16(word) & bits) != 0; }

// A wrap's or a limit's word: charged where it runs, declared where not.
void wrap_word(bool applies) {
  if (applies)
    g::charge(1);
  else
    gx::skips(1);  // the wrap
}

}  // namespace

// Prints the current page: every item's label, its value in hexadecimal (or,
// on the selector rows, the name its value picks) and the separator, the
// selected row in 0xD000; the view angle / 32 in decimal on page 1; the
// selected step on the top line and the two bottom lines.
// The split of the 184 words is an estimate: the frame, the kept registers
// and the page's loads 22, the loop's test 2, a row's pass 72 (the item's
// loads and the flag's test 8, the attribute 3: the test with the plain one
// in its delay slot 2, the selected one 1; the fixed row 8: the print and
// the jump to the pass's end; the label's print 6, the selector rows' tests
// 2 each, the name 14: its loads 6, the print 6, the jump past the number
// 2; the number 21: the digits' count 8, its print 7, the separator 6; the
// step and the branch back 4), page 1's test 3 and its angle 31 (the item's
// loads 8, the prefix 6, the value and its rounding 10, the rounding's add 1
// of them, the print 7), the top line 6, the step's loads 12 and print 7,
// the separator 6, the bottom lines 12, the reloads 9 and the return 2.
// The calls stand where these estimates, laid out in their order, put them
// (each jal past its moves).
GUEST_ROUTINE(80028188, 80028464) {
  constexpr int kFixed = 8, kName = 14, kNumber = 21, kOther = 6 + 8 + kName + kNumber;
  constexpr int kPass = 8 + 3 + kFixed + kOther + 4, kAngle = 31;
  constexpr u32 kPassAt = 0x80028188u + 4u * (22 + 2);
  constexpr u32 kFixedSite = kPassAt + 4u * (8 + 3 + 4), kLabelSite = kPassAt + 4u * (8 + 3 + kFixed + 4);
  constexpr u32 kNameSite = kLabelSite + 8u + 4u * (8 + 6 + 4);
  constexpr u32 kDigitsSite = kNameSite + 8u + 4u * (2 + 8 + 5), kSeparatorSite = kDigitsSite + 8u + 4u * 4;
  static_assert(kSeparatorSite + 8u + 4u * 4 == kPassAt + 4u * kPass);
  constexpr u32 kAfterRows = kPassAt + 4u * kPass;
  constexpr u32 kPrefixSite = kAfterRows + 4u * (3 + 8 + 4), kAngleSite = kPrefixSite + 8u + 4u * (10 + 5);
  constexpr u32 kTopSite = kAfterRows + 4u * (3 + kAngle + 4);
  constexpr u32 kStepSite = kTopSite + 8u + 4u * (12 + 5), kStepSeparatorSite = kStepSite + 8u + 4u * 4;
  constexpr u32 kBottom1Site = kStepSeparatorSite + 8u + 4u * 4, kBottom2Site = kBottom1Site + 8u + 4u * 4;
  static_assert(kBottom2Site + 8u + 4u * (9 + 2) == 0x80028468u, "the steps fill the range");
  gx::frame fr(56, 48);
  const u32 sp = fr.sp();
  for (int i = 0; i < 6; ++i) g::wr32(sp + 24 + 4 * u32(i), g::r(g::S0 + i));
  const s32 p = g::rds32(kToolState2);
  const s32 r = g::rds32(kToolState0);
  const u32 desc = page_desc(p);
  const s32 count = g::rds16(desc + 8);
  const u32 items = g::rd32(desc);
  const u32 values = g::rd32(desc + 4);
  g::charge(22 + 2);
  if (count <= 0) gx::skips(kPass);  // the rows' loop
  for (s32 k = count - 1; k >= 0; --k) {
    const u32 item = items + kAdjItemSize * u32(k);
    const u32 attr = k == r ? kAttrSelected : kAttrRow;
    const s32 x = g::rds16(item + ITEM_X);
    const s32 y = g::rds16(item + ITEM_Y);
    g::charge(8 + 2);
    if (k == r)
      g::charge(1);
    else
      gx::skips(1);  // the selected attribute
    if (g::rd16(item + ITEM_FLAGS) & 2) {
      gx::skips(kOther);  // the other rows' steps
      if (!print(kFixedSite, x, y, g::rd32(item + ITEM_LABEL), attr)) return;
      g::charge(2);  // the jump to the pass's end
      gx::pass_end(k > 0, 4, kPass);
      continue;
    }
    gx::skips(kFixed);  // the fixed row
    if (!print(kLabelSite, x, y, g::rd32(item + ITEM_LABEL), kAttrFixed)) return;
    // The selector rows: page 0 row 7, page 1 row 6.
    bool selector;
    g::charge(2);
    if (p == 0) {
      g::charge(2);
      selector = k == 7;
      if (selector) {
        gx::skips(2 + 2);  // page 1's tests
      } else {
        g::charge(2);
        gx::skips(2);  // row 6's test
      }
    } else {
      gx::skips(2);  // row 7's test
      g::charge(2);
      selector = p == 1;
      if (selector) {
        g::charge(2);
        selector = k == 6;
      } else {
        gx::skips(2);  // row 6's test
      }
    }
    if (selector) {
      gx::skips(kNumber);  // the number
      const u32 v = g::rd32(values + 8 * u32(k));
      const u32 name = g::rd32(kAdjSelectorNames + 4 * v);
      g::charge(6);
      if (!print(kNameSite, x - 3, y, name, attr)) return;
      g::charge(2);  // the jump past the number
    } else {
      gx::skips(kName);  // the name
      const s32 w = g::rds16(item + ITEM_DIGITS);
      g::charge(8);
      if (!print_hex(kDigitsSite, x - w - 1, y, g::rd32(values + 8 * u32(k)), w, attr)) return;
      if (!print(kSeparatorSite, x - 1, y, kAdjSeparator, attr)) return;
    }
    gx::pass_end(k > 0, 4, kPass);
  }
  g::charge(3);
  if (p == 1) {
    const u32 item0 = items;
    const s32 x0 = g::rds16(item0 + ITEM_X), y0 = g::rds16(item0 + ITEM_Y), w0 = g::rds16(item0 + ITEM_DIGITS);
    g::charge(8);
    if (!print(kPrefixSite, x0 - w0 - 6, y0, kAdjPagePrefix, kAttrRow)) return;
    s32 v = g::rds32(values);
    g::charge(9);
    if (v < 0) {
      v += 31;  // rounds toward zero
      g::charge(1);
    } else {
      gx::skips(1);  // the rounding's add
    }
    if (!print_dec(kAngleSite, x0 - w0 - 5, y0, v >> 5, 3, kAttrRow)) return;
  } else {
    gx::skips(kAngle);  // page 1's angle
  }
  if (!print(kTopSite, 34, 1, kAdjTopLine, kAttrFixed)) return;
  const u32 step = g::rd32(value_at(page_desc(p), r) + 4);
  g::charge(12);
  if (!print_hex(kStepSite, 27, 1, step, 6, kAttrB)) return;
  if (!print(kStepSeparatorSite, 33, 1, kAdjSeparator, kAttrB)) return;
  if (!print(kBottom1Site, 1, 28, kAdjBottom1, kAttrFixed)) return;
  if (!print(kBottom2Site, 1, 29, kAdjBottom2, kAttrFixed)) return;
  g::charge(9);
  fr.pop();
  g::ret();
}

// One frame of the screen: projection, colours, light and the model from the
// values, the page printed while the display is on, then the buttons.
// The split of the 286 words is an estimate, the steps holding in
// proportion the 48 words that none of them names: the frame and the pages
// 10, the projection's, the rotation's and the origin's calls 19, the
// colour 13 and its call 3, the display's test 4 and the page's call 2, the
// light 13 and its three calls 14, the held bit's test 4, the draw with its
// registers 14 (its call 11, the jump past the other 3) or the plain draw 9,
// the page switch's test 5 and side 10, the page's loads 10, each row move's
// test 4 and side 7 (its wrap 1 of them), the row's loads 13, each value
// step's test 4 and side 12 (its wrap 1 of them), the model number's three
// tests 3 each and its store 2, the step's left move: its test 4, the flag's
// test 4 and its side 11 (the shift's store 1 of them), the right move: 4, 4
// and 6 (the store 1 of them), the action's tests 4 each and its call 2, the
// defaults' test 4 and side 5, the text's test 4, its side 6 and the clear's
// call 2, the leave's test 4 and store 3, the reloads 5 and the return 2. The
// calls stand where these estimates, laid out in their order, put them.
GUEST_ROUTINE(80028468, 800288DC) {
  constexpr int kRegsDraw = 11 + 3, kPlainDraw = 9;
  constexpr int kFrameWords = 10, kColour = 13, kDisplayTest = 4, kLight = 13, kHeldTest = 4, kSwitchTest = 5,
                kSwitchSide = 8, kPageLoads = 10, kTest = 4, kRowSide = 6, kRowLoads = 13, kValueSide = 11,
                kModelTest = 3, kModelStore = 2, kLeftSide = 10, kRightSide = 5, kDefaults = 5, kTextSide = 6,
                kLeaveStore = 3, kReloads = 5;
  auto at = [](int words) { return 0x80028468u + 4u * u32(words); };
  constexpr int kProjectionAt = kFrameWords + 2 + 4, kRotationAt = kProjectionAt + 2 + 4,
                kOriginAt = kRotationAt + 2 + 3;
  constexpr int kBackdropAt = kOriginAt + 2 + kColour + 1, kPageAt = kBackdropAt + 2 + kDisplayTest;
  constexpr int kLightColourAt = kPageAt + 2 + kLight + 1, kLightSetupAt = kLightColourAt + 2 + 2 + 4,
                kSelectAt = kLightSetupAt + 2 + 1;
  constexpr int kRegsAt = kSelectAt + 2 + kHeldTest + 5 + 4, kPlainAt = kRegsAt + 2 + 3 + 3 + 4;
  constexpr int kClearAt = kPlainAt + 2 + kSwitchTest;
  constexpr int kActionAt = kClearAt + 2 + kSwitchSide + kPageLoads + 2 * (kTest + 1 + kRowSide) + kRowLoads +
                            2 * (kTest + 1 + kValueSide) + 3 * kModelTest + kModelStore + 2 * kTest + 1 + kLeftSide +
                            2 * kTest + 1 + kRightSide + 2 * kTest;
  constexpr int kTextClearAt = kActionAt + 2 + kTest + kDefaults + kTest + kTextSide;
  static_assert(kTextClearAt + 2 + kTest + kLeaveStore + kReloads + 2 == gx::words(0x80028468u, 0x800288DCu),
                "the steps fill the range");
  gx::frame fr(56, 48);
  const u32 sp = fr.sp();
  g::wr32(sp + 44, g::r(g::S1));
  g::wr32(sp + 40, g::r(g::S0));
  const u32 page0 = g::rd32(kDescriptorB + 4);
  const u32 page1 = g::rd32(kDescriptorB + kAdjPageStride + 4);
  g::charge(kFrameWords);

  if (!callv(kProjection, at(kProjectionAt), {half_of(page1, 0), 320, 240, 0, 0, 0})) return;
  if (!call4(kViewRotation, at(kRotationAt), 0, 0, 0, 0)) return;
  if (!call3(kSetViewOrigin, at(kOriginAt), 0, 0, 0)) return;
  g::charge(kColour);
  if (!call1(kBackdrop, at(kBackdropAt), rgb(page1, 10))) return;
  g::charge(kDisplayTest);
  if (g::rd32(kToolState1) == 0) {
    if (!g::call(kPrintPage, at(kPageAt))) return;
  } else {
    gx::skips(2);  // the page's call
  }
  g::charge(kLight);
  if (!call1(kLightColour, at(kLightColourAt), rgb(page1, 7))) return;
  if (!callv(kLightSetup, at(kLightSetupAt),
             {half_of(page1, 1), half_of(page1, 3), half_of(page1, 4), half_of(page1, 5), half_of(page1, 6),
              half_of(page1, 2)}))
    return;
  if (!call1(kRotationSelect, at(kSelectAt), word_of(page0, 7))) return;
  g::charge(kHeldTest);
  if (input(kHeld, 0x400)) {
    gx::skips(kPlainDraw);  // the plain draw
    if (!callv(kModelDrawRegs, at(kRegsAt),
               {half_of(page0, 0), word_of(page0, 1), word_of(page0, 2), word_of(page0, 3), half_of(page0, 4),
                half_of(page0, 5), half_of(page0, 6), 15, 0x060E}))
      return;
    g::charge(3);  // the jump past the plain draw
  } else {
    gx::skips(kRegsDraw);  // the draw with its registers
    if (!callv(kModelDraw, at(kPlainAt),
               {half_of(page0, 0), word_of(page0, 1), word_of(page0, 2), word_of(page0, 3), half_of(page0, 4),
                half_of(page0, 5), half_of(page0, 6)}))
      return;
  }

  // 1: page switch.
  g::charge(kSwitchTest);
  if (input(kP1New, 0x200)) {
    if (!g::call(kClearPage, at(kClearAt))) return;
    g::wr32(kToolState2, 1u - g::rd32(kToolState2));
    g::wr32(kToolState0, 0);
    g::charge(kSwitchSide);
  } else {
    gx::skips(2 + kSwitchSide);  // the page switch
  }
  const s32 page = g::rds32(kToolState2);
  const u32 desc = page_desc(page);
  const s32 count = g::rds16(desc + 8);
  g::charge(kPageLoads);
  // 2, 3: row up and down with wrap-around.
  g::charge(kTest);
  if (input(kAutoRepeat, 0x80)) {
    s32 row = g::rds32(kToolState0) - 1;
    wrap_word(row < 0);
    if (row < 0) row = count - 1;
    g::wr32(kToolState0, u32(row));
    g::charge(kRowSide);
  } else {
    gx::skips(1 + kRowSide);  // the row up
  }
  g::charge(kTest);
  if (input(kAutoRepeat, 0x40)) {
    s32 row = g::rds32(kToolState0) + 1;
    wrap_word(row >= count);
    if (row >= count) row = 0;
    g::wr32(kToolState0, u32(row));
    g::charge(kRowSide);
  } else {
    gx::skips(1 + kRowSide);  // the row down
  }
  const s32 row = g::rds32(kToolState0);
  const u32 item = item_at(desc, row);
  const u32 value = value_at(desc, row);
  g::charge(kRowLoads);
  // 4, 5: the value up or down by its step, wrapping once around 0..maximum.
  g::charge(kTest);
  if (input(kAutoRepeat, 0x20)) {
    const s32 max = g::rds32(item + ITEM_MAX);
    s32 v = s32(g::rd32(value) + g::rd32(value + 4));
    wrap_word(max < v);
    if (max < v) v = s32(u32(v) - u32(max) - 1u);
    g::wr32(value, u32(v));
    g::charge(kValueSide);
  } else {
    gx::skips(1 + kValueSide);  // the value up
  }
  g::charge(kTest);
  if (input(kAutoRepeat, 0x10)) {
    const s32 max = g::rds32(item + ITEM_MAX);
    s32 v = s32(g::rd32(value) - g::rd32(value + 4));
    wrap_word(v < 0);
    if (v < 0) v = s32(u32(v) + u32(max) + 1u);
    g::wr32(value, u32(v));
    g::charge(kValueSide);
  } else {
    gx::skips(1 + kValueSide);  // the value down
  }
  // 6: the model number of page 0 stays at 128 or above while it is selected.
  g::charge(kModelTest);
  bool low_model = g::rds32(kToolState2) == 0;
  if (!low_model) {
    gx::skips(2 * kModelTest);  // the row's and the value's tests
  } else {
    g::charge(kModelTest);
    low_model = g::rds32(kToolState0) == 0;
    if (!low_model) {
      gx::skips(kModelTest);  // the value's test
    } else {
      g::charge(kModelTest);
      low_model = g::rds32(value) < 128;
    }
  }
  if (low_model) {
    g::wr32(value, 128);
    g::charge(kModelStore);
  } else {
    gx::skips(kModelStore);  // the store of 128
  }
  // 7, 8: the step one digit left or right, unless the item fixes it.
  g::charge(kTest);
  if (input(kAutoRepeat, 0x02)) {
    g::charge(kTest);
    if ((g::rd16(item + ITEM_FLAGS) & 1) == 0) {
      const s32 w = g::rds16(item + ITEM_DIGITS);
      const s32 limit = s32(1u << ((4u * u32(w - 1)) & 31u));
      const s32 step = g::rds32(value + 4);
      wrap_word(step < limit);
      if (step < limit) g::wr32(value + 4, u32(step) << 4);
      g::charge(kLeftSide);
    } else {
      gx::skips(1 + kLeftSide);  // the left move
    }
  } else {
    gx::skips(kTest + 1 + kLeftSide);  // the flag's test and the left move
  }
  g::charge(kTest);
  if (input(kAutoRepeat, 0x01)) {
    g::charge(kTest);
    if ((g::rd16(item + ITEM_FLAGS) & 1) == 0) {
      const s32 step = g::rds32(value + 4);
      wrap_word(step >= 2);
      if (step >= 2) g::wr32(value + 4, u32(step >> 4));
      g::charge(kRightSide);
    } else {
      gx::skips(1 + kRightSide);  // the right move
    }
  } else {
    gx::skips(kTest + 1 + kRightSide);  // the flag's test and the right move
  }
  // 9: the item's action routine.
  g::charge(kTest);
  if (input(kP1New, 0x08)) {
    const u32 action = g::rd32(item + ITEM_ACTION);
    g::charge(kTest);
    if (action != 0) {
      g::pc(at(kActionAt));  // the jalr's site, where the estimates put it
      if (!g::call_ptr(action)) return;
    } else {
      gx::skips(2);  // the action's call
    }
  } else {
    gx::skips(kTest + 2);  // the action's test and call
  }
  // 10: back to the item's defaults.
  g::charge(kTest);
  if (input(kP1New, 0x800)) {
    g::wr32(value, g::rd32(item + ITEM_DEFAULT));
    g::wr32(value + 4, g::rd32(item + ITEM_DEFAULT_STEP));
    g::charge(kDefaults);
  } else {
    gx::skips(kDefaults);  // the defaults
  }
  // 11: text display on or off; off clears the page once.
  g::charge(kTest);
  if (input(kP1New, 0x04)) {
    const u32 d = g::rd32(kToolState1) ^ 1u;
    g::wr32(kToolState1, d);
    g::charge(kTextSide);
    if (d == 1) {
      if (!g::call(kClearPage, at(kTextClearAt))) return;
    } else {
      gx::skips(2);  // the clear's call
    }
  } else {
    gx::skips(kTextSide + 2);  // the text's side
  }
  // 12: leave the screen.
  g::charge(kTest);
  if (input(kP1New, 0x100)) {
    g::wr32(kTopMode, 3);
    g::charge(kLeaveStore);
  } else {
    gx::skips(kLeaveStore);  // the mode's store
  }
  g::r(g::S1, g::rd32(sp + 44));
  g::r(g::S0, g::rd32(sp + 40));
  g::charge(kReloads);
  fr.pop();
  g::ret();
}
