// The exception machinery's start state: set-up of the monitor_state, the
// program_context and the monitor's jump buffer; the table of 32 exception
// handler words and its installer; and the default handler, which posts an
// event for the debug monitor and asks for the monitor.
#include "guest/boot/boot_support.h"

using namespace boot;

// 65 words, four calls: the split between the steps is an estimate (only
// the range is given): the frame and the monitor_state's words (16), each
// fill's arguments (3, the call's pair besides), the capture's argument (1),
// the Status words, the jump buffer's slots and the table's counter and
// bounds (20), the table's pass (3), the frame's release (6, the return's
// pair besides).
GUEST_ROUTINE(BFC0162C, BFC0172C) {
  g::pc(0xBFC0162Cu);
  const u32 ra = g::r(g::RA);
  g::frame fr(32);
  const u32 s0 = g::r(g::A0);
  g::wr16(s0 + MS_LEVEL, 2);
  g::wr8(s0 + MS_FLAGS, 0);
  g::wr32(s0 + MS_STACK_TOP, MONITOR_SP);
  g::wr32(s0 + MS_AREA, AREA);
  g::wr32(s0 + MS_FRAME, 0);
  g::wr32(s0 + MS_CONTEXT, CONTEXT);
  g::wr32(s0 + MS_JUMP_BUFFER, JUMP_BUFFER);
  g::charge(16);

  struct clear {
    u32 addr, size, site;
  };
  static const clear clears[] = {
      {JUMP_BUFFER, JB_SIZE, 0xBFC01678u}, {STEP_BREAKPOINTS, 20, 0xBFC0168Cu}, {CONTEXT, PC_SIZE, 0xBFC016A0u}};
  for (const clear& c : clears) {
    g::r(g::A0, c.addr);
    g::r(g::A1, 0);
    g::r(g::A2, c.size);
    g::charge(3);
    if (!g::call(MEM_FILL, c.site)) return;
  }
  g::r(g::A0, s0);
  g::charge(1);
  if (!g::call(CONTEXT_CAPTURE, 0xBFC016ACu)) return;

  g::pc(0xBFC016B4u);
  const u32 v1 = (g::mfc0(C0_STATUS) & 0xFFFFFFFDu) | 1u;
  g::r(g::V1, v1);
  g::wr32(JUMP_BUFFER + JB_STATUS, v1);
  g::wr32(CONTEXT + PC_STATUS, v1);
  g::wr32(JUMP_BUFFER + JB_SP, MONITOR_SP);
  g::wr32(JUMP_BUFFER + JB_RA, EVENT_LOOP);
  g::charge(20);
  for (s32 k = 31; k >= 0; --k) {
    g::wr32(HANDLERS + 4 * u32(k), DEFAULT_HANDLER);
    gx::pass_end(k > 0, 3, 3);
  }
  fr.pop();
  g::charge(6);
  ret_from(ra);
}

// Installs handler word a1 for table word a0; v0 = the word it replaced, or
// 0 (nothing written) for a0 of 32 or more.
// 15 words: the split between the steps is an estimate (only the range is
// given): the bound's test (3), the word's address, load and store (7) with
// their return's pair, or the 0 (1) with its return's pair.
GUEST_ROUTINE(BFC01730, BFC01768) {
  g::pc(0xBFC01730u);
  const u32 k = g::r(g::A0);
  g::charge(3);
  if (k < 32) {
    const u32 addr = HANDLERS + 4 * k;
    g::r(g::V0, g::rd32(addr));
    g::wr32(addr, g::r(g::A1));
    g::charge(7);
    gx::skips(1 + 2);  // the 0 and its return's pair
  } else {
    g::r(g::V0, 0);
    g::charge(1);
    gx::skips(7 + 2);  // the word's steps and their return's pair
  }
  g::ret();
}

namespace {

enum : u32 {
  BLOCK_80 = 0xBFC015ECu,
  BLOCK_100 = 0xBFC015F4u,
  BLOCK_200 = 0xBFC015FCu,
  BLOCK_400 = 0xBFC01604u,
  BLOCK_2 = 0xBFC0160Cu
};

// The event bit of a two-instruction block, 0 for an address that is none.
u32 block_bit(u32 addr) {
  switch (addr) {
    case BLOCK_80:
      return 0x80;
    case BLOCK_100:
      return 0x100;
    case BLOCK_200:
      return 0x200;
    case BLOCK_400:
      return 0x400;
    case BLOCK_2:
      return 0x2;
    default:
      return 0;
  }
}

}  // namespace

// Default handler: the code byte of the monitor step that was interrupted
// picks an event bit through the ROM table at 0xBFC06F80; always returns 1.
// 27 words: the 11 before the five blocks of two (0xBFC015EC-0xBFC01610)
// and the post and return after them (0xBFC01614-0xBFC01628, 4 and the
// return's pair). The split of the 11 is an estimate: the code byte's load
// and its test (5), whose other side is the 0x2 block, then the table's
// load and jump (6).
GUEST_ROUTINE(BFC015C0, BFC01628, BLOCK_80, BLOCK_100, BLOCK_200, BLOCK_400, BLOCK_2) {
  u32 bit = block_bit(pc);
  if (bit == 0) {
    g::pc(0xBFC015C0u);
    const u32 code = g::rd8(state(MS_CODE));
    g::r(g::V1, code);
    g::charge(5);
    if (code < 6) {
      const u32 target = g::rd32(DEFAULT_EVENTS + 4 * code);
      g::charge(4);
      bit = block_bit(target);
      if (bit == 0) {
        g::r(g::AT, target);
        g::jr(target);  // an address that is no block: the core's jump
        return;
      }
      g::charge(2);  // the jump to the block
    } else {
      bit = 0x2;
      gx::skips(6);  // the table's load and jump
    }
    gx::skips(4 * 2);  // the other four blocks
  }
  g::r(g::V1, bit);
  g::charge(2);  // the block
  g::pc(0xBFC01614u);
  g::wr32(state(MS_POSTED), g::rd32(state(MS_POSTED)) | bit);
  g::charge(4);
  g::r(g::V0, 1);  // in the delay slot of the return
  g::ret();
}
