// Object field messages: single fields of one object kept in step between
// the cabinets (asked for, answered, carried), an object's state reset on
// both cabinets, and objects retired on both.
#include "guest/link_codecs/link_codecs.h"

using namespace link_codecs;

namespace {

// Encoders: a1 = object block; opcode, id, then the halfword and byte
// fields given. v0 = the byte after the message.
void encode(u32 op, std::initializer_list<u32> halves, std::initializer_list<u32> bytes) {
  writer out{g::r(g::A0)};
  const u32 d = g::r(g::A1);
  out.b(op);
  out.h(g::rd16(d + in_block(REC_ID)));
  for (u32 off : halves) out.h(g::rd16(d + off));
  for (u32 off : bytes) out.b(g::rd8(d + off));
  g::charge(8 + 6 * int(halves.size()) + 3 * int(bytes.size()));
  give(out.p);
}

// The decoders' lookup: v0 = the object block of the id or -1. The
// decoders' descriptions give no addresses inside them: the split of each
// one's words between its steps is an estimate (the test of the lookup's
// answer 3 words), and so are their call sites, placed by those words.
bool find(u32 id, u32 site) {
  g::charge(2);
  return gx::call_args(kFindBody, site, 1, u32(s32(s16(u16(id)))));
}
void done(const gx::frame& fr, u32 v0) {
  g::r(g::V0, v0);
  g::charge(3);
  fr.pop();
  g::ret();
}
constexpr u32 kNone = 0xFFFFFFFFu;

// 0x1C and 0x1D: a copy the other cabinet drives takes the value, and the
// second value (0xFFFF for 0x1C). The split between the steps is an
// estimate: 14 words (19 with the second value) to read the operands, 3 for
// each test, 5 for the stores.
void take_values(u32 n, u32 start) {
  const u32 a0 = g::r(g::A0);
  const int read = n == 6 ? 19 : 14;
  const u32 site = start + 4u * u32(read + 3);
  if (cut_off(a0, n, read + 5 + 3 + 3 + 5 + 5)) return give(kInEnd);
  gx::frame fr(24, 16);
  reader in{a0};
  const u32 id = in.h(), value = in.h();
  const u32 second = n == 6 ? in.h() : 0xFFFFu;
  g::charge(read);
  if (!find(id, site)) return;
  const u32 d = g::r(g::V0);
  g::charge(3);
  if (d == kNone) {
    gx::skips(3 + 5);  // the flag's test and the stores
    return done(fr, a0 + n);
  }
  g::charge(3);
  if (g::rd32(d) & OBJF_LINK_FED) {
    g::wr16(d + in_block(OBJ_ANNOUNCE), u16(value));
    g::wr16(d + in_block(OBJ_EXTRA_ANNOUNCE), u16(second));
    g::charge(5);
  } else {
    gx::skips(5);  // the stores
  }
  done(fr, a0 + n);
}

}  // namespace

// ---- 0x1B: asks for D+256 ---------------------------------------------------------------------------
GUEST_ROUTINE(800AC918, 800AC93C) { encode(0x1B, {}, {}); }

// Answers with 0x1C for the object the id names. v0 = a0 + 2.
GUEST_ROUTINE(800AC940, 800AC9A8) {
  const u32 a0 = g::r(g::A0);
  if (cut_off(a0, 2, 27)) return give(kInEnd);
  gx::frame fr(24, 16);
  const u32 id = reader{a0}.h();
  g::charge(8);
  if (!find(id, 0x800AC96Cu)) return;
  const u32 d = g::r(g::V0);
  g::charge(3);
  if (d != kNone) {
    // Queues the answer: acknowledged, priority 0, 32 frames.
    if (!gx::call4(kQueue, 0x800AC990u, kEncode0x1C, d, 0, kRequestAcked32)) return;
  } else {
    gx::skips(6);  // the queueing call
  }
  done(fr, a0 + 2);
}

// ---- 0x1D: carries D+256 and D+334 ------------------------------------------------------------------
GUEST_ROUTINE(800AC9AC, 800ACA00) { encode(0x1D, {in_block(OBJ_ANNOUNCE), in_block(OBJ_EXTRA_ANNOUNCE)}, {}); }
GUEST_ROUTINE(800ACA04, 800ACAA0) { take_values(6, 0x800ACA04u); }

// ---- 0x1C: carries D+256 ---------------------------------------------------------------------------------
GUEST_ROUTINE(800ACAA4, 800ACAE0) { encode(0x1C, {in_block(OBJ_ANNOUNCE)}, {}); }
GUEST_ROUTINE(800ACAE4, 800ACB6C) { take_values(4, 0x800ACAE4u); }

// ---- 0x1E: the two state bytes -------------------------------------------------------------------------------
GUEST_ROUTINE(800ACB70, 800ACBAC) { encode(0x1E, {}, {in_block(OBJ_ACTION_SETUP), in_block(OBJ_ACTION_SETUP_B)}); }

// The object gains bit 15 when only bit 16 of bits 16-17 is set, else
// bits 16 and 17; then takes the state bytes. v0 = a0 + 4.
GUEST_ROUTINE(800ACBB0, 800ACC54) {
  // The split between the steps is an estimate: 14 words to read the
  // operands, 3 for the lookup's test, 5 for the bits' test, 4 to set bit
  // 15 or 3 to set bits 16 and 17, 3 for the stores.
  const u32 a0 = g::r(g::A0);
  if (cut_off(a0, 4, 42)) return give(kInEnd);
  gx::frame fr(32, 24);
  reader in{a0};
  const u32 id = in.h(), first = in.b(), second = in.b();
  g::charge(14);
  if (!find(id, 0x800ACBF4u)) return;
  const u32 d = g::r(g::V0);
  g::charge(3);
  if (d != kNone) {
    const u32 f = g::rd32(d);
    g::charge(5);
    if ((f & 0x30000u) == 0x10000u) {
      g::wr32(d, f | 0x8000u);
      g::charge(4);
      gx::skips(3);  // the other set
    } else {
      g::wr32(d, f | 0x30000u);
      g::charge(3);
      gx::skips(4);  // the other set
    }
    g::wr8(d + in_block(OBJ_ACTION_SETUP), u8(first));
    g::wr8(d + in_block(OBJ_ACTION_SETUP_B), u8(second));
    g::charge(3);
  } else {
    gx::skips(5 + 4 + 3 + 3);  // the bits and the stores
  }
  done(fr, a0 + 4);
}

// ---- 0x1F: resets an object's state -------------------------------------------------------------------------------
// a1 = {word address of the id, byte first, byte second}.
GUEST_ROUTINE(800ACC58, 800ACC9C) {
  writer out{g::r(g::A0)};
  const u32 blk = g::r(g::A1);
  out.b(0x1F);
  out.h(u32(g::rds16(g::rd32(blk))));
  out.b(g::rd8(blk + 4));
  out.b(g::rd8(blk + 5));
  g::charge(16);
  give(out.p);
}

// Resets the object the id names with the two numbers. v0 = a0 + 4.
GUEST_ROUTINE(800ACCA0, 800ACD1C) {
  const u32 a0 = g::r(g::A0);
  if (cut_off(a0, 4, 32)) return give(kInEnd);
  gx::frame fr(32, 24);
  reader in{a0};
  const u32 id = in.h(), first = in.b(), second = in.b();
  g::charge(14);
  if (!find(id, 0x800ACCE4u)) return;
  const u32 d = g::r(g::V0);
  g::charge(3);
  if (d != kNone) {
    if (!gx::call_args(kRestartScript, 0x800ACD04u, 3, d, first, second)) return;  // state reset
  } else {
    gx::skips(5);  // the reset's call
  }
  done(fr, a0 + 4);
}

// ---- 0x20: retires an object -----------------------------------------------------------------------------------------
GUEST_ROUTINE(800ACD20, 800ACD44) { encode(0x20, {}, {}); }

GUEST_ROUTINE(800ACD48, 800ACDA4) {
  const u32 a0 = g::r(g::A0);
  if (cut_off(a0, 2, 24)) return give(kInEnd);
  gx::frame fr(24, 16);
  const u32 id = reader{a0}.h();
  g::charge(8);
  if (!find(id, 0x800ACD74u)) return;
  const u32 d = g::r(g::V0);
  g::charge(3);
  if (d != kNone) {
    if (!gx::call_args(kRemoveBody, 0x800ACD8Cu, 1, d)) return;  // retires this cabinet's copy
  } else {
    gx::skips(3);  // the retiring call
  }
  done(fr, a0 + 2);
}
