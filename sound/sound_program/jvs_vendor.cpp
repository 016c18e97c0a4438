// Bus states of the JVS master besides polling: the main board's
// identification text sent to every node on the main CPU's request, and the
// vendor data transfer (start, 256-byte blocks in four sub-blocks, finish,
// abort) to the nodes that take part in it. Also the vendor frames that no
// routine of the program calls: the node version summary, the output frame
// of vendor type 0x50 and the vendor status frames.
#include "sound/jvs.h"
#include "sound/sound_program/sound_program.h"

using namespace sprog;
namespace M = sp_ram;

void sp_family_jvs_vendor() {}

namespace {

constexpr u16 kBoardIdPasses = 16;
constexpr u16 kVendorPasses = 128;
constexpr u16 kIdlePasses = 256;
constexpr u32 kBoardTextMax = 100;

// Vendor transfer state numbers (shown at 0x0870E4).
enum : u8 { VT_N_START = 2, VT_N_ABORT = 4, VT_N_BLOCK = 5, VT_N_FINISH_BLOCK = 6, VT_N_IDLE = 7, VT_N_FINISH = 8 };

// How the nodes answered one vendor frame.
enum { ALL_ACCEPTED, SOME_NOT, REFUSED };

}  // namespace

// Main-board identification: 0x15 and the main CPU's text to every node.
SUB_ROUTINE(sp_at::BOARD_ID_STATE, 0x2055) {
  u32 at = M::TX + 3;
  set8(at++, 0x15);
  for (u32 i = 0; i < kBoardTextMax; ++i) {
    op(2);
    const u8 c = rd8(M::BOARD_TEXT + i);
    br();
    if (c == 0) break;
    op(1);
    wr8(at++, c);
    co_await tick(0x1FE0);
  }
  op(1);
  wr8(at++, 0);
  op(2);
  wr8(M::TX + 2, u8(at - (M::TX + 2)));

  bool all = true;
  for (u32 k = 1; k < 32; ++k) {
    op(2);
    br();
    if (rd8(block(k) + nb::PRESENT) != 0) {
      op(3);
      er(SP_BLOCK, block(k));
      SP_CALL(sp_at::BOARD_ID_SEND, 0x2020);
      op(1);
      br();
      if (rl(0) == 0) all = false;
    }
    op(2);
    br();
    co_await tick(0x2030);
  }
  inc16(M::STATE_PASSES);
  op(2);
  br();
  if (all || rd16(M::STATE_PASSES) >= kBoardIdPasses) {
    set16(M::BOARD_ID_REQUEST, 0);
    set32(M::BUS_STATE, sp_at::POLLING);
  }
  co_return rts();
}

// The frame in the buffer to the node of ER1, sent once more when the reply
// is missing or bad. R0L = 1 when it answered with status 1.
SUB_ROUTINE(sp_at::BOARD_ID_SEND, 0x2127) {
  const u32 b = er(SP_BLOCK);
  op(2);
  wr8(M::TX + 1, rd8(b + nb::ADDR));
  SP_SEND_AND_WAIT(0x2060);
  bool good = reply_good();
  if (!good) {
    inc16(M::RESENT);
    SP_SEND_AND_WAIT(0x2090);
    good = reply_good();
    if (good) {
      inc16(M::RESENT_OK);
    } else {
      inc8(M::FAILED);
    }
  }
  op(1);
  rl(0, good ? 1 : 0);
  co_return rts();
}

// The vendor transfer's request dispatch on the selector word.
SUB_ROUTINE(sp_at::VT_DISPATCH, 0x2D85) {
  op(2);
  const u16 sel = rd16(M::VENDOR_SELECT);
  u32 next;
  charge(3 * 6);
  if (sel == 0xFFFD) {
    set16(M::VENDOR_RESULT, 0);
    SP_CALL(sp_at::VT_BYTES, 0x2D40);
    inc8(M::VT_SEQUENCE);
    next = sp_at::VT_START;
  } else if (sel == 0xFFFE) {
    next = sp_at::VT_ABORT;
  } else if (sel == 0xFFFF) {
    next = sp_at::VT_FINISH;
  } else {
    set8(M::VT_INDEX, 0);
    inc8(M::VT_SEQUENCE);
    next = sp_at::VT_BLOCK;
  }
  set16(M::STATE_PASSES, 0);
  op(3);
  wr32(M::BUS_STATE, next);
  co_return rts();
}

namespace {

// Lays the frame of a vendor state into the buffer (without the address).
void vendor_frame(u32 state) {
  u32 at = M::TX + 3;
  auto put = [&at](u8 v) {
    op(2);
    wr8(at++, v);
  };
  op(2);
  const u8 nn = rd8(M::VT_SEQUENCE);
  switch (state) {
    case sp_at::VT_START:
      put(0x71);
      put(0x02);
      put(nn);
      for (u32 i = 0; i < 8; ++i) put(rd8(M::VT_BYTES + i));
      break;
    case sp_at::VT_BLOCK: {
      op(2);
      const u8 index = rd8(M::VT_INDEX);
      op(2);
      const u16 blk = rd16(M::VENDOR_SELECT);
      put(0x71);
      put(0x05);
      u8 sum = 0, x = 0;
      auto data = [&](u8 v) {
        put(v);
        sum = u8(sum + v);
        x = u8(x ^ v);
      };
      data(nn);
      data(index);
      data(u8(blk >> 8));
      data(u8(blk));
      for (u32 i = 0; i < 64; ++i) data(rd8(M::VENDOR_BLOCKS + 64 * u32(index) + i));
      put(sum);
      put(x);
      break;
    }
    case sp_at::VT_FINISH_BLOCK:
      put(0x71);
      put(0x06);
      put(nn);
      break;
    case sp_at::VT_ABORT:
      put(0x71);
      put(0x04);
      break;
    default:
      put(0x71);
      put(0x08);
      break;
  }
  op(2);
  wr8(M::TX + 2, u8(at - (M::TX + 2)));
}

// The states of the vendor transfer, one routine each (entered by the bus
// state word): one frame to every node that takes part, then by how they
// answered the next state; every step ends with two tick waits.
h8r::task vendor_state(u32 entry) {
  u8 number;
  switch (entry) {
    case sp_at::VT_START:
      number = VT_N_START;
      break;
    case sp_at::VT_BLOCK:
      number = VT_N_BLOCK;
      break;
    case sp_at::VT_FINISH_BLOCK:
      number = VT_N_FINISH_BLOCK;
      break;
    case sp_at::VT_ABORT:
      number = VT_N_ABORT;
      break;
    case sp_at::VT_FINISH:
      number = VT_N_FINISH;
      break;
    default:
      number = VT_N_IDLE;
      break;
  }
  set8(M::VT_STATE, number);
  const u32 site = entry + 0x10;

  if (number == VT_N_IDLE) {
    op(3);
    br();
    if (rd16(M::VENDOR_REQUEST) == SP_REQUEST) {
      SP_CALL(sp_at::VT_DISPATCH, site);
    } else {
      inc16(M::STATE_PASSES);
      op(2);
      br();
      if (rd16(M::STATE_PASSES) >= kIdlePasses) set32(M::BUS_STATE, sp_at::POLLING);
    }
  } else {
    vendor_frame(entry);
    int answer = ALL_ACCEPTED;
    for (u32 k = 1; k < 32; ++k) {
      const u32 b = block(k);
      op(4);
      br();
      br();
      if (rd8(b + nb::PRESENT) != 0 && rd8(b + nb::VENDOR_XFER) == 1) {
        op(2);
        wr8(M::TX + 1, rd8(b + nb::ADDR));
        SP_SEND_AND_WAIT(site + 4);
        bool good = reply_good();
        if (good) {
          op(2);
          br();
          good = rd8(M::RX + 4) == JVS_REPORT_OK;
        }
        op(2);
        const u8 after = rd8(M::RX + 5);
        if (!good) {
          answer = answer == REFUSED ? REFUSED : SOME_NOT;
        } else if (number == VT_N_START) {
          br();
          if (after == 0) answer = answer == REFUSED ? REFUSED : SOME_NOT;
          br();
          if (after == 2) set16(M::VENDOR_RESULT, 0x8688);
        } else if (number == VT_N_BLOCK || number == VT_N_FINISH_BLOCK) {
          br();
          br();
          if ((after & 0xC0) == 0xC0) {
            answer = REFUSED;
          } else if ((after & 0x0F) != 1 && answer != REFUSED) {
            answer = SOME_NOT;
          }
        }
      }
      op(2);
      br();
      co_await tick(site + 0x40);
    }

    inc16(M::STATE_PASSES);
    op(2);
    const u16 passes = rd16(M::STATE_PASSES);
    u32 next = entry;
    if (answer == REFUSED) {
      set16(M::VENDOR_REQUEST, 0);
      set16(M::VENDOR_REFUSED, SP_REQUEST);
      next = sp_at::VT_ABORT;
    } else if (answer == ALL_ACCEPTED || ((number == VT_N_START || number == VT_N_ABORT) && passes >= kVendorPasses)) {
      switch (number) {
        case VT_N_BLOCK: {
          inc8(M::VT_SEQUENCE);
          op(2);
          const u8 index = u8(rd8(M::VT_INDEX) + 1);
          op(2);
          wr8(M::VT_INDEX, index);
          br();
          if (index >= 4) next = sp_at::VT_FINISH_BLOCK;
          break;
        }
        case VT_N_FINISH_BLOCK:
          set16(M::VENDOR_REQUEST, 0);
          next = sp_at::VT_IDLE;
          break;
        default:
          set16(M::VENDOR_REQUEST, 0);
          next = sp_at::POLLING;
          break;
      }
    }
    if (next != entry) {
      set16(M::STATE_PASSES, 0);
      op(3);
      wr32(M::BUS_STATE, next);
    }
  }
  for (int n = 0; n < 2; ++n) {
    SP_CALL(sp_at::TICK_WAIT, site + 0x60 + 4 * u32(n));
  }
  co_return rts();
}

const h8r::registrar vt_start{H8_SUB, sp_at::VT_START, 0x21FF, vendor_state, {}};
const h8r::registrar vt_block{H8_SUB, sp_at::VT_BLOCK, 0x2F73, vendor_state, {}};
const h8r::registrar vt_finish_block{H8_SUB, sp_at::VT_FINISH_BLOCK, 0x306F, vendor_state, {}};
const h8r::registrar vt_idle{H8_SUB, sp_at::VT_IDLE, 0x30C5, vendor_state, {}};
const h8r::registrar vt_finish{H8_SUB, sp_at::VT_FINISH, 0x3199, vendor_state, {}};
const h8r::registrar vt_abort{H8_SUB, sp_at::VT_ABORT, 0x3281, vendor_state, {}};

}  // namespace

// The 8 bytes of the start frame from the main board's text: the two
// characters after its first ';', the first of the next field (a space when
// it is empty), the fourth and fifth after the next ';' (the fifth a space
// when it is ';'), three spaces. Eight spaces without the needed ';'.
SUB_ROUTINE(sp_at::VT_BYTES, 0x3669) {
  u8 out[8] = {' ', ' ', ' ', ' ', ' ', ' ', ' ', ' '};
  auto ch = [](u32 i) {
    op(2);
    return i < kBoardTextMax ? rd8(M::BOARD_TEXT + i) : u8(0);
  };
  auto next_semicolon = [&ch](u32 from) -> s32 {
    for (u32 i = from; i < kBoardTextMax; ++i) {
      const u8 c = ch(i);
      br();
      br();
      if (c == ';') return s32(i);
      if (c == 0) return -1;
    }
    return -1;
  };
  const s32 first = next_semicolon(0);
  const s32 second = first < 0 ? -1 : next_semicolon(u32(first) + 1);
  const s32 third = second < 0 ? -1 : next_semicolon(u32(second) + 1);
  br();
  if (third >= 0) {
    out[0] = ch(u32(first) + 1);
    out[1] = ch(u32(first) + 2);
    const u8 field = ch(u32(second) + 1);
    out[2] = field == ';' ? u8(' ') : field;
    out[3] = ch(u32(third) + 4);
    const u8 fifth = ch(u32(third) + 5);
    out[4] = fifth == ';' ? u8(' ') : fifth;
  }
  for (u32 i = 0; i < 8; ++i) {
    op(2);
    wr8(M::VT_BYTES + i, out[i]);
  }
  co_return rts();
}

// Node version summary: from the block in ER1, R2L blocks; the bit in R0L
// (shifted left once per block) for every block with versions 0x10, 0x10.
SUB_ROUTINE(sp_at::VERSION_SUMMARY, 0x36A3) {
  u32 b = er(SP_BLOCK);
  const u32 count = rl(2);
  u32 bit = rl(0);
  u16 mask = 0;
  for (u32 n = 0; n < count; ++n) {
    op(4);
    br();
    br();
    if (rd8(b + nb::VERSIONS) == 0x10 && rd8(b + nb::VERSIONS + 1) == 0x10) mask = u16(mask | bit);
    bit <<= 1;
    b += nb::SIZE;
    co_await tick(0x3690);
  }
  op(2);
  br();
  br();
  wr16(M::VERSION_SUMMARY, (mask == 0 || mask == 3) ? u16(0) : u16(0x4198 + mask));
  co_return rts();
}

// Output frame of vendor type 0x50: to the node the pass counter's two low
// bits select, the low bytes of the four external device values.
SUB_ROUTINE(sp_at::VENDOR50_OUTPUT, 0x3733) {
  op(2);
  const u32 k = rd8(M::PASSES + 1) & 3;
  const u32 b = block(k);
  op(4);
  br();
  br();
  if (rd8(b + nb::PRESENT) == 0 || rd8(b + nb::VENDOR) != 0x50) co_return rts();
  u8 v[4];
  for (u32 i = 0; i < 4; ++i) {
    op(2);
    v[i] = rd8(M::EXT_VALUES + 2 * i + 1);
  }
  op(2);
  tx_request(rd8(b + nb::ADDR), {0x70, 0x22, 0x00, v[0], v[1], v[2], v[3]});
  SP_SEND_AND_WAIT(0x3700);
  co_return rts();
}

// Vendor status frames: for each of the four node words at 0x083810 that
// names a present node, its 8 bytes, the status read and (unless the vendor
// value is 0xFFFF) the vendor value; the first reply byte to the node's
// block, 8 data bytes to 0x084030 + 8k.
SUB_ROUTINE(sp_at::VSTATUS_SEND, 0x33C5) {
  for (u32 k = 0; k < 4; ++k) {
    op(2);
    const u16 node = rd16(M::VSTATUS_NODES + 2 * k);
    br();
    br();
    if (node == 0 || node > 31) continue;
    const u32 b = block(node);
    op(2);
    br();
    if (rd8(b + nb::PRESENT) == 0) continue;
    u8 d[8];
    for (u32 i = 0; i < 8; ++i) {
      op(2);
      d[i] = rd8(M::VSTATUS_DATA + 8 * k + i);
    }
    op(2);
    const u16 value = rd16(M::VENDOR_VALUE);
    op(2);
    const u8 addr = rd8(b + nb::ADDR);
    br();
    if (value != 0xFFFF) {
      tx_request(addr, {0x71, 0x01, d[0], d[1], d[2], d[3], d[4], d[5], d[6], d[7], 0x70, 0x03, 0x70, 0x01,
                        u8(value >> 8), u8(value)});
    } else {
      tx_request(addr, {0x71, 0x01, d[0], d[1], d[2], d[3], d[4], d[5], d[6], d[7], 0x70, 0x03});
    }
    SP_SEND_AND_WAIT(0x3300);
    if (reply_good()) {
      op(2);
      wr8(b + nb::VSTATUS, rd8(M::RX + 4));
      for (u32 i = 0; i < 8; ++i) {
        op(2);
        wr8(M::VENDOR_REPLIES + 8 * k + i, rd8(M::RX + 5 + i));
      }
    }
    op(1);
    br();
    co_await tick(0x3380);
  }
  co_return rts();
}
