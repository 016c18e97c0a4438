// Single steps of a stopped program: the monitor works out where execution
// can go next from the instruction at the resume address (through the ROM's
// table of control-transfer encodings), plants a BREAK at each such place
// before the program resumes, and puts the replaced words back afterwards.
// The translated program does not execute these words; they are planted and
// removed exactly as the board does it.
#include "guest/boot/boot_support.h"

using namespace boot;

namespace {

enum : u32 {
  BREAK_WORD = 0x0000014Du,  // BREAK 5
  BREAK_MARK = 0x0000000Du,
  // Control-transfer flags of the table.
  CT_DELAY = 0x01,
  CT_FALLS = 0x02,
  CT_AFTER_SLOT = 0x08,
  CT_REGISTER = 0x10,
  CT_REGION = 0x20,
};

// step_breakpoints: the in-use mask, then slot n = {saved word, address}.
constexpr u32 slot_word(u32 n) { return 4 + 8 * n; }
constexpr u32 slot_addr(u32 n) { return 8 + 8 * n; }

// Invalidates the instruction-cache line of the 4 bytes at `addr` and writes
// back and invalidates their data-cache line.
[[nodiscard]] bool sync_word(u32 addr, u32 site) {
  g::r(g::A0, addr);
  g::r(g::A1, 4);
  if (!g::call(ICACHE_RANGE, site)) return false;
  g::r(g::A0, addr);
  g::r(g::A1, 4);
  return g::call(DCACHE_RANGE, site + 0x10);
}

}  // namespace

// Decode, a0 = program_context, a1 = instruction address, a2 = result word:
// v0 = the flags of the first matching table entry (and its target stored at
// a2), or 0 when none matches.
GUEST_ROUTINE(BFC024D0, BFC0258C) {
  g::pc(0xBFC024D0u);
  const u32 ctx = g::r(g::A0), at = g::r(g::A1), result = g::r(g::A2);
  g::charge(3);
  u32 flags = 0;
  if (g::rd32(STEP_TABLE + 4) != 0) {
    const u32 w = g::rd32(at);
    const u32 rs = (w >> 21) & 31u;
    const u32 jump = (w & 0x03FFFFFFu) << 2;
    const u32 branch = (u32(s32(s16(u16(w)))) << 2) + 4;
    g::charge(10);
    for (u32 e = STEP_TABLE;; e += 12) {
      const u32 mask = g::rd32(e + 4);
      g::charge(4);
      if (mask == 0) break;
      if ((w & mask) == g::rd32(e)) {
        flags = g::rd32(e + 8);
        u32 target = 0;
        if (flags & CT_REGISTER)
          target = rs == 0 ? 0 : g::rd32(ctx + pc_slot(int(rs)) + 4);
        else if (flags & CT_REGION)
          target = (at & 0xF0000000u) | jump;
        else if (flags & (CT_DELAY | CT_FALLS))
          target = at + branch;
        g::wr32(result, target);
        g::charge(8);
        break;
      }
      g::loop(2);
    }
  }
  g::r(g::V0, flags);
  g::ret();
}

// Plant, a0 = step_breakpoints, a1 = slot, a2 = address: keeps the word that
// was there and stores a BREAK over it.
GUEST_ROUTINE(BFC02590, BFC025FC) {
  g::pc(0xBFC02590u);
  const u32 ra = g::r(g::RA);
  g::frame fr(24);
  const u32 bp = g::r(g::A0), n = g::r(g::A1), addr = g::r(g::A2);
  g::wr32(bp, g::rd32(bp) | (1u << (n & 31u)));
  g::wr32(bp + slot_word(n), g::rd32(addr));
  g::wr32(bp + slot_addr(n), addr);
  g::wr32(addr, BREAK_WORD);
  g::charge(14);
  if (!sync_word(addr, 0xBFC025CCu)) return;
  fr.pop();
  g::charge(4);
  ret_from(ra);
}

namespace {

[[nodiscard]] bool plant(u32 bp, u32 slot, u32 addr, u32 site) {
  g::r(g::A0, bp);
  g::r(g::A1, slot);
  g::r(g::A2, addr);
  g::charge(3);
  return g::call(STEP_PLANT_ONE, site);
}

}  // namespace

// Plant for one step, a0 = step_breakpoints, a1 = program_context: v0 = 0
// when planted, -1 when the instruction cannot be stepped.
GUEST_ROUTINE(BFC02600, BFC02734) {
  g::pc(0xBFC02600u);
  const u32 ra = g::r(g::RA);
  g::frame fr(48);
  const u32 bp = g::r(g::A0), ctx = g::r(g::A1);
  const u32 target_word = g::r(g::SP) + 16, second_word = g::r(g::SP) + 20;
  auto leave = [&](u32 v0) {
    g::r(g::V0, v0);
    fr.pop();
    g::charge(9);
    ret_from(ra);
  };
  const bool erl = (g::rd32(ctx + PC_STATUS) & ST_ERL) != 0;
  const u32 pc_at = g::rd32(ctx + (erl ? PC_ERROREPC : PC_EPC));
  g::r(g::A0, ctx);
  g::r(g::A1, pc_at);
  g::r(g::A2, target_word);
  g::charge(12);
  if (!g::call(STEP_DECODE, 0xBFC02648u)) return;
  const u32 f = g::r(g::V0);
  g::charge(2);
  if (f & CT_AFTER_SLOT) {
    if (!plant(bp, 0, pc_at + 8, 0xBFC02664u)) return;
  } else if (f & CT_DELAY) {
    g::r(g::A0, ctx);
    g::r(g::A1, pc_at + 4);
    g::r(g::A2, second_word);
    g::charge(4);
    if (!g::call(STEP_DECODE, 0xBFC02684u)) return;
    g::charge(2);
    if (g::r(g::V0) & CT_DELAY) return leave(0xFFFFFFFFu);  // a transfer in the delay slot
    u32 target = g::rd32(target_word);
    g::charge(3);
    if (target == pc_at) return leave(0xFFFFFFFFu);  // a branch to itself
    if ((target >> 28) == 0xBu) target = pc_at + 8;  // into the boot ROM: stepped over
    if (!plant(bp, 0, target, 0xBFC026D0u)) return;
    if ((f & (CT_DELAY | CT_FALLS)) == (CT_DELAY | CT_FALLS) && target != pc_at + 8) {
      if (!plant(bp, 1, pc_at + 8, 0xBFC026F0u)) return;
    }
  } else {
    if (!plant(bp, 0, pc_at + 4, 0xBFC02704u)) return;
  }
  g::pc(0xBFC0270Cu);
  g::wr8(state(MS_OPTIONS), u8(g::rd8(state(MS_OPTIONS)) | 1u));
  g::charge(4);
  leave(0);
}

// Remove, a0 = step_breakpoints: slot 1, then slot 0; a planted word still
// there goes back to what it replaced; the mask bits and options bit 0 clear.
GUEST_ROUTINE(BFC02738, BFC02800) {
  g::pc(0xBFC02738u);
  const u32 ra = g::r(g::RA);
  g::frame fr(48);
  const u32 bp = g::r(g::A0);
  g::charge(8);
  for (s32 n = 1; n >= 0; --n) {
    g::pc(0xBFC02758u);
    const u32 bit = 1u << n;
    const u32 mask = g::rd32(bp);
    g::charge(4);
    if (mask & bit) {
      g::wr32(bp, mask & ~bit);
      const u32 addr = g::rd32(bp + slot_addr(u32(n)));
      g::charge(6);
      if ((g::rd32(addr) & BREAK_MARK) == BREAK_MARK) {
        g::wr32(addr, g::rd32(bp + slot_word(u32(n))));
        g::charge(3);
        if (!sync_word(addr, 0xBFC027A0u)) return;
      }
    }
    g::loop(3);
  }
  g::pc(0xBFC027D4u);
  g::wr8(state(MS_OPTIONS), u8(g::rd8(state(MS_OPTIONS)) & 0xFEu));
  fr.pop();
  g::charge(12);
  ret_from(ra);
}
