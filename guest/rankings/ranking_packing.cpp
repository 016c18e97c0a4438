// The packed form of a ranking table that linked cabinets exchange: 190
// bytes, each entry's two names as three 5-bit codes in a halfword with the
// name's flag bit, a 24-bit score, and the times as 20-bit values in pairs.
#include "guest/rankings/rankings.h"

using namespace rankings;

namespace {

// The split between the steps of the packer and the unpacker is an estimate,
// from the call sites (the ranges are all the layout gives): 11 before the
// walks and the return's 6; the packer's entry pass of 52 (each name's three
// calls of 4, the byte's read, its move and the pair, and 6 that join the
// codes with the flag and store them; the score's 16) and its time pass of
// 29; the unpacker's entry pass of 94 (6 before the first name, a name's
// three calls of 4, the shifted code, the pair and the character's store,
// and 2 after them; 10 between the names; the flags' mend of 11; the score
// and the pass's tail of 39) and its time pass of 36.
constexpr int kPackPass = 52, kPackTimePass = 29, kUnpackPass = 94, kUnpackTimePass = 36;

// Packs the three name bytes at `name` and the flag bit into two bytes at `out`.
bool pack_name(u32 name, bool flag, u32 out, u32 site) {
  u32 w = 0;
  for (u32 i = 0; i < 3; ++i) {
    g::charge(1);
    if (!gx::call_args(kCodeOf, site + 16u * i, 1, g::rd8(name + i))) return false;
    w = w * 32u + g::r(g::V0);
  }
  w = (w * 2u) & 0xFFFFu;
  if (flag) w |= 1u;
  g::wr8(out, u8(w >> 8));
  g::wr8(out + 1, u8(w));
  g::charge(6);
  return true;
}

// Unpacks a name halfword into the three bytes at `name`, byte 2 first.
bool unpack_name(u32 w, u32 name, u32 site) {
  for (u32 i = 0; i < 3; ++i) {
    if (!gx::call_args(kCharOf, site + 16u * i, 1, w >> (1u + 5u * i))) return false;
    g::wr8(name + 2u - i, u8(g::r(g::V0)));
    g::charge(1);
  }
  g::charge(2);
  return true;
}

}  // namespace

// Packs the table at a0 into the 190 bytes at a1.
GUEST_ROUTINE(80024234, 800243B8) {
  gx::frame fr(40, 32);
  const u32 table = g::r(g::A0), out = g::r(g::A1);
  g::charge(11);
  for (u32 k = 0; k < kRows; ++k) {
    const u32 e = table + k * ROW_SIZE, o = out + 7u * k;
    if (!pack_name(e + ROW_NAME1, (g::rd8(e + ROW_FLAGS) & 0x20u) != 0, o, 0x80024268u)) return;
    if (!pack_name(e + ROW_NAME2, (g::rd8(e + ROW_FLAGS) & 0x10u) != 0, o + 2, 0x800242B0u)) return;
    const u32 score = g::rd32(e + ROW_SCORE);
    g::wr8(o + 4, u8(score >> 16));
    g::wr8(o + 5, u8(score >> 8));
    g::wr8(o + 6, u8(score));
    gx::pass_end(k + 1 < kRows, 16, kPackPass);
  }
  for (u32 j = 0; j < 10; ++j) {
    const u32 a = g::rd32(table + 2u * j * ROW_SIZE + ROW_TIME);
    const u32 b = g::rd32(table + (2u * j + 1u) * ROW_SIZE + ROW_TIME);
    const u32 o = out + kPackedTimes + 5u * j;
    g::wr8(o, u8(((a >> 12) & 0xF0u) | ((b >> 16) & 0x0Fu)));
    g::wr8(o + 1, u8(a >> 8));
    g::wr8(o + 2, u8(a));
    g::wr8(o + 3, u8(b >> 8));
    g::wr8(o + 4, u8(b));
    gx::counted_pass(j, 10, kPackTimePass);
  }
  g::charge(4);
  fr.pop();
  g::ret();
}

// Unpacks the 190 bytes at a0 into the table at a1 (bytes 17-19 untouched).
GUEST_ROUTINE(800243BC, 80024604) {
  gx::frame fr(40, 32);
  const u32 in = g::r(g::A0), table = g::r(g::A1);
  g::charge(11);
  for (u32 k = 0; k < kRows; ++k) {
    const u32 e = table + k * ROW_SIZE, p = in + 7u * k;
    u32 w = u32(g::rd8(p)) << 8 | g::rd8(p + 1);
    g::wr8(e + ROW_FLAGS, (w & 1u) ? 0x20 : 0);
    g::wr8(e + 3, 0);
    g::charge(6);
    if (!unpack_name(w, e + ROW_NAME1, 0x80024408u)) return;
    w = u32(g::rd8(p + 2)) << 8 | g::rd8(p + 3);
    u8 f = g::rd8(e + ROW_FLAGS);
    if (w & 1u) f |= 0x10;
    g::wr8(e + ROW_FLAGS, f);
    g::wr8(e + 7, 0);
    g::charge(10);
    if (!unpack_name(w, e + ROW_NAME2, 0x80024468u)) return;
    // The flags' mend: the read and the test for 0x30 with its slot (4),
    // 0x32's load and the jump to the store with its slot (3), the test for
    // zero with its slot (2), the OR (1), the store (1).
    f = g::rd8(e + ROW_FLAGS);
    g::charge(4);
    if (f == 0x30) {
      f = 0x32;
      g::charge(3);
      gx::skips(2 + 1);  // the test for zero and the OR
    } else {
      g::charge(2);
      gx::skips(3);  // 0x32's load and its jump
      if (f != 0) {
        f |= 1;
        g::charge(1);
      } else {
        gx::skips(1);  // the OR
      }
    }
    g::wr8(e + ROW_FLAGS, f);
    g::charge(1);
    g::wr32(e + ROW_SCORE, u32(g::rd8(p + 4)) << 16 | u32(g::rd8(p + 5)) << 8 | g::rd8(p + 6));
    gx::pass_end(k + 1 < kRows, 39, kUnpackPass);
  }
  for (u32 j = 0; j < 10; ++j) {
    const u32 p = in + kPackedTimes + 5u * j;
    const u32 h = g::rd8(p);
    g::wr32(table + 2u * j * ROW_SIZE + ROW_TIME, (h >> 4) * 65536u + (u32(g::rd8(p + 1)) << 8 | g::rd8(p + 2)));
    g::wr32(table + (2u * j + 1u) * ROW_SIZE + ROW_TIME,
            (h & 15u) * 65536u + (u32(g::rd8(p + 3)) << 8 | g::rd8(p + 4)));
    gx::counted_pass(j, 10, kUnpackTimePass);
  }
  g::charge(4);
  fr.pop();
  g::ret();
}
