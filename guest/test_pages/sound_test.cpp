// The sound test: the menu page with the two sound settings, the chosen
// sound code and the sound CPU's status text; and the sound-check step that
// starts or stops the chosen code on channel 0 on a press of switch 0x4000,
// stops it by itself after 600 passes and prints the status text.
#include "guest/test_pages/test_pages.h"
#include "guest/program_addresses.h"

using namespace test_pages;

namespace {

using prog::kSoundTestCode;
using prog::kSoundTestKeyed;
constexpr u32 kTimer = 0x802CE7D0u;  // s32: passes until channel 0 is stopped
constexpr s32 kPlayPasses = 600;
using prog::kChannelBusy;
using prog::kChannelStart;
using prog::kChannelStop;
using prog::kCancelRequest;
constexpr u32 kStatusText = 0x8009D220u;  // (buffer, length)
constexpr u32 kBuffer = 16;               // in the step's frame
constexpr u32 kBufferLength = 97;

constexpr u32 kLines = 0x8022A610u;
constexpr s32 kLineCount = 4;

bool stop_channel(u32 site) { return screens::call1(kChannelStop, site, 0); }

bool start(u32 site) {
  if (!screens::call2(kChannelStart, site, 0, g::rd32(kSoundTestCode))) return false;
  g::wr32(kSoundTestKeyed, g::rd32(kSoundTestCode));
  g::wr32(kTimer, u32(kPlayPasses));
  g::charge(3);  // the code still in a1: its store, the count's two words
  return true;
}

// A sound setting as its last two decimal digits.
bool setting_digits(u32 site, u32 byte, s32 row) {
  const u32 attr = value_attr(setting(byte), default_of(byte));
  return screens::print_dec(site, 30, row, s32(g::rd8(setting(byte))) + 100, 2, attr);
}

}  // namespace

// The sound-check step. The split between the steps is an estimate: the
// playing test 1 word, the code's compare 2, the stop arm 5, the start arm
// 10 (the cancel 3), the count-down 2 and its stop 3; each call its
// argument moves and its jal pair. The call sites are placed by these words.
GUEST_ROUTINE(8000E274, 8000E364) {
  gx::frame fr(128, 120, gx::charged);
  const u32 buffer = fr.sp() + kBuffer;
  g::charge(3);
  if (g::rd16(kSwitchNew) & controls::SW_SERVICE) {
    if (!screens::call1(kChannelBusy, 0x8000E28Cu, 0)) return;
    const bool playing = g::r(g::V0) != 0;
    g::charge(1);
    if (playing)
      g::charge(2);
    else
      gx::skips(2);  // the code's compare
    if (playing && g::rd32(kSoundTestKeyed) == g::rd32(kSoundTestCode)) {
      if (!stop_channel(0x8000E2A4u)) return;
      g::wr32(kTimer, 0);
      g::charge(2);
      gx::skips(10);  // the start arm
    } else {
      gx::skips(5);  // the stop arm
      if (playing) {
        if (!screens::call1(kCancelRequest, 0x8000E2B8u, 0)) return;
      } else {
        gx::skips(3);  // the cancel's call
      }
      if (!start(0x8000E2C8u)) return;
    }
  } else {
    gx::skips(3 + 3 + 5 + 10);  // the service switch's steps
  }
  const s32 t = g::rds32(kTimer);
  g::charge(3);
  if (t > 0) {
    g::wr32(kTimer, u32(t - 1));
    g::charge(2);
    if (t - 1 == 0) {
      if (!stop_channel(0x8000E2F4u)) return;
    } else {
      gx::skips(3);  // the stop's call
    }
  } else {
    gx::skips(2 + 3);  // the count-down
  }
  if (!screens::call2(kStatusText, 0x8000E304u, buffer, kBufferLength)) return;
  g::wr8(buffer + 96, 0);
  if (!print(0x8000E31Cu, 7, 18, buffer + 64, ATTR_NORMAL)) return;
  g::wr8(buffer + 64, 0);
  if (!print(0x8000E334u, 7, 17, buffer + 32, ATTR_NORMAL)) return;
  g::wr8(buffer + 32, 0);
  if (!print(0x8000E34Cu, 7, 16, buffer, ATTR_NORMAL)) return;
  g::charge(2);
  fr.pop();
  g::ret();
}

// The sound test's menu page. The split between the steps is an estimate:
// the back arm 21 words (the count's clear 2, its jump 2), the open arm 16
// (the page number's load 2); each call its argument moves and its jal
// pair. The call sites are placed by these words.
GUEST_ROUTINE(8000E368, 8000E65C) {
  gx::frame fr(56, 48, gx::charged);
  if (!print(0x8000E380u, 15, 2, 0x802C25B0u, ATTR_NORMAL)) return;
  if (!print(0x8000E398u, 11, 4, 0x802C2668u, ATTR_DEFAULT)) return;
  if (!print(0x8000E3B0u, 5, 7, 0x802C28B0u, ATTR_NORMAL)) return;
  if (!print(0x8000E3C8u, 23, 7, 0x802C28B8u, ATTR_NORMAL)) return;
  if (!print(0x8000E3E0u, 23, 9, 0x802C28B8u, ATTR_NORMAL)) return;
  if (!print(0x8000E3F8u, 5, 12, 0x802C28C0u, ATTR_NORMAL)) return;
  if (!print(0x8000E410u, 5, 15, 0x802C28C8u, ATTR_NORMAL)) return;
  if (!draw_lines(0x8000E458u, kLines, kLineCount, g::rds16(kCursor))) return;
  if (!setting_digits(0x8000E498u, 0x0B, 7)) return;
  if (!setting_digits(0x8000E4C8u, 0x0A, 9)) return;
  const u32 code = g::rd32(kSoundTestCode);
  g::charge(4);
  if (!screens::call5(screens::kPrintDigits, 0x8000E4F4u, 22, 12, code, 3, code == 0 ? ATTR_DEFAULT : ATTR_SELECTED))
    return;
  if (!screens::call0(kSoundCheck, 0x8000E4FCu)) return;
  if (!footer(0x8000E51Cu, 26)) return;
  if (!print(0x8000E534u, 3, 28, 0x8011AB40u, ATTR_NORMAL)) return;
  cursor_step(kLineCount);
  if (confirmed()) {
    const s32 k = g::rds16(kCursor);
    g::charge(2);
    if (k == 0) {
      g::wr32(kTimer, 0);
      g::charge(2);
      if (!clear_page(0x8000E5B8u)) return;
      if (!stop_channel(0x8000E5C4u)) return;
      pop();
      g::charge(2);
      gx::skips(16);  // the open arm
    } else {
      gx::skips(21);  // the back arm
      g::charge(2);
      push(u32(s32(g::rds16(line(kLines, u32(k)) + LINE_PAGE))));
    }
  } else {
    gx::skips(2 + 21 + 16);  // the confirm's steps
  }
  g::charge(4);
  fr.pop();
  g::ret();
}
