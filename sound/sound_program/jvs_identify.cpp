// Identification of a JVS node by the master: its versions and function list
// (which fill its input block and node information), its identification text
// matched against the ROM's table of the system maker's boards (vendor type
// and flag word), the vendor status request, and the choice of its poll
// routine.
#include "sound/jvs.h"
#include "sound/sound_program/sound_program.h"

using namespace sprog;
namespace M = sp_ram;

void sp_family_jvs_identify() {}

namespace {

constexpr u32 kIdentMax = 101;  // identification text with its terminator

u8 at_most(u8 v, u8 limit) {
  op(1);
  br();
  return v < limit ? v : limit;
}

// One function descriptor (code, three parameters) into the node's input
// block and node information record. Codes above 0x1F are taken as 0x1F;
// codes without a function are skipped.
void feature(u32 b, u32 rec, u8 code, u8 p1, u8 p2, u8 p3) {
  charge(10 + 8);  // the handler's call and return
  switch (code > 0x1F ? 0x1F : code) {
    case 0x01:
      set8(b + nb::PLAYERS, at_most(p1, 2));
      set8(b + nb::SW_BYTES, at_most(u8((u32(p2) + 7) / 8), 4));
      set16(rec + ni::SWITCHES, u16(p1 << 8 | p2));
      break;
    case 0x02:
      set8(b + nb::SLOTS, at_most(p1, 2));
      set16(rec + ni::COINS, p1);
      break;
    case 0x03:
      set8(b + nb::ANALOG_CH, at_most(p1, 8));
      set16(rec + ni::ANALOG, p1);
      break;
    case 0x04:
      set8(b + nb::ROTARY_CH, at_most(p1, 4));
      set8(rec + ni::ROTARY, p1);
      break;
    case 0x05:
      set8(b + nb::KEYCODE, 1);
      bset(rec + ni::FEATURES + 1, 1);
      break;
    case 0x06:
      set8(b + nb::SCREEN_XBITS, p1);
      set8(b + nb::SCREEN_YBITS, p2);
      set8(b + nb::SCREEN_CH, at_most(p3, 4));
      set8(rec + ni::SCREEN, p3);
      break;
    case 0x10:
      set8(b + nb::CARD, p1);
      break;
    case 0x11:
      set8(b + nb::HOPPER, p1);
      break;
    case 0x12:
      set8(b + nb::OUT_BYTES, at_most(u8((u32(p1) + 7) / 8), 8));
      set16(rec + ni::OUTPUTS, p1);
      break;
    case 0x13:
      set8(b + nb::AOUT_CH, at_most(p1, 4));
      set8(rec + ni::AOUT, p1);
      break;
    case 0x14:
      set8(b + nb::CHAR_W, p1);
      set8(b + nb::CHAR_H, p2);
      bset(rec + ni::FEATURES + 1, 3);
      break;
    case 0x15:
      set8(b + nb::BACKUP, 1);
      bset(rec + ni::FEATURES + 1, 2);
      break;
    default:
      break;
  }
}

}  // namespace

// Versions and features: the request string from the ROM, then the replies
// of the three version commands and the function list.
SUB_ROUTINE(sp_at::FEATURES, 0x256F) {
  const u32 b = er(SP_BLOCK);
  op(2);
  const u8 addr = rd8(b + nb::ADDR);
  op(2);
  wr8(M::TX + 1, addr);
  // Length byte and commands, up to the string's terminator (and never past
  // the string's place in the ROM).
  for (u32 i = 0; sp_rom::FEATURE_REQUEST + i < sp_rom::FEATURE_REQUEST_END; ++i) {
    op(1);
    const u8 c = rd8(sp_rom::FEATURE_REQUEST + i);
    op(1);
    br();
    if (c == 0) break;
    wr8(M::TX + 2 + i, c);
  }
  SP_SEND_AND_WAIT(0x24A0);

  bool ok = reply_good();
  u32 p = M::RX + 4;
  for (u32 j = 0; ok && j < 3; ++j) {
    op(2);
    br();
    if (rd8(p) != JVS_REPORT_OK) {
      ok = false;
      break;
    }
    op(2);
    wr8(b + nb::VERSIONS + j, rd8(p + 1));
    p += 2;
  }
  if (ok) {
    op(2);
    br();
    ok = rd8(p) == JVS_REPORT_OK;
    ++p;
  }
  if (ok) {
    // The function list, up to its end mark (and never past the reply's sum).
    op(2);
    const u32 end = M::RX + 2 + rd8(M::RX + 2);
    const u32 rec = info(addr);
    for (; p + 4 <= end; p += 4) {
      op(2);
      const u8 code = rd8(p);
      br();
      if (code == 0) break;
      op(2);
      const u8 p1 = rd8(p + 1);
      op(2);
      const u8 p2 = rd8(p + 2);
      op(2);
      const u8 p3 = rd8(p + 3);
      feature(b, rec, code, p1, p2, p3);
      op(2);
      br();
      co_await tick(0x2540);
    }
  }
  if (!ok) inc8(M::FAILED);
  op(1);
  rl(0, ok ? 1 : 0);
  co_return rts();
}

// Identification: the node's text into its node information, then matched.
SUB_ROUTINE(sp_at::IDENT_REQUEST, 0x22CF) {
  const u32 b = er(SP_BLOCK);
  op(2);
  const u8 addr = rd8(b + nb::ADDR);
  tx_request(addr, {0x10});
  SP_SEND_AND_WAIT(0x2250);
  bool ok = reply_good();
  if (ok) {
    op(2);
    br();
    ok = rd8(M::RX + 4) == JVS_REPORT_OK;
  }
  if (!ok) {
    inc8(M::FAILED);
    op(1);
    rl(0, 0);
    co_return rts();
  }
  const u32 text = info(addr) + ni::IDENT;
  for (u32 i = 0; i < kIdentMax; ++i) {
    op(2);
    u8 c = rd8(M::RX + 5 + i);
    br();
    if (i + 1 == kIdentMax) c = 0;
    op(1);
    wr8(text + i, c);
    br();
    if (c == 0) break;
    co_await tick(0x2290);
  }
  op(3);
  er(SP_BLOCK, b);
  SP_CALL(sp_at::IDENT_MATCH, 0x22B0);
  op(1);
  rl(0, 1);
  co_return rts();
}

// The identification text against the maker's prefix and the ROM's table of
// boards: the flag word of the first entry whose text begins the rest.
SUB_ROUTINE(sp_at::IDENT_MATCH, 0x237D) {
  const u32 b = er(SP_BLOCK);
  op(2);
  const u32 rec = info(rd8(b + nb::ADDR));
  const u32 text = rec + ni::IDENT;
  u32 flags = 0;
  u32 i = 0;
  bool maker = false;
  for (; i < kIdentMax; ++i) {
    op(2);
    const u8 want = rd8(sp_rom::IDENT_PREFIX + i);
    br();
    if (want == 0) {
      maker = true;
      break;
    }
    op(2);
    br();
    if (rd8(text + i) != want) break;
    co_await tick(0x22E8);
  }
  if (maker) {
    flags = 0x00FF0000u;
    for (u32 e = sp_rom::IDENT_ENTRIES; e + 8 <= sp_rom::IDENT_ENTRIES_END; e += 8) {
      op(2);
      const u32 name = rd32(e);
      br();
      if (name == 0) break;
      bool match = false;
      for (u32 j = 0; i + j < kIdentMax; ++j) {
        op(2);
        const u8 want = rd8(name + j);
        br();
        if (want == 0) {
          match = true;
          break;
        }
        op(2);
        br();
        if (rd8(text + i + j) != want) break;
        co_await tick(0x2320);
      }
      if (match) {
        op(2);
        flags = rd32(e + 4);
        break;
      }
      op(1);
      br();
      co_await tick(0x2340);
    }
  }
  const u8 vendor = u8(flags >> 16);
  op(2);
  wr8(b + nb::VENDOR, vendor);
  op(2);
  wr8(rec + ni::VENDOR, vendor);
  op(3);
  wr16(rec + ni::FEATURES, u16(rd16(rec + ni::FEATURES) | flags));
  op(2);
  wr16(b + nb::FLAGS, u16(flags));
  op(2);
  wr8(b + nb::VENDOR_XFER, u8(flags & 1));
  co_return rts();
}

// Poll routine of the node: type 0x90's own poll, none for type 0xAF, the
// standard poll for nodes with players, switch bytes and coin slots.
SUB_ROUTINE(sp_at::CHOOSE_POLL, 0x2473) {
  const u32 b = er(SP_BLOCK);
  op(2);
  const u8 vendor = rd8(b + nb::VENDOR);
  u32 poll;
  br();
  br();
  if (vendor == 0x90) {
    poll = sp_at::POLL_90;
  } else if (vendor == 0xAF) {
    poll = sp_at::POLL_SKIP;
  } else {
    op(6);
    br();
    br();
    br();
    const bool standard = rd8(b + nb::PLAYERS) != 0 && rd8(b + nb::SW_BYTES) != 0 && rd8(b + nb::SLOTS) != 0;
    poll = standard ? u32(sp_at::STANDARD_POLL) : u32(sp_at::POLL_NONE);
  }
  op(3);
  wr32(b + nb::POLL, poll);
  co_return rts();
}

// Vendor status: for a node with a vendor type and bit 15 of its flag word,
// the two vendor status words of its reply into its node information.
SUB_ROUTINE(sp_at::VENDOR_STATUS, 0x3831) {
  const u32 b = er(SP_BLOCK);
  op(2);
  const u8 vendor = rd8(b + nb::VENDOR);
  op(2);
  const u16 flags = rd16(b + nb::FLAGS);
  br();
  br();
  if (vendor == 0 || !(flags & 0x8000)) {
    op(1);
    rl(0, 1);
    co_return rts();
  }
  op(2);
  const u8 addr = rd8(b + nb::ADDR);
  tx_request(addr, {0x70, 0x04, 0x70, 0x02});
  SP_SEND_AND_WAIT(0x3780);
  bool ok = reply_good();
  if (ok) {
    op(4);
    br();
    br();
    ok = rd8(M::RX + 4) == JVS_REPORT_OK && rd8(M::RX + 7) == JVS_REPORT_OK;
  }
  const u32 rec = info(addr);
  if (ok) {
    op(2);
    wr16(rec + ni::VSTATUS, rx_word(M::RX + 8));
    op(2);
    wr16(rec + ni::VSTATUS + 2, rx_word(M::RX + 0x0A));
    op(1);
    rl(0, 1);
  } else {
    inc8(M::FAILED);
    op(1);
    rl(0, 0);
  }
  co_return rts();
}
