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

GUEST_ROUTINE(8000D4A0, 8000D62C) {
  gx::frame fr(24, 20);
  g::wr32(fr.sp() + 16, g::r(g::S0));
  if (!print(0x8000D4C0u, 5, 13, kQuestion, ATTR_SELECTED)) return;
  g::pc(0x8000D4C8u);
  const bool highlight = (g::rd16(kIdle) & 8) == 0;
  const bool second = g::rd32(kConfirmChoice) != 0;
  g::charge(8);
  const u32 first_attr = second ? ATTR_DEFAULT : (highlight ? ATTR_DEFAULT : ATTR_NORMAL);
  const u32 second_attr = second ? (highlight ? ATTR_SELECTED : ATTR_NORMAL) : ATTR_NORMAL;
  if (!print(0x8000D510u, 20, 13, kFirstAnswer, first_attr)) return;
  if (!print(0x8000D544u, 20, 15, kSecondAnswer, second_attr)) return;

  // Either step switch toggles the answer; 0x1000 is tested first here.
  g::pc(0x8000D54Cu);
  const u32 repeat = g::rd16(kSwitchRepeat);
  g::charge(3);
  if (repeat & SW_PREVIOUS) {
    const s32 v = s32(g::rd32(kConfirmChoice) + 1u);
    g::wr32(kConfirmChoice, v < 2 ? u32(v) : 0u);
    g::charge(6);
  } else if (repeat & SW_NEXT) {
    const s32 v = s32(g::rd32(kConfirmChoice) - 1u);
    g::wr32(kConfirmChoice, v < 0 ? 1u : u32(v));
    g::charge(6);
  }

  g::pc(0x8000D5A0u);
  if (confirmed()) {
    g::charge(3);
    if (g::rd32(kConfirmChoice) != 0) {
      if (!screens::call0(kRankingsReset, 0x8000D5B4u)) return;
    }
    g::r(g::S0, kBlankAnswer);
    if (!print(0x8000D5D0u, 20, 13, kBlankAnswer, ATTR_NORMAL)) return;
    if (!print(0x8000D5E4u, 20, 15, kBlankAnswer, ATTR_NORMAL)) return;
    g::pc(0x8000D5ECu);
    g::wr32(kConfirmChoice, 0);
    pop();
  }
  g::pc(0x8000D614u);
  g::r(g::S0, g::rd32(fr.sp() + 16));
  g::charge(4);
  fr.pop();
  g::ret();
}
