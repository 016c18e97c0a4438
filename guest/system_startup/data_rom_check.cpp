// The data-ROM check screen of the power-on sequence: the first data ROM is
// summed in ten chunks two or three times, the message line moving along a
// progress line, and the screen reports whether the reads agreed. It checks
// that the ROM reads back the same, not what it holds.
#include "guest/system_startup/system_startup.h"

using namespace system_startup;

namespace {

constexpr u32 kTitle = 0x801DE048u;
constexpr u32 kFirstLabel = 0x801DE068u;
constexpr u32 kSecondLabel = 0x801DE070u;
constexpr u32 kThirdLabel = 0x801DE078u;
constexpr u32 kFail = 0x801DE080u;
constexpr u32 kPass = 0x801DE084u;
constexpr u32 kPrompt = 0x801DE088u;

constexpr u32 kBankSize = 0x01000000u;
constexpr u32 kChunks = 10;
constexpr u32 kChunkBytes = kBankSize / kChunks;    // 0x199999
constexpr u32 kChunkStride = (kBankSize / 20) * 2;  // 0x199998
constexpr s32 kTitleRow = 10, kDetailRow = 11;

// One pass over the ten chunks: each chunk's 16-bit sum handed to `add`,
// then the message place one column on. `site` is the pass's sum call.
// A chunk's pass is 18 words: the sum's call with its moves 6, the add 3,
// the move's call with its moves 6, the step and the branch back 3.
// False when an unwind passes.
template <typename Add>
bool sum_pass(u32 base, u32 site, Add add) {
  for (u32 k = 0; k < kChunks; ++k) {
    if (!call4(kHalfwordSum, site, base + k * kChunkStride, kChunkBytes, 0, 0)) return false;
    g::pc(site + 8);
    add(g::r(g::V0));
    g::charge(3);
    if (!call4(kMsgMove, site + 8 + 4 * (3 + 4), 1, 0, 0, 0)) return false;
    gx::pass_end(k + 1 < kChunks, 3, 18);
  }
  return true;
}

// A sum's attribute: the test with the mismatch's attribute in its delay
// slot 2, the match's attribute 1.
u32 sum_attr(bool match) {
  g::charge(2);
  if (match) {
    g::charge(1);
    return 0x4000u;
  }
  gx::skips(1);  // the match's attribute
  return 0x2000u;
}

// The words up to the title's call, by their steps: the frame 10 (sp, ra and
// the eight kept registers), the bank's state 2, the title's 3 words and its
// call's four moves, the call's pair.
constexpr gx::step kEntrySteps[] = {
    {.name = "frame", .fixed = 10},  // sp, ra, s0-s7
    {.name = "state", .words = 2},
    {.name = "title", .words = 3 + 4},
    {.name = "title_call", .fixed = 2},
};
constexpr gx::layout kEntry = gx::lay_out({.first = 0x80110288u, .last = 0x801102D8u}, kEntrySteps);

}  // namespace

GUEST_ROUTINE(80110288, 80110698) {
  constexpr gx::laid<kEntry> entry;
  gx::frame fr(56, 48);
  const u32 bank = 0, base = kDataRomBank0;
  bool failed = false;
  s32 passes = 0;
  // The split of the 261 words is an estimate: the frame and the bank's state
  // 12, the title, the digit and the message line's set-up 48, each sum pass
  // 18 (with 3 before the second and the third), each comparison 6 (its
  // flag's store 1 of them), the pass string and the jump past the fail side
  // 12, the fail side 85 (the third pass's fields 20 of them), the prompt's
  // test 3, the prompt and its wait 17, the hide 3, the clear and the return
  // 9. The steps out of the passes hold their share of the range's words no
  // step names, as the words before each call and step; the call sites lie
  // where these words put them.
  constexpr int kBeforePass = 3, kCompare = 5 + 1, kPassSide = 4 + 6 + 2, kFailSide = 85, kThirdFields = 20;
  constexpr int kPromptTest = 3, kPromptWords = 3 + 6 + 6 + 2, kHide = 1 + 2;
  static_assert(12 + 48 + 18 + 2 * (kBeforePass + 18 + kCompare) + kPassSide + kFailSide + kPromptTest + kPromptWords +
                    kHide + 2 + 5 + 2 ==
                gx::words(0x80110288u, 0x80110698u));
  entry.run("frame");
  entry.run("state");

  entry.lead("title", 3);
  if (!print(entry.at("title_call"), 5, kTitleRow, 0, kTitle)) return;
  g::charge(3);
  if (!call5(kPrintHexN, 0x801102FCu, 26, u32(kTitleRow), 0, bank, 1)) return;  // the bank digit

  g::charge(3);
  if (!g::call(kMsgShow, 0x80110310u)) return;
  g::charge(2);
  if (!call4(kMsgPlace, 0x80110330u, 5, 27, 0x8000u, 0)) return;
  g::charge(2);
  if (!call4(kMsgSelect, 0x80110350u, 0, 0, 0, 0)) return;
  g::charge(2);
  if (!call4(kPieceLine, 0x80110370u, 5, 27, 30, 0)) return;  // the progress line

  u32 first = 0;
  if (!sum_pass(base, 0x80110388u, [&](u32 v) { first += v; })) return;
  const u32 first_lo = first & 0xFFFFu;

  passes = 1;
  u16 second = 0;
  g::charge(kBeforePass);
  if (!sum_pass(base, 0x801103DCu, [&](u32 v) { second = u16(second + v); })) return;
  g::charge(kCompare - 1);
  u16 third = 0;
  constexpr int kThirdPass = kBeforePass + 18 + kCompare;
  if (second != first_lo) {
    failed = true;
    g::charge(1);
    gx::skips(kThirdPass);  // the third pass and its comparison
  } else {
    gx::skips(1);  // the flag's store
    passes = 2;
    g::charge(kBeforePass);
    if (!sum_pass(base, 0x80110448u, [&](u32 v) { third = u16(third + v); })) return;
    g::charge(kCompare - 1);
    if (third != first_lo) {
      failed = true;
      g::charge(1);
    } else {
      gx::skips(1);  // the flag's store
    }
  }

  if (!failed) {
    gx::skips(kFailSide);  // the fail side
    g::charge(4);
    if (!print(0x801104B8u, 33, kTitleRow, 0x4000u, kPass)) return;
    g::charge(2);  // the jump past the fail side
  } else {
    gx::skips(kPassSide);  // the pass string and its jump
    g::charge(8);
    if (!print(0x801104F8u, 9, kDetailRow, 0, kFirstLabel)) return;
    if (!print_hex4(0x80110510u, 13, kDetailRow, 0, first_lo)) return;
    if (!print(0x80110528u, 18, kDetailRow, 0, kSecondLabel)) return;
    const u32 second_attr = sum_attr(second == first_lo);
    if (!print_hex4(0x8011054Cu, 22, kDetailRow, second_attr, second)) return;
    g::charge(6);
    if (passes == 2) {
      g::charge(5);
      if (!print(0x80110590u, 27, kDetailRow, 0, kThirdLabel)) return;
      const u32 third_attr = sum_attr(third == first_lo);
      if (!print_hex4(0x801105B4u, 31, kDetailRow, third_attr, third)) return;
    } else {
      gx::skips(kThirdFields);  // the third pass's fields
    }
    g::charge(6);
    if (!call4(kMsgSelect, 0x801105E4u, 1, 0, 0, 0)) return;
    g::charge(6);
    if (!print(0x80110614u, 33, kTitleRow, 0x2000u, kFail)) return;
  }

  g::charge(kPromptTest);
  if (failed) {
    gx::skips(kHide);  // the hide
    g::charge(3);
    if (!print(0x80110644u, 11, 29, 0, kPrompt)) return;
    // A pass of the wait is 6 words: the read's call 2, the word's load 2,
    // the branch back and its delay slot 2 (run by the leaving pass too).
    for (;;) {
      if (!g::call(kReadInputs, 0x8011064Cu)) return;
      const u32 pressed = g::rd32(kP1Pressed);
      g::charge(2);
      gx::pass_end(pressed == 0, 2, 6);
      if (pressed != 0) break;
    }
    g::charge(2);  // the jump past the hide
  } else {
    gx::skips(kPromptWords);  // the prompt, its wait and the jump past the hide
    g::charge(1);
    if (!g::call(kMsgHide, 0x80110670u)) return;
  }

  if (!g::call(kClearText, 0x80110678u)) return;
  g::charge(5);
  fr.pop();
  g::ret();
}
