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

// The words of the routine's steps are an estimate, the description giving
// only the range; each step's estimate holds its share of the range's words
// that no step names. The shared steps charge their own.

// A record's address.
constexpr int kRecord = 8;
u32 record() {
  g::charge(kRecord);
  return kRecords + kRecordSize * g::rd32(kLocalIndex);
}
// The flag word's load.
constexpr int kFlags = 3;
u32 flags() {
  g::charge(kFlags);
  return g::rd32(kFlowFlags);
}
// A button's test.
constexpr int kPressed = 4;
bool pressed(u32 bit) {
  g::charge(kPressed);
  return (g::rd16(controls::kP1New) & bit) != 0;
}
// Words copied, 4 each.
constexpr int kCopyWord = 4;
void copy_words(u32 to, u32 from, u32 n) {
  for (u32 i = 0; i < n; ++i) g::wr32(to + 4 * i, g::rd32(from + 4 * i));
  g::charge(int(kCopyWord * n));
}

// A four-argument call: its four moves and jal pair.
constexpr int kCall4 = 6;
// The read-out area, rows 17 to 23, blanked: seven prints with 2 words each
// besides the call.
constexpr int kClearRow = 2, kClear = 7 * (kCall4 + kClearRow);
bool clear_area(u32 site) {
  for (u32 i = 0; i < 7; ++i) {
    if (!print(site + 4u * (kCall4 + kClearRow) * i, kCol, kRow + i, kBlankRow, kAttrBlock)) return false;
    g::charge(kClearRow);
  }
  return true;
}

// The light direction model of a light record near the viewer: its stack
// words 4, the light's loads 9 and the call.
constexpr int kPreviewLead = 4 + 9, kPreview = kPreviewLead + kCall4;
bool preview(u32 light, u32 site) {
  stack_args({half(g::rd16(light + 6)), 0, 4, half(g::rd16(light + 2))});
  g::charge(kPreviewLead - 4);
  return gx::call4(kAnchoredModel, site, u32(-216), 56, half(g::rd16(light + 0)), half(g::rd16(light + 4)));
}

// The routine's steps in their order, on the path that runs them: a path
// leaves out the words of the branches it does not take where it leaves
// them, and each call stands where the steps before it put it, its jal past
// its moves.
constexpr int kEntry = 6, kSwitch = 7;  // the link state and player 2's test; the switch
// The state step: its head (the flags kept but for the light page), then
// one of the three moves: to showing, to off (the state stored, the light
// copied back, the area blanked), to editing (the state stored, the view
// and the light copied).
constexpr int kStateStore = 5;  // a state's flag word stored
constexpr int kStepHead = kFlags + 6, kToShow = kFlags + 6, kToOffLead = kStateStore + kRecord + 3 * kCopyWord,
              kToOff = kToOffLead + kClear,
              kToEdit = kFlags + kStateStore + kRecord + 5 * kCopyWord + kRecord + 3 * kCopyWord;
constexpr int kStateStep = kStepHead + kToShow + kToOff + kToEdit;
// The tool's pages: the tool's test, the page flip (its store, the area
// blanked), the pages' test, then one of the four pages.
constexpr int kToolTest = kFlags + 3, kPageFlipLead = 3, kPageFlip = kPageFlipLead + kClear, kShowHead = kFlags + 6;
constexpr int kEditedLight = kCall4 + kPreview, kEditedView = kCall4,
              kShownLight = kRecord + kCall4 + kRecord + kPreview, kShownView = kRecord + kCall4;
constexpr int kShows = kEditedLight + kEditedView + kShownLight + kShownView;
constexpr int kTool = kPressed + kPageFlip + kShowHead + kShows;
// The records in use, then the editing: the work copies in use, the speed's
// button and its step, the page's test, the editor's or the mover's call.
constexpr int kInUse = kRecord + 6 + kFlags, kEditCopies = 6, kSpeed = 5, kEditorCall = 3 + 2, kMoverCall = 5 + 2;
constexpr int kEditing = kEditCopies + kPressed + kSpeed + kFlags + kEditorCall + kMoverCall;
constexpr int kEnd = 6, kReturn = 2;  // the frame's end; jr ra and its delay slot
static_assert(kEntry + kSwitch + kPressed + kStateStep + kToolTest + kTool + kInUse + kEditing + kEnd + kReturn ==
                  gx::words(0x8002A684u, 0x8002AC9Cu),
              "the steps fill the range");

// The call sites: the address `words` words into the routine.
constexpr u32 at(int words) { return 0x8002A684u + 4u * u32(words); }
constexpr int kStepAt = kEntry + kSwitch + kPressed;
constexpr u32 kToOffClearSite = at(kStepAt + kStepHead + kToShow + kToOffLead + 4);
constexpr int kToolAt = kStepAt + kStateStep + kToolTest;
constexpr u32 kPageFlipClearSite = at(kToolAt + kPressed + kPageFlipLead + 4);
constexpr int kShowsAt = kToolAt + kPressed + kPageFlip + kShowHead;
constexpr u32 kEditedLightSite = at(kShowsAt + 4), kEditedLightPreview = at(kShowsAt + kCall4 + kPreviewLead + 4);
constexpr u32 kEditedViewSite = at(kShowsAt + kEditedLight + 4);
constexpr int kShownLightAt = kShowsAt + kEditedLight + kEditedView;
constexpr u32 kShownLightSite = at(kShownLightAt + kRecord + 4),
              kShownLightPreview = at(kShownLightAt + kRecord + kCall4 + kRecord + kPreviewLead + 4);
constexpr u32 kShownViewSite = at(kShownLightAt + kShownLight + kRecord + 4);
constexpr int kEditorAt = kToolAt + kTool + kInUse + kEditCopies + kPressed + kSpeed + kFlags;
constexpr u32 kEditorSite = at(kEditorAt + 3), kMoverSite = at(kEditorAt + kEditorCall + 5);

}  // namespace

GUEST_ROUTINE(8002A684, 8002AC9C) {
  gx::frame fr(kFrame, kRaSlot);

  // Player 2 switches the player record while the link state allows it.
  g::charge(kEntry);
  const bool switches = g::rd32(kLinkTimeout) == 0 && (g::rd16(controls::kP2New) & 0x400) != 0;
  if (switches) g::wr32(kLocalIndex, 1u - g::rd32(kLocalIndex));
  gx::step_if(switches, kSwitch);

  // The state step: off -> showing -> editing -> off.
  const bool stepped = pressed(0x200);
  if (!stepped) gx::skips(kStateStep);
  if (stepped) {
    const u32 old = flags();
    const u32 kept = old & ~kFlagLightPage;
    g::wr32(kFlowFlags, kept);
    g::charge(kStepHead - kFlags);
    if ((old & kFlagTool) == 0) {
      g::wr32(kFlowFlags, (flags() | kFlagTool) & ~kFlagEditing);
      g::charge(kToShow - kFlags);
      gx::skips(kToOff + kToEdit);
    } else if (old & kFlagEditing) {
      gx::skips(kToShow + kToEdit);
      g::wr32(kFlowFlags, kept & ~(kFlagTool | kFlagEditing));
      g::charge(kStateStore);
      copy_words(record() + PR_LIGHT, kLightCopy, 3);
      if (!clear_area(kToOffClearSite)) return;
    } else {
      gx::skips(kToShow + kToOff);
      g::wr32(kFlowFlags, flags() | kFlagTool | kFlagEditing);
      g::charge(kStateStore);
      copy_words(kViewCopy, record(), 5);
      copy_words(kLightCopy, record() + PR_LIGHT, 3);
    }
  }

  const u32 on = flags();
  g::charge(kToolTest - kFlags);
  if (!(on & kFlagTool)) gx::skips(kTool);
  if (on & kFlagTool) {
    if (pressed(0x008)) {
      g::wr32(kFlowFlags, on ^ kFlagLightPage);
      g::charge(kPageFlipLead);
      if (!clear_area(kPageFlipClearSite)) return;
    } else {
      gx::skips(kPageFlip);
    }
    const u32 now = flags();
    g::charge(kShowHead - kFlags);
    // Each path shows one page and leaves out the other three.
    if ((now & kFlagEditing) && (now & kFlagLightPage)) {
      gx::skips(kShows - kEditedLight);
      if (!gx::call4(kLightReadout, kEditedLightSite, kCol, kRow, kLabelLightEdited, kLightCopy)) return;
      if (!preview(kLightCopy, kEditedLightPreview)) return;
    } else if (now & kFlagEditing) {
      gx::skips(kShows - kEditedView);
      if (!gx::call4(kViewReadout, kEditedViewSite, kCol, kRow, kLabelViewEdited, kViewCopy)) return;
    } else if (now & kFlagLightPage) {
      gx::skips(kShows - kShownLight);
      const u32 light = record() + PR_LIGHT;
      if (!gx::call4(kLightReadout, kShownLightSite, kCol, kRow, kLabelLightShown, light)) return;
      if (!preview(record() + PR_LIGHT, kShownLightPreview)) return;
    } else {
      gx::skips(kShows - kShownView);
      if (!gx::call4(kViewReadout, kShownViewSite, kCol, kRow, kLabelViewShown, record())) return;
    }
  }

  // The records in use: the player's, or the work copies while editing.
  const u32 rec = record();
  g::wr32(kViewInUse, rec);
  g::wr32(kLightInUse, rec + PR_LIGHT);
  g::charge(kInUse - kRecord - kFlags);
  const bool editing = (flags() & kFlagEditing) != 0;
  if (!editing) gx::skips(kEditing);
  if (editing) {
    g::wr32(kViewInUse, kViewCopy);
    g::wr32(kLightInUse, kLightCopy);
    g::charge(kEditCopies);
    const bool faster = pressed(0x100);
    if (faster) g::wr32(kSpeedIndex, g::rd32(kSpeedIndex) + 1);
    gx::step_if(faster, kSpeed);
    if (flags() & kFlagLightPage) {
      gx::skips(kMoverCall);
      if (!gx::call_args(kLightEditor, kEditorSite, 3, kLightCopy, half(g::rd16(controls::kP1Repeat)))) return;
    } else {
      gx::skips(kEditorCall);
      if (!gx::call_args(kViewMover, kMoverSite, 5, kViewCopy, half(g::rd16(controls::kP1Now)), g::rd32(kSpeedIndex)))
        return;
    }
  }
  g::charge(kEnd);
  fr.pop();
  g::ret();
}
