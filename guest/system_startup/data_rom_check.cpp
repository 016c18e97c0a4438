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
    if (!call4(kMsgMove, site + 0x18, 1, 0, 0, 0)) return false;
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

}  // namespace

GUEST_ROUTINE(80110288, 80110698) {
  gx::frame fr(56, 48);
  const u32 bank = 0, base = kDataRomBank0;
  bool failed = false;
  s32 passes = 0;
  // The split of the 261 words is an estimate: the frame and the bank's state
  // 8, the title, the digit and the message line's set-up 33, each sum pass
  // 18 (with 2 before the second and the third), each comparison 4 (its flag's
  // store 1 of them), the pass string and the jump past the fail side 8, the
  // fail side 58 (the third pass's fields 15 of them), the prompt's test 2,
  // the prompt and its wait 14, the hide 2, the clear and the return 7; the 63
  // words that the steps so split leave over are charged with the frame.
  g::charge(8 + 63);

  if (!print(0x801102C0u, 5, kTitleRow, 0, kTitle)) return;
  if (!call5(kPrintHexN, 0x801102E0u, 26, u32(kTitleRow), 0, bank, 1)) return;  // the bank digit

  if (!g::call(kMsgShow, 0x801102E8u)) return;
  if (!call4(kMsgPlace, 0x801102F8u, 5, 27, 0x8000u, 0)) return;
  if (!call4(kMsgSelect, 0x80110300u, 0, 0, 0, 0)) return;
  if (!call4(kPieceLine, 0x80110318u, 5, 27, 30, 0)) return;  // the progress line

  u32 first = 0;
  if (!sum_pass(base, 0x80110340u, [&](u32 v) { first += v; })) return;
  const u32 first_lo = first & 0xFFFFu;

  passes = 1;
  u16 second = 0;
  g::charge(2);
  if (!sum_pass(base, 0x801103F0u, [&](u32 v) { second = u16(second + v); })) return;
  g::charge(3);
  u16 third = 0;
  constexpr int kThirdPass = 2 + 18 + 4;
  if (second != first_lo) {
    failed = true;
    g::charge(1);
    gx::skips(kThirdPass);  // the third pass and its comparison
  } else {
    gx::skips(1);  // the flag's store
    passes = 2;
    g::charge(2);
    if (!sum_pass(base, 0x80110470u, [&](u32 v) { third = u16(third + v); })) return;
    g::charge(3);
    if (third != first_lo) {
      failed = true;
      g::charge(1);
    } else {
      gx::skips(1);  // the flag's store
    }
  }

  constexpr int kPassSide = 8, kFailSide = 58, kThirdFields = 15;
  if (!failed) {
    gx::skips(kFailSide);  // the fail side
    if (!print(0x801104E4u, 33, kTitleRow, 0x4000u, kPass)) return;
    g::charge(2);  // the jump past the fail side
  } else {
    gx::skips(kPassSide);  // the pass string and its jump
    g::charge(2);
    if (!print(0x80110508u, 9, kDetailRow, 0, kFirstLabel)) return;
    if (!print_hex4(0x8011051Cu, 13, kDetailRow, 0, first_lo)) return;
    if (!print(0x80110530u, 18, kDetailRow, 0, kSecondLabel)) return;
    const u32 second_attr = sum_attr(second == first_lo);
    if (!print_hex4(0x8011055Cu, 22, kDetailRow, second_attr, second)) return;
    g::charge(2);
    if (passes == 2) {
      if (!print(0x80110580u, 27, kDetailRow, 0, kThirdLabel)) return;
      const u32 third_attr = sum_attr(third == first_lo);
      if (!print_hex4(0x801105ACu, 31, kDetailRow, third_attr, third)) return;
    } else {
      gx::skips(kThirdFields);  // the third pass's fields
    }
    if (!call4(kMsgSelect, 0x801105BCu, 1, 0, 0, 0)) return;
    if (!print(0x801105D4u, 33, kTitleRow, 0x2000u, kFail)) return;
  }

  g::charge(2);
  if (failed) {
    gx::skips(2);  // the hide
    if (!print(0x801105FCu, 11, 29, 0, kPrompt)) return;
    // A pass of the wait is 6 words: the read's call 2, the word's load 2,
    // the branch back and its delay slot 2 (run by the leaving pass too).
    for (;;) {
      if (!g::call(kReadInputs, 0x80110604u)) return;
      const u32 pressed = g::rd32(kP1Pressed);
      g::charge(2);
      gx::pass_end(pressed == 0, 2, 6);
      if (pressed != 0) break;
    }
    g::charge(2);  // the jump past the hide
  } else {
    gx::skips(6 + 6 + 2);  // the prompt, its wait and the jump past the hide
    if (!g::call(kMsgHide, 0x80110628u)) return;
  }

  if (!g::call(kClearText, 0x80110670u)) return;
  g::charge(3);
  fr.pop();
  g::ret();
}
