// The settings block: its load from backup block 2 (the defaults table when
// both copies are bad), the field-by-field check that replaces values out of
// range, and the send of the four sound levels to the sound CPU.
#include "guest/test_pages/test_pages.h"
#include "guest/program_addresses.h"

using namespace test_pages;

namespace {

using prog::kBlockRead;  // (block, destination, bytes, defaults)
using prog::kSendLevels;
constexpr u32 kSettingsSize = 22;

// A byte at `limit` or above becomes `fallback`; stored only when changed.
// Each step is its load, compare and branch with its delay slot, and on the
// replacing side the new value and its store, which a byte kept leaves out.
// The split is an estimate: with the defaults table's address set up once (1
// word), every byte replaced runs the 74 words up to the next routine.
void limit(u32 byte, u32 bound, u32 fallback) {
  const u32 v = g::rd8(setting(byte));
  g::charge(4);
  if (v >= bound) {
    g::wr8(setting(byte), u8(fallback));
    g::charge(2);
  } else {
    gx::skips(2);  // the replacement
  }
}
void limit_default(u32 byte, u32 bound) {
  const u32 v = g::rd8(setting(byte));
  g::charge(4);
  if (v >= bound) {
    g::wr8(setting(byte), g::rd8(default_of(byte)));
    g::charge(2);
  } else {
    gx::skips(2);  // the replacement
  }
}
void bit0(u32 byte) {
  g::wr8(setting(byte), u8(g::rd8(setting(byte)) & 1u));
  g::charge(3);
}

}  // namespace

// Check the settings block in place.
GUEST_ROUTINE(8000FEB4, 8000FFD8) {
  g::pc(0x8000FEB4u);
  g::charge(1);  // the defaults table's address
  limit_default(0x00, 10);
  limit_default(0x01, 10);
  bit0(0x02);
  bit0(0x03);
  limit_default(0x04, 10);
  limit_default(0x05, 5);
  bit0(0x06);
  limit(0x07, 2, 1);
  for (u32 b = 0x08; b <= 0x0B; ++b) limit_default(b, 65);
  limit(0x10, 7, 1);
  g::charge(2);
  g::ret();
}

// Load the settings block from backup block 2, then check it.
GUEST_ROUTINE(80010308, 80010338) {
  gx::frame fr(24, 16, gx::charged);
  if (!screens::call4(kBlockRead, 0x80010320u, kSettingsBlock, kSettings, kSettingsSize, kDefaults)) return;
  if (!g::call(0x8000FEB4u, 0x80010328u)) return;
  fr.pop();
  g::ret();
}

// Send the four sound levels to the sound CPU.
GUEST_ROUTINE(8001033C, 8001035C) {
  gx::frame fr(24, 16, gx::charged);
  g::charge(1);  // the address's upper half
  if (!screens::call1(kSendLevels, 0x8001034Cu, setting(0x08))) return;
  fr.pop();
  g::ret();
}
