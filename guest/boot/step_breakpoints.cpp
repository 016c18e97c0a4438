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
// back and invalidates their data-cache line: the two arguments of each
// call (2, its pair besides).
[[nodiscard]] bool sync_word(u32 addr, u32 site) {
  g::r(g::A0, addr);
  g::r(g::A1, 4);
  g::charge(2);
  if (!g::call(ICACHE_RANGE, site)) return false;
  g::r(g::A0, addr);
  g::r(g::A1, 4);
  g::charge(2);
  return g::call(DCACHE_RANGE, site + 0x10);
}
constexpr int kSyncWord = 2 + 2 + 2 + 2;

}  // namespace

// Decode, a0 = program_context, a1 = instruction address, a2 = result word:
// v0 = the flags of the first matching table entry (and its target stored at
// a2), or 0 when none matches.
// 48 words: the split between the steps is an estimate (only the range is
// given): the first entry's test (3), the instruction's fields (10), the
// pass of 31: the mask's load and test (4), the match test (2) and the
// match (25): the flags and the target's 0 (2), the register test (2) and
// arm (the register's test 2, its load 1, the branch to the store 2), the
// region test (2) and arm (5), the delay test (2) and arm (4), the store (1)
// and the branch to the end (2); v0 (2) and the return's pair.
GUEST_ROUTINE(BFC024D0, BFC0258C) {
  constexpr int kRegister = 5, kRegion = 5, kDelay = 4, kMatch = 2 + 2 + kRegister + 2 + kRegion + 2 + kDelay + 3;
  constexpr int kPass = 4 + 2 + kMatch;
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
      if (mask == 0) {
        gx::skips(2 + kMatch);  // the match test and the match
        break;
      }
      g::charge(2);
      if ((w & mask) == g::rd32(e)) {
        flags = g::rd32(e + 8);
        u32 target = 0;
        g::charge(2 + 2);
        if (flags & CT_REGISTER) {
          g::charge(2);
          if (rs == 0) {
            gx::skips(1);  // the register's load
          } else {
            target = g::rd32(ctx + pc_slot(int(rs)) + 4);
            g::charge(1);
          }
          g::charge(2);
          gx::skips(2 + kRegion + 2 + kDelay);  // the other tests and arms
        } else {
          gx::skips(kRegister);
          g::charge(2);
          if (flags & CT_REGION) {
            target = (at & 0xF0000000u) | jump;
            g::charge(kRegion);
            gx::skips(2 + kDelay);
          } else {
            gx::skips(kRegion);
            g::charge(2);
            if (flags & (CT_DELAY | CT_FALLS)) {
              target = at + branch;
              g::charge(kDelay);
            } else {
              gx::skips(kDelay);
            }
          }
        }
        g::wr32(result, target);
        g::charge(3);
        break;
      }
      gx::skips(kMatch);
      gx::loop_pass(0, kPass);
    }
  } else {
    gx::skips(10 + kPass);  // the fields and the search
  }
  g::r(g::V0, flags);
  g::charge(2);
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
  if (!sync_word(addr, 0xBFC025D0u)) return;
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
// 78 words: the split between the steps is an estimate (only the range is
// given): the frame, the resume address and the decode (12, the call's pair
// besides), the after-slot test (2) and arm (a plant and the branch to the
// end, 7), the delay test (2); the delay arm (32): the second decode (4, its
// pair besides), its test (2), the target's load and test (3), the boot ROM
// test (3) and arm (1), the plant (5), the fall-through tests (3 and 2) and
// plant (5), the branch to the end (2); the plain arm's plant (5); the -1
// (1); the options bit (4); the frame's release (9, the return's pair
// besides). A plant is its three arguments and its call's pair.
GUEST_ROUTINE(BFC02600, BFC02734) {
  constexpr int kPlant = 5, kAfterSlot = kPlant + 2, kPlain = kPlant, kRefuse = 1;
  constexpr int kDelay = 4 + 2 + 2 + 3 + 3 + 1 + kPlant + 3 + 2 + kPlant + 2;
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
  // The -1: the rest of the delay arm from `done` words into it and the
  // options bit left out.
  auto refuse = [&](int done) {
    gx::skips(kDelay - done + 4);
    g::charge(kRefuse);
    leave(0xFFFFFFFFu);
  };
  const bool erl = (g::rd32(ctx + PC_STATUS) & ST_ERL) != 0;
  const u32 pc_at = g::rd32(ctx + (erl ? PC_ERROREPC : PC_EPC));
  g::r(g::A0, ctx);
  g::r(g::A1, pc_at);
  g::r(g::A2, target_word);
  g::charge(12);
  if (!g::call(STEP_DECODE, 0xBFC02630u)) return;
  const u32 f = g::r(g::V0);
  g::charge(2);
  if (f & CT_AFTER_SLOT) {
    gx::skips(2 + kDelay + kPlain + kRefuse);  // the other arms and the -1
    if (!plant(bp, 0, pc_at + 8, 0xBFC0264Cu)) return;
    g::charge(2);
  } else {
    gx::skips(kAfterSlot);
    g::charge(2);
    if (f & CT_DELAY) {
      gx::skips(kPlain);
      g::r(g::A0, ctx);
      g::r(g::A1, pc_at + 4);
      g::r(g::A2, second_word);
      g::charge(4);
      if (!g::call(STEP_DECODE, 0xBFC02658u)) return;
      g::charge(2);
      if (g::r(g::V0) & CT_DELAY) return refuse(4 + 2 + 2);  // a transfer in the delay slot
      u32 target = g::rd32(target_word);
      g::charge(3);
      if (target == pc_at) return refuse(4 + 2 + 2 + 3);  // a branch to itself
      gx::skips(kRefuse);
      g::charge(3);
      if ((target >> 28) == 0xBu) {
        target = pc_at + 8;  // into the boot ROM: stepped over
        g::charge(1);
      } else {
        gx::skips(1);
      }
      if (!plant(bp, 0, target, 0xBFC02690u)) return;
      g::charge(3);
      if ((f & (CT_DELAY | CT_FALLS)) != (CT_DELAY | CT_FALLS)) {
        gx::skips(2 + kPlant);  // the second test and plant
      } else {
        g::charge(2);
        if (target != pc_at + 8) {
          if (!plant(bp, 1, pc_at + 8, 0xBFC026B8u)) return;
        } else {
          gx::skips(kPlant);
        }
      }
      g::charge(2);
    } else {
      gx::skips(kDelay + kRefuse);
      if (!plant(bp, 0, pc_at + 4, 0xBFC026C0u)) return;
    }
  }
  g::pc(0xBFC026C8u);
  g::wr8(state(MS_OPTIONS), u8(g::rd8(state(MS_OPTIONS)) | 1u));
  g::charge(4);
  leave(0);
}

// Remove, a0 = step_breakpoints: slot 1, then slot 0; a planted word still
// there goes back to what it replaced; the mask bits and options bit 0 clear.
// 51 words to the return's delay slot at 0xBFC02800, and three after it
// that no path runs before 0xBFC02810. The split between the steps is an
// estimate (only the range is given): the frame (10), the pass of 24 (the
// mask's test 4, the bit's clearing and the address 6, the word's put-back
// 3 with the two syncs 8, the counter and the branch back 3), the options
// bit and the frame's release (15, the return's pair besides); the
// addresses follow from these.
GUEST_ROUTINE(BFC02738, BFC02800) {
  constexpr int kPass = 4 + 6 + 3 + kSyncWord + 3;
  g::pc(0xBFC02738u);
  gx::skips(3);  // the three words past the return
  const u32 ra = g::r(g::RA);
  g::frame fr(48);
  const u32 bp = g::r(g::A0);
  g::charge(10);
  for (s32 n = 1; n >= 0; --n) {
    g::pc(0xBFC02760u);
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
        if (!sync_word(addr, 0xBFC0279Cu)) return;
      } else {
        gx::skips(3 + kSyncWord);  // the word's put-back
      }
    } else {
      gx::skips(6 + 3 + kSyncWord);  // the slot's clearing and put-back
    }
    gx::pass_end(n > 0, 3, kPass);
  }
  g::pc(0xBFC027C0u);
  g::wr8(state(MS_OPTIONS), u8(g::rd8(state(MS_OPTIONS)) & 0xFEu));
  fr.pop();
  g::charge(15);
  ret_from(ra);
}
