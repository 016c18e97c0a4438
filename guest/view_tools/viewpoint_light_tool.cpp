// The viewpoint and light tool for this cabinet's player: off, showing the
// player's records, or editing work copies that replace them as the records
// in use; one button cycles the states, one switches between the viewpoint
// and the light page, one steps the movement speed, and player 2 can switch
// the player record worked on.
#include "guest/view_tools/view_tools.h"

using namespace view_tools;

namespace {

constexpr u32 kFrame = 48;
constexpr u32 kRaSlot = 40;
constexpr u32 kLabelViewShown = 0x8011B134u;
constexpr u32 kLabelViewEdited = 0x8011B14Cu;
constexpr u32 kLabelLightShown = 0x8011B154u;
constexpr u32 kLabelLightEdited = 0x8011B144u;
constexpr u32 kCol = 1, kRow = 17;

u32 record() {
  g::charge(5);
  return kRecords + kRecordSize * g::rd32(kLocalIndex);
}
u32 flags() {
  g::charge(2);
  return g::rd32(kFlowFlags);
}
bool pressed(u32 bit) {
  g::charge(3);
  return (g::rd16(controls::kP1New) & bit) != 0;
}
void copy_words(u32 to, u32 from, u32 n) {
  for (u32 i = 0; i < n; ++i) g::wr32(to + 4 * i, g::rd32(from + 4 * i));
  g::charge(int(3 * n));
}

// The read-out area, rows 17 to 23, blanked.
bool clear_area(u32 site) {
  for (u32 i = 0; i < 7; ++i) {
    if (!print(site + 0x14u * i, kCol, kRow + i, kBlankRow, kAttrBlock)) return false;
    g::charge(1);
  }
  return true;
}

// The light direction model of a light record near the viewer.
bool preview(u32 light, u32 site) {
  g::pc(site - 0x30u);
  stack_args({half(g::rd16(light + 6)), 0, 4, half(g::rd16(light + 2))});
  g::charge(6);
  return gx::call4(kAnchoredModel, site, u32(-216), 56, half(g::rd16(light + 0)), half(g::rd16(light + 4)));
}

// The words of the steps, on the path that runs them (a record's address
// 5, the flag word's load 2, a button's test 3, a print 6, a four-argument
// call 6, the area's blanking 7 prints with a word each, a preview 16). The
// split between the steps is an estimate: the description gives only the
// range; what the steps' words leave of it is charged with the frame.
constexpr int kRecord = 5, kFlags = 2, kPressed = 3, kCall4 = 6, kClear = 7 * (6 + 1), kPreview = 4 + 6 + kCall4;
constexpr int kEntry = 4, kSwitch = 5;
constexpr int kStepHead = kFlags + 4, kToShow = kFlags + 4, kToOff = 3 + kRecord + 3 * 3 + kClear,
              kToEdit = kFlags + 3 + kRecord + 5 * 3 + kRecord + 3 * 3;
constexpr int kStateStep = kStepHead + kToShow + kToOff + kToEdit;
constexpr int kToolTest = kFlags + 2, kPageFlip = 2 + kClear, kShowHead = kFlags + 4;
constexpr int kEditedLight = kCall4 + kPreview, kEditedView = kCall4,
              kShownLight = kRecord + kCall4 + kRecord + kPreview, kShownView = kRecord + kCall4;
constexpr int kShows = kEditedLight + kEditedView + kShownLight + kShownView;
constexpr int kTool = kPressed + kPageFlip + kShowHead + kShows;
constexpr int kInUse = kRecord + 4 + kFlags, kEditCopies = 4, kSpeed = 3, kEditorCall = 3 + 2, kMoverCall = 5 + 2;
constexpr int kEditing = kEditCopies + kPressed + kSpeed + kFlags + kEditorCall + kMoverCall;
constexpr int kEnd = 4, kReturn = 2;
constexpr int kSteps =
    kEntry + kSwitch + kPressed + kStateStep + kToolTest + kTool + kInUse + kEditing + kEnd + kReturn;
constexpr int kRange = 391;

}  // namespace

GUEST_ROUTINE(8002A684, 8002AC9C) {
  gx::frame fr(kFrame, kRaSlot);

  // Player 2 switches the player record while the link state allows it.
  g::charge(kEntry + kRange - kSteps);
  if (g::rd32(kLinkTimeout) == 0 && (g::rd16(controls::kP2New) & 0x400) != 0) {
    g::wr32(kLocalIndex, 1u - g::rd32(kLocalIndex));
    g::charge(kSwitch);
  } else {
    gx::skips(kSwitch);
  }

  // The state step: off -> showing -> editing -> off.
  const bool stepped = pressed(0x200);
  if (!stepped) gx::skips(kStateStep);
  if (stepped) {
    const u32 old = flags();
    const u32 kept = old & ~kFlagLightPage;
    g::wr32(kFlowFlags, kept);
    g::charge(4);
    if ((old & kFlagTool) == 0) {
      g::wr32(kFlowFlags, (flags() | kFlagTool) & ~kFlagEditing);
      g::charge(4);
      gx::skips(kToOff + kToEdit);
    } else if (old & kFlagEditing) {
      gx::skips(kToShow + kToEdit);
      g::wr32(kFlowFlags, kept & ~(kFlagTool | kFlagEditing));
      g::charge(3);
      copy_words(record() + PR_LIGHT, kLightCopy, 3);
      if (!clear_area(0x8002A79Cu)) return;
    } else {
      gx::skips(kToShow + kToOff);
      g::wr32(kFlowFlags, flags() | kFlagTool | kFlagEditing);
      g::charge(3);
      copy_words(kViewCopy, record(), 5);
      copy_words(kLightCopy, record() + PR_LIGHT, 3);
    }
  }

  const u32 on = flags();
  g::charge(2);
  if (!(on & kFlagTool)) gx::skips(kTool);
  if (on & kFlagTool) {
    if (pressed(0x008)) {
      g::wr32(kFlowFlags, on ^ kFlagLightPage);
      g::charge(2);
      if (!clear_area(0x8002A8D0u)) return;
    } else {
      gx::skips(kPageFlip);
    }
    const u32 now = flags();
    g::charge(4);
    // Each path shows one page and leaves out the other three.
    if ((now & kFlagEditing) && (now & kFlagLightPage)) {
      gx::skips(kShows - kEditedLight);
      if (!gx::call4(kLightReadout, 0x8002A984u, kCol, kRow, kLabelLightEdited, kLightCopy)) return;
      if (!preview(kLightCopy, 0x8002A9E4u)) return;
    } else if (now & kFlagEditing) {
      gx::skips(kShows - kEditedView);
      if (!gx::call4(kViewReadout, 0x8002AA08u, kCol, kRow, kLabelViewEdited, kViewCopy)) return;
    } else if (now & kFlagLightPage) {
      gx::skips(kShows - kShownLight);
      const u32 light = record() + PR_LIGHT;
      if (!gx::call4(kLightReadout, 0x8002AA44u, kCol, kRow, kLabelLightShown, light)) return;
      if (!preview(record() + PR_LIGHT, 0x8002AAB0u)) return;
    } else {
      gx::skips(kShows - kShownView);
      if (!gx::call4(kViewReadout, 0x8002AAE4u, kCol, kRow, kLabelViewShown, record())) return;
    }
  }

  // The records in use: the player's, or the work copies while editing.
  const u32 rec = record();
  g::wr32(kViewInUse, rec);
  g::wr32(kLightInUse, rec + PR_LIGHT);
  g::charge(4);
  const bool editing = (flags() & kFlagEditing) != 0;
  if (!editing) gx::skips(kEditing);
  if (editing) {
    g::wr32(kViewInUse, kViewCopy);
    g::wr32(kLightInUse, kLightCopy);
    g::charge(kEditCopies);
    if (pressed(0x100)) {
      g::wr32(kSpeedIndex, g::rd32(kSpeedIndex) + 1);
      g::charge(kSpeed);
    } else {
      gx::skips(kSpeed);
    }
    if (flags() & kFlagLightPage) {
      gx::skips(kMoverCall);
      if (!gx::call_args(kLightEditor, 0x8002AB78u, 3, kLightCopy, half(g::rd16(controls::kP1Repeat)))) return;
    } else {
      gx::skips(kEditorCall);
      if (!gx::call_args(kViewMover, 0x8002ABA4u, 5, kViewCopy, half(g::rd16(controls::kP1Now)), g::rd32(kSpeedIndex)))
        return;
    }
  }
  g::charge(4);
  fr.pop();
  g::ret();
}
