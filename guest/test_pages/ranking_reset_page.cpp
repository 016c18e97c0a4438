// The test page that asks whether to reset the two ranking tables: two
// answers toggled by either step switch, the ranking reset done on confirm
// of the second answer, the answers blanked and the page left on confirm.
#include "guest/test_pages/test_pages.h"
#include "guest/program_addresses.h"

using namespace test_pages;

namespace {

constexpr u32 kQuestion = 0x802C268Cu;
constexpr u32 kFirstAnswer = 0x802C2598u;
constexpr u32 kSecondAnswer = 0x802C2594u;
constexpr u32 kBlankAnswer = 0x802C26C8u;
using prog::kRankingsReset;

}  // namespace

// The split between the steps is an estimate: the frame 3, the question 6,
// the attributes' loads and tests 10 with 4 for each answer's side, the two
// answers 6 each, the test of 0x1000 3 and its step 8 with the jump past the
// other, the test of 0x2000 3 and its step 6, the confirm's test 3, the
// answer's test 3, the reset's call 2, the blank's address 2, the two blanks
// 6 each, the answer's clear 1, the pop 12, the close 4; each print its four
// moves and its jal pair. The call sites are placed by these words.
GUEST_ROUTINE(8000D4A0, 8000D62C) {
  constexpr int kSide = 4, kUp = 8, kDown = 6;
  constexpr int kConfirm = 3 + 2 + 2 + 6 + 6 + 1 + 12;  // what the confirm runs
  gx::frame fr(24, 20);
  g::wr32(fr.sp() + 16, g::r(g::S0));
  g::charge(3);
  if (!print(0x8000D4BCu, 5, 13, kQuestion, ATTR_SELECTED)) return;
  const bool highlight = (g::rd16(kIdle) & 8) == 0;
  const bool second = g::rd32(kConfirmChoice) != 0;
  g::charge(10 + kSide);
  gx::skips(kSide);  // the other answer's side
  const u32 first_attr = second ? ATTR_DEFAULT : (highlight ? ATTR_DEFAULT : ATTR_NORMAL);
  const u32 second_attr = second ? (highlight ? ATTR_SELECTED : ATTR_NORMAL) : ATTR_NORMAL;
  if (!print(0x8000D51Cu, 20, 13, kFirstAnswer, first_attr)) return;
  if (!print(0x8000D534u, 20, 15, kSecondAnswer, second_attr)) return;

  // Either step switch toggles the answer; 0x1000 is tested first here.
  const u32 repeat = g::rd16(kSwitchRepeat);
  g::charge(3);
  if (repeat & SW_PREVIOUS) {
    const s32 v = s32(g::rd32(kConfirmChoice) + 1u);
    g::wr32(kConfirmChoice, v < 2 ? u32(v) : 0u);
    g::charge(kUp);
    gx::skips(3 + kDown);  // the other test and its step
  } else {
    gx::skips(kUp);
    g::charge(3);
    if (repeat & SW_NEXT) {
      const s32 v = s32(g::rd32(kConfirmChoice) - 1u);
      g::wr32(kConfirmChoice, v < 0 ? 1u : u32(v));
      g::charge(kDown);
    } else {
      gx::skips(kDown);
    }
  }

  if (confirmed()) {
    g::charge(3);
    if (g::rd32(kConfirmChoice) != 0) {
      if (!screens::call0(kRankingsReset, 0x8000D5A4u)) return;
    } else {
      gx::skips(2);  // the reset's call
    }
    g::r(g::S0, kBlankAnswer);
    g::charge(2);
    if (!print(0x8000D5C4u, 20, 13, kBlankAnswer, ATTR_NORMAL)) return;
    if (!print(0x8000D5DCu, 20, 15, kBlankAnswer, ATTR_NORMAL)) return;
    g::wr32(kConfirmChoice, 0);
    g::charge(1);
    pop();
  } else {
    gx::skips(kConfirm);
  }
  g::r(g::S0, g::rd32(fr.sp() + 16));
  g::charge(4);
  fr.pop();
  g::ret();
}
